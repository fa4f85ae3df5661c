/*
 * Checks File's reads, writes, opens and seeks on real files in a temporary folder. Without
 * mode_binary, reads turn CR LF into LF and stop at a Ctrl-Z byte, and write_text turns LF into CR
 * LF while counting source bytes. Binary mode passes bytes through unchanged. Failed opens and
 * writes are logged on vorsk.io, and attach takes a handle without owning it.
 */
#include <gtest/gtest.h>

#include "LogTestSupport.h"
#include "platform/headless/faults.h"
#include "vorsk/File.h"

using namespace vorsk;

namespace {
// Reads block by block until read returns 0, the end-of-data signal. A small block makes
// conversions straddle calls.
std::string read_all(File& f, std::uint32_t block) {
  std::string out;
  std::vector<char> buf(block);
  for (;;) {
    std::uint32_t n = f.read(buf.data(), block);
    if (n == 0) break;
    out.append(buf.data(), n);
  }
  return out;
}
} // namespace

TEST(File, TextModeReadsConvertAcrossBlockBoundaries) {
  struct Case {
    std::string disk;
    std::uint32_t block;
    std::string delivered;
  };
  // With block 3, the first read gets "ab\r", and the LF arriving in the next block still joins it
  // into one \n. The Ctrl-Z byte ends the data whatever the block size.
  const Case cases[] = {
      {"ab\r\ncd\r\n", 64, "ab\ncd\n"},
      {"ab\r\ncd", 3, "ab\ncd"}, // the CR ends a block, its LF comes with the next
      {"a\rb", 64, "a\rb"},      // a lone CR stays
      {"ab\r", 64, "ab\r"},      // a CR at the end of the file stays
      {std::string("ab\x1a"
                   "cd"),
       64, "ab"},
      {std::string("ab\x1a"
                   "cd"),
       1, "ab"},
  };
  for (const Case& c : cases) {
    testsupport::TempDir dir;
    dir.write("t.txt", c.disk);
    File f;
    ASSERT_TRUE(f.open(dir.file("t.txt").c_str(), mode_in));
    EXPECT_EQ(read_all(f, c.block), c.delivered) << c.disk;
    EXPECT_EQ(f.read(nullptr, 0), 0u);
  }
}

TEST(File, CtrlZStopsEveryLaterRead) {
  testsupport::TempDir dir;
  dir.write("t.txt", std::string("ab\x1a"
                                 "cd"));
  File f;
  ASSERT_TRUE(f.open(dir.file("t.txt").c_str(), mode_in));
  char buf[16];
  EXPECT_EQ(f.read(buf, sizeof buf), 2u);
  // Once Ctrl-Z is met, later reads keep returning 0, and the bytes after it are never delivered.
  EXPECT_EQ(f.read(buf, sizeof buf), 0u);
  EXPECT_EQ(f.read(buf, sizeof buf), 0u);
}

TEST(File, TextModeWritesCrLfAndCountsSourceBytes) {
  testsupport::TempDir dir;
  File f;
  ASSERT_TRUE(f.open(dir.file("w.txt").c_str(), mode_out | mode_truncate));
  // write_text returns the 3 source bytes although 4 reach the disk, the figure text_size gives.
  // The 5000 newlines likewise become 10000 bytes, so the file holds 4 + 10000.
  EXPECT_EQ(f.write_text("a\nb", 3), 3u);
  EXPECT_EQ(f.text_size("a\nb", 3), 4u);
  std::string big(5000, '\n');
  EXPECT_EQ(f.write_text(big.data(), std::uint32_t(big.size())), 5000u);
  f.close();
  std::string disk = dir.read("w.txt");
  EXPECT_EQ(disk.size(), 4u + 10000u);
  EXPECT_EQ(disk.substr(0, 4), "a\r\nb");

  File bin;
  ASSERT_TRUE(bin.open(dir.file("b.bin").c_str(), mode_out | mode_truncate | mode_binary));
  EXPECT_EQ(bin.write_text("a\nb", 3), 3u);
  bin.close();
  EXPECT_EQ(dir.read("b.bin"), "a\nb");
}

TEST(File, OpenModesAndTheirRefusals) {
  testsupport::TempDir dir;
  std::string p = dir.file("m.bin");
  File f;
  EXPECT_FALSE(f.open(p.c_str(), mode_in));                          // missing
  EXPECT_FALSE(f.open(p.c_str(), mode_out | mode_in | mode_append)); // 25: refused
  ASSERT_TRUE(f.open(p.c_str(), mode_out | mode_truncate | mode_binary));
  EXPECT_FALSE(f.open(p.c_str(), mode_in)); // already open
  EXPECT_TRUE(f.is_open());
  f.write("hello", 5);
  f.close();

  File app;
  ASSERT_TRUE(app.open(p.c_str(), mode_out | mode_append | mode_binary));
  // In append mode, writes land at the end whatever the seek, giving "hello!".
  app.seek(0, File::begin);
  app.write("!", 1);
  app.close();
  EXPECT_EQ(dir.read("m.bin"), "hello!");

  File trunc;
  ASSERT_TRUE(trunc.open(p.c_str(), mode_out | mode_truncate));
  EXPECT_EQ(trunc.size(), 0u);
}

TEST(File, NoReplaceOnlyCreates) {
  testsupport::TempDir dir;
  dir.write("taken.log", "someone's");
  // No existing file is taken, with or without truncate or input, and its contents stay. Only a
  // new name opens.
  for (int mode : {int(mode_out), mode_out | mode_truncate, mode_in | mode_out | mode_truncate}) {
    File f;
    EXPECT_FALSE(f.open(dir.file("taken.log").c_str(), mode | mode_no_replace)) << mode;
    EXPECT_EQ(dir.read("taken.log"), "someone's") << mode;
  }
  File fresh;
  ASSERT_TRUE(fresh.open(dir.file("new.log").c_str(), mode_out | mode_truncate | mode_no_replace));
  fresh.write("mine", 4);
  fresh.close();
  EXPECT_EQ(dir.read("new.log"), "mine");
}

TEST(File, SeekRules) {
  testsupport::TempDir dir;
  dir.write("five", "12345");
  File f;
  ASSERT_TRUE(f.open(dir.file("five").c_str(), mode_in | mode_binary));
  struct Case {
    std::int64_t offset;
    int origin;
    std::int64_t result;
  };
  // seek returns the new position, or -1 if it fails, and a failed seek leaves the position alone.
  // After 2, the refused -1 keeps it there, so current+1 gives 3. Then -5 from the end of five
  // bytes lands on 0, where the read below finds '1'.
  const Case cases[] = {
      {2, File::begin, 2},  {-1, File::begin, -1}, {1, File::current, 3},
      {-10, File::end, -1}, {1, File::end, -1},    {-5, File::end, 0},
      {0, 7, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(f.seek(c.offset, c.origin), c.result) << c.offset << "/" << c.origin;
  char ch;
  EXPECT_EQ(f.read(&ch, 1), 1u);
  EXPECT_EQ(ch, '1');
}

TEST(File, FailuresAreLoggedOnTheIoChannels) {
  testsupport::TempDir dir;
  std::string before = testsupport::default_log_text();
  File f;
  // A failed open for reading logs a warning, and a failed open for writing logs an error.
  EXPECT_FALSE(f.open(dir.file("missing.txt").c_str(), mode_in));
  EXPECT_FALSE(f.open(dir.file("no/such/dir.txt").c_str(), mode_out));
  ASSERT_TRUE(f.open(dir.file("w.bin").c_str(), mode_out | mode_binary));
  // The injected disk-full failure makes write return 0. It leaves the code in last_error and the
  // system's message in the log.
  platform::faults::inject("write_file", 1, platform::files::error_disk_full);
  EXPECT_EQ(f.write("abc", 3), 0u);
  EXPECT_EQ(f.last_error()->code(), platform::files::error_disk_full);
  platform::faults::clear();

  std::string log = testsupport::default_log_text().substr(before.size());
  EXPECT_NE(log.find("[vorsk.io] warning: '" + dir.file("missing.txt") + "' open failed: "),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("[vorsk.io] error: '" + dir.file("no/such/dir.txt") + "' open failed: "),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("[vorsk.io] error: writing failed: There is not enough space on the disk."),
            std::string::npos)
      << log;
}

TEST(File, AttachDoesNotOwn) {
  testsupport::TempDir dir;
  dir.write("a", "x");
  platform::files::Handle h = platform::files::create_file(
      dir.file("a").c_str(), platform::files::access_read, 0, platform::files::open_existing, 0);
  {
    File f;
    EXPECT_FALSE(f.attach(platform::files::invalid_handle, mode_in));
    // attach refuses an invalid handle, and refuses a second one while a handle is attached.
    // Destroying the File leaves the handle open, so its owner can still read from it and close
    // it.
    EXPECT_TRUE(f.attach(h, mode_in | mode_binary));
    EXPECT_FALSE(f.attach(h, mode_in));
  }
  char c;
  std::uint32_t n = 0;
  EXPECT_TRUE(platform::files::read_file(h, &c, 1, &n)); // still open
  EXPECT_TRUE(platform::files::close_handle(h));
}
