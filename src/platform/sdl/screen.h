#pragma once
// What the screen does to a window's coordinates: full screen, the frame is
// scaled into the window, so the pointer's place in the window and its place
// in the frame differ. Internal to the SDL backend; main thread only.
#include "platform/window.h"

namespace platform::sdl {

// The frame's point under a point of the window (SDL's window coordinates);
// the point itself when the window is not full screen.
window::Point screen_frame_point(window::Handle w, window::Point p);
// The window's point that shows a point of the frame.
window::Point screen_window_point(window::Handle w, window::Point p);

} // namespace platform::sdl
