// One frame with both kinds of text on a surface screen image: image-font
// text with an outline layer under its body, from a glyph PNG of opaque and
// transparent pixels, and a line of a system font. The image-font text must
// equal what the glyph rects compose; the system-font text must stay in its
// cell.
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
#include "support/DisplayScreen.h"
#include "support/TempDir.h"

namespace {

// Loads images from files into surface images, as the application does.
class LoadingApp : public Kit::AppBase {
public:
  Kit::SharedImageRef GetSharedImage(const std::string& fileName, const std::string& variant,
                                     bool* isNew) override {
    bool made = false;
    Kit::SharedImageRef ref = AppBase::GetSharedImage(fileName, variant, &made);
    if (made) {
      if (std::unique_ptr<ImageLib::Image> raster = ImageLib::LoadImage(fileName, true)) {
        auto* image = new Kit::DDImage(mDDInterface);
        image->SetBits(raster->mBits, raster->mWidth, raster->mHeight, true);
        ref.mSharedImage->mImage = image;
      }
    }
    if (isNew != nullptr) *isNew = made;
    return ref;
  }
};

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
  testsupport::TempDir dir;
  testsupport::BasicDisplayScreen<LoadingApp> screen;

  std::vector<uint32_t> glyphs;
  for (int32_t y = 0; y < kGlyphHeight; ++y)
    for (int32_t x = 0; x < kGlyphWidth; ++x) glyphs.push_back(Opaque(x, y) ? 0xFFFFFFFF : 0);
  dir.write("font/.keep", "");
  WritePng(dir.file("font/glyphs.png"), glyphs.data(), kGlyphWidth, kGlyphHeight);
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
  Kit::ImageFont imageFont(&screen.app(), dir.file("font/font.txt"));
  ASSERT_TRUE(imageFont.mFontData->mInitialized) << imageFont.mFontData->mError;
  Kit::SysFont sysFont(&screen.app(), "Tahoma", 9);

  constexpr int32_t kWidth = 96, kHeight = 40;
  constexpr uint32_t kGrey = 0xFF808080;
  Kit::DDImage frame(&screen.display());
  std::vector<uint32_t> grey(kWidth * kHeight, kGrey);
  frame.SetBits(grey.data(), kWidth, kHeight, true);
  ASSERT_TRUE(frame.CreateSurface());
  frame.FreeMemoryCopies(); // the surface alone holds the frame, as the screen's does

  // The frame, locked once around its drawing as the widget manager does.
  const std::string text = "ABBA";
  const int32_t textX = 10, baseline = 12;
  const int32_t sysX = 4, sysBaseline = 32;
  const std::string line = "Sys & 1251 \xc6";
  ASSERT_TRUE(frame.LockSurface());
  {
    Kit::Graphics g(&frame);
    g.SetColor(Kit::Color::White);
    g.SetFont(&imageFont);
    g.DrawString(text, textX, baseline);
    g.SetFont(&sysFont);
    g.DrawString(line, sysX, sysBaseline);
  }
  EXPECT_EQ(1, frame.mLockDepth);
  ASSERT_TRUE(frame.UnlockSurface());

  // What the frame shows goes through a PNG, as a screenshot would.
  WritePng(dir.file("frame.png"), frame.GetBits(), kWidth, kHeight);
  std::unique_ptr<ImageLib::Image> shown = ImageLib::ReadPng(dir.file("frame.png"));
  ASSERT_NE(nullptr, shown);
  ASSERT_EQ(kWidth, shown->mWidth);
  auto pixel = [&](int32_t x, int32_t y) { return shown->mBits[y * kWidth + x] | 0xFF000000u; };

  // The reference: each character's glyph rect from its pen position, the
  // outline (black, one pixel down and right) first, the white body over it.
  std::vector<uint32_t> reference(kWidth * 16, kGrey);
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
      if (pixel(x, y) == kGrey) continue;
      ++lit;
      EXPECT_TRUE(x >= sysX && x < cellRight && y >= cellTop &&
                  y < cellTop + sysFont.GetHeight())
          << x << "," << y;
    }
  EXPECT_GT(lit, 20);
}

} // namespace
