#include <gtest/gtest.h>

#include "support/TempDir.h"
#include "vorsk/File.h"
#include "vorsk/FileSystem.h"
#include "platform/files.h"
#include "platform/headless/faults.h"

#include <filesystem>

using namespace vorsk;

TEST(FileSystem, MakeDirectoriesRelativeAndAbsolute) {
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
  EXPECT_TRUE(make_directories_text("./y/../z/f"));
  EXPECT_TRUE(dir.exists("y") && dir.exists("z"));
  dir.write("file", "x");
  EXPECT_FALSE(make_directories("file/sub/f"));
}

TEST(FileSystem, BackupKeepsItsFolderAndSeparator) {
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

TEST(FileSystem, HeldFileGetsANumberedSibling) {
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

TEST(FileSystem, ReadOpenLooksOnlyInItsOwnPlace) {
  testsupport::TempDir dir;
  testsupport::ScopedCurrentDir cd(dir.path());
  dir.write("settings.ini", "x");
  File f;
  EXPECT_FALSE(open_with_fallbacks(f, "settings.ini", mode_in)); // only beside the executable
  EXPECT_TRUE(open_with_fallbacks(f, "./settings.ini", mode_in));
}

TEST(FileSystem, ExistsAndDelete) {
  testsupport::TempDir dir;
  dir.write("f", "x");
  EXPECT_TRUE(file_exists(dir.file("f")));
  EXPECT_TRUE(file_exists(dir.path()));
  EXPECT_FALSE(is_directory(dir.file("f")));
  EXPECT_TRUE(is_directory(dir.path()));
  EXPECT_TRUE(delete_file(dir.file("f")));
  EXPECT_FALSE(file_exists(dir.file("f")));
  EXPECT_FALSE(delete_file(dir.file("f")));
  EXPECT_FALSE(is_directory(dir.file("f")));
}

// The reason goes to the player as it stands: the system's own words.
TEST(FileSystem, UnreadableReasonSaysWhyInTheSystemsWords) {
  testsupport::TempDir dir;
  dir.write("readable", "x");
  dir.write("denied", "x");
  std::filesystem::create_directory(dir.file("folder"));
  platform::faults::inject_under("create_file", dir.file("denied"), platform::files::error_access_denied);
  const struct {
    const char* name;
    const char* reason;
  } cases[] = {
      {"readable", ""},
      {"denied", "Access is denied."},
      {"folder", "Access is denied."},
      {"missing", "The file does not exist."},
  };
  for (const auto& c : cases) EXPECT_EQ(unreadable_reason(dir.file(c.name)), c.reason) << c.name;
  platform::faults::clear();
}
