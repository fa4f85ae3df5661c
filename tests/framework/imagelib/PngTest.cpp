/*
 * Tests ReadPng against files written by the PNG fixture. The cases cover every colour type at
 * each bit depth it allows, palette and key transparency, interlaced files against row-by-row
 * files, rasters that owe nothing to reused memory, and damaged files. WriteAndRead writes a spec
 * and reads it back, and Pixels copies the result as 0xAARRGGBB words for comparison.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "framework/imagelib/ImageFixtures.h"
#include "framework/imagelib/ImageLib.h"
#include "support/TempDir.h"

namespace {

using imagefixtures::PngSpec;
using testsupport::TempDir;

// Values are PNG's colour-type numbers, passed straight to PngSpec::colorType.
enum { kGrey = 0, kRgb = 2, kPalette = 3, kGreyAlpha = 4, kRgba = 6 };

std::unique_ptr<ImageLib::Image> WriteAndRead(const TempDir& dir, const PngSpec& spec,
                                              const std::string& name = "image.png") {
  // A failed write also returns null, so callers see one failure path.
  if (!imagefixtures::WritePng(dir.file(name), spec)) return nullptr;
  return ImageLib::ReadPng(dir.file(name));
}

std::vector<uint32_t> Pixels(const ImageLib::Image& image) {
  return std::vector<uint32_t>(
      image.mBits, image.mBits + static_cast<std::size_t>(image.mWidth) * image.mHeight);
}

TEST(ReadPng, ColourTypesAndBitDepths) {
  struct Case {
    const char* what;
    int colorType, bitDepth;
    std::vector<uint16_t> samples;
    std::vector<uint32_t> expected;
    std::vector<uint32_t> palette = {};
    std::vector<uint8_t> paletteAlpha = {};
    std::vector<uint16_t> transparent = {};
  };
  // palette16 entry i is i * 0x010203, so index 15 is 0x0F1E2D; palette256 entry i has red i,
  // green 255 - i and blue i ^ 0x5A, so index 255 gives 0xFF00A5.
  std::vector<uint32_t> palette16, palette256;
  for (uint32_t i = 0; i < 16; ++i) palette16.push_back(i * 0x010203u);
  for (uint32_t i = 0; i < 256; ++i) palette256.push_back(i << 16 | (255 - i) << 8 | (i ^ 0x5A));
  // Samples below 8 bits are scaled to the full range, e.g. grey 2 value 1 becomes 1 * 255 / 3 =
  // 0x55, and 16-bit samples keep their high byte, so 0x80FF reads as 0x80. Palette entries beyond
  // paletteAlpha stay opaque, and a grey or RGB key makes only an exact match transparent.
  const Case cases[] = {
      {"grey 1", kGrey, 1, {0, 1, 1, 0}, {0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000}},
      {"grey 2", kGrey, 2, {0, 1, 2, 3}, {0xFF000000, 0xFF555555, 0xFFAAAAAA, 0xFFFFFFFF}},
      {"grey 4", kGrey, 4, {0, 5, 10, 15}, {0xFF000000, 0xFF555555, 0xFFAAAAAA, 0xFFFFFFFF}},
      {"grey 8",
       kGrey,
       8,
       {0x00, 0x80, 0xFF, 0x12},
       {0xFF000000, 0xFF808080, 0xFFFFFFFF, 0xFF121212}},
      {"grey 16",
       kGrey,
       16,
       {0x0000, 0x80FF, 0xFFFF, 0x1200},
       {0xFF000000, 0xFF808080, 0xFFFFFFFF, 0xFF121212}},
      {"grey and alpha 8",
       kGreyAlpha,
       8,
       {0x10, 0x00, 0x20, 0x80, 0x30, 0xFF},
       {0x00101010, 0x80202020, 0xFF303030}},
      {"grey and alpha 16",
       kGreyAlpha,
       16,
       {0x10FF, 0x00FF, 0x2000, 0x80FF, 0x3000, 0xFFFF},
       {0x00101010, 0x80202020, 0xFF303030}},
      {"RGB 8", kRgb, 8, {0x10, 0x20, 0x30, 0xFF, 0x00, 0x80}, {0xFF102030, 0xFFFF0080}},
      {"RGB 16",
       kRgb,
       16,
       {0x10FF, 0x2000, 0x30AA, 0xFFFF, 0x0000, 0x80FF},
       {0xFF102030, 0xFFFF0080}},
      {"RGBA 8",
       kRgba,
       8,
       {0x10, 0x20, 0x30, 0x40, 0xFF, 0x00, 0x80, 0x00},
       {0x40102030, 0x00FF0080}},
      {"RGBA 16",
       kRgba,
       16,
       {0x10FF, 0x2000, 0x30AA, 0x40FF, 0xFFFF, 0x0000, 0x80FF, 0x0000},
       {0x40102030, 0x00FF0080}},
      {"palette 1",
       kPalette,
       1,
       {1, 0, 1},
       {0xFF405060, 0xFF102030, 0xFF405060},
       {0x102030, 0x405060}},
      {"palette 2",
       kPalette,
       2,
       {3, 2, 1, 0},
       {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFF102030},
       {0x102030, 0xFF0000, 0x00FF00, 0x0000FF}},
      {"palette 4", kPalette, 4, {15, 0, 7}, {0xFF0F1E2D, 0xFF000000, 0xFF070E15}, palette16},
      {"palette 8", kPalette, 8, {255, 128, 0}, {0xFFFF00A5, 0xFF807FDA, 0xFF00FF5A}, palette256},
      {"palette 8 with transparency",
       kPalette,
       8,
       {0, 1, 2},
       {0x00102030, 0x80405060, 0xFF708090},
       {0x102030, 0x405060, 0x708090},
       {0x00, 0x80}},
      {"palette 2 with transparency",
       kPalette,
       2,
       {2, 1, 0},
       {0xFF708090, 0x40405060, 0xC0102030},
       {0x102030, 0x405060, 0x708090},
       {0xC0, 0x40}},
      {"grey 8 with transparency",
       kGrey,
       8,
       {0x80, 0x81},
       {0x00808080, 0xFF818181},
       {},
       {},
       {0x80}},
      {"grey 2 with transparency", kGrey, 2, {1, 2}, {0x00555555, 0xFFAAAAAA}, {}, {}, {1}},
      {"RGB 8 with transparency",
       kRgb,
       8,
       {0x10, 0x20, 0x30, 0x10, 0x20, 0x31},
       {0x00102030, 0xFF102031},
       {},
       {},
       {0x10, 0x20, 0x30}},
      // The key is matched on all 16 bits, before the channels are cut to 8.
      {"RGB 16 with transparency",
       kRgb,
       16,
       {0x1000, 0x2000, 0x3000, 0x1000, 0x2000, 0x3001},
       {0x00102030, 0xFF102030},
       {},
       {},
       {0x1000, 0x2000, 0x3000}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    PngSpec spec;
    // Each case is one row as wide as expected is long; height stays at its default of 1.
    spec.width = static_cast<uint32_t>(c.expected.size());
    spec.colorType = c.colorType;
    spec.bitDepth = c.bitDepth;
    spec.samples = c.samples;
    spec.palette = c.palette;
    spec.paletteAlpha = c.paletteAlpha;
    spec.transparent = c.transparent;
    std::unique_ptr<ImageLib::Image> image = WriteAndRead(dir, spec);
    ASSERT_NE(nullptr, image) << c.what;
    EXPECT_EQ(1, image->mHeight) << c.what;
    EXPECT_EQ(c.expected, Pixels(*image)) << c.what;
  }
}

// The raster is not cleared before decoding, so every pixel must come from
// the file: memory just freed with other contents, which the allocator hands
// out again, shows nothing through, row by row or interlaced.
TEST(ReadPng, NothingOfReusedMemoryShowsThrough) {
  TempDir dir;
  for (const bool interlaced : {false, true})
    for (const auto& [w, h] : {std::pair<uint32_t, uint32_t>{13, 11}, {1, 1}, {64, 3}}) {
      SCOPED_TRACE(::testing::Message() << w << " x " << h << (interlaced ? " interlaced" : ""));
      PngSpec spec;
      spec.width = w;
      spec.height = h;
      spec.colorType = kRgba;
      spec.bitDepth = 8;
      spec.interlaced = interlaced;
      std::vector<uint32_t> expected;
      // Pixel i has red i * 37, green i * 11, blue i * 5 and alpha 255 - i, each taken mod 256;
      // e.g. i = 1 gives 0xFE250B05.
      for (uint32_t i = 0; i < w * h; ++i) {
        const uint16_t r = i * 37 % 256, g = i * 11 % 256, b = i * 5 % 256, a = 255 - i % 256;
        for (const uint16_t v : {r, g, b, a}) spec.samples.push_back(v);
        expected.push_back(uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | b);
      }
      ASSERT_TRUE(imagefixtures::WritePng(dir.file("image.png"), spec));
      // The same size as a raster plus its spare word, so the freed block is the likely one to be
      // handed back for ReadPng's raster.
      const std::size_t bytes = (std::size_t(w) * h + 1) * sizeof(uint32_t);
      void* used = std::malloc(bytes);
      ASSERT_NE(nullptr, used);
      // The block is filled with a fixed pattern, so any pixel the decoder leaves unwritten shows
      // a value unrelated to the picture.
      std::memset(used, 0xA5, bytes);
      std::free(used);
      const std::unique_ptr<ImageLib::Image> image = ImageLib::ReadPng(dir.file("image.png"));
      ASSERT_NE(nullptr, image);
      EXPECT_EQ(expected, Pixels(*image));
    }
}

// An interlaced file gives the same picture as the same file written row by row.
TEST(ReadPng, InterlacedFilesGiveTheWholePicture) {
  struct Case {
    const char* what;
    int colorType, bitDepth;
    uint32_t width, height;
    std::vector<uint32_t> palette = {};
    std::vector<uint8_t> paletteAlpha = {};
  };
  const Case cases[] = {
      {"RGBA 8", kRgba, 8, 13, 11},
      {"grey 2", kGrey, 2, 9, 9},
      {"RGB 16", kRgb, 16, 10, 7},
      {"palette 4 with transparency",
       kPalette,
       4,
       7,
       5,
       {0x102030, 0x405060, 0x708090, 0xA0B0C0},
       {0x00, 0x80}},
      {"one pixel", kRgba, 8, 1, 1},
      {"one row", kRgba, 8, 3, 1},
      {"one column", kRgba, 8, 1, 6},
  };
  for (const Case& c : cases) {
    TempDir dir;
    PngSpec spec;
    spec.width = c.width;
    spec.height = c.height;
    spec.colorType = c.colorType;
    spec.bitDepth = c.bitDepth;
    spec.palette = c.palette;
    spec.paletteAlpha = c.paletteAlpha;
    // Palette cases stay below 4 because only 4 palette entries exist; other types use the full
    // range of their depth, e.g. 65536 at 16 bits.
    const uint32_t limit = c.colorType == kPalette ? 4 : 1u << c.bitDepth;
    const std::size_t count =
        static_cast<std::size_t>(c.width) * c.height * imagefixtures::PngChannels(c.colorType);
    // A fixed pseudo-random spread of sample values, the same for both files.
    for (std::size_t i = 0; i < count; ++i) spec.samples.push_back((i * 7919 + i / 3) % limit);
    std::unique_ptr<ImageLib::Image> plain = WriteAndRead(dir, spec, "plain.png");
    spec.interlaced = true;
    std::unique_ptr<ImageLib::Image> interlaced = WriteAndRead(dir, spec, "interlaced.png");
    ASSERT_NE(nullptr, plain) << c.what;
    ASSERT_NE(nullptr, interlaced) << c.what;
    EXPECT_EQ(Pixels(*plain), Pixels(*interlaced)) << c.what;
    // For 8-bit RGBA the samples map straight to pixels, so the interlaced result is also checked
    // against the spec itself, not only against the plain read.
    if (c.colorType == kRgba && c.bitDepth == 8) {
      for (std::size_t i = 0; i < plain->mWidth * static_cast<std::size_t>(plain->mHeight); ++i) {
        const uint16_t* s = &spec.samples[i * 4];
        EXPECT_EQ(static_cast<uint32_t>(s[3] << 24 | s[0] << 16 | s[1] << 8 | s[2]),
                  interlaced->mBits[i])
            << c.what << " pixel " << i;
      }
    }
  }
}

TEST(ReadPng, DamagedFilesGiveNull) {
  TempDir dir;
  PngSpec spec;
  spec.width = 8;
  spec.height = 8;
  spec.colorType = kRgb;
  for (int i = 0; i < 8 * 8 * 3; ++i) spec.samples.push_back(static_cast<uint16_t>(i * 37 % 256));
  ASSERT_TRUE(imagefixtures::WritePng(dir.file("whole.png"), spec));
  const std::string whole = dir.read("whole.png");
  // Finds the type field of the first IDAT chunk; its data starts four bytes later.
  const std::size_t idat = whole.find("IDAT");
  ASSERT_NE(std::string::npos, idat);
  std::string flipped = whole;
  // Flips bits six bytes into the IDAT data, keeping the chunk's length but making its content
  // disagree with its CRC.
  flipped[idat + 10] = static_cast<char>(flipped[idat + 10] ^ 0x55);

  struct Case {
    const char* what;
    std::string bytes;
  };
  // 33 bytes are the signature plus a whole IHDR chunk (length, type, 13 data bytes, CRC); the
  // final 12 bytes are the IEND chunk; the last case replaces the first six bytes with a GIF
  // signature.
  const Case cases[] = {
      {"empty", ""},
      {"signature only", whole.substr(0, 8)},
      {"header chunk only", whole.substr(0, 33)},
      {"cut in the image data", whole.substr(0, idat + 20)},
      {"no end chunk", whole.substr(0, whole.size() - 12)},
      {"one byte short", whole.substr(0, whole.size() - 1)},
      {"image data changed", flipped},
      {"not a PNG", "GIF89a" + whole.substr(6)},
  };
  for (const Case& c : cases) {
    dir.write("damaged.png", c.bytes);
    EXPECT_EQ(nullptr, ImageLib::ReadPng(dir.file("damaged.png"))) << c.what;
  }
  // The unchanged file still reads.
  EXPECT_NE(nullptr, ImageLib::ReadPng(dir.file("whole.png")));
}

} // namespace
