// The software image's rotated, fractional-position, matrix and triangle
// blits.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "framework/raster/TriangleFillerTable.h"
#include "support/AppWithDisplay.h"

namespace {

using Kit::Color;
using Kit::DrawMode;
using Kit::FRect;
using Kit::MemoryImage;
using Kit::Rect;
using Kit::TriangleVertex;
using testsupport::AppWithDisplay;

constexpr double kPi = 3.14159265358979323846;
const Rect kWide(0, 0, 1000, 1000);

void Fill(MemoryImage& image, int32_t width, int32_t height, uint32_t pixel) {
  const std::vector<uint32_t> pixels(size_t(width) * height, pixel);
  image.SetBits(pixels.data(), width, height, true);
}

// A 4 x 4 opaque source whose pixel (x, y) has red 16 x + 1 and green 16 y + 1.
void Numbered(MemoryImage& image) {
  std::vector<uint32_t> pixels;
  for (uint32_t y = 0; y < 4; ++y)
    for (uint32_t x = 0; x < 4; ++x)
      pixels.push_back(0xFF000000 | ((16 * x + 1) << 16) | ((16 * y + 1) << 8));
  image.SetBits(pixels.data(), 4, 4, true);
}

// A source pixel sampled at a whole position: the nearest neighbour weighs
// 254 of 256, the others nothing.
uint32_t Sampled(uint32_t pixel) {
  return 0xFF000000 | ((((pixel >> 16) & 0xFF) * 254 >> 8) << 16) |
         ((((pixel >> 8) & 0xFF) * 254 >> 8) << 8) | ((pixel & 0xFF) * 254 >> 8);
}

struct Drawn {
  int x, y;
  uint32_t pixel;
  bool operator==(const Drawn& o) const { return x == o.x && y == o.y && pixel == o.pixel; }
};

std::ostream& operator<<(std::ostream& out, const Drawn& d) {
  return out << "(" << d.x << "," << d.y << " " << std::hex << d.pixel << std::dec << ")";
}

std::vector<Drawn> Changed(MemoryImage& image, uint32_t background) {
  std::vector<Drawn> drawn;
  const uint32_t* bits = image.GetBits();
  for (int y = 0; y < image.mHeight; ++y)
    for (int x = 0; x < image.mWidth; ++x)
      if (bits[y * image.mWidth + x] != background)
        drawn.push_back({x, y, bits[y * image.mWidth + x]});
  return drawn;
}

TEST(FRect, IntersectionKeepsEdgesAndDropsNegativeOverlaps) {
  struct Case {
    FRect a, b, expected;
  };
  const Case cases[] = {
      {{0, 0, 10, 10}, {2.5, 3, 20, 4}, {2.5, 3, 7.5, 4}},
      {{0, 0, 10, 10}, {10, 2, 5, 5}, {10, 2, 0, 5}}, // touching: width 0 stays
      {{0, 0, 10, 10}, {10.5, 2, 5, 5}, {0, 0, 0, 0}},
      {{0, 0, 10, 10}, {2, -8, 1, 7}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, c.a.Intersection(c.b));
    EXPECT_EQ(c.expected, c.b.Intersection(c.a));
  }
  EXPECT_EQ(FRect(0, 0, 0, 0), FRect());
}

TEST(MemoryImageRotated, BoundsAreTheTurnedRectCutToTheClip) {
  FRect r;
  ASSERT_TRUE(MemoryImage::GetRotatedBounds(10, 10, Rect(0, 0, 4, 4), kWide, 0.0, r, 0, 0));
  EXPECT_EQ(FRect(10, 10, 4, 4), r);
  // A quarter turn of a 4 x 2 rect about its centre (2, 1): 2 x 4 around (12, 11).
  ASSERT_TRUE(MemoryImage::GetRotatedBounds(10, 10, Rect(0, 0, 4, 2), kWide, kPi / 2, r, 2, 1));
  EXPECT_NEAR(11.0, r.mX, 1e-5);
  EXPECT_NEAR(9.0, r.mY, 1e-5);
  EXPECT_NEAR(2.0, r.mWidth, 1e-5);
  EXPECT_NEAR(4.0, r.mHeight, 1e-5);
  ASSERT_TRUE(
      MemoryImage::GetRotatedBounds(10, 10, Rect(0, 0, 4, 4), Rect(12, 0, 100, 11), 0.0, r, 0, 0));
  EXPECT_EQ(FRect(12, 10, 2, 1), r);
  EXPECT_FALSE(
      MemoryImage::GetRotatedBounds(10, 10, Rect(0, 0, 4, 4), Rect(14, 0, 5, 5), 0.0, r, 0, 0));
}

// At angle 0 the span rules keep only the columns and rows whose right and
// lower neighbours exist: source pixels (1..2, 0..2) land on (11..12, 10..12).
TEST(MemoryImageRotated, AtFloatIsTheRotatedBlitAtAngleZero) {
  AppWithDisplay fixture;
  MemoryImage source;
  Numbered(source);
  std::vector<Drawn> expected;
  for (int y = 0; y <= 2; ++y)
    for (int x = 1; x <= 2; ++x)
      expected.push_back({10 + x, 10 + y, Sampled(source.mBits[y * 4 + x])});

  MemoryImage atFloat, rotated;
  Fill(atFloat, 20, 20, 0xFF000000);
  Fill(rotated, 20, 20, 0xFF000000);
  atFloat.BlitAtFloat(&source, 10.0f, 10.0f, Rect(0, 0, 4, 4), kWide, Color::White,
                      DrawMode::Normal);
  rotated.BlitRotated(&source, 10.0f, 10.0f, Rect(0, 0, 4, 4), kWide, Color::White,
                      DrawMode::Normal, 0.0, 0.0f, 0.0f);
  EXPECT_EQ(expected, Changed(atFloat, 0xFF000000));
  EXPECT_EQ(expected, Changed(rotated, 0xFF000000));
}

// Half a turn about the pivot: the negative step keeps the u margin at
// 0x7FFF and the v rows as at angle 0, mirrored.
TEST(MemoryImageRotated, HalfATurnMirrorsAboutThePivot) {
  AppWithDisplay fixture;
  MemoryImage source;
  Numbered(source);
  MemoryImage image;
  Fill(image, 20, 20, 0xFF000000);
  image.BlitRotated(&source, 10.0f, 10.0f, Rect(0, 0, 4, 4), kWide, Color::White, DrawMode::Normal,
                    kPi, 2.0f, 2.0f);
  const std::vector<Drawn> drawn = Changed(image, 0xFF000000);
  ASSERT_FALSE(drawn.empty());
  for (const Drawn& d : drawn) {
    // Destination (X, Y) samples source (14 - X, 14 - Y), the pivot (12, 12)
    // mapping onto source position (2, 2).
    const int sx = 14 - d.x, sy = 14 - d.y;
    ASSERT_TRUE(sx >= 0 && sx < 4 && sy >= 0 && sy < 4) << d;
    EXPECT_EQ(Sampled(source.mBits[sy * 4 + sx]), d.pixel) << d;
  }
}

TEST(MemoryImageRotated, NothingOutsideTheClipAndNoChangeCounted) {
  AppWithDisplay fixture;
  MemoryImage source, image;
  Numbered(source);
  Fill(image, 20, 20, 0xFF000000);
  const int32_t count = image.mChangeCount;
  image.BlitRotated(&source, 10.0f, 10.0f, Rect(0, 0, 4, 4), Rect(0, 0, 5, 5), Color::White,
                    DrawMode::Normal, 0.5, 2.0f, 2.0f);
  EXPECT_EQ(count, image.mChangeCount);
  EXPECT_TRUE(Changed(image, 0xFF000000).empty());
}

TEST(MemoryImageRotated, PixelValuesByModeAndColour) {
  struct Case {
    uint32_t source, below;
    Color color;
    DrawMode mode;
    uint32_t expected;
  };
  const DrawMode two = static_cast<DrawMode>(2);
  const Case cases[] = {
      // Opaque neighbours: A = 254 > 250, the premultiplied sums, opaque.
      {0xFF406080, 0x00000000, Color::White, DrawMode::Normal, 0xFF3F5F7F},
      // A = 127 over opaque blue: Dn 256; over transparent: Dn 127.
      {0x80FF0000, 0xFF0000FF, Color::White, DrawMode::Normal, 0xFF7E007F},
      {0x80FF0000, 0x00000000, Color::White, DrawMode::Normal, 0x7EFD0000},
      // Additive: the destination's alpha stays; mode 2 draws like mode 1.
      {0xFF406080, 0x40101010, Color::White, DrawMode::Additive, 0x404F6F8F},
      {0xFF406080, 0x40101010, Color::White, two, 0x404F6F8F},
      {0xFFFFFFFF, 0xFF101010, Color(255, 128, 0, 255), DrawMode::Additive, 0xFFFF8E10},
      // A tinted normal blit draws nothing.
      {0xFFFFFFFF, 0xFF101010, Color(255, 128, 0, 255), DrawMode::Normal, 0xFF101010},
  };
  for (const Case& c : cases) {
    AppWithDisplay fixture;
    MemoryImage source, image;
    Fill(source, 3, 3, c.source);
    Fill(image, 4, 4, c.below);
    const int32_t count = image.mChangeCount;
    image.BlitAtFloat(&source, 0.0f, 0.0f, Rect(0, 0, 3, 3), kWide, c.color, c.mode);
    EXPECT_EQ(c.expected, image.mBits[4 * 0 + 1]) << std::hex << c.source << " " << c.below;
    EXPECT_EQ(count + 1, image.mChangeCount);
  }
}

// At a fractional position every sample weighs four neighbours by their
// fractions and alphas; translucent sums compose with the destination's own
// alpha. Values worked out by hand from the weights.
TEST(MemoryImageRotated, BilinearValuesAtAFractionalPosition) {
  const uint32_t alphas[16] = {255, 200, 0,  128, 64,  255, 255, 30,
                               0,   255, 90, 255, 255, 10,  255, 160};
  std::vector<uint32_t> pixels;
  for (uint32_t y = 0; y < 4; ++y)
    for (uint32_t x = 0; x < 4; ++x)
      pixels.push_back(alphas[y * 4 + x] << 24 | (x * 60 + 15) << 16 | (y * 70 + 5) << 8 |
                       ((x * y * 17 + 3) & 0xFF));
  std::vector<uint32_t> below;
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) below.push_back((x + y) % 2 != 0 ? 0xFF204060 : 0x80A0C0E0);
  struct Case {
    Color color;
    DrawMode mode;
    uint32_t block[6]; // (2..3, 1..3), row by row
  };
  const Case cases[] = {
      {Color::White,
       DrawMode::Normal,
       {0xFF382B1A, 0xCA7D604E, 0xE2537634, 0xFF5C5935, 0xFF2D713D, 0xCF82BB73}},
      {Color::White,
       DrawMode::Additive,
       {0xFF535F68, 0x80E2E5F0, 0x80D8FFF5, 0xFF75897D, 0xFF3E926E, 0x80ECFFFF}},
      {Color(200, 100, 50, 160),
       DrawMode::Additive,
       {0xFF384761, 0x80C0C9E1, 0x80BBD4E2, 0xFF495163, 0xFF2E5361, 0x80C5DCE6}},
  };
  for (const Case& c : cases) {
    AppWithDisplay fixture;
    MemoryImage source, image;
    source.SetBits(pixels.data(), 4, 4, true);
    image.SetBits(below.data(), 6, 6, true);
    image.BlitAtFloat(&source, 1.25f, 0.5f, Rect(0, 0, 4, 4), kWide, c.color, c.mode);
    std::vector<uint32_t> expected = below;
    for (int i = 0; i < 6; ++i) expected[size_t((1 + i / 2) * 6 + 2 + i % 2)] = c.block[i];
    EXPECT_EQ(expected, std::vector<uint32_t>(image.mBits, image.mBits + 36)) << int(c.mode);
  }
}

// A source rect reaching out of the source image draws nothing rather than
// reading outside it; a clip rect larger than the image writes only inside.
TEST(MemoryImageRotated, CarelessRectsStayInsideTheImages) {
  AppWithDisplay fixture;
  MemoryImage source, image;
  Numbered(source);
  Fill(image, 6, 6, 0xFF000000);
  image.BlitRotated(&source, 1.0f, 1.0f, Rect(2, 2, 4, 4), kWide, Color::White, DrawMode::Normal,
                    0.3, 2.0f, 2.0f);
  EXPECT_TRUE(Changed(image, 0xFF000000).empty());
  image.BlitRotated(&source, 3.5f, -1.5f, Rect(0, 0, 4, 4), Rect(-100, -100, 1000, 1000),
                    Color::White, DrawMode::Additive, 0.7, 2.0f, 2.0f);
  EXPECT_FALSE(Changed(image, 0xFF000000).empty());
  EXPECT_EQ(0x4beefadeu, image.mBits[36]);
}

// The identity matrix places the 4 x 2 rect's corners at (7.5, 18.5) and
// (11.5, 20.5): pixel centres 8..11 by 19..20, each showing its texel.
TEST(MemoryImageMatrix, TheRectTurnsAboutItsCentreHalfAPixelUpLeft) {
  Kit::InitTriangleFillerTable();
  AppWithDisplay fixture;
  MemoryImage source, image;
  std::vector<uint32_t> texels;
  for (uint32_t i = 0; i < 8; ++i) texels.push_back(0xFF102030 + i * 0x010101);
  source.SetBits(texels.data(), 4, 2, true);
  Fill(image, 30, 30, 0xFF000000);
  const int32_t count = image.mChangeCount;
  image.BlitMatrix(&source, 10.0f, 20.0f, Kit::Matrix3(), kWide, Color::White, DrawMode::Normal,
                   Rect(0, 0, 4, 2), false);
  std::vector<Drawn> expected;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) expected.push_back({8 + x, 19 + y, texels[size_t(y * 4 + x)]});
  EXPECT_EQ(expected, Changed(image, 0xFF000000));
  EXPECT_EQ(count + 1, image.mChangeCount);
}

// A destination forced opaque is drawn as XRGB, whose top byte means
// nothing: a translucent texel blends with the colour below whatever its
// alpha. Any other destination is ARGB, where alpha 0 below lets the texel
// show alone.
TEST(MemoryImageMatrix, ForcedOpaqueDestinationsAreDrawnAsXrgb) {
  Kit::InitTriangleFillerTable();
  AppWithDisplay fixture;
  MemoryImage source;
  Fill(source, 2, 2, 0x80FFFFFF);
  MemoryImage xrgb, argb;
  Fill(xrgb, 4, 4, 0x00000000);
  Fill(argb, 4, 4, 0x00000000);
  xrgb.SetTransparency(false, false);
  for (MemoryImage* image : {&xrgb, &argb})
    image->BlitMatrix(&source, 2.0f, 2.0f, Kit::Matrix3(), kWide, Color::White, DrawMode::Normal,
                      Rect(0, 0, 2, 2), false);
  const uint32_t blended = xrgb.mBits[1 * 4 + 1], alone = argb.mBits[1 * 4 + 1];
  EXPECT_NEAR(0x80, int(blended & 0xFF), 1) << std::hex << blended;
  EXPECT_NEAR(0xFF, int(alone & 0xFF), 1) << std::hex << alone;
}

TEST(MemoryImageTriangles, VertexColoursModulateOnlyWhenSomeAreSet) {
  Kit::InitTriangleFillerTable();
  AppWithDisplay fixture;
  MemoryImage source;
  Fill(source, 4, 4, 0xFFC08040);
  // One triangle covering pixel centres (1..2, 1..2) after the offset.
  const auto triangle = [](uint32_t color) {
    return std::vector<TriangleVertex>{
        {-0.5f, -0.5f, 0, 0, color}, {5.5f, -0.5f, 1, 0, color}, {-0.5f, 5.5f, 0, 1, color}};
  };
  MemoryImage plain, tinted;
  Fill(plain, 8, 8, 0xFF000000);
  Fill(tinted, 8, 8, 0xFF000000);
  plain.BlitTriangles(&source, triangle(0).data(), 1, kWide, Color::White, DrawMode::Normal, 1.0f,
                      1.0f, false);
  tinted.BlitTriangles(&source, triangle(0xFF808080).data(), 1, kWide, Color::White,
                       DrawMode::Normal, 1.0f, 1.0f, false);
  EXPECT_EQ(0xFFC08040u, plain.mBits[1 * 8 + 1]);
  EXPECT_EQ(0xFF000000u, plain.mBits[0 * 8 + 0]) << "the offset moved the triangle";
  const uint32_t modulated = tinted.mBits[1 * 8 + 1];
  EXPECT_NEAR(0x60, int((modulated >> 16) & 0xFF), 1) << std::hex << modulated;
  EXPECT_NEAR(0x40, int((modulated >> 8) & 0xFF), 1) << std::hex << modulated;
}

TEST(MemoryImageTriangles, NoTrianglesStillCountAChangeAndOtherSourcesGiveUntexturedOnes) {
  Kit::InitTriangleFillerTable();
  AppWithDisplay fixture;
  MemoryImage image;
  Fill(image, 8, 8, 0xFF000000);
  const int32_t count = image.mChangeCount;
  image.BlitTriangles(nullptr, nullptr, 0, kWide, Color::White, DrawMode::Normal, 0, 0, false);
  EXPECT_EQ(count + 1, image.mChangeCount);
  EXPECT_TRUE(Changed(image, 0xFF000000).empty());

  Kit::Image notSoftware;
  const TriangleVertex solid[3] = {{-0.5f, -0.5f, 0, 0, 0xFF00FF00},
                                   {7.5f, -0.5f, 0, 0, 0xFF00FF00},
                                   {-0.5f, 7.5f, 0, 0, 0xFF00FF00}};
  image.BlitTriangles(&notSoftware, solid, 1, kWide, Color::White, DrawMode::Normal, 0, 0, false);
  EXPECT_EQ(0xFF00FF00u, image.mBits[0]);
}

} // namespace
