// Drawing straight into a surface image's locked surface: fills, lines and
// blits per depth. The stand-in pads every row, so a kernel that steps rows
// by the width instead of the pitch lands on the wrong pixels.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/Rect.h"
#include "platform/headless/ddraw_control.h"
#include "platform/headless/desktop_control.h"
#include "platform/headless/faults.h"
#include "support/AppWithDisplay.h"
#include "support/DirectDraw.h"

namespace {

using namespace platform;
using namespace platform::ddraw;
using Kit::Color;
using Kit::Rect;
using testsupport::PixelLayout;

// The address of a function-local static gives a fixed, non-null handle value that lasts for the
// whole run, which is all the cooperative-level call in Screen is given.
HWND TestWindow() {
  static int window;
  return &window;
}

// The 16-bit 555 mode is built by hand from its channel masks (red 0x7C00, green 0x03E0, blue
// 0x001F). Xrgb8888 breaks out to the shared return, so any layout without a case also gets the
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

// A display on a headless desktop of the layout, with device and primary.
class Screen {
public:
  // The desktop mode is set before the device exists, so the device and its primary are created
  // under that layout. Each step only EXPECTs success, so a failed step is reported and
  // construction carries on. MakeSaturationTables runs last, once the device and primary are in
  // place.
  explicit Screen(PixelLayout layout) : host(layout) {
    headless::set_desktop_mode(ModeOf(layout));
    const auto createEx =
        proc_cast<DirectDrawCreateExProc>(find_export(ddraw_exports(), "DirectDrawCreateEx"));
    Kit::DDInterface& d = host.display();
    EXPECT_EQ(DD_OK,
              createEx(nullptr, reinterpret_cast<void**>(&d.mDD7), IID_IDirectDraw7, nullptr));
    EXPECT_EQ(DD_OK, d.mDD7->QueryInterface(IID_IDirectDraw, reinterpret_cast<void**>(&d.mDD)));
    EXPECT_EQ(DD_OK, d.mDD->SetCooperativeLevel(TestWindow(), DDSCL_NORMAL));
    DDSURFACEDESC2 primary = testsupport::primary_desc();
    EXPECT_EQ(DD_OK, d.CreateSurface(&primary, &d.mPrimarySurface, nullptr));
    d.MakeSaturationTables();
  }
  // Restoring the desktop mode here lets each Screen change the layout without leaking it into the
  // next case or test.
  ~Screen() { headless::reset_desktop_mode(); }

  Kit::DDInterface& display() { return host.display(); }

  testsupport::AppWithDisplay host;
};

// Returns an empty vector when the surface has no IDirectDrawSurface7 view, so the later size or
// index checks fail instead of reading garbage. The indexing in every test treats the result as
// width*height values with no row padding; for example, 5x4 gives 20. The view is released after
// reading because a successful QueryInterface adds a reference.
std::vector<uint32_t> SurfacePixels(DirectDrawSurface* surface) {
  DirectDrawSurface7* view = nullptr;
  if (surface->QueryInterface(IID_IDirectDrawSurface7, reinterpret_cast<void**>(&view)) != DD_OK)
    return {};
  std::vector<uint32_t> pixels = testsupport::read_pixels(view);
  view->Release();
  return pixels;
}

// Sets every surface pixel of the image to a raw value.
void FillSurface(Kit::DDImage& image, uint32_t value) {
  // ASSERT_TRUE in a void helper only returns from the helper, so a failed lock leaves the surface
  // untouched and the test goes on with a recorded failure.
  ASSERT_TRUE(image.LockSurface());
  const auto& lock = image.mLockDescription;
  for (int32_t y = 0; y < image.GetHeight(); ++y) {
    // Rows are stepped by lPitch, not by width times bytes per pixel, so the padding after each
    // row is skipped and never written.
    auto* row = static_cast<uint8_t*>(lock.lpSurface) + y * lock.lPitch;
    for (int32_t x = 0; x < image.GetWidth(); ++x) {
      // A 32-bit surface takes the whole value; every other depth gets only the low 16 bits.
      if (lock.ddpfPixelFormat.dwRGBBitCount == 32)
        reinterpret_cast<uint32_t*>(row)[x] = value;
      else
        reinterpret_cast<uint16_t*>(row)[x] = static_cast<uint16_t>(value);
    }
  }
  image.UnlockSurface();
}

// An opaque image with a surface whose pixels all hold `value`.
void MakeTarget(Kit::DDImage& image, int32_t width, int32_t height, uint32_t value) {
  // The opaque black bits only give the image its size and an opaque source for CreateSurface.
  // Once the memory copies are freed, FillSurface overwrites the surface with the raw test value,
  // and every later check reads that surface.
  std::vector<uint32_t> black(size_t(width) * height, 0xFF000000u);
  image.SetBits(black.data(), width, height, true);
  ASSERT_TRUE(image.CreateSurface());
  image.FreeMemoryCopies();
  FillSurface(image, value);
}

// The value with every channel at full for the layout's bit fields: 5-6-5, 5-5-5 or 8-8-8.
uint32_t White(PixelLayout layout) {
  return layout == PixelLayout::Rgb565 ? 0xFFFF : layout == PixelLayout::Rgb555 ? 0x7FFF : 0xFFFFFF;
}

TEST(SurfaceFill, ValuesPerDepth) {
  struct Case {
    PixelLayout layout;
    uint32_t before;
    Color color;
    bool additive;
    uint32_t after;
  };
  // Worked case for 555: 0x4210 holds 0x10 in each 5-bit field. Adding full red saturates red to
  // 0x1F, giving 0x7C00 | 0x0210 = 0x7E10. For 8888, 0x10F020 plus (16,32,255) gives red 0x20,
  // while green and blue saturate at 0xFF, giving 0x20FFFF.
  const Case cases[] = {
      {PixelLayout::Rgb565, 0x0000, Color(255, 255, 255, 255), false, 0xFFFF},
      {PixelLayout::Rgb555, 0x0000, Color(255, 255, 255, 255), false, 0x7FFF},
      {PixelLayout::Xrgb8888, 0x000000, Color(255, 255, 255, 255), false, 0xFEFEFE},
      // Alpha 0 keeps every channel.
      {PixelLayout::Rgb565, 0x1234, Color(255, 0, 0, 0), false, 0x1234},
      {PixelLayout::Xrgb8888, 0x123456, Color(255, 0, 0, 0), false, 0x123456},
      // Half red over black.
      {PixelLayout::Rgb565, 0x0000, Color(255, 0, 0, 128), false, 0x7800},
      {PixelLayout::Xrgb8888, 0x000000, Color(255, 0, 0, 128), false, 0x7F0000},
      // Additive white saturates, additive black changes nothing.
      {PixelLayout::Rgb565, 0xFFFF, Color(255, 255, 255, 255), true, 0xFFFF},
      {PixelLayout::Rgb565, 0x1234, Color(0, 0, 0, 255), true, 0x1234},
      {PixelLayout::Rgb555, 0x4210, Color(255, 0, 0, 255), true, 0x7E10},
      {PixelLayout::Xrgb8888, 0x10F020, Color(16, 32, 255, 255), true, 0x20FFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "layout " << int(c.layout) << " before " << c.before);
    // A fresh Screen per case, because each case may need a different desktop layout.
    Screen screen(c.layout);
    Kit::DDImage image(&screen.display());
    MakeTarget(image, 5, 4, c.before);
    // The rectangle starts at (1,1) and is 3 wide and 2 high, matching the inside test below: x
    // 1..3, y 1..2 of the 5x4 target.
    const Rect rect(1, 1, 3, 2);
    if (c.additive)
      image.FillRectAdditiveOnSurface(rect, c.color);
    else
      image.FillRectOnSurface(rect, c.color);
    // The kernel must lock and unlock for itself, leaving no lock held when it returns.
    EXPECT_EQ(0, image.mLockDepth);
    const std::vector<uint32_t> pixels = SurfacePixels(image.mSurface);
    ASSERT_EQ(20u, pixels.size());
    for (int32_t y = 0; y < 4; ++y)
      for (int32_t x = 0; x < 5; ++x) {
        const bool inside = x >= 1 && x < 4 && y >= 1 && y < 3;
        EXPECT_EQ(inside ? c.after : c.before, pixels[size_t(y) * 5 + x]) << x << "," << y;
      }
  }
}

// Collects the (x, y) of every non-zero pixel, splitting each flat index by width. This only works
// because the pixels come back unpadded and each target starts all zero.
std::set<std::pair<int, int>> Plotted(const std::vector<uint32_t>& pixels, int32_t width) {
  std::set<std::pair<int, int>> out;
  for (size_t i = 0; i < pixels.size(); ++i)
    if (pixels[i] != 0) out.insert({int(i % width), int(i / width)});
  return out;
}

TEST(SurfaceLine, WalksUpTheMajorAxisWhicheverEndComesFirst) {
  // The same eleven points are expected whichever endpoint is passed first, so a line drawn from
  // (10,3) back to (0,0) must land on exactly the cells of the forward one.
  const std::set<std::pair<int, int>> expected = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 1},
                                                  {6, 2}, {7, 2}, {8, 2}, {9, 3}, {10, 3}};
  for (const PixelLayout layout :
       {PixelLayout::Rgb565, PixelLayout::Rgb555, PixelLayout::Xrgb8888}) {
    for (const bool additive : {false, true}) {
      for (const bool reversed : {false, true}) {
        SCOPED_TRACE(testing::Message() << int(layout) << additive << reversed);
        Screen screen(layout);
        Kit::DDImage image(&screen.display());
        MakeTarget(image, 12, 5, 0);
        const Color white(255, 255, 255, 255);
        const double x1 = reversed ? 10 : 0, y1 = reversed ? 3 : 0;
        const double x2 = reversed ? 0 : 10, y2 = reversed ? 0 : 3;
        if (additive)
          image.DrawLineAdditiveOnSurface(x1, y1, x2, y2, white);
        else
          image.DrawLineOnSurface(x1, y1, x2, y2, white);
        const std::vector<uint32_t> pixels = SurfacePixels(image.mSurface);
        EXPECT_EQ(expected, Plotted(pixels, 12));
        for (const auto& [x, y] : expected) {
          const uint32_t value = pixels[size_t(y) * 12 + x];
          // Plain white lines are checked against these per-layout values, while additive white on
          // a black target must reach full white.
          const uint32_t line = layout == PixelLayout::Rgb565   ? 0xF7DE
                                : layout == PixelLayout::Rgb555 ? 0x7BDE
                                                                : 0xFEFEFE;
          EXPECT_EQ(additive ? White(layout) : line, value);
        }
      }
    }
  }
}

TEST(SurfaceLine, TranslucentPlotsBlendWithTheSurface) {
  struct Case {
    PixelLayout layout;
    uint32_t before, after;
  };
  // Half blue over a grey.
  const Case cases[] = {
      {PixelLayout::Rgb565, 0x8410, 0x4217},
      {PixelLayout::Xrgb8888, 0x808080, 0x4040BF},
  };
  for (const Case& c : cases) {
    Screen screen(c.layout);
    Kit::DDImage image(&screen.display());
    MakeTarget(image, 4, 4, c.before);
    // The line from (0,0) to (3,3) covers only the diagonal. On the 4x4 target, diagonal cell i
    // sits at flat index i*4+i = i*5. Pixel 1, which is (1,0), must keep the grey.
    image.DrawLineOnSurface(0, 0, 3, 3, Color(0, 0, 255, 128));
    const std::vector<uint32_t> pixels = SurfacePixels(image.mSurface);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(c.after, pixels[size_t(i) * 5]) << i;
    EXPECT_EQ(c.before, pixels[1]);
  }
}

class SurfaceBlit : public ::testing::TestWithParam<PixelLayout> {};

// The 3x2 source lands at (2,1) in the 6x4 target. Its first row fills flat indices 8..10 and its
// second, fully see-through row maps onto row 2, which starts at index 12.
TEST_P(SurfaceBlit, OpaqueWhiteCopiesDisplayPixelsAndSeeThroughPixelsKeepTheSurface) {
  Screen screen(GetParam());
  const uint32_t argb[] = {0xFF102030, 0x00000000, 0xFFFFFFFF, //
                           0x00000000, 0x00000000, 0x00000000};
  Kit::MemoryImage source(&screen.host.app);
  source.SetBits(argb, 3, 2, true);
  Kit::DDImage image(&screen.display());
  MakeTarget(image, 6, 4, 0x0841);
  image.BlitOnSurface(&source, 2, 1, Rect(0, 0, 3, 2), Color::White);
  const uint32_t* display = source.GetDisplayPixels(&screen.display());
  // 16-bit surfaces hold only the low 16 bits, so the source's display pixel is masked before the
  // comparison. 32-bit compares whole.
  const uint32_t mask = GetParam() == PixelLayout::Xrgb8888 ? 0xFFFFFFFF : 0xFFFF;
  const std::vector<uint32_t> pixels = SurfacePixels(image.mSurface);
  EXPECT_EQ(display[0] & mask, pixels[6 + 2]);
  EXPECT_EQ(0x0841u, pixels[6 + 3]);
  EXPECT_EQ(display[2] & mask, pixels[6 + 4]);
  for (int x = 0; x < 6; ++x) EXPECT_EQ(0x0841u, pixels[12 + x]) << "a see-through row";
}

TEST_P(SurfaceBlit, MirroredRowsRunRightToLeft) {
  Screen screen(GetParam());
  const uint32_t argb[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
  Kit::MemoryImage source(&screen.host.app);
  source.SetBits(argb, 3, 1, true);
  Kit::DDImage image(&screen.display());
  MakeTarget(image, 14, 1, 0);
  // Source column 0 must land at the right end of the run, x 12, and column 2 at x 10. The zero
  // neighbours at 9 and 13 show that nothing is written outside the three columns.
  image.BlitMirroredOnSurface(&source, 10, 0, Rect(0, 0, 3, 1), Color::White);
  const uint32_t* display = source.GetDisplayPixels(&screen.display());
  const uint32_t mask = GetParam() == PixelLayout::Xrgb8888 ? 0xFFFFFFFF : 0xFFFF;
  const std::vector<uint32_t> pixels = SurfacePixels(image.mSurface);
  EXPECT_EQ(display[2] & mask, pixels[10]);
  EXPECT_EQ(display[1] & mask, pixels[11]);
  EXPECT_EQ(display[0] & mask, pixels[12]);
  EXPECT_EQ(0u, pixels[9]);
  EXPECT_EQ(0u, pixels[13]);
}

TEST_P(SurfaceBlit, AdditiveBlackChangesNothingAndWhiteSaturates) {
  Screen screen(GetParam());
  const uint32_t argb[] = {0xFF000000, 0x00000000, 0xFFFFFFFF};
  Kit::MemoryImage source(&screen.host.app);
  source.SetBits(argb, 3, 1, true);
  for (const bool mirrored : {false, true}) {
    Kit::DDImage image(&screen.display());
    // The raw 0x0421 starting value is used for every layout. The black source pixel and the
    // see-through middle pixel must both leave it unchanged, while white saturates its pixel to
    // full white.
    MakeTarget(image, 3, 1, 0x0421);
    if (mirrored)
      image.BlitMirroredAdditiveOnSurface(&source, 0, 0, Rect(0, 0, 3, 1), Color::White);
    else
      image.BlitAdditiveOnSurface(&source, 0, 0, Rect(0, 0, 3, 1), Color::White);
    const std::vector<uint32_t> pixels = SurfacePixels(image.mSurface);
    EXPECT_EQ(0x0421u, pixels[mirrored ? 2 : 0]);
    EXPECT_EQ(0x0421u, pixels[1]);
    EXPECT_EQ(White(GetParam()), pixels[mirrored ? 0 : 2]);
  }
}

TEST_P(SurfaceBlit, TranslucentSourcesBlendPerPixel) {
  Screen screen(GetParam());
  // Half-alpha white over white: the premultiplied source plus half of
  // each surface channel.
  const uint32_t argb[] = {0x80FFFFFF};
  Kit::MemoryImage source(&screen.host.app);
  source.SetBits(argb, 1, 1, true);
  Kit::DDImage image(&screen.display());
  MakeTarget(image, 1, 1, White(GetParam()));
  image.BlitOnSurface(&source, 0, 0, Rect(0, 0, 1, 1), Color::White);
  const uint32_t halfWhite = GetParam() == PixelLayout::Xrgb8888 ? 0x7F7F7F
                             : GetParam() == PixelLayout::Rgb565 ? 0x7BEF
                                                                 : 0x3DEF;
  const uint32_t mask = GetParam() == PixelLayout::Xrgb8888 ? 0xFFFFFFFF : 0xFFFF;
  const uint32_t p = source.GetDisplayPixels(&screen.display())[0];
  // The expected value is the source's display pixel added straight to the half-white value for
  // the layout, masked to the surface width.
  EXPECT_EQ((p + halfWhite) & mask, SurfacePixels(image.mSurface).at(0));
}

// Tinted run blits of opaque white, mirrored or not: a tint whose alpha is
// below 255 keeps part of the surface, an additive tint adds its own share of
// each channel.
TEST(SurfaceBlitTinted, TintsMixWithTheSurfacePerDepth) {
  struct Case {
    PixelLayout layout;
    Color tint;
    bool additive;
    uint32_t before, after;
  };
  // Worked case for 8888, not additive: red with alpha 128 over 0x808080 halves each surface
  // channel to 0x40 and adds the tint's red share 0x7F, giving 0xBF4040. For the additive 8888
  // case, red saturates at 0xFF, green 0x20 gains 0x7F to reach 0x9F, and blue stays 0x20.
  const Case cases[] = {
      {PixelLayout::Xrgb8888, Color(255, 0, 0, 128), false, 0x808080, 0xBF4040},
      {PixelLayout::Rgb565, Color(255, 0, 0, 128), false, 0x8410, 0xBA08},
      {PixelLayout::Xrgb8888, Color(255, 128, 0, 255), true, 0x202020, 0xFF9F20},
      {PixelLayout::Rgb565, Color(255, 128, 0, 255), true, 0x2104, 0xFCE4},
  };
  for (const Case& c : cases) {
    for (const bool mirrored : {false, true}) {
      SCOPED_TRACE(testing::Message() << int(c.layout) << " additive " << c.additive
                                      << " mirrored " << mirrored);
      Screen screen(c.layout);
      // The source is symmetric, so the mirrored and plain blits must give the same result: tinted
      // pixels at x 1 and 3 and the surface kept at x 0, 2 and 4.
      const uint32_t argb[] = {0xFFFFFFFF, 0x00000000, 0xFFFFFFFF};
      Kit::MemoryImage source(&screen.host.app);
      source.SetBits(argb, 3, 1, true);
      Kit::DDImage image(&screen.display());
      MakeTarget(image, 5, 1, c.before);
      const Rect all(0, 0, 3, 1);
      if (c.additive && mirrored)
        image.BlitMirroredAdditiveOnSurface(&source, 1, 0, all, c.tint);
      else if (c.additive)
        image.BlitAdditiveOnSurface(&source, 1, 0, all, c.tint);
      else if (mirrored)
        image.BlitMirroredOnSurface(&source, 1, 0, all, c.tint);
      else
        image.BlitOnSurface(&source, 1, 0, all, c.tint);
      const std::vector<uint32_t> pixels = SurfacePixels(image.mSurface);
      EXPECT_EQ((std::vector<uint32_t>{c.before, c.after, c.before, c.after, c.before}), pixels);
    }
  }
}

// Between two surface images the copy is the DirectDraw blitter's; a
// surface held locked for a frame is unlocked around it and locked again.
TEST_P(SurfaceBlit, SurfaceToSurfaceGoesThroughTheBlitterAroundTheFrameLock) {
  Screen screen(GetParam());
  const uint32_t argb[] = {0xFFFFFFFF, 0x00000000};
  Kit::DDImage source(&screen.display());
  source.SetBits(argb, 2, 1, true);
  ASSERT_TRUE(source.CreateSurface());
  Kit::DDImage image(&screen.display());
  MakeTarget(image, 4, 1, 0);
  // The target is held locked before the blit, giving a lock depth of 1. This is the state the
  // kernel has to release for the blitter and then restore.
  ASSERT_TRUE(image.LockSurface());
  // Recording is cleared and turned on only around the blit, so the call list holds just the calls
  // the blit itself makes.
  headless::record_ddraw_calls(true);
  headless::clear_ddraw_calls();
  image.BlitOnSurface(&source, 1, 0, Rect(0, 0, 2, 1), Color::White);
  headless::record_ddraw_calls(false);
  std::vector<std::string> methods;
  for (const auto& call : headless::ddraw_calls()) {
    methods.push_back(call.method);
    if (call.method == "Blt") {
      EXPECT_EQ(DD_OK, call.result);
      // DDBLT_WAIT | DDBLT_KEYSRC: the source has see-through pixels.
      EXPECT_NE(std::string::npos, call.arguments.find("0x1008000")) << call.arguments;
    }
  }
  // The exact order matters: Blt must run between an Unlock and a relock. Afterwards the lock
  // depth must be back to 1 and must be undone by the test.
  EXPECT_EQ((std::vector<std::string>{"Unlock", "Blt", "Lock"}), methods);
  EXPECT_EQ(1, image.mLockDepth);
  ASSERT_TRUE(image.UnlockSurface());
  const std::vector<uint32_t> pixels = SurfacePixels(image.mSurface);
  // Only target pixels 1 and 2 are checked. They receive the opaque white source pixel and the
  // keyed see-through one.
  EXPECT_EQ(White(GetParam()), pixels[1]);
  EXPECT_EQ(0u, pixels[2]) << "the key keeps the see-through pixel out";
}

TEST_P(SurfaceBlit, AFailedRelockAfterTheBlitterLeavesTheImageUnlocked) {
  Screen screen(GetParam());
  const uint32_t argb[] = {0xFFFFFFFF};
  Kit::DDImage source(&screen.display());
  source.SetBits(argb, 1, 1, true);
  ASSERT_TRUE(source.CreateSurface());
  Kit::DDImage image(&screen.display());
  MakeTarget(image, 2, 1, 0);
  ASSERT_TRUE(image.LockSurface());
  // The injected DDERR_SURFACEBUSY makes the relock after the blitter fail.
  faults::inject("ddraw.Lock", 1, uint32_t(DDERR_SURFACEBUSY));
  image.BlitOnSurface(&source, 0, 0, Rect(0, 0, 1, 1), Color::White);
  faults::clear();
  // After the failed relock the image must record that it holds no lock and must drop the old
  // surface address.
  EXPECT_EQ(0, image.mLockDepth);
  EXPECT_EQ(nullptr, image.mLockDescription.lpSurface);
  // The next kernel locks for itself instead of writing through the old address.
  image.FillRectOnSurface(Rect(1, 0, 1, 1), Color(255, 255, 255, 255));
  // The fill must lock and unlock for itself, ending at depth 0, and its white pixel must reach x
  // 1 of the surface.
  EXPECT_EQ(0, image.mLockDepth);
  EXPECT_NE(0u, SurfacePixels(image.mSurface).at(1));
}

// Each SurfaceBlit test runs once for every layout in this list.
INSTANTIATE_TEST_SUITE_P(Layouts, SurfaceBlit,
                         ::testing::Values(PixelLayout::Rgb565, PixelLayout::Rgb555,
                                           PixelLayout::Xrgb8888));

} // namespace
