// Straight to the X server through a connection of the watch's own: an X
// error answers the request that caused it here, rather than reaching the
// process-wide handler that SDL's own connection shares.
#include "platform/sdl/box_watch.h"

#include "platform/window_backend.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform::sdl {

struct BoxWatch::Display {
  xcb_connection_t* c = nullptr;
  xcb_window_t root = XCB_NONE;
  xcb_atom_t net_wm_name = XCB_NONE, utf8_string = XCB_NONE, wm_protocols = XCB_NONE,
             wm_delete_window = XCB_NONE, wm_check = XCB_NONE, client_list = XCB_NONE;
  std::string caption;
  bool window_manager = true;
  // The windows titled so before the box came: none of them is the box.
  std::vector<xcb_window_t> before;
  xcb_window_t box = XCB_NONE;
  // Who had the keyboard before the box took it.
  xcb_window_t had_focus = XCB_NONE;
  std::uint8_t had_revert = XCB_INPUT_FOCUS_POINTER_ROOT;
  bool focused = false;
  bool closed = false;
};

namespace {

using Display = BoxWatch::Display;

template <class T>
struct Reply {
  explicit Reply(T* p) : p(p) {}
  ~Reply() { std::free(p); }
  Reply(const Reply&) = delete;
  Reply& operator=(const Reply&) = delete;
  T* operator->() const { return p; }
  explicit operator bool() const { return p != nullptr; }
  T* p;
};

void intern_atoms(Display& d) {
  const struct {
    const char* name;
    xcb_atom_t* atom;
  } atoms[] = {{"_NET_WM_NAME", &d.net_wm_name},
               {"UTF8_STRING", &d.utf8_string},
               {"WM_PROTOCOLS", &d.wm_protocols},
               {"WM_DELETE_WINDOW", &d.wm_delete_window},
               {"_NET_SUPPORTING_WM_CHECK", &d.wm_check},
               {"_NET_CLIENT_LIST", &d.client_list}};
  std::vector<xcb_intern_atom_cookie_t> cookies;
  for (const auto& a : atoms)
    cookies.push_back(xcb_intern_atom(d.c, 0, std::uint16_t(std::strlen(a.name)), a.name));
  for (std::size_t i = 0; i < cookies.size(); ++i) {
    const Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(d.c, cookies[i], nullptr));
    if (r) *atoms[i].atom = r->atom;
  }
}

xcb_get_property_cookie_t ask_property(const Display& d, xcb_window_t w, xcb_atom_t name,
                                       xcb_atom_t type, std::uint32_t longs) {
  return xcb_get_property(d.c, 0, w, name, type, 0, longs);
}

// A window manager that follows the desktop conventions names its check
// window on the root; with none running nothing ever set it.
bool window_manager_running(const Display& d) {
  const Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
      d.c, ask_property(d, d.root, d.wm_check, XCB_ATOM_WINDOW, 1), nullptr));
  return r && r->type == XCB_ATOM_WINDOW && xcb_get_property_value_length(r.p) == 4;
}

// The top-level windows: the root's children, and the clients a window
// manager lists (it puts them in frames of its own).
std::vector<xcb_window_t> top_level(const Display& d) {
  const xcb_query_tree_cookie_t tree = xcb_query_tree(d.c, d.root);
  const xcb_get_property_cookie_t clients =
      ask_property(d, d.root, d.client_list, XCB_ATOM_WINDOW, 4096);
  std::vector<xcb_window_t> out;
  const Reply<xcb_query_tree_reply_t> t(xcb_query_tree_reply(d.c, tree, nullptr));
  if (t) {
    const xcb_window_t* children = xcb_query_tree_children(t.p);
    out.assign(children, children + xcb_query_tree_children_length(t.p));
  }
  const Reply<xcb_get_property_reply_t> c(xcb_get_property_reply(d.c, clients, nullptr));
  if (c && c->type == XCB_ATOM_WINDOW && c->format == 32) {
    const auto* listed = static_cast<const xcb_window_t*>(xcb_get_property_value(c.p));
    out.insert(out.end(), listed, listed + xcb_get_property_value_length(c.p) / 4);
  }
  return out;
}

std::string property_text(xcb_get_property_reply_t* r) {
  if (r == nullptr || r->format != 8) return std::string();
  return std::string(static_cast<const char*>(xcb_get_property_value(r)),
                     std::size_t(xcb_get_property_value_length(r)));
}

// The windows titled with the caption, asked of all at once.
std::vector<xcb_window_t> titled(const Display& d) {
  const std::vector<xcb_window_t> windows = top_level(d);
  std::vector<std::pair<xcb_get_property_cookie_t, xcb_get_property_cookie_t>> cookies;
  for (xcb_window_t w : windows)
    cookies.emplace_back(ask_property(d, w, d.net_wm_name, d.utf8_string, 256),
                         ask_property(d, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 256));
  std::vector<xcb_window_t> out;
  for (std::size_t i = 0; i < windows.size(); ++i) {
    // A window gone meanwhile answers with an error, which is dropped here.
    const Reply<xcb_get_property_reply_t> utf8(
        xcb_get_property_reply(d.c, cookies[i].first, nullptr));
    const Reply<xcb_get_property_reply_t> plain(
        xcb_get_property_reply(d.c, cookies[i].second, nullptr));
    if (!utf8 && !plain) continue;
    const std::string title =
        utf8 && utf8->type == d.utf8_string ? property_text(utf8.p) : property_text(plain.p);
    if (title == d.caption) out.push_back(windows[i]);
  }
  return out;
}

bool contains(const std::vector<xcb_window_t>& windows, xcb_window_t w) {
  for (xcb_window_t x : windows)
    if (x == w) return true;
  return false;
}

// The box: a window titled with the caption that was not there before it.
xcb_window_t find_box(const Display& d) {
  for (xcb_window_t w : titled(d))
    if (!contains(d.before, w)) return w;
  return XCB_NONE;
}

bool viewable(const Display& d, xcb_window_t w) {
  const Reply<xcb_get_window_attributes_reply_t> a(
      xcb_get_window_attributes_reply(d.c, xcb_get_window_attributes(d.c, w), nullptr));
  return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
}

// Only a window on show takes the keyboard; the request fails, and is made
// again later, for one not yet mapped or gone meanwhile.
bool set_focus(const Display& d, std::uint8_t revert, xcb_window_t w) {
  xcb_generic_error_t* error =
      xcb_request_check(d.c, xcb_set_input_focus_checked(d.c, revert, w, XCB_CURRENT_TIME));
  std::free(error);
  return error == nullptr;
}

void give_keyboard(Display& d) {
  if (!viewable(d, d.box)) return;
  // When the box goes the keyboard falls back to the root, and then back to
  // its window when the watch ends.
  d.focused = set_focus(d, XCB_INPUT_FOCUS_PARENT, d.box);
}

void close_box(Display& d) {
  xcb_client_message_event_t e{};
  e.response_type = XCB_CLIENT_MESSAGE;
  e.format = 32;
  e.window = d.box;
  e.type = d.wm_protocols;
  e.data.data32[0] = d.wm_delete_window;
  e.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(d.c, 0, d.box, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
  xcb_flush(d.c);
  d.closed = true;
}

void step(Display& d) {
  const bool ending = window::session_ending();
  // Under a window manager the box is looked for only to be closed.
  if (d.box == XCB_NONE && (!d.window_manager || ending)) d.box = find_box(d);
  if (d.box == XCB_NONE) return;
  if (!d.window_manager && !d.focused) give_keyboard(d);
  if (ending && !d.closed) close_box(d);
}

// Errors of requests made without a reply wait among the events.
void drop_events(const Display& d) {
  while (xcb_generic_event_t* e = xcb_poll_for_event(d.c)) std::free(e);
}

} // namespace

BoxWatch::BoxWatch(const std::string& caption) {
  auto d = std::make_unique<Display>();
  int screen_number = 0;
  d->c = xcb_connect(nullptr, &screen_number);
  if (xcb_connection_has_error(d->c)) {
    xcb_disconnect(d->c);
    return;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(d->c));
  for (int i = 0; i < screen_number && screens.rem > 0; ++i) xcb_screen_next(&screens);
  if (screens.rem == 0) {
    xcb_disconnect(d->c);
    return;
  }
  d->root = screens.data->root;
  d->caption = caption;
  intern_atoms(*d);
  d->window_manager = window_manager_running(*d);
  d->before = titled(*d);
  if (!d->window_manager) {
    const Reply<xcb_get_input_focus_reply_t> f(
        xcb_get_input_focus_reply(d->c, xcb_get_input_focus(d->c), nullptr));
    if (f) {
      d->had_focus = f->focus;
      d->had_revert = f->revert_to;
    }
  }
  display_ = std::move(d);
  thread_ = std::thread([this] { watch(); });
}

BoxWatch::~BoxWatch() {
  if (!display_) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
  }
  wake_.notify_all();
  thread_.join();
  Display& d = *display_;
  // The keyboard back where it was, unless someone else moved it since.
  if (d.focused) {
    const Reply<xcb_get_input_focus_reply_t> f(
        xcb_get_input_focus_reply(d.c, xcb_get_input_focus(d.c), nullptr));
    if (f && (f->focus == d.box || f->focus == d.root || f->focus == XCB_NONE))
      set_focus(d, d.had_revert, d.had_focus);
  }
  drop_events(d);
  xcb_disconnect(d.c);
}

void BoxWatch::watch() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!done_) {
    lock.unlock();
    step(*display_);
    drop_events(*display_);
    lock.lock();
    wake_.wait_for(lock, std::chrono::milliseconds(20), [this] { return done_; });
  }
}

} // namespace platform::sdl
