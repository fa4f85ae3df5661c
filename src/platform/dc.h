#pragma once
// A device context: where GDI drawing goes. A surface hands one out between
// its GetDC and ReleaseDC; it then draws straight into the surface's memory,
// which stays in place (the surface counts as locked) until it comes back.
#include <cstdint>

namespace platform::gdi {

class DeviceContext {
public:
  // The pixels drawn into: rows `pitch` bytes apart, 16 or 32 bits a pixel
  // laid out by the channel masks.
  struct Pixels {
    std::uint8_t* bits = nullptr;
    std::int32_t pitch = 0;
    int width = 0;
    int height = 0;
    int bits_per_pixel = 0;
    std::uint32_t red_mask = 0;
    std::uint32_t green_mask = 0;
    std::uint32_t blue_mask = 0;
  };

  Pixels pixels;

  // GDI's state, fresh with every GetDC.
  void* font = nullptr; // the selected font; null: the stock font
  std::uint32_t text_color = 0;
  int background_mode = 2; // OPAQUE
  bool clipped = false;    // an IntersectClipRect narrowed the box below
  int clip_left = 0;
  int clip_top = 0;
  int clip_right = 0;
  int clip_bottom = 0;
};

using HDC = DeviceContext*;

} // namespace platform::gdi
