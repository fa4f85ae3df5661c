// The surface image's stretched blits: which way a call goes (the renderer,
// the blitter, nearest samples in the surface, a filtered temporary, or the
// bits), which source pixel each destination pixel shows, plain and mirrored,
// and the values of the nearest-sample loops per depth.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/FRect.h"
#include "framework/graphics/Rect.h"
#include "support/SurfaceScreen.h"

namespace {

using namespace platform;
using namespace platform::ddraw;
using Kit::Color;
using Kit::DrawMode;
using Kit::FRect;
using Kit::Rect;
using testsupport::MakeTarget;
using testsupport::MethodsCalled;
using testsupport::PixelLayout;
using testsupport::SurfacePixels;
using testsupport::SurfaceScreen;

// Tests drive BlitStretched and BlitStretchedMirrored of a Kit::DDImage, and check the static
// GetMirroredStretchRects, which turns source, clip and destination into a source part and a
// clipped destination. Each test makes a SurfaceScreen per layout, a source that is a
// Kit::MemoryImage or a surface-backed DDImage, and a target from MakeTarget. The last argument of
// a stretch picks the fast nearest-sample way (true) or the filtered way (false). Results come
// from SurfacePixels, from the DirectDraw methods that MethodsCalled records, from the renderer's
// records, and from mLockDepth, mBits and mChangeCount.
const PixelLayout kLayouts[] = {PixelLayout::Rgb565, PixelLayout::Rgb555, PixelLayout::Xrgb8888};

// The bits a readback value can hold: 16 for 565 and 555, all 32 for Xrgb8888.
uint32_t RawMask(PixelLayout layout) {
  return layout == PixelLayout::Xrgb8888 ? 0xFFFFFFFF : 0xFFFF;
}

// Opaque and distinct: pixel (c, r) of a width-wide picture.
std::vector<uint32_t> Distinct(int width, int height) {
  // For the 6 x 4 picture used here, red reaches 24 · 5 + 8 = 128, green 40 · 3 + 8 = 128 and blue
  // 8 · 8 + 100 = 164, so no channel overflows.
  std::vector<uint32_t> pixels;
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c)
      pixels.push_back(0xFF000000u | uint32_t(24 * c + 8) << 16 | uint32_t(40 * r + 8) << 8 |
                       uint32_t(8 * (c + r) + 100));
  return pixels;
}

TEST(SurfaceStretch, MirroredRectsTakeWhatTheClipCutsOnTheRightOffTheSourcesLeft) {
  struct Case {
    const char* name;
    Rect src, dest, clip;
    bool shows;
    FRect part;
    Rect clipped;
  };
  // At scale 1, the right cut keeps destination columns 0 to 9, which show the mirrored source's
  // right half from x 4 + 10 = 14 with width 10; the left cut keeps columns 10 to 19, which show
  // the left half from 4. At scale 2 the clip cuts 10 destination columns, or 5 source columns, so
  // the part starts at 4 + 5 = 9 with width 15. The top cut of 4 rows at scale 2 removes 2 source
  // rows from the top, giving y 2 + 2 = 4 and height 8, because rows are not mirrored.
  const Case cases[] = {
      {"whole",
       {4, 2, 20, 10},
       {0, 0, 20, 10},
       {0, 0, 100, 100},
       true,
       {4, 2, 20, 10},
       {0, 0, 20, 10}},
      {"right cut",
       {4, 2, 20, 10},
       {0, 0, 20, 10},
       {0, 0, 10, 100},
       true,
       {14, 2, 10, 10},
       {0, 0, 10, 10}},
      {"left cut",
       {4, 2, 20, 10},
       {0, 0, 20, 10},
       {10, 0, 90, 100},
       true,
       {4, 2, 10, 10},
       {10, 0, 10, 10}},
      {"right cut at scale 2",
       {4, 2, 20, 10},
       {0, 0, 40, 20},
       {0, 0, 30, 100},
       true,
       {9, 2, 15, 10},
       {0, 0, 30, 20}},
      {"top cut at scale 2",
       {4, 2, 20, 10},
       {5, 5, 40, 20},
       {0, 9, 100, 100},
       true,
       {4, 4, 20, 8},
       {5, 9, 40, 16}},
      {"outside", {4, 2, 20, 10}, {0, 0, 20, 10}, {30, 0, 10, 10}, false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FRect part;
    Rect clipped;
    // An assert, so the outputs are compared only when the rect shows.
    ASSERT_EQ(c.shows, Kit::DDImage::GetMirroredStretchRects(c.src, c.clip, c.dest, part, clipped));
    if (!c.shows) continue;
    EXPECT_EQ(c.part, part);
    EXPECT_EQ(c.clipped, clipped);
  }
}

// Fast stretches from a software image sample the nearest pixel straight
// into the surface. At scale 1 each destination pixel shows one source pixel.
TEST(SurfaceStretch, AtScaleOneEachPixelShowsItsSourcePixelPlainOrMirrored) {
  for (const PixelLayout layout : kLayouts) {
    for (const bool mirrored : {false, true}) {
      for (const DrawMode mode : {DrawMode::Normal, DrawMode::Additive}) {
        SCOPED_TRACE(testing::Message() << testsupport::NameOf(layout) << " mirrored " << mirrored
                                        << " mode " << int(mode));
        SurfaceScreen screen(layout);
        const std::vector<uint32_t> picture = Distinct(6, 4);
        Kit::MemoryImage source(&screen.host.app);
        source.SetBits(picture.data(), 6, 4, true);
        Kit::DDImage image(&screen.display());
        // A 10 x 6 target cleared to 0; the destination (3, 2, 4, 2) has the source part's size,
        // so the scale is 1.
        MakeTarget(image, 10, 6, 0);
        const Rect dest(3, 2, 4, 2), src(1, 1, 4, 2);
        if (mirrored)
          image.BlitStretchedMirrored(&source, dest, src, Rect(0, 0, 10, 6), Color::White, mode,
                                      true);
        else
          image.BlitStretched(&source, dest, src, Rect(0, 0, 10, 6), Color::White, mode, true);
        EXPECT_EQ(0, image.mLockDepth);
        EXPECT_EQ(nullptr, image.mBits);
        // The source converted to the display's format, the values the nearest samples copy.
        const uint32_t* display = source.GetDisplayPixels(&screen.display());
        // The normal loop keeps the display value's alpha byte on 32 bits;
        // the additive one writes the channels only.
        const uint32_t mask =
            mode == DrawMode::Normal ? RawMask(layout) : RawMask(layout) & 0xFFFFFF;
        const std::vector<uint32_t> pixels = SurfacePixels(image.mSurface);
        for (int y = 0; y < 6; ++y)
          for (int x = 0; x < 10; ++x) {
            uint32_t expected = 0;
            if (x >= 3 && x < 7 && y >= 2 && y < 4) {
              // Plain: destination column 3 shows source column 1, and column 6 shows column 4.
              // Mirrored: column 3 shows 4, and column 6 shows 1. Row y shows source row y - 1.
              const int column = mirrored ? 1 + (6 - x) : 1 + (x - 3);
              expected = display[(y - 1) * 6 + column] & mask;
            }
            EXPECT_EQ(expected, pixels[size_t(y) * 10 + x]) << x << "," << y;
          }
      }
    }
  }
}

// Which source column the leftmost and rightmost drawn columns show when the
// clip cuts the destination.
TEST(SurfaceStretch, ClippedStretchesStartFromTheRightSourceColumn) {
  struct Case {
    const char* name;
    bool mirrored;
    Rect dest, src, clip;
    int leftColumn, rightColumn; // destination columns drawn
    int leftShows, rightShows;   // source columns they show
  };
  // Mirrored with the right cut, destination columns 0 to 19 of 30 are drawn; column 0 shows the
  // rect's last column, 2 + 29 = 31, and column 19 shows 31 - 19 = 12. At scale 2 with 10 columns
  // cut on the left, plain column 10 shows 3 + 5 = 8 and column 39 shows 3 + 19 = 22; mirrored,
  // column 10 shows 22 - 5 = 17 and column 39 shows 3.
  const Case cases[] = {
      // 10 columns off the right at scale 1.
      {"mirrored, right cut", true, {0, 0, 30, 1}, {2, 0, 30, 1}, {0, 0, 20, 1}, 0, 19, 31, 12},
      {"plain, right cut", false, {0, 0, 30, 1}, {2, 0, 30, 1}, {0, 0, 20, 1}, 0, 19, 2, 21},
      // 10 columns off the left at scale 2: the source starts 5 further.
      {"plain, left cut at scale 2",
       false,
       {0, 0, 40, 1},
       {3, 0, 20, 1},
       {10, 0, 30, 1},
       10,
       39,
       8,
       22},
      {"mirrored, left cut at scale 2",
       true,
       {0, 0, 40, 1},
       {3, 0, 20, 1},
       {10, 0, 30, 1},
       10,
       39,
       17,
       3},
  };
  std::vector<uint32_t> row;
  // Red c + 1 keeps even column 0 nonzero, so drawn pixels show as p != 0, and the red byte minus
  // one names the source column.
  for (int c = 0; c < 40; ++c) row.push_back(0xFF000000u | uint32_t(c + 1) << 16);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SurfaceScreen screen(PixelLayout::Xrgb8888);
    Kit::MemoryImage source(&screen.host.app);
    source.SetBits(row.data(), 40, 1, true);
    Kit::DDImage image(&screen.display());
    MakeTarget(image, 40, 1, 0);
    if (c.mirrored)
      image.BlitStretchedMirrored(&source, c.dest, c.src, c.clip, Color::White, DrawMode::Normal,
                                  false);
    else
      image.BlitStretched(&source, c.dest, c.src, c.clip, Color::White, DrawMode::Normal, true);
    const std::vector<uint32_t> pixels = SurfacePixels(image.mSurface);
    for (int x = 0; x < 40; ++x) {
      const bool drawn = x >= c.leftColumn && x <= c.rightColumn;
      EXPECT_EQ(drawn, pixels[x] != 0) << x;
    }
    EXPECT_EQ(uint32_t(c.leftShows + 1), pixels[c.leftColumn] >> 16 & 0xFF);
    EXPECT_EQ(uint32_t(c.rightShows + 1), pixels[c.rightColumn] >> 16 & 0xFF);
  }
}

// Loop kinds of the nearest samples: normal or additive, white or tinted.
struct Tinting {
  const char* name;
  Color tint;
  DrawMode mode;
};

const Tinting kTintings[] = {{"white", Color::White, DrawMode::Normal},
                             {"tinted", Color(200, 100, 50, 180), DrawMode::Normal},
                             {"additive white", Color::White, DrawMode::Additive},
                             {"additive tinted", Color(200, 100, 50, 180), DrawMode::Additive}};

TEST(SurfaceStretch, SeeThroughSamplesLeaveThePixelInEveryLoop) {
  // Every pixel has alpha 0, and two also carry colour bits, so a see-through pixel's colour must
  // be ignored as well.
  const uint32_t clear[] = {0x00000000, 0x00FFFFFF, 0x00123456, 0x00000000};
  for (const PixelLayout layout : kLayouts) {
    SurfaceScreen screen(layout);
    Kit::MemoryImage source(&screen.host.app);
    source.SetBits(clear, 2, 2, true);
    for (const Tinting& t : kTintings) {
      for (const bool mirrored : {false, true}) {
        SCOPED_TRACE(testing::Message()
                     << testsupport::NameOf(layout) << " " << t.name << " " << mirrored);
        Kit::DDImage image(&screen.display());
        // Fills with bits outside the channels, an 0xAB alpha byte on 32 bits and the top bit in
        // 555; an unwritten pixel keeps them.
        const uint32_t before = layout == PixelLayout::Xrgb8888 ? 0xAB123456 : 0x9234;
        MakeTarget(image, 6, 6, before);
        // At scale 2, each source pixel covers 2 x 2 pixels of the 4 x 4 destination at (1, 1).
        if (mirrored)
          image.BlitStretchedMirrored(&source, Rect(1, 1, 4, 4), Rect(0, 0, 2, 2), Rect(0, 0, 6, 6),
                                      t.tint, t.mode, true);
        else
          image.BlitStretched(&source, Rect(1, 1, 4, 4), Rect(0, 0, 2, 2), Rect(0, 0, 6, 6), t.tint,
                              t.mode, true);
        // Every target pixel keeps before exactly, so see-through samples write nothing in any
        // loop.
        for (const uint32_t p : SurfacePixels(image.mSurface)) EXPECT_EQ(before, p);
      }
    }
  }
}

TEST(SurfaceStretch, NearestSampleValuesPerLoopAndDepth) {
  struct Case {
    const char* name;
    PixelLayout layout;
    uint32_t before, source;
    Color tint;
    DrawMode mode;
    uint32_t after;
  };
  // Additive tinted adds red 0x40 · 255 / 256 = 0x3F to 0x20 for 0x5F, green 0x40 · 128 / 256 =
  // 0x20 for 0x40, and no blue; the mode 2 rows give the additive results. In 565, the
  // green-tinted white replaces the fill entirely, with green at 62 of 63.
  const Case cases[] = {
      // Half-alpha red tint of white over grey: the tint's alpha both
      // scales the sample and keeps half of the destination.
      {"tinted", PixelLayout::Xrgb8888, 0x808080, 0xFFFFFFFF, Color(255, 0, 0, 128),
       DrawMode::Normal, 0xBF4040},
      {"tinted 565", PixelLayout::Rgb565, 0x1234, 0xFFFFFFFF, Color(0, 255, 0, 255),
       DrawMode::Normal, 0x07C0},
      {"additive tinted", PixelLayout::Xrgb8888, 0x202020, 0xFF404040, Color(255, 128, 0, 255),
       DrawMode::Additive, 0x5F4020},
      {"additive saturates", PixelLayout::Rgb555, 0x4210, 0xFFFFFFFF, Color::White,
       DrawMode::Additive, 0x7FFF},
      // Normal mode would keep only half of the white below.
      {"mode 2 adds", PixelLayout::Rgb565, 0xFFFF, 0x80FFFFFF, Color::White, DrawMode(2), 0xFFFF},
      {"mode 2 adds, tinted", PixelLayout::Xrgb8888, 0x202020, 0xFF404040, Color(255, 128, 0, 255),
       DrawMode(2), 0x5F4020},
  };
  for (const Case& c : cases) {
    for (const bool mirrored : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.name << " mirrored " << mirrored);
      SurfaceScreen screen(c.layout);
      Kit::MemoryImage source(&screen.host.app);
      const uint32_t pixels[] = {c.source, c.source};
      source.SetBits(pixels, 2, 1, true);
      Kit::DDImage image(&screen.display());
      // A 5 x 3 target; the 2 x 1 source stretched to 3 x 1 at (1, 1) draws columns 1 to 3 of row
      // 1 only.
      MakeTarget(image, 5, 3, c.before);
      if (mirrored)
        image.BlitStretchedMirrored(&source, Rect(1, 1, 3, 1), Rect(0, 0, 2, 1), Rect(0, 0, 5, 3),
                                    c.tint, c.mode, true);
      else
        image.BlitStretched(&source, Rect(1, 1, 3, 1), Rect(0, 0, 2, 1), Rect(0, 0, 5, 3), c.tint,
                            c.mode, true);
      const std::vector<uint32_t> out = SurfacePixels(image.mSurface);
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
          const bool drawn = y == 1 && x >= 1 && x <= 3;
          EXPECT_EQ(drawn ? c.after : c.before, out[size_t(y) * 5 + x]) << x << "," << y;
        }
    }
  }
}

TEST(SurfaceStretch, AColourTableStretchesLikeTheBits) {
  std::vector<uint32_t> picture;
  // (i · 3 + i / 7) % 5 steps by 3 or 4 across and by 22 down, so neighbouring pixels differ; 0xC0
  // alpha sits between opaque and half.
  const uint32_t colours[] = {0xFFFF8040, 0x80FFFFFF, 0x00000000, 0xFF2040C0, 0xC0806040};
  for (int i = 0; i < 7 * 5; ++i) picture.push_back(colours[(i * 3 + i / 7) % 5]);
  for (const PixelLayout layout : kLayouts) {
    SurfaceScreen screen(layout);
    Kit::MemoryImage bits(&screen.host.app), table(&screen.host.app);
    bits.SetBits(picture.data(), 7, 5, true);
    table.SetBits(picture.data(), 7, 5, true);
    ASSERT_TRUE(table.ConvertToPalette());
    for (const Tinting& t : kTintings) {
      for (const bool mirrored : {false, true}) {
        SCOPED_TRACE(testing::Message()
                     << testsupport::NameOf(layout) << " " << t.name << " " << mirrored);
        std::vector<uint32_t> results[2];
        Kit::MemoryImage* sources[2] = {&bits, &table};
        for (int k = 0; k < 2; ++k) {
          Kit::DDImage image(&screen.display());
          MakeTarget(image, 16, 12, layout == PixelLayout::Xrgb8888 ? 0x336699 : 0x3199);
          // The 6 x 5 part grows to 13 x 9, a scale that is not whole in either direction, inside
          // the clip.
          const Rect dest(1, 2, 13, 9), src(1, 0, 6, 5), clip(0, 0, 15, 12);
          if (mirrored)
            image.BlitStretchedMirrored(sources[k], dest, src, clip, t.tint, t.mode, true);
          else
            image.BlitStretched(sources[k], dest, src, clip, t.tint, t.mode, true);
          results[k] = SurfacePixels(image.mSurface);
        }
        // The colour table and the bits must give identical pixels in every loop kind.
        EXPECT_EQ(results[0], results[1]);
        const uint32_t before = layout == PixelLayout::Xrgb8888 ? 0x336699 : 0x3199;
        EXPECT_GT(std::count_if(results[0].begin(), results[0].end(),
                                [&](uint32_t p) { return p != before; }),
                  50);
      }
    }
  }
}

// Source: a surface image 4 x 2 with one see-through pixel.
struct Sprite {
  // The second pixel is see-through or grey; CreateSurface gives the sprite a surface, so it
  // counts as a surface image source.
  explicit Sprite(SurfaceScreen& screen, bool seeThrough) : image(&screen.display()) {
    const uint32_t pixels[] = {0xFFFFFFFF, seeThrough ? 0u : 0xFF808080u,
                               0xFFFFFFFF, 0xFFFFFFFF,
                               0xFFFFFFFF, 0xFFFFFFFF,
                               0xFFFFFFFF, 0xFFFFFFFF};
    image.SetBits(pixels, 4, 2, true);
    EXPECT_TRUE(image.CreateSurface());
  }
  Kit::DDImage image;
};

// Opaque or colour-keyed surface images, white and normal, go to the
// blitter, which stretches; a surface held for the frame is unlocked around
// it and locked again.
TEST(SurfaceStretch, FastOpaqueSurfaceStretchesAreOneBlitterCall) {
  for (const PixelLayout layout : kLayouts) {
    for (const bool seeThrough : {false, true}) {
      SCOPED_TRACE(testing::Message()
                   << testsupport::NameOf(layout) << " see-through " << seeThrough);
      SurfaceScreen screen(layout);
      Sprite sprite(screen, seeThrough);
      Kit::DDImage image(&screen.display());
      MakeTarget(image, 16, 8, 0);
      // Held locked first, as for a frame, at lock depth 1.
      ASSERT_TRUE(image.LockSurface());
      std::vector<headless::DDrawCall> calls;
      const auto methods = MethodsCalled(
          [&] {
            image.BlitStretched(&sprite.image, Rect(2, 1, 8, 4), Rect(0, 0, 4, 2),
                                Rect(0, 0, 16, 8), Color::White, DrawMode::Normal, true);
          },
          &calls);
      // The blitter needs the target unlocked, so the call unlocks, blits once and locks again.
      EXPECT_EQ((std::vector<std::string>{"Unlock", "Blt", "Lock"}), methods);
      for (const auto& call : calls) {
        if (call.method != "Blt") continue;
        EXPECT_EQ(DD_OK, call.result);
        // The Blt's destination is written as left, top, right, bottom: (2, 1, 8, 4) becomes (2,
        // 1, 10, 5).
        EXPECT_EQ(0u, call.arguments.find("(2,1,10,5), ")) << call.arguments;
        // 0x1000000 is DDBLT_WAIT, and a see-through sprite adds DDBLT_KEYSRC, 0x8000.
        const std::string tail = seeThrough ? ", (0,0,4,2), 0x1008000" : ", (0,0,4,2), 0x1000000";
        EXPECT_NE(std::string::npos, call.arguments.find(tail)) << call.arguments;
      }
      // The relock restores the depth the caller held.
      EXPECT_EQ(1, image.mLockDepth);
      ASSERT_TRUE(image.UnlockSurface());
      EXPECT_EQ(nullptr, image.mBits);
      const std::vector<uint32_t> pixels = SurfacePixels(image.mSurface);
      const uint32_t white = testsupport::WhiteOf(layout);
      EXPECT_EQ(white, pixels[1 * 16 + 2]);
      // At scale 2, source column 1 covers destination columns 2 + 2 = 4 and 5; with a key, both
      // stay 0.
      EXPECT_EQ(seeThrough ? 0u : pixels[1 * 16 + 4], pixels[1 * 16 + 5])
          << "source pixel 1 spans destination columns 4 and 5";
      EXPECT_EQ(seeThrough, pixels[1 * 16 + 4] == 0);
      // (9, 4) is the last drawn pixel of the 8 x 4 destination at (2, 1); (9, 5) and (10, 4) lie
      // just outside it.
      EXPECT_EQ(white, pixels[4 * 16 + 9]);
      EXPECT_EQ(0u, pixels[5 * 16 + 9]);
      EXPECT_EQ(0u, pixels[4 * 16 + 10]);
    }
  }
}

// The blitter's call may leave the surface unlockable; the image then
// forgets its lock instead of writing through the old address later.
TEST(SurfaceStretch, AFailedRelockAfterTheBlitterLeavesTheImageUnlocked) {
  SurfaceScreen screen(PixelLayout::Rgb565);
  Sprite sprite(screen, false);
  Kit::DDImage image(&screen.display());
  MakeTarget(image, 16, 8, 0);
  // Locked twice, depth 2, before the relock that will fail.
  ASSERT_TRUE(image.LockSurface());
  ASSERT_TRUE(image.LockSurface());
  // The Lock after the Blt fails once.
  faults::inject("ddraw.Lock", 1, uint32_t(DDERR_SURFACEBUSY));
  image.BlitStretched(&sprite.image, Rect(0, 0, 8, 4), Rect(0, 0, 4, 2), Rect(0, 0, 16, 8),
                      Color::White, DrawMode::Normal, true);
  faults::clear();
  // The failed relock drops both lock levels and the surface address.
  EXPECT_EQ(0, image.mLockDepth);
  EXPECT_EQ(nullptr, image.mLockDescription.lpSurface);
  EXPECT_EQ(0xFFFFu, SurfacePixels(image.mSurface).at(0)) << "the blit itself went through";
  // The next draw locks for itself.
  image.BlitStretched(&sprite.image, Rect(8, 4, 4, 2), Rect(0, 0, 4, 2), Rect(0, 0, 16, 8),
                      Color(255, 255, 255, 254), DrawMode::Normal, true);
  // The second call's tint, alpha 254, differs from Color::White, so it took the surface way and
  // locked and unlocked by itself.
  EXPECT_EQ(0, image.mLockDepth);
  EXPECT_NE(0u, SurfacePixels(image.mSurface).at(4 * 16 + 8));
}

enum class Path { Blitter, Surface, Bits };

TEST(SurfaceStretch, WhichWayEachCallGoes) {
  struct Case {
    const char* name;
    bool surfaceSource, translucentSource;
    Color tint;
    DrawMode mode;
    bool fast, mirrored;
    uint32_t targetSecond; // the target's second pixel
    bool is3DElsewhere;
    Path path;
  };
  const Color red(255, 0, 0, 255);
  // Only an opaque surface image drawn white, normal, fast and unmirrored goes to the blitter; a
  // tint, additive mode, a translucent or software source, or mirroring keeps the fast way in the
  // surface. The filtered way stays in the surface unless the target has alpha or 3D is on
  // elsewhere, and then it draws in the bits; mirroring stays in the surface even over a
  // see-through target.
  const Case cases[] = {
      {"fast opaque surface image", true, false, Color::White, DrawMode::Normal, true, false,
       0xFF000000, false, Path::Blitter},
      {"fast, tinted", true, false, red, DrawMode::Normal, true, false, 0xFF000000, false,
       Path::Surface},
      {"fast, additive", true, false, Color::White, DrawMode::Additive, true, false, 0xFF000000,
       false, Path::Surface},
      {"fast, translucent source", true, true, Color::White, DrawMode::Normal, true, false,
       0xFF000000, false, Path::Surface},
      {"fast, software source", false, false, Color::White, DrawMode::Normal, true, false,
       0xFF000000, false, Path::Surface},
      // The fast way does not look at the target's own pixels.
      {"fast, see-through target", false, false, Color::White, DrawMode::Normal, true, false,
       0x00000000, false, Path::Surface},
      {"fast mirrored surface image", true, false, Color::White, DrawMode::Normal, true, true,
       0xFF000000, false, Path::Surface},
      {"filtered", true, false, Color::White, DrawMode::Normal, false, false, 0xFF000000, false,
       Path::Surface},
      {"filtered, see-through target", false, false, Color::White, DrawMode::Normal, false, false,
       0x00000000, false, Path::Bits},
      {"filtered, translucent target", false, false, Color::White, DrawMode::Normal, false, false,
       0x80000000, false, Path::Bits},
      {"filtered, 3D on elsewhere", false, false, Color::White, DrawMode::Normal, false, false,
       0xFF000000, true, Path::Bits},
      {"mirrored, see-through target", false, false, Color::White, DrawMode::Normal, false, true,
       0x00000000, false, Path::Surface},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SurfaceScreen screen(PixelLayout::Rgb565);
    screen.display().mIs3D = c.is3DElsewhere;
    const uint32_t opaque[] = {0xFFFFFFFF, 0xFF8080FF, 0xFF80FF80, 0xFFFF8080};
    // glassy differs from opaque only in pixel 1, which has alpha 0x80.
    const uint32_t glassy[] = {0xFFFFFFFF, 0x80FFFFFF, 0xFF80FF80, 0xFFFF8080};
    Kit::DDImage surfaceSource(&screen.display());
    Kit::MemoryImage softwareSource(&screen.host.app);
    Kit::MemoryImage* source = c.surfaceSource ? &surfaceSource : &softwareSource;
    source->SetBits(c.translucentSource ? glassy : opaque, 2, 2, true);
    // Only the opaque surface image gets a surface; a translucent one stays in memory.
    if (c.surfaceSource && !c.translucentSource) {
      ASSERT_TRUE(surfaceSource.CreateSurface());
    }
    std::vector<uint32_t> target(8 * 8, 0xFF000000);
    // Pixel 1 of the target decides whether the target's own alpha matters.
    target[1] = c.targetSecond;
    Kit::DDImage image(&screen.display());
    image.SetBits(target.data(), 8, 8, true);
    const int32_t changes = image.mChangeCount;
    const auto methods = MethodsCalled([&] {
      if (c.mirrored)
        image.BlitStretchedMirrored(source, Rect(2, 2, 4, 4), Rect(0, 0, 2, 2), Rect(0, 0, 8, 8),
                                    c.tint, c.mode, c.fast);
      else
        image.BlitStretched(source, Rect(2, 2, 4, 4), Rect(0, 0, 2, 2), Rect(0, 0, 8, 8), c.tint,
                            c.mode, c.fast);
    });
    // Blitter means exactly one Blt among the recorded methods.
    const bool blitter = std::count(methods.begin(), methods.end(), "Blt") == 1;
    switch (c.path) {
      case Path::Blitter:
        EXPECT_TRUE(blitter);
        EXPECT_EQ(nullptr, image.mBits);
        break;
      case Path::Surface:
        EXPECT_FALSE(blitter);
        ASSERT_NE(nullptr, image.mSurface);
        EXPECT_EQ(nullptr, image.mBits) << "the surface alone holds the image";
        // (3, 3) lies inside the destination (2, 2, 4, 4).
        EXPECT_NE(0u, SurfacePixels(image.mSurface).at(3 * 8 + 3));
        break;
      case Path::Bits:
        // The bits way calls no DirectDraw method and makes no surface.
        EXPECT_TRUE(methods.empty());
        EXPECT_EQ(nullptr, image.mSurface);
        EXPECT_NE(changes, image.mChangeCount);
        ASSERT_NE(nullptr, image.mBits);
        EXPECT_NE(0xFF000000u, image.mBits[3 * 8 + 3]);
        break;
    }
  }
}

TEST(SurfaceStretch, TheDrawSurfaceGoesToTheRendererWhile3DIsOn) {
  SurfaceScreen screen(PixelLayout::Xrgb8888);
  Kit::DDImage screenImage(&screen.display());
  screen.Make3DDrawSurface(screenImage, 16, 8);
  Kit::MemoryImage source(&screen.host.app);
  const uint32_t white[] = {0xFFFFFFFF};
  source.SetBits(white, 1, 1, true);
  const auto methods = MethodsCalled([&] {
    screenImage.BlitStretched(&source, Rect(1, 2, 3, 4), Rect(0, 0, 1, 1), Rect(0, 0, 16, 8),
                              Color(1, 2, 3, 4), DrawMode::Additive, true);
    screenImage.BlitStretchedMirrored(&source, Rect(1, 2, 3, 4), Rect(0, 0, 1, 1),
                                      Rect(0, 0, 16, 8), Color::White, DrawMode::Normal, false);
  });
  // Both calls are recorded as BlitStretched with destination, source, clip, tint as a number,
  // mode, fast flag and mirrored flag: 67174915 is 0x04010203 for Color(1, 2, 3, 4), and
  // 4294967295 is 0xFFFFFFFF, opaque white.
  EXPECT_TRUE(methods.empty());
  EXPECT_EQ(
      (std::vector<std::string>{"BlitStretched (1,2,3,4) (0,0,1,1) (0,0,16,8) 67174915 1 1 0",
                                "BlitStretched (1,2,3,4) (0,0,1,1) (0,0,16,8) 4294967295 0 0 1"}),
      screen.renderer->calls);
}

// The filtered way stretches untinted into a temporary and tints once when
// blitting it: a red tint over mid-grey gives half red, not a quarter.
TEST(SurfaceStretch, TheFilteredWayTintsOnce) {
  SurfaceScreen screen(PixelLayout::Xrgb8888);
  std::vector<uint32_t> grey(4 * 4, 0xFF808080);
  Kit::MemoryImage source(&screen.host.app);
  source.SetBits(grey.data(), 4, 4, true);
  Kit::DDImage image(&screen.display());
  // A green fill, so an undrawn pixel is told apart from one drawn red.
  MakeTarget(image, 12, 12, 0x00FF00);
  image.BlitStretched(&source, Rect(2, 2, 8, 8), Rect(0, 0, 4, 4), Rect(0, 0, 12, 12),
                      Color(255, 0, 0, 255), DrawMode::Normal, false);
  EXPECT_EQ(nullptr, image.mBits);
  const std::vector<uint32_t> pixels = SurfacePixels(image.mSurface);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      const uint32_t p = pixels[size_t(y) * 12 + x];
      // Outside the 8 x 8 destination at (2, 2) the green fill stays; inside, green and blue are 0
      // and red is 0x7E or 0x7F.
      if (x < 2 || x >= 10 || y < 2 || y >= 10) {
        EXPECT_EQ(0x00FF00u, p) << x << "," << y;
      } else {
        EXPECT_GE(p >> 16, 0x7Eu) << x << "," << y;
        EXPECT_LE(p >> 16, 0x7Fu) << x << "," << y;
        EXPECT_EQ(0u, p & 0xFFFF) << x << "," << y;
      }
    }
}

// The filtered way composes straight into the surface what blitting a
// filtered copy of the source part gave, for every depth, mode and tint.
TEST(SurfaceStretch, TheFilteredWayDrawsWhatAFilteredCopyDrew) {
  // A fixed seed, so every run draws the same 24 rounds per layout.
  std::mt19937 random(41);
  for (const PixelLayout layout : kLayouts) {
    SurfaceScreen screen(layout);
    for (int round = 0; round < 24; ++round) {
      SCOPED_TRACE(testing::Message() << testsupport::NameOf(layout) << " round " << round);
      const int sw = 1 + int(random() % 30), sh = 1 + int(random() % 30);
      std::vector<uint32_t> sourcePixels(size_t(sw) * sh), targetPixels(20 * 16);
      // round % 3 picks the source alpha: all opaque, any byte, or a mix of 0, 255 and 128 with 0
      // twice as likely.
      const uint32_t alphas[] = {0, 255, 128, 0};
      for (uint32_t& p : sourcePixels) {
        const uint32_t a = round % 3 == 0   ? 255
                           : round % 3 == 1 ? uint32_t(random() & 0xFF)
                                            : alphas[random() % 4];
        p = a << 24 | (random() & 0xFFFFFF);
      }
      for (uint32_t& p : targetPixels) p = 0xFF000000u | (random() & 0xFFFFFF);
      Kit::MemoryImage source(&screen.host.app);
      source.SetBits(sourcePixels.data(), sw, sh, true);
      const Color color = round % 4 < 2 ? Color::White
                                        : Color(int(random() % 256), int(random() % 256),
                                                int(random() % 256), int(random() % 256));
      const DrawMode mode = round % 2 == 0 ? DrawMode::Normal : DrawMode::Additive;
      // The destination may start up to 3 pixels above and left of the target and overhang the
      // clip (1, 0, 18, 15), so both sides of clipping are covered.
      const Rect dest(int(random() % 8) - 3, int(random() % 8) - 3, 1 + int(random() % 24),
                      1 + int(random() % 20));
      const Rect from(0, 0, sw, sh), clip(1, 0, 18, 15);
      // Each target gets its surface and then drops its memory copies, so both start with the
      // surface alone.
      const auto target = [&](Kit::DDImage& image) {
        image.SetBits(targetPixels.data(), 20, 16, true);
        ASSERT_TRUE(image.CreateSurface());
        image.FreeMemoryCopies();
      };
      Kit::DDImage expected(&screen.display()), actual(&screen.display());
      target(expected);
      target(actual);
      FRect part;
      Rect shown;
      // The expected picture comes from the stretch rects, a filtered copy of the part at the
      // shown size, and an ordinary Blit of that copy at the shown place with the same tint and
      // mode. When nothing shows, expected is left as it was, and actual must match it.
      if (Kit::MemoryImage::GetStretchRects(from, clip, dest, part, shown)) {
        Kit::MemoryImage filtered(&screen.host.app);
        filtered.Create(shown.mWidth, shown.mHeight);
        filtered.BlitStretchedFiltered(&source, Rect(0, 0, shown.mWidth, shown.mHeight), part,
                                       color, mode);
        expected.Blit(&filtered, shown.mX, shown.mY, Rect(0, 0, shown.mWidth, shown.mHeight), color,
                      mode);
      }
      actual.BlitStretched(&source, dest, from, clip, color, mode, false);
      EXPECT_EQ(SurfacePixels(expected.mSurface), SurfacePixels(actual.mSurface));
      // Both must agree on whether a memory copy exists afterwards.
      EXPECT_EQ(expected.mBits == nullptr, actual.mBits == nullptr);
      EXPECT_EQ(0, actual.mLockDepth);
    }
  }
}

TEST(SurfaceStretch, AFailedLockDrawsNothingAndKeepsTheMemoryCopies) {
  for (const bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored);
    SurfaceScreen screen(PixelLayout::Rgb555);
    const std::vector<uint32_t> white(4, 0xFFFFFFFF), black(8 * 8, 0xFF000000);
    Kit::MemoryImage source(&screen.host.app);
    source.SetBits(white.data(), 2, 2, true);
    Kit::DDImage image(&screen.display());
    image.SetBits(black.data(), 8, 8, true);
    ASSERT_TRUE(image.CreateSurface());
    // The next Lock fails once, before any pixel is written.
    faults::inject("ddraw.Lock", 1, uint32_t(DDERR_SURFACEBUSY));
    if (mirrored)
      image.BlitStretchedMirrored(&source, Rect(0, 0, 8, 8), Rect(0, 0, 2, 2), Rect(0, 0, 8, 8),
                                  Color::White, DrawMode::Normal, true);
    else
      image.BlitStretched(&source, Rect(0, 0, 8, 8), Rect(0, 0, 2, 2), Rect(0, 0, 8, 8),
                          Color::White, DrawMode::Normal, true);
    faults::clear();
    EXPECT_EQ(0, image.mLockDepth);
    ASSERT_NE(nullptr, image.mBits);
    // The memory copy survives unchanged, and the surface reads all 0.
    EXPECT_EQ(black, std::vector<uint32_t>(image.mBits, image.mBits + 64));
    for (const uint32_t p : SurfacePixels(image.mSurface)) EXPECT_EQ(0u, p);
  }
}

// A source rect reaching out of the source image, which no caller checks,
// reads nothing outside it.
TEST(SurfaceStretch, ASourceRectOutsideTheSourceDrawsNothing) {
  SurfaceScreen screen(PixelLayout::Xrgb8888);
  const std::vector<uint32_t> white(4, 0xFFFFFFFF);
  Kit::MemoryImage source(&screen.host.app);
  source.SetBits(white.data(), 2, 2, true);
  // Each rect pokes out of the 2 x 2 source on one side: left, right, bottom, and a width of 3.
  const Rect outside[] = {{-1, 0, 2, 2}, {1, 0, 2, 2}, {0, 1, 2, 2}, {0, 0, 3, 1}};
  for (const Rect& src : outside) {
    for (const bool mirrored : {false, true}) {
      SCOPED_TRACE(testing::Message() << src.mX << "," << src.mY << " " << mirrored);
      Kit::DDImage image(&screen.display());
      MakeTarget(image, 8, 8, 0);
      if (mirrored)
        image.BlitStretchedMirrored(&source, Rect(0, 0, 8, 8), src, Rect(0, 0, 8, 8), Color::White,
                                    DrawMode::Normal, true);
      else
        image.BlitStretched(&source, Rect(0, 0, 8, 8), src, Rect(0, 0, 8, 8), Color::White,
                            DrawMode::Normal, true);
      // No lock is left behind and no pixel is drawn.
      EXPECT_EQ(0, image.mLockDepth);
      for (const uint32_t p : SurfacePixels(image.mSurface)) EXPECT_EQ(0u, p);
    }
  }
}

TEST(SurfaceStretch, ASurfaceOfAnotherDepthIsLeftUnlockedAndUndrawn) {
  testsupport::TwentyFourBitScreen screen;
  const std::vector<uint32_t> white(4, 0xFFFFFFFF);
  Kit::MemoryImage source(&screen.host->app);
  source.SetBits(white.data(), 2, 2, true);
  for (const bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored);
    Kit::DDImage image(&screen.display());
    // Attach gives the image an 8 x 8 surface of 24 bits per pixel.
    screen.Attach(image, 8, 8);
    // A memory copy, as a read-back would leave it.
    image.mBits = static_cast<uint32_t*>(std::calloc(65, sizeof(uint32_t)));
    if (mirrored)
      image.BlitStretchedMirrored(&source, Rect(0, 0, 8, 8), Rect(0, 0, 2, 2), Rect(0, 0, 8, 8),
                                  Color::White, DrawMode::Normal, true);
    else
      image.BlitStretched(&source, Rect(0, 0, 8, 8), Rect(0, 0, 2, 2), Rect(0, 0, 8, 8),
                          Color::White, DrawMode::Normal, true);
    EXPECT_EQ(0, image.mLockDepth);
    // The memory copy is dropped even though nothing is drawn.
    EXPECT_EQ(nullptr, image.mBits);
    for (const uint32_t p : SurfacePixels(image.mSurface)) EXPECT_EQ(0u, p);
  }
}

} // namespace
