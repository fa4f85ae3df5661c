// The software image's fills, lines and integer-position blits, with the
// exact pixel values their arithmetic gives.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "support/AppWithDisplay.h"

namespace {

using Kit::Color;
using Kit::DrawMode;
using Kit::MemoryImage;
using Kit::Rect;
using testsupport::AppWithDisplay;

// These two print as m0 and m1 in the fills that StraightLinesAreFilledRects records.
constexpr DrawMode kNormal = DrawMode::Normal;
constexpr DrawMode kAdditive = DrawMode::Additive;
// A mode value beyond the two named ones. The tests use it to show which paths still draw under it
// (straight lines, fills) and which draw nothing (sloped lines, blits).
const DrawMode kModeTwo = static_cast<DrawMode>(2);

// Replaces the whole image with a width x height block of one value. With scanTransparency true,
// SetBits works out the flags at once, so the blit tests below start from an opaque or a
// translucent destination as the pixel makes it.
void Fill(MemoryImage& image, int32_t width, int32_t height, uint32_t pixel,
          bool scanTransparency = true) {
  const std::vector<uint32_t> pixels(size_t(width) * height, pixel);
  image.SetBits(pixels.data(), width, height, scanTransparency);
}

// Reads through GetBits, so an image that was only created or was palettised is read in its plain
// form. The rows are mWidth pixels apart.
uint32_t At(MemoryImage& image, int32_t x, int32_t y) {
  return image.GetBits()[size_t(y) * image.mWidth + x];
}

// The pixels that differ from the background, in row order.
std::vector<std::pair<int, int>> Changed(MemoryImage& image, uint32_t background) {
  // Gives a draw's exact footprint. The counts and the pixel lists below are checked against it,
  // so a stray pixel anywhere in the image fails the test.
  std::vector<std::pair<int, int>> changed;
  for (int y = 0; y < image.mHeight; ++y)
    for (int x = 0; x < image.mWidth; ++x)
      if (At(image, x, y) != background) changed.emplace_back(x, y);
  return changed;
}

TEST(MemoryImageFill, ComposesTheColourOverEachPixel) {
  struct Case {
    Color color;
    uint32_t below, expected;
  };
  // Each expected value is worked from the alpha terms noted beside it. In the fourth case, out
  // alpha 191 is 128 + 128 x 127 / 255 truncated, and red 0x55 is 255 x 86 >> 8 with k = 86.
  const Case cases[] = {
      {Color(255, 0, 0, 255), 0x12345678, 0xFFFF0000}, // opaque replaces
      {Color(255, 0, 0, 128), 0x00000000, 0x80FE0000}, // outA 128, l 255, k 1
      {Color(255, 0, 0, 128), 0xFF0000FF, 0xFF7F007F}, // outA 255, l 128, k 128
      {Color(0, 255, 0, 128), 0x80FF0000, 0xBF55A900}, // outA 191, l 170, k 86
      {Color(255, 255, 255, 64), 0x80204060, 0x9F788C9E},
  };
  for (const Case& c : cases) {
    for (const DrawMode mode : {kNormal, kAdditive}) { // the mode is not consulted
      // Each mode gets its own fixture and image, so both passes start from the same pixels and
      // the same change count.
      AppWithDisplay fixture;
      MemoryImage image;
      Fill(image, 4, 3, c.below);
      // A fill adds exactly one to the change count, however many pixels it covers.
      const int32_t count = image.mChangeCount;
      image.FillRect(Rect(1, 1, 2, 1), c.color, mode);
      EXPECT_EQ(c.expected, At(image, 1, 1)) << std::hex << c.below;
      EXPECT_EQ(c.expected, At(image, 2, 1));
      // Rect(1, 1, 2, 1) covers only (1, 1) and (2, 1), so a third changed pixel would mean the
      // fill reached outside its rect.
      EXPECT_EQ(2u, Changed(image, c.below).size()) << "only the rect";
      EXPECT_EQ(count + 1, image.mChangeCount);
    }
  }
}

// A fill of alpha 0 reaches the image through horizontal and vertical lines;
// it changes no pixel, transparent ones included.
TEST(MemoryImageFill, AlphaZeroLeavesEveryPixel) {
  AppWithDisplay fixture;
  MemoryImage image;
  const std::vector<uint32_t> pixels = {0x00000000, 0x00FFFFFF, 0x80102030, 0xFF405060};
  image.SetBits(pixels.data(), 4, 1, true);
  // This line is horizontal, so it is drawn as a fill. A sloped line of alpha 0 instead sets the
  // pixel's alpha to 0xFF, as PixelValues shows.
  image.DrawLine(0.0, 0.0, 3.0, 0.0, Color(255, 255, 255, 0), kNormal);
  image.FillRect(Rect(0, 0, 4, 1), Color(10, 20, 30, 0), kNormal);
  // Both transparent pixels, 0x00000000 and 0x00FFFFFF, come back unchanged, so an alpha-0 fill
  // does not rewrite transparent pixels as black.
  EXPECT_EQ(pixels, std::vector<uint32_t>(image.mBits, image.mBits + 4));
}

TEST(MemoryImageFill, ClearMakesTheRectTransparentBlack) {
  AppWithDisplay fixture;
  MemoryImage image;
  Fill(image, 3, 2, 0xFF102030);
  const int32_t count = image.mChangeCount;
  // In the 3 x 2 image, Rect(1, 0, 2, 1) covers indices 1 and 2 only. The whole second row keeps
  // its colour.
  image.ClearRect(Rect(1, 0, 2, 1));
  EXPECT_EQ((std::vector<uint32_t>{0xFF102030, 0, 0, 0xFF102030, 0xFF102030, 0xFF102030}),
            std::vector<uint32_t>(image.mBits, image.mBits + 6));
  EXPECT_EQ(count + 1, image.mChangeCount);
}

// Lines along a row or a column are fills, through the fill's slot.
TEST(MemoryImageLine, StraightLinesAreFilledRects) {
  // Overrides the virtual FillRect to record each call as text instead of drawing, which shows how
  // DrawLine routes straight lines.
  struct Recording : MemoryImage {
    void FillRect(const Rect& rect, const Color& color, DrawMode mode) override {
      fills.push_back(std::to_string(rect.mX) + "," + std::to_string(rect.mY) + "," +
                      std::to_string(rect.mWidth) + "," + std::to_string(rect.mHeight) + " m" +
                      std::to_string(int(mode)) + " a" + std::to_string(color.mAlpha));
    }
    std::vector<std::string> fills;
  };
  struct Case {
    double x1, y1, x2, y2;
    DrawMode mode;
    const char* fill;
  };
  // The ends are truncated to whole pixels and put in order. From 2.0 to 7.9 covers columns 2 to
  // 7, width 6, whichever end comes first. From 7.0 to 2.2 covers rows 2 to 7, height 6.
  const Case cases[] = {
      {2.0, 3.0, 7.9, 3.0, kNormal, "2,3,6,1 m0 a200"},
      {7.9, 3.0, 2.0, 3.0, kNormal, "2,3,6,1 m0 a200"},
      {4.0, 1.0, 4.0, 1.0, kAdditive, "4,1,1,1 m1 a200"}, // a point
      {5.5, 7.0, 5.5, 2.2, kNormal, "5,2,1,6 m0 a200"},
      {1.0, 2.0, 6.0, 2.0, kModeTwo, "1,2,6,1 m2 a200"}, // any mode
  };
  for (const Case& c : cases) {
    AppWithDisplay fixture;
    Recording image;
    image.Create(10, 10);
    image.DrawLine(c.x1, c.y1, c.x2, c.y2, Color(1, 2, 3, 200), c.mode);
    // Each line gives exactly one fill, with the line's colour and mode passed through unchanged,
    // kModeTwo included.
    EXPECT_EQ(std::vector<std::string>{c.fill}, image.fills);
  }
}

TEST(MemoryImageLine, SlopedLinesStepFromTheirFloatingPointEnds) {
  using Pixels = std::vector<std::pair<int, int>>;
  struct Case {
    double x1, y1, x2, y2;
    DrawMode mode;
    Pixels pixels;
  };
  // The expected pixels are those that differ from the transparent-black background. The last
  // three cases swap the ends and give the same sets as the forward lines.
  const Case cases[] = {
      {0, 0, 3, 1, kNormal, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
      {0, 0, 3, 1, kAdditive, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
      // The normal line's first error counts the start's fraction: 0. (As
      // floats, 0.9 and 1.9 lie exactly 1 apart; as doubles they do not.)
      {0, 0.9f, 4, 1.9f, kNormal, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}},
      // The additive one's does not: -2.
      {0, 0.9f, 4, 1.9f, kAdditive, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}}},
      {1, 0, 2, 3, kNormal, {{1, 0}, {1, 1}, {2, 2}, {2, 3}}}, // y-major
      {2, 3, 1, 0, kNormal, {{1, 0}, {1, 1}, {2, 2}, {2, 3}}},
      {3, 1, 0, 0, kNormal, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
  };
  for (const Case& c : cases) {
    AppWithDisplay fixture;
    MemoryImage image;
    // Transparent black differs from white drawn in either mode, so every pixel the line touches
    // shows up in Changed.
    Fill(image, 8, 5, 0x00000000);
    image.DrawLine(c.x1, c.y1, c.x2, c.y2, Color::White, c.mode);
    EXPECT_EQ(c.pixels, Changed(image, 0)) << c.x1 << "," << c.y1 << " " << int(c.mode);
  }
}

TEST(MemoryImageLine, PixelValues) {
  struct Case {
    Color color;
    DrawMode mode;
    uint32_t below, expected;
  };
  // The normal values fit (c x a + d x (255 - a) + 127) >> 8 per channel, with alpha forced to
  // 0xFF. The additive ones add c x a / 255 and clamp at 0xFF: for example, red 200 at alpha 128
  // adds 100, which takes 0x80 to 0xE4.
  const Case cases[] = {
      {Color::White, kNormal, 0x00000000, 0xFFFEFEFE}, // (255 * 255 + 127) >> 8
      {Color(128, 1, 0, 255), kNormal, 0x12345678, 0xFF7F0100},
      {Color(255, 0, 0, 128), kNormal, 0xFF0000FF, 0xFF7F007F},
      // Alpha 0 keeps the colours and makes the pixel opaque.
      {Color(255, 255, 255, 0), kNormal, 0x40102030, 0xFF102030},
      {Color::White, kAdditive, 0x00000000, 0xFFFFFFFF},
      {Color(200, 100, 50, 128), kAdditive, 0x40808080, 0xFFE4B299},
      {Color(200, 100, 50, 128), kAdditive, 0xFFF0F0F0, 0xFFFFFFFF}, // saturated
  };
  for (const Case& c : cases) {
    AppWithDisplay fixture;
    MemoryImage image;
    Fill(image, 4, 2, c.below);
    // From (0, 0) to (3, 1) the line is sloped, so it takes the stepping path and not a fill. Both
    // end pixels are checked.
    image.DrawLine(0, 0, 3, 1, c.color, c.mode);
    EXPECT_EQ(c.expected, At(image, 0, 0)) << std::hex << c.below << " " << int(c.mode);
    EXPECT_EQ(c.expected, At(image, 3, 1));
  }
}

TEST(MemoryImageLine, ASlopedLineInAnotherModeDrawsNothingButCountsAChange) {
  AppWithDisplay fixture;
  MemoryImage image;
  Fill(image, 4, 2, 0xFF000000);
  const int32_t count = image.mChangeCount;
  // kModeTwo on a sloped line changes no pixel, yet the change count still rises by one.
  image.DrawLine(0, 0, 3, 1, Color::White, kModeTwo);
  EXPECT_TRUE(Changed(image, 0xFF000000).empty());
  EXPECT_EQ(count + 1, image.mChangeCount);
}

TEST(MemoryImageBlit, OtherModesAndOtherImagesDrawNothing) {
  AppWithDisplay fixture;
  MemoryImage source, image;
  Fill(source, 2, 2, 0xFFFFFFFF);
  Fill(image, 2, 2, 0xFF000000);
  // A bare Kit::Image that is not a MemoryImage, given only a size.
  Kit::Image plain;
  plain.mWidth = plain.mHeight = 2;
  const int32_t count = image.mChangeCount;
  // Neither an unknown mode nor a plain Kit::Image source draws anything. Unlike the sloped line,
  // these calls also leave the change count as it was.
  image.Blit(&source, 0, 0, Rect(0, 0, 2, 2), Color::White, kModeTwo);
  image.Blit(&plain, 0, 0, Rect(0, 0, 2, 2), Color::White, kNormal);
  image.Blit(&plain, 0, 0, Rect(0, 0, 2, 2), Color::White, kAdditive);
  EXPECT_TRUE(Changed(image, 0xFF000000).empty());
  EXPECT_EQ(count, image.mChangeCount);
}

// The destination's flags, read without a new scan, choose the path: a
// fresh image (both flags set) composes, an opaque one copies runs.
TEST(MemoryImageBlit, NormalBlitComposesOntoTranslucentImagesAndCopiesOntoOpaqueOnes) {
  AppWithDisplay fixture;
  MemoryImage source;
  Fill(source, 1, 1, 0xFFFFFFFF);

  // Create leaves both flags set without any pixels, so the blit composes. White over transparent
  // black gives 0xFEFEFE, and column 0 stays 0.
  MemoryImage fresh;
  fresh.Create(2, 1);
  fresh.Blit(&source, 1, 0, Rect(0, 0, 1, 1), Color::White, kNormal);
  EXPECT_EQ(0xFFFEFEFEu, At(fresh, 1, 0));
  EXPECT_EQ(0u, At(fresh, 0, 0));

  MemoryImage opaque;
  // Fill scans the opaque pixels and clears both flags, so this blit copies the source pixel
  // unchanged.
  Fill(opaque, 2, 1, 0xFF000000);
  const int32_t count = opaque.mChangeCount;
  opaque.Blit(&source, 1, 0, Rect(0, 0, 1, 1), Color::White, kNormal);
  EXPECT_EQ(0xFFFFFFFFu, At(opaque, 1, 0));
  EXPECT_EQ(count + 1, opaque.mChangeCount);
}

TEST(MemoryImageBlit, RunPathPixelValues) {
  AppWithDisplay fixture;
  // Opaque, transparent and translucent runs in one row.
  const std::vector<uint32_t> row = {0xFF112233, 0xFF445566, 0x00FFFFFF,
                                     0x00FFFFFF, 0x80FF0000, 0x400000FF};
  MemoryImage source;
  source.SetBits(row.data(), 6, 1, true);
  MemoryImage image;
  Fill(image, 6, 1, 0xFF0000FF);
  // Opaque runs are copied, the transparent pixels at indices 2 and 3 leave 0xFF0000FF, and
  // translucent pixels compose. For 0x400000FF, blue gives (255 x 64 + 255 x 191 + 127) >> 8 =
  // 254.
  image.Blit(&source, 0, 0, Rect(0, 0, 6, 1), Color::White, kNormal);
  EXPECT_EQ((std::vector<uint32_t>{0xFF112233, 0xFF445566, 0xFF0000FF, 0xFF0000FF, 0xFF7F007F,
                                   0xFF0000FE}),
            std::vector<uint32_t>(image.mBits, image.mBits + 6));
}

// Starting inside a run takes that pixel's own run byte: only the rest of
// the run is skipped or copied, and never more than the blit's width.
TEST(MemoryImageBlit, RunPathStartsAndEndsInsideRuns) {
  AppWithDisplay fixture;
  const std::vector<uint32_t> row = {0xFF000001, 0x00000000, 0x00000000, 0x00000000,
                                     0xFF000005, 0xFF000006, 0xFF000007, 0xFF000008};
  MemoryImage source;
  source.SetBits(row.data(), 8, 1, true);
  MemoryImage image;
  Fill(image, 8, 1, 0xFFABCDEF);
  // Source columns 2 to 5 land at columns 0 to 3. The two transparent ones leave the background.
  // Column 4 then starts an opaque run of four, but only two of them fit in the blit's width, so
  // columns 4 to 7 keep 0xFFABCDEF.
  image.Blit(&source, 0, 0, Rect(2, 0, 4, 1), Color::White, kNormal);
  EXPECT_EQ((std::vector<uint32_t>{0xFFABCDEF, 0xFFABCDEF, 0xFF000005, 0xFF000006, 0xFFABCDEF,
                                   0xFFABCDEF, 0xFFABCDEF, 0xFFABCDEF}),
            std::vector<uint32_t>(image.mBits, image.mBits + 8));
}

TEST(MemoryImageBlit, TintedCompositeValues) {
  struct Case {
    uint32_t source, below;
    Color color;
    uint32_t expected;
  };
  // The tint multiplies the source. In the first case, a red tint on the grey source leaves 0x7F
  // over black, while green and blue, tinted by 0, stay 0.
  const Case cases[] = {
      {0xFF808080, 0xFF000000, Color(255, 0, 0, 255), 0xFF7F0000},
      {0xFFFFFFFF, 0x00000000, Color(255, 255, 255, 128), 0x80FDFDFD},
      {0x80FF8040, 0xC0204060, Color(200, 100, 50, 160), 0xD35E3A40},
      {0x01FFFFFF, 0xFF000000, Color(255, 255, 255, 128), 0xFF000000}, // alpha 0 after tint
  };
  for (const Case& c : cases) {
    AppWithDisplay fixture;
    MemoryImage source, image;
    Fill(source, 1, 1, c.source);
    Fill(image, 1, 1, c.below);
    image.Blit(&source, 0, 0, Rect(0, 0, 1, 1), c.color, kNormal);
    EXPECT_EQ(c.expected, At(image, 0, 0)) << std::hex << c.source;
  }
}

TEST(MemoryImageBlit, AdditiveValuesKeepTheDestinationAlpha) {
  struct Case {
    std::vector<uint32_t> source; // the first pixel is drawn
    uint32_t below;
    Color color;
    uint32_t expected;
  };
  // The additive blit adds the scaled source colour and keeps the destination alpha. In the first
  // case, 0x80 + 0x90 clamps to 0xFF. In the last, 0x80 under red 255 adds 0x7F, so 0x10 becomes
  // 0x8F, while green, tinted 0, stays 0x10.
  const Case cases[] = {
      {{0xFF808080}, 0xFF909090, Color::White, 0xFFFFFFFF},
      {{0xFF808080}, 0x40101010, Color::White, 0x40909090},
      // Without translucent pixels the source alpha is ignored: transparent
      // pixels add their colour too.
      {{0x00404040, 0xFF000000}, 0xFF101010, Color::White, 0xFF505050},
      {{0x80808080}, 0xFF101010, Color::White, 0xFF505050},
      // Scaled colour 128: (128 * 128 * 128) >> 16 = 32 in every channel.
      {{0x80808080}, 0xFF101010, Color(255, 255, 255, 128), 0xFF303030},
      {{0xFF808080}, 0xFF101010, Color(255, 0, 255, 255), 0xFF8F108F},
  };
  for (const Case& c : cases) {
    AppWithDisplay fixture;
    MemoryImage source, image;
    // The width is the pixel count. In the two-pixel case the source holds only transparent and
    // opaque pixels, so its scan finds no translucent one.
    source.SetBits(c.source.data(), int32_t(c.source.size()), 1, true);
    Fill(image, 1, 1, c.below);
    const int32_t count = image.mChangeCount;
    image.Blit(&source, 0, 0, Rect(0, 0, 1, 1), c.color, kAdditive);
    EXPECT_EQ(c.expected, At(image, 0, 0)) << std::hex << c.source[0] << " " << c.below;
    // Every additive blit here, even one that saturates, adds exactly one change.
    EXPECT_EQ(count + 1, image.mChangeCount);
  }
}

// A palettised source is read through its table and stays palettised.
TEST(MemoryImageBlit, APalettisedSourceIsNotConverted) {
  AppWithDisplay fixture;
  const std::vector<uint32_t> row = {0xFF102030, 0x00000000, 0x80FF0000, 0xFF102030};
  for (const DrawMode mode : {kNormal, kAdditive}) {
    MemoryImage plain, palettised, intoPlain, intoPalettised;
    plain.SetBits(row.data(), 4, 1, true);
    palettised.SetBits(row.data(), 4, 1, true);
    // After the conversion, mBits is null and the pixels live in the table. The blit must read
    // through the table without rebuilding mBits, as the checks at the end of the loop show.
    ASSERT_TRUE(palettised.ConvertToPalette());
    // Both destinations start from the same opaque blue, so any difference in the result comes
    // from the source's form.
    for (MemoryImage* image : {&intoPlain, &intoPalettised}) Fill(*image, 4, 1, 0xFF0000FF);
    intoPlain.Blit(&plain, 0, 0, Rect(0, 0, 4, 1), Color::White, mode);
    intoPalettised.Blit(&palettised, 0, 0, Rect(0, 0, 4, 1), Color::White, mode);
    EXPECT_EQ(std::vector<uint32_t>(intoPlain.mBits, intoPlain.mBits + 4),
              std::vector<uint32_t>(intoPalettised.mBits, intoPalettised.mBits + 4));
    EXPECT_NE(nullptr, palettised.mColorTable);
    EXPECT_EQ(nullptr, palettised.mBits);
  }
}

// Calls that reach past either image keep to the pixels both hold.
TEST(MemoryImageDraw, CarelessCallsStayInsideTheImages) {
  AppWithDisplay fixture;
  MemoryImage source, image;
  Fill(source, 2, 2, 0xFFFFFFFF);
  Fill(image, 3, 3, 0xFF000000);
  // Rect(-5, 2, 100, 100) is cut to row 2, columns 0 to 2.
  image.FillRect(Rect(-5, 2, 100, 100), Color(255, 0, 0, 255), kNormal);
  // Rect(2, -3, 9, 4) is cut to column 2 of row 0, so index 2 becomes transparent black.
  image.ClearRect(Rect(2, -3, 9, 4));
  image.DrawLine(-4.0, -2.0, 10.0, 5.0, Color::White, kNormal);
  image.Blit(&source, 2, 1, Rect(-1, 0, 4, 4), Color::White, kNormal); // lands at x = 3
  image.Blit(&source, 2, 1, Rect(0, 0, 4, 4), Color::White, kNormal);
  // At (-1, -1), only source pixel (1, 1) falls inside the image, on (0, 0), and additive white
  // brings it to 0xFFFFFFFF.
  image.Blit(&source, -1, -1, Rect(0, 0, 2, 2), Color::White, kAdditive);
  EXPECT_EQ((std::vector<uint32_t>{0xFFFFFFFF, 0xFFFEFEFE, 0x00000000, 0xFF000000, 0xFF000000,
                                   0xFFFFFFFF, 0xFFFF0000, 0xFFFF0000, 0xFFFFFFFF}),
            std::vector<uint32_t>(image.mBits, image.mBits + 9));
  // The word after the nine pixels still holds the end word, so no call wrote past the buffer.
  EXPECT_EQ(0x4beefadeu, image.mBits[9]);
}

} // namespace
