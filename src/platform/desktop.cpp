#include "platform/desktop.h"

#include "platform/driver.h"

namespace platform::desktop {

Mode current_mode() { return current_driver().desktop->current_mode(); }

Mode mode_xrgb8888(int width, int height, int refresh_hz) {
  return Mode{width, height, 32, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, refresh_hz};
}

Mode mode_rgb565(int width, int height, int refresh_hz) {
  return Mode{width, height, 16, 0xF800u, 0x07E0u, 0x001Fu, refresh_hz};
}

} // namespace platform::desktop
