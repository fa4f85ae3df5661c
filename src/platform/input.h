#pragma once
// Keyboard and mouse input turned into window messages. The pump feeds every
// backend's input through one translator; a demo replay may run its own to
// build the same messages from its records.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/messages.h"

namespace platform::window {

// Limits the system applies to clicks and hovering.
constexpr std::uint32_t double_click_time_ms = 500;
constexpr std::uint32_t hover_time_ms = 400;
constexpr int double_click_size = 4;
constexpr int hover_size = 4;

// The modifier keys held.
struct Modifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  // The right Alt of layouts that type characters with it; counts as Ctrl+Alt.
  bool altgr = false;
};

// A key pressed or released.
struct KeyRecord {
  bool down = true;
  // 1 to 254; other codes make no message.
  int virtual_key = 0;
  // Held besides this key.
  Modifiers mods;
  // What the key typed, in UTF-8 (empty for none).
  std::string text;
};

enum class MouseButton { none, left, right, middle };
enum class MouseAction { move, press, release, wheel };

// A mouse change over a window.
struct MouseRecord {
  MouseAction action = MouseAction::move;
  MouseButton button = MouseButton::none;
  // Client coordinates of the window it goes to.
  Point client;
  // The pointer's frame (the wheel reports it).
  Point screen;
  // Wheel movement, wheel_delta per notch, positive away from the user.
  int wheel = 0;
  Modifiers mods;
};

// Key and mouse records to messages. It remembers which keys and buttons are
// held (for the repeat bit and the mouse flags) and the last click (for double
// clicks).
class InputTranslator {
public:
  // The key's message (WM_KEYDOWN/UP, or the SYS forms under Alt without
  // Ctrl and for F10) and the characters it typed, in windows-1251: the text,
  // or Backspace 8, Tab 9, Enter 13, Escape 27, Ctrl+A..Z 1..26. A key
  // pressed again without a release is an auto-repeat (lParam bit 30).
  struct KeyMessage {
    bool valid = false;
    Message message;
    std::string chars;
  };
  KeyMessage key(Handle window, const KeyRecord& record, std::uint32_t time);

  // The key's messages as the pump and translate_message deliver them: the
  // key message, then one character message per character.
  std::vector<Message> key_messages(Handle window, const KeyRecord& record, std::uint32_t time);

  // Text typed without a key (from an input method): WM_CHAR per windows-1251
  // byte; characters it has none for are dropped.
  std::vector<Message> text_messages(Handle window, const std::string& utf8, std::uint32_t time);

  // The mouse message. A press of the same button within double_click_time_ms
  // and double_click_size of the last press on the same window becomes a
  // double click when the window's class asks for them; the press after a
  // double click starts anew. False when the record makes none.
  bool mouse(Handle window, bool double_clicks, const MouseRecord& record, std::uint32_t time,
             Message* out);

  // The MK_ flags for the buttons held now and these modifiers.
  WParam mouse_flags(const Modifiers& mods) const;

  // Forgets held keys, held buttons and the last click.
  void reset();

private:
  bool key_down_[256] = {};
  bool menu_alone_ = false;
  unsigned buttons_ = 0;
  struct Click {
    Handle window = nullptr;
    MouseButton button = MouseButton::none;
    std::uint32_t time = 0;
    Point at;
    bool armed = false;
  } last_click_;
};

// The characters that translate_message would queue for a key message.
std::vector<Message> character_messages(const Message& key_message, const std::string& chars);

} // namespace platform::window
