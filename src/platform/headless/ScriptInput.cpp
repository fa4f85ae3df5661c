// A script's input on the headless backend: the same injection tests use, with
// the window's client point turned into the desktop's.
#include "platform/driver.h"
#include "platform/headless/window_control.h"

namespace platform::headless {

namespace {

void script_pointer(window::Handle w, window::MouseAction action, window::MouseButton button,
                    int x, int y) {
  window::Point p{x, y};
  window::client_to_screen(w, &p);
  switch (action) {
    case window::MouseAction::move:
      move_pointer(p.x, p.y);
      break;
    case window::MouseAction::press:
      press_button(button);
      break;
    case window::MouseAction::release:
      release_button(button);
      break;
    case window::MouseAction::wheel:
      break;
  }
}

void script_key(window::Handle, int virtual_key, bool down) {
  if (down)
    press_key(virtual_key);
  else
    release_key(virtual_key);
}

void script_text(window::Handle, const std::string& utf8) { type_text(utf8); }

void script_focus(window::Handle w, bool gained) {
  if (gained)
    give_focus(w);
  else
    take_focus(w);
}

} // namespace

extern const ScriptInputDriver script_input_driver;
const ScriptInputDriver script_input_driver = {script_pointer, script_key, script_text,
                                               close_by_user, script_focus};

} // namespace platform::headless
