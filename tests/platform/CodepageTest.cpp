#include <gtest/gtest.h>

#include "platform/codepage.h"

#include <map>

namespace {

TEST(Codepage, Cp1251BecomesUtf8) {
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

TEST(Codepage, CapitalsFoldToTheirSmallLettersAndNothingElseChanges) {
  // Every capital of the code page with its small letter.
  std::map<unsigned, unsigned> pairs = {
      {0x80, 0x90}, {0x81, 0x83}, {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8D, 0x9D},
      {0x8E, 0x9E}, {0x8F, 0x9F}, {0xA1, 0xA2}, {0xA3, 0xBC}, {0xA5, 0xB4},
      {0xA8, 0xB8}, {0xAA, 0xBA}, {0xAF, 0xBF}, {0xB2, 0xB3}, {0xBD, 0xBE},
  };
  for (unsigned c = 'A'; c <= 'Z'; ++c) pairs[c] = c + 0x20;
  for (unsigned c = 0xC0; c <= 0xDF; ++c) pairs[c] = c + 0x20;
  for (unsigned c = 0; c < 256; ++c) {
    const auto it = pairs.find(c);
    const unsigned want = it == pairs.end() ? c : it->second;
    EXPECT_EQ(platform::codepage::to_lower(static_cast<unsigned char>(c)), want) << c;
  }
}

} // namespace
