#pragma once
// SDL's keys as virtual keys. Internal to the SDL backend.
#include <SDL.h>

namespace platform::sdl {

// The virtual key of a key: by the character it bears on the user's layout
// when that is a Latin letter, a digit or punctuation, else by its position;
// 0 for a key without one.
int virtual_key(SDL_Keycode key, SDL_Scancode scancode);

} // namespace platform::sdl
