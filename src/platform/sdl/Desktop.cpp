// The desktop's mode as SDL reports it for the first display.
#include "platform/sdl/services.h"
#include "platform/environment.h"
#include "platform/sdl/windows.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace platform::sdl {

desktop::Mode desktop_mode() {
  if (!ensure_video()) return {};
  SDL_DisplayMode mode{};
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return {};
  // The desktop is drawn in 32 bits; GORVATH_DESKTOP_DEPTH=16 shows the 16-bit paths.
  const char* depth = environment::value(environment::Variable::desktop_depth);
  if (depth && std::strcmp(depth, "16") == 0) {
    return desktop::mode_rgb565(mode.w, mode.h, mode.refresh_rate);
  }
  return desktop::mode_xrgb8888(mode.w, mode.h, mode.refresh_rate);
}

} // namespace platform::sdl
