#pragma once
// Test control: the cursor the headless display shows.
#include "platform/cursor.h"

namespace platform::headless {

struct ShownCursor {
  // False before the program changed anything, and while hidden.
  bool visible = false;
  // An idc_ number, or 0 for a cursor made from planes.
  int system_id = 0;
  window::Cursor cursor = nullptr;
};
ShownCursor shown_cursor();

} // namespace platform::headless
