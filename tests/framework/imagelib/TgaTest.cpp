#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/imagelib/ImageFixtures.h"
#include "framework/imagelib/ImageLib.h"
#include "support/TempDir.h"

namespace {

using imagefixtures::Tga;
using testsupport::TempDir;

const std::vector<uint32_t> kPixels = {0xFF0000FF, 0x80FF0000, 0x00000000,
                                       0x12345678, 0xFFFFFFFF, 0x01020304};

std::unique_ptr<ImageLib::Image> ReadBytes(const std::string& bytes) {
  TempDir dir;
  dir.write("image.tga", bytes);
  return ImageLib::ReadTga(dir.file("image.tga"));
}

TEST(ReadTga, FirstRowIsTheTopRowAndAlphaIsKept) {
  for (const std::string& id : {std::string(), std::string("image id")}) {
    // An image ID lies between the header and the pixels and must be skipped.
    std::unique_ptr<ImageLib::Image> image = ReadBytes(Tga(3, 2, kPixels, 32, 0x28, id));
    ASSERT_NE(nullptr, image) << id;
    EXPECT_EQ(3, image->mWidth);
    EXPECT_EQ(2, image->mHeight);
    EXPECT_EQ(kPixels, std::vector<uint32_t>(image->mBits, image->mBits + 6)) << id;
  }
}

TEST(ReadTga, OtherKindsAndDamagedFilesGiveNull) {
  const std::string whole = Tga(3, 2, kPixels);
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"24 bits per pixel", Tga(3, 2, kPixels, 24)},
      {"bottom-left origin", Tga(3, 2, kPixels, 32, 0x08)},
      {"no alpha bits", Tga(3, 2, kPixels, 32, 0x20)},
      {"zero width", Tga(0, 2, {}, 32)},
      {"zero height", Tga(3, 0, {}, 32)},
      {"empty file", ""},
      {"half a header", whole.substr(0, 9)},
      {"header only", whole.substr(0, 18)},
      {"one byte short", whole.substr(0, whole.size() - 1)},
      {"pixels missing after the image ID", Tga(1, 1, {}, 32, 0x28, "id")},
  };
  for (const Case& c : cases) EXPECT_EQ(nullptr, ReadBytes(c.bytes)) << c.what;
}

// One file of each header type, each with the depth, descriptor and length
// of a readable file, so that only its type or colour map can refuse it. Only
// uncompressed true colour without a map is decoded; the rest would come out
// as garbage.
TEST(ReadTga, OnlyUncompressedTrueColourWithoutAMapIsDecoded) {
  const std::vector<uint32_t> map = {0xFF102030, 0xFF405060};
  const std::vector<uint32_t> indices = {0, 1, 1, 0, 1, 0};
  // One raw packet of all six pixels: longer than the pixels alone.
  std::string packets(1, '\x05');
  for (uint32_t p : kPixels)
    for (int shift = 0; shift < 32; shift += 8) packets.push_back(static_cast<char>(p >> shift));
  struct Case {
    const char* what;
    std::string bytes;
    bool decoded;
  };
  const Case cases[] = {
      {"type 0, no image data", Tga(3, 2, kPixels, 32, 0x28, "", 0), false},
      {"type 1, colour-mapped", Tga(3, 2, indices, 32, 0x28, "", 1, map), false},
      {"type 2 with a colour map", Tga(3, 2, kPixels, 32, 0x28, "", 2, map), false},
      {"type 2 without a colour map", Tga(3, 2, kPixels), true},
      {"type 3, grey", Tga(3, 2, kPixels, 32, 0x28, "", 3), false},
      {"type 9, run-length colour-mapped", Tga(3, 2, {}, 32, 0x28, "", 9, map) + packets, false},
      {"type 10, run-length true colour", Tga(3, 2, {}, 32, 0x28, "", 10) + packets, false},
      {"type 11, run-length grey", Tga(3, 2, {}, 32, 0x28, "", 11) + packets, false},
  };
  for (const Case& c : cases) {
    std::unique_ptr<ImageLib::Image> image = ReadBytes(c.bytes);
    if (!c.decoded) {
      EXPECT_EQ(nullptr, image) << c.what;
      continue;
    }
    ASSERT_NE(nullptr, image) << c.what;
    EXPECT_EQ(kPixels, std::vector<uint32_t>(image->mBits, image->mBits + 6)) << c.what;
  }
}

} // namespace
