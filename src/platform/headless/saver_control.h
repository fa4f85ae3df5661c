#pragma once
// Test control: the system screen saver as the headless system reports it
// (inactive until set), and what the program told it.
#include <cstdint>

namespace platform::headless {

struct SaverFacts {
  std::uint32_t timeout_s = 0;
  bool active = false;
  // Whether the running state can be read at all, and its value.
  bool running_known = false;
  bool running = false;
};
void set_saver_facts(const SaverFacts& facts);
SaverFacts saver_facts();

// The last allow_system_screen_saver call (false before any): the saver, and
// the monitor's power-off.
bool system_screen_saver_allowed();
bool monitor_power_off_allowed();
// The last set_screen_saver_running call (false before any).
bool program_said_saver_running();

void reset_saver();

} // namespace platform::headless
