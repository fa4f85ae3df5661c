#pragma once
// The SDL windows behind our window handles, for the SDL backend's services
// (presenting frames into them). Internal to the SDL backend; main thread only.
#include <SDL.h>

#include "platform/window.h"

namespace platform::sdl {

// Video started (once) with our own signal handling; false when it cannot be.
bool ensure_video();
// Hints every part of the backend wants before SDL starts a subsystem.
void prepare_sdl();

// The SDL window showing a window of ours; null for one without (hidden
// windows of no size, or before the window is made).
SDL_Window* sdl_window(window::Handle w);
// Ours for an SDL window id; null for none.
window::Handle window_of(Uint32 sdl_window_id);

// Called just before an SDL window is destroyed, so what draws into it can go first.
using WindowGone = void (*)(window::Handle w, SDL_Window* sdl);
void add_window_gone_listener(WindowGone listener);

} // namespace platform::sdl
