#pragma once
// The SDL screen: DirectDraw's frames go to a streaming texture of the SDL
// window that shows their window, and from there to the display. Internal to
// the SDL backend; main thread only.
#include "platform/window.h"

struct SDL_Window;

namespace platform::sdl {

// The SDL window showing a window of ours; null for none. Whatever makes the
// SDL windows sets it.
using WindowLookup = SDL_Window* (*)(window::Handle w);
void set_window_lookup(WindowLookup lookup);

// Call just before an SDL window is destroyed: its renderer and texture go
// first.
void screen_window_gone(window::Handle w, SDL_Window* sdl);

} // namespace platform::sdl
