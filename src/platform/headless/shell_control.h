#pragma once
// The headless backend's opener: nothing is started; each address is logged
// (and written to the debug output) and answered as scripted.
#include <cstdint>
#include <string>
#include <vector>

namespace platform::headless {

struct ShellRecord {
  std::string address;
  std::intptr_t answer = 0;
};

std::vector<ShellRecord> shell_log();
void clear_shell_log();
// The answer to every address from now on; 42 (started) until set.
void script_shell_answer(std::intptr_t answer);
// Starts the desktop's opener for real, as the SDL backend does.
void open_addresses_for_real(bool real);

} // namespace platform::headless
