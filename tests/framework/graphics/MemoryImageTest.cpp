/*
 * Tests the software image's storage forms: plain ARGB bits with an end word after the last pixel,
 * bits taken over from the caller, a palette table with indices, display pixels in the display's
 * layout, and the alpha and colour run caches built from them. The first group needs no
 * application and covers the transparency flags, the size limits and the flag update made by the
 * triangle driver. The second group builds an AppWithDisplay and follows how SetBits, TakeBits,
 * ConvertToPalette, ReleaseBits and GetBits move an image from one form to another. It also covers
 * how BitsChanged and the Free calls drop caches while keeping a source of pixels, and how the
 * application registers its images and walks them around a display change.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "framework/graphics/DrawSoftwareTriangles.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/raster/TriangleFillerTable.h"

namespace {

using Kit::MemoryImage;

// mHasTrans is set by any pixel of alpha 0, and mHasAlpha by any alpha strictly between 0 and 255,
// so 0x01 and 0xFE count as translucent.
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
    // With the scan requested, the flags are worked out at once and marked up to date.
    image.SetBits(c.pixels.data(), static_cast<int32_t>(c.pixels.size()), 1, true);
    EXPECT_EQ(c.hasTrans, image.mHasTrans) << c.name;
    EXPECT_EQ(c.hasAlpha, image.mHasAlpha) << c.name;
    EXPECT_FALSE(image.mTransDirty) << c.name;
  }
}

TEST(MemoryImage, CreateAllocatesTransparentBitsOnDemand) {
  MemoryImage image;
  // Create sets the size without a buffer and with both flags set.
  image.Create(4, 2);
  EXPECT_EQ(nullptr, image.mBits);
  EXPECT_TRUE(image.mHasTrans);
  EXPECT_TRUE(image.mHasAlpha);
  // The first GetBits allocates the eight pixels as zero and puts the end word after them.
  const uint32_t* bits = image.GetBits();
  EXPECT_EQ(std::vector<uint32_t>(8, 0), std::vector<uint32_t>(bits, bits + 8));
  EXPECT_EQ(0x4beefadeu, bits[8]);
  // A rescan of all-zero pixels finds only transparency.
  image.UpdateTransparency();
  EXPECT_TRUE(image.mHasTrans);
  EXPECT_FALSE(image.mHasAlpha);
}

TEST(MemoryImage, ForcedFlagsAreNeverRecomputed) {
  const uint32_t opaque[2] = {0xFF000000, 0xFF000000};
  MemoryImage image;
  image.SetBits(opaque, 2, 1, true);
  // Flags forced by SetTransparency stay as given through BitsChanged and UpdateTransparency, even
  // though both pixels are opaque.
  image.SetTransparency(false, true);
  image.BitsChanged();
  image.UpdateTransparency();
  EXPECT_FALSE(image.mHasTrans);
  EXPECT_TRUE(image.mHasAlpha);
}

// A size beyond the limits is refused before anything is allocated or
// changed: a product that wraps in 32 bits would leave a buffer far smaller
// than the image, and a merely huge one would ask for gigabytes.
TEST(MemoryImage, ASizeBeyondTheLimitsIsRefusedAndTheImageKept) {
  struct Case {
    int32_t w, h;
    bool allowed;
  };
  // The cases show the limits: each side at most 16384, and at most 16384 x 1024 pixels in all.
  // 5000 x 5000 = 25,000,000 pixels is over the total, though each side is within.
  const Case cases[] = {
      {65536, 65536, false}, // 2^32 pixels: 0 in 32 bits
      {65536, 65537, false}, // 65536 in 32 bits
      {100000, 100000, false},
      {16385, 1, false},
      {1, 16385, false},
      {5000, 5000, false}, // each side within, the pixels not
      {16384, 1024, true}, // exactly the pixel limit
      {0, 0, true},
      {-3, 5, true}, // empty
  };
  const uint32_t two[2] = {0xFF102030u, 0x80405060u};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h);
    // SizeAllowed and Create agree on every case.
    EXPECT_EQ(c.allowed, MemoryImage::SizeAllowed(c.w, c.h));
    MemoryImage image;
    // The image starts with two known pixels, so a refusal can be shown to leave them in place.
    image.SetBits(two, 2, 1, true);
    if (c.allowed) {
      EXPECT_NO_THROW(image.Create(c.w, c.h));
      EXPECT_EQ(c.w, image.mWidth);
      continue;
    }
    try {
      image.Create(c.w, c.h);
      ADD_FAILURE() << "not refused";
    } catch (const std::length_error& e) {
      const std::string size = std::to_string(c.w) + " x " + std::to_string(c.h);
      // The message names the refused size as "w x h".
      EXPECT_NE(std::string(e.what()).find(size), std::string::npos) << e.what();
    }
    EXPECT_EQ(2, image.mWidth);
    EXPECT_EQ(1, image.mHeight);
    ASSERT_NE(nullptr, image.mBits);
    EXPECT_EQ(two[1], image.mBits[1]);
  }
}

// The other ways of giving an image its size refuse it the same way; pixels
// handed over are freed (the sanitizer build sees a leak otherwise).
TEST(MemoryImage, PixelsGivenWithASizeBeyondTheLimitsAreRefused) {
  const uint32_t one[1] = {0xFF000000u};
  MemoryImage copied;
  // The refused copy leaves the image with no width.
  EXPECT_THROW(copied.SetBits(one, 65536, 65536, true), std::length_error);
  EXPECT_EQ(0, copied.mWidth);
  MemoryImage taken;
  auto* pixels = static_cast<uint32_t*>(std::malloc(4 * sizeof(uint32_t)));
  ASSERT_NE(nullptr, pixels);
  // After the refusal, the image holds no bits and no width.
  EXPECT_THROW(taken.TakeBits(pixels, 65536, 65536, true), std::length_error);
  EXPECT_EQ(nullptr, taken.mBits);
  EXPECT_EQ(0, taken.mWidth);
}

// The driver brings the texture's flags up to date before choosing a filler:
// a transparent texel is then skipped rather than copied as black.
TEST(MemoryImage, AsTextureItsFlagsAreUpdatedFirst) {
  Kit::InitTriangleFillerTable();
  const uint32_t texels[4] = {0xFF102030, 0x00FFFFFF, 0xFF405060, 0xFF708090};
  MemoryImage texture;
  // Without the scan, the flags stay dirty until something updates them.
  texture.SetBits(texels, 2, 2, false);
  ASSERT_TRUE(texture.mTransDirty);

  // Two zeroed vertices and no canvas. The only effect this call checks is the flag update before
  // a filler is chosen.
  const Kit::TriangleVertex two[2] = {};
  Kit::DrawSoftwareTriangles(two, 2, &texture, Kit::Color::White, Kit::DrawMode::Normal,
                             Kit::Rect(0, 0, 4, 4), nullptr, 16, Kit::PixelFormat::Argb8888, 0, 0);
  EXPECT_FALSE(texture.mTransDirty);
  EXPECT_TRUE(texture.mHasTrans);

  MemoryImage fresh;
  fresh.SetBits(texels, 2, 2, false);
  uint32_t canvas[4 * 4];
  for (uint32_t& p : canvas) p = 0xFFABCDEF;
  // Positions at -0.5 and 1.5 with texture coordinates 0 and 1 map the 2 x 2 texture onto canvas
  // pixels 0 and 1 in each direction. Canvas index 4 starts row 1.
  const Kit::TriangleVertex quad[4] = {{-0.5f, -0.5f, 0, 0, 0},
                                       {1.5f, -0.5f, 1, 0, 0},
                                       {-0.5f, 1.5f, 0, 1, 0},
                                       {1.5f, 1.5f, 1, 1, 0}};
  Kit::DrawSoftwareTriangles(quad, 4, &fresh, Kit::Color::White, Kit::DrawMode::Normal,
                             Kit::Rect(0, 0, 4, 4), canvas, 16, Kit::PixelFormat::Argb8888, 0, 0);
  EXPECT_EQ(0xFF102030u, canvas[0]);
  // Texel 1 is transparent, so canvas index 1 keeps its fill, because the freshly unscanned flags
  // were updated before the filler was chosen.
  EXPECT_EQ(0xFFABCDEFu, canvas[1]);
  EXPECT_EQ(0xFF405060u, canvas[4]);
  EXPECT_EQ(0xFF708090u, canvas[5]);
}

} // namespace

// ---------------------------------------------------------------------------
// Forms, caches and registration, with an application and a display.

#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/TextureData.h"
#include "support/AppWithDisplay.h"
#include "support/DisplayLockWait.h"

namespace {

using testsupport::AppWithDisplay;
using testsupport::PixelLayout;

// Reads the plain pixels through GetBits, which for a palettised image gives up the table, as the
// palette tests show.
std::vector<uint32_t> Bits(MemoryImage& image) {
  const uint32_t* bits = image.GetBits();
  return std::vector<uint32_t>(bits, bits + image.mWidth * image.mHeight);
}

// Widens the run bytes to int so they compare and print as numbers.
std::vector<int> Runs(const uint8_t* runs, size_t count) {
  return std::vector<int>(runs, runs + count);
}

TEST(MemoryImageForms, AFreshEmptyImageReadsAsTheEndWordAlone) {
  AppWithDisplay fixture;
  // Both constructors register the fixture's application, start with no bits and read as a 1 x 1
  // grid.
  for (MemoryImage* image : {new MemoryImage(), new MemoryImage(&fixture.app)}) {
    EXPECT_EQ(nullptr, image->mBits);
    EXPECT_EQ(&fixture.app, image->mApp);
    EXPECT_EQ(1, image->mNumRows);
    EXPECT_EQ(1, image->mNumCols);
    // With no pixels, GetBits returns a buffer whose first word is already the end word.
    EXPECT_EQ(0x4beefadeu, image->GetBits()[0]);
    delete image;
  }
}

TEST(MemoryImageForms, SetBitsHoldsExactlyTheGivenPixelsAndTheEndWord) {
  AppWithDisplay fixture;
  MemoryImage image(&fixture.app);
  // Sizes up, down and up again, so that a new buffer never shows an old one.
  const std::pair<int32_t, int32_t> sizes[] = {{1, 1}, {64, 48}, {3, 2}, {300, 200}, {1, 7}};
  uint32_t seed = 0x9e3779b9u;
  for (const auto& [w, h] : sizes) {
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    // A linear congruential sequence gives each pixel a varied value, so a buffer left over from
    // an earlier size would show.
    for (uint32_t& p : pixels) p = seed = seed * 1664525u + 1013904223u;
    image.SetBits(pixels.data(), w, h, true);
    ASSERT_EQ(w, image.mWidth);
    EXPECT_EQ(pixels, Bits(image)) << w << " x " << h;
    // The end word sits right after the w x h pixels.
    EXPECT_EQ(0x4beefadeu, image.GetBits()[pixels.size()]) << w << " x " << h;
  }
}

// A loaded group's rasters are taken over, not copied: with a word to spare
// the block stays where it is; without, it grows by the end word. Either way
// the pixels are the given ones, a palette of the old contents goes, the
// change is counted and the flags follow the new pixels.
TEST(MemoryImageForms, TakeBitsKeepsTheGivenRasterAndAddsTheEndWord) {
  AppWithDisplay fixture;
  struct Case {
    int32_t w, h;
    bool spare_word;
    bool translucent;
  };
  const Case cases[] = {{1, 1, true, false},
                        {64, 48, true, true},
                        {3, 2, false, true},
                        {300, 200, false, false},
                        {1, 7, true, true}};
  uint32_t seed = 0x2545f491u;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h << (c.spare_word ? " spare" : ""));
    const size_t count = size_t(c.w) * size_t(c.h);
    std::vector<uint32_t> pixels(count);
    // The top byte 0xFF makes every pixel opaque.
    for (uint32_t& p : pixels) p = 0xFF000000u | (seed = seed * 1664525u + 1013904223u);
    // Only the last pixel is made translucent, so mHasAlpha depends on the case alone.
    if (c.translucent) pixels.back() = 0x80102030u;
    auto* raster =
        static_cast<uint32_t*>(std::malloc((count + (c.spare_word ? 1 : 0)) * sizeof(uint32_t)));
    ASSERT_NE(nullptr, raster);
    std::copy(pixels.begin(), pixels.end(), raster);

    MemoryImage image(&fixture.app);
    const uint32_t two[2] = {0xFF000000u, 0xFFFFFFFFu};
    image.SetBits(two, 2, 1, true);
    // Starting palettised shows that TakeBits drops both the table and the indices.
    ASSERT_TRUE(image.ConvertToPalette());
    const int32_t changes = image.mChangeCount;
    image.TakeBits(raster, c.w, c.h, true);
    if (c.spare_word) {
      EXPECT_EQ(raster, image.mBits) << "taken over where it was";
    }
    EXPECT_EQ(nullptr, image.mColorTable);
    EXPECT_EQ(nullptr, image.mColorIndices);
    EXPECT_EQ(c.w, image.mWidth);
    EXPECT_EQ(c.h, image.mHeight);
    EXPECT_EQ(pixels, Bits(image));
    EXPECT_EQ(0x4beefadeu, image.mBits[count]);
    EXPECT_GT(image.mChangeCount, changes);
    // No pixel has alpha 0, so the scan never sets mHasTrans.
    EXPECT_FALSE(image.mHasTrans);
    EXPECT_EQ(c.translucent, image.mHasAlpha);
  }
}

// Nothing to take: the image reads as transparent black of the given size.
TEST(MemoryImageForms, TakeBitsOfNoRasterLeavesTransparentBlack) {
  MemoryImage image;
  // No raster, but a size: the pixels come from the allocation on demand.
  image.TakeBits(nullptr, 3, 2, true);
  EXPECT_EQ(std::vector<uint32_t>(6, 0u), Bits(image));
  EXPECT_EQ(0x4beefadeu, image.mBits[6]);
}

TEST(MemoryImageForms, ImagesAreRegisteredFromConstructionToDestruction) {
  AppWithDisplay fixture;
  auto* first = new MemoryImage();
  auto* second = new MemoryImage(&fixture.app);
  // A copy registers itself like any other constructed image.
  auto* copy = new MemoryImage(*first);
  EXPECT_EQ((std::set<MemoryImage*>{first, second, copy}), fixture.app.mMemoryImageSet);
  delete first;
  delete copy;
  EXPECT_EQ((std::set<MemoryImage*>{second}), fixture.app.mMemoryImageSet);
  delete second;
  EXPECT_TRUE(fixture.app.mMemoryImageSet.empty());
}

using testsupport::ExpectWaitsForTheDisplayLock;

TEST(MemoryImageForms, RegistrationAndTheWalksTakeTheDisplayLock) {
  AppWithDisplay fixture;
  MemoryImage* image = nullptr;
  // Construction, the three application walks and destruction each wait for the display lock.
  ExpectWaitsForTheDisplayLock(fixture.app, [&] { image = new MemoryImage(); });
  ExpectWaitsForTheDisplayLock(fixture.app, [&] { fixture.app.FreeAllImagesCaches(); });
  ExpectWaitsForTheDisplayLock(fixture.app, [&] { fixture.app.FreeAllImagesDisplayPixels(); });
  ExpectWaitsForTheDisplayLock(fixture.app, [&] { fixture.app.RestoreAllImages(); });
  ExpectWaitsForTheDisplayLock(fixture.app, [&] { delete image; });
  EXPECT_TRUE(fixture.app.mMemoryImageSet.empty());
}

// The display pixels of each layout: premultiplied, moved into the layout's
// fields, alpha kept in the top byte; and the ARGB values rebuilt from them
// once the bits were released.
TEST(MemoryImageForms, DisplayPixelsAndBackPerLayout) {
  struct Case {
    PixelLayout layout;
    uint32_t argb, display, rebuilt;
  };
  // Display values are each channel times alpha / 255: for 0x80FF8040, 0xFF becomes 0x80, 0x80
  // becomes 0x40 and 0x40 becomes 0x20. Rgb565 keeps the top 5, 6 and 5 bits, giving 16 << 11 | 16
  // << 5 | 4 = 0x8204. Rgb555 keeps 5 bits each, so 0x10, 0x20, 0x30 give 0x886.
  const Case cases[] = {
      {PixelLayout::Xrgb8888, 0x80FF8040, 0x80804020, 0x80FE7F3F},
      {PixelLayout::Xrgb8888, 0xFF102030, 0xFF102030, 0xFF102030},
      {PixelLayout::Xrgb8888, 0x00FFFFFF, 0x00000000, 0x00000000},
      {PixelLayout::Xrgb8888, 0x40C0A060, 0x40302818, 0x40BD9D5E},
      {PixelLayout::Rgb565, 0xFFFFFFFF, 0xFF00FFFF, 0xFFF8FCF8},
      {PixelLayout::Rgb565, 0x80FF8040, 0x80008204, 0x80F87C38},
      {PixelLayout::Rgb565, 0x40C0A060, 0x40003143, 0x40B89C58},
      {PixelLayout::Rgb555, 0xFFFFFFFF, 0xFF007FFF, 0xFFF8F8F8},
      {PixelLayout::Rgb555, 0x80FF8040, 0x80004104, 0x80F87838},
      {PixelLayout::Rgb555, 0xFF102030, 0xFF000886, 0xFF102030},
  };
  for (const Case& c : cases) {
    AppWithDisplay fixture(c.layout);
    MemoryImage image;
    image.SetBits(&c.argb, 1, 1, true);
    EXPECT_EQ(c.display, image.GetDisplayPixels(&fixture.display())[0]) << std::hex << c.argb;
    // After the release, GetBits rebuilds the ARGB pixels from the display pixels, so translucent
    // values can come back changed, as 0x80FF8040 comes back as 0x80FE7F3F.
    image.ReleaseBits();
    EXPECT_EQ(nullptr, image.mBits);
    EXPECT_EQ(c.rebuilt, image.GetBits()[0]) << std::hex << c.argb;
    EXPECT_NE(nullptr, image.mNativeAlpha) << "display pixels stay cached";
  }
}

TEST(MemoryImageForms, AlphaRunsCountToTheEndOfEachRunWithinItsRow) {
  AppWithDisplay fixture;
  MemoryImage row;
  const std::vector<uint32_t> pixels = {0xFF000000, 0xFF123456, 0x00000000,
                                        0x00FFFFFF, 0x00000000, 0x80000000};
  row.SetBits(pixels.data(), 6, 1, false);
  // Each entry counts the pixels left in its run of one kind (opaque, transparent or translucent).
  // The two opaque pixels read 2, 1; the three transparent ones read 3, 2, 1; the translucent one
  // reads 1.
  EXPECT_EQ((std::vector<int>{2, 1, 3, 2, 1, 1}), Runs(row.GetAlphaRuns(), 6));
  EXPECT_FALSE(row.mTransDirty) << "the flags are brought up to date first";

  // Runs never continue into the next row.
  MemoryImage square;
  const std::vector<uint32_t> opaque(9, 0xFF000000);
  square.SetBits(opaque.data(), 3, 3, false);
  // Runs start again at every row, so each 3-pixel row counts 3, 2, 1.
  EXPECT_EQ((std::vector<int>{3, 2, 1, 3, 2, 1, 3, 2, 1}), Runs(square.GetAlphaRuns(), 9));

  MemoryImage wide;
  const std::vector<uint32_t> long_row(300, 0xFFFFFFFF);
  wide.SetBits(long_row.data(), 300, 1, false);
  // A run's count is capped at 255. The first 45 of 300 opaque pixels have 256 or more left and
  // read 255; the rest count down from 255.
  std::vector<int> expected(45, 255);
  for (int n = 255; n >= 1; --n) expected.push_back(n);
  EXPECT_EQ(expected, Runs(wide.GetAlphaRuns(), 300));
}

TEST(MemoryImageForms, AnImageOnePixelWideHasRunsOfOne) {
  AppWithDisplay fixture;
  MemoryImage column;
  const std::vector<uint32_t> pixels = {0xFF000000, 0xFF000000, 0x00000000, 0x80FFFFFF};
  column.SetBits(pixels.data(), 1, 4, false);
  // One column wide, every run ends at its own row.
  EXPECT_EQ((std::vector<int>{1, 1, 1, 1}), Runs(column.GetAlphaRuns(), 4));
  EXPECT_EQ((std::vector<int>{1, 1, 1, 1}), Runs(column.GetColorRuns(&fixture.display()), 4));
}

// Colour runs separate display pixels that are black from the others: a
// faint colour can premultiply to black.
TEST(MemoryImageForms, ColorRunsFollowTheDisplayPixels) {
  AppWithDisplay fixture(PixelLayout::Rgb565);
  MemoryImage image;
  const std::vector<uint32_t> pixels = {0xFF000000, 0x00FFFFFF, 0x01FFFFFF,
                                        0xFF080808, 0xFFFFFFFF, 0x80000000};
  // The opaque black at 0 and the transparent pixel at 1 share the first run: colour runs go by
  // the display value alone, not by alpha.
  image.SetBits(pixels.data(), 6, 1, false);
  // 0x01FFFFFF premultiplies to black; 0xFF080808 is one step of each 565
  // channel, not black.
  EXPECT_EQ((std::vector<int>{3, 2, 1, 2, 1, 1}), Runs(image.GetColorRuns(&fixture.display()), 6));
}

TEST(MemoryImageForms, AlphaRunsOfAPalettisedImageOrOfDisplayPixelsAlone) {
  AppWithDisplay fixture;
  const std::vector<uint32_t> pixels = {0x00000000, 0xFF00FF00, 0xFF00FF00, 0x40FFFFFF};
  MemoryImage palettised;
  palettised.SetBits(pixels.data(), 4, 1, true);
  ASSERT_TRUE(palettised.ConvertToPalette());
  // Transparent, two opaque, then translucent: 1, 2, 1, 1, read from the table.
  EXPECT_EQ((std::vector<int>{1, 2, 1, 1}), Runs(palettised.GetAlphaRuns(), 4));
  EXPECT_EQ(nullptr, palettised.mBits) << "read through the table, not converted";

  MemoryImage released;
  released.SetBits(pixels.data(), 4, 1, true);
  // After the release, the display pixels are the only source of alpha.
  released.ReleaseBits();
  ASSERT_EQ(nullptr, released.mBits);
  EXPECT_EQ((std::vector<int>{1, 2, 1, 1}), Runs(released.GetAlphaRuns(), 4));
  EXPECT_EQ(nullptr, released.mBits) << "the display pixels hold the alpha";
}

TEST(MemoryImageForms, BitsChangedCountsOnceAndDropsTheThreeCaches) {
  AppWithDisplay fixture;
  const std::vector<uint32_t> pixels = {0xFF000000, 0x80FFFFFF};
  MemoryImage image;
  image.SetBits(pixels.data(), 2, 1, true);
  image.GetAlphaRuns();
  // Both run caches are built first, so BitsChanged has caches to drop.
  image.GetColorRuns(&fixture.display());
  const int32_t count = image.mChangeCount;
  image.BitsChanged();
  EXPECT_EQ(count + 1, image.mChangeCount);
  EXPECT_TRUE(image.mTransDirty);
  EXPECT_EQ(nullptr, image.mNativeAlpha);
  EXPECT_EQ(nullptr, image.mRLAlpha);
  EXPECT_EQ(nullptr, image.mRLAdditive);
  EXPECT_EQ(pixels, Bits(image));
}

TEST(MemoryImageForms, FreeingCachesKeepsAPixelSource) {
  AppWithDisplay fixture;
  const std::vector<uint32_t> pixels = {0xFF102030, 0x00000000, 0xFF405060};
  MemoryImage image;
  image.SetBits(pixels.data(), 3, 1, true);
  image.GetAlphaRuns();
  // From here on the display pixels are the only copy of the image.
  image.ReleaseBits(); // display pixels alone now
  image.GetColorRuns(&fixture.display());

  // FreeDisplayPixels rebuilds mBits from the display pixels before freeing them, so the image
  // never loses its pixels.
  image.FreeDisplayPixels();
  EXPECT_EQ(nullptr, image.mNativeAlpha);
  EXPECT_EQ(nullptr, image.mRLAdditive);
  EXPECT_NE(nullptr, image.mRLAlpha) << "the alpha runs do not depend on the display";
  ASSERT_NE(nullptr, image.mBits) << "rebuilt before the display pixels went";
  EXPECT_EQ(pixels, Bits(image));

  image.ReleaseBits();
  // With the bits released again, FreeSoftwareCaches must also keep a source: GetBits still
  // returns the original pixels.
  image.FreeSoftwareCaches();
  EXPECT_EQ(nullptr, image.mNativeAlpha);
  EXPECT_EQ(nullptr, image.mRLAlpha);
  EXPECT_EQ(pixels, Bits(image));
}

TEST(MemoryImageForms, ClearMakesEveryPixelTransparentBlack) {
  AppWithDisplay fixture;
  const std::vector<uint32_t> pixels = {0xFF102030, 0x80405060};
  MemoryImage image;
  image.SetBits(pixels.data(), 2, 1, true);
  const int32_t count = image.mChangeCount;
  // Clear zeroes the pixels, keeps the end word and counts one change.
  image.Clear();
  EXPECT_EQ(std::vector<uint32_t>(2, 0), Bits(image));
  EXPECT_EQ(0x4beefadeu, image.mBits[2]);
  EXPECT_EQ(count + 1, image.mChangeCount);
}

TEST(MemoryImagePalette, ConvertsUpTo256DistinctValuesInOrderOfFirstAppearance) {
  AppWithDisplay fixture;
  struct Case {
    int distinct;
    bool converts;
  };
  for (const Case c : {Case{1, true}, Case{255, true}, Case{256, true}, Case{257, false}}) {
    // Values in a scrambled order, each twice, so the table's order is the
    // order of first appearance and not the sorted one.
    std::vector<uint32_t> pixels;
    // i x 7919 mod 65537 differs for every i below 65537, since 65537 is prime and does not divide
    // 7919. The second loop then appends the same values in reverse.
    for (int i = 0; i < c.distinct; ++i) pixels.push_back(0xFF000000u | uint32_t(i * 7919 % 65537));
    for (int i = c.distinct - 1; i >= 0; --i) pixels.push_back(pixels[size_t(i)]);
    MemoryImage image;
    image.SetBits(pixels.data(), int32_t(pixels.size()), 1, true);
    // 256 distinct values fit the table and 257 do not. mPaletteWanted records the outcome.
    EXPECT_EQ(c.converts, image.ConvertToPalette()) << c.distinct;
    EXPECT_EQ(c.converts, image.mPaletteWanted) << c.distinct;
    if (!c.converts) {
      EXPECT_EQ(nullptr, image.mColorTable);
      EXPECT_EQ(pixels, Bits(image)) << "the bits stay";
      continue;
    }
    EXPECT_EQ(nullptr, image.mBits);
    for (int i = 0; i < c.distinct; ++i) EXPECT_EQ(pixels[size_t(i)], image.mColorTable[i]);
    for (int i = c.distinct; i < 256; ++i)
      EXPECT_EQ(image.mColorTable[0], image.mColorTable[i]) << "unused entries repeat entry 0";
    EXPECT_EQ(pixels, Bits(image)) << "reproduced exactly";
    EXPECT_EQ(nullptr, image.mColorTable) << "the palette is given up";
  }
}

// The transparency scan of a palettised image reads the whole table: unused
// entries must not make an opaque image look transparent.
TEST(MemoryImagePalette, AnOpaqueImageStaysOpaqueAfterConversion) {
  AppWithDisplay fixture;
  const std::vector<uint32_t> pixels = {0xFF102030, 0xFF405060, 0xFF102030};
  MemoryImage image;
  image.SetBits(pixels.data(), 3, 1, true);
  ASSERT_TRUE(image.ConvertToPalette());
  // BitsChanged marks the flags dirty, so UpdateTransparency scans again, this time through the
  // 256-entry table.
  image.BitsChanged();
  image.UpdateTransparency();
  EXPECT_FALSE(image.mHasTrans);
  EXPECT_FALSE(image.mHasAlpha);
}

TEST(MemoryImagePalette, EdgeCases) {
  AppWithDisplay fixture;
  MemoryImage empty;
  // An image with no pixels converts without failing.
  EXPECT_TRUE(empty.ConvertToPalette()) << "0 x 0 converts to an empty table";

  const std::vector<uint32_t> pixels = {0xFF102030, 0x00000000};
  MemoryImage image;
  image.SetBits(pixels.data(), 2, 1, true);
  ASSERT_TRUE(image.ConvertToPalette());
  const uint32_t* table = image.mColorTable;
  // Converting twice keeps the existing table.
  EXPECT_TRUE(image.ConvertToPalette()) << "already palettised";
  EXPECT_EQ(table, image.mColorTable);

  uint8_t indices[1];
  uint32_t colors[256];
  // BuildColorTable also succeeds on zero pixels.
  EXPECT_TRUE(Kit::BuildColorTable(pixels.data(), 0, 0, indices, colors));
}

TEST(MemoryImageForms, ReleasingBitsIn2DKeepsThePaletteAndIn3DWaitsForATexture) {
  AppWithDisplay fixture;
  const std::vector<uint32_t> pixels = {0xFF102030, 0x80405060};

  MemoryImage palettised;
  palettised.SetBits(pixels.data(), 2, 1, true);
  ASSERT_TRUE(palettised.ConvertToPalette());
  // In 2D, a palettised image keeps its table and indices when released, and gains display pixels.
  palettised.ReleaseBits();
  EXPECT_NE(nullptr, palettised.mColorTable);
  EXPECT_NE(nullptr, palettised.mColorIndices);
  EXPECT_NE(nullptr, palettised.mNativeAlpha) << "256 display pixels beside the table";

  // With the display in 3D, ReleaseBits only records the request.
  fixture.display().mIs3D = true;
  MemoryImage image;
  image.SetBits(pixels.data(), 2, 1, true);
  image.ReleaseBits();
  EXPECT_TRUE(image.mReleaseBitsWanted);
  EXPECT_NE(nullptr, image.mBits) << "nothing freed until a texture exists";

  // Once a texture record exists the texture alone holds the image.
  image.mTextureData = new Kit::TextureData();
  fixture.display().mD3DInterface->mTexturedImages.insert(&image);
  // Once the texture record exists, Restore carries out the recorded release: both mBits and the
  // display pixels go.
  image.Restore();
  EXPECT_EQ(nullptr, image.mBits);
  EXPECT_EQ(nullptr, image.mNativeAlpha);
}

// The renderer's record of an image goes with the image, and with
// FreeTextures; an image without one is left alone.
TEST(MemoryImageForms, TexturesAreDroppedWithTheImage) {
  AppWithDisplay fixture;
  Kit::D3DInterface& renderer = *fixture.display().mD3DInterface;
  auto* image = new MemoryImage();
  image->mTextureData = new Kit::TextureData();
  renderer.mTexturedImages.insert(image);
  // Deleting the image removes its entry from the renderer's set.
  delete image; // a leaked record shows under the sanitizers
  EXPECT_TRUE(renderer.mTexturedImages.empty());

  MemoryImage kept;
  kept.mTextureData = new Kit::TextureData();
  renderer.mTexturedImages.insert(&kept);
  // FreeTextures drops the record and the set entry but keeps the image.
  kept.FreeTextures();
  EXPECT_EQ(nullptr, kept.mTextureData);
  EXPECT_TRUE(renderer.mTexturedImages.empty());

  MemoryImage bare;
  renderer.mTexturedImages.insert(&kept);
  // An image with no texture record leaves the set as it was.
  fixture.display().RemoveTextures(&bare);
  EXPECT_EQ(1u, renderer.mTexturedImages.size()) << "nothing changes";
  renderer.mTexturedImages.clear();
}

TEST(MemoryImageForms, CopiesHoldTheirOwnFormsAndNoTextures) {
  AppWithDisplay fixture;
  const std::vector<uint32_t> pixels = {0xFF102030, 0x80405060, 0x00000000, 0xFF102030};
  MemoryImage original;
  original.SetBits(pixels.data(), 2, 2, true);
  // The texture flags are set here so the copy can be shown to carry them over.
  original.mTextureFlags = 8;
  original.GetAlphaRuns();
  original.GetDisplayPixels(&fixture.display());
  original.mTextureData = new Kit::TextureData();
  fixture.display().mD3DInterface->mTexturedImages.insert(&original);

  // The copy gets no texture record. It keeps the flags and the change count, and gets its own
  // bits, alpha runs and display pixels with the same contents.
  MemoryImage copy(original);
  EXPECT_EQ(nullptr, copy.mTextureData);
  EXPECT_EQ(8u, copy.mTextureFlags);
  EXPECT_EQ(original.mChangeCount, copy.mChangeCount);
  EXPECT_NE(original.mBits, copy.mBits);
  EXPECT_EQ(pixels, Bits(copy));
  EXPECT_EQ(0x4beefadeu, copy.mBits[4]);
  EXPECT_EQ(Runs(original.mRLAlpha, 4), Runs(copy.mRLAlpha, 4));
  EXPECT_EQ(std::vector<uint32_t>(original.mNativeAlpha, original.mNativeAlpha + 4),
            std::vector<uint32_t>(copy.mNativeAlpha, copy.mNativeAlpha + 4));

  ASSERT_TRUE(original.ConvertToPalette());
  MemoryImage palettised(original);
  // A palettised original gives a palettised copy, whose GetBits still returns the original
  // pixels.
  EXPECT_EQ(nullptr, palettised.mBits) << "a palettised image is copied as one";
  EXPECT_EQ(pixels, Bits(palettised));
}

TEST(MemoryImageForms, ACopyOfReleasedBitsRebuildsItsOwnAndLeavesTheOriginal) {
  AppWithDisplay fixture;
  const uint32_t pixel = 0x80FF8040;
  MemoryImage original;
  original.SetBits(&pixel, 1, 1, true);
  original.ReleaseBits();
  MemoryImage copy(original);
  ASSERT_NE(nullptr, copy.mBits);
  // The copy rebuilds its own bits from the display pixels, giving the same value that the
  // Xrgb8888 case rebuilds for 0x80FF8040. The original stays released.
  EXPECT_EQ(0x80FE7F3Fu, copy.mBits[0]);
  EXPECT_EQ(nullptr, original.mBits);
}

// The application's walks around a display change: display pixels go before
// it, and afterwards palette conversions and bit releases come back.
TEST(MemoryImageForms, TheApplicationRestoresEveryImageAfterADisplayChange) {
  AppWithDisplay fixture(PixelLayout::Xrgb8888);
  const std::vector<uint32_t> pixels = {0xFF102030, 0xFF405060};
  MemoryImage palettised, released;
  palettised.SetBits(pixels.data(), 2, 1, true);
  released.SetBits(pixels.data(), 2, 1, true);
  ASSERT_TRUE(palettised.ConvertToPalette());
  palettised.GetDisplayPixels(&fixture.display());
  released.ReleaseBits();

  // Before the layout change, every image drops its display pixels, and a released image first
  // gets back its bits.
  fixture.app.FreeAllImagesDisplayPixels();
  EXPECT_EQ(nullptr, palettised.mNativeAlpha);
  EXPECT_EQ(nullptr, released.mNativeAlpha);
  EXPECT_EQ(0xFF102030u, released.mBits[0]) << "a pixel source is kept";

  testsupport::SetPixelLayout(fixture.display(), PixelLayout::Rgb565);
  // GetBits on the palettised image gives up its palette form.
  palettised.GetBits(); // drawn into meanwhile: the palette form is given up
  // RestoreAllImages converts to a palette again where it was wanted and releases bits again where
  // that was requested, now in the new layout.
  fixture.app.RestoreAllImages();
  EXPECT_NE(nullptr, palettised.mColorTable) << "converted again";
  EXPECT_EQ(nullptr, released.mBits) << "released again";
  // 0xFF405060 in Rgb565 is 8 << 11 | 20 << 5 | 12 = 0x428C.
  EXPECT_EQ(0xFF00428Cu, released.mNativeAlpha[1]) << "in the new layout";
  EXPECT_EQ(pixels, Bits(released));

  // FreeAllImagesCaches drops both the display pixels and the alpha runs.
  fixture.app.FreeAllImagesCaches();
  EXPECT_EQ(nullptr, released.mNativeAlpha);
  EXPECT_EQ(nullptr, released.mRLAlpha);
}

} // namespace
