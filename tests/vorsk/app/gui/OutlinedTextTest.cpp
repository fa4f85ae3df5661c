// Outlined text on real pixels: the rim shows round the letters of an opaque
// text, and a fading text takes its rim along at its own alpha.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "support/FixedWidthFont.h"
#include "vorsk/app/gui/OutlinedText.h"

namespace {

// Each character a solid block from the top of the ascent to the baseline,
// 2 pixels in from its advance on each side: letters with clear edges. The
// blocks move with the drawing context's translation, as a font's glyphs do.
class BlockFont : public test::FixedWidthFont {
public:
  void DrawString(Kit::Graphics* g, int32_t x, int32_t y, const std::string& text,
                  const Kit::Color& color, const Kit::Rect&) override {
    const int32_t tx = static_cast<int32_t>(g->mTransX), ty = static_cast<int32_t>(g->mTransY);
    for (std::size_t i = 0; i < text.size(); ++i)
      g->mDestImage->FillRect(Kit::Rect(tx + x + static_cast<int32_t>(i) * mCharWidth + 2,
                                        ty + y - mAscent, mCharWidth - 4, mAscent),
                              color, Kit::DrawMode::Normal);
  }
};

constexpr int W = 60;
constexpr int H = 30;
constexpr int grey = 100;

// The green channel of a grey picture with "ab" drawn on it, baseline at
// (10, 20): letter blocks at x 12..17 and 22..27, rows 12..19.
struct Drawn {
  // Another text, or the same at another place, through a translation.
  explicit Drawn(int alpha, const std::string& text = "ab", int x = 10, int translation = 0) {
    image.Create(W, H);
    Kit::Graphics g(&image);
    g.SetColor(Kit::Color(grey, grey, grey));
    g.FillRect(0, 0, W, H);
    g.Translate(translation, translation);
    vorsk::app::draw_outlined_string(&g, &font, text, x - translation, 20 - translation,
                                     Kit::Color(40, 255, 40, alpha));
  }
  int green(int x, int y) { return static_cast<int>((image.GetBits()[y * W + x] >> 8) & 0xFF); }

  BlockFont font;
  Kit::MemoryImage image{nullptr};
};

// What a layer of this colour at this alpha leaves over the grey.
int over_grey(int channel, int alpha) {
  return static_cast<int>(std::lround(grey + (channel - grey) * alpha / 255.0));
}

TEST(OutlinedText, TheRimFadesWithItsLettersAndNeverOutlastsThem) {
  const int rim_green = vorsk::app::outline_color(Kit::Color(40, 255, 40)).mGreen;
  for (const int alpha : {255, 200, 128, 77, 20, 0}) {
    SCOPED_TRACE("alpha " + std::to_string(alpha));
    Drawn d(alpha);
    // Inside a letter: the letter at its alpha over the grey, nothing dark
    // gathered under it.
    EXPECT_NEAR(d.green(14, 16), over_grey(255, alpha), 2);
    EXPECT_NEAR(d.green(24, 12), over_grey(255, alpha), 2);
    // The rim just outside the letters, to the left, above and between them:
    // as dark as the rim at the letters' alpha, no darker.
    EXPECT_NEAR(d.green(11, 16), over_grey(rim_green, alpha), 2);
    EXPECT_NEAR(d.green(14, 11), over_grey(rim_green, alpha), 2);
    EXPECT_NEAR(d.green(18, 20), over_grey(rim_green, alpha), 2);
    int darkest = 255;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) darkest = std::min(darkest, d.green(x, y));
    EXPECT_GE(darkest, over_grey(rim_green, alpha) - 2);
    // Two pixels off the letters the grey is untouched.
    EXPECT_EQ(d.green(9, 16), grey);
    EXPECT_EQ(d.green(14, 22), grey);
  }
}

// A text far wider than the picture (a long name): only the part the clip
// lets through is laid down, and the picture is, pixel for pixel, the one a
// short text with the same letters in view makes.
TEST(OutlinedText, ATextFarWiderThanThePictureDrawsTheSeenPartAlone) {
  // Letters every 10 pixels: the long text has "ab" at 10, as the short one.
  const std::string long_text = std::string(3000, 'a') + "ab" + std::string(3000, 'b');
  const int long_x = 10 - 3000 * 10;
  // The letters of it that reach into the picture, from x = -20 to 60.
  const std::string in_view = "aaaabbbbb";
  for (const int alpha : {255, 128, 20}) {
    for (const int translation : {0, 7}) {
      SCOPED_TRACE("alpha " + std::to_string(alpha) + ", translated by " + std::to_string(translation));
      Drawn expected(alpha, in_view, -20, translation);
      Drawn long_one(alpha, long_text, long_x, translation);
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
          ASSERT_EQ(long_one.image.GetBits()[y * W + x], expected.image.GetBits()[y * W + x])
              << x << "," << y;
      EXPECT_NE(long_one.green(14, 16), grey) << "a letter is there";
    }
  }
}

TEST(OutlinedText, TheGraphicsKeepsTheFontAndColourOfTheText) {
  BlockFont font;
  Kit::MemoryImage image(nullptr);
  image.Create(W, H);
  for (const int alpha : {255, 90, 0}) {
    Kit::Graphics g(&image);
    const Kit::Color colour(1, 2, 3, alpha);
    vorsk::app::draw_outlined_string(&g, &font, "ab", 10, 20, colour);
    EXPECT_EQ(g.GetFont(), &font) << alpha;
    EXPECT_EQ(g.mColor, colour) << alpha;
    EXPECT_FALSE(g.mColorizeImages) << alpha;
  }
}

} // namespace
