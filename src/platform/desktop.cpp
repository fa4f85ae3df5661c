/*
 * Forwards the desktop's mode and work area to the current driver's desktop table, derives the
 * client size of a captioned window that fills the work area, and builds the two usual pixel
 * layouts.
 */
#include "platform/desktop.h"

#include "platform/driver.h"
#include "platform/window.h"

namespace platform::desktop {

Mode current_mode() { return current_driver().desktop->current_mode(); }

window::Rect work_area() { return current_driver().desktop->work_area(); }

int full_screen_width() { return work_area().width(); }

int full_screen_height() {
  const window::Rect area = work_area();
  window::Rect frame{0, 0, 0, 0};
  // A zero rectangle widened for a caption gives the frame's extents, so -top - bottom is the
  // caption alone: with top -23 and bottom 3, 20 comes off a 1040 work area, giving 1020.
  window::adjust_window_rect(&frame, window::ws_caption, false);
  // A maximised window's borders lie outside the work area; its caption does not.
  return area.height() - (-frame.top - frame.bottom);
}

Mode mode_xrgb8888(int width, int height, int refresh_hz) {
  // Red in bits 16-23, green 8-15, blue 0-7; the top byte is unused.
  return Mode{width, height, 32, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, refresh_hz};
}

Mode mode_rgb565(int width, int height, int refresh_hz) {
  // Five bits red, six green, five blue, from the top down.
  return Mode{width, height, 16, 0xF800u, 0x07E0u, 0x001Fu, refresh_hz};
}

} // namespace platform::desktop
