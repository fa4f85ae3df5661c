#pragma once
// What each backend provides to the window service. Internal to the platform.
#include "platform/window.h"

namespace platform::headless {
int message_box(window::Handle owner, const char* text, const char* caption, unsigned type);
} // namespace platform::headless

namespace platform::sdl {
int message_box(window::Handle owner, const char* text, const char* caption, unsigned type);
} // namespace platform::sdl
