#pragma once
// Test control: the system clipboard other programs share, in UTF-8.
#include <string>

namespace platform::headless {

void set_system_clipboard(const std::string& utf8);
// Empty with no text.
std::string system_clipboard();
void clear_system_clipboard();

} // namespace platform::headless
