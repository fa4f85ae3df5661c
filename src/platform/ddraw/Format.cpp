/*
 * Holds the fixed pixel layouts. It turns a Format into the DDPIXELFORMAT that callers read, maps
 * a desktop mode to a Format, and matches a caller's pixel description against the layouts that
 * may be requested.
 */
#include "platform/ddraw/Format.h"

namespace platform::ddraw {

namespace {

constexpr Format k_rgb565{16, DDPF_RGB, 0xF800, 0x07E0, 0x001F, 0};
constexpr Format k_rgb555{16, DDPF_RGB, 0x7C00, 0x03E0, 0x001F, 0};
constexpr Format k_xrgb8888{32, DDPF_RGB, 0xFF0000, 0xFF00, 0xFF, 0};
constexpr Format k_argb8888{32, DDPF_RGB | DDPF_ALPHAPIXELS, 0xFF0000, 0xFF00, 0xFF, 0xFF000000};
constexpr Format k_argb4444{16, DDPF_RGB | DDPF_ALPHAPIXELS, 0x0F00, 0x00F0, 0x000F, 0xF000};
constexpr Format k_pal8{8, DDPF_RGB | DDPF_PALETTEINDEXED8, 0, 0, 0, 0};

constexpr Format k_requestable[] = {k_rgb565, k_rgb555, k_xrgb8888, k_argb8888, k_argb4444, k_pal8};

} // namespace

DDPIXELFORMAT Format::pixel_format() const {
  DDPIXELFORMAT pf{};
  pf.dwSize = sizeof pf;
  pf.dwFlags = flags;
  pf.dwRGBBitCount = DWORD(bits);
  pf.dwRBitMask = red;
  pf.dwGBitMask = green;
  pf.dwBBitMask = blue;
  pf.dwRGBAlphaBitMask = alpha;
  return pf;
}

Format format_rgb565() { return k_rgb565; }
Format format_xrgb8888() { return k_xrgb8888; }

Format format_of(const desktop::Mode& mode) {
  switch (mode.bits_per_pixel) {
    case 8:
      return k_pal8;
    case 16:
    case 24:
    case 32:
      // Deeper modes keep the desktop's own masks and get no alpha; a 24-bit mode gives a bytes()
      // of 3.
      return Format{mode.bits_per_pixel, DDPF_RGB,       mode.red_mask,
                    mode.green_mask,     mode.blue_mask, 0};
    default:
      return Format{};
  }
}

// Only the RGB, alpha and palette flags count, and colour masks are ignored for palettised
// requests. The rest must equal a listed layout exactly: 16 bits, DDPF_RGB and masks
// 0xF800/0x07E0/0x001F match RGB565. A request of 8 bits flagged only DDPF_PALETTEINDEXED8 matches
// nothing, because the listed palettised layout also carries DDPF_RGB.
bool format_from(const DDPIXELFORMAT& pf, Format* format) {
  const bool palettised = (pf.dwFlags & DDPF_PALETTEINDEXED8) != 0;
  const Format asked{int(pf.dwRGBBitCount),
                     pf.dwFlags & (DDPF_RGB | DDPF_ALPHAPIXELS | DDPF_PALETTEINDEXED8),
                     palettised ? 0 : pf.dwRBitMask,
                     palettised ? 0 : pf.dwGBitMask,
                     palettised ? 0 : pf.dwBBitMask,
                     (pf.dwFlags & DDPF_ALPHAPIXELS) ? pf.dwRGBAlphaBitMask : 0};
  for (const Format& f : k_requestable) {
    if (f == asked) {
      *format = f;
      return true;
    }
  }
  return false;
}

} // namespace platform::ddraw
