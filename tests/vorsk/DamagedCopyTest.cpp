// Copying a save aside and holding one that cannot be read, when what lies
// in the save's place is no regular file, or reads on past its size.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "support/FileSizeLimit.h"
#include "support/TempDir.h"
#include "vorsk/DamagedCopy.h"

using namespace vorsk;

namespace {

// In a folder of its own, named by relative paths as the game names its saves.
class DamagedFileTest : public ::testing::Test {
protected:
  DamagedFileTest() : cwd_(dir_.path()) {}
  const testsupport::TempDir& dir() const { return dir_; }
  void write(const std::string& name, const std::string& text) const { dir_.write(name, text); }

private:
  testsupport::TempDir dir_;
  testsupport::ScopedCurrentDir cwd_;
};

// A FIFO would hold the copy until a writer came; a device never ends, and
// the copy would fill the disk. Neither is read: both are held as files that
// cannot be read, and no copy is left behind.
TEST_F(DamagedFileTest, WhatIsNoRegularFileIsNeitherReadNorCopied) {
  const testsupport::FileSizeLimit limit(16 << 20);
  const struct {
    const char* what;
    const char* target; // of a link; a FIFO without
  } cases[] = {{"a FIFO", nullptr}, {"a link to /dev/zero", "/dev/zero"},
               {"a link to /dev/urandom", "/dev/urandom"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove("profiles.dat");
    if (c.target == nullptr)
      ASSERT_EQ(::mkfifo("profiles.dat", 0600), 0);
    else
      ASSERT_EQ(::symlink(c.target, "profiles.dat"), 0);
    EXPECT_EQ(hold_if_unreadable("profiles.dat"), "cannot be read: Access is denied.");
    std::string why;
    EXPECT_FALSE(keep_damaged_copy("profiles.dat", &why));
    EXPECT_EQ(why, "Access is denied.");
    EXPECT_FALSE(dir().exists("profiles.dat.damaged"));
    EXPECT_FALSE(dir().exists("profiles.dat.damaged.tmp"));
    EXPECT_EQ(hold_unless_kept_aside("profiles.dat", "damage"),
              "is damaged (damage) and cannot be copied aside: Access is denied.");
  }
}

// The copy holds what the file held when it was opened and no more: the
// system's process files say they hold nothing and read on regardless.
TEST_F(DamagedFileTest, TheCopyStopsAtTheSizeTheFileHadWhenOpened) {
  ASSERT_EQ(::symlink("/proc/self/status", "stats.dat"), 0);
  ASSERT_EQ(std::filesystem::file_size("stats.dat"), 0u);
  ASSERT_TRUE(keep_damaged_copy("stats.dat"));
  EXPECT_EQ(std::filesystem::file_size("stats.dat.damaged"), 0u);

  const std::string bytes(200000, 'x');
  write("saves.dat", bytes);
  ASSERT_TRUE(keep_damaged_copy("saves.dat"));
  EXPECT_EQ(dir().read("saves.dat.damaged"), bytes);
}

} // namespace
