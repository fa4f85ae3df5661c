// The message queue and its pump: the backend's input becomes messages here,
// with the capture, mouse tracking, timers and the end of the session.
#include "platform/driver.h"
#include "platform/input_script.h"
#include "platform/process.h"
#include "platform/sync.h"
#include "platform/time.h"
#include "platform/window_state.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <mutex>

namespace platform::window {

using namespace state;

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Pending until the pump tells the windows; ending for good.
std::atomic<bool> g_end_session{false};
std::atomic<bool> g_session_ending{false};

// Runs inside the signal handler, so it only sets the two flags; the windows hear of it at the
// next pump_input on the main thread.
extern "C" void on_end_session_signal(int) {
  g_session_ending.store(true);
  g_end_session.store(true);
}

// SIGTERM, SIGHUP and SIGINT (Ctrl+C in a terminal) end the session like a
// log-off: the windows hear WM_ENDSESSION. A second signal ends the process at
// once.
void catch_end_session_signals() {
  // The handlers are installed once, on the first peek_message, so a process that never pumps
  // keeps the default signal behaviour.
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction sa {};
    sa.sa_handler = on_end_session_signal;
    sigemptyset(&sa.sa_mask);
    // SA_RESETHAND puts back the default action after the first delivery, which is why a second
    // signal ends the process. SA_RESTART resumes system calls that the signal interrupts.
    sa.sa_flags = SA_RESTART | SA_RESETHAND;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGHUP, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
  });
}

// A null window matches every window, and a range of 0..0 matches every message, as in a peek with
// no filter.
bool in_filter(const Message& m, Handle window, std::uint32_t first, std::uint32_t last) {
  if (window && m.window != window) return false;
  if (first == 0 && last == 0) return true;
  return m.message >= first && m.message <= last;
}

// Same range rule as in_filter, used for messages that are made when asked for (quit, paint,
// timer) rather than taken from the queue.
bool message_in_range(std::uint32_t message, std::uint32_t first, std::uint32_t last) {
  return (first == 0 && last == 0) || (message >= first && message <= last);
}

// Time and pointer are read when the message is queued, not when it is taken out.
Message stamped(Handle window, std::uint32_t message, WParam wparam, LParam lparam) {
  Message m;
  m.window = window;
  m.message = message;
  m.wparam = wparam;
  m.lparam = lparam;
  m.time = time::tick_count();
  m.pt = pointer();
  return m;
}

// Top-level means no parent; broadcasts and end-session messages go only to these.
std::vector<Handle> top_level_windows(State& s) {
  std::vector<Handle> out;
  for (const auto& [h, w] : s.windows) {
    if (!w.parent) out.push_back(h);
  }
  return out;
}

bool double_clicks(State& s, Handle h) {
  const WindowRecord* w = find(s, h);
  return w && (w->cls->style & cs_dblclks);
}

// Frame coordinates plus the frame's origin give desktop coordinates, in which window rectangles
// are kept.
Point desktop_point(State& s, Point frame) {
  const Point o = frame_origin(s);
  return Point{frame.x + o.x, frame.y + o.y};
}

// True only while the pointer is over h's client area; a null h never matches.
bool pointer_in_client(State& s, Handle h) { return h && s.over_client && s.over == h; }

// Leave tracking: the tracked window hears once that the pointer left its
// client area; not while it holds the capture.
void check_leave(State& s) {
  Tracking& t = s.tracking;
  // While the tracked window holds the capture, the leave is held back; release_capture calls this
  // again so it is heard then.
  if (!t.window || !t.leave || s.capture == t.window || pointer_in_client(s, t.window)) return;
  enqueue(s, stamped(t.window, wm_mouseleave, 0, 0));
  // After the leave, all tracking ends, hover included: the caller must ask again.
  t = Tracking();
}

void move_over(State& s, Handle over, bool in_client) {
  // Only a change of the window whose client area holds the pointer counts. Moving from A's client
  // area onto A's frame turns A into null and so runs the leave check; moving inside the client
  // area does not.
  const Handle before = s.over_client ? s.over : nullptr;
  s.over = over;
  s.over_client = over && in_client;
  const Handle after = s.over_client ? s.over : nullptr;
  if (before != after) check_leave(s);
}

void rest_anchor(State& s, Point at, std::uint32_t now) {
  Tracking& t = s.tracking;
  if (!t.hover) return;
  // The hover clock restarts only when the pointer strays more than half of hover_size from the
  // anchor on either axis, so small jitter still lets a hover happen.
  if (std::abs(at.x - t.anchor.x) > hover_size / 2 ||
      std::abs(at.y - t.anchor.y) > hover_size / 2) {
    t.anchor = at;
    t.anchor_time = now;
  }
}

void check_hover(State& s, std::uint32_t now) {
  Tracking& t = s.tracking;
  if (!t.hover || !pointer_in_client(s, t.window)) return;
  // Unsigned subtraction keeps the elapsed time right across a tick-count wrap.
  if (now - t.anchor_time < t.hover_time) return;
  const WindowRecord* w = find(s, t.window);
  if (!w) return;
  const Rect c = client_on_desktop(*w);
  const Point at = desktop_point(s, pointer());
  // The hover point is given relative to the tracked window's client area.
  enqueue(s, stamped(t.window, wm_mousehover, s.translator.mouse_flags(s.mods),
                     pack_point(at.x - c.left, at.y - c.top)));
  t.hover = false;
  // The hover fires once; tracking stays only if a leave is still wanted.
  if (!t.leave) t = Tracking();
}

Handle keyboard_target(State& s, Handle reported) {
  // A reported window that has since been destroyed falls back to the active window.
  if (reported && find(s, reported)) return reported;
  return s.active;
}

void handle_pointer(State& s, const InputEvent& e, std::uint32_t now) {
  s.mods = e.mods;
  set_pointer(e.at);
  const Point at = desktop_point(s, e.at);
  // A window the backend names is used only if it still exists; otherwise the window is found by
  // hit-testing the desktop point.
  Handle over = e.over_known ? (find(s, e.window) ? e.window : nullptr) : window_at_desktop(s, at);
  const WindowRecord* ow = find(s, over);
  const bool in_client = ow && client_on_desktop(*ow).contains(at);
  move_over(s, over, in_client);

  // The capture takes every mouse message; without it only a pointer inside a client area has a
  // target.
  Handle target = s.capture ? s.capture : (in_client ? over : nullptr);
  // The wheel turns for the window with the keyboard.
  if (e.action == MouseAction::wheel && s.active) target = s.active;

  MouseRecord r;
  r.action = e.action;
  r.button = e.button;
  r.screen = e.at;
  r.wheel = e.wheel;
  r.mods = e.mods;
  if (const WindowRecord* tw = find(s, target)) {
    const Rect c = client_on_desktop(*tw);
    // Client coordinates are left at their default when there is no target.
    r.client = Point{at.x - c.left, at.y - c.top};
  }
  Message m;
  // Held buttons are counted even when no window of ours is under the pointer.
  if (s.translator.mouse(target, double_clicks(s, target), r, now, &m) && target) {
    // pt is in frame coordinates, the same as pointer().
    m.pt = e.at;
    enqueue(s, m);
  }
  // Only motion inside the tracked client area moves the hover anchor.
  if (e.action == MouseAction::move && pointer_in_client(s, s.tracking.window))
    rest_anchor(s, e.at, now);
}

void handle_event(State& s, const InputEvent& e) {
  const std::uint32_t now = e.time;
  switch (e.kind) {
    case InputEvent::Kind::key: {
      s.mods = e.key.mods;
      const Handle target = keyboard_target(s, e.window);
      // The translator sees every key, even one with no target, so that its record of held keys
      // stays right.
      InputTranslator::KeyMessage k = s.translator.key(target, e.key, now);
      if (!target) break;
      if (k.valid) {
        k.message.pt = pointer();
        // The characters go along with the key message and wait in last_taken until
        // translate_message asks for them.
        enqueue(s, k.message, k.chars);
      } else if (e.key.down) {
        // A key the translator gives no key message for still types its text when pressed.
        for (Message m : s.translator.text_messages(target, e.key.text, now)) {
          m.pt = pointer();
          enqueue(s, m);
        }
      }
      break;
    }
    case InputEvent::Kind::text: {
      const Handle target = keyboard_target(s, e.window);
      if (!target) break;
      for (Message m : s.translator.text_messages(target, e.text, now)) {
        m.pt = pointer();
        enqueue(s, m);
      }
      break;
    }
    case InputEvent::Kind::pointer:
      handle_pointer(s, e, now);
      break;
    case InputEvent::Kind::pointer_left:
      move_over(s, nullptr, false);
      break;
    case InputEvent::Kind::close:
      if (find(s, e.window)) enqueue(s, stamped(e.window, wm_close, 0, 0));
      break;
    case InputEvent::Kind::focus: {
      if (!find(s, e.window)) break;
      const WParam on = e.flag ? 1 : 0;
      // Gaining focus sends activate-app, then non-client, then activate; losing it sends them in
      // the reverse order.
      if (e.flag) {
        s.active = e.window;
        raise(s, e.window);
        enqueue(s, stamped(e.window, wm_activateapp, on, LParam(current_thread_id())));
        enqueue(s, stamped(e.window, wm_ncactivate, on, 0));
        enqueue(s, stamped(e.window, wm_activate, wa_active, 0));
      } else {
        if (s.active == e.window) s.active = nullptr;
        // Keys released elsewhere are never heard: start again from none held.
        s.translator.reset();
        enqueue(s, stamped(e.window, wm_ncactivate, on, 0));
        enqueue(s, stamped(e.window, wm_activate, wa_inactive, 0));
        enqueue(s, stamped(e.window, wm_activateapp, on, LParam(current_thread_id())));
      }
      break;
    }
    case InputEvent::Kind::minimize: {
      WindowRecord* w = find(s, e.window);
      // A repeated report of the same state sends nothing.
      if (!w || w->minimized == e.flag) break;
      w->minimized = e.flag;
      if (e.flag) {
        enqueue(s, stamped(e.window, wm_size, size_minimized, 0));
      } else {
        const Rect c = client_on_desktop(*w);
        // On restore, lparam carries the client size; a repaint is requested as well.
        enqueue(s, stamped(e.window, wm_size, size_restored, pack_point(c.width(), c.height())));
        w->paint_pending = true;
      }
      break;
    }
    case InputEvent::Kind::moved: {
      WindowRecord* w = find(s, e.window);
      if (!w) break;
      const Rect c = client_on_desktop(*w);
      // e.at is the new top-left of the client area on the desktop; the outer rectangle is moved
      // by the same amount.
      if (c.left == e.at.x && c.top == e.at.y) break;
      const int dx = e.at.x - c.left;
      const int dy = e.at.y - c.top;
      w->outer =
          Rect{w->outer.left + dx, w->outer.top + dy, w->outer.right + dx, w->outer.bottom + dy};
      enqueue(s, stamped(e.window, wm_move, 0, pack_point(e.at.x, e.at.y)));
      break;
    }
    case InputEvent::Kind::exposed:
      if (WindowRecord* w = find(s, e.window)) w->paint_pending = true;
      break;
  }
}

// Takes in what the backend saw since the last pass.
void pump_input() {
  input_script::send_due_events();
  std::vector<InputEvent> events;
  current_driver().window->poll_input(events);
  // Cursor and clipboard changes are applied before the state lock is taken.
  apply_pending_cursor();
  apply_pending_clipboard();
  State& s = get();
  Lock lock(s.mutex);
  for (const InputEvent& e : events) handle_event(s, e);
  // The exchange clears the flag, so each signal produces exactly one round of WM_ENDSESSION.
  if (g_end_session.exchange(false)) {
    for (Handle h : top_level_windows(s)) enqueue(s, stamped(h, wm_endsession, 1, 0));
  }
  // Hover is checked after the events, so a move in this batch has already updated the anchor.
  check_hover(s, time::tick_count());
}

void run_hooks() {
  std::vector<pump::Hook> hooks;
  {
    State& s = get();
    Lock lock(s.mutex);
    // The hooks run on a copy and without the lock, so a hook may add or remove hooks or post
    // messages.
    hooks = s.hooks;
  }
  for (pump::Hook h : hooks) h();
}

bool is_mouse_message(std::uint32_t m) { return m >= wm_mousefirst && m <= wm_mouselast; }

// The next waiting message by priority, taken when `remove`.
bool next_message(Message* out, Handle window, std::uint32_t first, std::uint32_t last,
                  bool remove) {
  State& s = get();
  std::unique_lock<std::recursive_mutex> lock(s.mutex);
  // Posted messages come first, oldest first; after them come quit, then paint, then timers. Quit
  // is therefore seen only once the queue is empty.
  for (auto it = s.queue.begin(); it != s.queue.end(); ++it) {
    if (!in_filter(it->message, window, first, last)) continue;
    *out = it->message;
    if (!remove) return true;
    // last_taken keeps the key's characters for translate_message; a peek without remove leaves it
    // alone.
    s.last_taken = *it;
    s.queue.erase(it);
    if (is_mouse_message(out->message) && !s.capture && out->window) {
      // The window may change the cursor before it hears of the mouse.
      lock.unlock();
      send_message(out->window, wm_setcursor, WParam(reinterpret_cast<std::uintptr_t>(out->window)),
                   LParam(std::uint32_t(ht_client) | (out->message << 16)));
    }
    return true;
  }
  if (message_in_range(wm_quit, first, last) && quit_message_pending()) {
    int code = 0;
    if (remove) take_quit_message(&code);
    *out = stamped(nullptr, wm_quit, WParam(code), 0);
    return true;
  }
  if (message_in_range(wm_paint, first, last)) {
    // Paint goes to the first window in z_order that is visible and has a request pending.
    for (Handle h : s.z_order) {
      WindowRecord* w = find(s, h);
      if (!w || !w->paint_pending || !w->visible || (window && window != h)) continue;
      // Painting presents the whole frame, so one request stands for all.
      if (remove) w->paint_pending = false;
      *out = stamped(h, wm_paint, 0, 0);
      return true;
    }
  }
  if (message_in_range(wm_timer, first, last)) {
    const std::uint32_t now = time::tick_count();
    for (Timer& t : s.timers) {
      if (window && window != t.window) continue;
      if (now - t.last < t.period) continue;
      // Taking a timer message restarts its period from now, so periods that were missed give one
      // message, not a burst.
      if (remove) t.last = now;
      *out = stamped(t.window, wm_timer, WParam(t.id), 0);
      return true;
    }
  }
  return false;
}

// The time until a timer or the hover is due; 0xFFFFFFFF for never.
std::uint32_t ms_until_due() {
  State& s = get();
  Lock lock(s.mutex);
  const std::uint32_t now = time::tick_count();
  // With no timers and no hover, the wait stays 0xFFFFFFFF. Example: a 100 ms timer last fired 30
  // ms ago gives 70.
  std::uint32_t wait = 0xFFFFFFFFu;
  for (const Timer& t : s.timers) {
    const std::uint32_t gone = now - t.last;
    wait = std::min(wait, gone >= t.period ? 0 : t.period - gone);
  }
  if (s.tracking.hover && pointer_in_client(s, s.tracking.window)) {
    const std::uint32_t gone = now - s.tracking.anchor_time;
    wait = std::min(wait, gone >= s.tracking.hover_time ? 0 : s.tracking.hover_time - gone);
  }
  return wait;
}

std::string upper(const char* name) {
  std::string out;
  // Names are compared in upper case, so registering "Foo" and "FOO" gives the same number.
  for (const char* p = name; *p; ++p) out += char(std::toupper(static_cast<unsigned char>(*p)));
  return out;
}

} // namespace

bool session_ending() { return g_session_ending.load(); }

bool peek_message(Message* msg, Handle window, std::uint32_t first, std::uint32_t last,
                  unsigned remove) {
  // Only the main thread pumps; any other caller gets false and the queue is left untouched.
  if (!msg || !is_main_thread()) return false;
  catch_end_session_signals();
  pump_input();
  if (next_message(msg, window, first, last, remove & pm_remove)) return true;
  // Hooks run only when no message was found, that is, when the pump is idle.
  run_hooks();
  return false;
}

int get_message(Message* msg, Handle window, std::uint32_t first, std::uint32_t last) {
  if (!msg || !is_main_thread()) return -1;
  for (;;) {
    // Returns 0 for WM_QUIT, 1 for any other message and -1 on a bad call; it blocks until a
    // message arrives.
    if (peek_message(msg, window, first, last, pm_remove)) return msg->message == wm_quit ? 0 : 1;
    current_driver().window->wait_input(ms_until_due());
  }
}

bool translate_message(const Message& msg) {
  if (msg.message != wm_keydown && msg.message != wm_syskeydown) return false;
  State& s = get();
  Lock lock(s.mutex);
  const Message& k = s.last_taken.message;
  // Only the message most recently removed, matching in every field, can yield characters, and
  // only once, since its characters are cleared below.
  if (s.last_taken.chars.empty() || k.window != msg.window || k.message != msg.message ||
      k.wparam != msg.wparam || k.lparam != msg.lparam || k.time != msg.time)
    return false;
  const std::vector<Message> chars = character_messages(msg, s.last_taken.chars);
  s.last_taken.chars.clear();
  // They come before anything queued after their key.
  for (auto it = chars.rbegin(); it != chars.rend(); ++it)
    s.queue.push_front(State::Entry{*it, {}});
  return true;
}

LResult dispatch_message(const Message& msg) {
  if (!msg.window) return 0;
  WindowProc proc = procedure_of(msg.window);
  return proc ? proc(msg.window, msg.message, msg.wparam, msg.lparam) : 0;
}

LResult send_message(Handle window, std::uint32_t message, WParam wparam, LParam lparam) {
  // Calls the procedure directly and synchronously, bypassing the queue; other threads get 0.
  if (!is_main_thread()) return 0;
  WindowProc proc = procedure_of(window);
  return proc ? proc(window, message, wparam, lparam) : 0;
}

bool post_message(Handle window, std::uint32_t message, WParam wparam, LParam lparam) {
  pump::BroadcastForwarder forward = nullptr;
  {
    State& s = get();
    Lock lock(s.mutex);
    if (window == hwnd_broadcast) {
      for (Handle h : top_level_windows(s)) enqueue(s, stamped(h, message, wparam, lparam));
      // Registered messages (0xC000 and up) broadcast to every window also go to the forwarder,
      // which is called after the lock is released.
      if (message >= 0xC000) forward = s.forwarder;
    } else if (window && !find(s, window)) {
      return false;
    } else {
      // A null window that is not the broadcast handle is queued with no window, as a thread
      // message.
      enqueue(s, stamped(window, message, wparam, lparam));
    }
  }
  if (forward) forward(message, wparam, lparam);
  return true;
}

std::uint32_t register_window_message(const char* name) {
  if (!name || !*name) return 0;
  const std::string key = upper(name);
  // FNV-1a: the number follows from the name alone, in every process.
  std::uint32_t hash = 2166136261u;
  for (char c : key) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  // The number always lies in 0xC000..0xFFFF. The same name always gets the same number; a
  // different name that lands on a taken number gets 0.
  const std::uint32_t number = 0xC000 + hash % 0x4000;
  State& s = get();
  Lock lock(s.mutex);
  auto it = s.registered.find(number);
  if (it != s.registered.end()) return it->second == key ? number : 0;
  s.registered[number] = key;
  return number;
}

bool set_timer(Handle window, std::uintptr_t id, std::uint32_t period_ms) {
  State& s = get();
  Lock lock(s.mutex);
  if (!find(s, window)) return false;
  // The system's shortest period.
  period_ms = std::max<std::uint32_t>(period_ms, 10);
  const std::uint32_t now = time::tick_count();
  for (Timer& t : s.timers) {
    // Setting an existing (window, id) pair changes its period and restarts its count rather than
    // adding a second timer.
    if (t.window == window && t.id == id) {
      t.period = period_ms;
      t.last = now;
      return true;
    }
  }
  s.timers.push_back(Timer{window, id, period_ms, now});
  return true;
}

bool kill_timer(Handle window, std::uintptr_t id) {
  State& s = get();
  Lock lock(s.mutex);
  const auto before = s.timers.size();
  s.timers.erase(std::remove_if(s.timers.begin(), s.timers.end(),
                                [&](const Timer& t) { return t.window == window && t.id == id; }),
                 s.timers.end());
  // True only if something was removed.
  return s.timers.size() != before;
}

Handle set_capture(Handle window) {
  if (!is_main_thread()) return nullptr;
  State& s = get();
  Lock lock(s.mutex);
  if (!find(s, window)) return nullptr;
  const Handle previous = s.capture;
  s.capture = window;
  // The backend is told to capture as well, so the pointer keeps being reported outside the
  // windows.
  current_driver().window->capture_pointer(true);
  return previous;
}

bool release_capture() {
  if (!is_main_thread()) return false;
  State& s = get();
  Lock lock(s.mutex);
  if (s.capture) current_driver().window->capture_pointer(false);
  s.capture = nullptr;
  // A leave withheld during the capture is delivered here if the pointer has left.
  check_leave(s);
  return true;
}

Handle capture() {
  State& s = get();
  Lock lock(s.mutex);
  return s.capture;
}

bool track_mouse_event(const TrackMouse& request) {
  State& s = get();
  Lock lock(s.mutex);
  if (!find(s, request.window)) return false;
  Tracking& t = s.tracking;
  if (request.flags & tme_cancel) {
    // A cancel only affects the window currently tracked; for any other window it still returns
    // true.
    if (t.window == request.window) {
      if (request.flags & tme_hover) t.hover = false;
      if (request.flags & tme_leave) t.leave = false;
      if (!t.hover && !t.leave) t = Tracking();
    }
    return true;
  }
  if (t.window != request.window) {
    // Tracking covers one window at a time: a request for another drops the old one's hover and
    // leave.
    t = Tracking();
    t.window = request.window;
  }
  const bool inside = pointer_in_client(s, request.window);
  if (request.flags & tme_leave) {
    t.leave = true;
    // If the pointer is already outside, the leave is queued at once and tracking is cleared.
    check_leave(s);
  }
  // Hover is armed only while the pointer is in the client area; otherwise that part of the
  // request is dropped.
  if ((request.flags & tme_hover) && inside) {
    t.window = request.window;
    t.hover = true;
    // hover_default selects the system hover time.
    t.hover_time = request.hover_time == hover_default ? hover_time_ms : request.hover_time;
    t.anchor = pointer();
    t.anchor_time = time::tick_count();
  }
  if (!t.hover && !t.leave) t = Tracking();
  return true;
}

} // namespace platform::window

namespace platform::pump {

using window::state::get;

void add_hook(Hook hook) {
  auto& s = get();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  // A hook added twice runs only once.
  if (std::find(s.hooks.begin(), s.hooks.end(), hook) == s.hooks.end()) s.hooks.push_back(hook);
}

void remove_hook(Hook hook) {
  auto& s = get();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  s.hooks.erase(std::remove(s.hooks.begin(), s.hooks.end(), hook), s.hooks.end());
}

void set_broadcast_forwarder(BroadcastForwarder forwarder) {
  auto& s = get();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  s.forwarder = forwarder;
}

void post_broadcast_locally(std::uint32_t message, window::WParam wparam, window::LParam lparam) {
  auto& s = get();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  for (const auto& [h, w] : s.windows) {
    // Queued only locally, never forwarded, so a message from another instance is not sent back
    // out.
    if (!w.parent)
      window::state::enqueue(s, window::Message{h, message, wparam, lparam, time::tick_count(),
                                                window::state::pointer()});
  }
}

} // namespace platform::pump

namespace platform::window::state {

void forward_to_instances(std::uint32_t message, WParam, LParam) {
  // Only the message number reaches the other instances; wparam and lparam are dropped.
  process::post_to_instances(message);
}

void hear_other_instances() {
  process::set_instance_message_handler(
      [](unsigned message) { pump::post_broadcast_locally(message, 0, 0); });
}

void reset() {
  State& s = get();
  std::vector<window::Handle> handles;
  {
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // The handles are gathered first because forget changes s.windows while it is being walked.
    for (const auto& [h, w] : s.windows) handles.push_back(h);
    for (window::Handle h : handles) {
      forget(s, h);
      current_driver().window->forget_window(h);
    }
    s.classes.clear();
    s.queue.clear();
    s.last_taken = State::Entry();
    s.timers.clear();
    s.tracking = Tracking();
    s.translator.reset();
    s.registered.clear();
    s.mods = window::Modifiers();
    s.over = nullptr;
    s.over_client = false;
    s.frame_window = nullptr;
    s.active = nullptr;
    s.capture = nullptr;
    // The forwarder goes back to the default that reaches other instances.
    s.forwarder = forward_to_instances;
  }
  g_end_session.store(false);
  g_session_ending.store(false);
  set_pointer(window::Point{});
  int code = 0;
  // Any pending quit message is drained so that it does not carry into the next session.
  window::take_quit_message(&code);
  reset_cursor();
}

} // namespace platform::window::state
