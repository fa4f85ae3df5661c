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

} // namespace
