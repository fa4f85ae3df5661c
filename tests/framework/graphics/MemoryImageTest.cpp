#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "framework/graphics/DrawSoftwareTriangles.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/raster/TriangleFillerTable.h"

namespace {

using Kit::MemoryImage;

TEST(MemoryImage, TransparencyScan) {
  struct Case {
    const char* name;
    std::vector<uint32_t> pixels;
    bool hasTrans, hasAlpha;
  };
  const Case cases[] = {
      {"opaque only", {0xFF000000, 0xFFFFFFFF}, false, false},
      {"opaque, translucent, transparent", {0xFF000000, 0x80FFFFFF, 0x00000000}, true, true},
      {"transparent only", {0x00FFFFFF}, true, false},
      {"translucent only", {0x01000000, 0xFE000000}, false, true},
  };
  for (const Case& c : cases) {
    MemoryImage image;
    image.SetBits(c.pixels.data(), static_cast<int32_t>(c.pixels.size()), 1, true);
    EXPECT_EQ(c.hasTrans, image.mHasTrans) << c.name;
    EXPECT_EQ(c.hasAlpha, image.mHasAlpha) << c.name;
    EXPECT_FALSE(image.mTransDirty) << c.name;
  }
}

TEST(MemoryImage, CreateAllocatesTransparentBitsOnDemand) {
  MemoryImage image;
  image.Create(4, 2);
  EXPECT_EQ(nullptr, image.mBits);
  EXPECT_TRUE(image.mHasTrans);
  EXPECT_TRUE(image.mHasAlpha);
  const uint32_t* bits = image.GetBits();
  EXPECT_EQ(std::vector<uint32_t>(8, 0), std::vector<uint32_t>(bits, bits + 8));
  EXPECT_EQ(0x4beefadeu, bits[8]);
  image.UpdateTransparency();
  EXPECT_TRUE(image.mHasTrans);
  EXPECT_FALSE(image.mHasAlpha);
}

TEST(MemoryImage, ForcedFlagsAreNeverRecomputed) {
  const uint32_t opaque[2] = {0xFF000000, 0xFF000000};
  MemoryImage image;
  image.SetBits(opaque, 2, 1, true);
  image.SetTransparency(false, true);
  image.BitsChanged();
  image.UpdateTransparency();
  EXPECT_FALSE(image.mHasTrans);
  EXPECT_TRUE(image.mHasAlpha);
}

// The driver brings the texture's flags up to date before choosing a filler:
// a transparent texel is then skipped rather than copied as black.
TEST(MemoryImage, AsTextureItsFlagsAreUpdatedFirst) {
  Kit::InitTriangleFillerTable();
  const uint32_t texels[4] = {0xFF102030, 0x00FFFFFF, 0xFF405060, 0xFF708090};
  MemoryImage texture;
  texture.SetBits(texels, 2, 2, false);
  ASSERT_TRUE(texture.mTransDirty);

  const Kit::TriangleVertex two[2] = {};
  Kit::DrawSoftwareTriangles(two, 2, &texture, Kit::Color::White, Kit::DrawMode::Normal,
                             Kit::Rect(0, 0, 4, 4), nullptr, 16, Kit::PixelFormat::Argb8888, 0, 0);
  EXPECT_FALSE(texture.mTransDirty);
  EXPECT_TRUE(texture.mHasTrans);

  MemoryImage fresh;
  fresh.SetBits(texels, 2, 2, false);
  uint32_t canvas[4 * 4];
  for (uint32_t& p : canvas) p = 0xFFABCDEF;
  const Kit::TriangleVertex quad[4] = {{-0.5f, -0.5f, 0, 0, 0},
                                       {1.5f, -0.5f, 1, 0, 0},
                                       {-0.5f, 1.5f, 0, 1, 0},
                                       {1.5f, 1.5f, 1, 1, 0}};
  Kit::DrawSoftwareTriangles(quad, 4, &fresh, Kit::Color::White, Kit::DrawMode::Normal,
                             Kit::Rect(0, 0, 4, 4), canvas, 16, Kit::PixelFormat::Argb8888, 0, 0);
  EXPECT_EQ(0xFF102030u, canvas[0]);
  EXPECT_EQ(0xFFABCDEFu, canvas[1]);
  EXPECT_EQ(0xFF405060u, canvas[4]);
  EXPECT_EQ(0xFF708090u, canvas[5]);
}

} // namespace
