#pragma once
// The mouse cursor: the system's shapes, cursors made from bit planes, which
// one shows, and where the pointer is.
#include <cstdint>

#include "platform/window.h"

namespace platform::cursor {

using window::Cursor;
using window::Point;

// The system's cursors, by their Win32 numbers.
enum : int {
  idc_arrow = 32512,
  idc_ibeam = 32513,
  idc_wait = 32514,
  idc_cross = 32515,
  idc_sizenwse = 32642,
  idc_sizenesw = 32643,
  idc_sizewe = 32644,
  idc_sizens = 32645,
  idc_sizeall = 32646,
  idc_no = 32648,
  idc_hand = 32649,
};

// A system cursor, the same handle on every call; null for another number.
Cursor load_cursor(int id);

// A cursor from two monochrome planes of width x height pixels, rows top
// down, each row padded to 16 bits, most significant bit leftmost. Per pixel
// (AND, XOR): (1, 0) transparent, (0, 0) black, (0, 1) white, (1, 1) the
// inverse of the screen. Null for a size of 0 or above 256, or a hot spot
// outside the cursor.
Cursor create_cursor(int hot_x, int hot_y, int width, int height, const std::uint8_t* and_plane,
                     const std::uint8_t* xor_plane);
// System cursors are never destroyed; nor is the one showing.
bool destroy_cursor(Cursor c);

// Shows this cursor over our windows, null for none; answers the previous one.
Cursor set_cursor(Cursor c);
Cursor current_cursor();
// Raises or lowers the display count; the cursor shows while it is at least
// 0 (it starts at 0). Answers the new count.
int show_cursor(bool show);

// The pointer in the pointer's frame (see window.h). Off the main thread it
// is where the main thread's pump last saw it.
bool cursor_pos(Point* p);
// Moves the pointer (main thread only); it stays on the desktop.
bool set_cursor_pos(int x, int y);

} // namespace platform::cursor
