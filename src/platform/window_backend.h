#pragma once
// What the window services and the backends tell each other. Internal to the
// platform: backends report input and window changes as events, and mirror
// the windows, icons and cursors the services keep.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/window.h"

namespace platform::window {

// One change a backend reports, in the order it happened.
struct InputEvent {
  enum class Kind {
    // A key; it goes to the window with the keyboard.
    key,
    // Text typed without a key.
    text,
    // The mouse at `at` (the pointer's frame): `action`, `button`, `wheel`.
    pointer,
    // The pointer left every window of ours.
    pointer_left,
    // The user asks `window` to close.
    close,
    // `window` gained (`flag`) or lost the keyboard.
    focus,
    // `window` was minimised (`flag`) or restored.
    minimize,
    // `window`'s client area now starts at `at` on the desktop.
    moved,
    // `window` must be painted again.
    exposed,
  };
  Kind kind = Kind::key;
  Handle window = nullptr;
  KeyRecord key;
  std::string text;
  MouseAction action = MouseAction::move;
  MouseButton button = MouseButton::none;
  int wheel = 0;
  Modifiers mods;
  Point at;
  // For the pointer: whether the backend tells the window under it (in
  // `window`, null for none of ours); else it is found on the desktop.
  bool over_known = false;
  bool flag = false;
  // The tick count when it happened.
  std::uint32_t time = 0;
};

struct IconData {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;
  // The backend's copy, made and freed by it.
  void* backend = nullptr;
};

struct CursorData {
  // A system cursor: its idc_ number; 0 for one made from planes.
  int system_id = 0;
  int hot_x = 0;
  int hot_y = 0;
  int width = 0;
  int height = 0;
  // Rows padded to 16 bits, as create_cursor takes them.
  std::vector<std::uint8_t> and_plane;
  std::vector<std::uint8_t> xor_plane;
  void* backend = nullptr;
};

// What a backend shows of one window.
struct WindowView {
  // The client area on the desktop.
  Rect client;
  bool visible = false;
  bool minimized = false;
  bool captioned = false;
  bool topmost = false;
  // Windows-1251.
  std::string title;
  const IconData* icon = nullptr;
};

// The desktop position the pointer's frame counts from.
Point pointer_frame_origin();
// The window the pointer's frame belongs to (the last one shown); null for none.
Handle pointer_frame_window();

// Whether SIGTERM, SIGHUP or SIGINT asked the session to end, from the signal
// on (the pump's telling the windows changes nothing): a box up then closes,
// and no box is shown after. Any thread.
bool session_ending();

} // namespace platform::window
