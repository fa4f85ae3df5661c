#pragma once
// What the screen system knows of the input between events: the pointer's
// client position of the latest move and which keys are down.
#include <cstdint>

namespace vorsk::app {

class Input {
public:
  Input();
  virtual ~Input();

  std::int32_t cursor_x() const { return cursor_x_; }
  std::int32_t cursor_y() const { return cursor_y_; }
  void set_cursor(std::int32_t x, std::int32_t y);
  // Whether the last message for the virtual key was a key-down; codes
  // outside the table are never down.
  bool is_key_down(std::uint32_t key) const;
  // Codes outside the table are ignored.
  void set_key_down(std::uint32_t key, bool down);

  static constexpr std::uint32_t key_count = 256;

private:
  std::int32_t cursor_x_ = 0;
  std::int32_t cursor_y_ = 0;
  std::uint8_t keys_[key_count] = {};
};

} // namespace vorsk::app
