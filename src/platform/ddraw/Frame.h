#pragma once
// What the device hands the backend to show, and what tests read back from
// the screen.
#include "platform/window.h"

#include <cstdint>
#include <vector>

namespace platform::ddraw {

struct PixelLayout {
  int bits_per_pixel = 0;
  std::uint32_t red_mask = 0;
  std::uint32_t green_mask = 0;
  std::uint32_t blue_mask = 0;
};

// A visible surface's memory, valid for the duration of the call it is
// passed to (longer for a backend that keeps shown frames, see
// DisplayDriver::keep_shown).
struct Frame {
  const std::uint8_t* bytes = nullptr;
  std::int32_t pitch = 0;
  int width = 0;
  int height = 0;
  PixelLayout layout;
  window::Handle window = nullptr;
  bool full_screen = false;
  bool wait_vblank = false; // a flip waits for the vertical blank
};

// Pixels as the screen holds them: one value per pixel, row after row, in
// the layout's channel positions.
struct ScreenCapture {
  int width = 0;
  int height = 0;
  PixelLayout layout;
  std::vector<std::uint32_t> pixels;

  std::uint32_t at(int x, int y) const {
    return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
  }
  // 0xFFRRGGBB: each channel's bits widened to 8 by repeating them, so full
  // intensity stays 255.
  std::uint32_t argb(int x, int y) const;
};

// One pixel value in a layout widened to 0xFFRRGGBB as above.
std::uint32_t to_argb(std::uint32_t value, const PixelLayout& layout);

} // namespace platform::ddraw
