// Drawing calls with rects, positions and angles that reach past either image
// (as a caller that skipped the drawing context's clipping would make them)
// read and write only inside the images. The sanitizer build reports any
// stray access; the end words and the sources show what a plain build sees.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "framework/raster/TriangleFillerTable.h"
#include "support/AppWithDisplay.h"

namespace {

using Kit::Color;
using Kit::DrawMode;
using Kit::MemoryImage;
using Kit::Rect;

// Makes 4000 seeded random drawing calls into a 7 x 5 destination, reading from a 3 x 4 source
// that is either plain or palettised. Each call picks the fill, clear, line, blit, float, rotated,
// stretched, matrix or triangle path, with random rects, colors, modes and positions. After each
// call the test checks the word just past the destination's pixels. At the end it checks that
// neither source's pixels changed.
TEST(MemoryImageCarelessCalls, EveryKernelKeepsToTheImages) {
  Kit::InitTriangleFillerTable();
  testsupport::AppWithDisplay fixture;
  // With a fixed seed, a failure's reported call number names the same call on every run.
  std::mt19937 random(20261212);
  const auto between = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  const auto real = [&](double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
  };
  // Rects range from wholly above or left of the destination to past its far edge, and they
  // include negative widths and heights.
  const auto rect = [&] {
    return Rect(between(-6, 9), between(-6, 9), between(-3, 14), between(-3, 14));
  };
  const float wild[] = {0.0f, 1e9f, -1e9f, std::numeric_limits<float>::infinity(),
                        std::numeric_limits<float>::quiet_NaN()};

  std::vector<uint32_t> pixels;
  // Gives the 12 source pixels distinct values with varying alpha.
  for (uint32_t i = 0; i < 12; ++i) pixels.push_back((i * 0x15u) << 24 | i * 0x0A0B0Cu);
  MemoryImage plain, palettised;
  plain.SetBits(pixels.data(), 3, 4, true);
  palettised.SetBits(pixels.data(), 3, 4, true);
  // Half the calls then read through a palettised source; the test stops if the conversion fails.
  ASSERT_TRUE(palettised.ConvertToPalette());

  MemoryImage dest;
  dest.Create(7, 5);
  const Color colors[] = {Color::White, Color(200, 100, 50, 128), Color(10, 20, 30, 0)};
  // The third mode is a value outside the two named modes.
  const DrawMode modes[] = {DrawMode::Normal, DrawMode::Additive, static_cast<DrawMode>(2)};
  for (int call = 0; call < 4000; ++call) {
    MemoryImage* source = between(0, 1) == 0 ? &plain : &palettised;
    const Color color = colors[between(0, 2)];
    const DrawMode mode = modes[between(0, 2)];
    // Only x takes the infinite, NaN and huge values, on roughly one call in ten; y stays between
    // -8 and 12.
    const float x = between(0, 9) == 0 ? wild[between(0, 4)] : float(real(-8, 12));
    const float y = float(real(-8, 12));
    switch (between(0, 9)) {
      case 0:
        dest.FillRect(rect(), color, mode);
        break;
      case 1:
        dest.ClearRect(rect());
        break;
      case 2:
        dest.DrawLine(real(-9, 15), real(-9, 15), real(-9, 15), real(-9, 15), color, mode);
        break;
      case 3:
        dest.Blit(source, between(-6, 9), between(-6, 9), rect(), color, mode);
        break;
      case 4:
        dest.BlitAtFloat(source, x, y, rect(), rect(), color, mode);
        break;
      case 5:
        dest.BlitRotated(source, x, y, rect(), rect(), color, mode, real(-7, 7), float(real(-4, 8)),
                         float(real(-4, 8)));
        break;
      // Cases 6 and 7 both stretch, so stretching gets about twice as many calls as each other
      // path.
      case 6:
      case 7:
        dest.BlitStretched(source, rect(), rect(), rect(), color, mode, between(0, 1) == 0);
        break;
      case 8: {
        Kit::Matrix3 matrix;
        Kit::Matrix3Rotate(matrix, float(real(-4, 4)));
        Kit::Matrix3Scale(matrix, float(real(-3, 3)), float(real(-3, 3)));
        dest.BlitMatrix(source, x, y, matrix, rect(), color, mode, rect(), between(0, 1) == 0);
        break;
      }
      default: {
        // The first vertex uses x and y, so the wild values also reach the triangle path. Texture
        // coordinates between -1 and 2 reach past the source.
        const Kit::TriangleVertex triangle[3] = {
            {x, y, float(real(-1, 2)), float(real(-1, 2)), 0},
            {float(real(-8, 15)), float(real(-8, 15)), float(real(-1, 2)), float(real(-1, 2)),
             0xFF808080},
            {float(real(-8, 15)), float(real(-8, 15)), float(real(-1, 2)), float(real(-1, 2)), 0}};
        dest.BlitTriangles(source, triangle, 1, rect(), color, mode, float(real(-3, 3)),
                           float(real(-3, 3)), between(0, 1) == 0);
        break;
      }
    }
    // Index 35 is one past the 7 x 5 = 35 pixels; the assert stops at the first call that changes
    // it.
    ASSERT_EQ(0x4beefadeu, dest.GetBits()[35]) << "call " << call;
  }
  // The plain source is read through mBits and the palettised one through GetBits; index 12 is one
  // past its pixels.
  EXPECT_EQ(pixels, std::vector<uint32_t>(plain.mBits, plain.mBits + 12));
  EXPECT_EQ(0x4beefadeu, plain.mBits[12]);
  EXPECT_EQ(pixels, std::vector<uint32_t>(palettised.GetBits(), palettised.GetBits() + 12));
}

} // namespace
