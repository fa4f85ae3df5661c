#pragma once
// Starting the desktop's opener. Internal to the platform.
#include <cstdint>

namespace platform::posix {

// Starts xdg-open, found on PATH, detached from this process (its own
// session, no zombie left behind) with the address as its one argument, never
// through a shell. Answers 42 once it runs, 31 when there is no xdg-open, 8
// when it could not be started.
std::intptr_t open_with_desktop(const char* address);

} // namespace platform::posix
