// The software image's stretched blits: clipping into a fractional source
// part, the nearest kernel and the filtered one.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "support/AppWithDisplay.h"

namespace {

using Kit::Color;
using Kit::DrawMode;
using Kit::FRect;
using Kit::MemoryImage;
using Kit::Rect;
using testsupport::AppWithDisplay;

// A clip far larger than any image here, so only the destination and source rects limit the
// drawing.
const Rect kWide(0, 0, 1000, 1000);

// Fills and scans in one step, so each source starts with its flags already worked out.
void Fill(MemoryImage& image, int32_t width, int32_t height, uint32_t pixel) {
  const std::vector<uint32_t> pixels(size_t(width) * height, pixel);
  image.SetBits(pixels.data(), width, height, true);
}

// Copies row y through GetBits, so a created or palettised image is read in its plain form.
std::vector<uint32_t> Row(MemoryImage& image, int32_t y) {
  const uint32_t* bits = image.GetBits() + size_t(y) * image.mWidth;
  return std::vector<uint32_t>(bits, bits + image.mWidth);
}

// An opaque pixel composed over transparent black keeps (c x 255) >> 8 of
// each channel, which is c - 1 for any c from 1 to 255.
uint32_t OverClear(uint32_t red) { return 0xFF000000 | ((red - 1) << 16); }

TEST(MemoryImageStretch, ClippingGivesTheVisibleFractionOfTheSource) {
  FRect source;
  Rect dest;
  // Going by the numbers, the third rect is drawn and the second clips it. The 100-wide area cut
  // to x 25 to 100 keeps its last three quarters, which of the 50-wide source is x 12.5 to 50,
  // width 37.5.
  ASSERT_TRUE(MemoryImage::GetStretchRects(Rect(0, 0, 50, 50), Rect(25, 0, 75, 100),
                                           Rect(0, 0, 100, 100), source, dest));
  EXPECT_EQ(FRect(12.5, 0, 37.5, 50), source);
  EXPECT_EQ(Rect(25, 0, 75, 100), dest);
  // A clip starting at x 200 misses the destination's 0 to 100, so there is nothing to draw and
  // the call returns false.
  EXPECT_FALSE(MemoryImage::GetStretchRects(Rect(0, 0, 50, 50), Rect(200, 0, 75, 100),
                                            Rect(0, 0, 100, 100), source, dest));
}

TEST(MemoryImageStretch, NothingVisibleDrawsNothingAndCountsNoChange) {
  AppWithDisplay fixture;
  MemoryImage source, image;
  Fill(source, 4, 4, 0xFFFFFFFF);
  Fill(image, 8, 8, 0xFF000000);
  const int32_t count = image.mChangeCount;
  // The clip (8, 0, 4, 4) lies right of the 8-wide image, so neither kernel draws or counts a
  // change.
  for (const bool fast : {true, false})
    image.BlitStretched(&source, Rect(0, 0, 8, 8), Rect(0, 0, 4, 4), Rect(8, 0, 4, 4), Color::White,
                        DrawMode::Normal, fast);
  EXPECT_EQ(count, image.mChangeCount);
  EXPECT_EQ(std::vector<uint32_t>(8, 0xFF000000), Row(image, 0));
}

TEST(MemoryImageStretchNearest, SamplesByAccumulatedSteps) {
  struct Case {
    std::vector<uint32_t> reds;
    int32_t destWidth;
    std::vector<uint32_t> sampled; // reds of the source columns sampled
  };
  // Each destination column samples the source at its accumulated step. Two to four steps by 0.5
  // and samples columns 0, 0, 1, 1; four to two steps by 2 and samples columns 0 and 2.
  const Case cases[] = {
      {{0x11, 0x22}, 4, {0x11, 0x11, 0x22, 0x22}},
      {{0x11, 0x22, 0x33, 0x44}, 2, {0x11, 0x33}},
      {{0x11, 0x22, 0x33}, 3, {0x11, 0x22, 0x33}},
  };
  for (const Case& c : cases) {
    AppWithDisplay fixture;
    std::vector<uint32_t> pixels;
    for (const uint32_t red : c.reds) pixels.push_back(0xFF000000 | red << 16);
    MemoryImage source, image;
    source.SetBits(pixels.data(), int32_t(pixels.size()), 1, true);
    image.Create(c.destWidth, 1);
    // Additive is passed, yet the expected values are the composite over transparent black that
    // OverClear gives.
    image.BlitStretched(&source, Rect(0, 0, c.destWidth, 1), Rect(0, 0, source.mWidth, 1), kWide,
                        Color::White, DrawMode::Additive, true);
    std::vector<uint32_t> expected;
    for (const uint32_t red : c.sampled) expected.push_back(OverClear(red));
    EXPECT_EQ(expected, Row(image, 0)) << c.destWidth;
  }
}

TEST(MemoryImageStretchNearest, TransparentSamplesAndTintsLeavePixels) {
  AppWithDisplay fixture;
  MemoryImage source, image;
  const std::vector<uint32_t> pixels = {0x00FFFFFF, 0xFF808080};
  source.SetBits(pixels.data(), 2, 1, true);
  Fill(image, 2, 1, 0xFF000000);
  int32_t count = image.mChangeCount;
  // A red tint makes the nearest kernel leave both pixels as they were, but it still counts one
  // change.
  image.BlitStretched(&source, Rect(0, 0, 2, 1), Rect(0, 0, 2, 1), kWide, Color(255, 0, 0, 255),
                      DrawMode::Normal, true);
  EXPECT_EQ(std::vector<uint32_t>(2, 0xFF000000), Row(image, 0));
  EXPECT_EQ(count + 1, image.mChangeCount);
  image.BlitStretched(&source, Rect(0, 0, 2, 1), Rect(0, 0, 2, 1), kWide, Color::White,
                      DrawMode::Normal, true);
  // With white, the transparent sample at column 0 is skipped, and 0xFF808080 over black keeps
  // (128 x 255) >> 8 = 0x7F in each channel.
  EXPECT_EQ((std::vector<uint32_t>{0xFF000000, 0xFF7F7F7F}), Row(image, 0));

  // A plain Kit::Image, not a MemoryImage, used as the source for both kernels.
  Kit::Image notSoftware;
  count = image.mChangeCount;
  image.BlitStretched(&notSoftware, Rect(0, 0, 2, 1), Rect(0, 0, 2, 1), kWide, Color::White,
                      DrawMode::Normal, true);
  EXPECT_EQ(count + 1, image.mChangeCount) << "the nearest kernel still counts a change";
  image.BlitStretched(&notSoftware, Rect(0, 0, 2, 1), Rect(0, 0, 2, 1), kWide, Color::White,
                      DrawMode::Normal, false);
  EXPECT_EQ(count + 1, image.mChangeCount) << "the filtered one does not";
}

// At scale 1 an opaque white source accumulates 255 exactly; the composite
// with l = 255 then gives 254 whatever lay below.
TEST(MemoryImageStretchFiltered, ScaleOneOfOpaqueWhite) {
  // Transparent, opaque and translucent backgrounds all give the same result.
  for (const uint32_t below : {0x00000000u, 0xFF123456u, 0x80FFFFFFu}) {
    AppWithDisplay fixture;
    MemoryImage source, image;
    Fill(source, 3, 2, 0xFFFFFFFF);
    Fill(image, 3, 2, below);
    image.BlitStretched(&source, Rect(0, 0, 3, 2), Rect(0, 0, 3, 2), kWide, Color::White,
                        DrawMode::Normal, false);
    // Row 1 is checked, so the second source row is weighed the same way.
    EXPECT_EQ(std::vector<uint32_t>(3, 0xFFFEFEFE), Row(image, 1)) << std::hex << below;
  }
}

TEST(MemoryImageStretchFiltered, ColourAndModeAreNotConsulted) {
  AppWithDisplay fixture;
  MemoryImage source;
  const std::vector<uint32_t> pixels = {0xFF204060, 0x80FF0000, 0x00000000, 0xFF0000FF};
  source.SetBits(pixels.data(), 2, 2, true);
  MemoryImage plain, other;
  Fill(plain, 5, 3, 0xFF101010);
  Fill(other, 5, 3, 0xFF101010);
  plain.BlitStretched(&source, Rect(0, 0, 5, 3), Rect(0, 0, 2, 2), kWide, Color::White,
                      DrawMode::Normal, false);
  other.BlitStretched(&source, Rect(0, 0, 5, 3), Rect(0, 0, 2, 2), kWide, Color(9, 99, 199, 77),
                      DrawMode::Additive, false);
  // The tint and the additive mode of the second call change nothing, row by row.
  for (int32_t y = 0; y < 3; ++y) EXPECT_EQ(Row(plain, y), Row(other, y)) << y;
}

// Four source columns into one: each weighs int(0.25 x 257) = 64, so the
// cell holds 256 x 256 x the average and gives it back exactly.
TEST(MemoryImageStretchFiltered, ShrinkingAveragesExactly) {
  AppWithDisplay fixture;
  MemoryImage source, image;
  const std::vector<uint32_t> pixels = {0xFF100000, 0xFF200000, 0xFF300000, 0xFF400000};
  source.SetBits(pixels.data(), 4, 1, true);
  image.Create(1, 1);
  image.BlitStretched(&source, Rect(0, 0, 1, 1), Rect(0, 0, 4, 1), kWide, Color::White,
                      DrawMode::Normal, false);
  // The average of 0x10, 0x20, 0x30 and 0x40 is 0x28, and OverClear(0x28) holds red 0x27.
  EXPECT_EQ(OverClear(0x28), Row(image, 0)[0]);
}

TEST(MemoryImageStretchFiltered, EnlargingASingleRowRepeatsIt) {
  AppWithDisplay fixture;
  MemoryImage source, image;
  const std::vector<uint32_t> pixels = {0xFF100000, 0xFFF00000};
  source.SetBits(pixels.data(), 2, 1, true);
  // Two columns by one row stretched to 5 x 3, so each row repeats the single source row.
  image.Create(5, 3);
  image.BlitStretched(&source, Rect(0, 0, 5, 3), Rect(0, 0, 2, 1), kWide, Color::White,
                      DrawMode::Normal, false);
  const std::vector<uint32_t> first = Row(image, 0);
  EXPECT_EQ(OverClear(0x10), first[0]);
  EXPECT_EQ(OverClear(0xF0), first[4]) << "the last column weighs its own pixel alone";
  // The middle columns lie between the two ends, rising from left to right.
  EXPECT_LT(first[1], first[3]) << "interpolated between the two";
  EXPECT_EQ(first, Row(image, 1));
  EXPECT_EQ(first, Row(image, 2));
}

// Reads stay inside the source: a source rect reaching past the image, the
// right neighbour of the last column (one index past a palettised source's
// array) and a visible part narrower than one pixel.
TEST(MemoryImageStretch, SamplesOnlyInsideTheSource) {
  AppWithDisplay fixture;
  MemoryImage source;
  std::vector<uint32_t> pixels;
  for (uint32_t i = 1; i <= 4; ++i) pixels.push_back(0xFF000000 | (i * 0x20) << 16);
  source.SetBits(pixels.data(), 4, 1, true);

  MemoryImage outside;
  outside.Create(8, 4);
  // Source rect (-2, -2, 8, 8) reaches two pixels past every side of the 4 x 1 image. The corners
  // must still show the first and last real pixels, 0x20 and 0x80.
  outside.BlitStretched(&source, Rect(0, 0, 8, 4), Rect(-2, -2, 8, 8), kWide, Color::White,
                        DrawMode::Normal, true);
  EXPECT_EQ(OverClear(0x20), Row(outside, 0)[0]);
  EXPECT_EQ(OverClear(0x80), Row(outside, 3)[7]);

  MemoryImage palettised;
  palettised.SetBits(pixels.data(), 4, 1, true);
  ASSERT_TRUE(palettised.ConvertToPalette());
  MemoryImage enlarged;
  enlarged.Create(9, 1);
  // Stretching 4 to 9 with the filter asks for the right neighbour of column 3. The last
  // destination column must still show 0x80.
  enlarged.BlitStretched(&palettised, Rect(0, 0, 9, 1), Rect(0, 0, 4, 1), kWide, Color::White,
                         DrawMode::Normal, false);
  EXPECT_EQ(OverClear(0x80), Row(enlarged, 0)[8]);
  EXPECT_NE(nullptr, palettised.mColorTable) << "read through the table";

  // Clipped to its last column, a 4 -> 8 stretch shows source x 3.5 .. 4.0.
  for (const bool fast : {true, false}) {
    MemoryImage narrow;
    narrow.Create(8, 8);
    // Clip (7, 7, 1, 1) keeps only the bottom-right destination pixel. Both kernels must sample
    // source column 3.
    narrow.BlitStretched(&source, Rect(0, 0, 8, 8), Rect(0, 0, 4, 1), Rect(7, 7, 1, 1),
                         Color::White, DrawMode::Normal, fast);
    EXPECT_EQ(OverClear(0x80), Row(narrow, 7)[7]) << fast;
  }
}

} // namespace
