#pragma once
// Test controls of the SDL screen, for the smoke test under a virtual X
// display: what the screen did with a window. Main thread only.
#include "platform/window.h"

#include <cstdint>

namespace platform::sdl {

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
