#include <gtest/gtest.h>

#include "platform/crt.h"
#include "platform/files.h"
#include "platform/headless/clock_control.h"
#include "platform/headless/faults.h"
#include "platform/time.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace platform;

TEST(Crt, RandIsTheClassicGeneratorInItsRange) {
  crt::srand(1);
  EXPECT_EQ(crt::rand(), 41);
  EXPECT_EQ(crt::rand(), 18467);
  EXPECT_EQ(crt::rand(), 6334);
  crt::srand(12345);
  for (int i = 0; i < 10000; ++i) {
    int r = crt::rand();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, crt::rand_max);
  }
}

TEST(Crt, SplitPathKeepsSeparatorsAndRoot) {
  struct Case {
    const char* path;
    const char* drive;
    const char* dir;
    const char* fname;
    const char* ext;
  };
  const Case cases[] = {
      {"C:\\dir\\name.tar.gz", "C:", "\\dir\\", "name.tar", ".gz"},
      {"/abs/dir/file", "", "/abs/dir/", "file", ""},
      {"saves/a/b.dat", "", "saves/a/", "b", ".dat"},
      {"name", "", "", "name", ""},
      {".log", "", "", "", ".log"},
      {"dir/", "", "dir/", "", ""},
  };
  for (const Case& c : cases) {
    crt::PathParts p = crt::splitpath(c.path);
    EXPECT_EQ(p.drive, c.drive) << c.path;
    EXPECT_EQ(p.dir, c.dir) << c.path;
    EXPECT_EQ(p.fname, c.fname) << c.path;
    EXPECT_EQ(p.ext, c.ext) << c.path;
  }
}

TEST(Crt, WildcardsFollowWin32Rules) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"*.*", "README", true},
      {"*.*", "a.b.c", true},
      {"*.xml", "Level.XML", true},
      {"*.xml", "level.xml.bak", false},
      {"level?.xml", "level1.xml", true},
      {"level?.xml", "level10.xml", false},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYY", false},
      {"name.*", "name", true},
      {"*", "", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(crt::wildcard_match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(Crt, ListingIsSortedAndIncludesDotEntries) {
  testsupport::TempDir dir;
  dir.write("b.txt", "1");
  dir.write("A.txt", "1");
  dir.write("c.dat", "1");
  dir.write("sub/x.txt", "1");
  std::vector<std::string> names;
  for (const crt::FindData& d : crt::list_directory(dir.path() + "/*.*")) names.push_back(d.name);
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "A.txt", "b.txt", "c.dat", "sub"}));

  crt::FindData d;
  std::intptr_t h = crt::findfirst((dir.path() + "\\*.TXT").c_str(), &d);
  ASSERT_NE(h, -1);
  EXPECT_EQ(d.name, "A.txt");
  ASSERT_EQ(crt::findnext(h, &d), 0);
  EXPECT_EQ(d.name, "b.txt");
  EXPECT_EQ(crt::findnext(h, &d), -1);
  EXPECT_EQ(crt::findclose(h), 0);
  EXPECT_EQ(crt::findfirst((dir.path() + "/*.none").c_str(), &d), -1);
}

TEST(Crt, TextModeDropsCrBeforeLfAndStopsAtCtrlZ) {
  EXPECT_EQ(crt::text_mode("a\r\nb\rc\r\n"), "a\nb\rc\n");
  EXPECT_EQ(crt::text_mode(std::string("ab\x1a"
                                       "cd")),
            "ab");
}

TEST(Crt, FopenResolvesNamesLikeEveryOtherOpen) {
  testsupport::TempDir dir;
  dir.write("Images/Ball.PNG", "png");
  std::FILE* read = crt::fopen(dir.path() + "\\images\\ball.png", "rb");
  ASSERT_NE(read, nullptr);
  char bytes[4] = {};
  EXPECT_EQ(std::fread(bytes, 1, 4, read), 3u);
  EXPECT_STREQ(bytes, "png");
  std::fclose(read);
  // A new file lands in the existing folder, spelt as it is on disk.
  std::FILE* written = crt::fopen(dir.path() + "/IMAGES/shot.png", "wb");
  ASSERT_NE(written, nullptr);
  std::fclose(written);
  EXPECT_TRUE(dir.exists("Images/shot.png"));
}

TEST(Files, NormalizerFindsComponentsCaseInsensitively) {
  testsupport::TempDir dir;
  dir.write("Data/Music/playlist.txt", "x");
  EXPECT_EQ(files::normalize(dir.path() + "\\data\\music\\PLAYLIST.TXT"),
            dir.path() + "/Data/Music/playlist.txt");
  // A missing tail keeps its spelling; the existing part is resolved.
  EXPECT_EQ(files::normalize(dir.path() + "/DATA/new/file.bin"), dir.path() + "/Data/new/file.bin");
}

// A folder the system names (the executable's, HOME, XDG's) may hold a '\':
// what exists as written is used as it is; only the names after it, the
// program's own, have '\' for '/' and are matched whatever their case.
TEST(Files, NormalizerKeepsWhatExistsAsWrittenAndResolvesTheRest) {
  testsupport::TempDir dir;
  const std::string run = dir.path() + "/back\\slash run";
  dir.write("back\\slash run/config/Zelvar.cfg.xml", "x");
  dir.write("back\\slash run/data/Music/playlist.txt", "x");
  dir.write("back\\slash run/odd\\name.txt", "x");
  const struct {
    std::string given, used;
  } cases[] = {
      {run + "/config/Zelvar.cfg.xml", run + "/config/Zelvar.cfg.xml"},
      {run + "/CONFIG/zelvar.CFG.xml", run + "/config/Zelvar.cfg.xml"},
      {run + "/data\\music\\PLAYLIST.TXT", run + "/data/Music/playlist.txt"},
      {run + "/saves/profiles.dat", run + "/saves/profiles.dat"},
      {run + "/saves\\autosave\\1", run + "/saves/autosave/1"},
      {run, run},
      {run + "/", run + "/"},
      {run + "/odd\\name.txt", run + "/odd\\name.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(files::normalize(c.given), c.used) << c.given;
  // Relative to the current folder alike.
  testsupport::ScopedCurrentDir here(run);
  EXPECT_EQ(files::normalize("Data\\music\\playlist.TXT"), "data/Music/playlist.txt");
  EXPECT_EQ(files::normalize("odd\\name.txt"), "odd\\name.txt");
}

TEST(Files, WritersExcludeEachOther) {
  testsupport::TempDir dir;
  std::string path = dir.file("x.bin");
  files::Handle a = files::create_file(path.c_str(), files::access_write, files::share_read,
                                       files::create_always, 0);
  ASSERT_NE(a, files::invalid_handle);
  files::Handle b = files::create_file(path.c_str(), files::access_write, files::share_read,
                                       files::open_always, 0);
  EXPECT_EQ(b, files::invalid_handle);
  EXPECT_EQ(files::last_error(), files::error_sharing_violation);
  files::Handle r =
      files::create_file(path.c_str(), files::access_read, files::share_read | files::share_write,
                         files::open_existing, 0);
  EXPECT_NE(r, files::invalid_handle);
  files::close_handle(r);
  files::close_handle(a);
}

TEST(Files, ErrorsCarryWin32Codes) {
  testsupport::TempDir dir;
  EXPECT_EQ(files::create_file(dir.file("missing").c_str(), files::access_read, 0,
                               files::open_existing, 0),
            files::invalid_handle);
  EXPECT_EQ(files::last_error(), files::error_file_not_found);
  EXPECT_FALSE(files::format_message(files::error_file_not_found).empty());
  EXPECT_TRUE(files::format_message(99999).empty());
  EXPECT_EQ(files::get_file_attributes(dir.file("missing").c_str()),
            files::invalid_file_attributes);
}

// What a file call can fail with is told in its own words: a failed save
// names the cause the system gave.
TEST(Files, EachSystemErrorIsToldInItsOwnWords) {
  // Every number the file calls (open, read, write, fsync, lseek, ftruncate,
  // stat, rename, link, symlink, readlink, unlink, mkdir, rmdir, opendir,
  // flock and fcntl's locks) may fail with on Linux, with the gist of what it
  // means: its words say it, and no other number's words do.
  const std::map<int, std::string> gist = {
      {EACCES, "denied"},
      {EAGAIN, "in use"},
      {EBADF, "handle"},
      {EBUSY, "busy"},
      {EDEADLK, "deadlock"},
      {EDQUOT, "space"},
      {EEXIST, "already exists"},
      {EFAULT, "memory it cannot reach"},
      {EFBIG, "largest size"},
      {EINTR, "interrupted"},
      {EINVAL, "incorrect"},
      {EIO, "I/O"},
      {EISDIR, "denied"},
      {ELOOP, "too many links"},
      {EMFILE, "Too many files"},
      {EMLINK, "as many links"},
      {ENAMETOOLONG, "name is too long"},
      {ENFILE, "Too many files"},
      {ENOBUFS, "enough memory"},
      {ENODEV, "device does not exist"},
      {ENOENT, "file does not exist"},
      {ENOLCK, "cannot be locked"},
      {ENOMEDIUM, "no medium"},
      {ENOMEM, "enough memory"},
      {ENOSPC, "space"},
      {ENOTDIR, "path does not exist"},
      {ENOTEMPTY, "not empty"},
      {ENOTSUP, "not support"},
      {ENXIO, "device does not exist"},
      {EOPNOTSUPP, "not support"},
      {EOVERFLOW, "too large"},
      {EPERM, "denied"},
      {EPIPE, "pipe has been closed"},
      {EROFS, "write-protected"},
      {ESPIPE, "cannot be moved on a pipe"},
      {ESTALE, "file server"},
      {ETIMEDOUT, "timed out"},
      {ETXTBSY, "in use"},
      {EWOULDBLOCK, "in use"},
      {EXDEV, "another disk"},
  };
  // Numbers told alike on purpose, each for its reason.
  const std::vector<std::set<int>> told_alike = {
      // A quota is the player's share of the disk: to the player, a full disk.
      {ENOSPC, EDQUOT},
      // The process's limit or the system's: too many files open either way.
      {EMFILE, ENFILE},
      // Refused, whoever refuses; a folder is no file to open for writing.
      {EACCES, EPERM, EISDIR},
      // Memory ran out, whichever memory.
      {ENOMEM, ENOBUFS},
      // No device behind the name.
      {ENODEV, ENXIO},
      // Another holds the file: its lock, its lease, a program running from it.
      {EAGAIN, EWOULDBLOCK, ETXTBSY},
      // Two names of one refusal.
      {EOPNOTSUPP, ENOTSUP},
  };
  const auto text_of = [](int err) { return files::format_message(files::error_from_errno(err)); };
  const auto alike = [&](int a, int b) {
    return a == b || std::any_of(told_alike.begin(), told_alike.end(), [&](const std::set<int>& s) {
             return s.count(a) != 0 && s.count(b) != 0;
           });
  };

  for (const auto& [err, words] : gist) {
    const std::string text = text_of(err);
    EXPECT_NE(text.find(words), std::string::npos)
        << std::strerror(err) << " is told as \"" << text << "\", which does not say " << words;
    for (const auto& [other, other_words] : gist) {
      if (alike(err, other)) {
        EXPECT_EQ(text, text_of(other)) << std::strerror(err) << " and " << std::strerror(other);
      } else {
        EXPECT_EQ(text_of(other).find(words), std::string::npos)
            << std::strerror(other) << " is told as \"" << text_of(other) << "\", which says "
            << words << " as " << std::strerror(err) << " does";
      }
    }
  }

  // No file call gives the rest: each is told in the system's words, with its number.
  for (int err = 1; err < 256; ++err) {
    if (gist.count(err) != 0) continue;
    const std::string text = text_of(err);
    EXPECT_NE(text.find(std::strerror(err)), std::string::npos) << err << ": " << text;
    EXPECT_NE(text.find(std::to_string(err)), std::string::npos) << err << ": " << text;
  }
}

TEST(Files, InjectedFaultHitsTheNthCall) {
  testsupport::TempDir dir;
  faults::inject("create_file", 2, files::error_disk_full);
  std::string p = dir.file("f");
  files::Handle first =
      files::create_file(p.c_str(), files::access_write, 0, files::create_always, 0);
  EXPECT_NE(first, files::invalid_handle);
  files::close_handle(first);
  EXPECT_EQ(files::create_file(p.c_str(), files::access_write, 0, files::create_always, 0),
            files::invalid_handle);
  EXPECT_EQ(files::last_error(), files::error_disk_full);
  files::Handle third =
      files::create_file(p.c_str(), files::access_write, 0, files::create_always, 0);
  EXPECT_NE(third, files::invalid_handle);
  files::close_handle(third);
  faults::clear();
}

TEST(Files, FileTimesCountFrom1601) {
  EXPECT_EQ(files::file_time_from_unix(0), 116444736000000000ULL);
  EXPECT_EQ(files::unix_from_file_time(files::file_time_from_unix(1700000000)), 1700000000);
}

TEST(Time, HeadlessClockIsVirtual) {
  headless::set_virtual_clock_ns(0);
  EXPECT_EQ(time::tick_count(), 0u);
  time::sleep_ms(250);
  EXPECT_EQ(time::tick_count(), 250u);
  EXPECT_EQ(time::performance_counter(), 250000000);
  EXPECT_EQ(time::performance_frequency(), 1000000000);
  // The tick count wraps at 32 bits like the system's.
  headless::set_virtual_clock_ns((std::uint64_t(1) << 32) * 1000000ULL + 5000000ULL);
  EXPECT_EQ(time::tick_count(), 5u);
}

TEST(Files, DeletingALinkLeavesItsTarget) {
  testsupport::TempDir dir;
  dir.write("target/keep.txt", "x");
  ASSERT_EQ(::symlink(dir.file("target").c_str(), dir.file("link").c_str()), 0);
  EXPECT_FALSE(files::delete_file(dir.file("target").c_str())); // a folder is not a file
  EXPECT_TRUE(files::delete_file(dir.file("link").c_str()));
  EXPECT_TRUE(dir.exists("target/keep.txt"));
  EXPECT_FALSE(dir.exists("link"));
}

// A FIFO would hold its reader (or its writer) until the other end comes, a
// device such as /dev/zero would never end: every open refuses what is not a
// regular file at once, whichever way it opens. A link counts as what it
// reaches, so a link to a regular file opens as the file.
TEST(Files, OnlyARegularFileOpensAndNothingWaits) {
  testsupport::TempDir dir;
  dir.write("file.txt", "text");
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("/dev/zero", dir.file("zero").c_str()), 0);
  ASSERT_EQ(::symlink(dir.file("file.txt").c_str(), dir.file("link").c_str()), 0);
  ASSERT_EQ(::symlink(dir.file("fifo").c_str(), dir.file("link-to-fifo").c_str()), 0);
  ASSERT_EQ(::mkdir(dir.file("folder").c_str(), 0700), 0);
  // Bound by its name inside the folder: the folder's path may be longer
  // than a socket address holds.
  const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
  {
    testsupport::ScopedCurrentDir inside(dir.path());
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, "socket");
    ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  }
  const struct {
    const char* name;
    bool opens;
  } cases[] = {{"file.txt", true}, {"link", true},    {"fifo", false},  {"link-to-fifo", false},
               {"zero", false},    {"folder", false}, {"socket", false}};
  const struct {
    unsigned access, creation;
  } opens[] = {{files::access_read, files::open_existing},
               {files::access_write, files::open_always},
               {files::access_read | files::access_write, files::open_existing}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file(c.name);
    for (const auto& o : opens) {
      SCOPED_TRACE(o.access);
      const files::Handle h = files::create_file(path.c_str(), o.access, files::share_read,
                                                 o.creation, files::attribute_normal);
      EXPECT_EQ(h != files::invalid_handle, c.opens);
      if (h != files::invalid_handle) {
        files::close_handle(h);
      } else {
        EXPECT_EQ(files::last_error(), files::error_access_denied);
      }
    }
    // The C library's readers too.
    std::FILE* read = crt::fopen(path, "rb");
    EXPECT_EQ(read != nullptr, c.opens);
    if (read != nullptr) {
      char bytes[8] = {};
      EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, read), 4u);
      std::fclose(read);
    } else {
      EXPECT_EQ(files::last_error(), files::error_access_denied);
      EXPECT_EQ(errno, EACCES);
    }
    std::string whole;
    EXPECT_EQ(crt::read_binary_file(path, whole), c.opens);
  }
  ::close(listening);
  EXPECT_EQ(dir.read("file.txt"), "text");
  struct stat st {};
  ASSERT_EQ(::lstat(dir.file("fifo").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A file of the C library opened to write goes by the same rule as every
// other open: a FIFO nobody reads would hold the writer for good, one
// somebody reads (or a device) would take what was meant for a file. Each
// mode is refused there at once, and means on a file what it always means.
TEST(Crt, EveryFopenModeOpensARegularFileOnly) {
  testsupport::TempDir dir;
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(dir.file("read-fifo").c_str(), 0600), 0);
  ASSERT_EQ(::symlink(dir.file("fifo").c_str(), dir.file("link-to-fifo").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/null", dir.file("null").c_str()), 0);
  ASSERT_EQ(::mkdir(dir.file("folder").c_str(), 0700), 0);
  // A FIFO somebody reads: a writer would open it at once, and write into it.
  const int reader = ::open(dir.file("read-fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const struct {
    const char* mode;
    const char* after; // what a file holding "old" holds once "new" is written; null: not opened
  } modes[] = {{"r", "old"},      {"rb", "old"},    {"r+", "new"},  {"r+b", "new"},
               {"w", "new"},      {"wb", "new"},    {"w+b", "new"}, {"a", "oldnew"},
               {"ab", "oldnew"},  {"a+", "oldnew"}, {"wx", nullptr}};
  for (const auto& m : modes) {
    SCOPED_TRACE(m.mode);
    for (const char* place : {"fifo", "read-fifo", "link-to-fifo", "null", "folder"}) {
      SCOPED_TRACE(place);
      files::set_last_error(files::error_success);
      std::FILE* file = crt::fopen(dir.file(place), m.mode);
      EXPECT_EQ(file, nullptr);
      if (file != nullptr) {
        std::fclose(file);
      } else if (std::strchr(m.mode, 'x') == nullptr) {
        EXPECT_EQ(files::last_error(), files::error_access_denied);
      }
    }
    dir.write("file.txt", "old");
    std::FILE* file = crt::fopen(dir.file("file.txt"), m.mode);
    ASSERT_EQ(file != nullptr, m.after != nullptr);
    if (file == nullptr) {
      EXPECT_EQ(files::last_error(), files::error_already_exists);
      continue;
    }
    if (m.mode[0] != 'r' || std::strchr(m.mode, '+') != nullptr)
      EXPECT_EQ(std::fwrite("new", 1, 3, file), 3u);
    EXPECT_EQ(std::fclose(file), 0);
    EXPECT_EQ(dir.read("file.txt"), m.after);
  }
  ::close(reader);
  struct stat st {};
  for (const char* fifo : {"fifo", "read-fifo"}) {
    ASSERT_EQ(::lstat(dir.file(fifo).c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << fifo;
  }
  // A new file is made by the modes that make one.
  for (const char* mode : {"w", "a", "wx"}) {
    const std::string name = std::string("new-") + mode;
    std::FILE* made = crt::fopen(dir.file(name), mode);
    ASSERT_NE(made, nullptr) << mode;
    std::fclose(made);
    EXPECT_TRUE(dir.exists(name)) << mode;
  }
  EXPECT_EQ(crt::fopen(dir.file("missing"), "r+"), nullptr);
  EXPECT_EQ(files::last_error(), files::error_file_not_found);
}

// A file the game replaces may be a link into another folder (kept in step
// with another machine, say): the file it leads to gets the new text, written
// beside it so that the rename stays on its disk, and the link stays.
TEST(Files, AFileReplacedThroughALinkIsTheFileItLeadsTo) {
  testsupport::TempDir dir;
  dir.write("elsewhere/linked.dat", "old");
  dir.write("saves/plain.dat", "old");
  const struct {
    const char* name;  // in saves/
    const char* link;  // what the link holds; null for a plain file
    const char* lands; // the file that holds the new text
  } cases[] = {
      {"plain.dat", nullptr, "saves/plain.dat"},
      {"absolute.dat", "@/elsewhere/linked.dat", "elsewhere/linked.dat"},
      {"relative.dat", "../elsewhere/linked.dat", "elsewhere/linked.dat"},
      {"chain.dat", "absolute.dat", "elsewhere/linked.dat"},
      {"first-save.dat", "../elsewhere/not-yet.dat", "elsewhere/not-yet.dat"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file(std::string("saves/") + c.name);
    if (c.link != nullptr) {
      const std::string to = c.link[0] == '@' ? dir.path() + (c.link + 1) : c.link;
      ASSERT_EQ(::symlink(to.c_str(), path.c_str()), 0);
    }
    const std::string text = std::string("new for ") + c.name;
    const std::string written = files::temporary_beside(path);
    struct stat beside {}, lands {};
    ASSERT_EQ(::stat(written.substr(0, written.rfind('/')).c_str(), &beside), 0) << written;
    ASSERT_EQ(::stat(dir.file(c.lands).substr(0, dir.file(c.lands).rfind('/')).c_str(), &lands), 0);
    EXPECT_TRUE(beside.st_dev == lands.st_dev && beside.st_ino == lands.st_ino)
        << "not written beside the file itself: " << written;
    const files::Handle h = files::create_file(written.c_str(), files::access_write, 0,
                                               files::create_always, files::attribute_normal);
    ASSERT_NE(h, files::invalid_handle);
    EXPECT_TRUE(files::write_file(h, text.data(), std::uint32_t(text.size()), nullptr));
    files::close_handle(h);
    ASSERT_TRUE(files::replace_file(written.c_str(), path.c_str()));
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_EQ(S_ISLNK(st.st_mode), c.link != nullptr);
    EXPECT_EQ(dir.read(c.lands), text);
    EXPECT_FALSE(::access(written.c_str(), F_OK) == 0) << "left behind: " << written;
  }
  EXPECT_FALSE(dir.exists("saves/absolute.dat.tmp"));
  EXPECT_FALSE(dir.exists("saves/chain.dat.tmp"));
}

// A link the system cannot follow to its end (a loop, a chain of more links
// than it follows) leads to no file anyone can read: nothing replaces it, and
// the file at the end of an overlong chain is left as it is. A chain of as
// many links as the system follows still leads to its file.
TEST(Files, ALinkThatCannotBeFollowedToItsEndIsNeverReplaced) {
  const struct {
    const char* what;
    int chain;    // links from the save to the file; 0 for a loop
    bool follows; // whether the system opens the save
  } cases[] = {
      {"a loop of two links", 0, false},
      {"as many links as the system follows", 40, true},
      {"one link more", 41, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir dir;
    const std::string save = dir.file("saves/save.dat");
    dir.write("saves/kept", "old");
    std::vector<std::pair<std::string, std::string>> links; // name → what it holds
    if (c.chain == 0) {
      links = {{dir.file("saves/other"), "save.dat"}, {save, "other"}};
    } else {
      std::string to = "kept";
      for (int n = 1; n < c.chain; ++n) {
        links.emplace_back(dir.file("saves/link" + std::to_string(n)), to);
        to = "link" + std::to_string(n);
      }
      links.emplace_back(save, to);
    }
    for (const auto& link : links) ASSERT_EQ(::symlink(link.second.c_str(), link.first.c_str()), 0);
    ASSERT_EQ(::access(save.c_str(), R_OK) == 0, c.follows) << "not what the system follows";

    const std::string written = files::temporary_beside(save);
    EXPECT_EQ(written, c.follows ? dir.file("saves/kept.tmp") : save + ".tmp");
    const files::Handle h = files::create_file(written.c_str(), files::access_write, 0,
                                               files::create_always, files::attribute_normal);
    ASSERT_NE(h, files::invalid_handle);
    EXPECT_TRUE(files::write_file(h, "new", 3, nullptr));
    files::close_handle(h);
    EXPECT_EQ(files::replace_file(written.c_str(), save.c_str()), c.follows);
    if (!c.follows) {
      EXPECT_EQ(files::last_error(), files::error_cant_resolve_filename);
      EXPECT_EQ(dir.read("saves/save.dat.tmp"), "new") << "left for the writer to remove";
    }
    for (const auto& link : links) {
      char text[256] = {};
      EXPECT_EQ(::readlink(link.first.c_str(), text, sizeof text - 1), ssize_t(link.second.size()))
          << link.first;
      EXPECT_EQ(text, link.second);
    }
    EXPECT_EQ(dir.read("saves/kept"), c.follows ? "new" : "old");
  }
}
