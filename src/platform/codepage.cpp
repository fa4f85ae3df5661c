/*
 * Converts between windows-1251 bytes and Unicode, and folds case in windows-1251. code_point maps
 * a byte through ASCII, the 64-entry table for 0x80..0xBF, or arithmetic for 0xC0..0xFF, and
 * byte_of inverts it. utf8_to_cp1251 pairs a strict UTF-8 decoder (next_utf8) with byte_of.
 * utf16_to_utf8 joins surrogate pairs before encoding with append_utf8. to_lower reads a 256-byte
 * table built once from small_letter applied to each byte's code point.
 */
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

// Callers pass at most 0x10FFFF. For example, 0x0410 gives 0xD0 0x90: 0x410 >> 6 is 0x10, and
// 0x410 & 0x3F is 0x10.
void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

// From 0xC0 on, the code point rises with the byte: 0xC5 gives 0x0415, and 0xFF gives 0x044F.
std::uint32_t code_point(unsigned char c) {
  if (c < 0x80) return c;
  if (c < 0xC0) return high_half[c - 0x80];
  return 0x0410 + (c - 0xC0);
}

// The byte of a code point; 0 when windows-1251 has none (U+0000 is the only
// character that maps to 0 and is handled before).
unsigned char byte_of(std::uint32_t cp) {
  if (cp < 0x80) return static_cast<unsigned char>(cp);
  // The inverse of the arithmetic run in code_point: 0x0415 gives 0xC5.
  if (cp >= 0x0410 && cp <= 0x044F) return static_cast<unsigned char>(0xC0 + (cp - 0x0410));
  for (int i = 0; i < 64; ++i) {
    if (high_half[i] == cp && cp != 0xFFFD) return static_cast<unsigned char>(0x80 + i);
  }
  return 0;
}

// The next code point of UTF-8 text at i, moving i past it; false for a
// broken sequence, with i past its first byte.
bool next_utf8(const std::string& s, std::size_t& i, std::uint32_t& cp) {
  // Precondition: i < s.size().
  const unsigned char lead = static_cast<unsigned char>(s[i]);
  ++i;
  int more = 0;
  std::uint32_t min = 0;
  if (lead < 0x80) {
    cp = lead;
    return true;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    cp = lead & 0x1F;
    more = 1;
    min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    cp = lead & 0x0F;
    more = 2;
    min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    cp = lead & 0x07;
    more = 3;
    min = 0x10000;
  } else {
    return false;
  }
  // `j` walks the continuation bytes and `i` moves past them only on success. After a failure each
  // following byte is decoded on its own: "\xE0A" yields a broken lead, then 'A'.
  std::size_t j = i;
  for (int k = 0; k < more; ++k, ++j) {
    if (j >= s.size()) return false;
    const unsigned char c = static_cast<unsigned char>(s[j]);
    if ((c & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (c & 0x3F);
  }
  // Rejects overlong forms (E0 80 80 decodes to 0, below 0x800), values past U+10FFFF, and
  // surrogates.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  i = j;
  return true;
}

// Capitals and their small letters, by code point: Latin, the basic Cyrillic
// range, the Cyrillic letters above and below it, and the Ukrainian G.
std::uint32_t small_letter(std::uint32_t cp) {
  if (cp >= 'A' && cp <= 'Z') return cp + 0x20;
  if (cp >= 0x0410 && cp <= 0x042F) return cp + 0x20;
  // The Cyrillic capitals below the basic run: 0x0400..0x040F map to 0x0450..0x045F.
  if (cp >= 0x0400 && cp <= 0x040F) return cp + 0x50;
  if (cp == 0x0490) return 0x0491;
  return cp;
}

// For each byte, finds another byte whose code point is the wanted small letter. A byte keeps
// itself when its small letter has no windows-1251 byte. Built with 256×256 comparisons, once.
struct LowerTable {
  unsigned char to[256];
  LowerTable() {
    for (int c = 0; c < 256; ++c) {
      to[c] = static_cast<unsigned char>(c);
      const std::uint32_t want = small_letter(code_point(static_cast<unsigned char>(c)));
      // Bytes that are not capitals map to themselves.
      if (want == code_point(static_cast<unsigned char>(c))) continue;
      for (int d = 0; d < 256; ++d) {
        if (code_point(static_cast<unsigned char>(d)) == want)
          to[c] = static_cast<unsigned char>(d);
      }
    }
  }
};

} // namespace

std::uint32_t cp1251_code_point(unsigned char byte) { return code_point(byte); }

unsigned char to_lower(unsigned char c) {
  // Built on the first call and reused after that.
  static const LowerTable table;
  return table.to[c];
}

std::u16string cp1251_to_utf16(const std::string& text) {
  std::u16string out;
  // Exact size: each byte gives one code unit, since every table entry lies below 0x10000.
  out.reserve(text.size());
  for (unsigned char c : text) out += char16_t(code_point(c));
  return out;
}

std::string utf8_to_cp1251(const std::string& text, char replacement) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    std::uint32_t cp = 0;
    unsigned char b = 0;
    const bool whole = next_utf8(text, i, cp);
    // U+0000 is tested apart because byte_of answers 0 for "no byte"; "\0" thus stays a zero byte
    // rather than becoming the replacement.
    if (whole) b = cp == 0 ? 0 : byte_of(cp);
    if (whole && (b != 0 || cp == 0)) {
      out += char(b);
    } else if (replacement != 0) {
      out += replacement;
    }
  }
  return out;
}

std::string utf16_to_utf8(const std::u16string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t cp = text[i];
    // A high surrogate followed by a low one forms one code point: D83D DE00 gives 0x10000 + (0x3D
    // << 10) + 0x200 = 0x1F600, and both units are consumed.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    append_utf8(out, cp);
  }
  return out;
}

std::string cp1251_to_utf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  // Each byte yields one to three UTF-8 bytes, so the reserve is only a lower bound.
  for (unsigned char c : text) append_utf8(out, code_point(c));
  return out;
}

} // namespace platform::codepage
