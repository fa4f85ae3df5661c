#pragma once
// Test controls of the SDL screen, for the smoke test under a virtual X
// display: a plain SDL window standing for a window of ours, and what the
// screen did with it. Main thread only.
#include "platform/window.h"

#include <cstdint>

namespace platform::sdl {

// A shown SDL window with a client area of width x height, which the screen
// finds as it finds any window of ours; null when video cannot start.
window::Handle open_bare_window(int width, int height);
// Destroys it; video stays started.
void close_bare_window(window::Handle w);

struct ScreenState {
  bool full_screen = false;
  int window_width = 0;
  int window_height = 0;
  // 0 x 0 unless a full-screen mode scales the frame.
  int logical_width = 0;
  int logical_height = 0;
  // The streaming texture's SDL pixel format; 0 before the first frame.
  std::uint32_t texture_format = 0;
  int presents = 0;
  int presents_waiting_for_vblank = 0;
};
ScreenState screen_state(window::Handle w);

// Calls into the screen made off the main thread (refused without touching
// SDL); 0 by design.
int screen_calls_off_main_thread();

} // namespace platform::sdl
