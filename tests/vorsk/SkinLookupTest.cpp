/*
 * Checks the skin lookup through an in-memory skin: the answers for missing entries, attributes
 * keyed separately by path and name, parsing of a leading integer, and the process-wide instance
 * with its scoped guard.
 */
#include "vorsk/SkinLookup.h"

#include <climits>

#include <gtest/gtest.h>

namespace {

using vorsk::MemorySkin;
using vorsk::ScopedSkin;
using vorsk::SkinLookup;

TEST(SkinLookupTest, MissingEntriesAnswerWithoutFailing) {
  MemorySkin skin;
  // Missing text answers with its own path, while missing attributes answer with an empty string
  // or 0.
  EXPECT_EQ(skin.text("menu/bonus_word"), "menu/bonus_word");
  EXPECT_EQ(skin.attribute("menu/trophy-room/medals/combo/norm", "value"), "");
  EXPECT_FALSE(skin.has_attribute("menu/trophy-room/medals/combo/norm", "value"));
  EXPECT_EQ(skin.int_attribute("menu/x", "y"), 0);
}

TEST(SkinLookupTest, AttributesAreKeyedByPathAndName) {
  MemorySkin skin;
  skin.set_attribute("menu/trophy-room/medals/combo/norm", "value", "5;10;20");
  skin.set_text("menu/bonus_word", "BONUS");
  EXPECT_EQ(skin.string_attribute("menu/trophy-room/medals/combo/norm", "value"), "5;10;20");
  EXPECT_TRUE(skin.has_attribute("menu/trophy-room/medals/combo/norm", "value"));
  EXPECT_FALSE(skin.has_attribute("menu/trophy-room/medals/combo/norm", "time"));
  // A path and an attribute name are separate keys, so joining part of the path onto the name does
  // not find the entry.
  EXPECT_FALSE(skin.has_attribute("menu/trophy-room/medals/combo", "norm/@value"));
  EXPECT_EQ(skin.text("menu/bonus_word"), "BONUS");
  // An empty value is still present.
  skin.set_attribute("a", "b", "");
  EXPECT_TRUE(skin.has_attribute("a", "b"));
  skin.erase_attribute("a", "b");
  EXPECT_FALSE(skin.has_attribute("a", "b"));
}

// The leading number is parsed after leading spaces; text that does not start with one gives 0,
// and values beyond `int` clamp to `INT_MAX` or `INT_MIN`.
TEST(SkinLookupTest, IntAttributeReadsTheLeadingNumber) {
  struct Case {
    const char* text;
    int value;
  } cases[] = {
      {"42", 42},
      {"  -7", -7},
      {"12abc", 12},
      {"abc", 0},
      {"", 0},
      {"99999999999999999999", INT_MAX},
      {"-99999999999999999999", INT_MIN},
  };
  MemorySkin skin;
  for (const auto& c : cases) {
    skin.set_attribute("p", "n", c.text);
    EXPECT_EQ(skin.int_attribute("p", "n"), c.value) << c.text;
  }
}

TEST(SkinLookupTest, InstanceIsEmptyUntilInstalledAndRestoredByTheGuard) {
  // `set_instance` returns the skin it replaces, which is put back at the end so other tests see
  // the same instance.
  const SkinLookup* before = SkinLookup::set_instance(nullptr);
  EXPECT_EQ(SkinLookup::instance().text("menu/bonus_word"), "menu/bonus_word");
  {
    MemorySkin skin;
    skin.set_text("menu/bonus_word", "WORD");
    // The guard installs the skin for its scope and restores the previous instance on exit, even
    // when that instance is null.
    ScopedSkin guard(skin);
    EXPECT_EQ(SkinLookup::instance().text("menu/bonus_word"), "WORD");
  }
  EXPECT_EQ(SkinLookup::instance().text("menu/bonus_word"), "menu/bonus_word");
  SkinLookup::set_instance(before);
}

} // namespace
