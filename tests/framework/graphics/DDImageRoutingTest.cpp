// Which way a surface image's drawing goes: into its surface, into its ARGB
// bits, or to the 3D renderer when it is the display's draw surface.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/Matrix3.h"
#include "framework/graphics/Rect.h"
#include "framework/raster/TriangleFillerTable.h"
#include "platform/headless/ddraw_control.h"
#include "platform/headless/desktop_control.h"
#include "platform/headless/faults.h"
#include "support/AppWithDisplay.h"
#include "support/DirectDraw.h"

namespace {

using namespace platform;
using namespace platform::ddraw;
using Kit::Color;
using Kit::DrawMode;
using Kit::Rect;
using testsupport::PixelLayout;

// Tests decide, for a Kit::DDImage, whether each drawing call lands in its DirectDraw surface, in
// its ARGB memory bits, or with the 3D renderer. Screen sets a headless desktop mode, creates the
// DirectDraw 7 and older interfaces, a primary surface and saturation tables, then swaps the
// display's renderer for a RecordingRenderer that only names the calls it gets. TestWindow gives
// the fixed window handle for the cooperative level. Outcomes are read through WayTaken from
// mSurface, mBits and mChangeCount, from renderer->calls, or from pixels read back. Screen's
// destructor clears pending faults and restores the desktop mode for the next test.
HWND TestWindow() {
  static int window;
  return &window;
}

// Names the renderer operations it is handed.
class RecordingRenderer : public Kit::D3DInterface {
public:
  void FillPolygon(const Kit::Point*, int32_t, const Rect*, const Color&, DrawMode, int32_t,
                   int32_t) override {
    calls.push_back("FillPolygon");
  }
  void FillRect(const Rect&, const Color&, DrawMode) override { calls.push_back("FillRect"); }
  void DrawLine(double, double, double, double, const Color&, DrawMode) override {
    calls.push_back("DrawLine");
  }
  // The linear flag is kept in the recorded name, so a bilinear blit is told apart from a plain
  // one.
  void Blit(Kit::Image*, float, float, const Rect&, const Color&, DrawMode, bool linear) override {
    calls.push_back(linear ? "Blit linear" : "Blit");
  }
  void BlitAtFloat(Kit::Image*, float, float, const Rect&, const Rect&, const Color&,
                   DrawMode) override {
    calls.push_back("BlitAtFloat");
  }

  // Every call in arrival order, so tests can compare whole lists.
  std::vector<std::string> calls;
};

// A display with a working DirectDraw object and primary surface, whose renderer only records.
class Screen {
public:
  // The host's layout follows only the bit depth: 32 gives Xrgb8888, and anything else gives
  // Rgb565, including the BGR565 mode used below.
  explicit Screen(desktop::Mode mode = desktop::mode_rgb565(640, 480, 60))
      : host(mode.bits_per_pixel == 32 ? PixelLayout::Xrgb8888 : PixelLayout::Rgb565) {
    headless::set_desktop_mode(mode);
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
    // The display's previous renderer is deleted and the recorder put in its place; renderer keeps
    // a pointer for reading the calls.
    delete d.mD3DInterface;
    d.mD3DInterface = renderer = new RecordingRenderer();
  }
  // Undoes what a test may have changed: pending injected faults and the desktop mode.
  ~Screen() {
    faults::clear();
    headless::reset_desktop_mode();
  }

  Kit::DDInterface& display() { return host.display(); }

  testsupport::AppWithDisplay host;
  RecordingRenderer* renderer;
};

enum class Way { Surface, Bits, Nothing };

// Surface means a surface and no memory copy; Bits means no surface and a moved count. The surface
// check comes first, and an image holding both a surface and bits counts as Nothing.
Way WayTaken(const Kit::DDImage& image, uint32_t changesBefore) {
  if (image.mSurface != nullptr && image.mBits == nullptr) return Way::Surface;
  if (image.mSurface == nullptr && image.mChangeCount != int32_t(changesBefore)) return Way::Bits;
  return Way::Nothing;
}

TEST(DDImageRouting, PixelsWithAlphaDrawInMemoryAndOpaqueImagesInTheirSurface) {
  struct Case {
    const char* name;
    uint32_t second; // the image's second pixel; the first is opaque
    bool keyFromFirstPixel, forceBits, is3D;
    DrawMode mode;
    Way fill, blit;
  };
  // DrawMode(2) draws nothing here, for fill and blit alike, while every other row draws
  // somewhere.
  const Case cases[] = {
      {"opaque", 0xFF00FF00, false, false, false, DrawMode::Normal, Way::Surface, Way::Surface},
      {"opaque additive", 0xFF00FF00, false, false, false, DrawMode::Additive, Way::Surface,
       Way::Surface},
      {"translucent", 0x8000FF00, false, false, false, DrawMode::Normal, Way::Bits, Way::Bits},
      {"see-through", 0x00000000, false, false, false, DrawMode::Normal, Way::Bits, Way::Bits},
      {"see-through keyed by first pixel", 0x00000000, true, false, false, DrawMode::Normal,
       Way::Surface, Way::Surface},
      {"forced", 0xFF00FF00, false, true, false, DrawMode::Normal, Way::Bits, Way::Bits},
      {"3D on elsewhere", 0xFF00FF00, false, false, true, DrawMode::Normal, Way::Bits, Way::Bits},
      {"unknown mode", 0xFF00FF00, false, false, false, DrawMode(2), Way::Nothing, Way::Nothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    screen.display().mIs3D = c.is3D;
    const uint32_t sourcePixels[] = {0xFFFFFFFF};
    Kit::MemoryImage source(&screen.host.app);
    source.SetBits(sourcePixels, 1, 1, true);
    for (const bool blit : {false, true}) {
      // A fresh 2 x 1 image for each call; its first pixel is opaque, and the case's second pixel
      // decides the way.
      const uint32_t pixels[] = {0xFF102030, c.second};
      Kit::DDImage image(&screen.display());
      image.mKeyFromFirstPixel = c.keyFromFirstPixel;
      image.mForceBitsDrawing = c.forceBits;
      image.SetBits(pixels, 2, 1, true);
      // Taken after SetBits, so only the draw itself can move it.
      const uint32_t changes = uint32_t(image.mChangeCount);
      if (blit)
        image.Blit(&source, 0, 0, Rect(0, 0, 1, 1), Color::White, c.mode);
      else
        image.FillRect(Rect(0, 0, 1, 1), Color(255, 0, 0, 255), c.mode);
      EXPECT_EQ(blit ? c.blit : c.fill, WayTaken(image, changes)) << (blit ? "blit" : "fill");
      // This image is not the draw surface, so the renderer gets nothing even with 3D on.
      EXPECT_TRUE(screen.renderer->calls.empty());
    }
  }
}

TEST(DDImageRouting, APointLineIsAOnePixelFill) {
  Screen screen;
  std::vector<uint32_t> black(8 * 6, 0xFF000000);
  Kit::DDImage image(&screen.display());
  image.SetBits(black.data(), 8, 6, true);
  // Both ends sit at (5.7, 3.2); the line becomes the one pixel (5, 3), index 3 · 8 + 5 = 29.
  image.DrawLine(5.7, 3.2, 5.7, 3.2, Color(255, 255, 255, 255), DrawMode::Normal);
  // White went through the 565 surface: red and blue read back 31 << 3 = 0xF8, and green 63 << 2 =
  // 0xFC.
  const uint32_t* back = image.GetBits();
  for (int32_t i = 0; i < 8 * 6; ++i)
    EXPECT_EQ(i == 3 * 8 + 5 ? 0xFFF8FCF8u : 0xFF000000u, back[i]) << i;
}

// Without a surface to draw on the image keeps its memory copy.
TEST(DDImageRouting, ASurfaceThatCannotBeMadeLosesNothing) {
  Screen screen;
  const uint32_t pixels[] = {0xFF102030, 0xFF405060};
  Kit::DDImage image(&screen.display());
  image.SetBits(pixels, 2, 1, true);
  // The next CreateSurface fails once with DDERR_OUTOFMEMORY, so FillRect has no surface to draw
  // into.
  faults::inject("ddraw.CreateSurface", 1, uint32_t(DDERR_OUTOFMEMORY));
  image.FillRect(Rect(0, 0, 1, 1), Color(255, 255, 255, 255), DrawMode::Normal);
  EXPECT_EQ(nullptr, image.mSurface);
  ASSERT_NE(nullptr, image.mBits);
  // Pixel 1, outside the fill rect, keeps its value.
  EXPECT_EQ(0xFF405060u, image.mBits[1]);
}

TEST(DDImageRouting, TheDrawSurfaceGoesToTheRendererWhile3DIsOn) {
  Screen screen;
  Kit::DDInterface& display = screen.display();
  DDSURFACEDESC2 desc = testsupport::offscreen(16, 8);
  ASSERT_EQ(DD_OK, display.CreateSurface(&desc, &display.mDrawSurface, nullptr));
  Kit::DDImage screenImage(&display);
  // screenImage wraps the display's draw surface, the one that goes to the renderer while mIs3D is
  // on.
  screenImage.AttachSurface(display.mDrawSurface);
  display.mIs3D = true;

  // While 3D is on, locking and unlocking the draw surface both fail and leave no lock count.
  EXPECT_FALSE(screenImage.LockSurface());
  EXPECT_FALSE(screenImage.UnlockSurface());
  EXPECT_EQ(0, screenImage.mLockDepth);

  const uint32_t opaque[] = {0xFFFFFFFF, 0xFF000000};
  Kit::DDImage sprite(&display);
  sprite.SetBits(opaque, 2, 1, true);
  // sprite is opaque 2 x 1, white then black, with its own surface; glass is one half-alpha pixel
  // in memory only.
  ASSERT_TRUE(sprite.CreateSurface());
  const uint32_t translucent[] = {0x80FFFFFF};
  Kit::MemoryImage glass(&screen.host.app);
  glass.SetBits(translucent, 1, 1, true);

  Kit::Point triangle[] = {{0, 0}, {4, 0}, {0, 4}};
  EXPECT_TRUE(screenImage.TryFillPolygon(triangle, 3, Rect(0, 0, 16, 8), Color::White,
                                         DrawMode::Normal, 0, 0, false));
  screenImage.FillRect(Rect(0, 0, 2, 2), Color::White, DrawMode::Normal);
  screenImage.DrawLine(0, 0, 5, 5, Color::White, DrawMode::Normal);
  // DirectDraw calls are recorded for the first blit only, and it yields the single Blt checked
  // below.
  headless::record_ddraw_calls(true);
  headless::clear_ddraw_calls();
  screenImage.Blit(&sprite, 3, 2, Rect(0, 0, 2, 1), Color::White, DrawMode::Normal);
  headless::record_ddraw_calls(false);
  screenImage.Blit(&sprite, 3, 2, Rect(0, 0, 2, 1), Color(255, 0, 0, 255), DrawMode::Normal);
  screenImage.Blit(&glass, 3, 2, Rect(0, 0, 1, 1), Color::White, DrawMode::Normal);
  screenImage.BlitAtFloat(&glass, 3.5f, 2.5f, Rect(0, 0, 1, 1), Rect(0, 0, 16, 8), Color::White,
                          DrawMode::Normal);
  screenImage.BlitAtFloat(&sprite, 15.5f, 2.5f, Rect(0, 0, 2, 1), Rect(0, 0, 16, 8), Color::White,
                          DrawMode::Normal);
  screenImage.BlitAtFloat(&sprite, 20.0f, 2.5f, Rect(0, 0, 2, 1), Rect(0, 0, 16, 8), Color::White,
                          DrawMode::Normal);

  // Seven renderer records for the nine drawing calls above.
  EXPECT_EQ((std::vector<std::string>{"FillPolygon", "FillRect", "DrawLine", "Blit", "Blit",
                                      "Blit linear", "BlitAtFloat"}),
            screen.renderer->calls);
  std::vector<std::string> blts;
  for (const auto& call : headless::ddraw_calls())
    if (call.method == "Blt") blts.push_back(call.arguments);
  ASSERT_EQ(1u, blts.size()) << "an opaque surface image is copied by the blitter";
  // 0x1000000 is DDBLT_WAIT alone; a source key would add DDBLT_KEYSRC, 0x8000.
  EXPECT_NE(std::string::npos, blts[0].find(", 0x1000000")) << "no key: " << blts[0];
  DirectDrawSurface7* view = nullptr;
  // read_pixels takes the surface-7 interface, and the extra reference is released straight after.
  ASSERT_EQ(DD_OK, display.mDrawSurface->QueryInterface(IID_IDirectDrawSurface7,
                                                        reinterpret_cast<void**>(&view)));
  const std::vector<uint32_t> drawn = testsupport::read_pixels(view);
  view->Release();
  // The blitter copied the sprite in 565: white at (3, 2) and its black pixel at (4, 2).
  EXPECT_EQ(0xFFFFu, drawn.at(2 * 16 + 3));
  EXPECT_EQ(0x0000u, drawn.at(2 * 16 + 4));
}

// The rasterizer has fillers for 565 and 555 only; another 16-bit layout
// draws nothing rather than misreading the pixels.
TEST(DDImageRouting, MatrixAndTriangleBlitsNeedALayoutTheRasterizerKnows) {
  struct Case {
    const char* name;
    desktop::Mode mode;
    bool drawn;
  };
  // In the BGR565 mode the red and blue masks swap places, with red in the low five bits and blue
  // in the top five.
  const Case cases[] = {
      {"RGB565", desktop::mode_rgb565(640, 480, 60), true},
      {"BGR565", desktop::Mode{640, 480, 16, 0x001F, 0x07E0, 0xF800, 60}, false},
  };
  // The filler table is set up once, before any triangle or matrix blit.
  Kit::InitTriangleFillerTable();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen(c.mode);
    const uint32_t white[] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    Kit::MemoryImage source(&screen.host.app);
    source.SetBits(white, 2, 2, true);
    Kit::Matrix3 identity;
    identity.LoadIdentity();
    // One triangle with corners (0, 0), (2, 0) and (0, 2).
    const Kit::TriangleVertex triangles[1][3] = {
        {{0, 0, 0, 0, 0}, {2, 0, 1, 0, 0}, {0, 2, 0, 1, 0}}};
    for (const bool useTriangles : {false, true}) {
      std::vector<uint32_t> black(4 * 4, 0xFF000000);
      Kit::DDImage image(&screen.display());
      image.SetBits(black.data(), 4, 4, true);
      if (useTriangles)
        image.BlitTriangles(&source, &triangles[0][0], 1, Rect(0, 0, 4, 4), Color::White,
                            DrawMode::Normal, 1, 1, false);
      else
        image.BlitMatrix(&source, 2, 2, identity, Rect(0, 0, 4, 4), Color::White, DrawMode::Normal,
                         Rect(0, 0, 2, 2), false);
      // Both blits release their lock and leave the image with a surface.
      EXPECT_EQ(0, image.mLockDepth);
      ASSERT_NE(nullptr, image.mSurface);
      DirectDrawSurface7* view = nullptr;
      ASSERT_EQ(DD_OK, image.mSurface->QueryInterface(IID_IDirectDrawSurface7,
                                                      reinterpret_cast<void**>(&view)));
      const std::vector<uint32_t> pixels = testsupport::read_pixels(view);
      view->Release();
      int lit = 0;
      for (const uint32_t p : pixels) lit += p != 0;
      // RGB565 must light some pixel, and BGR565 must light none.
      EXPECT_EQ(c.drawn, lit > 0) << (useTriangles ? "triangles" : "matrix");
    }
  }
}

} // namespace
