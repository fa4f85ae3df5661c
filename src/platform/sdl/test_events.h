#pragma once
// Test control of the SDL backend: events put into SDL's own queue, as the
// display would report them, so they take the backend's whole way to the
// window messages. Main thread only; SDL's numbers, without its headers.
#include <cstdint>
#include <string>

#include "platform/window.h"

namespace platform::sdl {

// A key by SDL's key code and scan code, with SDL's modifier bits.
bool push_key(window::Handle w, bool down, std::int32_t sdl_key, int sdl_scancode,
              std::uint16_t sdl_mod);
bool push_text(window::Handle w, const std::string& utf8);
// The pointer entering the window, moving in it, a button (SDL's number) and the wheel.
bool push_pointer_enter(window::Handle w);
bool push_motion(window::Handle w, int x, int y);
bool push_button(window::Handle w, bool down, int sdl_button, int x, int y);
bool push_wheel(window::Handle w, int notches);
bool push_close(window::Handle w);
bool push_focus(window::Handle w, bool gained);

} // namespace platform::sdl
