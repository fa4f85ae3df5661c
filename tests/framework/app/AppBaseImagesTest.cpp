// Screenshots of the drawing surface and the report of every image.

#include <gtest/gtest.h>

#include "framework/app/AppBase.h"
#include "framework/app/StringUtils.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/TextureData.h"
#include "framework/imagelib/ImageLib.h"
#include "platform/ddraw.h"
#include "platform/headless/desktop_control.h"
#include "support/AppWithDisplay.h"
#include "support/DirectDraw.h"
#include "support/TempDir.h"

#include <algorithm>
#include <memory>

namespace {

using namespace platform::ddraw;
using platform::DD_OK;

// Only its address is used, as the window handle given to SetCooperativeLevel.
int gWindow;

// A display with a device and a 4 x 3 drawing surface in XRGB8888, each
// pixel a colour of its own.
class ScreenshotDisplay : public ::testing::Test {
protected:
  // inside makes the temporary folder current, so relative names such as _screenshots land in it;
  // the desktop mode is set before DirectDraw is created.
  ScreenshotDisplay() : inside(dir.path()) {
    platform::headless::set_desktop_mode(platform::desktop::mode_xrgb8888(640, 480, 60));
    const auto createEx = platform::proc_cast<DirectDrawCreateExProc>(
        platform::find_export(ddraw_exports(), "DirectDrawCreateEx"));
    DirectDraw7* dd7 = nullptr;
    EXPECT_EQ(DD_OK, createEx(nullptr, reinterpret_cast<void**>(&dd7), IID_IDirectDraw7, nullptr));
    // The older interface goes into mDD with a reference of its own, so the IDirectDraw7 reference
    // is released right after.
    EXPECT_EQ(DD_OK,
              dd7->QueryInterface(IID_IDirectDraw, reinterpret_cast<void**>(&display().mDD)));
    dd7->Release();
    EXPECT_EQ(DD_OK, display().mDD->SetCooperativeLevel(&gWindow, DDSCL_NORMAL));
    const DDPIXELFORMAT format = testsupport::xrgb8888();
    DDSURFACEDESC2 desc = testsupport::offscreen(4, 3, &format);
    EXPECT_EQ(DD_OK, display().CreateSurface(&desc, &display().mDrawSurface, nullptr));
    DirectDrawSurface7* view = nullptr;
    EXPECT_EQ(DD_OK, display().mDrawSurface->QueryInterface(IID_IDirectDrawSurface7,
                                                            reinterpret_cast<void**>(&view)));
    // Pixel (x, y) gets 0x102030 times its row-major index plus one: (1, 2) has index 9, so
    // 0x102030 * 10 = 0xA141E0; the largest, index 11, is 0xC18240 and still fits in 24 bits.
    testsupport::fill(view, [](int x, int y) { return uint32_t(0x102030 * (y * 4 + x + 1)); });
    // Only the view's reference is dropped; mDrawSurface keeps its own.
    view->Release();
  }
  ~ScreenshotDisplay() override {
    // Released in the fixture body, before host and its display are destroyed.
    display().mDrawSurface->Release();
    display().mDrawSurface = nullptr;
    platform::headless::reset_desktop_mode();
  }

  Kit::DDInterface& display() { return host.display(); }

  // The file holds the drawing surface's 4 x 3 pixels.
  static void ExpectTheSurfaceIn(const std::string& file) {
    // The surface has no alpha, so every saved pixel is expected to be opaque, with the fill's
    // colour in the low 24 bits.
    const auto shot = ImageLib::LoadImage(file, false);
    ASSERT_NE(nullptr, shot) << file;
    ASSERT_EQ(4, shot->mWidth);
    ASSERT_EQ(3, shot->mHeight);
    for (int i = 0; i < 12; ++i)
      EXPECT_EQ(0xFF000000u | uint32_t(0x102030 * (i + 1)), shot->mBits[i]) << i;
  }

  // The order matters: inside needs dir's path, and host is built only after the current folder
  // has changed.
  testsupport::TempDir dir;
  testsupport::ScopedCurrentDir inside;
  testsupport::AppWithDisplay host;
  Kit::AppBase& app = host.app;
};

TEST_F(ScreenshotDisplay, NextNumberAfterTheHighestAndThePixelsOfTheSurface) {
  const struct {
    std::vector<const char*> present;
    const char* written;
  } cases[] = {
      {{}, "image1.png"},
      {{"image1.png", "image7.png", "other9.png", "image12.jpg"}, "image8.png"},
      {{"Image3.PNG"}, "image1.png"}, // the name is read as written
  };
  // The number is one past the highest image<N>.png, with gaps left unfilled; other9.png and
  // image12.jpg do not count, and neither does Image3.PNG.
  for (const auto& c : cases) {
    // Each case starts from its own listed files, not from the shot of the case before.
    Kit::DeleteTree("_screenshots");
    for (const char* name : c.present) dir.write(std::string("_screenshots/") + name, "x");
    // A value other than 0, so that the reset can be seen.
    app.mUpdateFTimeAcc = 50;
    app.TakeScreenshot();
    EXPECT_EQ(0.0, app.mUpdateFTimeAcc); // the frame timing restarts
    ExpectTheSurfaceIn("_screenshots/" + std::string(c.written));
  }
}

// Drawing through the 3D renderer, the surface is the renderer's while it is
// attached to the display: the screenshot still reads its pixels, and the
// display has it back afterwards.
TEST_F(ScreenshotDisplay, ThePixelsOfA3DDrawingSurface) {
  display().mIs3D = true;
  auto* surface = display().mDrawSurface;
  app.TakeScreenshot();
  display().mIs3D = false;
  // The display gets back the very same surface object.
  EXPECT_EQ(surface, display().mDrawSurface);
  ExpectTheSurfaceIn("_screenshots/image1.png");
}

TEST_F(ScreenshotDisplay, NothingWithoutADrawingSurface) {
  display().mDrawSurface->Release();
  display().mDrawSurface = nullptr;
  app.TakeScreenshot();
  EXPECT_FALSE(dir.exists("_screenshots"));
  DDSURFACEDESC2 desc = testsupport::offscreen(1, 1);
  // A 1 x 1 surface is made again so that the fixture's destructor has one to release.
  display().CreateSurface(&desc, &display().mDrawSurface, nullptr);
}

// An unwritable folder is told in the debug output; the run goes on.
TEST_F(ScreenshotDisplay, AFileInPlaceOfTheFolderIsSurvived) {
  dir.write("_screenshots", "not a folder");
  app.TakeScreenshot();
  // The blocking file is left untouched.
  EXPECT_EQ("not a folder", dir.read("_screenshots"));
}

TEST(AppBaseDumpImages, ReportListsTheImagesLargestFirstWithTotals) {
  testsupport::TempDir dir;
  testsupport::ScopedCurrentDir inside(dir.path());
  testsupport::AppWithDisplay host;
  Kit::AppBase& app = host.app;
  // The byte counts are 4 per pixel: the 2 x 2 image is 16 bytes and the 100 x 10 one 4,000 bytes.
  auto small = std::make_unique<Kit::MemoryImage>(&app);
  small->Create(2, 2);
  // The alpha of 0x80 makes this image both HasAlpha and HasTrans; the all-opaque large image
  // shows neither.
  small->GetBits()[0] = 0x80FF0000; // translucent
  small->BitsChanged();
  small->UpdateTransparency();
  auto large = std::make_unique<Kit::MemoryImage>(&app);
  large->Create(100, 10);
  std::fill(large->GetBits(), large->GetBits() + 1000, 0xFF000000u); // opaque
  large->BitsChanged();
  large->UpdateTransparency();
  large->mVolatile = true;
  auto palette = std::make_unique<Kit::MemoryImage>(&app);
  palette->Create(10, 10);
  palette->GetBits();
  // The palette image's 1,124 bytes are 100 one-byte indices plus a 256-entry palette at 4 bytes
  // each.
  ASSERT_TRUE(palette->ConvertToPalette());
  // A leftover file in _dump, to show that the report clears the folder first.
  dir.write("_dump/stale.txt", "old report");

  app.DumpImages();
  EXPECT_FALSE(dir.exists("_dump/stale.txt"));
  const std::string html = dir.read("_dump/imagelist.html");
  // Position 0 means the report starts with this header.
  ASSERT_EQ(0u, html.find("<HTML><BODY BGCOLOR=EEEEFF><CENTER><FONT SIZE=+2><B>"));
  // Total is 4,000 + 1,124 + 16 = 5,140 bytes, printed with thousands separators.
  const std::size_t totalAt = html.find(
      "</B></FONT><BR>\nTotal Image Allocation: 5,140 bytes<BR>\n"
      "<TABLE BORDER=1 CELLSPACING=0 CELLPADDING=4>\n<TR>\n");
  ASSERT_NE(std::string::npos, totalAt) << html;
  const std::string rows = html.substr(totalAt);
  // Rows are numbered in sorted order, so the largest image is img0000 and thumb0000.
  const std::string largeRow =
      "<TD><A HREF=img0000.png><IMG SRC=thumb0000.jpg WIDTH=64 HEIGHT=64></A></TD>\n"
      "<TD ALIGN=RIGHT>100 x 10<BR>4,000 bytes</TD>\n<TD>mBits<BR>4,000</TD>\n<TD>&nbsp;</TD>\n"
      "<TD>&nbsp;</TD>\n<TD>&nbsp;</TD>\n<TD>Volatile</TD>\n<TD>&nbsp;</TD>\n<TD>&nbsp;</TD>\n"
      "<TD>&nbsp;</TD>\n<TD>&nbsp;</TD>\n<TD>&nbsp;</TD>\n<TD>&nbsp;</TD>\n</TR>\n";
  EXPECT_NE(std::string::npos, rows.find(largeRow)) << rows;
  EXPECT_NE(std::string::npos,
            rows.find("<TD ALIGN=RIGHT>10 x 10<BR>1,124 bytes</TD>\n<TD>&nbsp;</TD>\n"
                      "<TD>Palletized<BR>1,124</TD>"))
      << rows;
  EXPECT_NE(std::string::npos, rows.find("<TD ALIGN=RIGHT>2 x 2<BR>16 bytes</TD>\n"
                                         "<TD>mBits<BR>16</TD>"))
      << rows;
  EXPECT_NE(std::string::npos, rows.find("<TD>HasAlpha</TD>\n<TD>HasTrans</TD>")) << rows;
  EXPECT_LT(rows.find("100 x 10"), rows.find("10 x 10<BR>"));
  EXPECT_LT(rows.find("10 x 10<BR>"), rows.find("2 x 2"));
  // After the total come the columns for mBits (4,000 + 16 = 4,016), palette 1,124 and then
  // textures, all zero here.
  EXPECT_NE(std::string::npos,
            rows.find("<TR><TD>Totals</TD>\n<TD>5,140</TD>\n<TD>4,016</TD>\n<TD>1,124</TD>\n"
                      "<TD>0</TD>\n<TD>0</TD>\n<TD>&nbsp;</TD>\n<TD>&nbsp;</TD>\n<TD>&nbsp;</TD>\n"
                      "<TD>&nbsp;</TD>\n<TD>0</TD>\n<TD>0</TD>\n<TD>0</TD>\n</TR>\n"
                      "</TABLE></CENTER></BODY></HTML>"))
      << rows;
  for (const char* file : {"_dump/img0000.png", "_dump/thumb0000.jpg", "_dump/img0002.png"})
    EXPECT_TRUE(dir.exists(file)) << file;
  // Even the 2 x 2 image, third in order, gets a 64 x 64 thumbnail.
  const auto thumb = ImageLib::LoadImage("_dump/thumb0002.jpg", false);
  ASSERT_NE(nullptr, thumb);
  EXPECT_EQ(64, thumb->mWidth);
  EXPECT_EQ(64, thumb->mHeight);
}

// The renderer's textures of an image count in its total and in a column of
// their own, named by their format.
TEST(AppBaseDumpImages, TexturesHaveTheirColumn) {
  testsupport::TempDir dir;
  testsupport::ScopedCurrentDir inside(dir.path());
  testsupport::AppWithDisplay host;
  Kit::AppBase& app = host.app;
  const struct {
    int32_t format;
    int32_t bytes;
    const char* cell;
  } cases[] = {{Kit::TEXTURE_FORMAT_A8R8G8B8, 16384, "<TD>Texture<BR>A8R8G8B8<BR>16,384</TD>"},
               {Kit::TEXTURE_FORMAT_A4R4G4B4, 8192, "<TD>Texture<BR>A4R4G4B4<BR>8,192</TD>"},
               {Kit::TEXTURE_FORMAT_R5G6B5, 2048, "<TD>Texture<BR>R5G6B5<BR>2,048</TD>"},
               {Kit::TEXTURE_FORMAT_PALETTE8, 5120, "<TD>Texture<BR>Palette8<BR>5,120</TD>"}};
  std::vector<std::unique_ptr<Kit::MemoryImage>> images;
  for (const auto& c : cases) {
    // Each image has 4 bytes of bits, so a row's total is 4 plus its texture bytes: 16,384 + 4 =
    // 16,388.
    images.push_back(std::make_unique<Kit::MemoryImage>(&app));
    images.back()->Create(1, 1);
    images.back()->GetBits();
    // TextureData is made with new.
    images.back()->mTextureData = new Kit::TextureData(); // the renderer's, freed with the image
    images.back()->mTextureData->mPixelFormat = c.format;
    images.back()->mTextureData->mTexMemSize = c.bytes;
  }
  app.DumpImages();
  const std::string html = dir.read("_dump/imagelist.html");
  for (const auto& c : cases) EXPECT_NE(std::string::npos, html.find(c.cell)) << c.cell;
  // Largest first, the textures counted in.
  EXPECT_LT(html.find("1 x 1<BR>16,388 bytes"), html.find("1 x 1<BR>8,196 bytes"));
  // The bits total 4 x 4 = 16, and the textures 16,384 + 8,192 + 2,048 + 5,120 = 31,744, for a
  // total of 31,760.
  EXPECT_NE(std::string::npos,
            html.find("<TR><TD>Totals</TD>\n<TD>31,760</TD>\n<TD>16</TD>\n<TD>0</TD>\n"
                      "<TD>0</TD>\n<TD>31,744</TD>\n"))
      << html;
}

} // namespace
