/*
 * Passes the prompts to the current driver, answers them as cancelled while the session ends, and
 * keeps the driver's answers within the caller's bounds.
 */
#include "platform/prompt.h"

#include "platform/driver.h"
#include "platform/window_backend.h"

namespace platform::prompt {

int choose_item(window::Handle, const std::string& caption, const std::vector<std::string>& items) {
  // As a box: nobody is left to answer once the session ends.
  if (window::session_ending()) return -1;
  const int chosen = current_driver().prompt->choose_item(caption, items);
  // An index outside the list, such as 3 for three items, is taken as cancelled.
  return chosen >= 0 && std::size_t(chosen) < items.size() ? chosen : -1;
}

bool edit_text(window::Handle, const std::string& caption, std::string& text,
               std::size_t max_length) {
  if (window::session_ending()) return false;
  // A copy is edited so that cancelling keeps the caller's text.
  std::string edited = text;
  if (!current_driver().prompt->edit_text(caption, edited, max_length)) return false;
  if (edited.size() > max_length) edited.resize(max_length);
  text = edited;
  return true;
}

} // namespace platform::prompt
