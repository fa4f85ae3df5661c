#pragma once
// Our texts are windows-1251; the host speaks UTF-8.
#include <cstdint>
#include <string>

namespace platform::codepage {

// Windows-1251 bytes to UTF-8; the one unassigned byte (0x98) becomes U+FFFD.
std::string cp1251_to_utf8(const std::string& text);
// Windows-1251 bytes to UTF-16 code units, as cp1251_to_utf8 maps them.
std::u16string cp1251_to_utf16(const std::string& text);

// UTF-8 to windows-1251. Each character it has no byte for, and each byte of
// a broken sequence, becomes `replacement`; with replacement 0 it is dropped.
std::string utf8_to_cp1251(const std::string& text, char replacement);
// UTF-16 code units to UTF-8; a lone surrogate becomes U+FFFD.
std::string utf16_to_utf8(const std::u16string& text);

// The small letter of a windows-1251 capital (Latin or Cyrillic); any other
// byte as it is. Names that compare without case fold through it.
unsigned char to_lower(unsigned char c);

// The code point of one windows-1251 byte.
std::uint32_t cp1251_code_point(unsigned char byte);

} // namespace platform::codepage
