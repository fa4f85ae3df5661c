#pragma once
// Input read from a script instead of a user, so that the real program can be
// driven from a test or a shell: GORVATH_INPUT_SCRIPT names the file, a
// regular one (a FIFO or a device is refused as a file that cannot be read).
// Each line is one event at a time of the clock, in milliseconds since the
// pump's first pass (headless: the virtual clock; SDL: real time):
//
//   <ms> move <x> <y>                   the pointer, in client coordinates
//   <ms> down|up|click|double <button> [<x> <y>]   left, right or middle
//   <ms> key <key>[+<key>…] [down|up]   pressed and released unless down/up;
//                                       keys before the last are held around it
//   <ms> text <characters>              typed without a key (the rest of the line)
//   <ms> close                          the user closes the window
//   <ms> focus lost|gained
//   <ms> screenshot <file.png>          the window's client area, as shown
//   <ms> memory full                    memory runs out (process::use_up_memory)
//   <ms> end                            ends the run in order, without asking
//
// Keys are named (escape, enter, space, tab, backspace, delete, insert, home,
// end, pageup, pagedown, left, right, up, down, shift, ctrl, alt, f1…f12, a
// letter or a digit) or given as a virtual-key number (27, 0x1b). Blank lines
// and lines starting with '#' are skipped. Times never go back. Events wait
// for the first window; they go to the window shown last.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/input.h"

namespace platform::input_script {

struct Event {
  enum class Kind {
    move,
    down,
    up,
    click,
    double_click,
    key,
    text,
    close,
    focus,
    screenshot,
    memory,
    end
  };
  std::uint32_t at_ms = 0;
  Kind kind = Kind::move;
  bool has_point = false;
  int x = 0;
  int y = 0;
  window::MouseButton button = window::MouseButton::none;
  // Held in order around the last one.
  std::vector<int> keys;
  // For keys: both (press and release), down only (1) or up only (-1).
  int key_direction = 0;
  // The typed text, or the screenshot's file.
  std::string text;
  // focus: gained.
  bool flag = false;
  int line = 0;
};

// False with "line N: …" in *error on the first line that is not an event.
bool parse(const std::string& text, std::vector<Event>* events, std::string* error);

// The virtual key a name stands for; 0 for none.
int key_named(const std::string& name);

// Called by the pump on the main thread before it takes the backend's input:
// sends what is due. Reads the script on its first call; a script that cannot
// be read or parsed is reported on standard error and the run ends in order
// at once, since the run it was written for cannot happen.
void send_due_events();

// While held, the script's clock stands still and nothing of it is sent: a
// test program that gives input of its own for a while (a player of its own
// in a game) keeps the script's later lines for after. Main thread only.
void hold(bool held);

// Failed screenshots so far (a file that could not be written).
int failed_screenshots();

} // namespace platform::input_script
