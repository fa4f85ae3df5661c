#include <gtest/gtest.h>

#include "platform/codepage.h"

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

} // namespace
