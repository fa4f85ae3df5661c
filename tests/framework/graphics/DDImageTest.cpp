// The surface image's life: surfaces made through the display in its format,
// uploads with colour keys, read-back, nested locks and the moments the
// surface is dropped or kept. The stand-in's padded pitch and lock rules
// catch addressing and unlock mistakes.

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "platform/headless/ddraw_control.h"
#include "platform/headless/desktop_control.h"
#include "platform/headless/faults.h"
#include "support/AppWithDisplay.h"
#include "support/DirectDraw.h"

namespace {

using namespace platform;
using namespace platform::ddraw;
using testsupport::PixelLayout;

// Maps each test layout to a 640x480 60 Hz desktop mode; RGB555 is built from its channel masks,
// and Xrgb8888 breaks out to the final return, so any layout without its own case also gets the
// 32-bit mode.
desktop::Mode ModeOf(PixelLayout layout) {
  switch (layout) {
    case PixelLayout::Rgb565:
      return desktop::mode_rgb565(640, 480, 60);
    case PixelLayout::Rgb555:
      return desktop::Mode{640, 480, 16, 0x7C00, 0x03E0, 0x001F, 60};
    case PixelLayout::Xrgb8888:
      break;
  }
  return desktop::mode_xrgb8888(640, 480, 60);
}

// The address of a function-local static is non-null and the same on every call, so each test
// hands the cooperative level the same window value.
HWND TestWindow() {
  static int window;
  return &window;
}

// A display whose device and primary are made the way its initialisation
// makes them, on a headless desktop of the given layout.
class SurfaceDisplay {
public:
  // Builds the device the way the display's initialisation does: a version 7 device is created
  // first, the older interface is queried from it into mDD, and then either the version 7 pointer
  // is kept in mDD7 or released, leaving mDD's reference to hold the device. Saturation tables are
  // made last, after the primary exists.
  explicit SurfaceDisplay(PixelLayout layout, bool withVersion7 = true) : host(layout) {
    headless::set_desktop_mode(ModeOf(layout));
    // Failures injected by an earlier test would otherwise hit the device and primary created
    // here.
    faults::clear();
    const auto createEx =
        proc_cast<DirectDrawCreateExProc>(find_export(ddraw_exports(), "DirectDrawCreateEx"));
    DirectDraw7* dd7 = nullptr;
    EXPECT_EQ(DD_OK, createEx(nullptr, reinterpret_cast<void**>(&dd7), IID_IDirectDraw7, nullptr));
    EXPECT_EQ(DD_OK,
              dd7->QueryInterface(IID_IDirectDraw, reinterpret_cast<void**>(&display().mDD)));
    if (withVersion7)
      display().mDD7 = dd7;
    else
      dd7->Release();
    EXPECT_EQ(DD_OK, display().mDD->SetCooperativeLevel(TestWindow(), DDSCL_NORMAL));
    DDSURFACEDESC2 primary = testsupport::primary_desc();
    EXPECT_EQ(DD_OK, display().CreateSurface(&primary, &display().mPrimarySurface, nullptr));
    display().MakeSaturationTables();
  }
  // The desktop mode is global, so it is reset here for the tests that follow.
  ~SurfaceDisplay() { headless::reset_desktop_mode(); }

  Kit::DDInterface& display() { return host.display(); }

  testsupport::AppWithDisplay host;
};

// Every pixel of the surface through its own lock (the image must not hold it).
std::vector<uint32_t> SurfacePixels(DirectDrawSurface* surface) {
  // Returns an empty vector when the version 7 view cannot be had; the nested-lock test also
  // expects an empty result while the image still holds its own lock on the surface.
  DirectDrawSurface7* view = nullptr;
  if (surface->QueryInterface(IID_IDirectDrawSurface7, reinterpret_cast<void**>(&view)) != DD_OK)
    return {};
  std::vector<uint32_t> pixels = testsupport::read_pixels(view);
  view->Release();
  return pixels;
}

// Writes the low value of the source colour key into key whether or not a key is set, and returns
// whether the description carries the source blit key flag; callers read key only when this
// returns true.
bool SourceKey(DirectDrawSurface* surface, uint32_t& key) {
  DDSURFACEDESC desc{};
  desc.dwSize = sizeof desc;
  surface->GetSurfaceDesc(&desc);
  key = desc.ddckCKSrcBlt.dwColorSpaceLowValue;
  return (desc.dwFlags & DDSD_CKSRCBLT) != 0;
}

// Each test's SurfaceDisplay is a local in the test body, so it has been destroyed by TearDown,
// and the live-object total must be zero then, meaning every device and surface was released.
class DDImageTest : public ::testing::TestWithParam<PixelLayout> {
protected:
  void TearDown() override {
    // Clears leftover injected failures, such as a second Lock failure that was never used up.
    faults::clear();
    EXPECT_EQ(0, headless::ddraw_live_objects().total());
  }
};

TEST(DDInterfaceSurfaces, A24BitPrimaryRefusesEverySurfaceAndKeepsNothing) {
  // A 24-bit desktop, which the display cannot use for its primary.
  headless::set_desktop_mode(desktop::Mode{640, 480, 24, 0xFF0000, 0xFF00, 0xFF, 60});
  {
    testsupport::AppWithDisplay host;
    Kit::DDInterface& display = host.display();
    const auto createEx =
        proc_cast<DirectDrawCreateExProc>(find_export(ddraw_exports(), "DirectDrawCreateEx"));
    ASSERT_EQ(DD_OK, createEx(nullptr, reinterpret_cast<void**>(&display.mDD7), IID_IDirectDraw7,
                              nullptr));
    ASSERT_EQ(DD_OK, display.mDD7->SetCooperativeLevel(TestWindow(), DDSCL_NORMAL));
    DDSURFACEDESC2 primary = testsupport::primary_desc();
    EXPECT_EQ(DDERR_INVALIDPIXELFORMAT,
              display.CreateSurface(&primary, &display.mPrimarySurface, nullptr));
    EXPECT_EQ(nullptr, display.mPrimarySurface);
    // The device stays counted while the host holds mDD7; it is released when the host leaves the
    // scope, so the total after the block is zero.
    EXPECT_EQ(1, headless::ddraw_live_objects().devices);
    EXPECT_EQ(0, headless::ddraw_live_objects().surfaces);
  }
  headless::reset_desktop_mode();
  EXPECT_EQ(0, headless::ddraw_live_objects().total());
}

TEST(DDInterfaceSurfaces, WithoutVersion7TheColourKeyOfTheDescriptionIsNotPassedOn) {
  // The same keyed description is created once with mDD7 set and once with only mDD; the key
  // reaches the surface only in the first run.
  for (const bool version7 : {true, false}) {
    SCOPED_TRACE(version7);
    SurfaceDisplay screen(PixelLayout::Rgb565, version7);
    DDSURFACEDESC2 desc = testsupport::offscreen(8, 4);
    desc.dwFlags |= DDSD_CKSRCBLT;
    desc.ddckCKSrcBlt = DDCOLORKEY{0x1234, 0x1234};
    DirectDrawSurface* surface = nullptr;
    ASSERT_EQ(DD_OK, screen.display().CreateSurface(&desc, &surface, nullptr));
    uint32_t key = 0;
    EXPECT_EQ(version7, SourceKey(surface, key));
    if (version7) {
      EXPECT_EQ(0x1234u, key);
    }
    surface->Release();
  }
  EXPECT_EQ(0, headless::ddraw_live_objects().total());
}

TEST(DDInterfaceSurfaces, ImagesJoinTheSetForTheirLifeAndStrangersAreIgnored) {
  SurfaceDisplay screen(PixelLayout::Xrgb8888);
  Kit::DDInterface& display = screen.display();
  {
    Kit::DDImage first(&display);
    Kit::DDImage second(&display);
    EXPECT_EQ((std::set<Kit::DDImage*>{&first, &second}), display.mDDImageSet);
    // A pointer that was never registered is not in the set; removing it leaves the set unchanged.
    display.RemoveDDImage(reinterpret_cast<Kit::DDImage*>(&display));
    EXPECT_EQ(2u, display.mDDImageSet.size());
    // The lock is recursive: a holder may register images.
    platform::CriticalSectionGuard held(display.mCritSect);
    // The constructor takes the same critical section that the guard already holds; without a
    // recursive lock this would deadlock. Locals are destroyed in reverse order, so the third
    // image also leaves the set while the guard is still held.
    Kit::DDImage third(&display);
    EXPECT_EQ(3u, display.mDDImageSet.size());
  }
  EXPECT_TRUE(display.mDDImageSet.empty());
}

// Converted values keep the top bits of each channel; read back, the low
// bits are zero and every pixel is opaque.
TEST_P(DDImageTest, UploadsInTheDisplayFormatAndReadsBackOpaqueWithLowBitsZero) {
  struct Case {
    uint32_t argb;
    uint32_t rgb565, rgb555, xrgb8888; // surface values
    uint32_t back565, back555;         // read back (8888 reads back argb | opaque)
  };
  // A worked row, 0xFF123456: in 565, r 0x12>>3=2, g 0x34>>2=0xD, b 0x56>>3=0xA give 0x11AA, and
  // shifting back gives 0x10, 0x34, 0x50. In 555, g 0x34>>3=6 gives 0x08CA, which reads back as
  // 0xFF103050.
  const Case cases[] = {
      {0xFFFFFFFF, 0xFFFF, 0x7FFF, 0xFFFFFF, 0xFFF8FCF8, 0xFFF8F8F8},
      {0xFF000000, 0x0000, 0x0000, 0x000000, 0xFF000000, 0xFF000000},
      {0xFF123456, 0x11AA, 0x08CA, 0x123456, 0xFF103450, 0xFF103050},
      {0xFF07FB08, 0x07C1, 0x03E1, 0x07FB08, 0xFF00F808, 0xFF00F808},
  };
  SurfaceDisplay screen(GetParam());
  {
    std::vector<uint32_t> pixels;
    for (const Case& c : cases) pixels.push_back(c.argb);
    Kit::DDImage image(&screen.display());
    image.SetBits(pixels.data(), 2, 2, true);
    // Creating the surface uploads the pixels and unlocks again, so the lock depth is back to
    // zero.
    ASSERT_TRUE(image.CreateSurface());
    ASSERT_NE(nullptr, image.mSurface);
    EXPECT_TRUE(image.mSurfaceRequested);
    EXPECT_EQ(0, image.mLockDepth);

    const std::vector<uint32_t> onSurface = SurfacePixels(image.mSurface);
    ASSERT_EQ(4u, onSurface.size());
    uint32_t key = 0;
    EXPECT_FALSE(SourceKey(image.mSurface, key)) << "an opaque image has no key";

    // With the memory pixels freed, GetBits has to read the surface back in order to return
    // pixels.
    image.FreeMemoryCopies();
    const uint32_t* back = image.GetBits();
    ASSERT_NE(nullptr, back);
    for (size_t i = 0; i < 4; ++i) {
      const Case& c = cases[i];
      SCOPED_TRACE(i);
      switch (GetParam()) {
        case PixelLayout::Rgb565:
          EXPECT_EQ(c.rgb565, onSurface[i]);
          EXPECT_EQ(c.back565, back[i]);
          break;
        case PixelLayout::Rgb555:
          EXPECT_EQ(c.rgb555, onSurface[i]);
          EXPECT_EQ(c.back555, back[i]);
          break;
        case PixelLayout::Xrgb8888:
          EXPECT_EQ(c.xrgb8888, onSurface[i]);
          EXPECT_EQ(c.argb | 0xFF000000u, back[i]);
          break;
      }
    }
    // GetBits gives one word beyond the width times height pixels, and that word is checked
    // against this fixed value.
    EXPECT_EQ(0x4beefadeu, back[4]);
    EXPECT_EQ(0, image.mLockDepth);
    EXPECT_NE(nullptr, image.mSurface) << "read-back keeps the surface";
  }
}

// The key is the first see-through pixel's value unless a visible pixel has
// it; then 16 bits take the lowest free value of the highest free block of
// 32, 32 bits the first free colour. See-through pixels hold the key.
TEST_P(DDImageTest, ColourKeysAvoidEveryVisibleColour) {
  struct Case {
    const char* name;
    std::vector<uint32_t> pixels;
    bool keyFromFirstPixel;
    uint32_t key565, key555, key8888;
  };
  // Worked rows in 565: for no collision, the first see-through pixel is red, giving 0xF800. For
  // collision, red is also visible, so the top block of 32 values starting at 0xFFE0 is taken, and
  // 555 expects the same value. In 32 bits, visible black forces the first free colour, 0x000001.
  // For the first pixel, 0xFF102030 in 565 is 2<<11 | 8<<5 | 6 = 0x1106.
  const Case cases[] = {
      {"no collision", {0xFF102030, 0x00FF0000, 0x00000000}, false, 0xF800, 0x7C00, 0x00FF0000},
      {"collision", {0xFFFF0000, 0xFF000000, 0x00FF0000}, false, 0xFFE0, 0xFFE0, 0x000001},
      // A see-through black collides with a visible black.
      {"black see-through first",
       {0xFF000000, 0x00000000, 0xFFFFFFFF},
       false,
       0xFFE0,
       0xFFE0,
       0x000001},
      {"first pixel", {0xFF102030, 0x00FF0000, 0x00000000}, true, 0x1106, 0x0886, 0x102030},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SurfaceDisplay screen(GetParam());
    Kit::DDImage image(&screen.display());
    // Set before SetBits and CreateSurface, so the key is chosen during the upload.
    image.mKeyFromFirstPixel = c.keyFromFirstPixel;
    image.SetBits(c.pixels.data(), int32_t(c.pixels.size()), 1, true);
    ASSERT_TRUE(image.CreateSurface());
    uint32_t key = 0;
    ASSERT_TRUE(SourceKey(image.mSurface, key));
    const uint32_t expected = GetParam() == PixelLayout::Rgb565   ? c.key565
                              : GetParam() == PixelLayout::Rgb555 ? c.key555
                                                                  : c.key8888;
    EXPECT_EQ(expected, key);
    const std::vector<uint32_t> onSurface = SurfacePixels(image.mSurface);
    ASSERT_EQ(c.pixels.size(), onSurface.size());
    // With the first pixel's key the values go up unchanged.
    if (c.keyFromFirstPixel) {
      EXPECT_EQ(key, onSurface[0]);
    }
    for (size_t i = 0; i < c.pixels.size(); ++i) {
      if (c.keyFromFirstPixel) continue;
      // Only fully opaque pixels count as visible; every other pixel must carry the key on the
      // surface, and no visible pixel may match it.
      const bool visible = c.pixels[i] >> 24 == 255;
      EXPECT_EQ(!visible, key == onSurface[i]) << i;
    }
  }
}

TEST_P(DDImageTest, ATranslucentImageNeverGetsASurface) {
  SurfaceDisplay screen(GetParam());
  // An alpha of 0x80 is neither opaque nor fully see-through, so neither CreateSurface nor
  // LockSurface may make a surface.
  const uint32_t pixels[] = {0xFF102030, 0x80FFFFFF};
  Kit::DDImage image(&screen.display());
  image.SetBits(pixels, 2, 1, true);
  EXPECT_FALSE(image.CreateSurface());
  EXPECT_FALSE(image.LockSurface());
  EXPECT_EQ(nullptr, image.mSurface);
  EXPECT_FALSE(image.mSurfaceRequested);
  EXPECT_EQ(0, headless::ddraw_live_objects().surfaces - 1) << "only the primary";
}

TEST_P(DDImageTest, LocksNestAndOnlyTheLastUnlockUnlocks) {
  SurfaceDisplay screen(GetParam());
  const uint32_t pixels[] = {0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000};
  Kit::DDImage image(&screen.display());
  image.SetBits(pixels, 2, 2, true);
  // No surface exists yet; the first lock creates it, and the second only deepens the count.
  ASSERT_TRUE(image.LockSurface());
  ASSERT_TRUE(image.LockSurface());
  EXPECT_EQ(2, image.mLockDepth);
  EXPECT_NE(nullptr, image.mLockDescription.lpSurface);
  // The row pitch is wider than two pixels, e.g. more than 4 bytes in 565, so code that steps rows
  // by width times pixel size would land on the wrong row.
  EXPECT_GT(image.mLockDescription.lPitch,
            2 * int32_t(image.mLockDescription.ddpfPixelFormat.dwRGBBitCount / 8));
  EXPECT_TRUE(image.UnlockSurface());
  // After one of two unlocks the surface is still locked, so reading it directly yields nothing.
  EXPECT_TRUE(SurfacePixels(image.mSurface).empty()) << "still locked";
  EXPECT_TRUE(image.UnlockSurface());
  EXPECT_EQ(4u, SurfacePixels(image.mSurface).size());
  EXPECT_EQ(0, image.mLockDepth);
}

TEST_P(DDImageTest, AFailedLockLeavesTheDepthAndReadsNothingBack) {
  SurfaceDisplay screen(GetParam());
  const uint32_t pixels[] = {0xFFFFFFFF};
  Kit::DDImage image(&screen.display());
  image.SetBits(pixels, 1, 1, true);
  ASSERT_TRUE(image.CreateSurface());
  image.FreeMemoryCopies();
  // The injected failure is used up after one Lock; a failed lock must leave the depth at zero.
  faults::inject("ddraw.Lock", 1, uint32_t(DDERR_SURFACEBUSY));
  EXPECT_FALSE(image.LockSurface());
  EXPECT_EQ(0, image.mLockDepth);
  faults::inject("ddraw.Lock", 1, uint32_t(DDERR_SURFACEBUSY));
  // The read-back lock fails once, so GetBits returns null; the next call locks normally and reads
  // the surface.
  EXPECT_EQ(nullptr, image.GetBits());
  ASSERT_NE(nullptr, image.GetBits()) << "the next lock succeeds";
  // With hardware-only set, GetBits returns null after the memory copies are freed.
  image.mHardwareOnly = true;
  image.FreeMemoryCopies();
  EXPECT_EQ(nullptr, image.GetBits());
}

// Changing the bits drops the surface unread; the next surface holds the new
// pixels.
TEST_P(DDImageTest, NewBitsDropTheSurfaceAndTheNextOneHoldsThem) {
  SurfaceDisplay screen(GetParam());
  const uint32_t black[] = {0xFF000000};
  const uint32_t white[] = {0xFFFFFFFF};
  Kit::DDImage image(&screen.display());
  image.SetBits(black, 1, 1, true);
  ASSERT_TRUE(image.CreateSurface());
  // New bits release the old surface without reading it back, so only the primary is left.
  image.SetBits(white, 1, 1, true);
  EXPECT_EQ(nullptr, image.mSurface);
  EXPECT_EQ(1, headless::ddraw_live_objects().surfaces) << "only the primary";
  ASSERT_TRUE(image.CreateSurface());
  // The new surface holds white, which is non-zero in every layout; black would be zero.
  EXPECT_NE(0u, SurfacePixels(image.mSurface).at(0));
}

// Dropping the surface on purpose keeps the picture: a surface-only image is
// read back first.
TEST_P(DDImageTest, ReleasingTheOnlyCopyReadsItBackFirst) {
  SurfaceDisplay screen(GetParam());
  const uint32_t pixels[] = {0xFFFFFFFF, 0xFF000000};
  Kit::DDImage image(&screen.display());
  image.SetBits(pixels, 2, 1, true);
  ASSERT_TRUE(image.CreateSurface());
  // Freeing the memory copies leaves the surface as the only copy of the picture, so
  // FreeDisplayPixels must read it back before releasing it.
  image.FreeMemoryCopies();
  image.FreeDisplayPixels();
  EXPECT_EQ(nullptr, image.mSurface);
  ASSERT_NE(nullptr, image.mBits);
  EXPECT_EQ(0xFFu, image.mBits[0] >> 24);
  // White reads back with its low bits zero in the 16-bit layouts, e.g. 0xFFF8FCF8 in 565, so only
  // a non-zero colour is checked.
  EXPECT_NE(0u, image.mBits[0] & 0xFFFFFF);
  EXPECT_EQ(0xFF000000u, image.mBits[1]);
  // The request survives the release, so Restore creates the surface again.
  EXPECT_TRUE(image.mSurfaceRequested);
  image.Restore();
  EXPECT_NE(nullptr, image.mSurface) << "a requested surface comes back";
}

TEST_P(DDImageTest, AttachedSurfacesAreLeftAloneByCacheFreeing) {
  SurfaceDisplay screen(GetParam());
  DDSURFACEDESC2 desc = testsupport::offscreen(5, 3);
  DirectDrawSurface* surface = nullptr;
  ASSERT_EQ(DD_OK, screen.display().CreateSurface(&desc, &surface, nullptr));
  {
    Kit::DDImage image(&screen.display());
    image.mHardwareOnly = true;
    // Attaching takes the width and height from the surface's description and clears the
    // hardware-only flag.
    image.AttachSurface(surface);
    EXPECT_EQ(5, image.GetWidth());
    EXPECT_EQ(3, image.GetHeight());
    EXPECT_FALSE(image.mHardwareOnly);
    image.FreeAllCaches();
    image.FreeDisplayPixels();
    image.ReleaseBits();
    // None of the freeing calls give up an attached surface; the test still holds its own
    // reference and releases it once the image is gone.
    EXPECT_EQ(surface, image.mSurface);
  }
  surface->Release();
}

// A new size gives up every pixel form of the old one, the palette too; the
// transparency flags are recomputed, not forced on.
TEST_P(DDImageTest, CreateStartsOverFromNothing) {
  SurfaceDisplay screen(GetParam());
  const uint32_t pixels[] = {0xFF102030, 0xFF102030};
  Kit::DDImage image(&screen.display());
  image.SetBits(pixels, 2, 1, true);
  // Two equal opaque pixels become a colour table and index array, which the resize below must
  // discard.
  ASSERT_TRUE(image.ConvertToPalette());
  ASSERT_NE(nullptr, image.mColorTable);
  image.Create(40, 30);
  EXPECT_EQ(nullptr, image.mColorTable);
  EXPECT_EQ(nullptr, image.mColorIndices);
  const uint32_t* bits = image.GetBits();
  ASSERT_NE(nullptr, bits);
  // The new pixels are all zero; zero alpha makes the image transparent but with no partial alpha.
  EXPECT_EQ(0u, bits[40 * 30 - 1]);
  EXPECT_EQ(0x4beefadeu, bits[40 * 30]);
  image.UpdateTransparency();
  EXPECT_TRUE(image.mHasTrans);
  EXPECT_FALSE(image.mHasAlpha);
}

// Its own Create refuses what every image refuses, keeping what it held.
TEST(DDImageSize, CreateRefusesASizeBeyondTheLimits) {
  SurfaceDisplay screen(PixelLayout::Xrgb8888);
  const uint32_t pixels[] = {0xFF102030, 0xFF405060};
  Kit::DDImage image(&screen.display());
  image.SetBits(pixels, 2, 1, true);
  // 65536 x 65536 is 2^32 pixels; the throw must leave the 2x1 image and its pixels as they were.
  EXPECT_THROW(image.Create(65536, 65536), std::length_error);
  EXPECT_EQ(2, image.mWidth);
  EXPECT_EQ(1, image.mHeight);
  EXPECT_EQ(0xFF405060u, image.GetBits()[1]);
}

// Every parameterised test runs once for each of the three layouts.
INSTANTIATE_TEST_SUITE_P(Layouts, DDImageTest,
                         ::testing::Values(PixelLayout::Rgb565, PixelLayout::Rgb555,
                                           PixelLayout::Xrgb8888));

} // namespace
