/*
 * Lists temporary directory entries through DirectoryIterator with a glob pattern and a mode
 * selecting directories, files or both. The default-constructed iterator serves as the end.
 */
#include <gtest/gtest.h>

#include "support/TempDir.h"
#include "vorsk/DirectoryIterator.h"

#include <string>
#include <vector>

using namespace vorsk;

TEST(DirectoryIterator, ListingModesAndOrder) {
  testsupport::TempDir dir;
  dir.write("b.xml", "");
  dir.write("a.xml", "");
  dir.write("lvl2/level_description.xml", "");
  dir.write("lvl1/level_description.xml", "");
  auto names = [&](const std::string& pattern, int mode) {
    std::vector<std::string> out;
    DirectoryIterator end;
    for (DirectoryIterator it(pattern, mode); it != end; ++it) out.push_back(it->name);
    return out;
  };
  EXPECT_EQ(names(dir.path() + "/*.*", DirectoryIterator::directories),
            (std::vector<std::string>{".", "..", "lvl1", "lvl2"}));
  EXPECT_EQ(names(dir.path() + "/*.*", DirectoryIterator::files),
            (std::vector<std::string>{"a.xml", "b.xml"}));
  EXPECT_EQ(names(dir.path() + "/*.txt", DirectoryIterator::everything),
            std::vector<std::string>{});
  DirectoryIterator it(dir.path() + "/*.xml", DirectoryIterator::files);
  // path() joins the pattern's directory with the entry's name.
  EXPECT_EQ(it->path(), dir.path() + "/a.xml");
}
