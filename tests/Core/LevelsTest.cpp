/*
 * Tests Levels, the catalogue built from data/levels-xml inside each test's own folder. Level
 * directories are taken in name order, and those without level_description.xml are skipped.
 * Sub-level files are followed by number, and lookups by index or id throw fixed messages when
 * nothing matches. The failure tests compare the exact text thrown when a sub-level, its graphics
 * file or its frame file does not load, or when a settings value is bad.
 */
#include "Core/Levels.h"

#include "CoreTestSupport.h"

using namespace vorsk::zv::core;
using coretest::thrown_text;

namespace {

class LevelsTest : public coretest::CoreTest {};

// Written in the order 10, 01, 02 but listed by directory name: 01_first, 02_second, 10_third.
// 03_notes has no description and is skipped, while 02_second counts even with no sub-levels.
TEST_F(LevelsTest, LevelsLoadInNameOrderAndSkipDirectoriesWithoutDescription) {
  write_graphics();
  write_level("10_third", "L3", {"s.xml"});
  write_sub_level("10_third", "s.xml", "L3S0");
  write_level("01_first", "L1", {"a.xml", "b.xml"});
  write_sub_level("01_first", "a.xml", "L1S0");
  write_sub_level("01_first", "b.xml", "L1S1");
  write_level("02_second", "L2", {});
  write("data/levels-xml/03_notes/readme.txt", "not a level");

  Levels levels("data/levels-xml");
  ASSERT_EQ(levels.size(), 3u);
  EXPECT_EQ(levels.get(0).id(), "L1");
  EXPECT_EQ(levels.get(1).id(), "L2");
  EXPECT_EQ(levels.get(2).id(), "L3");
  EXPECT_EQ(levels.get(0).sub_level_count(), 2u);
  EXPECT_EQ(levels.get(0).get(1).id(), "L1S1");
  EXPECT_EQ(levels.get(1).sub_level_count(), 0u);
}

TEST_F(LevelsTest, LookupsByIndexAndId) {
  write_graphics();
  write_level("a", "L1", {"s0.xml", "s1.xml"});
  write_sub_level("a", "s0.xml", "X0");
  write_sub_level("a", "s1.xml", "X1");
  write_level("b", "L2", {"s0.xml"});
  write_sub_level("b", "s0.xml", "Y0");
  Levels levels("data/levels-xml");

  SubLevelDescriptor& y0 = levels.sub_level_descriptor("Y0");
  EXPECT_EQ(levels.level_descriptor(y0).id(), "L2");
  EXPECT_EQ(levels.index_of(levels.level_descriptor(y0)), 1u);
  EXPECT_EQ(levels.get(0).index_of(levels.sub_level_descriptor("X1")), 1u);
  // Ids compare byte for byte.
  EXPECT_EQ(thrown_text([&] { levels.sub_level_descriptor("y0"); }),
            "Attempt to take non-existent sub-level");

  // A descriptor not in the catalogue gives one past the end: levels.size() for levels, and 2
  // inside a level that holds two sub-levels.
  LevelDescriptor stranger;
  EXPECT_EQ(levels.index_of(stranger), levels.size());
  EXPECT_EQ(levels.get(0).index_of(SubLevelDescriptor()), 2u);
  EXPECT_EQ(thrown_text([&] { levels.level_descriptor(SubLevelDescriptor()); }),
            "Attempt to take non-existent level");
  EXPECT_EQ(thrown_text([&] { levels.get(2); }), "Attempt to take non-existent level");
  EXPECT_EQ(thrown_text([&] { levels.get(0).get(2); }), "Attempt to take non-existent sub-level");

  // Copies are deep: the copy keeps its sub-levels when the original goes.
  LevelDescriptor copy = levels.get(0);
  // Assigning an empty catalogue over levels drops its levels, and the copy still answers.
  levels = Levels("data/no-such-dir");
  EXPECT_EQ(levels.size(), 0u);
  EXPECT_EQ(copy.get(1).id(), "X1");
}

TEST_F(LevelsTest, SubLevelListEndsAtTheFirstMissingNumber) {
  write_graphics();
  // sub-level0 and sub-level2 are named but sub-level1 is not, so the count stops at 1 and s2.xml
  // is never listed.
  write("data/levels-xml/a/level_description.xml",
        "<zv><level id=\"L\"><sub-levels sub-level0-file=\"s0.xml\" "
        "sub-level2-file=\"s2.xml\"/></level></zv>");
  write_sub_level("a", "s0.xml", "S0");
  write_sub_level("a", "s2.xml", "S2");
  Levels levels("data/levels-xml");
  ASSERT_EQ(levels.size(), 1u);
  EXPECT_EQ(levels.get(0).sub_level_count(), 1u);
}

// The failure names the file that did not load, and why.
TEST_F(LevelsTest, ASubLevelThatDoesNotLoadEndsTheCatalogue) {
  struct Case {
    const char* what;
    const char* graphics_name; // named by the sub-level file
    bool write_sub_level_file;
    bool write_frame;
    const char* failure;
  };
  const Case cases[] = {
      {"missing sub-level file", "g.xml", false, true, "Sub-level file data/levels-xml/a/s.xml not found"},
      {"missing graphics file", "none.xml", true, true,
       "Sub-level file data/levels-xml/a/s.xml: graphics settings file "
       "data/levels-xml/GraphicsSettings/none.xml cannot be read: The file does not exist."},
      {"empty graphics file name", "", true, true,
       "Sub-level file data/levels-xml/a/s.xml: no graphics settings file is named "
       "(data/levels-xml/a/s.xml, section sub-level, attribute graphics_settings)"},
      {"missing frame file", "g.xml", true, false,
       "Sub-level file data/levels-xml/a/s.xml: frame file data/levels-xml/GraphicsSettings/f.xml "
       "cannot be read: The file does not exist. (named in data/levels-xml/GraphicsSettings/g.xml, "
       "section sub-level/settings/frame, attribute file)"},
  };
  for (const Case& c : cases) {
    // Each case builds its own tree in a fresh folder and makes that folder current, so files from
    // one case never reach the next.
    testsupport::TempDir tree;
    testsupport::ScopedCurrentDir cwd(tree.path());
    tree.write("data/levels-xml/a/level_description.xml",
               "<zv><level id=\"L\"><sub-levels sub-level0-file=\"s.xml\"/></level></zv>");
    if (c.write_sub_level_file)
      tree.write("data/levels-xml/a/s.xml",
                 std::string("<zv><sub-level id=\"S\" graphics_settings=\"") + c.graphics_name +
                     "\"/></zv>");
    // g.xml is written in every case; only the sub-level file, its graphics name and f.xml vary.
    tree.write("data/levels-xml/GraphicsSettings/g.xml",
               "<zv><sub-level><settings><frame file=\"f.xml\"/></settings></sub-level></zv>");
    if (c.write_frame) tree.write("data/levels-xml/GraphicsSettings/f.xml", "<zv/>");
    // The lambda only constructs Levels; thrown_text returns the message it throws, and the whole
    // message is compared.
    EXPECT_EQ(thrown_text([] { Levels levels("data/levels-xml"); }), c.failure) << c.what;
  }
}

// A missing directory gives zero levels without throwing. So does a directory holding only
// GraphicsSettings and no level description.
TEST_F(LevelsTest, AMissingOrEmptyDirectoryGivesAnEmptyCatalogue) {
  EXPECT_EQ(Levels("data/levels-xml").size(), 0u);
  write("data/levels-xml/GraphicsSettings/g.xml", "<zv/>");
  EXPECT_EQ(Levels("data/levels-xml").size(), 0u);
}

TEST_F(LevelsTest, ABadSettingsValueEndsTheCatalogueWithItsOwnFailure) {
  write_graphics();
  write_level("a", "L", {"s.xml"});
  // "red" passes and "Red" fails, so colour names are matched with their case, and the message
  // quotes only the failing word.
  write_sub_level("a", "s.xml", "S", "<settings><sequence colors=\"red Red\"/></settings>");
  EXPECT_EQ(thrown_text([] { Levels levels("data/levels-xml"); }),
            "Invalid color 'Red': data/levels-xml/a/s.xml, section sub-level/settings/sequence, "
            "attribute colors");
}

} // namespace
