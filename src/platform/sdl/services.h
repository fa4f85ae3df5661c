#pragma once
// What the SDL backend puts in the service tables. Internal to it.
#include "platform/desktop.h"
#include "platform/window.h"

namespace platform::sdl {

int message_box(window::Handle owner, const char* text, const char* caption, unsigned type);
desktop::Mode desktop_mode();

} // namespace platform::sdl
