// Window classes and windows: made, shown, placed and destroyed on the main
// thread; the backend mirrors each change.
#include "platform/cursor.h"
#include "platform/desktop.h"
#include "platform/driver.h"
#include "platform/sync.h"
#include "platform/time.h"
#include "platform/window_state.h"

#include <algorithm>
#include <cctype>

namespace platform::window {

namespace state {

namespace {
// The pointer is packed into one 64-bit word, x in the low 32 bits and y in the high 32, so any
// thread reads both coordinates together from a single atomic load without taking the lock.
std::atomic<std::uint64_t> g_pointer{0};

// The frame a captioned window draws around its client area.
constexpr int border = 3;
// With border 3 this puts a captioned window's client area 29 pixels below its outer top. For
// example, outer (0, 0, 100, 100) gives client (3, 29, 97, 97).
constexpr int caption = 26;
} // namespace

// A function-local static, so the state is built on first use and every source that calls get()
// shares the same one.
State& get() {
  static State s;
  return s;
}

Point pointer() {
  // Reverses set_pointer's packing. Going through uint32 and then int32 restores negative values:
  // y = -5 is stored as 0xFFFFFFFB in the high word and comes back as -5.
  const std::uint64_t v = g_pointer.load(std::memory_order_acquire);
  return Point{std::int32_t(std::uint32_t(v)), std::int32_t(std::uint32_t(v >> 32))};
}

void set_pointer(Point p) {
  // Each coordinate is cast through uint32 so a negative x does not sign-extend into y's half. The
  // release store pairs with the acquire load in pointer().
  g_pointer.store(std::uint64_t(std::uint32_t(p.x)) | (std::uint64_t(std::uint32_t(p.y)) << 32),
                  std::memory_order_release);
}

// The pointer aims into the map entry, so callers use it only under the lock and only until that
// window is erased.
WindowRecord* find(State& s, Handle h) {
  auto it = s.windows.find(h);
  return it == s.windows.end() ? nullptr : &it->second;
}

// A window counts as captioned only when both ws_caption bits are set. A window narrower than its
// frame gets an empty client, not an inverted one: outer width 4 gives left 3 and right 1, and the
// clamp makes right 3.
Rect client_on_desktop(const WindowRecord& w) {
  Rect r = w.outer;
  if ((w.style & ws_caption) == ws_caption) {
    r.left += border;
    r.right -= border;
    r.top += border + caption;
    r.bottom -= border;
  }
  r.right = std::max(r.right, r.left);
  r.bottom = std::max(r.bottom, r.top);
  return r;
}

// On a headless driver pointer coordinates are desktop coordinates. Otherwise they count from the
// frame window's client top-left, or from (0, 0) while there is no frame window.
Point frame_origin(State& s) {
  if (current_driver().window->pointer_frame_is_desktop) return Point{};
  const WindowRecord* w = find(s, s.frame_window);
  if (!w) return Point{};
  const Rect c = client_on_desktop(*w);
  return Point{c.left, c.top};
}

// The icon is read from the shared class record, large first and then small, so set_class_long_ptr
// changes it for every window of the class.
WindowView view_of(const WindowRecord& w) {
  WindowView v;
  v.client = client_on_desktop(w);
  v.visible = w.visible;
  v.minimized = w.minimized;
  v.captioned = (w.style & ws_caption) == ws_caption;
  v.topmost = (w.ex_style & ws_ex_topmost) != 0;
  v.title = w.title;
  v.icon = w.cls->icon ? w.cls->icon : w.cls->small_icon;
  return v;
}

// z_order is top first, so the first hit is the topmost window. The test uses the outer rectangle,
// frame included, and skips hidden and minimised windows.
Handle window_at_desktop(State& s, Point p) {
  for (Handle h : s.z_order) {
    const WindowRecord* w = find(s, h);
    if (w && w->visible && !w->minimized && w->outer.contains(p)) return h;
  }
  return nullptr;
}

// The handle is removed and then reinserted. A topmost window goes to the very front; any other
// window goes just below the leading run of topmost windows. For example, [T1, A, B] with B raised
// becomes [T1, B, A].
void raise(State& s, Handle h) {
  auto it = std::find(s.z_order.begin(), s.z_order.end(), h);
  if (it != s.z_order.end()) s.z_order.erase(it);
  // Topmost windows stay above the others.
  const WindowRecord* w = find(s, h);
  const bool top = w && (w->ex_style & ws_ex_topmost);
  auto pos = s.z_order.begin();
  if (!top) {
    while (pos != s.z_order.end()) {
      const WindowRecord* o = find(s, *pos);
      if (!o || !(o->ex_style & ws_ex_topmost)) break;
      ++pos;
    }
  }
  s.z_order.insert(pos, h);
}

void enqueue(State& s, const Message& m, std::string chars) {
  // Only the newest queued entry is checked, so a move merges only when nothing else was queued
  // after the previous move to that window. An equal wParam means the same buttons are held.
  if (m.message == wm_mousemove && !s.queue.empty()) {
    Message& last = s.queue.back().message;
    if (last.message == wm_mousemove && last.window == m.window && last.wparam == m.wparam) {
      last = m;
      return;
    }
  }
  s.queue.push_back(State::Entry{m, std::move(chars)});
}

// Every reference State holds to the window is cleared before its record is erased. Releasing the
// capture also tells the backend to let the pointer go.
void forget(State& s, Handle h) {
  s.queue.erase(std::remove_if(s.queue.begin(), s.queue.end(),
                               [h](const State::Entry& e) { return e.message.window == h; }),
                s.queue.end());
  s.timers.erase(std::remove_if(s.timers.begin(), s.timers.end(),
                                [h](const Timer& t) { return t.window == h; }),
                 s.timers.end());
  s.z_order.erase(std::remove(s.z_order.begin(), s.z_order.end(), h), s.z_order.end());
  if (s.active == h) s.active = nullptr;
  if (s.capture == h) {
    s.capture = nullptr;
    current_driver().window->capture_pointer(false);
  }
  if (s.over == h) {
    s.over = nullptr;
    s.over_client = false;
  }
  if (s.tracking.window == h) s.tracking = Tracking();
  // z_order no longer holds h at this point, so the replacement frame is the highest remaining
  // shown, sized, top-level window, or none.
  if (s.frame_window == h) {
    s.frame_window = nullptr;
    for (Handle o : s.z_order) {
      const WindowRecord* w = find(s, o);
      if (w && w->visible && !w->parent && w->outer.width() > 0 && w->outer.height() > 0) {
        s.frame_window = o;
        break;
      }
    }
  }
  s.windows.erase(h);
}

// The lock is held only while reading, so the caller invokes the procedure unlocked and the
// procedure may call back into these services.
WindowProc procedure_of(Handle h) {
  State& s = get();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  const WindowRecord* w = find(s, h);
  return w ? w->procedure : nullptr;
}

} // namespace state

using namespace state;

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Class and message names are stored upper-case so lookups ignore case. Each byte goes through
// unsigned char because std::toupper needs a non-negative value.
std::string upper(const char* name) {
  std::string out;
  for (const char* p = name; *p; ++p) out += char(std::toupper(static_cast<unsigned char>(*p)));
  return out;
}

// Child windows and zero-area windows are never mirrored to the backend and never become the
// pointer's frame.
bool is_top_level_and_sized(const WindowRecord& w) {
  return !w.parent && w.outer.width() > 0 && w.outer.height() > 0;
}

// Tells the backend; a window it shows becomes the pointer's frame.
void mirror(State& s, Handle h) {
  // A shown window takes the frame only when there is no frame window or the current one is
  // hidden. A minimised frame window keeps the frame.
  const WindowRecord* w = find(s, h);
  if (!w || !is_top_level_and_sized(*w)) return;
  if (w->visible && !w->minimized && s.frame_window != h) {
    const WindowRecord* f = find(s, s.frame_window);
    if (!f || !f->visible) s.frame_window = h;
  }
  current_driver().window->show_window(h, view_of(*w));
}

// Unlike mirror, activating a shown, sized, top-level window always makes it the frame.
void activate(State& s, Handle h) {
  s.active = h;
  raise(s, h);
  const WindowRecord* w = find(s, h);
  if (w && w->visible && is_top_level_and_sized(*w)) s.frame_window = h;
}

// Called with the lock released. A window that is unknown or already destroyed answers 0.
LResult send(Handle h, std::uint32_t msg, WParam wp, LParam lp) {
  WindowProc proc = procedure_of(h);
  return proc ? proc(h, msg, wp, lp) : 0;
}

// Sends WM_SIZE (and WM_MOVE) for what changed between two records.
void announce_changes(Handle h, const WindowRecord& before, const WindowRecord& after) {
  // For example, moving a captioned window's outer rectangle from (10, 10) to (20, 10) without
  // resizing sends only WM_MOVE, carrying the client origin (23, 39). Minimising sends
  // size_minimized with lParam 0.
  const Rect b = client_on_desktop(before);
  const Rect a = client_on_desktop(after);
  if (before.minimized != after.minimized || b.width() != a.width() || b.height() != a.height()) {
    if (after.minimized)
      send(h, wm_size, size_minimized, 0);
    else
      send(h, wm_size, size_restored, pack_point(a.width(), a.height()));
  }
  if (b.left != a.left || b.top != a.top) send(h, wm_move, 0, pack_point(a.left, a.top));
}

} // namespace

std::uint16_t register_class(const WindowClass& c) {
  // Atoms count up from 0xC000 and are not reused after unregister_class.
  if (!c.name || !*c.name || !c.procedure) return 0;
  State& s = get();
  Lock lock(s.mutex);
  const std::string key = upper(c.name);
  if (s.classes.count(key)) return 0;
  auto rec = std::make_shared<ClassRecord>();
  rec->name = c.name;
  rec->style = c.style;
  rec->procedure = c.procedure;
  rec->icon = c.icon;
  rec->small_icon = c.small_icon;
  rec->cursor = c.cursor;
  rec->atom = s.next_atom++;
  s.classes[key] = rec;
  return rec->atom;
}

// Unregistering is refused while any live window still points at this class record.
bool unregister_class(const char* name) {
  if (!name) return false;
  State& s = get();
  Lock lock(s.mutex);
  auto it = s.classes.find(upper(name));
  if (it == s.classes.end()) return false;
  for (const auto& [h, w] : s.windows) {
    if (w.cls == it->second) return false;
  }
  s.classes.erase(it);
  return true;
}

Handle create_window(std::uint32_t ex_style, const char* class_name, const char* title,
                     std::uint32_t style, int x, int y, int width, int height, Handle parent) {
  // The record is filled in under the lock and the lock is dropped before WM_CREATE. The procedure
  // can then query and change its own window, and can even destroy it.
  if (!class_name || !is_main_thread()) return nullptr;
  State& s = get();
  Handle h = nullptr;
  {
    Lock lock(s.mutex);
    auto it = s.classes.find(upper(class_name));
    if (it == s.classes.end()) return nullptr;
    if (parent && !find(s, parent)) return nullptr;
    // Handles start at 0x100 and step by 2, so each one is even and new, and none can equal the
    // odd desktop_window() handle.
    h = reinterpret_cast<Handle>(s.next_handle);
    s.next_handle += 2;
    WindowRecord w;
    w.cls = it->second;
    w.title = title ? title : "";
    w.style = style;
    w.ex_style = ex_style;
    // Negative sizes are clamped to 0. A zero-area window is never mirrored.
    w.outer = Rect{x, y, x + std::max(width, 0), y + std::max(height, 0)};
    w.procedure = it->second->procedure;
    w.parent = parent;
    s.windows[h] = w;
    s.z_order.push_back(h);
  }
  // destroy_window sends WM_DESTROY, so a procedure that refuses creation still sees its destroy
  // message.
  if (send(h, wm_create, 0, 0) == -1) {
    destroy_window(h);
    return nullptr;
  }
  Lock lock(s.mutex);
  WindowRecord* w = find(s, h);
  if (!w) return nullptr; // destroyed by its own WM_CREATE
  // Only a ws_visible window is marked for painting and activated. A hidden window stays at the
  // back of z_order where push_back put it, yet is still mirrored as hidden.
  if (style & ws_visible) {
    w->visible = true;
    w->paint_pending = true;
    activate(s, h);
  }
  mirror(s, h);
  // Only top-level windows start listening for other instances' broadcasts.
  if (!parent) hear_other_instances();
  return h;
}

// Existence is checked under the lock, then WM_DESTROY is sent without it. If the procedure
// destroys the window itself, the second check returns true without forgetting it twice.
bool destroy_window(Handle h) {
  if (!is_main_thread()) return false;
  State& s = get();
  {
    Lock lock(s.mutex);
    if (!find(s, h)) return false;
  }
  send(h, wm_destroy, 0, 0);
  Lock lock(s.mutex);
  if (!find(s, h)) return true;
  forget(s, h);
  current_driver().window->forget_window(h);
  return true;
}

bool is_window(Handle h) {
  State& s = get();
  Lock lock(s.mutex);
  return find(s, h) != nullptr;
}

// Odd, so never one of the windows' handles.
Handle desktop_window() { return reinterpret_cast<Handle>(std::uintptr_t(0x10011)); }

// sw_show and sw_showna keep the minimised state. sw_shownoactivate restores without activating.
// sw_showmaximized restores like sw_shownormal. An unknown command changes nothing and sends
// nothing. WM_SIZE and WM_MOVE are sent after the lock is released.
bool show_window(Handle h, int command) {
  if (!is_main_thread()) return false;
  State& s = get();
  WindowRecord before;
  WindowRecord after;
  {
    Lock lock(s.mutex);
    WindowRecord* w = find(s, h);
    if (!w) return false;
    before = *w;
    bool activates = false;
    switch (command) {
      case sw_hide:
        w->visible = false;
        break;
      case sw_showminimized:
      case sw_minimize:
      case sw_showminnoactive:
        w->visible = true;
        w->minimized = true;
        break;
      case sw_restore:
      case sw_shownormal:
      case sw_showmaximized:
      case sw_showdefault:
        w->visible = true;
        w->minimized = false;
        activates = true;
        break;
      case sw_show:
        w->visible = true;
        activates = true;
        break;
      case sw_shownoactivate:
        w->visible = true;
        w->minimized = false;
        break;
      case sw_showna:
        w->visible = true;
        break;
      default:
        return before.visible;
    }
    // A paint request is filed only on the hidden-to-shown transition.
    if (w->visible && !before.visible) w->paint_pending = true;
    if (activates) activate(s, h);
    if (!w->visible && s.active == h) s.active = nullptr;
    after = *w;
    mirror(s, h);
  }
  announce_changes(h, before, after);
  return before.visible;
}

bool is_visible(Handle h) {
  State& s = get();
  Lock lock(s.mutex);
  const WindowRecord* w = find(s, h);
  return w && w->visible;
}

bool is_minimized(Handle h) {
  State& s = get();
  Lock lock(s.mutex);
  const WindowRecord* w = find(s, h);
  return w && w->minimized;
}

// Besides activating, this asks the backend to raise its own copy of the window.
bool set_foreground_window(Handle h) {
  if (!is_main_thread()) return false;
  State& s = get();
  Lock lock(s.mutex);
  if (!find(s, h)) return false;
  activate(s, h);
  current_driver().window->raise_window(h);
  return true;
}

Handle active_window() {
  if (!is_main_thread()) return nullptr;
  State& s = get();
  Lock lock(s.mutex);
  return s.active;
}

Handle active_popup() {
  if (!is_main_thread()) return nullptr;
  State& s = get();
  Lock lock(s.mutex);
  if (s.active) return s.active;
  // The program's window lost the keyboard, yet a box over nothing would
  // open below it when it is kept on top.
  const WindowRecord* main = find(s, s.frame_window);
  return main && main->visible ? s.frame_window : nullptr;
}

// Moving keeps the current size and sizing keeps the current top-left. For example, outer (0, 0,
// 100, 50) moved to (10, 20) with swp_nosize becomes (10, 20, 110, 70). When both show and hide
// flags are given, hide wins. Only a visible window is activated.
bool set_window_pos(Handle h, Handle, int x, int y, int width, int height, unsigned flags) {
  if (!is_main_thread()) return false;
  State& s = get();
  WindowRecord before;
  WindowRecord after;
  {
    Lock lock(s.mutex);
    WindowRecord* w = find(s, h);
    if (!w) return false;
    before = *w;
    if (!(flags & swp_nomove)) {
      w->outer = Rect{x, y, x + w->outer.width(), y + w->outer.height()};
    }
    if (!(flags & swp_nosize)) {
      w->outer.right = w->outer.left + std::max(width, 0);
      w->outer.bottom = w->outer.top + std::max(height, 0);
    }
    if (flags & swp_showwindow) {
      if (!w->visible) w->paint_pending = true;
      w->visible = true;
    }
    if (flags & swp_hidewindow) w->visible = false;
    if (!(flags & swp_noactivate) && w->visible) activate(s, h);
    after = *w;
    mirror(s, h);
  }
  announce_changes(h, before, after);
  return true;
}

bool move_window(Handle h, int x, int y, int width, int height) {
  return set_window_pos(h, nullptr, x, y, width, height, swp_nozorder | swp_noactivate);
}

// The desktop's rectangle comes from the current display mode, not from any window record.
bool window_rect(Handle h, Rect* rect) {
  if (!rect) return false;
  if (h == desktop_window()) {
    const desktop::Mode m = desktop::current_mode();
    *rect = Rect{0, 0, m.width, m.height};
    return true;
  }
  State& s = get();
  Lock lock(s.mutex);
  const WindowRecord* w = find(s, h);
  if (!w) return false;
  *rect = w->outer;
  return true;
}

bool client_rect(Handle h, Rect* rect) {
  if (!rect) return false;
  State& s = get();
  Lock lock(s.mutex);
  const WindowRecord* w = find(s, h);
  if (!w) return false;
  const Rect c = client_on_desktop(*w);
  *rect = Rect{0, 0, c.width(), c.height()};
  return true;
}

// Adds the same frame that client_on_desktop removes, so the two round-trip. Client (0, 0, 640,
// 480) becomes outer (-3, -29, 643, 483).
bool adjust_window_rect(Rect* rect, std::uint32_t style, bool) {
  if (!rect) return false;
  if ((style & ws_caption) == ws_caption) {
    rect->left -= border;
    rect->right += border;
    rect->top -= border + caption;
    rect->bottom += border;
  }
  return true;
}

// Minimising never touches outer, so normal_position is the outer rectangle whatever the show
// state.
bool window_placement(Handle h, Placement* p) {
  if (!p) return false;
  State& s = get();
  Lock lock(s.mutex);
  const WindowRecord* w = find(s, h);
  if (!w) return false;
  p->show_command = !w->visible ? sw_hide : w->minimized ? sw_showminimized : sw_shownormal;
  p->normal_position = w->outer;
  return true;
}

// The point goes from client to desktop to the pointer's frame. If the frame window's client
// starts at (3, 29) and this window's client starts at (103, 29), then (5, 5) becomes (105, 5).
bool client_to_screen(Handle h, Point* p) {
  if (!p) return false;
  State& s = get();
  Lock lock(s.mutex);
  const WindowRecord* w = find(s, h);
  if (!w) return false;
  const Rect c = client_on_desktop(*w);
  const Point o = frame_origin(s);
  p->x += c.left - o.x;
  p->y += c.top - o.y;
  return true;
}

bool screen_to_client(Handle h, Point* p) {
  if (!p) return false;
  State& s = get();
  Lock lock(s.mutex);
  const WindowRecord* w = find(s, h);
  if (!w) return false;
  const Rect c = client_on_desktop(*w);
  const Point o = frame_origin(s);
  p->x -= c.left - o.x;
  p->y -= c.top - o.y;
  return true;
}

// Headless, the point is already on the desktop. With a display, only s.over is known, so the
// point is moved back to the desktop and tested against that window's outer rectangle.
Handle window_from_point(Point p) {
  State& s = get();
  Lock lock(s.mutex);
  if (current_driver().window->pointer_frame_is_desktop) return window_at_desktop(s, p);
  // With a real display we only know the window the pointer is over.
  const WindowRecord* w = find(s, s.over);
  if (!w || !w->visible || w->minimized) return nullptr;
  const Point o = frame_origin(s);
  const Point on_desktop{p.x + o.x, p.y + o.y};
  return w->outer.contains(on_desktop) ? s.over : nullptr;
}

// The title can be stored from any thread, but only the main thread tells the backend. A change
// made elsewhere shows at the window's next mirror.
bool set_window_text(Handle h, const char* text) {
  State& s = get();
  Lock lock(s.mutex);
  WindowRecord* w = find(s, h);
  if (!w) return false;
  w->title = text ? text : "";
  if (is_main_thread()) mirror(s, h);
  return true;
}

std::string window_text(Handle h) {
  State& s = get();
  Lock lock(s.mutex);
  const WindowRecord* w = find(s, h);
  return w ? w->title : std::string();
}

// A null procedure is refused and the current one kept. send reads the procedure afresh for each
// message, so a replacement takes effect with the next one.
std::intptr_t set_window_long_ptr(Handle h, int index, std::intptr_t value) {
  State& s = get();
  Lock lock(s.mutex);
  WindowRecord* w = find(s, h);
  if (!w) return 0;
  std::intptr_t old = 0;
  switch (index) {
    case gwlp_wndproc:
      if (!value) return 0;
      old = reinterpret_cast<std::intptr_t>(w->procedure);
      w->procedure = reinterpret_cast<WindowProc>(value);
      return old;
    case gwlp_userdata:
      old = w->user_data;
      w->user_data = value;
      return old;
    default:
      return 0;
  }
}

std::intptr_t window_long_ptr(Handle h, int index) {
  State& s = get();
  Lock lock(s.mutex);
  const WindowRecord* w = find(s, h);
  if (!w) return 0;
  switch (index) {
    case gwlp_wndproc:
      return reinterpret_cast<std::intptr_t>(w->procedure);
    case gwlp_userdata:
      return w->user_data;
    default:
      return 0;
  }
}

LResult call_window_proc(WindowProc procedure, Handle h, std::uint32_t message, WParam wparam,
                         LParam lparam) {
  return procedure ? procedure(h, message, wparam, lparam) : 0;
}

// The slot belongs to the shared class record, so the change applies to every window of the class.
// Off the main thread, the backend learns of it at each window's next mirror.
std::intptr_t set_class_long_ptr(Handle h, int index, std::intptr_t value) {
  State& s = get();
  Lock lock(s.mutex);
  WindowRecord* w = find(s, h);
  if (!w) return 0;
  Icon* slot = index == gclp_hicon     ? &w->cls->icon
               : index == gclp_hiconsm ? &w->cls->small_icon
                                       : nullptr;
  if (!slot) return 0;
  const std::intptr_t old = reinterpret_cast<std::intptr_t>(*slot);
  *slot = reinterpret_cast<Icon>(value);
  if (is_main_thread()) {
    for (const auto& [other, rec] : s.windows) {
      if (rec.cls == w->cls) mirror(s, other);
    }
  }
  return old;
}

// For WM_SETCURSOR, the class cursor is shown only when the hit-test code in lParam's low word is
// ht_client. Answering 1 reports that a cursor was set; 0 means none was.
LResult def_window_proc(Handle h, std::uint32_t message, WParam wparam, LParam lparam) {
  switch (message) {
    case wm_syskeydown:
      if (wparam == WParam(vk_f4) && (std::uint32_t(lparam) & key_context_alt))
        post_message(h, wm_close, 0, 0);
      return 0;
    case wm_paint:
      begin_paint(h);
      return 0;
    case wm_setcursor: {
      Cursor c = nullptr;
      {
        State& s = get();
        Lock lock(s.mutex);
        const WindowRecord* w = find(s, h);
        if (w && (lparam & 0xFFFF) == ht_client) c = w->cls->cursor;
      }
      if (!c) return 0;
      cursor::set_cursor(c);
      return 1;
    }
    default:
      // Closing is the program's decision: a close request is never acted on.
      return 0;
  }
}

// The caller's array must hold width × height pixels, at most 65536, and they are copied. The
// returned icon is owned by the caller until destroy_icon.
Icon create_icon(int width, int height, const std::uint32_t* argb) {
  if (width <= 0 || height <= 0 || width > 256 || height > 256 || !argb) return nullptr;
  auto* icon = new IconData;
  icon->width = width;
  icon->height = height;
  icon->argb.assign(argb, argb + std::size_t(width) * std::size_t(height));
  return icon;
}

// The backend's copy is released before the IconData is deleted.
bool destroy_icon(Icon icon) {
  if (!icon) return false;
  State& s = get();
  Lock lock(s.mutex);
  // An icon a class still shows stays.
  for (const auto& [key, c] : s.classes) {
    if (c->icon == icon || c->small_icon == icon) return false;
  }
  current_driver().window->forget_icon(icon);
  delete icon;
  return true;
}

// This only clears the paint request; end_paint merely reports whether the window still exists.
bool begin_paint(Handle h) {
  State& s = get();
  Lock lock(s.mutex);
  WindowRecord* w = find(s, h);
  if (!w) return false;
  w->paint_pending = false;
  return true;
}

bool end_paint(Handle h) { return is_window(h); }

// These are locked wrappers so backends can read the frame without holding the state lock.
Point pointer_frame_origin() {
  State& s = get();
  Lock lock(s.mutex);
  return frame_origin(s);
}

Handle pointer_frame_window() {
  State& s = get();
  Lock lock(s.mutex);
  return s.frame_window;
}

} // namespace platform::window
