// Tweakable constants read back from registered source files.

#include <gtest/gtest.h>

#include "framework/app/ModVal.h"
#include "platform/headless/message_box_script.h"
#include "platform/window.h"
#include "support/TempDir.h"

namespace {

using Kit::ModVal;
using Kit::ModValSite;
using platform::headless::clear_message_box_log;
using platform::headless::message_box_log;

// A parse succeeds only when the digits run straight into ')'. A space, a dot, a stray letter or
// no digits at all make it fail, and hex takes either 0x or 0X.
TEST(ModVal, ParsesIntegersUpToTheClosingBracket) {
  const struct {
    const char* text;
    bool ok;
    int32_t value;
  } cases[] = {
      {"42)", true, 42},
      {"-17)", true, -17},
      {"0x1F)", true, 31},
      {"0XfF)", true, 255},
      {"0x7FFFFFFF)", true, 0x7FFFFFFF},
      {"12", false, 0},
      {"1.5)", false, 0},
      {"4x2)", false, 0},
      {")", false, 0},
      {"-)", false, 0},
      {"12 )", false, 0},
  };
  for (const auto& c : cases) {
    // Starting at -99 shows that a failed parse writes 0 to the output instead of leaving it
    // untouched.
    int32_t out = -99;
    EXPECT_EQ(c.ok, ModVal::ParseInt(c.text, &out)) << c.text;
    EXPECT_EQ(c.value, out) << c.text;
  }
}

// Exponents and a leading plus are rejected. A trailing f is accepted, even straight after the dot
// as in 2.f.
TEST(ModVal, ParsesRealsWithAnOptionalFloatSuffix) {
  const struct {
    const char* text;
    bool ok;
    double value;
  } cases[] = {
      {"1.5)", true, 1.5}, {"-0.25f)", true, -0.25}, {"3)", true, 3.0},
      {"2.f)", true, 2.0}, {"1e3)", false, 0},       {"1.5", false, 0},
      {"+1.5)", false, 0}, {"1.2.3)", false, 0},     {"f)", false, 0},
  };
  for (const auto& c : cases) {
    // The failing cases also expect 0, so a rejected real overwrites the starting -99 as well.
    double out = -99;
    EXPECT_EQ(c.ok, ModVal::ParseDouble(c.text, &out)) << c.text;
    EXPECT_DOUBLE_EQ(c.value, out) << c.text;
  }
}

TEST(ModVal, ReparseWithoutFilesWarnsThatNoneWereParsed) {
  clear_message_box_log();
  ModVal registry;
  // With no site registered there is no file to check, so Reparse returns false and the warning's
  // file list reads none.
  EXPECT_FALSE(registry.Reparse());
  const auto boxes = message_box_log();
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ("MODVAL WARNING!", boxes[0].caption);
  EXPECT_EQ("WARNING: No file changes detected.  Files parsed: \r\n  none", boxes[0].text);
  // Only the icon bits of the box type are compared; the mask removes the other bits.
  EXPECT_EQ(platform::window::mb_iconwarning, boxes[0].type & platform::window::mb_icon_mask);
}

TEST(ModVal, ReparseStoresEachLinesValuesUnderTheirMacroNumber) {
  testsupport::TempDir dir;
  const std::string source = dir.file("Tuning.cpp");
  dir.write("Tuning.cpp",
            "int a = M(7);\r\n"
            "double b = M(2.5f) + M1(0x10) + M9(-3);\r\n"
            "int c = SUM(4) + ANIM(5);\r\n");
  ModVal registry;
  ModValSite site{source.c_str()};
  // Registering updates the site: it marks the site registered and returns the store that will
  // hold its values.
  Kit::ModValStore* store = registry.Register(&site);
  EXPECT_TRUE(site.mRegistered);
  EXPECT_EQ(store, site.mStore);
  registry.mHaveReferenceTime = true; // the file is newer than this
  registry.mReferenceTime = 0;

  clear_message_box_log();
  ASSERT_TRUE(registry.Reparse());
  EXPECT_TRUE(message_box_log().empty());
  EXPECT_TRUE(registry.mFiles[source].mReparsed);
  const auto& plain = (*store)[0];
  ASSERT_EQ(3u, plain.size());
  EXPECT_EQ(7, plain[1].mInt);
  EXPECT_EQ(1, plain[1].mSet);
  EXPECT_DOUBLE_EQ(2.5, plain[2].mDouble);
  // Lines count from 1, so index 0 never holds a line and its set flag stays 0.
  EXPECT_EQ(0, plain[0].mSet);
  EXPECT_EQ(16, (*store)[1].at(2).mInt);
  EXPECT_EQ(-3, (*store)[9].at(2).mInt);
  // "SUM(" and "ANIM(" are not macros: an M preceded by a letter.
  for (int macro = 0; macro < 10; ++macro) EXPECT_LT((*store)[macro].size(), 4u) << macro;

  // Nothing changed since: a warning naming the file, values read again.
  EXPECT_FALSE(registry.Reparse());
  const auto boxes = message_box_log();
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ("WARNING: No file changes detected.  Files parsed: \r\n  " + source, boxes[0].text);
  EXPECT_EQ(7, (*store)[0].at(1).mInt);
}

TEST(ModVal, TwoPlainValuesOnOneLineAreAnError) {
  testsupport::TempDir dir;
  dir.write("Two.cpp", "\nint a = M(1) + M(2);\n");
  const std::string source = dir.file("Two.cpp");
  ModVal registry;
  ModValSite site{source.c_str()};
  registry.Register(&site);
  registry.mHaveReferenceTime = true;
  clear_message_box_log();
  EXPECT_FALSE(registry.Reparse());
  const auto boxes = message_box_log();
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ("MODVAL ERROR", boxes[0].caption);
  // Only the start of the message is checked, through find at position 0; the text continues after
  // "use more".
  EXPECT_EQ(0u, boxes[0].text.find("ERROR in " + source + " on line 2: If you want to use more"));
}

TEST(ModVal, AFileThatCannotBeReadIsAnError) {
  ModVal registry;
  ModValSite site{"/nonexistent/Gone.cpp"};
  registry.Register(&site);
  registry.mHaveReferenceTime = true;
  clear_message_box_log();
  EXPECT_FALSE(registry.Reparse());
  const auto boxes = message_box_log();
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ("MODVAL ERROR!", boxes[0].caption);
  EXPECT_EQ("ERROR: Unable to open /nonexistent/Gone.cpp for reparsing.", boxes[0].text);
}

TEST(ModVal, FileModTimeIsInSecondsSince1970) {
  testsupport::TempDir dir;
  dir.write("a.txt", "x");
  const int32_t now = Kit::GetFileModTime(dir.file("a.txt"));
  EXPECT_GT(now, 1600000000); // after 2020
  // A wildcard pattern resolves to the matching file's time, and a missing file gives 0 instead of
  // an error.
  EXPECT_EQ(now, Kit::GetFileModTime(dir.file("*.txt")));
  EXPECT_EQ(0, Kit::GetFileModTime(dir.file("missing.txt")));
}

} // namespace
