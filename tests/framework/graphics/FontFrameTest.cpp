// One frame with both kinds of text, drawn into the display's screen image and
// presented: image-font text with an outline layer under its body, from a
// glyph PNG of opaque and transparent pixels, and a line of a system font.
// On the screen, the image-font text must equal what the glyph rects compose
// and the system-font text must stay in its cell.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/app/StringUtils.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/FontData.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageFont.h"
#include "framework/graphics/SysFont.h"
#include "framework/imagelib/ImageLib.h"
#include "platform/desktop.h"
#include "platform/headless/screen.h"
#include "support/DisplayWindow.h"
#include "support/TempDir.h"

namespace {

// Two glyphs of 5 x 7, '#' opaque white, '.' transparent.
const char* const kGlyphRows[7] = {
    ".###.####.", "#...##...#", "#...#####.", "#####....#",
    "#...##...#", "#...##...#", "#...#####.",
};
constexpr int32_t kGlyphWidth = 10, kGlyphHeight = 7;

bool Opaque(int32_t x, int32_t y) { return kGlyphRows[y][x] == '#'; }

void WritePng(const std::string& path, const uint32_t* pixels, int32_t width, int32_t height) {
  ImageLib::Image raster;
  raster.mWidth = width;
  raster.mHeight = height;
  raster.mBits = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * width * height));
  std::memcpy(raster.mBits, pixels, sizeof(uint32_t) * width * height);
  ASSERT_TRUE(ImageLib::WritePng(path, raster));
}

TEST(FontFrame, ImageFontAndSystemFontTextInOneFrame) {
  constexpr int32_t kWidth = 96, kHeight = 40;
  testsupport::TempDir dir;
  testsupport::DisplayWindow window(platform::desktop::mode_xrgb8888(320, 240, 60), 20, 10,
                                    kWidth, kHeight);
  Kit::DDInterface& display = window.display();
  ASSERT_EQ(0, display.Init(window.handle, true));

  // The glyph picture, written and read back as the application loads images.
  std::vector<uint32_t> glyphs;
  for (int32_t y = 0; y < kGlyphHeight; ++y)
    for (int32_t x = 0; x < kGlyphWidth; ++x) glyphs.push_back(Opaque(x, y) ? 0xFFFFFFFF : 0);
  dir.write("font/.keep", "");
  const std::string glyphFile = dir.file("font/glyphs.png");
  WritePng(glyphFile, glyphs.data(), kGlyphWidth, kGlyphHeight);
  std::unique_ptr<ImageLib::Image> raster = ImageLib::LoadImage(glyphFile, true);
  ASSERT_NE(nullptr, raster);
  auto* glyphImage = new Kit::DDImage(&display);
  glyphImage->SetBits(raster->mBits, raster->mWidth, raster->mHeight, true);
  window.app.mSharedImageMap[{glyphFile, ""}].mImage = glyphImage;
  // Shared images go before the display, even when the test stops early.
  struct ReleaseImages {
    Kit::AppBase& app;
    ~ReleaseImages() {
      for (auto& record : app.mSharedImageMap) delete record.second.mImage;
      app.mSharedImageMap.clear();
    }
  } releaseImages{window.app};

  dir.write("font/font.txt",
            "# a black outline one pixel down and right, drawn under the body\n"
            "SetDefaultPointSize 10;\n"
            "CreateLayer Outline;\n"
            "LayerSetImage Outline glyphs.png;\n"
            "LayerSetAscent Outline 7;\n"
            "Define Chars (A, B);\n"
            "LayerSetImageMap Outline Chars ((0, 0, 5, 7), (5, 0, 5, 7));\n"
            "LayerSetCharWidths Outline Chars (6, 6);\n"
            "LayerSetColorMult Outline (0, 0, 0, 1);\n"
            "LayerSetOffset Outline (1, 1);\n"
            "LayerSetBaseOrder Outline -1;\n"
            "CreateLayerFrom Body Outline;\n"
            "LayerSetColorMult Body (1, 1, 1, 1);\n"
            "LayerSetOffset Body (0, 0);\n"
            "LayerSetBaseOrder Body 0;\n");
  auto imageFont = std::make_unique<Kit::ImageFont>(&window.app, dir.file("font/font.txt"));
  ASSERT_TRUE(imageFont->mFontData->mInitialized) << imageFont->mFontData->mError;
  Kit::SysFont sysFont(&window.app, "Tahoma", 9);

  // The frame, the screen image locked once around its drawing as the widget
  // manager does.
  constexpr uint32_t kGrey = 0xFF808080;
  const std::string text = "ABBA";
  const int32_t textX = 10, baseline = 12;
  const int32_t sysX = 4, sysBaseline = 32;
  const std::string line = "Sys & 1251 \xc6";
  Kit::DDImage* screen = display.GetScreenImage();
  ASSERT_NE(nullptr, screen);
  ASSERT_TRUE(screen->LockSurface());
  {
    Kit::Graphics g(screen);
    g.SetColor(Kit::Color(kGrey));
    g.FillRect(0, 0, kWidth, kHeight);
    g.SetColor(Kit::Color::White);
    g.SetFont(imageFont.get());
    g.DrawString(text, textX, baseline);
    g.SetFont(&sysFont);
    g.DrawString(line, sysX, sysBaseline);
  }
  EXPECT_EQ(1, screen->mLockDepth);
  ASSERT_TRUE(screen->UnlockSurface());
  ASSERT_TRUE(display.Redraw(nullptr));

  // What the screen shows goes through a PNG, as a screenshot would.
  const platform::ddraw::ScreenCapture capture =
      platform::headless::read_screen(platform::headless::ScreenPart::client_area, window.handle);
  ASSERT_EQ(kWidth, capture.width);
  ASSERT_EQ(kHeight, capture.height);
  std::vector<uint32_t> captured;
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x) captured.push_back(capture.argb(x, y));
  WritePng(dir.file("frame.png"), captured.data(), kWidth, kHeight);
  std::unique_ptr<ImageLib::Image> shown = ImageLib::ReadPng(dir.file("frame.png"));
  ASSERT_NE(nullptr, shown);
  ASSERT_EQ(kWidth, shown->mWidth);
  auto pixel = [&](int32_t x, int32_t y) { return shown->mBits[y * kWidth + x] | 0xFF000000u; };
  // The fill kernel may lose a step of each channel.
  const uint32_t background = pixel(0, 0);
  for (int shift = 0; shift < 24; shift += 8)
    EXPECT_NEAR(0x80, int(background >> shift & 0xFF), 1);

  // The reference: each character's glyph rect from its pen position, the
  // outline (black, one pixel down and right) first, the white body over it.
  std::vector<uint32_t> reference(kWidth * 16, background);
  const struct {
    int32_t dx, dy;
    uint32_t colour;
  } layers[] = {{1, 1, 0xFF000000}, {0, 0, 0xFFFFFFFF}};
  for (const auto& layer : layers)
    for (std::size_t i = 0; i < text.size(); ++i) {
      const int32_t glyphX = text[i] == 'A' ? 0 : 5;
      const int32_t left = textX + 6 * static_cast<int32_t>(i) + layer.dx;
      const int32_t top = baseline - 7 + layer.dy;
      for (int32_t y = 0; y < kGlyphHeight; ++y)
        for (int32_t x = 0; x < 5; ++x)
          if (Opaque(glyphX + x, y)) reference[(top + y) * kWidth + left + x] = layer.colour;
    }
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < kWidth; ++x)
      ASSERT_EQ(reference[y * kWidth + x], pixel(x, y)) << x << "," << y;

  // The system-font line: inside the cell its placement gives, and there.
  const int32_t cellTop = sysBaseline - sysFont.GetAscent() + 1;
  const int32_t cellRight = sysX + sysFont.StringWidth(line);
  ASSERT_GE(cellTop, 16);
  int32_t lit = 0;
  for (int32_t y = 16; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x) {
      if (pixel(x, y) == background) continue;
      ++lit;
      EXPECT_TRUE(x >= sysX && x < cellRight && y >= cellTop &&
                  y < cellTop + sysFont.GetHeight())
          << x << "," << y;
    }
  EXPECT_GT(lit, 20);

  imageFont.reset(); // lets go of the glyph picture first
}

} // namespace
