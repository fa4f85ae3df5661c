// A scene drawn with every kernel of the software image survives a PNG file
// bit for bit.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "framework/imagelib/ImageLib.h"
#include "framework/raster/TriangleFillerTable.h"
#include "support/AppWithDisplay.h"
#include "support/TempDir.h"

namespace {

using Kit::Color;
using Kit::DrawMode;
using Kit::MemoryImage;
using Kit::Rect;
using Kit::TriangleVertex;

// A sprite with transparent, translucent and opaque pixels.
void Sprite(MemoryImage& sprite) {
  // Builds a 16 x 16 disc sprite, row by row.
  std::vector<uint32_t> pixels;
  for (uint32_t y = 0; y < 16; ++y) {
    for (uint32_t x = 0; x < 16; ++x) {
      // x - 8 wraps for x below 8, but its square wraps back: for x = 3 the unsigned product is
      // still 25, so d2 is the true squared distance from (8, 8).
      const uint32_t d2 = (x - 8) * (x - 8) + (y - 8) * (y - 8);
      // Pixels more than 7 from the centre are transparent, those more than 5 away are translucent
      // at 0x90, and the rest are opaque.
      const uint32_t alpha = d2 > 49 ? 0 : (d2 > 25 ? 0x90 : 0xFF);
      // Red and green carry the column and the row times 16 (at most 240, so neither overflows
      // into the next byte), while blue is fixed.
      pixels.push_back(alpha << 24 | (x * 16) << 16 | (y * 16) << 8 | 0x40);
    }
  }
  sprite.SetBits(pixels.data(), 16, 16, true);
}

TEST(MemoryImageScene, EveryKernelsPixelsSurviveAPngFile) {
  // The filler table is set up before any triangle is drawn, since BlitTriangles reaches it at the
  // end of the scene.
  Kit::InitTriangleFillerTable();
  testsupport::AppWithDisplay fixture;
  MemoryImage sprite, palettised, scene;
  Sprite(sprite);
  Sprite(palettised);
  // A second copy is palettised, so the blit, rotated and stretched kernels also read a source
  // through its table.
  ASSERT_TRUE(palettised.ConvertToPalette());

  const Rect clip(0, 0, 96, 64);
  scene.Create(96, 64);
  // An opaque background over the whole scene. Only ClearRect later brings back transparent
  // pixels.
  scene.FillRect(Rect(0, 0, 96, 64), Color(20, 40, 60, 255), DrawMode::Normal);
  scene.FillRect(Rect(4, 4, 30, 20), Color(200, 50, 10, 100), DrawMode::Normal);
  scene.ClearRect(Rect(70, 40, 10, 10));
  scene.DrawLine(2.0, 60.0, 90.0, 60.0, Color(255, 255, 0, 128), DrawMode::Normal);
  scene.DrawLine(3.0, 2.5, 60.0, 30.2, Color(0, 255, 128, 200), DrawMode::Normal);
  scene.DrawLine(10.0, 50.0, 40.0, 5.0, Color(90, 30, 200, 160), DrawMode::Additive);
  scene.Blit(&sprite, 40, 2, Rect(0, 0, 16, 16), Color::White, DrawMode::Normal);
  scene.Blit(&palettised, 56, 2, Rect(2, 2, 12, 12), Color(255, 128, 64, 200), DrawMode::Normal);
  scene.Blit(&sprite, 72, 2, Rect(0, 0, 16, 16), Color(128, 255, 255, 255), DrawMode::Additive);
  scene.BlitAtFloat(&sprite, 4.25f, 30.75f, Rect(0, 0, 16, 16), clip, Color::White,
                    DrawMode::Normal);
  scene.BlitRotated(&sprite, 20.0f, 30.0f, Rect(0, 0, 16, 16), clip, Color::White, DrawMode::Normal,
                    0.5, 8.0f, 8.0f);
  scene.BlitRotated(&palettised, 36.0f, 30.0f, Rect(0, 0, 16, 16), clip, Color(60, 200, 90, 255),
                    DrawMode::Additive, -2.0, 8.0f, 8.0f);
  scene.BlitStretched(&sprite, Rect(52, 20, 23, 9), Rect(0, 0, 16, 16), clip, Color::White,
                      DrawMode::Normal, true);
  scene.BlitStretched(&palettised, Rect(76, 20, 19, 30), Rect(1, 1, 14, 14), clip, Color::White,
                      DrawMode::Normal, false);
  Kit::Matrix3 turn;
  Kit::Matrix3Rotate(turn, 0.8f);
  Kit::Matrix3Scale(turn, 1.5f, 0.75f);
  scene.BlitMatrix(&sprite, 60.0f, 48.0f, turn, clip, Color::White, DrawMode::Normal,
                   Rect(0, 0, 16, 16), true);
  const TriangleVertex triangles[6] = {{0, 40, 0, 0, 0xFFFF0000}, {20, 63, 1, 0, 0xFF00FF00},
                                       {0, 63, 0, 1, 0xFF0000FF}, {80, 52, 0, 0, 0},
                                       {95, 52, 1, 0, 0},         {95, 63, 1, 1, 0}};
  scene.BlitTriangles(&sprite, triangles, 2, clip, Color(255, 255, 255, 180), DrawMode::Normal,
                      0.5f, 0.0f, false);

  const uint32_t* bits = scene.GetBits();
  // The end word after 96 x 64 pixels shows that no kernel wrote past the buffer.
  ASSERT_EQ(0x4beefadeu, bits[96 * 64]);
  const std::set<uint32_t> distinct(bits, bits + 96 * 64);
  // More than 200 distinct values show that the kernels left varied pixels for the file to carry.
  EXPECT_GT(distinct.size(), 200u) << "a scene, not a flat fill";

  ImageLib::Image raster;
  raster.mWidth = 96;
  raster.mHeight = 64;
  // The raster gets its own copy of the pixels, so the writer never touches the scene's buffer.
  raster.mBits = static_cast<uint32_t*>(std::malloc(96 * 64 * 4));
  std::memcpy(raster.mBits, bits, 96 * 64 * 4);
  testsupport::TempDir dir;
  ASSERT_TRUE(ImageLib::WritePng(dir.file("scene.png"), raster));
  // Loaded by the name without its extension; the second argument is false.
  const std::unique_ptr<ImageLib::Image> read = ImageLib::LoadImage(dir.file("scene"), false);
  ASSERT_NE(nullptr, read);
  ASSERT_EQ(96, read->mWidth);
  ASSERT_EQ(64, read->mHeight);
  EXPECT_EQ(std::vector<uint32_t>(bits, bits + 96 * 64),
            std::vector<uint32_t>(read->mBits, read->mBits + 96 * 64));
}

} // namespace
