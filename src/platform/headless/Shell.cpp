/*
 * Records each request to open an address and answers it with a value a test scripts (42 until
 * set) or, once a test turns real opening on, with what posix::open_with_desktop returns. One
 * process-wide State, guarded by its mutex, holds that answer, the switch and the log of every
 * request, which tests read and clear.
 */
#include "platform/headless/services.h"
#include "platform/headless/shell_control.h"
#include "platform/posix/launcher.h"
#include "platform/process.h"

#include <mutex>

namespace platform::headless {

namespace {

struct State {
  std::mutex mutex;
  std::vector<ShellRecord> log;
  std::intptr_t answer = 42;
  bool real = false;
};

State& state() {
  static State s;
  return s;
}

} // namespace

std::intptr_t open_address(const char* address) {
  State& s = state();
  std::intptr_t answer;
  bool real;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    answer = s.answer;
    real = s.real;
  }
  // The answer and switch are copied under the lock and the desktop call runs without it, so a
  // slow open never blocks tests reading or scripting the state.
  if (real) answer = posix::open_with_desktop(address);
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.log.push_back(ShellRecord{address, answer});
  }
  process::debug_output("ShellExecute open \"" + std::string(address) + "\": " +
                        std::to_string(answer) + "\r\n");
  return answer;
}

std::vector<ShellRecord> shell_log() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.log;
}

void clear_shell_log() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.log.clear();
}

void script_shell_answer(std::intptr_t answer) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.answer = answer;
}

void open_addresses_for_real(bool real) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.real = real;
}

} // namespace platform::headless
