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
#include "platform/system_info.h"
#include "platform/window.h"
#include "platform/window_backend.h"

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

// Called on the main thread only.
struct WindowDriver {
  // labels: the text of each of the type's buttons, in order.
  int (*message_box)(window::Handle owner, const char* text, const char* caption, unsigned type,
                     const std::vector<std::string>& labels);
  // Whether the pointer's frame is the desktop (else the client area of the
  // window last shown).
  bool pointer_frame_is_desktop;
  // Appends the input and window changes that came since the last call.
  void (*poll_input)(std::vector<window::InputEvent>& out);
  // Returns when input may have come, or after ms at the latest
  // (0xFFFFFFFF: no limit).
  void (*wait_input)(std::uint32_t ms);
  // A window was made or changed; and destroyed.
  void (*show_window)(window::Handle w, const window::WindowView& view);
  void (*forget_window)(window::Handle w);
  // Brings it to the front with the keyboard.
  void (*raise_window)(window::Handle w);
  // Whether the pointer's moves outside our windows reach us.
  void (*capture_pointer)(bool captured);
  // Moves the pointer to a point of the pointer's frame.
  void (*warp_pointer)(window::Point p);
  void (*forget_icon)(window::IconData* icon);
};

struct CursorDriver {
  // The cursor over our windows; null hides it.
  void (*show_cursor)(window::CursorData* cursor);
  void (*forget_cursor)(window::CursorData* cursor);
};

// The system clipboard's text, UTF-8.
struct ClipboardDriver {
  bool (*text)(std::string* utf8);
  bool (*set_text)(const std::string& utf8);
};

// Dialogs for debugging aids; windows-1251 texts.
struct PromptDriver {
  int (*choose_item)(const std::string& caption, const std::vector<std::string>& items);
  bool (*edit_text)(const std::string& caption, std::string& text, std::size_t max_length);
};

struct SystemDriver {
  std::uint32_t (*screen_saver_timeout_s)();
  bool (*screen_saver_active)();
  bool (*screen_saver_running)(bool* running);
  void (*set_screen_saver_running)(bool running);
  void (*allow_system_screen_saver)(bool saver, bool monitor_power_off);
};

struct DesktopDriver {
  desktop::Mode (*current_mode)();
  // The desktop without the system's panels.
  window::Rect (*work_area)();
};

struct ShellDriver {
  // Opens an address already checked; ShellExecute's result.
  std::intptr_t (*open_address)(const char* address);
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
  // Null when show copies the pixels it needs. Otherwise show may only note
  // where they are, and they stay as shown until this is called for the
  // frame's part (full screen or not), under the same lock, before their
  // memory changes: the backend copies them then.
  void (*keep_shown)(bool full_screen);
};

// Input a script gives, put where the backend's own input arrives so that it
// takes the same way to the window messages. Main thread only; points are in
// the window's client coordinates.
struct ScriptInputDriver {
  void (*pointer)(window::Handle w, window::MouseAction action, window::MouseButton button,
                  int x, int y);
  // Modifiers count as held while their own key is down.
  void (*key)(window::Handle w, int virtual_key, bool down);
  void (*text)(window::Handle w, const std::string& utf8);
  void (*close)(window::Handle w);
  void (*focus)(window::Handle w, bool gained);
};

struct Driver {
  const char* name;
  const TimeDriver* time;
  const WindowDriver* window;
  const DesktopDriver* desktop;
  const CursorDriver* cursor;
  const ClipboardDriver* clipboard;
  const PromptDriver* prompt;
  const SystemDriver* system;
  const sound::AudioOutputDriver* audio;
  // Null when the backend cannot show DirectDraw surfaces.
  const DisplayDriver* display;
  // Whether calls into the music modules are recorded for tests to read.
  bool records_music_calls;
  const ShellDriver* shell;
  const ScriptInputDriver* script_input;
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
