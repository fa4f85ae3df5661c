#pragma once
// The desktop the windows live on: its size and its display mode. Windowed
// surfaces take the desktop's pixel format, so callers read it from here.
#include <cstdint>

#include "platform/messages.h"

namespace platform::desktop {

struct Mode {
  int width = 0;
  int height = 0;
  // 8, 16, 24 or 32; the masks say how 16 and 32 bits lay out a pixel.
  int bits_per_pixel = 0;
  std::uint32_t red_mask = 0;
  std::uint32_t green_mask = 0;
  std::uint32_t blue_mask = 0;
  // 0 when the system cannot tell.
  int refresh_hz = 0;
};

// The desktop's current mode.
Mode current_mode();

// The desktop without the system's panels, in desktop coordinates.
window::Rect work_area();
// The client area of a captioned window that fills the work area.
int full_screen_width();
int full_screen_height();

// The usual layouts.
Mode mode_xrgb8888(int width, int height, int refresh_hz);
Mode mode_rgb565(int width, int height, int refresh_hz);

} // namespace platform::desktop
