#pragma once
// Our texts are windows-1251; the host speaks UTF-8.
#include <string>

namespace platform::codepage {

// Windows-1251 bytes to UTF-8; the one unassigned byte (0x98) becomes U+FFFD.
std::string cp1251_to_utf8(const std::string& text);

} // namespace platform::codepage
