/*
 * Checks ReadJpeg on files written by the fixture. Flat grey and RGB images of even and odd sizes
 * must come back opaque at the size written, while a four-component file and files cut or altered
 * at several points must give null.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/imagelib/ImageFixtures.h"
#include "framework/imagelib/ImageLib.h"
#include "support/TempDir.h"

namespace {

using imagefixtures::JpegSpec;
using testsupport::TempDir;

// Repeats one pixel's sample bytes width * height times; sample holds one pixel, so its length is
// expected to equal components.
JpegSpec Flat(int components, std::vector<uint8_t> sample, uint32_t width = 16,
              uint32_t height = 16) {
  JpegSpec spec;
  spec.width = width;
  spec.height = height;
  spec.components = components;
  for (uint32_t i = 0; i < width * height; ++i)
    spec.samples.insert(spec.samples.end(), sample.begin(), sample.end());
  return spec;
}

TEST(ReadJpeg, GreyAndColourGiveOpaquePixels) {
  struct Case {
    const char* what;
    JpegSpec spec;
    uint32_t expected;
    int tolerance;
  };
  // Grey goes through no colour transform, so its cases expect exact values.
  const Case cases[] = {
      {"grey", Flat(1, {0x80}), 0xFF808080, 0},
      {"grey, odd size", Flat(1, {0x3C}, 13, 5), 0xFF3C3C3C, 0},
      // Colour goes through the luma-chroma transform and back.
      {"RGB", Flat(3, {0xC8, 0x1E, 0x3C}), 0xFFC81E3C, 2},
      {"RGB, odd size", Flat(3, {0x10, 0xE0, 0x70}, 9, 3), 0xFF10E070, 2},
  };
  for (const Case& c : cases) {
    TempDir dir;
    ASSERT_TRUE(imagefixtures::WriteJpeg(dir.file("image.jpg"), c.spec)) << c.what;
    std::unique_ptr<ImageLib::Image> image = ImageLib::ReadJpeg(dir.file("image.jpg"));
    ASSERT_NE(nullptr, image) << c.what;
    EXPECT_EQ(static_cast<int32_t>(c.spec.width), image->mWidth) << c.what;
    EXPECT_EQ(static_cast<int32_t>(c.spec.height), image->mHeight) << c.what;
    for (int32_t i = 0; i < image->mWidth * image->mHeight; ++i) {
      const uint32_t got = image->mBits[i];
      ASSERT_EQ(0xFFu, got >> 24) << c.what;
      for (int shift : {16, 8, 0})
        ASSERT_NEAR(static_cast<int>((c.expected >> shift) & 0xFF),
                    static_cast<int>((got >> shift) & 0xFF), c.tolerance)
            << c.what << " pixel " << i;
    }
  }
}

TEST(ReadJpeg, FourComponentsAndDamagedFilesGiveNull) {
  TempDir dir;
  JpegSpec spec = Flat(3, {0x20, 0x40, 0x60}, 32, 32);
  // XOR with a varying pattern gives the scan real content, so cutting it midway leaves an
  // incomplete stream.
  for (std::size_t i = 0; i < spec.samples.size(); ++i) spec.samples[i] ^= (i * 13) & 0x3F;
  ASSERT_TRUE(imagefixtures::WriteJpeg(dir.file("whole.jpg"), spec));
  const std::string whole = dir.read("whole.jpg");
  // Finds the start-of-scan marker, which separates the header tables from the entropy-coded data.
  const std::size_t scan = whole.find("\xFF\xDA");
  ASSERT_NE(std::string::npos, scan);
  ASSERT_TRUE(imagefixtures::WriteJpeg(dir.file("cmyk.jpg"), Flat(4, {0, 0x40, 0x80, 0xC0})));

  struct Case {
    const char* what;
    std::string bytes;
  };
  // The file's last two bytes are the end-of-image marker; the last case replaces the first eight
  // bytes with the PNG signature.
  const Case cases[] = {
      {"four components", dir.read("cmyk.jpg")},
      {"empty", ""},
      {"start marker only", whole.substr(0, 2)},
      {"cut in the tables", whole.substr(0, scan / 2)},
      {"cut in the scan", whole.substr(0, scan + (whole.size() - scan) / 2)},
      {"no end marker", whole.substr(0, whole.size() - 2)},
      {"not a JPEG", "\x89PNG\r\n\x1a\n" + whole.substr(8)},
  };
  for (const Case& c : cases) {
    dir.write("damaged.jpg", c.bytes);
    EXPECT_EQ(nullptr, ImageLib::ReadJpeg(dir.file("damaged.jpg"))) << c.what;
  }
  // The undamaged file still reads, which shows that the null results come from the damage.
  EXPECT_NE(nullptr, ImageLib::ReadJpeg(dir.file("whole.jpg")));
}

} // namespace
