// Headless windows: input comes from tests, through the same pump and
// translation as a display's; the desktop is the pointer's frame.
#include "platform/desktop.h"
#include "platform/headless/clock_control.h"
#include "platform/headless/services.h"
#include "platform/headless/window_control.h"
#include "platform/time.h"
#include "platform/window_state.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

namespace platform::headless {

namespace {

using window::InputEvent;

// The events tests injected, waiting for poll_input, with the pointer's desktop position and which
// virtual key codes (1 to 255) are held down; one process-wide instance, every field guarded by
// its mutex.
struct Injected {
  std::mutex mutex;
  std::vector<InputEvent> events;
  window::Point pointer;
  bool held[256] = {};
};

Injected& injected() {
  static Injected s;
  return s;
}

// The caller holds the mutex; modifiers follow keys pressed through press_key, so after
// press_key(vk_shift) every later key and pointer event carries shift until it is released.
window::Modifiers held_modifiers(const Injected& s) {
  window::Modifiers m;
  m.shift = s.held[window::vk_shift];
  m.ctrl = s.held[window::vk_control];
  m.alt = s.held[window::vk_menu];
  return m;
}

void push(InputEvent e) {
  e.time = time::tick_count();
  Injected& s = injected();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.events.push_back(std::move(e));
}

void push_key(int vk, bool down, const std::string& text) {
  Injected& s = injected();
  std::lock_guard<std::mutex> lock(s.mutex);
  InputEvent e;
  e.kind = InputEvent::Kind::key;
  // Cleared before the modifiers are read, so a modifier key's own press and release never count
  // it: pressing shift reports shift up, the next key reports it down. Codes outside 1 to 255 are
  // not tracked.
  if (vk > 0 && vk < 256) s.held[vk] = false;
  e.key.mods = held_modifiers(s);
  e.key.down = down;
  e.key.virtual_key = vk;
  e.key.text = text;
  e.time = time::tick_count();
  if (vk > 0 && vk < 256) s.held[vk] = down;
  s.events.push_back(std::move(e));
}

void push_pointer(window::MouseAction action, window::MouseButton button, int wheel) {
  Injected& s = injected();
  std::lock_guard<std::mutex> lock(s.mutex);
  InputEvent e;
  e.kind = InputEvent::Kind::pointer;
  e.action = action;
  e.button = button;
  e.wheel = wheel;
  // Buttons and wheel act where the last move or warp left the pointer.
  e.at = s.pointer;
  e.mods = held_modifiers(s);
  e.time = time::tick_count();
  s.events.push_back(std::move(e));
}

InputEvent window_event(InputEvent::Kind kind, window::Handle w) {
  InputEvent e;
  e.kind = kind;
  e.window = w;
  return e;
}

// Clamps into the current mode: on 1024 x 768, (2000, -5) becomes (1023, 0); a zero-sized mode
// pins every point to (0, 0).
window::Point on_desktop(int x, int y) {
  const desktop::Mode m = desktop::current_mode();
  return window::Point{std::clamp(x, 0, std::max(m.width - 1, 0)),
                       std::clamp(y, 0, std::max(m.height - 1, 0))};
}

} // namespace

void press_key(int virtual_key, const std::string& text) { push_key(virtual_key, true, text); }

void release_key(int virtual_key) { push_key(virtual_key, false, {}); }

// Queued as given: no modifiers are filled in and held keys do not change.
void inject_key(const window::KeyRecord& record) {
  InputEvent e;
  e.kind = InputEvent::Kind::key;
  e.key = record;
  push(std::move(e));
}

void type_text(const std::string& utf8) {
  InputEvent e;
  e.kind = InputEvent::Kind::text;
  e.text = utf8;
  push(std::move(e));
}

// The position is stored first, in its own lock, because push_pointer reads it into the move
// event.
void move_pointer(int x, int y) {
  {
    Injected& s = injected();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.pointer = on_desktop(x, y);
  }
  push_pointer(window::MouseAction::move, window::MouseButton::none, 0);
}

void press_button(window::MouseButton button) {
  push_pointer(window::MouseAction::press, button, 0);
}

void release_button(window::MouseButton button) {
  push_pointer(window::MouseAction::release, button, 0);
}

void turn_wheel(int delta) {
  push_pointer(window::MouseAction::wheel, window::MouseButton::none, delta);
}

void pointer_left() { push(window_event(InputEvent::Kind::pointer_left, nullptr)); }

void give_focus(window::Handle w) {
  InputEvent e = window_event(InputEvent::Kind::focus, w);
  e.flag = true;
  push(std::move(e));
}

void take_focus(window::Handle w) { push(window_event(InputEvent::Kind::focus, w)); }

void minimize_by_user(window::Handle w, bool minimized) {
  InputEvent e = window_event(InputEvent::Kind::minimize, w);
  e.flag = minimized;
  push(std::move(e));
}

void close_by_user(window::Handle w) { push(window_event(InputEvent::Kind::close, w)); }

// The caller gives the outer frame's position; the offset from frame to client origin is added, so
// with outer.left 100, client origin 108 and x 200 the event holds 208. Nothing is queued if
// either rectangle cannot be read.
void move_window_by_user(window::Handle w, int x, int y) {
  // The event names the client origin; the user drags the outer frame.
  window::Rect outer;
  window::Rect client;
  if (!window::window_rect(w, &outer) || !window::client_rect(w, &client)) return;
  window::Point origin{0, 0};
  window::client_to_screen(w, &origin);
  InputEvent e = window_event(InputEvent::Kind::moved, w);
  e.at = window::Point{x + (origin.x - outer.left), y + (origin.y - outer.top)};
  push(std::move(e));
}

void expose(window::Handle w) { push(window_event(InputEvent::Kind::exposed, w)); }

// Also clears queued events, the pointer position and every held key, so modifiers from one test
// never leak into the next.
void reset_windows() {
  window::state::reset();
  reset_shown_cursor();
  Injected& s = injected();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.events.clear();
  s.pointer = window::Point{};
  std::fill(std::begin(s.held), std::end(s.held), false);
}

// Appends to out without clearing it, in the order events were queued.
void poll_input(std::vector<InputEvent>& out) {
  Injected& s = injected();
  std::lock_guard<std::mutex> lock(s.mutex);
  for (InputEvent& e : s.events) out.push_back(std::move(e));
  s.events.clear();
}

// A finite wait returns at once with the virtual clock moved: waiting 16 ms leaves it 16 ms later,
// which may wake threads sleeping on it.
void wait_input(std::uint32_t ms) {
  // Nothing due: only another thread can post; give it real time.
  if (ms == 0xFFFFFFFFu)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  else
    advance_virtual_clock_ms(ms);
}

// Showing, raising and capturing have no display to act on here.
void show_window(window::Handle, const window::WindowView&) {}
void forget_window(window::Handle) {}
void raise_window(window::Handle) {}
void capture_pointer(bool) {}
void forget_icon(window::IconData*) {}

// Unlike move_pointer the point is not clamped to the desktop.
void warp_pointer(window::Point p) {
  {
    Injected& s = injected();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.pointer = p;
  }
  push_pointer(window::MouseAction::move, window::MouseButton::none, 0);
}

} // namespace platform::headless
