/*
 * Checks the conversions between windows-1251, UTF-8 and UTF-16, and the code page's lower-casing.
 * Most tests run a table of inputs and expected outputs through the functions. One test walks
 * every byte through both round trips, and the last compares to_lower against a full map of
 * capitals.
 */
#include <gtest/gtest.h>

#include "platform/codepage.h"

#include <map>

namespace {

TEST(Codepage, Cp1251BecomesUtf8) {
  // The last case is built with an explicit length, so its embedded NUL must pass through.
  const std::pair<std::string, std::string> cases[] = {
      {"plain ASCII", "plain ASCII"},
      {"\xCF\xF0\xE8\xE2\xE5\xF2", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"}, // "Привет"
      {"\xA8\xB8", "\xD0\x81\xD1\x91"},                                                 // Ё ё
      {"\x88", "\xE2\x82\xAC"},                                                         // euro
      {"\xB9", "\xE2\x84\x96"},                                                         // numero
      {"\x98", "\xEF\xBF\xBD"},         // unassigned
      {"\xC0\xFF", "\xD0\x90\xD1\x8F"}, // А я
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(platform::codepage::cp1251_to_utf8(in), out);
}

TEST(Codepage, Utf8BecomesCp1251WithAReplacementOrNothingForWhatItLacks) {
  struct Case {
    std::string in;
    std::string replaced;
    std::string dropped;
  };
  const Case cases[] = {
      {"plain", "plain", "plain"},
      {"\xD0\x96\xD1\x91", "\xC6\xB8", "\xC6\xB8"},         // Жё
      {"\xE2\x82\xAC\xE2\x84\x96", "\x88\xB9", "\x88\xB9"}, // euro, numero
      {"a\xE4\xB8\xAD"
       "b",
       "a?b", "ab"},                 // a Chinese character
      {"\xF0\x9F\x98\x80", "?", ""}, // outside the BMP
      {"\xEF\xBF\xBD", "?", ""},     // U+FFFD is not 0x98
      {"\xC0\x80", "??", ""},        // overlong
      {"\xED\xA0\x80", "???", ""},   // a surrogate
      {"\xE2\x82", "??", ""},        // cut short
      {"x\x80y", "x?y", "xy"},       // a stray continuation
      {std::string("a\0b", 3), std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::codepage::utf8_to_cp1251(c.in, '?'), c.replaced) << c.in;
    EXPECT_EQ(platform::codepage::utf8_to_cp1251(c.in, 0), c.dropped) << c.in;
  }
}

TEST(Codepage, EveryAssignedByteComesBackThroughUtf8AndUtf16) {
  for (int b = 1; b < 256; ++b) {
    // 0x98 becomes U+FFFD, which does not map back to it.
    if (b == 0x98) continue;
    const std::string byte(1, char(b));
    EXPECT_EQ(platform::codepage::utf8_to_cp1251(platform::codepage::cp1251_to_utf8(byte), 0), byte)
        << b;
    // The UTF-16 path must agree with the direct UTF-8 conversion for every byte.
    EXPECT_EQ(platform::codepage::utf16_to_utf8(platform::codepage::cp1251_to_utf16(byte)),
              platform::codepage::cp1251_to_utf8(byte));
  }
  // A surrogate pair becomes one four-byte sequence; a lone surrogate becomes U+FFFD.
  EXPECT_EQ(platform::codepage::utf16_to_utf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(platform::codepage::utf16_to_utf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(Codepage, CapitalsFoldToTheirSmallLettersAndNothingElseChanges) {
  // Every capital of the code page with its small letter.
  std::map<unsigned, unsigned> pairs = {
      {0x80, 0x90}, {0x81, 0x83}, {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8D, 0x9D},
      {0x8E, 0x9E}, {0x8F, 0x9F}, {0xA1, 0xA2}, {0xA3, 0xBC}, {0xA5, 0xB4},
      {0xA8, 0xB8}, {0xAA, 0xBA}, {0xAF, 0xBF}, {0xB2, 0xB3}, {0xBD, 0xBE},
  };
  // ASCII and the block 0xC0-0xDF fold by adding 0x20, so 'A' (0x41) becomes 0x61 and 0xC0 becomes
  // 0xE0.
  for (unsigned c = 'A'; c <= 'Z'; ++c) pairs[c] = c + 0x20;
  for (unsigned c = 0xC0; c <= 0xDF; ++c) pairs[c] = c + 0x20;
  for (unsigned c = 0; c < 256; ++c) {
    const auto it = pairs.find(c);
    // Any byte that is not a capital, small letters included, must come back unchanged.
    const unsigned want = it == pairs.end() ? c : it->second;
    EXPECT_EQ(platform::codepage::to_lower(static_cast<unsigned char>(c)), want) << c;
  }
}

} // namespace
