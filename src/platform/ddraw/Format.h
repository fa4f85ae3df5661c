#pragma once
// The pixel layouts surfaces come in: the display formats (RGB565, RGB555,
// XRGB8888), the texture formats (A8R8G8B8, A4R4G4B4, R5G6B5, 8-bit
// palettised) and whatever the desktop reports (BGR565, 24 or 8 bits), which
// only reaches surfaces that take the current mode's format.
#include "platform/ddraw.h"
#include "platform/desktop.h"

#include <cstdint>

namespace platform::ddraw {

struct Format {
  int bits = 0;
  DWORD flags = 0; // DDPF_*
  std::uint32_t red = 0;
  std::uint32_t green = 0;
  std::uint32_t blue = 0;
  std::uint32_t alpha = 0;

  int bytes() const { return (bits + 7) / 8; }
  bool palettised() const { return (flags & DDPF_PALETTEINDEXED8) != 0; }
  // The bits a colour key compares: the colour channels, or the index.
  std::uint32_t key_mask() const { return palettised() ? 0xFFu : (red | green | blue); }
  DDPIXELFORMAT pixel_format() const;

  friend bool operator==(const Format& a, const Format& b) {
    return a.bits == b.bits && a.flags == b.flags && a.red == b.red && a.green == b.green &&
           a.blue == b.blue && a.alpha == b.alpha;
  }
  friend bool operator!=(const Format& a, const Format& b) { return !(a == b); }
};

Format format_rgb565();
Format format_xrgb8888();
// The desktop's layout; a mode of unknown depth gives a format of 0 bits.
Format format_of(const desktop::Mode& mode);
// A format a caller may ask for by description; false for any other.
bool format_from(const DDPIXELFORMAT& pf, Format* format);

} // namespace platform::ddraw
