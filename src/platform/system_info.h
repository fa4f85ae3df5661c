#pragma once
// Facts about the system the program runs on: its version and the system
// screen saver.
#include <cstdint>

namespace platform::system_info {

// Platform families, by their Win32 numbers.
enum : std::uint32_t {
  ver_platform_win32_windows = 1,
  ver_platform_win32_nt = 2,
};

struct Version {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t build = 0;
  std::uint32_t platform_id = ver_platform_win32_nt;
};
// The NT family, numbered after the kernel's release ("6.1.0-18" is 6.1 build 0).
Version version();

// The system screen saver as the program may ask about it. It is inactive
// unless the headless backend is told otherwise.
std::uint32_t screen_saver_timeout_s();
bool screen_saver_active();
// Whether a screen saver runs now; false when the system cannot tell.
bool screen_saver_running(bool* running);
// Tells the system that a screen saver of ours runs (or no longer runs).
void set_screen_saver_running(bool running);

// Whether the system may start its screen saver, and whether it may switch
// the monitor off, while the program runs (neither, until allowed). A system
// with one switch for both allows it only when both are allowed.
void allow_system_screen_saver(bool saver, bool monitor_power_off);

} // namespace platform::system_info
