#include "platform/codepage.h"

#include <cstdint>

namespace platform::codepage {

namespace {

// Code points of the bytes 0x80..0xBF; 0xC0..0xFF run on from U+0410.
const std::uint16_t high_half[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
    0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
    0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
    0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

std::uint32_t code_point(unsigned char c) {
  if (c < 0x80) return c;
  if (c < 0xC0) return high_half[c - 0x80];
  return 0x0410 + (c - 0xC0);
}

// Capitals and their small letters, by code point: Latin, the basic Cyrillic
// range, the Cyrillic letters above and below it, and the Ukrainian G.
std::uint32_t small_letter(std::uint32_t cp) {
  if (cp >= 'A' && cp <= 'Z') return cp + 0x20;
  if (cp >= 0x0410 && cp <= 0x042F) return cp + 0x20;
  if (cp >= 0x0400 && cp <= 0x040F) return cp + 0x50;
  if (cp == 0x0490) return 0x0491;
  return cp;
}

struct LowerTable {
  unsigned char to[256];
  LowerTable() {
    for (int c = 0; c < 256; ++c) {
      to[c] = static_cast<unsigned char>(c);
      const std::uint32_t want = small_letter(code_point(static_cast<unsigned char>(c)));
      if (want == code_point(static_cast<unsigned char>(c))) continue;
      for (int d = 0; d < 256; ++d) {
        if (code_point(static_cast<unsigned char>(d)) == want) to[c] = static_cast<unsigned char>(d);
      }
    }
  }
};

} // namespace

unsigned char to_lower(unsigned char c) {
  static const LowerTable table;
  return table.to[c];
}

std::string cp1251_to_utf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (c < 0x80)
      out += char(c);
    else
      append_utf8(out, code_point(c));
  }
  return out;
}

} // namespace platform::codepage
