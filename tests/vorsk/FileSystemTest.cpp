#include <gtest/gtest.h>

#include "support/TempDir.h"
#include "vorsk/File.h"
#include "vorsk/FileSystem.h"
#include "platform/files.h"
#include "platform/headless/faults.h"

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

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

// A folder the system names (the executable's, HOME) may hold a '\': it is
// kept whole, and only the program's own folders below it are made.
TEST(FileSystem, MakeDirectoriesKeepsAFolderWhoseNameHoldsABackslash) {
  testsupport::TempDir dir;
  const std::string run = dir.file("back\\slash run");
  std::filesystem::create_directory(run);
  EXPECT_TRUE(make_directories(run + "/config/Zelvar.cfg.xml"));
  EXPECT_TRUE(make_directories(run + "/saves\\autosave\\"));
  EXPECT_TRUE(std::filesystem::is_directory(run + "/config"));
  EXPECT_TRUE(std::filesystem::is_directory(run + "/saves/autosave"));
  EXPECT_FALSE(dir.exists("back"));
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

// While one instance holds the file, others start and end one after the
// other: each gets a numbered file of its own, and a finished one's numbered
// file is never taken over by the next. The instance that takes the name
// after the holder keeps every finished numbered file once, as it keeps the
// holder's, and leaves the one still written.
TEST(FileSystem, NumberedFilesOutliveTheirWritersAndAreKeptOnce) {
  testsupport::TempDir dir;
  const std::string name = dir.file("x.log");
  File held, running;
  ASSERT_TRUE(open_with_fallbacks(held, name.c_str(), mode_out | mode_truncate));
  held.write("held", 4);
  std::vector<std::string> opened;
  for (const char* text : {"b", "c", "d", "e"}) {
    File f;
    File& writer = *text == 'e' ? running : f;
    std::string path;
    ASSERT_TRUE(open_with_fallbacks(writer, name.c_str(), mode_out | mode_truncate, &path));
    writer.write(text, 1);
    opened.push_back(path);
  }
  EXPECT_EQ(opened, (std::vector<std::string>{dir.file("x_1.log"), dir.file("x_2.log"),
                                               dir.file("x_3.log"), dir.file("x_4.log")}));
  EXPECT_EQ(dir.read("x_1.log") + dir.read("x_2.log") + dir.read("x_3.log"), "bcd");
  dir.write("x_5.log", ""); // made by an instance that never took it

  held.close();
  EXPECT_EQ(dir.read("x.log"), "held");
  File next;
  std::string path;
  ASSERT_TRUE(open_with_fallbacks(next, name.c_str(), mode_out | mode_truncate, &path));
  EXPECT_EQ(path, name);
  EXPECT_EQ(dir.read("x.prev.log"), "held");
  EXPECT_EQ(dir.read("x_1.prev.log") + dir.read("x_2.prev.log") + dir.read("x_3.prev.log"), "bcd");
  for (const char* gone : {"x_1.log", "x_2.log", "x_3.log", "x_5.log", "x_4.prev.log"})
    EXPECT_FALSE(dir.exists(gone)) << gone;
  running.close();
  EXPECT_EQ(dir.read("x_4.log"), "e");
}

// In a folder users share, any of the names around a file may be a link
// planted there to a file of the writer's. A writer that follows no link
// leaves each link and the file behind it alone: it takes a name of its own,
// even where the link in the file's place cannot be moved aside (another
// user's, in a shared folder) and a followed one would be emptied in place.
TEST(FileSystem, AWriterThatFollowsNoLinkLeavesPlantedLinksAndTheirFileAlone) {
  namespace fs = std::filesystem;
  testsupport::TempDir dir, elsewhere;
  elsewhere.write("mine.txt", "the player's own words");
  const std::string mine = elsewhere.file("mine.txt");
  const std::vector<std::string> planted = {"x.log", "x.prev.log", "x_1.log"};
  for (const std::string& name : planted) fs::create_symlink(mine, dir.file(name));
  platform::faults::inject("move_file", 1, platform::files::error_access_denied);
  File f;
  std::string opened;
  const bool open = open_with_fallbacks(f, dir.file("x.log").c_str(),
                                        mode_out | mode_truncate | mode_no_follow, &opened);
  platform::faults::clear();
  ASSERT_TRUE(open);
  ASSERT_EQ(f.write("log", 3), 3u);
  f.close();
  EXPECT_EQ(opened, dir.file("x_2.log"));
  EXPECT_EQ(dir.read("x_2.log"), "log");
  EXPECT_EQ(elsewhere.read("mine.txt"), "the player's own words");
  for (const std::string& name : planted) {
    ASSERT_TRUE(fs::is_symlink(dir.file(name))) << name;
    EXPECT_EQ(fs::read_symlink(dir.file(name)), mine) << name;
  }

  // The file's own name free, the previous run's numbered files are kept
  // aside: a link among them is not one of them and stays.
  fs::remove(dir.file("x.log"));
  dir.write("x.log", "the previous run");
  File next;
  ASSERT_TRUE(open_with_fallbacks(next, dir.file("x.log").c_str(),
                                  mode_out | mode_truncate | mode_no_follow, &opened));
  next.close();
  EXPECT_EQ(opened, dir.file("x.log"));
  EXPECT_EQ(dir.read("x.prev.log"), "the previous run");
  EXPECT_TRUE(fs::is_symlink(dir.file("x_1.log")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir.file("x_1.prev.log"))));
  EXPECT_EQ(elsewhere.read("mine.txt"), "the player's own words");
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

// Links the system gives up on lead to something that is there but cannot be
// read (a save behind them may be all a player has); a link to nothing yet is
// a file still to be made.
TEST(FileSystem, APathWhoseLinksCannotBeFollowedExistsButCannotBeRead) {
  testsupport::TempDir dir;
  dir.write("kept", "x");
  std::string to = "kept";
  for (int n = 1; n <= 50; ++n) {
    const std::string name = "chain" + std::to_string(n);
    ASSERT_EQ(::symlink(to.c_str(), dir.file(name).c_str()), 0);
    to = name;
  }
  ASSERT_EQ(::symlink("loop", dir.file("loop").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", dir.file("dangling").c_str()), 0);
  const std::string unfollowed =
      platform::files::format_message(platform::files::error_cant_resolve_filename);
  const struct {
    const char* name;
    bool exists;
    std::string reason;
  } cases[] = {
      {"chain40", true, ""},
      {"chain41", true, unfollowed},
      {"chain50", true, unfollowed},
      {"loop", true, unfollowed},
      {"loop/below", true, unfollowed},
      {"dangling", false, "The file does not exist."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(file_exists(dir.file(c.name)), c.exists);
    EXPECT_FALSE(is_directory(dir.file(c.name)));
    EXPECT_EQ(unreadable_reason(dir.file(c.name)), c.reason);
  }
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
