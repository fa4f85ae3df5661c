// A script's input on the SDL backend: events put into SDL's own queue, so
// that they take the way a user's input takes.
#include <SDL.h>

#include "platform/driver.h"
#include "platform/sdl/test_events.h"

namespace platform::sdl {

namespace {

// The SDL keycode and scancode that one virtual key is sent as; both default to unknown.
struct SdlKey {
  SDL_Keycode key = SDLK_UNKNOWN;
  SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
};

// Roughly reverses virtual_key for the keys a script can press. 'C' gives keycode 'c' and scancode
// SDL_SCANCODE_A + 2. Digits are offset from SDL_SCANCODE_1 because SDL places 0 after 9. Any code
// not handled returns the unknown default, which script_key drops.
SdlKey sdl_key_of(int vk) {
  if (vk >= 'A' && vk <= 'Z')
    return {SDL_Keycode('a' + vk - 'A'), SDL_Scancode(SDL_SCANCODE_A + vk - 'A')};
  if (vk >= '1' && vk <= '9')
    return {SDL_Keycode(vk), SDL_Scancode(SDL_SCANCODE_1 + vk - '1')};
  if (vk == '0') return {SDLK_0, SDL_SCANCODE_0};
  if (vk >= window::vk_f1 && vk <= window::vk_f12) {
    const SDL_Scancode sc = SDL_Scancode(SDL_SCANCODE_F1 + vk - window::vk_f1);
    // F-key keycodes are derived from their scancodes, as SDL itself defines them.
    return {SDL_SCANCODE_TO_KEYCODE(sc), sc};
  }
  struct Named {
    int vk;
    SdlKey sdl;
  };
  // Modifiers are always sent as their left-hand keys.
  static const Named keys[] = {
      {window::vk_escape, {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE}},
      {window::vk_return, {SDLK_RETURN, SDL_SCANCODE_RETURN}},
      {window::vk_space, {SDLK_SPACE, SDL_SCANCODE_SPACE}},
      {window::vk_tab, {SDLK_TAB, SDL_SCANCODE_TAB}},
      {window::vk_back, {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE}},
      {window::vk_delete, {SDLK_DELETE, SDL_SCANCODE_DELETE}},
      {window::vk_insert, {SDLK_INSERT, SDL_SCANCODE_INSERT}},
      {window::vk_home, {SDLK_HOME, SDL_SCANCODE_HOME}},
      {window::vk_end, {SDLK_END, SDL_SCANCODE_END}},
      {window::vk_prior, {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP}},
      {window::vk_next, {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN}},
      {window::vk_left, {SDLK_LEFT, SDL_SCANCODE_LEFT}},
      {window::vk_right, {SDLK_RIGHT, SDL_SCANCODE_RIGHT}},
      {window::vk_up, {SDLK_UP, SDL_SCANCODE_UP}},
      {window::vk_down, {SDLK_DOWN, SDL_SCANCODE_DOWN}},
      {window::vk_shift, {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT}},
      {window::vk_control, {SDLK_LCTRL, SDL_SCANCODE_LCTRL}},
      {window::vk_menu, {SDLK_LALT, SDL_SCANCODE_LALT}},
      {window::vk_pause, {SDLK_PAUSE, SDL_SCANCODE_PAUSE}},
  };
  for (const Named& k : keys)
    if (k.vk == vk) return k.sdl;
  return {};
}

// Input state kept across calls: which modifiers the script holds, and whether the pointer has
// entered yet.
struct Held {
  Uint16 mod = KMOD_NONE;
  bool entered = false;
};

// One function-local static shared by all windows, so a modifier held for one window shows up on
// events for another.
Held& held() {
  static Held h;
  return h;
}

Uint16 mod_of(int vk) {
  switch (vk) {
    case window::vk_shift:
      return KMOD_LSHIFT;
    case window::vk_control:
      return KMOD_LCTRL;
    case window::vk_menu:
      return KMOD_LALT;
    default:
      return KMOD_NONE;
  }
}

// The first pointer action pushes an enter event. If that push reports failure, the next action
// tries again. Any button other than left or right is sent as middle, and wheel actions push
// nothing.
void script_pointer(window::Handle w, window::MouseAction action, window::MouseButton button,
                    int x, int y) {
  Held& h = held();
  if (!h.entered) h.entered = push_pointer_enter(w);
  const int sdl_button = button == window::MouseButton::left    ? SDL_BUTTON_LEFT
                         : button == window::MouseButton::right ? SDL_BUTTON_RIGHT
                                                                : SDL_BUTTON_MIDDLE;
  switch (action) {
    case window::MouseAction::move:
      push_motion(w, x, y);
      break;
    case window::MouseAction::press:
    case window::MouseAction::release:
      push_button(w, action == window::MouseAction::press, sdl_button, x, y);
      break;
    case window::MouseAction::wheel:
      break;
  }
}

// A press adds its modifier before the event is pushed, and a release removes it after. So Shift
// down, A down, Shift up sends three events that each carry KMOD_LSHIFT.
void script_key(window::Handle w, int virtual_key, bool down) {
  const SdlKey k = sdl_key_of(virtual_key);
  // Keys with no SDL equivalent are dropped without pushing anything.
  if (k.scancode == SDL_SCANCODE_UNKNOWN) return;
  Held& h = held();
  // SDL counts a modifier as held from its own press on.
  if (down) h.mod = Uint16(h.mod | mod_of(virtual_key));
  push_key(w, down, k.key, k.scancode, h.mod);
  if (!down) h.mod = Uint16(h.mod & ~mod_of(virtual_key));
}

void script_text(window::Handle w, const std::string& utf8) { push_text(w, utf8); }

void script_close(window::Handle w) { push_close(w); }

void script_focus(window::Handle w, bool gained) { push_focus(w, gained); }

} // namespace

// A const object at namespace scope has internal linkage unless it is declared extern. This
// declaration lets Driver.cpp take its address.
extern const ScriptInputDriver script_input_driver;
const ScriptInputDriver script_input_driver = {script_pointer, script_key, script_text,
                                               script_close, script_focus};

} // namespace platform::sdl
