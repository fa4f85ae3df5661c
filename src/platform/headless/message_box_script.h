#pragma once
// The headless backend's message boxes: nobody presses a button, so tests
// script the answers and read back what was shown.
#include <functional>
#include <string>
#include <vector>

#include "platform/window.h"

namespace platform::headless {

// What the headless backend did with one message box.
struct MessageBoxRecord {
  window::Handle owner = nullptr;
  std::string caption;
  std::string text;
  std::string shown; // the text in the lines a real box shows it in
  unsigned type = 0;
  std::vector<int> buttons;
  std::vector<std::string> labels; // the texts shown on the buttons
  int answer = 0;
};

// Answers for the next boxes, in order. A box without a scripted answer, or
// whose scripted answer is not one of its buttons, is answered with its first
// button. Without a script set here, GORVATH_MESSAGE_BOXES (button labels or
// numbers separated by commas, e.g. "retry,ignore") is read once.
void script_message_box_answers(const std::vector<int>& answers);
std::vector<MessageBoxRecord> message_box_log();
void clear_message_box_log();

// Runs while a box is open, before it is answered (as a real box's message
// loop would run other code); null to remove.
void set_message_box_hook(std::function<void(const MessageBoxRecord&)> hook);

} // namespace platform::headless
