#pragma once
// Our texts are windows-1251; the host speaks UTF-8.
#include <string>

namespace platform::codepage {

// Windows-1251 bytes to UTF-8; the one unassigned byte (0x98) becomes U+FFFD.
std::string cp1251_to_utf8(const std::string& text);

// The small letter of a windows-1251 capital (Latin or Cyrillic); any other
// byte as it is. Names that compare without case fold through it.
unsigned char to_lower(unsigned char c);

} // namespace platform::codepage
