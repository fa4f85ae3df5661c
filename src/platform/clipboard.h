#pragma once
// The clipboard shared with other programs. Text is windows-1251 here and
// UTF-8 outside; what windows-1251 cannot hold reads as '?'.
#include <cstddef>
#include <string>

#include "platform/window.h"

namespace platform::clipboard {

// Formats, by their Win32 numbers.
enum : unsigned {
  cf_text = 1,
  cf_oemtext = 7,
  cf_unicodetext = 13,
  cf_locale = 16,
};

// The clipboard is held between open and close by one owner at a time.
bool open_clipboard(window::Handle owner);
bool close_clipboard();
// Forgets what the clipboard held (while open).
bool empty_clipboard();
// Hands data over while open: cf_text as windows-1251 bytes, cf_unicodetext
// as UTF-16 code units (little-endian), each up to a terminating zero or the
// size; cf_oemtext and cf_locale are taken and not used. When both texts are
// given, the UTF-16 one reaches other programs.
bool set_clipboard_data(unsigned format, const void* data, std::size_t size);
// The clipboard's text as windows-1251 (cf_text only; while open); false when
// it holds no text.
bool clipboard_text(std::string* text);

} // namespace platform::clipboard
