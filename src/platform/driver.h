#pragma once
// The tables through which the services reach the backend serving the process.
// Internal to the platform: callers above it use the services' own headers.
//
// A backend fills one table per service group; its driver gathers them under
// the name GORVATH_PLATFORM gives it. A new service group adds its table here
// and one filled table to each backend.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "platform/window.h"

namespace platform {

namespace sound {
struct AudioOutputDriver;
} // namespace sound

struct TimeDriver {
  // Nanoseconds on a clock that never goes back.
  std::int64_t (*now_ns)();
  void (*sleep_ms)(std::uint32_t ms);
};

struct WindowDriver {
  // labels: the text of each of the type's buttons, in order.
  int (*message_box)(window::Handle owner, const char* text, const char* caption, unsigned type,
                     const std::vector<std::string>& labels);
};

struct DesktopDriver {
  desktop::Mode (*current_mode)();
};

struct ShellDriver {
  // Opens an address already checked; ShellExecute's result.
  std::intptr_t (*open_address)(const char* address);
};

struct Driver {
  const char* name;
  const TimeDriver* time;
  const WindowDriver* window;
  const DesktopDriver* desktop;
  const sound::AudioOutputDriver* audio;
  // Whether calls into the music modules are recorded for tests to read.
  bool records_music_calls;
  const ShellDriver* shell;
};

namespace headless {
extern const Driver driver;
} // namespace headless
namespace sdl {
extern const Driver driver;
} // namespace sdl

// The driver serving the process; chosen from the environment on first use
// when start-up has not chosen one.
const Driver& current_driver();

// The driver GORVATH_PLATFORM names (SDL when it is unset or empty), which then
// serves the process. An unknown name ends the process with a message on
// standard error naming the accepted values.
const Driver& choose_driver_from_environment();

} // namespace platform
