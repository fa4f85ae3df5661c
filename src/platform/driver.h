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

namespace ddraw {
struct Frame;
struct ScreenCapture;
} // namespace ddraw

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

// Where DirectDraw's primary surface is seen. All but client_rect run on the
// main thread only.
struct DisplayDriver {
  // A windowed primary is the whole desktop (headless), or else the window's
  // client area.
  bool primary_is_desktop;
  // The window's client area on a windowed primary; false when unknown (or,
  // with a real display, when asked off the main thread).
  bool (*client_rect)(window::Handle window, int* x, int* y, int* width, int* height);
  // Takes the frame's pixels, under the lock other threads draw under.
  void (*show)(const ddraw::Frame& frame);
  // Puts the frame taken last on the screen, outside that lock (it may wait
  // for the vertical blank); null when showing is enough.
  void (*present)(window::Handle window, bool wait_vblank);
  // Full screen at width x height, or windowed again when width is 0.
  void (*set_full_screen)(window::Handle window, int width, int height);
  // What the screen shows (part as in platform/headless/screen.h).
  ddraw::ScreenCapture (*read_back)(int part, window::Handle window);
};

struct Driver {
  const char* name;
  const TimeDriver* time;
  const WindowDriver* window;
  const DesktopDriver* desktop;
  const sound::AudioOutputDriver* audio;
  // Null when the backend cannot show DirectDraw surfaces.
  const DisplayDriver* display;
  // Whether calls into the music modules are recorded for tests to read.
  bool records_music_calls;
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
