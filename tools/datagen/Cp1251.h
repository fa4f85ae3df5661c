#pragma once
// windows-1251, the encoding of every text file and font of the data set.
#include <cstdint>
#include <string>

namespace datagen {

// The Unicode code point of a windows-1251 byte; 0 where the byte is unused.
uint32_t cp1251_to_unicode(uint8_t byte);
// UTF-8 (as written in the generator's sources) to windows-1251 bytes; throws
// std::runtime_error naming the character that has no byte.
std::string to_cp1251(const std::string& utf8);

} // namespace datagen
