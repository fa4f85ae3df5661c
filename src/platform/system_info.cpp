/*
 * Reads the system version from the kernel release through uname, and passes each screen-saver
 * query and setting straight to the current driver's system backend.
 */
#include "platform/system_info.h"

#include "platform/driver.h"

#include <cstdlib>

#include <sys/utsname.h>

namespace platform::system_info {

// When uname fails every number stays 0. Parsing stops at the first part that is not a number or
// not followed by a dot, so "5.15" gives 5.15 build 0.
Version version() {
  Version v;
  utsname u{};
  if (::uname(&u) != 0) return v;
  // "6.1.0-18-amd64": the leading numbers, up to the first that is missing.
  const char* p = u.release;
  std::uint32_t* parts[] = {&v.major, &v.minor, &v.build};
  for (std::uint32_t* part : parts) {
    char* end = nullptr;
    const unsigned long n = std::strtoul(p, &end, 10);
    if (end == p) break;
    *part = std::uint32_t(n);
    if (*end != '.') break;
    p = end + 1;
  }
  return v;
}

std::uint32_t screen_saver_timeout_s() { return current_driver().system->screen_saver_timeout_s(); }

bool screen_saver_active() { return current_driver().system->screen_saver_active(); }

// running is written only when the backend could tell.
bool screen_saver_running(bool* running) {
  bool value = false;
  if (!current_driver().system->screen_saver_running(&value)) return false;
  if (running) *running = value;
  return true;
}

void set_screen_saver_running(bool running) {
  current_driver().system->set_screen_saver_running(running);
}

void allow_system_screen_saver(bool saver, bool monitor_power_off) {
  current_driver().system->allow_system_screen_saver(saver, monitor_power_off);
}

} // namespace platform::system_info
