// Copying a save aside and holding one that cannot be read, when what lies
// in the save's place is no regular file, or reads on past its size.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/headless/faults.h"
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

// Faults armed by a test end with it.
struct ClearFaults {
  ~ClearFaults() { platform::faults::clear(); }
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

// A read that fails is no end of the file: a copy that did not reach the
// size the file had is no copy. Nothing of it is left, an earlier copy stays
// as it was, and the reason is the system's.
TEST_F(DamagedFileTest, ACopyThatCannotReadTheWholeFileIsNone) {
  const ClearFaults clear_faults;
  std::string bytes(201536, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 + i / 251);
  const std::string io_error =
      platform::files::format_message(platform::files::error_from_errno(EIO));
  const struct {
    std::int64_t bad_spot;
    const char* earlier; // an earlier copy's bytes; null for none
  } cases[] = {{0, nullptr}, {65536, nullptr}, {201535, "an earlier copy"}};
  for (const auto& c : cases) {
    SCOPED_TRACE("a bad spot at " + std::to_string(c.bad_spot));
    std::filesystem::remove("profiles.dat.damaged");
    write("profiles.dat", bytes);
    if (c.earlier != nullptr) write("profiles.dat.damaged", c.earlier);
    platform::faults::inject_bad_spot(dir().file("profiles.dat"), c.bad_spot);
    std::string why;
    EXPECT_FALSE(keep_damaged_copy("profiles.dat", &why));
    EXPECT_EQ(why, io_error.empty() ? "The file cannot be read." : io_error);
    EXPECT_EQ(hold_unless_kept_aside("profiles.dat", "damage"),
              "is damaged (damage) and cannot be copied aside: " + why);
    platform::faults::clear();
    EXPECT_EQ(dir().read("profiles.dat"), bytes);
    if (c.earlier != nullptr)
      EXPECT_EQ(dir().read("profiles.dat.damaged"), c.earlier);
    else
      EXPECT_FALSE(dir().exists("profiles.dat.damaged"));
    for (const char* left : {"profiles.dat.damaged.tmp", "profiles.dat.damaged.2",
                             "profiles.dat.damaged.2.tmp"})
      EXPECT_FALSE(dir().exists(left)) << left;
  }
}

// Each damage gets a copy of its own beside the file (".damaged", then
// ".damaged.2" ...), named to the caller: an earlier copy is never written
// over, whatever holds a name (a link leading nowhere too) is passed by, and a
// file copied again as it was gets no second copy. With every name taken, no
// copy is made at all.
TEST_F(DamagedFileTest, EachCopyTakesAFreeNameAndNoneIsWrittenOver) {
  const struct {
    const char* bytes;
    const char* kept;
    bool link_first; // ".damaged.3" made a link that leads nowhere first
  } copies[] = {
      {"first", "stats.dat.damaged", false},
      {"second", "stats.dat.damaged.2", false},
      {"second", "stats.dat.damaged.2", false}, // the same again
      {"third", "stats.dat.damaged.4", true},
  };
  for (const auto& c : copies) {
    SCOPED_TRACE(c.bytes);
    if (c.link_first) {
      ASSERT_EQ(::symlink("nowhere", "stats.dat.damaged.3"), 0);
    }
    write("stats.dat", c.bytes);
    std::string kept;
    EXPECT_EQ(hold_unless_kept_aside("stats.dat", "damage", &kept), "");
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(dir().read(c.kept), c.bytes);
  }
  EXPECT_EQ(dir().read("stats.dat.damaged"), "first");
  EXPECT_EQ(std::filesystem::read_symlink("stats.dat.damaged.3"), "nowhere");
  EXPECT_FALSE(dir().exists("stats.dat.damaged.5"));

  for (int n = 5; n <= 99; ++n) write("stats.dat.damaged." + std::to_string(n), "taken");
  write("stats.dat", "fourth");
  std::string why, kept;
  EXPECT_FALSE(keep_damaged_copy("stats.dat", &why, &kept));
  EXPECT_EQ(why, "Every name for a copy beside it is taken, up to \"stats.dat.damaged.99\".");
  EXPECT_EQ(kept, "");
  EXPECT_EQ(dir().read("stats.dat.damaged.99"), "taken");
  EXPECT_FALSE(dir().exists("stats.dat.damaged.100"));
  EXPECT_FALSE(dir().exists("stats.dat.damaged.99.tmp"));
}

// A name beside the file that leads to the file itself (a link, a second
// name of it) shows the same bytes but holds no copy: the file is about to be
// written over. The damage gets a copy of its own under the next free name.
TEST_F(DamagedFileTest, TheFileItselfUnderACopysNameIsNoCopy) {
  const struct {
    const char* what;
    const char* first; // what holds "profiles.dat.damaged"
  } cases[] = {
      {"a link to the file", "link"},
      {"a link to a link to it", "chain"},
      {"a second name of the file", "hard"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* name : {"profiles.dat.damaged", "profiles.dat.damaged.2", "other"})
      std::filesystem::remove(name);
    write("profiles.dat", std::string("damaged by ") + c.what);
    const std::string first = c.first;
    if (first == "link") {
      ASSERT_EQ(::symlink("profiles.dat", "profiles.dat.damaged"), 0);
    } else if (first == "chain") {
      ASSERT_EQ(::symlink("profiles.dat", "other"), 0);
      ASSERT_EQ(::symlink("other", "profiles.dat.damaged"), 0);
    } else {
      ASSERT_EQ(::link("profiles.dat", "profiles.dat.damaged"), 0);
    }
    std::string kept;
    EXPECT_EQ(hold_unless_kept_aside("profiles.dat", "damage", &kept), "");
    EXPECT_EQ(kept, "profiles.dat.damaged.2");
    // The file written over, as the save after it does: the copy stays.
    write("profiles.dat", "saved");
    EXPECT_EQ(dir().read("profiles.dat.damaged.2"), std::string("damaged by ") + c.what);
  }
}

} // namespace
