#pragma once
// The windows, their classes and their queue, shared by the window services'
// sources. Internal to them.
//
// One lock guards it all. Window procedures and anything else that may call
// back into the services run without it.
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/pump.h"
#include "platform/window.h"
#include "platform/window_backend.h"

namespace platform::window::state {

struct ClassRecord {
  std::string name;
  unsigned style = 0;
  WindowProc procedure = nullptr;
  Icon icon = nullptr;
  Icon small_icon = nullptr;
  Cursor cursor = nullptr;
  std::uint16_t atom = 0;
};

struct WindowRecord {
  std::shared_ptr<ClassRecord> cls;
  std::string title;
  std::uint32_t style = 0;
  std::uint32_t ex_style = 0;
  // On the desktop.
  Rect outer;
  bool visible = false;
  bool minimized = false;
  bool paint_pending = false;
  WindowProc procedure = nullptr;
  std::intptr_t user_data = 0;
  Handle parent = nullptr;
};

struct Timer {
  Handle window = nullptr;
  std::uintptr_t id = 0;
  std::uint32_t period = 0;
  std::uint32_t last = 0;
};

struct Tracking {
  Handle window = nullptr;
  bool hover = false;
  bool leave = false;
  std::uint32_t hover_time = hover_time_ms;
  // Where and when the pointer came to rest.
  Point anchor;
  std::uint32_t anchor_time = 0;
};

// Registered messages broadcast here go on to the program's other running
// instances (wParam and lParam stay behind).
void forward_to_instances(std::uint32_t message, WParam wparam, LParam lparam);
// From now on what other instances broadcast reaches our top-level windows.
void hear_other_instances();

struct State {
  std::recursive_mutex mutex;
  std::map<std::string, std::shared_ptr<ClassRecord>> classes; // by upper-case name
  std::uint16_t next_atom = 0xC000;
  std::map<Handle, WindowRecord> windows;
  // Top first.
  std::vector<Handle> z_order;
  std::uintptr_t next_handle = 0x100;
  Handle active = nullptr;
  Handle frame_window = nullptr;
  Handle capture = nullptr;
  // The window under the pointer, and whether the pointer is in its client area.
  Handle over = nullptr;
  bool over_client = false;
  Modifiers mods;

  struct Entry {
    Message message;
    // The characters a key message typed, for translate_message.
    std::string chars;
  };
  std::deque<Entry> queue;
  Entry last_taken;

  std::vector<Timer> timers;
  Tracking tracking;
  InputTranslator translator;
  std::map<std::uint32_t, std::string> registered; // number -> upper-case name
  std::vector<pump::Hook> hooks;
  pump::BroadcastForwarder forwarder = forward_to_instances;
};

State& get();

// The pointer in the pointer's frame, readable from any thread.
Point pointer();
void set_pointer(Point p);

// Helpers that expect the lock held.
WindowRecord* find(State& s, Handle h);
Rect client_on_desktop(const WindowRecord& w);
Point frame_origin(State& s);
WindowView view_of(const WindowRecord& w);
// The topmost shown window whose outer rectangle holds the desktop point.
Handle window_at_desktop(State& s, Point p);
// Moves a window to the top of the z-order.
void raise(State& s, Handle h);
// Queues, merging a mouse move into a mouse move to the same window just before.
void enqueue(State& s, const Message& m, std::string chars = {});
// Forgets everything of a window that is going away.
void forget(State& s, Handle h);

// The procedure of a window (null when gone), taken under the lock.
WindowProc procedure_of(Handle h);

// Forgets every window, class, queued message, timer and held key, without
// telling the windows (for tests).
void reset();

// Shows the cursor another thread asked for (main thread, at each pump pass).
void apply_pending_cursor();
// Back to the arrow, shown, with nothing told to the backend yet.
void reset_cursor();
// Hands over the text another thread put on the clipboard (main thread).
void apply_pending_clipboard();

} // namespace platform::window::state
