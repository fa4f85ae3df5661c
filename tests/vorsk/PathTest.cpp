/*
 * Exercises the path helpers: splitting and joining path text, normalizing it, the fixed-capacity
 * FixedPath buffer, creating folder chains, listing folders, opening files with fallbacks, and
 * existence and deletion checks. Tests that touch the disk work inside a fresh TempDir. Some also
 * switch the current directory with ScopedCurrentDir, so that relative paths resolve inside it.
 */
#include <gtest/gtest.h>

#include "support/TempDir.h"
#include "vorsk/File.h"
#include "vorsk/Path.h"

#include <filesystem>

using namespace vorsk;

// Only the last dot starts the extension, so "name.tar.gz" keeps "name.tar" as its base. A dot
// inside a folder name such as "b.c" is never taken as one. A name that starts with a dot, like
// ".log", is all extension. "/x.log" reports a directory whose text is empty, because the root
// separator is not kept.
TEST(Path, SplitAndJoin) {
  struct Case {
    const char* path;
    bool has_dir;
    const char* dir;
    const char* base;
    const char* ext;
  };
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
  // A '/' is added only when the folder text is non-empty and does not already end in a separator.
  // An existing backslash is kept as it is.
  EXPECT_EQ(join_path("a", "b", ".c"), "a/b.c");
  EXPECT_EQ(join_path("a/", "b"), "a/b");
  EXPECT_EQ(join_path("a\\", "b"), "a\\b");
  EXPECT_EQ(join_path("", "b", ".c"), "b.c");
}

// Backslashes become '/', and repeated or trailing separators go. Each ".." removes the name
// before it, and a result left empty becomes ".". A ".." at the root is dropped ("/../x" gives
// "/x"). Leading ".." pieces of a relative path stay, and so does a "./" prefix. "..b" is an
// ordinary name. The roots "/" and "C:/" keep their separator.
TEST(Path, Normalize) {
  struct Case {
    const char* in;
    const char* out;
  };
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

// find_last_of gives 3, the slash in "abc/def.txt". erase(3) leaves "abc", and the two appends
// make "abc//x". A 400-character assign is cut to exactly FixedPath::capacity characters.
TEST(Path, FixedPathOperations) {
  FixedPath p("abc/def.txt");
  EXPECT_EQ(p.find_last_of("/\\"), 3u);
  p.erase(3);
  p.append(2, '/');
  p.append("x");
  EXPECT_STREQ(p.c_str(), "abc//x");
  std::string long_text(400, 'a');
  p.assign(long_text.c_str());
  EXPECT_EQ(p.size(), FixedPath::capacity);
  EXPECT_GT(FixedPath().assign_module_file_name(), 0u);
  FixedPath tmp;
  tmp.assign_temp_path();
  EXPECT_EQ(tmp.c_str()[tmp.size() - 1], '/');
}

// The part after the last separator is taken as a file name, so "b.dat" is not created. A path
// that ends in a separator creates every piece. Folders that already exist still count as success.
// A plain file in the chain makes the call fail.
TEST(Path, MakeDirectoriesRelativeAndAbsolute) {
  testsupport::TempDir dir;
  testsupport::ScopedCurrentDir cd(dir.path());
  EXPECT_TRUE(make_directories("saves/a/b.dat"));
  EXPECT_TRUE(dir.exists("saves/a"));
  EXPECT_FALSE(dir.exists("saves/a/b.dat"));
  EXPECT_TRUE(make_directories("saves\\c\\d\\"));
  EXPECT_TRUE(dir.exists("saves/c/d"));
  EXPECT_TRUE(make_directories("saves/a/b.dat")); // existing folders are fine
  EXPECT_TRUE(make_directories(dir.path() + "/abs/x/"));
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "/abs/x"));
  // ".." is not folded away first, so both "y" and "z" get created.
  EXPECT_TRUE(make_directories_text("./y/../z/f"));
  EXPECT_TRUE(dir.exists("y") && dir.exists("z"));
  dir.write("file", "x");
  EXPECT_FALSE(make_directories("file/sub/f"));
}

// The names are written out of order, but each mode is expected to list them sorted by name.
// Directory mode also lists "." and "..". A pattern that matches nothing yields an iterator that
// already equals end.
TEST(Path, ListingModesAndOrder) {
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
  EXPECT_EQ(it->path(), dir.path() + "/a.xml");
}

// Truncating an existing file first keeps the old contents as "x.prev.log" in the same folder. The
// last check makes sure the separator between folder and name survives.
TEST(Path, BackupKeepsItsFolderAndSeparator) {
  testsupport::TempDir dir;
  std::string logs = dir.file("logs");
  std::filesystem::create_directories(logs);
  dir.write("logs/x.log", "old");
  File f;
  std::string opened;
  ASSERT_TRUE(open_with_fallbacks(f, (logs + "/x.log").c_str(), mode_out | mode_truncate, &opened));
  EXPECT_EQ(opened, logs + "/x.log");
  EXPECT_EQ(dir.read("logs/x.prev.log"), "old");
  EXPECT_FALSE(dir.exists("logsx.prev.log"));
}

// While "x.log" is held open, a second open for writing is given "x_1.log" instead.
TEST(Path, HeldFileGetsANumberedSibling) {
  testsupport::TempDir dir;
  File first, second;
  std::string a, b;
  ASSERT_TRUE(open_with_fallbacks(first, dir.file("x.log").c_str(), mode_out | mode_truncate, &a));
  first.write("first", 5);
  ASSERT_TRUE(open_with_fallbacks(second, dir.file("x.log").c_str(), mode_out | mode_truncate, &b));
  EXPECT_EQ(b, dir.file("x_1.log"));
  first.close();
  EXPECT_EQ(dir.read("x.log"), "first"); // the running writer's file was neither moved nor emptied
}

// A bare relative name is looked up only beside the executable, so the copy in the current folder
// is missed. The "./" prefix points the lookup at the current folder.
TEST(Path, ReadOpenLooksOnlyInItsOwnPlace) {
  testsupport::TempDir dir;
  testsupport::ScopedCurrentDir cd(dir.path());
  dir.write("settings.ini", "x");
  File f;
  EXPECT_FALSE(open_with_fallbacks(f, "settings.ini", mode_in)); // only beside the executable
  EXPECT_TRUE(open_with_fallbacks(f, "./settings.ini", mode_in));
}

// file_exists is true for folders too. delete_file reports false when there is nothing to delete.
TEST(Path, ExistsAndDelete) {
  testsupport::TempDir dir;
  dir.write("f", "x");
  EXPECT_TRUE(file_exists(dir.file("f")));
  EXPECT_TRUE(file_exists(dir.path()));
  EXPECT_TRUE(delete_file(dir.file("f")));
  EXPECT_FALSE(file_exists(dir.file("f")));
  EXPECT_FALSE(delete_file(dir.file("f")));
}
