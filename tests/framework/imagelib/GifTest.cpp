/*
 * Tests ImageLib::ReadGif on GIF byte strings assembled by the test-support writer, each written
 * to a temporary file and read back. Decoded pixels are compared as 32-bit values: a colour from
 * the table comes back with alpha 0xFF, while transparent and never-decoded pixels are 0. Tables
 * come from Table and Entry, whose entries all differ, so every pixel shows which index it decoded
 * to. The cases cover signatures, colour tables and transparency, reading only the first frame,
 * interlaced row order, hand-written LZW code streams, round trips of encoded images, full tables,
 * truncated data and files with no image at all.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/imagelib/ImageLib.h"
#include "support/GifWriter.h"
#include "support/TempDir.h"

namespace {

namespace gif = testsupport::gif;
using ImageLib::Image;
using testsupport::TempDir;

// Each call writes into a fresh TempDir; a null result means the reader rejected the file.
std::unique_ptr<Image> Read(const std::string& bytes) {
  TempDir dir;
  dir.write("image.gif", bytes);
  return ImageLib::ReadGif(dir.file("image.gif"));
}

// Copies mWidth × mHeight pixels in row order; the image must not be null.
std::vector<uint32_t> Pixels(const Image& image) {
  return std::vector<uint32_t>(
      image.mBits, image.mBits + static_cast<std::size_t>(image.mWidth) * image.mHeight);
}

// Entry i of a table of n colours; every entry differs from the others.
uint32_t Entry(uint32_t i) { return (i << 16) | (i << 8) | (255 - i); }
std::vector<uint32_t> Table(uint32_t n) {
  std::vector<uint32_t> table;
  for (uint32_t i = 0; i < n; ++i) table.push_back(Entry(i));
  return table;
}
// Entry i with alpha 0xFF, e.g. Opaque(3) = 0xFF0303FC, the value a decoded index 3 has with
// Table.
uint32_t Opaque(uint32_t i) { return 0xFF000000 | Entry(i); }

// The minimum code size defaults to 8, for tables of up to 256 colours.
gif::Frame Frame(uint16_t width, uint16_t height, int minCodeSize = 8) {
  gif::Frame frame;
  frame.width = width;
  frame.height = height;
  frame.minCodeSize = minCodeSize;
  return frame;
}

// Indices from a small generator, so that long runs rarely repeat.
std::vector<uint8_t> Noise(std::size_t count, uint32_t colours, uint32_t seed) {
  std::vector<uint8_t> indices;
  for (std::size_t i = 0; i < count; ++i) {
    seed = seed * 1103515245u + 12345u;
    // Takes bits 16 and up of the new state modulo colours, so every index is below colours.
    indices.push_back(static_cast<uint8_t>((seed >> 16) % colours));
  }
  return indices;
}

TEST(ReadGif, Signatures) {
  // A 1 × 1 image whose one pixel is index 1.
  const std::string image = gif::Image([] {
    gif::Frame frame = Frame(1, 1);
    frame.data = gif::SubBlocks(gif::Pack(gif::Encode({1}, 8).codes));
    return frame;
  }());
  struct Case {
    const char* signature;
    bool accepted;
  };
  // The cases expect acceptance to depend on "GIF8" and a 7 or 9 in the fifth byte: GIF89z passes,
  // while GIF88a, lowercase and a PNG signature fail.
  const Case cases[] = {{"GIF87a", true},  {"GIF89a", true},  {"GIF89z", true},
                        {"GIF88a", false}, {"gif89a", false}, {"\x89PNG\r\n", false}};
  for (const Case& c : cases) {
    std::unique_ptr<Image> result =
        Read(gif::Header(Table(2), c.signature) + image + gif::kTrailer);
    EXPECT_EQ(c.accepted, result != nullptr) << c.signature;
    if (result) {
      EXPECT_EQ(std::vector<uint32_t>{Opaque(1)}, Pixels(*result)) << c.signature;
    }
  }
}

TEST(ReadGif, ColoursTransparencyAndTables) {
  const std::vector<uint8_t> indices = {0, 1, 2, 3, 2, 1};
  struct Case {
    const char* what;
    std::string file;
    std::vector<uint32_t> expected;
  };
  gif::Frame local = Frame(3, 2);
  local.localColors = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF};
  local.data = gif::SubBlocks(gif::Pack(gif::Encode(indices, 8).codes));
  gif::Frame plain = Frame(3, 2);
  plain.data = local.data;
  // A graphic control block whose last byte names index 3 while its flags byte is zero, so index 3
  // is expected to stay opaque.
  std::string noFlag = gif::Extension(0xF9, std::string("\0\0\0\3", 4));
  // Index 1 comes out transparent in the stray-bytes case because GraphicControl(1) precedes the
  // image; indices past a 2-entry table, and every pixel when there is no table, decode as opaque
  // black.
  const Case cases[] = {
      {"global table",
       gif::File(Table(4), Frame(3, 2), indices),
       {Opaque(0), Opaque(1), Opaque(2), Opaque(3), Opaque(2), Opaque(1)}},
      {"transparent index 3",
       gif::File(Table(4), Frame(3, 2), indices, 3),
       {Opaque(0), Opaque(1), Opaque(2), 0, Opaque(2), Opaque(1)}},
      {"index given without the flag",
       gif::Header(Table(4)) + noFlag + gif::Image(plain) + gif::kTrailer,
       {Opaque(0), Opaque(1), Opaque(2), Opaque(3), Opaque(2), Opaque(1)}},
      {"other blocks and stray bytes before the image",
       gif::Header(Table(4)) + gif::GraphicControl(1) + gif::Extension(0xFE, "a comment") +
           gif::Extension(0xFF, std::string("NETSCAPE2.0\x03\x01\x00\x00", 15)) +
           std::string("\x00\x7F", 2) + gif::Image(plain) + gif::kTrailer,
       {Opaque(0), 0, Opaque(2), Opaque(3), Opaque(2), 0}},
      {"local table over the global one",
       gif::Header(Table(4)) + gif::Image(local) + gif::kTrailer,
       {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00}},
      {"indices beyond the table",
       gif::File(Table(2), Frame(3, 2), indices),
       {Opaque(0), Opaque(1), 0xFF000000, 0xFF000000, 0xFF000000, Opaque(1)}},
      {"no table at all", gif::Header({}) + gif::Image(plain) + gif::kTrailer,
       std::vector<uint32_t>(6, 0xFF000000)},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Image> image = Read(c.file);
    ASSERT_NE(nullptr, image) << c.what;
    EXPECT_EQ(3, image->mWidth) << c.what;
    EXPECT_EQ(2, image->mHeight) << c.what;
    EXPECT_EQ(c.expected, Pixels(*image)) << c.what;
  }
}

TEST(ReadGif, OnlyTheFirstFrameAtItsOwnSize) {
  gif::Frame first = Frame(2, 1);
  first.data = gif::SubBlocks(gif::Pack(gif::Encode({1, 2}, 8).codes));
  gif::Frame second = Frame(3, 3);
  second.data = gif::SubBlocks(gif::Pack(gif::Encode(std::vector<uint8_t>(9, 3), 8).codes));
  // The screen descriptor says 5 × 5, but the image takes the first frame's 2 × 1 size and the
  // second frame is ignored.
  std::unique_ptr<Image> image = Read(gif::Header(Table(4), "GIF89a", 5, 5) + gif::Image(first) +
                                      gif::GraphicControl(1) + gif::Image(second) + gif::kTrailer);
  ASSERT_NE(nullptr, image);
  EXPECT_EQ(2, image->mWidth);
  EXPECT_EQ(1, image->mHeight);
  EXPECT_EQ((std::vector<uint32_t>{Opaque(1), Opaque(2)}), Pixels(*image));
}

TEST(ReadGif, InterlacedRowOrder) {
  struct Case {
    std::vector<int> order; // the row each row of the file lands on
  };
  // Each order lists the destination row of each file row under the four interlace passes: for
  // height 10, pass one gives rows 0 and 8, pass two row 4, pass three rows 2 and 6, pass four
  // rows 1, 3, 5, 7 and 9.
  const Case cases[] = {
      {{0, 8, 4, 2, 6, 1, 3, 5, 7, 9}},
      {{0, 2, 1}},
      {{0}},
      {{0, 1}},
      {{0, 4, 2, 1, 3}},
      {{0, 8, 16, 4, 12, 2, 6, 10, 14, 1, 3, 5, 7, 9, 11, 13, 15}},
  };
  for (const Case& c : cases) {
    const uint16_t height = static_cast<uint16_t>(c.order.size());
    std::vector<uint8_t> indices;
    // File row k is two pixels of index k, so Opaque(k) shows where that row landed.
    for (uint16_t k = 0; k < height; ++k) indices.insert(indices.end(), 2, static_cast<uint8_t>(k));
    gif::Frame frame = Frame(2, height);
    frame.interlaced = true;
    std::unique_ptr<Image> image = Read(gif::File(Table(32), frame, indices));
    ASSERT_NE(nullptr, image) << height;
    std::vector<uint32_t> expected(2u * height);
    for (uint16_t k = 0; k < height; ++k)
      expected[2 * c.order[k]] = expected[2 * c.order[k] + 1] = Opaque(k);
    EXPECT_EQ(expected, Pixels(*image)) << "height " << height;
  }
}

// Hand-written code streams with a minimum code size of 2: clear 4, end 5,
// codes of 3 bits until the next free code reaches 8.
TEST(ReadGif, CodeStreams) {
  struct Case {
    const char* what;
    std::vector<gif::Code> codes;
    std::vector<int> expected; // indices, -1 for a pixel never decoded
  };
  // First case traced: clear; 1; 2 adds 6 = [1 2]; 6 gives 1 2 and adds 7 = [2 1], making 8 the
  // next free code, so codes widen to 4 bits; 7 gives 2 1; the 4-bit clear resets to 3 bits and
  // next free 6; 3; 3 adds 6 = [3 3]; 6 gives 3 3 and adds 7; the end code is read at 4 bits.
  const Case cases[] = {
      {"width grows at 8 and a clear resets it and the next free code",
       {{4, 3}, {1, 3}, {2, 3}, {6, 3}, {7, 4}, {4, 4}, {3, 3}, {3, 3}, {6, 3}, {5, 4}},
       {1, 2, 1, 2, 2, 1, 3, 3, 3, 3}},
      // Code 6 right after the clear reads the entry made before it.
      {"a clear keeps the table's contents",
       {{4, 3}, {1, 3}, {2, 3}, {4, 3}, {6, 3}, {5, 3}},
       {1, 2, 2, -1, -1, -1, -1, -1, -1, -1}},
      {"a code beyond the next free code stops",
       {{4, 3}, {1, 3}, {7, 3}, {1, 3}},
       {1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
      {"an early end code stops",
       {{4, 3}, {1, 3}, {5, 3}, {2, 3}},
       {1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
      {"no clear code first",
       {{3, 3}, {3, 3}, {6, 3}, {5, 4}},
       {3, 3, 3, 3, -1, -1, -1, -1, -1, -1}},
      // A code that names itself as its own prefix would push forever.
      {"a code that refers to itself stops",
       {{4, 3}, {6, 3}, {6, 3}, {6, 3}, {1, 3}},
       {0, 0, 0, 6, -1, -1, -1, -1, -1, -1}},
  };
  for (const Case& c : cases) {
    // Ten pixels in one row with a minimum code size of 2; a table of 8 colours gives every index
    // used here a distinct colour.
    gif::Frame frame = Frame(10, 1, 2);
    frame.data = gif::SubBlocks(gif::Pack(c.codes));
    std::unique_ptr<Image> image = Read(gif::Header(Table(8)) + gif::Image(frame) + gif::kTrailer);
    ASSERT_NE(nullptr, image) << c.what;
    std::vector<uint32_t> expected;
    // -1 stands for a pixel that is never decoded and must read 0.
    for (int i : c.expected) expected.push_back(i < 0 ? 0 : Opaque(i));
    EXPECT_EQ(expected, Pixels(*image)) << c.what;
  }
}

TEST(ReadGif, EncodedImagesComeBackWhole) {
  struct Case {
    int minCodeSize;
    uint16_t width, height;
  };
  // From 2 colours to 256, small images and ones that fill the table many times.
  const Case cases[] = {{2, 64, 64}, {3, 17, 9},   {4, 100, 80}, {5, 1, 300},
                        {7, 31, 31}, {8, 128, 96}, {8, 3, 1}};
  for (const Case& c : cases) {
    // Two to the minimum code size, e.g. 32 colours for size 5.
    const uint32_t colours = 1u << c.minCodeSize;
    std::vector<uint8_t> indices = Noise(std::size_t{c.width} * c.height, colours, c.width);
    // Long runs as well, so that the strings grow long.
    for (std::size_t i = indices.size() / 2; i < indices.size() * 3 / 4; ++i) indices[i] = 1;
    std::unique_ptr<Image> image =
        Read(gif::File(Table(colours), Frame(c.width, c.height, c.minCodeSize), indices));
    ASSERT_NE(nullptr, image) << c.minCodeSize;
    std::vector<uint32_t> expected;
    for (uint8_t i : indices) expected.push_back(Opaque(i));
    EXPECT_EQ(expected, Pixels(*image)) << "minimum code size " << c.minCodeSize;
  }
}

// Without a clear, the decoder stops at the first code after the table is
// full; the rows before it stay and the rest of the raster is transparent.
TEST(ReadGif, FullTableStopsDecoding) {
  const uint16_t width = 64, height = 128;
  const std::vector<uint8_t> indices = Noise(std::size_t{width} * height, 256, 7);
  gif::LzwOptions options;
  // The encoder keeps writing codes after the table fills instead of sending a clear, and
  // pixelsBeforeFull reports how many pixels it coded before then.
  options.clearWhenFull = false;
  const gif::LzwStream stream = gif::Encode(indices, 8, options);
  // Both asserts make the stop fall inside the image, so the decoded part and the transparent part
  // are each checked.
  ASSERT_GT(stream.pixelsBeforeFull, 0u);
  ASSERT_LT(stream.pixelsBeforeFull, indices.size());
  gif::Frame frame = Frame(width, height);
  frame.data = gif::SubBlocks(gif::Pack(stream.codes));
  std::unique_ptr<Image> image = Read(gif::Header(Table(256)) + gif::Image(frame) + gif::kTrailer);
  ASSERT_NE(nullptr, image);
  std::vector<uint32_t> expected(indices.size(), 0);
  for (std::size_t i = 0; i < stream.pixelsBeforeFull; ++i) expected[i] = Opaque(indices[i]);
  EXPECT_EQ(expected, Pixels(*image));
}

TEST(ReadGif, TruncatedDataKeepsTheRowsDecoded) {
  // Five rows of ten, in file order, then the data breaks off without an end code.
  std::vector<uint8_t> indices;
  // Each of the five rows is four pixels of index k.
  for (uint8_t k = 0; k < 5; ++k) indices.insert(indices.end(), 4, k);
  gif::LzwOptions options;
  options.endCode = false;
  gif::Frame frame = Frame(4, 10);
  frame.interlaced = true;
  frame.data = gif::SubBlocks(gif::Pack(gif::Encode(indices, 8, options).codes));
  // The trailer is left off as well.
  std::unique_ptr<Image> image = Read(gif::Header(Table(8)) + gif::Image(frame));
  ASSERT_NE(nullptr, image);
  std::vector<uint32_t> expected(40, 0);
  // Under interlacing, the first five file rows of a 10-row image land on rows 0, 8, 4, 2 and 6;
  // all other rows stay 0.
  const int rows[] = {0, 8, 4, 2, 6};
  for (int k = 0; k < 5; ++k)
    for (int x = 0; x < 4; ++x) expected[rows[k] * 4 + x] = Opaque(k);
  EXPECT_EQ(expected, Pixels(*image));

  // A file cut anywhere in its compressed data: a run of good pixels, then
  // transparent ones.
  const std::vector<uint8_t> noise = Noise(32 * 32, 16, 3);
  const std::string whole = gif::File(Table(16), Frame(32, 32, 4), noise);
  // The data begins where the packed sub-blocks start: the file size less the trailer byte and the
  // sub-block length, assuming File encodes the noise the same way.
  const std::size_t dataStart =
      whole.size() - 1 - gif::SubBlocks(gif::Pack(gif::Encode(noise, 4).codes)).size();
  // From three bytes of data (a few codes) to three bytes short of the end
  // (more than the end code is missing).
  for (std::size_t cut = dataStart + 4; cut + 5 <= whole.size(); cut += 97) {
    std::unique_ptr<Image> part = Read(whole.substr(0, cut));
    ASSERT_NE(nullptr, part) << cut;
    std::size_t good = 0;
    while (good < noise.size() && part->mBits[good] == Opaque(noise[good])) ++good;
    EXPECT_GT(good, 0u) << cut;
    EXPECT_LT(good, noise.size()) << cut;
    for (std::size_t i = good; i < noise.size(); ++i) ASSERT_EQ(0u, part->mBits[i]) << cut;
  }
}

TEST(ReadGif, FilesWithoutAnImage) {
  const std::string whole =
      gif::Header(Table(4)) + gif::GraphicControl(2) + gif::Image(Frame(3, 2)) + gif::kTrailer;
  gif::Frame zeroWidth = Frame(0, 2), zeroHeight = Frame(3, 0);
  zeroWidth.data = zeroHeight.data = gif::SubBlocks(gif::Pack({{256, 9}, {257, 9}}));
  // The offset of the first 0x2C byte is taken as the start of the image descriptor.
  const std::size_t descriptor = whole.find('\x2C');
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty", ""},
      {"cut in the signature", whole.substr(0, 3)},
      {"cut in the screen descriptor", whole.substr(0, 10)},
      {"cut in the global table", whole.substr(0, 13 + 5)},
      {"cut in an extension", whole.substr(0, 13 + 12 + 4)},
      {"cut in the image descriptor", whole.substr(0, descriptor + 5)},
      {"trailer first", gif::Header(Table(4)) + gif::kTrailer + gif::Image(Frame(3, 2))},
      {"extensions only", gif::Header(Table(4)) + gif::GraphicControl(2)},
      {"zero width", gif::Header(Table(4)) + gif::Image(zeroWidth)},
      {"zero height", gif::Header(Table(4)) + gif::Image(zeroHeight)},
  };
  for (const Case& c : cases) EXPECT_EQ(nullptr, Read(c.bytes)) << c.what;
}

TEST(ReadGif, ImagesWithoutUsableDataAreTransparent) {
  // A minimum code size of 9, with data encoded for size 8.
  gif::Frame tooWide = Frame(3, 2, 9);
  tooWide.data = gif::SubBlocks(gif::Pack(gif::Encode({1, 1, 1, 1, 1, 1}, 8).codes));
  gif::Frame noData = Frame(3, 2);
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"minimum code size above 8", gif::Header(Table(4)) + gif::Image(tooWide) + gif::kTrailer},
      {"file ends after the descriptor", gif::Header(Table(4)) + gif::Image(noData).substr(0, 10)},
      {"no data sub-block", gif::Header(Table(4)) + gif::Image(noData) + '\0' + gif::kTrailer},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Image> image = Read(c.bytes);
    ASSERT_NE(nullptr, image) << c.what;
    EXPECT_EQ(std::vector<uint32_t>(6, 0), Pixels(*image)) << c.what;
  }
}

} // namespace
