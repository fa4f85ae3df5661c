/*
 * Runs the same split, join, normalize and FixedPath checks as the Path tests, but includes only
 * PathText.h, so these functions can be built and tested without the File and folder-listing code.
 */
#include <gtest/gtest.h>

#include "vorsk/PathText.h"

using namespace vorsk;

TEST(PathText, SplitAndJoin) {
  struct Case {
    const char* path;
    bool has_dir;
    const char* dir;
    const char* base;
    const char* ext;
  };
  // The directory part never includes its trailing separator. The extension starts at the last dot
  // of the final name only.
  const Case cases[] = {
      {"C:/dir/name.tar.gz", true, "C:/dir", "name.tar", ".gz"},
      {"name", false, "", "name", ""},
      {".log", false, "", "", ".log"},
      {"a\\b.c\\d", true, "a\\b.c", "d", ""},
      {"/x.log", true, "", "x", ".log"},
  };
  for (const Case& c : cases) {
    PathPieces p = split_path(c.path);
    EXPECT_EQ(p.has_directory, c.has_dir) << c.path;
    EXPECT_EQ(p.directory, c.dir) << c.path;
    EXPECT_EQ(p.base, c.base) << c.path;
    EXPECT_EQ(p.extension, c.ext) << c.path;
  }
  // join_path adds '/' only between a non-empty folder and a name. A trailing '/' or '\\' that is
  // already there is left alone.
  EXPECT_EQ(join_path("a", "b", ".c"), "a/b.c");
  EXPECT_EQ(join_path("a/", "b"), "a/b");
  EXPECT_EQ(join_path("a\\", "b"), "a\\b");
  EXPECT_EQ(join_path("", "b", ".c"), "b.c");
}

TEST(PathText, Normalize) {
  struct Case {
    const char* in;
    const char* out;
  };
  // ".." cancels the name before it but never climbs above a root or a leading "..". Whatever is
  // left empty becomes ".".
  const Case cases[] = {
      {"A/B/../C//D/", "A/C/D"},
      {"A\\B\\..\\C\\\\D\\", "A/C/D"},
      {"a/b/../../c", "c"},
      {"a/..", "."},
      {"/../x", "/x"},
      {"../../x", "../../x"},
      {"./../x", "./../x"},
      {"a/..b/c", "a/..b/c"},
      {"/", "/"},
      {"C:/", "C:/"},
      {"C:/a/../b", "C:/b"},
      {"", "."},
  };
  for (const Case& c : cases) {
    std::string s = c.in;
    normalize_path(s);
    EXPECT_EQ(s, c.out) << c.in;
  }
}

TEST(PathText, FixedPathOperations) {
  FixedPath p("abc/def.txt");
  EXPECT_EQ(p.find_last_of("/\\"), 3u);
  p.erase(3);
  p.append(2, '/');
  p.append("x");
  EXPECT_STREQ(p.c_str(), "abc//x");
  // 400 characters are more than FixedPath holds, so assign truncates to capacity.
  std::string long_text(400, 'a');
  p.assign(long_text.c_str());
  EXPECT_EQ(p.size(), FixedPath::capacity);
  EXPECT_GT(FixedPath().assign_module_file_name(), 0u);
  FixedPath tmp;
  tmp.assign_temp_path();
  EXPECT_EQ(tmp.c_str()[tmp.size() - 1], '/');
}
