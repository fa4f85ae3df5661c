/*
 * Turns key, typed-text and mouse records into window messages, keeping state between calls on one
 * translator. key builds a single key message from the held-key table and the lone-Alt flag and
 * chooses the characters the key types; key_messages then expands those characters through
 * character_messages, the same step that turns any key message into WM_CHAR or WM_SYSCHAR. mouse
 * updates the held-button mask that mouse_flags reports and the armed last click that turns a
 * second press into a double click. reset returns a translator to its freshly built state.
 */
#include "platform/input.h"

#include "platform/codepage.h"

#include <cstdlib>

namespace platform::window {

namespace {

// The characters keys type by themselves, whatever the layout.
std::string control_characters(int vk, bool ctrl, bool alt) {
  switch (vk) {
    case vk_back:
      // Ctrl+Backspace types DEL (0x7F); plain Backspace types 8.
      return ctrl ? "\x7F" : "\x08";
    case vk_tab:
      return "\x09";
    case vk_return:
      return ctrl ? "\x0A" : "\x0D";
    case vk_escape:
      return "\x1B";
    default:
      break;
  }
  // Ctrl+letter maps A..Z to 1..26: Ctrl+C gives 'C' - 'A' + 1 = 3. AltGr sets both ctrl and alt
  // in key, so it types nothing here.
  if (ctrl && !alt && vk >= 'A' && vk <= 'Z') return std::string(1, char(vk - 'A' + 1));
  return {};
}

// Typed text as windows-1251 bytes, without what only keys may type.
std::string printable(const std::string& utf8) {
  std::string out;
  for (char c : codepage::utf8_to_cp1251(utf8, 0)) {
    const unsigned char b = static_cast<unsigned char>(c);
    // Bytes below 0x20 and DEL are dropped, so typed text never carries the control characters
    // that only keys type.
    if (b >= 0x20 && b != 0x7F) out += c;
  }
  return out;
}

WParam button_bit(MouseButton b) {
  switch (b) {
    case MouseButton::left:
      return mk_lbutton;
    case MouseButton::right:
      return mk_rbutton;
    case MouseButton::middle:
      return mk_mbutton;
    default:
      return 0;
  }
}

std::uint32_t button_message(MouseButton b, MouseAction a, bool double_click) {
  // A release is base + 1 and a double click base + 2; any button other than left or right takes
  // the middle button's base.
  const std::uint32_t base = b == MouseButton::left    ? wm_lbuttondown
                             : b == MouseButton::right ? wm_rbuttondown
                                                       : wm_mbuttondown;
  if (a == MouseAction::release) return base + 1;
  return double_click ? base + 2 : base;
}

} // namespace

InputTranslator::KeyMessage InputTranslator::key(Handle window, const KeyRecord& r,
                                                 std::uint32_t time) {
  KeyMessage out;
  const int vk = r.virtual_key;
  // Codes outside 1..vk_last give an invalid result and leave the held-key table untouched.
  if (vk <= 0 || vk > vk_last) return out;

  // The key itself counts as held while it is down.
  const bool ctrl = r.mods.ctrl || r.mods.altgr || (vk == vk_control && r.down);
  const bool alt = r.mods.alt || r.mods.altgr || (vk == vk_menu && r.down);
  // Read before the overwrite, so a second press without a release sets the repeat bit.
  const bool previous = key_down_[vk];
  key_down_[vk] = r.down;
  // Alt's first press arms menu_alone_, its repeats keep it, and any other key's press clears it;
  // releases leave it unchanged.
  if (r.down) menu_alone_ = vk == vk_menu ? (previous ? menu_alone_ : true) : false;

  // F10 is a system key even without Alt; Ctrl (or AltGr) always cancels the system form.
  bool sys = !ctrl && (alt || vk == vk_f10);
  bool context_alt = alt;
  // Alt down then Alt up gives WM_SYSKEYUP with the Alt context bit; Alt down, X down, Alt up
  // gives a plain WM_KEYUP without it, since X cleared menu_alone_.
  if (vk == vk_menu && !r.down) {
    // Alt released after another key is an ordinary key; alone it stays a system key.
    sys = menu_alone_ && !ctrl;
    context_alt = sys;
  }

  // Repeat count 1; every release also carries the previous-down and transition bits.
  std::uint32_t l = 1;
  if (context_alt) l |= key_context_alt;
  if (r.down) {
    if (previous) l |= key_previous_down;
  } else {
    l |= key_previous_down | key_transition_up;
  }

  out.valid = true;
  out.message.window = window;
  out.message.message =
      r.down ? (sys ? wm_syskeydown : wm_keydown) : (sys ? wm_syskeyup : wm_keyup);
  out.message.wparam = WParam(vk);
  out.message.lparam = LParam(l);
  out.message.time = time;
  if (r.down) {
    out.chars = control_characters(vk, ctrl, alt);
    // Ctrl without Alt types control characters only.
    if (out.chars.empty() && !(ctrl && !alt)) out.chars = printable(r.text);
  }
  return out;
}

std::vector<Message> InputTranslator::key_messages(Handle window, const KeyRecord& record,
                                                   std::uint32_t time) {
  const KeyMessage k = key(window, record, time);
  std::vector<Message> out;
  if (!k.valid) return out;
  out.push_back(k.message);
  for (const Message& c : character_messages(k.message, k.chars)) out.push_back(c);
  return out;
}

std::vector<Message> InputTranslator::text_messages(Handle window, const std::string& utf8,
                                                    std::uint32_t time) {
  std::vector<Message> out;
  for (char c : printable(utf8)) {
    Message m;
    m.window = window;
    m.message = wm_char;
    m.wparam = static_cast<unsigned char>(c);
    m.lparam = 1;
    m.time = time;
    out.push_back(m);
  }
  return out;
}

bool InputTranslator::mouse(Handle window, bool double_clicks, const MouseRecord& r,
                            std::uint32_t time, Message* out) {
  Message m;
  m.window = window;
  m.time = time;
  m.pt = r.screen;
  const WParam bit = button_bit(r.button);
  switch (r.action) {
    case MouseAction::move:
      m.message = wm_mousemove;
      break;
    case MouseAction::press: {
      // A press or release of MouseButton::none makes no message and leaves the held buttons and
      // last click unchanged.
      if (!bit) return false;
      buttons_ |= bit;
      // Each axis allows half of double_click_size: presses at x 100 then 102 pair, 100 then 103
      // do not. The time difference is unsigned, so it stays right across a tick-count wrap.
      const bool is_double = double_clicks && last_click_.armed && last_click_.window == window &&
                             last_click_.button == r.button &&
                             time - last_click_.time <= double_click_time_ms &&
                             std::abs(r.screen.x - last_click_.at.x) <= double_click_size / 2 &&
                             std::abs(r.screen.y - last_click_.at.y) <= double_click_size / 2;
      if (is_double) {
        // Disarming makes a third quick press a single press that re-arms, so three presses give
        // down, double click, down.
        last_click_.armed = false;
      } else {
        last_click_ = Click{window, r.button, time, r.screen, true};
      }
      m.message = button_message(r.button, r.action, is_double);
      break;
    }
    case MouseAction::release:
      if (!bit) return false;
      buttons_ &= ~bit;
      m.message = button_message(r.button, r.action, false);
      break;
    case MouseAction::wheel:
      m.message = wm_mousewheel;
      // The high word of wParam holds the delta cut to 16 bits; unlike other mouse messages,
      // lParam holds screen coordinates.
      m.wparam = (WParam(std::uint16_t(r.wheel)) << 16) | mouse_flags(r.mods);
      m.lparam = pack_point(r.screen.x, r.screen.y);
      *out = m;
      return true;
  }
  m.wparam = mouse_flags(r.mods);
  m.lparam = pack_point(r.client.x, r.client.y);
  *out = m;
  return true;
}

WParam InputTranslator::mouse_flags(const Modifiers& mods) const {
  // buttons_ is updated before this in mouse, so a press's flags include its own button and a
  // release's do not.
  WParam f = buttons_;
  if (mods.shift) f |= mk_shift;
  if (mods.ctrl || mods.altgr) f |= mk_control;
  return f;
}

void InputTranslator::reset() { *this = InputTranslator(); }

std::vector<Message> character_messages(const Message& key_message, const std::string& chars) {
  std::vector<Message> out;
  for (char c : chars) {
    Message m = key_message;
    // Each character message keeps the key message's window, lParam and time; only WM_SYSKEYDOWN
    // yields WM_SYSCHAR.
    m.message = key_message.message == wm_syskeydown ? wm_syschar : wm_char;
    m.wparam = static_cast<unsigned char>(c);
    out.push_back(m);
  }
  return out;
}

} // namespace platform::window
