/*
 * Checks the file stream buffer's interplay with the disk. In text mode "\n" is written as "\r\n",
 * and positions count bytes on disk. Relative seeks are refused in text mode, and reading after
 * writing needs a seek. Putback extends before the start of the buffer, the default buffer size is
 * a whole number of pages, and closing a closed buffer returns null.
 */
#include <gtest/gtest.h>

#include <ios>
#include <string>

#include "support/TempDir.h"
#include "vorsk/FileBuf.h"

namespace {

using vorsk::io::BasicFileBuf;
using vorsk::io::FileBuf;
// Short names for the open modes combined in the tests below.
constexpr auto in = std::ios_base::in;
constexpr auto out = std::ios_base::out;
constexpr auto binary = std::ios_base::binary;
constexpr auto trunc = std::ios_base::trunc;

TEST(FileBufs, LineFeedsOnDiskDependOnBinaryMode) {
  testsupport::TempDir dir;
  {
    FileBuf text(dir.file("text.txt"), out | trunc);
    text.sputn("a\nb", 3);
    // Three characters went in, but the "\n" became two bytes on disk, so the position is 4.
    EXPECT_EQ(text.pubseekoff(0, std::ios_base::cur, out), 4);
  }
  {
    FileBuf raw(dir.file("raw.bin"), out | trunc | binary);
    raw.sputn("a\nb", 3);
  }
  EXPECT_EQ(dir.read("text.txt"), "a\r\nb");
  EXPECT_EQ(dir.read("raw.bin"), "a\nb");
}

TEST(FileBufs, ReadingAfterWritingNeedsASeek) {
  testsupport::TempDir dir;
  FileBuf buf(dir.file("both.bin"), in | out | trunc | binary);
  buf.sputn("xyz", 3);
  // After writing, the get area stays empty until a seek, so `sgetc` sees the end.
  EXPECT_EQ(buf.sgetc(), std::char_traits<char>::eof());
  EXPECT_EQ(buf.pubseekpos(0), 0);
  EXPECT_EQ(buf.sbumpc(), 'x');
}

TEST(FileBufs, TextInputTellsPositionsOnDisk) {
  testsupport::TempDir dir;
  dir.write("lines.txt", "a\r\nb\r\n");
  FileBuf buf(dir.file("lines.txt"), in);
  EXPECT_EQ(buf.sbumpc(), 'a');
  EXPECT_EQ(buf.sbumpc(), '\n');
  // 'a' and '\n' came from the three bytes "a\r\n", so the position reported is the disk offset 3.
  EXPECT_EQ(buf.pubseekoff(0, std::ios_base::cur, in), 3);
  EXPECT_EQ(buf.pubseekoff(1, std::ios_base::cur, in), -1); // relative moves only in binary
  EXPECT_EQ(buf.sbumpc(), 'b');

  dir.write("raw.bin", "0123456789");
  FileBuf raw(dir.file("raw.bin"), in | binary);
  EXPECT_EQ(raw.sbumpc(), '0');
  // Binary mode allows relative moves: after reading '0' the position is 1, and adding 4 gives 5.
  EXPECT_EQ(raw.pubseekoff(4, std::ios_base::cur, in), 5);
  EXPECT_EQ(raw.sbumpc(), '5');
  // Of the 10 bytes, 0 through 5 have been consumed, leaving "6789" in the buffer.
  EXPECT_EQ(raw.in_avail(), 4);
}

TEST(FileBufs, PutbackBeforeTheBufferStart) {
  testsupport::TempDir dir;
  dir.write("p.bin", "ab");
  FileBuf buf(dir.file("p.bin"), in | binary);
  EXPECT_EQ(buf.sbumpc(), 'a');
  EXPECT_EQ(buf.sputbackc('a'), 'a');
  EXPECT_EQ(buf.sputbackc('z'), 'z'); // no room left: the putback area takes it
  EXPECT_EQ(buf.sbumpc(), 'z');
  EXPECT_EQ(buf.sbumpc(), 'a');
  EXPECT_EQ(buf.sbumpc(), 'b');
}

TEST(FileBufs, BufferIsWholePagesOfAtLeast4096Bytes) {
  struct Case {
    unsigned page;
    std::size_t size;
  } cases[] = {{65536, 65536}, {1024, 4096}, {4096, 4096}, {3000, 6000}};
  for (const Case& c : cases)
    EXPECT_EQ(BasicFileBuf::default_buffer_size(c.page), c.size) << c.page;
}

TEST(FileBufs, CloseFlushesAndAnswersNoneWhenNotOpen) {
  testsupport::TempDir dir;
  FileBuf buf(dir.file("c.bin"), out | trunc | binary);
  buf.sputn("data", 4);
  // `close` flushes the pending "data" to the file and returns the buffer itself.
  EXPECT_EQ(buf.close(), &buf);
  EXPECT_EQ(dir.read("c.bin"), "data");
  // A second `close` finds nothing open and returns null, while the file name is kept.
  EXPECT_EQ(buf.close(), nullptr);
  EXPECT_EQ(buf.name(), dir.file("c.bin"));
}

} // namespace
