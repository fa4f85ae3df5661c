#pragma once
// What the SDL backend puts in the service tables. Internal to it.
#include "platform/desktop.h"
#include "platform/window.h"

#include <string>
#include <vector>

namespace platform::sdl {

int message_box(window::Handle owner, const char* text, const char* caption, unsigned type,
                const std::vector<std::string>& labels);
desktop::Mode desktop_mode();

} // namespace platform::sdl
