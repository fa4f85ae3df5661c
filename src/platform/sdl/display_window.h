#pragma once
// The window as the display server has it. SDL keeps its own idea of where a
// window is and how big, and a full-screen request that no window manager
// answers leaves that idea wrong: SDL takes the display's size while the
// window keeps its old one. Internal to the SDL backend; main thread only.
#include <SDL.h>

namespace platform::sdl {

// The window's client area on the display, in the display's coordinates;
// false where the video driver cannot tell.
bool display_window_rect(SDL_Window* w, SDL_Rect* r);
// Moves, sizes and raises the window on the display server itself, as a
// window manager would for a full-screen window; false where the video
// driver cannot.
bool place_display_window(SDL_Window* w, const SDL_Rect& r);
// Whether a window manager runs on the window's display; true where the
// video driver cannot tell.
bool window_manager_running(SDL_Window* w);

} // namespace platform::sdl
