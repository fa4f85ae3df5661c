#include "vorsk/app/Input.h"

namespace vorsk::app {

Input::Input() = default;
Input::~Input() = default;

void Input::set_cursor(std::int32_t x, std::int32_t y) {
  cursor_x_ = x;
  cursor_y_ = y;
}

bool Input::is_key_down(std::uint32_t key) const { return key < key_count && keys_[key] != 0; }

void Input::set_key_down(std::uint32_t key, bool down) {
  // Application-defined key codes above the table must not write past it.
  if (key < key_count) keys_[key] = down ? 1 : 0;
}

} // namespace vorsk::app
