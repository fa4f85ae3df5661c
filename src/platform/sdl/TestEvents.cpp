/*
 * Builds SDL events addressed to one of our windows by its SDL window id and pushes them onto
 * SDL's own queue, where poll_input later reads them as it reads the display's. Each public
 * function first looks the id up; a handle with no SDL window makes it return false without
 * pushing. Otherwise the result is whether SDL took the event.
 */
#include "platform/sdl/test_events.h"

#include "platform/sdl/windows.h"

#include <cstring>

namespace platform::sdl {

namespace {

// Gives 0 for a handle without an SDL window, and every caller treats 0 as "nothing to push".
Uint32 id_of(window::Handle w) {
  SDL_Window* sdl = sdl_window(w);
  return sdl ? SDL_GetWindowID(sdl) : 0;
}

// SDL_PushEvent returns 1 when queued, 0 when a filter dropped it and a negative value on error;
// only 1 counts here.
bool push(SDL_Event& e) { return SDL_PushEvent(&e) == 1; }

// Window events carry nothing but the id and the sub-event code: enough for enter, close and
// focus.
bool push_window_event(window::Handle w, Uint8 what) {
  const Uint32 id = id_of(w);
  if (!id) return false;
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = id;
  e.window.event = what;
  return push(e);
}

} // namespace

bool push_key(window::Handle w, bool down, std::int32_t sdl_key, int sdl_scancode,
              std::uint16_t sdl_mod) {
  const Uint32 id = id_of(w);
  if (!id) return false;
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = id;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = sdl_key;
  e.key.keysym.scancode = SDL_Scancode(sdl_scancode);
  e.key.keysym.mod = sdl_mod;
  return push(e);
}

bool push_text(window::Handle w, const std::string& utf8) {
  const Uint32 id = id_of(w);
  // The text must fit SDL's fixed buffer with its terminating zero. With SDL's 32-byte field, 31
  // bytes of UTF-8 fit and 32 are refused.
  if (!id || utf8.size() >= sizeof(SDL_TextInputEvent{}.text)) return false;
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  e.text.windowID = id;
  // Copies size + 1 bytes so the terminating zero comes along.
  std::memcpy(e.text.text, utf8.c_str(), utf8.size() + 1);
  return push(e);
}

bool push_pointer_enter(window::Handle w) { return push_window_event(w, SDL_WINDOWEVENT_ENTER); }

bool push_motion(window::Handle w, int x, int y) {
  const Uint32 id = id_of(w);
  if (!id) return false;
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = id;
  e.motion.x = x;
  e.motion.y = y;
  return push(e);
}

bool push_button(window::Handle w, bool down, int sdl_button, int x, int y) {
  const Uint32 id = id_of(w);
  if (!id) return false;
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = id;
  e.button.button = Uint8(sdl_button);
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  // Each press or release counts as a single click.
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  return push(e);
}

bool push_wheel(window::Handle w, int notches) {
  const Uint32 id = id_of(w);
  if (!id) return false;
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.windowID = id;
  // Positive notches are SDL's "away from the user". NORMAL direction keeps poll_input from
  // negating them.
  e.wheel.y = notches;
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  return push(e);
}

bool push_close(window::Handle w) { return push_window_event(w, SDL_WINDOWEVENT_CLOSE); }

bool push_focus(window::Handle w, bool gained) {
  return push_window_event(w, gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST);
}

} // namespace platform::sdl
