// Our windows shown through SDL, and SDL's events turned into the backend-
// neutral input the pump translates. Main thread only.
#include "platform/sdl/windows.h"
#include "platform/codepage.h"
#include "platform/posix/clock.h"
#include "platform/sdl/keys.h"
#include "platform/sdl/screen.h"
#include "platform/sdl/services.h"
#include "platform/time.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

namespace platform::sdl {

namespace {

using window::InputEvent;

// An SDL window paired with the view last applied to it; show_window compares a new view against
// this one to change only what differs.
struct Shown {
  SDL_Window* sdl = nullptr;
  window::WindowView view;
};

// The backend's one shared window state. video_tried makes video start at most once, even after a
// failure. saver_allowed is remembered so ensure_video can apply it later.
struct State {
  bool video_tried = false;
  bool video = false;
  std::map<window::Handle, Shown> windows;
  std::vector<WindowGone> gone_listeners;
  // Windows the pointer is in, by SDL's enter and leave events.
  std::map<window::Handle, bool> inside;
  window::Point last_pointer;
  bool saver_allowed = false;
};

// Made on first use and shared by every function of this file.
State& state() {
  static State s;
  return s;
}

// The surface borrows the icon's ARGB pixels without copying them. Pitch is 4 bytes per pixel, so
// a 32-pixel-wide icon has rows of 128 bytes. The const_cast only satisfies SDL's non-const
// parameter.
SDL_Surface* icon_surface(const window::IconData& icon) {
  return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(icon.argb.data()),
                                            icon.width, icon.height, 32, icon.width * 4,
                                            SDL_PIXELFORMAT_ARGB8888);
}

// A null icon leaves the window's icon as it is. The borrowed surface is freed right after it is
// set.
void apply_icon(SDL_Window* w, const window::IconData* icon) {
  if (!icon) return;
  if (SDL_Surface* s = icon_surface(*icon)) {
    SDL_SetWindowIcon(w, s);
    SDL_FreeSurface(s);
  }
}

// KMOD_SHIFT, KMOD_CTRL and KMOD_ALT each cover the left and right keys. KMOD_MODE is the AltGr
// bit.
window::Modifiers modifiers(Uint16 mod) {
  window::Modifiers m;
  m.shift = (mod & KMOD_SHIFT) != 0;
  m.ctrl = (mod & KMOD_CTRL) != 0;
  m.alt = (mod & KMOD_ALT) != 0;
  m.altgr = (mod & KMOD_MODE) != 0;
  return m;
}

// The key's own modifier does not count as held besides it.
Uint16 without_itself(Uint16 mod, SDL_Scancode sc) {
  switch (sc) {
    case SDL_SCANCODE_LSHIFT:
      return mod & ~KMOD_LSHIFT;
    case SDL_SCANCODE_RSHIFT:
      return mod & ~KMOD_RSHIFT;
    case SDL_SCANCODE_LCTRL:
      return mod & ~KMOD_LCTRL;
    case SDL_SCANCODE_RCTRL:
      return mod & ~KMOD_RCTRL;
    case SDL_SCANCODE_LALT:
      return mod & ~KMOD_LALT;
    case SDL_SCANCODE_RALT:
      return mod & ~KMOD_RALT;
    case SDL_SCANCODE_MODE:
      return mod & ~KMOD_MODE;
    default:
      return mod;
  }
}

// Either the scancode or the key code marks AltGr, so one reported without the other is still
// caught.
bool is_altgr_key(const SDL_Keysym& k) {
  return k.scancode == SDL_SCANCODE_MODE || k.sym == SDLK_MODE;
}

// The text a key typed with right Alt held differs from the key's own
// character when right Alt is the layout's AltGr.
bool typed_with_altgr(const SDL_Keysym& k, const std::string& text) {
  // Example: right Alt with 'q' typing "@": own is 'Q' and the text differs, so true. Right Alt
  // with 'a' typing "a" is false. For a key code outside ASCII, any text counts as typed through
  // AltGr.
  if (!(k.mod & KMOD_RALT) || text.empty()) return false;
  if (k.sym > 0 && k.sym < 0x80) {
    const int own = std::toupper(int(k.sym));
    return !(text.size() == 1 && std::toupper(static_cast<unsigned char>(text[0])) == own);
  }
  return true;
}

// The text stays empty; poll_input fills it from the TEXTINPUT that follows a key down.
InputEvent key_event(window::Handle w, const SDL_KeyboardEvent& k, int vk, Uint16 mod) {
  InputEvent e;
  e.kind = InputEvent::Kind::key;
  e.window = w;
  e.key.down = k.type == SDL_KEYDOWN;
  e.key.virtual_key = vk;
  e.key.mods = modifiers(mod);
  return e;
}

// The window's point in the pointer's frame.
window::Point frame_point(window::Handle w, int x, int y) {
  window::Point p{x, y};
  if (w) window::client_to_screen(w, &p);
  return p;
}

// Accepts x in [0, right) and y in [0, bottom); a null handle or a failed client_rect is outside.
bool in_window(window::Handle w, int x, int y) {
  window::Rect r;
  return w && window::client_rect(w, &r) && x >= 0 && y >= 0 && x < r.right && y < r.bottom;
}

// The event names the window only when SDL reported the pointer entering it and the point lies
// inside. Otherwise window is null while over_known says that is certain. The point is kept as
// last_pointer for wheel events, which carry none.
InputEvent pointer_event(window::Handle w, window::MouseAction action, int window_x, int window_y) {
  State& s = state();
  // Full screen, the window shows the frame scaled: clicks land on what is drawn.
  const window::Point client = screen_frame_point(w, window::Point{window_x, window_y});
  const int x = client.x, y = client.y;
  InputEvent e;
  e.kind = InputEvent::Kind::pointer;
  e.action = action;
  e.at = frame_point(w, x, y);
  e.over_known = true;
  // operator[] creates a false entry for a window SDL has not yet reported entering.
  e.window = (s.inside[w] && in_window(w, x, y)) ? w : nullptr;
  e.mods = modifiers(SDL_GetModState());
  s.last_pointer = e.at;
  return e;
}

// Other buttons map to none, and poll_input drops those events.
window::MouseButton button_of(Uint8 b) {
  switch (b) {
    case SDL_BUTTON_LEFT:
      return window::MouseButton::left;
    case SDL_BUTTON_RIGHT:
      return window::MouseButton::right;
    case SDL_BUTTON_MIDDLE:
      return window::MouseButton::middle;
    default:
      return window::MouseButton::none;
  }
}

InputEvent window_event(InputEvent::Kind kind, window::Handle w, bool flag = false) {
  InputEvent e;
  e.kind = kind;
  e.window = w;
  e.flag = flag;
  return e;
}

// Events for SDL windows that are not ours are dropped. w comes from window_of, so s.windows[w]
// below always finds an existing entry.
void window_changed(const SDL_WindowEvent& we, std::vector<InputEvent>& out) {
  State& s = state();
  const window::Handle w = window_of(we.windowID);
  if (!w) return;
  switch (we.event) {
    case SDL_WINDOWEVENT_CLOSE:
      out.push_back(window_event(InputEvent::Kind::close, w));
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      out.push_back(window_event(InputEvent::Kind::focus, w, true));
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      out.push_back(window_event(InputEvent::Kind::focus, w, false));
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      s.windows[w].view.minimized = true;
      out.push_back(window_event(InputEvent::Kind::minimize, w, true));
      break;
    // Restored and maximized both clear minimized and report it the same way.
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      s.windows[w].view.minimized = false;
      out.push_back(window_event(InputEvent::Kind::minimize, w, false));
      break;
    // Keeps the client size while moving its origin. Example: {100,50,740,530} moved to (120,60)
    // gives dx 20, dy 10 and {120,60,760,540}.
    case SDL_WINDOWEVENT_MOVED: {
      Shown& shown = s.windows[w];
      const int dx = we.data1 - shown.view.client.left;
      const int dy = we.data2 - shown.view.client.top;
      shown.view.client = window::Rect{we.data1, we.data2, shown.view.client.right + dx,
                                       shown.view.client.bottom + dy};
      InputEvent e = window_event(InputEvent::Kind::moved, w);
      e.at = window::Point{we.data1, we.data2};
      out.push_back(e);
      break;
    }
    case SDL_WINDOWEVENT_EXPOSED:
      out.push_back(window_event(InputEvent::Kind::exposed, w));
      break;
    // Entering only records the fact; the next motion event carries the window.
    case SDL_WINDOWEVENT_ENTER:
      s.inside[w] = true;
      break;
    case SDL_WINDOWEVENT_LEAVE: {
      s.inside[w] = false;
      // The event names no window: the pointer is now over none of ours.
      InputEvent e = window_event(InputEvent::Kind::pointer_left, nullptr);
      out.push_back(e);
      break;
    }
    default:
      break;
  }
}

} // namespace

// Must run before SDL starts a subsystem, since these hints are read at start.
void prepare_sdl() {
  // SIGTERM, SIGHUP and SIGINT end the session through our own handlers.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Closing the last window is a request to the program, never a quit by itself.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
}

// Runs once. A failure is remembered and returns false from then on without retrying. Video start
// turns the screen saver off, so a saver allowed earlier is switched back on. Text input is
// started so key presses bring TEXTINPUT events.
bool ensure_video() {
  State& s = state();
  if (s.video_tried) return s.video;
  s.video_tried = true;
  prepare_sdl();
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "SDL video: %s\n", SDL_GetError());
    return false;
  }
  s.video = true;
  if (s.saver_allowed) SDL_EnableScreenSaver();
  SDL_StartTextInput();
  return true;
}

SDL_Window* sdl_window(window::Handle w) {
  State& s = state();
  auto it = s.windows.find(w);
  return it == s.windows.end() ? nullptr : it->second.sdl;
}

// A linear scan over our windows comparing SDL ids; fine for a handful of windows.
window::Handle window_of(Uint32 id) {
  for (const auto& [h, shown] : state().windows) {
    if (shown.sdl && SDL_GetWindowID(shown.sdl) == id) return h;
  }
  return nullptr;
}

void add_window_gone_listener(WindowGone listener) { state().gone_listeners.push_back(listener); }

// The first call for a handle creates the SDL window from the view. Later calls apply only the
// fields that differ from the stored view, then store the new one. The title is converted from
// CP1251 to UTF-8 on every call.
void show_window(window::Handle w, const window::WindowView& view) {
  if (!ensure_video()) return;
  State& s = state();
  const std::string title = codepage::cp1251_to_utf8(view.title);
  auto it = s.windows.find(w);
  if (it == s.windows.end()) {
    Uint32 flags = view.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    if (!view.captioned) flags |= SDL_WINDOW_BORDERLESS;
    if (view.topmost) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    if (view.minimized) flags |= SDL_WINDOW_MINIMIZED;
    SDL_Window* sdl = SDL_CreateWindow(title.c_str(), view.client.left, view.client.top,
                                       view.client.width(), view.client.height(), flags);
    if (!sdl) {
      std::fprintf(stderr, "SDL window: %s\n", SDL_GetError());
      return;
    }
    apply_icon(sdl, view.icon);
    // Stored only once creation succeeded, so a failed creation is tried again on the next call.
    s.windows[w] = Shown{sdl, view};
    return;
  }
  Shown& shown = it->second;
  SDL_Window* sdl = shown.sdl;
  const window::WindowView& was = shown.view;
  if (view.title != was.title) SDL_SetWindowTitle(sdl, title.c_str());
  if (view.icon != was.icon) apply_icon(sdl, view.icon);
  if (view.captioned != was.captioned)
    SDL_SetWindowBordered(sdl, view.captioned ? SDL_TRUE : SDL_FALSE);
  if (view.topmost != was.topmost)
    SDL_SetWindowAlwaysOnTop(sdl, view.topmost ? SDL_TRUE : SDL_FALSE);
  if (view.client.width() != was.client.width() || view.client.height() != was.client.height())
    SDL_SetWindowSize(sdl, view.client.width(), view.client.height());
  if (view.client.left != was.client.left || view.client.top != was.client.top)
    SDL_SetWindowPosition(sdl, view.client.left, view.client.top);
  if (view.visible != was.visible) {
    if (view.visible)
      SDL_ShowWindow(sdl);
    else
      SDL_HideWindow(sdl);
  }
  if (view.minimized != was.minimized) {
    if (view.minimized)
      SDL_MinimizeWindow(sdl);
    else
      SDL_RestoreWindow(sdl);
  }
  shown.view = view;
}

// The inside entry goes even for a handle without a window. Listeners run before SDL_DestroyWindow
// so whatever draws into it is released first.
void forget_window(window::Handle w) {
  State& s = state();
  auto it = s.windows.find(w);
  s.inside.erase(w);
  if (it == s.windows.end()) return;
  for (WindowGone listener : s.gone_listeners) listener(w, it->second.sdl);
  SDL_DestroyWindow(it->second.sdl);
  s.windows.erase(it);
}

void raise_window(window::Handle w) {
  if (SDL_Window* sdl = sdl_window(w)) SDL_RaiseWindow(sdl);
}

// Before video starts there is nothing to capture into.
void capture_pointer(bool captured) {
  if (state().video) SDL_CaptureMouse(captured ? SDL_TRUE : SDL_FALSE);
}

// Converts the frame point into the window's own coordinates before warping, the reverse of what
// pointer_event does.
void warp_pointer(window::Point p) {
  const window::Handle w = window::pointer_frame_window();
  if (SDL_Window* sdl = sdl_window(w)) {
    const window::Point at = screen_window_point(w, p);
    SDL_WarpMouseInWindow(sdl, at.x, at.y);
  }
}

// Icon surfaces are made and freed within apply_icon, so no icon holds anything here.
void forget_icon(window::IconData*) {}

// Drains SDL's queue into out. A key down is held back in pressed until the next event: a
// TEXTINPUT attaches its text to it, and anything else pushes it first. Example: KEYDOWN 'a',
// TEXTINPUT "a" gives one key event with text "a". KEYDOWN, KEYUP gives two, the down one without
// text. Text with no key waiting becomes a text event of its own.
void poll_input(std::vector<InputEvent>& out) {
  State& s = state();
  if (!s.video) return;
  // A key press waits for the text it typed, which SDL reports next.
  const std::size_t first = out.size();
  bool waiting = false;
  InputEvent pressed;
  SDL_Keysym pressed_sym{};
  auto flush = [&] {
    if (waiting) out.push_back(pressed);
    waiting = false;
  };
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    switch (ev.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        flush();
        const SDL_KeyboardEvent& k = ev.key;
        const window::Handle w = window_of(k.windowID);
        const Uint16 mod = without_itself(k.keysym.mod, k.keysym.scancode);
        // Down gives Ctrl then Alt, with Alt reporting Ctrl held. Up gives Alt then Ctrl, with
        // Ctrl no longer reporting Alt. Neither waits for text.
        if (is_altgr_key(k.keysym)) {
          // AltGr is Ctrl+Alt.
          InputEvent ctrl = key_event(w, k, window::vk_control, mod);
          InputEvent alt = key_event(w, k, window::vk_menu, mod);
          if (k.type == SDL_KEYDOWN) {
            alt.key.mods.ctrl = true;
            out.push_back(ctrl);
            out.push_back(alt);
          } else {
            ctrl.key.mods.alt = false;
            out.push_back(alt);
            out.push_back(ctrl);
          }
          break;
        }
        InputEvent e = key_event(w, k, virtual_key(k.keysym.sym, k.keysym.scancode), mod);
        if (k.type == SDL_KEYDOWN) {
          pressed = e;
          pressed_sym = k.keysym;
          waiting = true;
        } else {
          out.push_back(e);
        }
        break;
      }
      case SDL_TEXTINPUT: {
        const std::string text = ev.text.text;
        // Only the first text after a key down joins it; a second one becomes a separate text
        // event.
        if (waiting && pressed.key.text.empty()) {
          pressed.key.text = text;
          if (typed_with_altgr(pressed_sym, text)) {
            pressed.key.mods.altgr = true;
            pressed.key.mods.alt = false;
          }
          flush();
        } else {
          flush();
          InputEvent e;
          e.kind = InputEvent::Kind::text;
          e.window = window_of(ev.text.windowID);
          e.text = text;
          out.push_back(e);
        }
        break;
      }
      case SDL_MOUSEMOTION:
        flush();
        out.push_back(pointer_event(window_of(ev.motion.windowID), window::MouseAction::move,
                                    ev.motion.x, ev.motion.y));
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        flush();
        const window::MouseButton b = button_of(ev.button.button);
        if (b == window::MouseButton::none) break;
        InputEvent e = pointer_event(window_of(ev.button.windowID),
                                     ev.type == SDL_MOUSEBUTTONDOWN ? window::MouseAction::press
                                                                    : window::MouseAction::release,
                                     ev.button.x, ev.button.y);
        e.button = b;
        out.push_back(e);
        break;
      }
      case SDL_MOUSEWHEEL: {
        flush();
        // Flipped wheels are negated so positive always means the same way. A zero, such as a
        // horizontal-only scroll, is dropped.
        int notches = ev.wheel.y;
        if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        if (notches == 0) break;
        InputEvent e;
        e.kind = InputEvent::Kind::pointer;
        e.action = window::MouseAction::wheel;
        e.at = s.last_pointer;
        const window::Handle w = window_of(ev.wheel.windowID);
        e.over_known = true;
        e.window = s.inside[w] ? w : nullptr;
        // Example: 2 notches give 2 * wheel_delta.
        e.wheel = notches * window::wheel_delta;
        e.mods = modifiers(SDL_GetModState());
        out.push_back(e);
        break;
      }
      case SDL_WINDOWEVENT:
        flush();
        window_changed(ev.window, out);
        break;
      default:
        break;
    }
  }
  // Pushes a key down still waiting at the end of the queue. Every event added by this call gets
  // the same tick.
  flush();
  const std::uint32_t now = time::tick_count();
  for (std::size_t i = first; i < out.size(); ++i) out[i].time = now;
}

// Waits at most 10 ms per call: 250 ms gives 10, 3 ms gives 3. Without video it just sleeps.
void wait_input(std::uint32_t ms) {
  // Short waits: a message posted by another thread is seen soon.
  const int slice = int(ms < 10 ? ms : 10);
  if (state().video)
    SDL_WaitEventTimeout(nullptr, slice);
  else
    posix::sleep_ms(std::uint32_t(slice));
}

// Display 0's usable bounds, turned from x, y, w, h into left, top, right, bottom. If video fails
// or the bounds are unknown, the desktop mode's size at the origin is used.
window::Rect work_area() {
  SDL_Rect r{};
  if (!ensure_video() || SDL_GetDisplayUsableBounds(0, &r) != 0) {
    const desktop::Mode m = desktop_mode();
    return window::Rect{0, 0, m.width, m.height};
  }
  return window::Rect{r.x, r.y, r.x + r.w, r.y + r.h};
}

// Fixed answers: no timeout, never active and never running; setting it does nothing.
std::uint32_t screen_saver_timeout_s() { return 0; }
bool screen_saver_active() { return false; }
bool screen_saver_running(bool*) { return false; }
void set_screen_saver_running(bool) {}

// The saver is allowed only when both are asked for. The choice is stored so a later ensure_video
// applies it too.
void allow_system_screen_saver(bool saver, bool monitor_power_off) {
  // One switch lets both the saver and the monitor's power-off happen.
  const bool allow = saver && monitor_power_off;
  State& s = state();
  s.saver_allowed = allow;
  if (!s.video) return;
  if (allow)
    SDL_EnableScreenSaver();
  else
    SDL_DisableScreenSaver();
}

// No list chooser here: -1 for none chosen.
int choose_item(const std::string&, const std::vector<std::string>&) { return -1; }
// No text editor here: false for nothing edited.
bool edit_text(const std::string&, std::string&, std::size_t) { return false; }

} // namespace platform::sdl
