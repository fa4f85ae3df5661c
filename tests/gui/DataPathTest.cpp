/*
 * Tests data_path_normalize and data_path_join. Normalising lower-cases the path, turns
 * backslashes into slashes, resolves ".." steps and adds a trailing slash. Joining puts a name
 * after the folder given to set_data_path, normalised the same way.
 */
#include <gtest/gtest.h>

#include <string>

#include "gui/DataPath.h"
#include "support/TempDir.h"
#include "vorsk/PathText.h"

namespace {

using vorsk::zv::gui::data_path_join;
using vorsk::zv::gui::data_path_normalize;
using vorsk::zv::gui::set_data_path;

TEST(DataPathTest, NormalisesAsTheDataFolder) {
  testsupport::TempDir dir;
  dir.write("Game/Sub/.keep", "");
  // Running from Game/Sub gives paths that start with "." or ".." a known folder to resolve
  // against.
  testsupport::ScopedCurrentDir cwd(dir.file("Game/Sub"));
  vorsk::FixedPath current;
  current.assign_current_directory();
  const std::string here = vorsk::to_lower(current.str());
  // parent is the lower-cased current folder without its last part, the base expected for
  // "../data/".
  const std::string parent = here.substr(0, here.rfind('/'));
  struct Case {
    std::string in, out;
  };
  // An empty path stays empty, "a/b/../../" becomes "./" rather than empty, and "..x" is an
  // ordinary name rather than a parent step.
  const Case cases[] = {
      {"", ""},
      {"Data/", "data/"},
      {"Data", "data/"},
      {".\\Data", here + "/./data/"},
      {"c:/game/data/../music/", "c:/game/music/"},
      {"C:\\Game\\Data\\..\\Music", "c:/game/music/"},
      {"a/../b", "b/"},
      {"a/b/../../", "./"},
      {"../data/", parent + "/data/"},
      {"a/..x/b", "a/..x/b/"},
  };
  for (const Case& c : cases) EXPECT_EQ(data_path_normalize(c.in), c.out) << c.in;
}

TEST(DataPathTest, JoinsNamesToTheSetFolder) {
  set_data_path("Levels\\Data");
  EXPECT_EQ(data_path_join("ways/a.way"), "levels/data/ways/a.way");
  set_data_path("a/b/../../");
  EXPECT_EQ(data_path_join("ways/a.way"), "./ways/a.way");
  // Sets the folder back to "data/" so later tests do not inherit "./".
  set_data_path("data/");
}

} // namespace
