#pragma once
// What the headless backend puts in the service tables. Internal to it.
#include <cstdint>

#include "platform/desktop.h"
#include "platform/window.h"

#include <string>
#include <vector>

namespace platform::headless {

int message_box(window::Handle owner, const char* text, const char* caption, unsigned type,
                const std::vector<std::string>& labels);
desktop::Mode desktop_mode();
std::intptr_t open_address(const char* address);

} // namespace platform::headless
