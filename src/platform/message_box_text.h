#pragma once
// The text of a system message box as the box lays it out. A box sizes
// itself to its longest line, so a long message on one line would run past
// the screen; the text is broken into lines that fit an 800-pixel window.
#include <cstddef>
#include <string>

namespace platform::window {

// The most characters on one line of a box: some 500 pixels in the box's
// font, room to spare for wide letters and the box's margins.
constexpr std::size_t message_box_columns = 60;

// The text (windows-1251, one character a byte) with its lines broken
// between words so that none is longer than columns. Line breaks already in
// the text stay; a word longer than a line (a file's path) is cut after a
// slash where it has one, else at the limit. Nothing is left out: the blanks
// at a break become the break.
std::string wrap_message_text(const std::string& text,
                              std::size_t columns = message_box_columns);

} // namespace platform::window
