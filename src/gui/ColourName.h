#pragma once
// The names of the ball colours in image, colour and text ids.

namespace vorsk::zv::gui {

// 1 "red" … 8 "white", 9 "wild"; any other value reads "red", so a damaged
// or colourless ball still names an image the skin holds.
const char* colour_name(int colour);

} // namespace vorsk::zv::gui
