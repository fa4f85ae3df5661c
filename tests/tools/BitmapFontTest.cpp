// The generated image fonts, loaded by the resource manager from the
// manifest: measures, glyphs, strip heights, and what they draw against what
// FreeType renders for the same text.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <regex>

#include "framework/app/AppBase.h"
#include "framework/app/ResourceManager.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/FontData.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageFont.h"
#include "framework/graphics/MemoryImage.h"
#include "support/AppWithDisplay.h"
#include "tools/DejaVuFace.h"
#include "tools/GeneratedData.h"

namespace {

class GeneratedFonts : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(resources.ParseManifest("data/resources.xml")) << resources.GetErrorText();
    ASSERT_TRUE(resources.LoadResources("Common")) << resources.GetErrorText();
  }

  testsupport::InFolder in{testsupport::game_folder()};
  testsupport::AppWithDisplay display;
  Kit::ResourceManager resources{&display.app};
};

Kit::ImageFont* image_font(Kit::ResourceManager::BaseRes* res) {
  return dynamic_cast<Kit::ImageFont*>(static_cast<Kit::ResourceManager::FontRes*>(res)->mFont);
}

TEST_F(GeneratedFonts, EveryFontMeasuresAndHoldsThePrintableGlyphs) {
  ASSERT_GE(resources.mFontMap.size(), 28u);
  for (const auto& [id, res] : resources.mFontMap) {
    Kit::ImageFont* font = image_font(res);
    ASSERT_NE(nullptr, font) << id;
    EXPECT_GT(font->StringWidth("Wg"), 0) << id;
    for (int c = 0x20; c <= 0x7E; ++c) EXPECT_GT(font->CharWidth(char(c)), 0) << id << " '" << char(c) << "'";
    // The picture is one strip exactly the font's height.
    const Kit::FontLayer& layer = font->mFontData->mFontLayerList.front();
    ASSERT_NE(nullptr, layer.mImage.GetImage()) << id;
    EXPECT_EQ(layer.mImage.GetImage()->GetHeight(), font->GetHeight()) << id;
    EXPECT_GT(font->GetAscent(), 0) << id;
    EXPECT_LT(font->GetAscent(), font->GetHeight()) << id;
  }
}

TEST_F(GeneratedFonts, CyrillicLettersHaveGlyphs) {
  Kit::ImageFont* font = image_font(resources.mFontMap.at("menu/new-player/edit/font"));
  // windows-1251: capital A, small ya, capital Yo.
  for (unsigned char c : {0xC0, 0xFF, 0xA8}) EXPECT_GT(font->CharWidth(char(c)), 0) << int(c);
}

// FreeType's coverage of one line of text, summed, for the same face, size
// and pen positions as the bitmap font's advances.
double freetype_coverage(const std::string& style, int size, const std::string& text) {
  const testsupport::DejaVuFace dejavu(style);
  const FT_Face face = dejavu.face();
  double total = 0;
  if (face != nullptr) {
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(size));
    for (unsigned char c : text) {
      if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) continue;
      const FT_Bitmap& b = face->glyph->bitmap;
      for (unsigned y = 0; y < b.rows; ++y)
        for (unsigned x = 0; x < b.width; ++x) total += b.buffer[int(y) * b.pitch + int(x)] / 255.0;
    }
  }
  return total;
}

// What the image font draws in white on black, summed over the picture.
double drawn_coverage(testsupport::AppWithDisplay& display, Kit::ImageFont& font, const std::string& text) {
  Kit::MemoryImage target(&display.app);
  target.Create(font.StringWidth(text) + 40, font.GetHeight() + 20);
  Kit::Graphics g(&target);
  g.SetColor(Kit::Color(0, 0, 0, 255));
  g.FillRect(0, 0, target.GetWidth(), target.GetHeight());
  font.DrawString(&g, 20, 10 + font.GetAscent(), text, Kit::Color(255, 255, 255, 255), g.mClipRect);
  const uint32_t* bits = target.GetBits();
  double total = 0;
  for (int i = 0; i < target.GetWidth() * target.GetHeight(); ++i) total += ((bits[i] >> 16) & 0xFF) / 255.0;
  return total;
}

TEST_F(GeneratedFonts, ALineCoversWhatFreeTypeRendersForIt) {
  const std::string line = "The quick brown fox jumps over 13 lazy dogs: Wg!";
  const struct {
    const char* id;
    const char* style;
    int size;
  } cases[] = {
      {"DebugFont", "Book", 12},
      {"menu/dialogs/standard/text/font", "Book", 16},
      {"menu/buttons/large/font", "Bold", 18},
      {"menu/dialogs/standard/title/font", "Bold", 24},
  };
  for (const auto& c : cases) {
    Kit::ImageFont* font = image_font(resources.mFontMap.at(c.id));
    const double drawn = drawn_coverage(display, *font, line);
    const double rendered = freetype_coverage(c.style, c.size, line);
    ASSERT_GT(rendered, 0) << c.id;
    EXPECT_NEAR(1.0, drawn / rendered, 0.03) << c.id << ": drawn " << drawn << ", FreeType " << rendered;
  }
}

// Any font may draw a player's name, and names are typed in windows-1251
// with Yo and yo (0xA8, 0xB8) besides the run of letters 0xC0..0xFF: every
// font draws each of them, Yo as wide as the E it is made from.
TEST_F(GeneratedFonts, EveryFontDrawsEveryCyrillicLetterYoIncluded) {
  for (const auto& [id, res] : resources.mFontMap) {
    Kit::ImageFont* font = image_font(res);
    ASSERT_NE(nullptr, font) << id;
    for (int c = 0xC0; c <= 0xFF; ++c) EXPECT_GT(font->CharWidth(char(c)), 0) << id << " " << c;
    EXPECT_EQ(font->CharWidth(char(0xA8)), font->CharWidth(char(0xC5))) << id << ": Yo";
    EXPECT_EQ(font->CharWidth(char(0xB8)), font->CharWidth(char(0xE5))) << id << ": yo";
    EXPECT_GT(drawn_coverage(display, *font, "\xA8\xB8"), drawn_coverage(display, *font, "\xC5\xE5")) << id;
  }
}

} // namespace
