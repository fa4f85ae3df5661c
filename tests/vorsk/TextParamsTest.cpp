/*
 * Tests that interned names with equal text share one stored copy and sort by unsigned bytes, and
 * that TextParams replaces every occurrence of each placeholder key with its value. Each
 * TextParams case runs the keys in the std::map's sorted order, which decides how replacements
 * chain.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "vorsk/InternedName.h"
#include "vorsk/TextParams.h"

using vorsk::InternedName;
using vorsk::TextParams;

TEST(InternedName, EqualTextsShareOneStoredCopy) {
  std::string built = "%na";
  built += "me%";
  // `c` takes only the first 4 characters of `built`, giving "%nam". `a` and `b` are built
  // differently but return the same pointer, and that pointer is not `built`'s own buffer.
  const InternedName a("%name%"), b(built), c(built.c_str(), 4);
  EXPECT_EQ(a.c_str(), b.c_str());
  EXPECT_NE(a.c_str(), built.c_str());
  EXPECT_STREQ(c.c_str(), "%nam");
  EXPECT_EQ(std::string(a), "%name%");
  // A default-constructed name equals the one made from empty text.
  EXPECT_EQ(InternedName(), InternedName(""));
}

TEST(InternedName, OrdersByUnsignedBytesPrefixFirst) {
  // Each name sorts before the next.
  const std::vector<InternedName> sorted = {InternedName(), "%A%", "%a", "%a%",
                                            "%ab%",         "%b%", "z",  "\xC0"};
  for (std::size_t i = 0; i + 1 < sorted.size(); ++i) {
    EXPECT_TRUE(sorted[i] < sorted[i + 1]) << i;
    EXPECT_FALSE(sorted[i + 1] < sorted[i]) << i;
  }
  EXPECT_FALSE(InternedName("x") < InternedName("x"));
}

TEST(TextParams, ApplyReplacesEveryOccurrence) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> params;
    std::string text, expected;
  };
  const Case cases[] = {
      {"no placeholders", {{"%name%", "Ann"}}, "Hello!", "Hello!"},
      {"three times", {{"%n%", "7"}}, "%n%+%n%=%n%", "7+7=7"},
      {"own placeholder in the value", {{"%name%", "%name%"}}, "Hi %name%!", "Hi %name%!"},
      {"value grows the text",
       {{"%name%", "%name%%name%"}},
       "%name%.%name%",
       "%name%%name%.%name%%name%"},
      {"case-sensitive", {{"%name%", "Ann"}}, "%Name% %name%", "%Name% Ann"},
      {"adjacent placeholders", {{"%a%", "1"}, {"%b%", "2"}}, "%a%%b%%a%", "121"},
      {"missing key stays", {{"%a%", "1"}}, "%a% %missing%", "1 %missing%"},
      {"lone percent", {{"%a%", "1"}}, "100% of %a%", "100% of 1"},
      {"percent before a placeholder", {{"%a%", "1"}}, "%%a%%", "%1%"},
      {"empty value removes", {{"%a%", ""}}, "x%a%y%a%", "xy"},
      // Later keys search what earlier ones inserted, not the other way round.
      {"later key expands earlier value", {{"%a%", "%b%"}, {"%b%", "x"}}, "%a%", "x"},
      {"earlier key ignores later value", {{"%a%", "x"}, {"%b%", "%a%"}}, "%b%", "%a%"},
      // An empty placeholder would match everywhere; it is left out.
      {"empty placeholder", {{"", "!"}, {"%a%", "1"}}, "%a%", "1"},
  };
  for (const Case& c : cases) {
    TextParams params;
    // std::map hands the keys over sorted, so "" is set before "%a%" and "%a%" before "%b%".
    for (const auto& [key, value] : c.params) params.set(key.c_str(), value.c_str());
    std::string text = c.text;
    params.apply(text);
    EXPECT_EQ(text, c.expected) << c.name;
  }
}

TEST(TextParams, SetKeepsTheLastValueAndFormatsNumbers) {
  TextParams params;
  params.set("%name%", "first");
  params.set("%name%", "second");
  params.set_int("%count%", -5);
  // 4294967295 is the largest 32-bit unsigned value. A null value replaces the placeholder with
  // nothing, as the "[]" shows.
  params.set_unsigned("%big%", 4294967295u);
  params.set_int("%zero%", 0);
  params.set("%none%", nullptr);
  std::string text = "%name% %count% %big% %zero% [%none%]";
  params.apply(text);
  EXPECT_EQ(text, "second -5 4294967295 0 []");
}
