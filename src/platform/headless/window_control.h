#pragma once
// Test controls of the headless windows: input as a user would give it, and
// what a window manager would do. What is injected arrives at the next pass
// of the pump, through the same translation as a real display's input.
//
// The desktop is the pointer's frame: positions are desktop coordinates, and
// the pointer stays on the desktop.
#include <string>

#include "platform/input.h"
#include "platform/window.h"

namespace platform::headless {

// A key goes to the window with the keyboard, with the modifiers pressed here
// and not yet released (Shift, Ctrl and Alt by their virtual keys). `text` is
// what the key types on the user's layout, in UTF-8.
void press_key(int virtual_key, const std::string& text = {});
void release_key(int virtual_key);
// The record as it is, modifiers and all.
void inject_key(const window::KeyRecord& record);
// Text typed without a key (an input method's).
void type_text(const std::string& utf8);

void move_pointer(int x, int y);
void press_button(window::MouseButton button);
void release_button(window::MouseButton button);
// Notches of wheel_delta; positive away from the user.
void turn_wheel(int delta);
// The pointer left for a window that is not ours.
void pointer_left();

// The window manager: focus, minimising, closing, moving (the window may hang
// off the desktop), exposing.
void give_focus(window::Handle w);
void take_focus(window::Handle w);
void minimize_by_user(window::Handle w, bool minimized);
void close_by_user(window::Handle w);
void move_window_by_user(window::Handle w, int x, int y);
void expose(window::Handle w);

// Forgets every window, class, queued message, timer, held key and cursor
// choice, and what was injected but not yet taken.
void reset_windows();

} // namespace platform::headless
