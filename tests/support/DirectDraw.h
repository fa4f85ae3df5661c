/*
 * Every builder returns a zero-initialised structure with dwSize set and sets only the flags for
 * the fields it fills. read_pixels and fill both lock the whole surface, walk it row by row using
 * lPitch, and move each pixel between the surface and a uint32_t of (bits + 7) / 8 bytes.
 */
#pragma once
// Small helpers for tests of the DirectDraw stand-in: descriptions, formats,
// and reading or writing a surface's pixels through Lock.
#include "platform/ddraw.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace testsupport {

using namespace platform;
using namespace platform::ddraw;

// a defaults to 0, so formats built without it carry no alpha mask.
inline DDPIXELFORMAT pixel_format(DWORD flags, DWORD bits, DWORD r, DWORD g, DWORD b, DWORD a = 0) {
  DDPIXELFORMAT pf{};
  pf.dwSize = sizeof pf;
  pf.dwFlags = flags;
  pf.dwRGBBitCount = bits;
  pf.dwRBitMask = r;
  pf.dwGBitMask = g;
  pf.dwBBitMask = b;
  pf.dwRGBAlphaBitMask = a;
  return pf;
}

// Red takes the top 5 bits, green the middle 6, blue the low 5.
inline DDPIXELFORMAT rgb565() { return pixel_format(DDPF_RGB, 16, 0xF800, 0x07E0, 0x001F); }
inline DDPIXELFORMAT rgb555() { return pixel_format(DDPF_RGB, 16, 0x7C00, 0x03E0, 0x001F); }
inline DDPIXELFORMAT xrgb8888() { return pixel_format(DDPF_RGB, 32, 0xFF0000, 0xFF00, 0xFF); }

// An off-screen surface description; a null format takes the current mode's.
inline DDSURFACEDESC2 offscreen(DWORD width, DWORD height, const DDPIXELFORMAT* format = nullptr,
                                DWORD caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY) {
  DDSURFACEDESC2 d{};
  d.dwSize = sizeof d;
  // DDSD_PIXELFORMAT is set only when a format is given, which is what lets a null format fall
  // back to the mode's.
  d.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | (format ? DDSD_PIXELFORMAT : 0);
  d.dwWidth = width;
  d.dwHeight = height;
  d.ddsCaps.dwCaps = caps;
  if (format) d.ddpfPixelFormat = *format;
  return d;
}

inline DDSURFACEDESC2 primary_desc(DWORD caps = DDSCAPS_PRIMARYSURFACE, DWORD backs = 0) {
  DDSURFACEDESC2 d{};
  d.dwSize = sizeof d;
  // DDSD_BACKBUFFERCOUNT is set only for a nonzero count, so backs = 0 describes a lone primary.
  d.dwFlags = DDSD_CAPS | (backs ? DDSD_BACKBUFFERCOUNT : 0);
  d.dwBackBufferCount = backs;
  d.ddsCaps.dwCaps = caps;
  return d;
}

inline RECT rect(LONG left, LONG top, LONG right, LONG bottom) {
  return RECT{left, top, right, bottom};
}

// Every pixel of the surface as a value; empty when it cannot be locked.
inline std::vector<std::uint32_t> read_pixels(DirectDrawSurface7* s, int* width = nullptr) {
  DDSURFACEDESC2 d{};
  d.dwSize = sizeof d;
  if (s->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_READONLY, nullptr) != DD_OK) return {};
  // Bytes per pixel rounded up: 16 bits give 2, 24 give 3, 32 give 4.
  const int bytes = int(d.ddpfPixelFormat.dwRGBBitCount + 7) / 8;
  std::vector<std::uint32_t> out(std::size_t(d.dwWidth) * d.dwHeight);
  for (DWORD y = 0; y < d.dwHeight; ++y) {
    // Rows are stepped by lPitch, not width times bytes, because a row may be padded.
    const auto* row = static_cast<const std::uint8_t*>(d.lpSurface) + std::ptrdiff_t(y) * d.lPitch;
    for (DWORD x = 0; x < d.dwWidth; ++x) {
      std::uint32_t v = 0;
      // Only the first bytes of v in memory order are filled, so a 16-bit pixel leaves the rest of
      // v zero.
      std::memcpy(&v, row + std::size_t(x) * std::size_t(bytes), std::size_t(bytes));
      out[std::size_t(y) * d.dwWidth + x] = v;
    }
  }
  s->Unlock(nullptr);
  // Set only on success; a failed lock leaves *width untouched.
  if (width) *width = int(d.dwWidth);
  return out;
}

// Sets every pixel to value(x, y); false when it cannot be locked.
inline bool fill(DirectDrawSurface7* s, const std::function<std::uint32_t(int, int)>& value) {
  DDSURFACEDESC2 d{};
  d.dwSize = sizeof d;
  if (s->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr) != DD_OK) return false;
  const int bytes = int(d.ddpfPixelFormat.dwRGBBitCount + 7) / 8;
  for (DWORD y = 0; y < d.dwHeight; ++y) {
    auto* row = static_cast<std::uint8_t*>(d.lpSurface) + std::ptrdiff_t(y) * d.lPitch;
    for (DWORD x = 0; x < d.dwWidth; ++x) {
      const std::uint32_t v = value(int(x), int(y));
      // Only the first bytes of v in memory order are written, so bits of the value beyond the
      // pixel size are discarded.
      std::memcpy(row + std::size_t(x) * std::size_t(bytes), &v, std::size_t(bytes));
    }
  }
  s->Unlock(nullptr);
  return true;
}

} // namespace testsupport
