// The surface image's rotated blit: which way it goes, which destination
// pixels a turned source rect covers (every bilinear sample inside the source
// rect), and the pixel values of its loops per depth.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/Rect.h"
#include "support/SurfaceScreen.h"

namespace {

using namespace platform;
using namespace platform::ddraw;
using Kit::Color;
using Kit::DrawMode;
using Kit::Rect;
using testsupport::MakeTarget;
using testsupport::PixelLayout;
using testsupport::SurfacePixels;
using testsupport::SurfaceScreen;

// Each test builds a SurfaceScreen for one pixel layout and a Kit::MemoryImage source filled
// through SetBits or Uniform. It makes a Kit::DDImage target, mostly through MakeTarget with a
// fill value, calls BlitRotated, and reads the target back with SurfacePixels as one value per
// pixel in the layout's own format. Several tests also check the image's state afterwards: whether
// mLockDepth is back at 0, whether mBits was dropped or kept, and whether mChangeCount moved.
// MethodsCalled records the DirectDraw methods a call makes. faults::inject makes the next
// matching call fail, and faults::clear must follow before any call that should succeed.
constexpr double kPi = 3.14159265358979323846;
// The two 16-bit layouts and the 32-bit one; tests that loop over all three make a fresh
// SurfaceScreen for each.
const PixelLayout kLayouts[] = {PixelLayout::Rgb565, PixelLayout::Rgb555, PixelLayout::Xrgb8888};

// A source of one ARGB value.
void Uniform(Kit::MemoryImage& image, int32_t width, int32_t height, uint32_t argb) {
  // One ARGB value repeated width · height times; the size_t cast keeps that product out of int
  // arithmetic.
  std::vector<uint32_t> pixels(size_t(width) * height, argb);
  image.SetBits(pixels.data(), width, height, true);
}

TEST(SurfaceRotate, AtAngleZeroTheEdgeColumnsAndLastRowAreNeverSampled) {
  // Opaque white: the one weight that counts is 254 of 256.
  const std::map<PixelLayout, uint32_t> drawn = {{PixelLayout::Rgb565, 0xFFFF},
                                                 {PixelLayout::Rgb555, 0x7FFF},
                                                 {PixelLayout::Xrgb8888, 0xFDFDFD}};
  // Expected values: 255 · 254 / 256 gives 253 (0xFD) per channel on 32 bits, and 253 shifted down
  // to 5 or 6 bits still sets every bit, so 565 and 555 show full white.
  for (const PixelLayout layout : kLayouts) {
    SCOPED_TRACE(testsupport::NameOf(layout));
    SurfaceScreen screen(layout);
    Kit::MemoryImage source(&screen.host.app);
    Uniform(source, 10, 10, 0xFFFFFFFF);
    Kit::DDImage image(&screen.display());
    MakeTarget(image, 12, 12, 0);
    image.BlitRotated(&source, 0, 0, Rect(0, 0, 10, 10), Rect(0, 0, 12, 12), Color::White,
                      DrawMode::Normal, 0.0, 0, 0);
    // No lock is left behind after the blit.
    EXPECT_EQ(0, image.mLockDepth);
    EXPECT_EQ(nullptr, image.mBits) << "the surface alone holds the image";
    const std::vector<uint32_t> pixels = SurfacePixels(image.mSurface);
    // 144 = 12 · 12, one readback value per target pixel.
    ASSERT_EQ(144u, pixels.size());
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 12; ++x) {
        // Only columns 1 through 8 of rows 0 through 9 excluding row 9 are drawn, 8 · 9 = 72
        // pixels; column 0, columns 9 to 11 and rows 9 to 11 keep the 0 fill.
        const bool inside = x >= 1 && x <= 8 && y <= 8;
        EXPECT_EQ(inside ? drawn.at(layout) : 0u, pixels[size_t(y) * 12 + x]) << x << "," << y;
      }
  }
}

// Source pixel (c, r) of a 4 x 4 source: red 40 (c + 1), green 40 (r + 1).
uint32_t Marked(int c, int r) {
  // Red and green reach at most 40 · 4 = 160 for a 4 x 4 source, so no channel overflows into its
  // neighbour, and blue stays 0.
  return 0xFF000000u | uint32_t(40 * (c + 1)) << 16 | uint32_t(40 * (r + 1)) << 8;
}

TEST(SurfaceRotate, AQuarterTurnShowsEachSourcePixelWhereTheTurnTakesIt) {
  SurfaceScreen screen(PixelLayout::Xrgb8888);
  std::vector<uint32_t> marked;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) marked.push_back(Marked(c, r));
  Kit::MemoryImage source(&screen.host.app);
  // marked is laid out row by row at index r · 4 + c, matching the width of 4 given to SetBits.
  source.SetBits(marked.data(), 4, 4, true);
  Kit::DDImage image(&screen.display());
  // A 20 x 20 target cleared to 0, with room on all sides of (10, 10) for the turned picture.
  MakeTarget(image, 20, 20, 0);
  // A column step of 0: the column rule keeps or skips whole rows.
  image.BlitRotated(&source, 10, 10, Rect(0, 0, 4, 4), Rect(0, 0, 20, 20), Color::White,
                    DrawMode::Normal, kPi / 2, 0, 0);
  // Source point (c, r) lands at (10 + r, 10 - c).
  const std::map<std::pair<int, int>, std::pair<int, int>> shown = {
      {{11, 8}, {2, 1}}, {{12, 8}, {2, 2}}, {{11, 9}, {1, 1}}, {{12, 9}, {1, 2}}};
  const std::vector<uint32_t> pixels = SurfacePixels(image.mSurface);
  // Only the inner 2 x 2 of the source, columns and rows 1 and 2, appears. For example, source (2,
  // 1) lands at (10 + 1, 10 - 2) = (11, 8), the first entry of shown; every other pixel keeps the
  // 0 fill.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      const auto at = shown.find({x, y});
      uint32_t expected = 0;
      if (at != shown.end()) {
        // For source (2, 1): red 120 · 254 >> 8 = 119 (0x77) and green 80 · 254 >> 8 = 79 (0x4F),
        // so 0x774F00 is expected; the alpha byte is left out of the expected value.
        const uint32_t p = Marked(at->second.first, at->second.second);
        // Only the top-left neighbour weighs: 254 / 256 of it.
        expected = (((p >> 16 & 0xFF) * 254) >> 8) << 16 | (((p >> 8 & 0xFF) * 254) >> 8) << 8;
      }
      EXPECT_EQ(expected, pixels[size_t(y) * 20 + x]) << x << "," << y;
    }
}

// The source rect sits inside a red frame: any sample taken outside it
// brings red into the picture. Rects covering the whole source would read
// past the image, which the sanitizer build reports.
TEST(SurfaceRotate, NoSampleLeavesTheSourceRectAtAnyAngle) {
  // Angles of both signs in each quadrant, the quarter and half turns, and 3π/2 + 0.01 just past a
  // quarter-turn boundary.
  const double angles[] = {
      0.0, 0.3, kPi / 6, kPi / 4, kPi / 2, 2.0, kPi, -kPi / 3, -kPi / 2, 3 * kPi / 2 + 0.01, 5.5};
  struct Place {
    float x, y, centerX, centerY;
  };
  // Whole and fractional positions with pivots at the origin, the middle and off-centre, so sample
  // coordinates fall between pixels.
  const Place places[] = {{20.0f, 20.0f, 0, 0}, {20.25f, 19.75f, 5, 5}, {17.5f, 23.3f, 2.5f, 8}};
  for (const PixelLayout layout : {PixelLayout::Rgb565, PixelLayout::Xrgb8888}) {
    SurfaceScreen screen(layout);
    // 12 x 12 opaque red, then the inner 10 x 10 (columns and rows 1 to 10) set to 0xFF0080FF,
    // which has no red; Rect(1, 1, 10, 10) is exactly that inner block.
    std::vector<uint32_t> framed(12 * 12, 0xFFFF0000u);
    for (int y = 1; y <= 10; ++y)
      for (int x = 1; x <= 10; ++x) framed[size_t(y) * 12 + x] = 0xFF0080FFu;
    Kit::MemoryImage source(&screen.host.app);
    source.SetBits(framed.data(), 12, 12, true);
    Kit::MemoryImage whole(&screen.host.app);
    // The same colour as a whole 10 x 10 image. No red exists here at all, so for the whole-image
    // rect only the coverage bounds and the sanitizer do the checking.
    Uniform(whole, 10, 10, 0xFF0080FF);
    for (const double angle : angles) {
      for (const Place& p : places) {
        for (const bool wholeImage : {false, true}) {
          SCOPED_TRACE(testing::Message()
                       << testsupport::NameOf(layout) << " angle " << angle << " at " << p.x << ","
                       << p.y << " whole " << wholeImage);
          Kit::DDImage image(&screen.display());
          // A fresh target for each case, cleared to 0, so every nonzero pixel afterwards came
          // from this blit.
          MakeTarget(image, 48, 48, 0);
          image.BlitRotated(wholeImage ? &whole : &source, p.x, p.y,
                            wholeImage ? Rect(0, 0, 10, 10) : Rect(1, 1, 10, 10),
                            Rect(0, 0, 48, 48), Color::White, DrawMode::Additive, angle, p.centerX,
                            p.centerY);
          // Red bits of a readback pixel: the top five bits in 565, the third byte on 32 bits.
          const uint32_t redMask = layout == PixelLayout::Rgb565 ? 0xF800 : 0xFF0000;
          int covered = 0;
          for (const uint32_t pixel : SurfacePixels(image.mSurface)) {
            EXPECT_EQ(0u, pixel & redMask);
            // covered counts the pixels the blit changed from the 0 fill.
            covered += pixel != 0;
          }
          // The samples span at most 9 of the 10 pixels each way; a negative
          // step keeps a margin of one more.
          EXPECT_GE(covered, 48);
          // 100 = 10 · 10, the pixel count of the source rect.
          EXPECT_LE(covered, 100);
        }
      }
    }
  }
}

// One row of the value table: the target's fill before, the ARGB of every source pixel, tint and
// mode, and the value the two sampled pixels must hold after.
struct ValueCase {
  const char* name;
  PixelLayout layout;
  uint32_t before;
  uint32_t source;
  Color tint;
  DrawMode mode;
  uint32_t after;
};

// A 3 x 3 source at angle 0 samples only column 1 of rows 0 and 1, each with
// its top-left neighbour weighing 254 / 256 of its alpha.
TEST(SurfaceRotate, PixelValuesPerLoopAndDepth) {
  // Worked numbers: opaque white weighs 255 · 254 >> 8 = 253 = 0xFD. For additive grey, 0x40 · 254
  // >> 8 = 0x3F added to 0x20 gives 0x5F in green and blue, and red ends one less. In 565 the fill
  // 0x2104 holds red 4, green 8, blue 4 and becomes red 10, green 23, blue 11, so blue gains 7,
  // green 15 and red only 6. Under the red tint the fill's 0x80 green and blue drop to 1, and half
  // blue in 565 gives 15 of 31.
  const ValueCase cases[] = {
      {"white over black", PixelLayout::Xrgb8888, 0, 0xFFFFFFFF, Color::White, DrawMode::Normal,
       0xFDFDFD},
      // The span is still written: bits outside the channels become 0.
      {"see-through keeps the channels", PixelLayout::Xrgb8888, 0xAB123456, 0x00FFFFFF,
       Color::White, DrawMode::Normal, 0x123456},
      {"see-through additive", PixelLayout::Rgb555, 0x9234, 0x00FFFFFF, Color::White,
       DrawMode::Additive, 0x1234},
      {"tint of alpha 0", PixelLayout::Xrgb8888, 0x808080, 0xFFFFFFFF, Color(255, 0, 0, 0),
       DrawMode::Normal, 0x808080},
      {"tint of alpha 0 additive", PixelLayout::Rgb565, 0x2104, 0xFFFFFFFF, Color(255, 255, 255, 0),
       DrawMode::Additive, 0x2104},
      // Red is shifted down before the tint multiplies it, green and blue after.
      {"additive grey", PixelLayout::Xrgb8888, 0x202020, 0xFF404040, Color::White,
       DrawMode::Additive, 0x5E5F5F},
      {"additive grey 565", PixelLayout::Rgb565, 0x2104, 0xFF404040, Color::White,
       DrawMode::Additive, 0x52EB},
      {"additive saturates", PixelLayout::Rgb555, 0x7FFF, 0xFFFFFFFF, Color::White,
       DrawMode::Additive, 0x7FFF},
      {"red tint", PixelLayout::Xrgb8888, 0x808080, 0xFFFFFFFF, Color(255, 0, 0, 255),
       DrawMode::Normal, 0xFD0101},
      {"half blue tint", PixelLayout::Rgb565, 0x0000, 0xFFFFFFFF, Color(0, 0, 255, 128),
       DrawMode::Normal, 0x000F},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own screen in its own layout.
    SurfaceScreen screen(c.layout);
    Kit::MemoryImage source(&screen.host.app);
    Uniform(source, 3, 3, c.source);
    Kit::DDImage image(&screen.display());
    // A 4 x 3 target filled with before; only (1, 0) and (1, 1) may change, and every other pixel
    // must keep before exactly.
    MakeTarget(image, 4, 3, c.before);
    image.BlitRotated(&source, 0, 0, Rect(0, 0, 3, 3), Rect(0, 0, 4, 3), c.tint, c.mode, 0.0, 0, 0);
    const std::vector<uint32_t> pixels = SurfacePixels(image.mSurface);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) {
        const bool sampled = x == 1 && y <= 1;
        EXPECT_EQ(sampled ? c.after : c.before, pixels[size_t(y) * 4 + x]) << x << "," << y;
      }
  }
}

// Every loop, twice: from ARGB bits and from a colour table of the same
// picture; and any mode other than normal adds.
TEST(SurfaceRotate, AColourTableDrawsLikeTheBitsAndMode2AddsLikeMode1) {
  std::vector<uint32_t> picture;
  // Opaque, half-alpha, fully see-through and 0xC0-alpha colours, so each blend case appears.
  const uint32_t colours[] = {0xFFFF8040, 0x80FFFFFF, 0x00000000, 0xFF2040C0, 0xC0806040};
  // (i · 7 + i / 8) % 5 steps by 7 across and by 57 down, neither a multiple of 5, so neighbouring
  // pixels differ both ways.
  for (int i = 0; i < 8 * 8; ++i) picture.push_back(colours[(i * 7 + i / 8) % 5]);
  struct Way {
    Color tint;
    DrawMode mode;
  };
  const Way ways[] = {{Color::White, DrawMode::Normal},
                      {Color(200, 100, 50, 180), DrawMode::Normal},
                      {Color::White, DrawMode::Additive},
                      {Color(200, 100, 50, 180), DrawMode::Additive}};
  for (const PixelLayout layout : kLayouts) {
    SurfaceScreen screen(layout);
    Kit::MemoryImage bits(&screen.host.app), table(&screen.host.app);
    bits.SetBits(picture.data(), 8, 8, true);
    table.SetBits(picture.data(), 8, 8, true);
    // table holds the same picture as a colour table, and the asserts stop the test if conversion
    // gave none.
    ASSERT_TRUE(table.ConvertToPalette());
    ASSERT_NE(nullptr, table.mColorTable);
    for (const Way& way : ways) {
      SCOPED_TRACE(testing::Message() << testsupport::NameOf(layout) << " mode " << int(way.mode)
                                      << " tint " << way.tint.ToInt());
      std::vector<uint32_t> results[3];
      // Run 0 draws from the bits, run 1 from the colour table, and run 2 from the bits again.
      Kit::MemoryImage* sources[3] = {&bits, &table, &bits};
      for (int k = 0; k < 3; ++k) {
        Kit::DDImage image(&screen.display());
        MakeTarget(image, 16, 16, layout == PixelLayout::Xrgb8888 ? 0x336699 : 0x3199);
        // Only additive ways switch to DrawMode(2); for normal ways, run 2 repeats run 0 exactly.
        const DrawMode mode = k == 2 && way.mode == DrawMode::Additive ? DrawMode(2) : way.mode;
        image.BlitRotated(sources[k], 4.5f, 3.25f, Rect(0, 0, 8, 8), Rect(0, 0, 16, 16), way.tint,
                          mode, 0.7, 4, 4);
        results[k] = SurfacePixels(image.mSurface);
      }
      EXPECT_EQ(results[0], results[1]);
      EXPECT_EQ(results[0], results[2]);
      int changed = 0;
      for (const uint32_t p : results[0])
        changed += p != (layout == PixelLayout::Xrgb8888 ? 0x336699u : 0x3199u);
      // More than 20 pixels must differ from the fill, so the equal results cannot come from three
      // empty draws.
      EXPECT_GT(changed, 20);
    }
  }
}

TEST(SurfaceRotate, TheDrawSurfaceGoesToTheRendererWhile3DIsOn) {
  SurfaceScreen screen(PixelLayout::Rgb565);
  Kit::DDImage screenImage(&screen.display());
  // Make3DDrawSurface makes screenImage the display's draw surface with 3D on.
  screen.Make3DDrawSurface(screenImage, 16, 8);
  Kit::MemoryImage source(&screen.host.app);
  Uniform(source, 4, 4, 0xFFFFFFFF);
  const auto methods = testsupport::MethodsCalled([&] {
    screenImage.BlitRotated(&source, 2.5f, 3.5f, Rect(1, 1, 3, 2), Rect(0, 0, 16, 8),
                            Color(1, 2, 3, 4), DrawMode::Additive, 0.5, 1.5f, 0.5f);
  });
  // No DirectDraw method runs. The renderer's one record lists x, y, clip, tint as a number, mode,
  // angle, pivot and source rect: 67174915 is 0x04010203, the alpha 4, red 1, green 2 and blue 3
  // of Color(1, 2, 3, 4), and mode 1 is additive.
  EXPECT_TRUE(methods.empty());
  EXPECT_EQ((std::vector<std::string>{"BlitRotated 2.5 3.5 (0,0,16,8) 67174915 1 0.5 1.5 0.5 "
                                      "(1,1,3,2) "}),
            screen.renderer->calls);
}

// Where a draw must end up: in the surface, in the memory bits, or nowhere.
enum class Way { Surface, Bits, Nothing };

TEST(SurfaceRotate, PixelsThatMustStayInMemoryAreTurnedInTheBits) {
  struct Case {
    const char* name;
    uint32_t second; // the target's second pixel; the others are opaque
    bool keyFromFirstPixel, forceBits, is3D, hardwareOnly;
    Way way;
  };
  // Each row starts from the opaque case and changes the second pixel or one flag; only the keyed
  // row changes both.
  const Case cases[] = {
      {"opaque", 0xFF00FF00, false, false, false, false, Way::Surface},
      {"translucent", 0x8000FF00, false, false, false, false, Way::Bits},
      {"see-through", 0x00000000, false, false, false, false, Way::Bits},
      {"see-through keyed by first pixel", 0x00000000, true, false, false, false, Way::Surface},
      {"forced", 0xFF00FF00, false, true, false, false, Way::Bits},
      {"3D on elsewhere", 0xFF00FF00, false, false, true, false, Way::Bits},
      {"hardware only", 0xFF00FF00, false, false, false, true, Way::Nothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SurfaceScreen screen(PixelLayout::Rgb565);
    // mIs3D is set on the display while this image is not its draw surface.
    screen.display().mIs3D = c.is3D;
    Kit::MemoryImage source(&screen.host.app);
    Uniform(source, 4, 4, 0xFFFFFFFF);
    // An opaque black 8 x 8 target; only pixel 1, at x 1 and y 0, takes the case's value.
    std::vector<uint32_t> pixels(8 * 8, 0xFF000000);
    pixels[1] = c.second;
    Kit::DDImage image(&screen.display());
    image.SetBits(pixels.data(), 8, 8, true);
    image.mKeyFromFirstPixel = c.keyFromFirstPixel;
    image.mForceBitsDrawing = c.forceBits;
    image.mHardwareOnly = c.hardwareOnly;
    // A snapshot that tells a draw into the bits, which moves the count, from no draw.
    const int32_t changes = image.mChangeCount;
    const auto methods = testsupport::MethodsCalled([&] {
      image.BlitRotated(&source, 2, 2, Rect(0, 0, 4, 4), Rect(0, 0, 8, 8), Color::White,
                        DrawMode::Normal, 0.25, 2, 2);
    });
    switch (c.way) {
      case Way::Surface:
        ASSERT_NE(nullptr, image.mSurface);
        EXPECT_EQ(nullptr, image.mBits);
        // Pixel (3, 3), beside the drawing spot (2, 2), must hold something drawn.
        EXPECT_NE(0u, SurfacePixels(image.mSurface).at(3 * 8 + 3));
        break;
      case Way::Bits:
        EXPECT_EQ(nullptr, image.mSurface);
        EXPECT_NE(changes, image.mChangeCount);
        ASSERT_NE(nullptr, image.mBits);
        EXPECT_NE(0xFF000000u, image.mBits[3 * 8 + 3]);
        break;
      case Way::Nothing:
        // Nothing means no DirectDraw method, no change counted and no surface made.
        EXPECT_TRUE(methods.empty());
        EXPECT_EQ(changes, image.mChangeCount);
        EXPECT_EQ(nullptr, image.mSurface);
        break;
    }
  }
}

// The unturned blit at a fractional position draws with the rotated blit
// into the surface, not into the bits.
TEST(SurfaceRotate, ABlitAtAFractionalPositionTurnsByZeroInTheSurface) {
  for (const PixelLayout layout : kLayouts) {
    SCOPED_TRACE(testsupport::NameOf(layout));
    SurfaceScreen screen(layout);
    Kit::MemoryImage source(&screen.host.app);
    std::vector<uint32_t> picture;
    // Channels 7i, 5i and 3i stay below 256 up to i = 35 (245, 175, 105), so the 36 pixels differ
    // without carries between channels.
    for (int i = 0; i < 36; ++i) picture.push_back(0xFF000000u | uint32_t(i * 0x070503));
    source.SetBits(picture.data(), 6, 6, true);
    Kit::DDImage atFloat(&screen.display()), rotated(&screen.display());
    // Both targets start from the same fill, so any difference comes from the two blits.
    MakeTarget(atFloat, 12, 12, 0x0421);
    MakeTarget(rotated, 12, 12, 0x0421);
    std::vector<platform::headless::DDrawCall> calls;
    // calls collects the DirectDraw calls that BlitAtFloat makes; the first one must be Lock,
    // showing it drew through the surface.
    testsupport::MethodsCalled(
        [&] {
          atFloat.BlitAtFloat(&source, 3.5f, 2.25f, Rect(0, 0, 6, 6), Rect(0, 0, 12, 12),
                              Color::White, DrawMode::Normal);
        },
        &calls);
    rotated.BlitRotated(&source, 3.5f, 2.25f, Rect(0, 0, 6, 6), Rect(0, 0, 12, 12), Color::White,
                        DrawMode::Normal, 0.0, 0, 0);
    EXPECT_EQ(nullptr, atFloat.mBits);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ("Lock", calls.front().method);
    const std::vector<uint32_t> pixels = SurfacePixels(atFloat.mSurface);
    // These match the rotated blit at angle 0 with pivot (0, 0), pixel for pixel.
    EXPECT_EQ(SurfacePixels(rotated.mSurface), pixels);
    // Pixel (5, 4) lies inside the 6 x 6 rect placed at (3.5, 2.25), so something was drawn.
    EXPECT_NE(0x0421u, pixels.at(4 * 12 + 5));
  }
}

TEST(SurfaceRotate, AFailedLockDrawsNothingAndKeepsTheMemoryCopies) {
  SurfaceScreen screen(PixelLayout::Xrgb8888);
  Kit::MemoryImage source(&screen.host.app);
  Uniform(source, 4, 4, 0xFFFFFFFF);
  const std::vector<uint32_t> black(8 * 8, 0xFF000000);
  Kit::DDImage image(&screen.display());
  image.SetBits(black.data(), 8, 8, true);
  // The surface now exists alongside the memory copy in mBits.
  ASSERT_TRUE(image.CreateSurface());
  // The next Lock fails once with DDERR_SURFACEBUSY; faults::clear afterwards stops any further
  // failures.
  faults::inject("ddraw.Lock", 1, uint32_t(DDERR_SURFACEBUSY));
  image.BlitRotated(&source, 1, 1, Rect(0, 0, 4, 4), Rect(0, 0, 8, 8), Color::White,
                    DrawMode::Normal, 0.0, 0, 0);
  faults::clear();
  EXPECT_EQ(0, image.mLockDepth);
  ASSERT_NE(nullptr, image.mBits);
  // The black memory copy survives unchanged, and the surface reads all 0 because nothing was
  // drawn.
  EXPECT_EQ(black, std::vector<uint32_t>(image.mBits, image.mBits + 64));
  for (const uint32_t p : SurfacePixels(image.mSurface)) EXPECT_EQ(0u, p);
}

// Only 16- and 32-bit surfaces are drawn on; any other is unlocked again and
// stays the image.
TEST(SurfaceRotate, ASurfaceOfAnotherDepthIsLeftUnlockedAndUndrawn) {
  testsupport::TwentyFourBitScreen screen;
  Kit::MemoryImage source(&screen.host->app);
  Uniform(source, 4, 4, 0xFFFFFFFF);
  Kit::DDImage image(&screen.display());
  screen.Attach(image, 8, 8);
  // Lock and unlock once, only to read the surface's pixel format of 24 bits per pixel.
  ASSERT_TRUE(image.LockSurface());
  ASSERT_EQ(24u, image.mLockDescription.ddpfPixelFormat.dwRGBBitCount);
  ASSERT_TRUE(image.UnlockSurface());
  // A memory copy, as a read-back would leave it.
  image.mBits = static_cast<uint32_t*>(std::calloc(65, sizeof(uint32_t)));
  image.BlitRotated(&source, 1, 1, Rect(0, 0, 4, 4), Rect(0, 0, 8, 8), Color::White,
                    DrawMode::Normal, 0.0, 0, 0);
  EXPECT_EQ(0, image.mLockDepth);
  // The memory copy is dropped and the lock released, yet no pixel is drawn.
  EXPECT_EQ(nullptr, image.mBits);
  for (const uint32_t p : SurfacePixels(image.mSurface)) EXPECT_EQ(0u, p);
}

// A source that is no software image draws nothing; the target's memory
// copies go only when its surface holds the image.
TEST(SurfaceRotate, ASourceWithoutPixelsDrawsNothingAndLosesNothing) {
  SurfaceScreen screen(PixelLayout::Rgb565);
  // A plain Kit::Image with no pixels of its own.
  Kit::Image stranger;
  const std::vector<uint32_t> black(8 * 8, 0xFF000000);
  Kit::DDImage withSurface(&screen.display()), withoutSurface(&screen.display());
  withSurface.SetBits(black.data(), 8, 8, true);
  ASSERT_TRUE(withSurface.CreateSurface());
  withoutSurface.SetBits(black.data(), 8, 8, true);
  // The same undrawable call goes to a target with a surface and to one without.
  for (Kit::DDImage* image : {&withSurface, &withoutSurface})
    image->BlitRotated(&stranger, 1, 1, Rect(0, 0, 4, 4), Rect(0, 0, 8, 8), Color::White,
                       DrawMode::Normal, 0.0, 0, 0);
  // With a surface, the memory copy is dropped and the surface stays undrawn.
  EXPECT_EQ(nullptr, withSurface.mBits);
  for (const uint32_t p : SurfacePixels(withSurface.mSurface)) EXPECT_EQ(0u, p);
  // Without a surface, the black bits are kept as they were.
  ASSERT_NE(nullptr, withoutSurface.mBits);
  EXPECT_EQ(black, std::vector<uint32_t>(withoutSurface.mBits, withoutSurface.mBits + 64));
}

} // namespace
