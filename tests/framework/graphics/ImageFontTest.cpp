// Image fonts over font data the test writes: which layers a size and tags
// choose, glyphs borrowed or scaled, metrics, kerning, the order glyphs are
// drawn in, their colours, the command limit and the drawn areas.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/app/AppBase.h"
#include "framework/app/StringUtils.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/FontData.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageFont.h"
#include "framework/graphics/MemoryImage.h"
#include "support/AppWithDisplay.h"
#include "support/RecordingImage.h"
#include "support/TempDir.h"

namespace {

using Kit::Color;
using Kit::ImageFont;
using Kit::Rect;

// The glyph picture: 'A' (columns 0..3) red, 'V' (4..7) green and 'B'
// (8..10) blue, 6 rows each.
constexpr int32_t kGlyphWidth = 12;
constexpr int32_t kGlyphHeight = 6;

// Colour depends only on the column, so every row of a glyph is the same. Column 11 is blue too,
// but no character maps it.
uint32_t GlyphPixel(int32_t x, int32_t) {
  return x < 4 ? 0xFFFF0000u : x < 8 ? 0xFF00FF00u : 0xFF0000FFu;
}

// Hands out the glyph picture for "glyphs.png" in the descriptors' folder.
class FontApp : public Kit::AppBase {
public:
  // The font's pictures are built against this display, with a 32-bit xrgb pixel layout.
  FontApp() {
    mDDInterface = new Kit::DDInterface(this);
    testsupport::SetPixelLayout(*mDDInterface, testsupport::PixelLayout::Xrgb8888);
  }

  // Only the first request for the glyph file builds its picture; later requests get the existing
  // record, and other files get the base result unchanged.
  Kit::SharedImageRef GetSharedImage(const std::string& fileName, const std::string& variant,
                                     bool* isNew) override {
    bool made = false;
    Kit::SharedImageRef ref = AppBase::GetSharedImage(fileName, variant, &made);
    if (made && fileName == glyphFile) {
      std::vector<uint32_t> pixels;
      for (int32_t y = 0; y < kGlyphHeight; ++y)
        for (int32_t x = 0; x < kGlyphWidth; ++x) pixels.push_back(GlyphPixel(x, y));
      auto* image = new Kit::MemoryImage(this);
      image->SetBits(pixels.data(), kGlyphWidth, kGlyphHeight, true);
      ref.mSharedImage->mImage = image;
    }
    if (isNew != nullptr) *isNew = made;
    return ref;
  }

  // Full path of the glyph picture. It is set by Make before the font is built, because building
  // loads the picture.
  std::string glyphFile;
};

// The glyph rects are A (0, 0, 4, 6), V (4, 0, 4, 6) and B (8, 0, 3, 6), with advances 5, 5 and 4.
// The pair AV is kerned by -2, and the ascent is 6, so glyph tops sit 6 above the baseline.
const char* const kBody =
    "SetDefaultPointSize 10;\n"
    "CreateLayer Body; LayerSetImage Body 'glyphs.png'; LayerSetAscent Body 6;\n"
    "Define Chars (A, V, B);\n"
    "LayerSetImageMap Body Chars ((0, 0, 4, 6), (4, 0, 4, 6), (8, 0, 3, 6));\n"
    "LayerSetCharWidths Body Chars (5, 5, 4);\n"
    "LayerSetKerningPairs Body (AV) (-2);\n";

class ImageFontTest : public ::testing::Test {
protected:
  // EXPECT rather than ASSERT, so a font that failed to load is still returned to the test.
  std::unique_ptr<ImageFont> Make(const std::string& descriptor) {
    dir.write("font/font.txt", descriptor);
    app.glyphFile = Kit::GetFullPath("glyphs.png", dir.file("font"));
    auto font = std::make_unique<ImageFont>(&app, dir.file("font/font.txt"));
    EXPECT_TRUE(font->mFontData->mInitialized) << font->mFontData->mError;
    return font;
  }

  // The blits of one string, with the drawn areas and the width.
  struct Drawn {
    std::vector<std::string> calls;
    std::vector<Rect> areas;
    int32_t width = -1;
  };
  // The 40000-pixel width lets thousands of characters draw without clipping. The seeded area
  // shows that the call empties the vector before adding its own areas.
  Drawn Draw(ImageFont& font, const std::string& text, int32_t x = 10, int32_t y = 20,
             const Color& color = Color::White) {
    // 4096 advances of 5 start from x 10 and end near 20490, well inside 40000.
    test::RecordingImage target(40000, 200);
    Kit::Graphics g(&target);
    Drawn drawn;
    drawn.areas.push_back(Rect(1, 1, 1, 1)); // cleared by the call
    font.DrawStringWithRects(&g, x, y, text, color, g.mClipRect, &drawn.areas, &drawn.width);
    drawn.calls = target.mCalls;
    return drawn;
  }

  // Layer names are stored upper-cased, so callers must pass them upper-cased; at throws for a
  // name that is not there.
  Kit::FontLayer& Layer(ImageFont& font, const std::string& name) {
    return *font.mFontData->mFontLayerMap.at(name);
  }
  // Each active entry is mapped back to its name by comparing layer pointers, so the names come
  // out in active-list order.
  std::vector<std::string> ActiveNames(ImageFont& font) {
    font.EnsureActiveLayers();
    std::vector<std::string> names;
    for (const Kit::ActiveFontLayer& entry : font.mActiveLayerList)
      for (const auto& named : font.mFontData->mFontLayerMap)
        if (named.second == entry.mBaseFontLayer) names.push_back(named.first);
    return names;
  }

  testsupport::TempDir dir;
  FontApp app;
};

// Builds one expected blit line; the picture's name shows as "?", and the default is white in the
// normal mode.
std::string Blit(int32_t x, int32_t y, const Rect& src, const Color& color = Color::White,
                 int mode = 0) {
  return "Blit ? at " + std::to_string(x) + "," + std::to_string(y) + " from " + test::Str(src) +
         " " + test::Str(color) + " m" + std::to_string(mode);
}

// Names are upper-cased. LayerPointRange includes both ends, and -1 leaves no upper limit.
// Required tags must all be present and match case-insensitively, while one excluded tag hides a
// layer. Each case works on a copy, so sizes and tags never build up.
TEST_F(ImageFontTest, LayersChosenBySizeAndTags) {
  auto font = Make(
      "CreateLayer Any;\n"
      "CreateLayer Range; LayerPointRange Range 10 20;\n"
      "CreateLayer From; LayerPointRange From 30 -1;\n"
      "CreateLayer Outline; LayerRequireTags Outline (OUTLINE);\n"
      "CreateLayer Both; LayerRequireTags Both (outline, big);\n"
      "CreateLayer NoShadow; LayerExcludeTags NoShadow (Shadow);\n");
  const struct {
    int32_t size;
    std::vector<std::string> tags;
    std::vector<std::string> layers;
  } cases[] = {
      {9, {}, {"ANY", "NOSHADOW"}},
      {10, {}, {"ANY", "RANGE", "NOSHADOW"}},
      {20, {}, {"ANY", "RANGE", "NOSHADOW"}},
      {21, {}, {"ANY", "NOSHADOW"}},
      {30, {}, {"ANY", "FROM", "NOSHADOW"}},
      {100000, {}, {"ANY", "FROM", "NOSHADOW"}},
      {15, {"outline"}, {"ANY", "RANGE", "OUTLINE", "NOSHADOW"}},
      {15, {"Big", "OUTLINE"}, {"ANY", "RANGE", "OUTLINE", "BOTH", "NOSHADOW"}},
      {15, {"shadow"}, {"ANY", "RANGE"}},
      {15, {"other"}, {"ANY", "RANGE", "NOSHADOW"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " " + (c.tags.empty() ? "" : c.tags[0]));
    ImageFont copy(*font);
    copy.SetPointSize(c.size);
    for (const std::string& tag : c.tags) EXPECT_TRUE(copy.AddTag(tag));
    EXPECT_EQ(c.layers, ActiveNames(copy));
  }
}

// AddTag upper-cases its argument and reports false for a tag already held. HasTag compares as
// given, and RemoveTag upper-cases before removing, returning false once the tag is gone.
TEST_F(ImageFontTest, TagsAreStoredUpperCaseOnce) {
  auto font = Make("CreateLayer Outline; LayerRequireTags Outline (OUTLINE);");
  EXPECT_TRUE(ActiveNames(*font).empty());
  EXPECT_TRUE(font->AddTag("outline"));
  EXPECT_FALSE(font->AddTag("OUTLINE"));
  EXPECT_EQ(std::vector<std::string>{"OUTLINE"}, font->mTagVector);
  EXPECT_TRUE(font->HasTag("OUTLINE"));
  EXPECT_FALSE(font->HasTag("outline"));
  EXPECT_EQ(std::vector<std::string>{"OUTLINE"}, ActiveNames(*font));
  EXPECT_TRUE(font->RemoveTag("Outline"));
  EXPECT_FALSE(font->RemoveTag("outline"));
  EXPECT_TRUE(ActiveNames(*font).empty());
}

// The layer has no point size of its own, so no size rescales it and the active entry points at
// the layer's image without owning it.
TEST_F(ImageFontTest, UnscaledLayersBorrowTheLayerImage) {
  auto font = Make(kBody);
  Kit::Image* image = Layer(*font, "BODY").mImage.GetImage();
  for (int32_t size : {1, 10, 37}) {
    SCOPED_TRACE(size);
    font->SetPointSize(size);
    font->EnsureActiveLayers();
    ASSERT_EQ(1u, font->mActiveLayerList.size());
    const Kit::ActiveFontLayer& entry = font->mActiveLayerList.front();
    EXPECT_EQ(image, entry.mScaledImage);
    EXPECT_FALSE(entry.mOwnsImage);
    EXPECT_EQ(test::Str(Rect(4, 0, 4, 6)), test::Str(entry.mScaledCharImageRects[uint8_t{'V'}]));
    EXPECT_EQ(5, font->CharWidth('A'));
    EXPECT_EQ(6, font->GetAscent());
    EXPECT_EQ(6, font->GetHeight());
  }
  // Glyph tops sit at 20 - 6 = 14; B follows at 10 + 5 = 15, and the width is 5 + 4 = 9.
  Drawn drawn = Draw(*font, "AB");
  EXPECT_EQ((std::vector<std::string>{Blit(10, 14, Rect(0, 0, 4, 6)), Blit(15, 14, Rect(8, 0, 3, 6))}),
            drawn.calls);
  EXPECT_EQ(9, drawn.width);
}

TEST_F(ImageFontTest, ScaledLayersMeasureAndDrawAlike) {
  // Offsets and padding so that every scaled value shows.
  const std::string descriptor = std::string(kBody) +
                                 "LayerSetCharOffsets Body (B) ((2, -2));\n"
                                 "LayerSetOffset Body (1, 1); LayerSetAscentPadding Body 3;\n"
                                 "LayerSetLineSpacingOffset Body -3;\n";
  const struct {
    const char* name;
    int32_t layerSize, size;
    double scale;
    int32_t glyphA, glyphB, height;          // scaled picture widths and height
    int32_t advanceA, advanceB, kernAV;      // scaled advances and kerning
    int32_t ascent, padding, lineOffset;
    int32_t offsetX, offsetBX;               // the layer's offset, with B's own
    int32_t riseA, riseB;                    // glyph tops above the baseline
  } cases[] = {
      {"point size 15 over 10", 10, 15, 1.0, 6, 4, 9, 7, 6, -3, 9, 4, -4, 1, 4, 7, 10},
      {"point size 5 over 10", 10, 5, 1.0, 2, 1, 3, 2, 2, -1, 3, 1, -1, 0, 1, 2, 3},
      {"scale 2 without a layer size", 0, 10, 2.0, 8, 6, 12, 10, 8, -4, 12, 6, -6, 2, 6, 10, 14},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A layer size of 0 leaves only the scale to change the sizes.
    auto font = Make(descriptor + "LayerSetPointSize Body " + std::to_string(c.layerSize) + ";");
    font->SetPointSize(c.size);
    font->SetScale(c.scale);
    font->EnsureActiveLayers();
    ASSERT_EQ(1u, font->mActiveLayerList.size());
    const Kit::ActiveFontLayer& entry = font->mActiveLayerList.front();
    ASSERT_TRUE(entry.mOwnsImage);
    ASSERT_NE(nullptr, entry.mScaledImage);
    const Rect a = entry.mScaledCharImageRects[uint8_t{'A'}];
    const Rect v = entry.mScaledCharImageRects[uint8_t{'V'}];
    const Rect b = entry.mScaledCharImageRects[uint8_t{'B'}];
    // Packed side by side in character order: A, B, then V.
    EXPECT_EQ(test::Str(Rect(0, 0, c.glyphA, c.height)), test::Str(a));
    EXPECT_EQ(test::Str(Rect(c.glyphA, 0, c.glyphB, c.height)), test::Str(b));
    EXPECT_EQ(test::Str(Rect(c.glyphA + c.glyphB, 0, c.glyphA, c.height)), test::Str(v));
    // The packed picture is two A-sized glyphs (A and V) plus one B wide.
    EXPECT_EQ(2 * c.glyphA + c.glyphB, entry.mScaledImage->GetWidth());
    EXPECT_EQ(c.height, entry.mScaledImage->GetHeight());

    EXPECT_EQ(c.ascent, font->GetAscent());
    EXPECT_EQ(c.height, font->GetHeight());
    EXPECT_EQ(c.padding, font->GetAscentPadding());
    EXPECT_EQ(c.lineOffset, font->GetLineSpacingOffset());
    EXPECT_EQ(c.advanceA, font->CharWidth('A'));
    EXPECT_EQ(c.advanceA + c.kernAV, font->CharWidthKerned('V', 'A'));
    EXPECT_EQ(c.advanceA + c.advanceA + c.kernAV + c.advanceB, font->StringWidth("AVB"));

    // V starts after A's advance plus the kerning, and B adds its own offset to the layer's.
    const Drawn drawn = Draw(*font, "AVB");
    EXPECT_EQ((std::vector<std::string>{
                  Blit(10 + c.offsetX, 20 - c.riseA, a),
                  Blit(10 + c.offsetX + c.advanceA + c.kernAV, 20 - c.riseA, v),
                  Blit(10 + c.offsetBX + 2 * c.advanceA + c.kernAV, 20 - c.riseB, b)}),
              drawn.calls);
    EXPECT_EQ(font->StringWidth("AVB"), drawn.width);
  }
}

// The picture is (4 + 3 + 4) * 3 = 33 wide and 6 * 3 = 18 high; row 9 lies in its middle.
TEST_F(ImageFontTest, ScaledGlyphsAreStretchedPictures) {
  auto font = Make(kBody);
  font->SetScale(3.0);
  font->EnsureActiveLayers();
  auto* image = static_cast<Kit::MemoryImage*>(font->mActiveLayerList.front().mScaledImage);
  ASSERT_EQ(33, image->GetWidth());
  ASSERT_EQ(18, image->GetHeight());
  // A few colours: the picture was made a palette image.
  EXPECT_NE(nullptr, image->mColorTable);
  uint32_t* bits = image->GetBits();
  // The middle of each glyph holds its colour (the filter may lose a step).
  auto near = [](uint32_t expected, uint32_t actual) {
    for (int shift = 0; shift < 32; shift += 8)
      if (std::abs(int((expected >> shift) & 0xFF) - int((actual >> shift) & 0xFF)) > 1)
        return false;
    return true;
  };
  EXPECT_TRUE(near(GlyphPixel(0, 0), bits[9 * 33 + 6]));  // A at 0..11
  EXPECT_TRUE(near(GlyphPixel(8, 0), bits[9 * 33 + 16])); // B at 12..20
  EXPECT_TRUE(near(GlyphPixel(4, 0), bits[9 * 33 + 26])); // V at 21..32
}

TEST_F(ImageFontTest, MeasuringAndDrawingKeepTheirOwnRounding) {
  // 27 × 13 ÷ 3 = 117 when measured; 27 × (13 ÷ 3) rounds to just under
  // 117 in floating point when drawn.
  auto font = Make(std::string(kBody) + "LayerSetCharWidths Body (A) (27); LayerSetPointSize Body 3;");
  font->SetPointSize(13);
  EXPECT_EQ(117, font->CharWidth('A'));
  EXPECT_EQ(116, Draw(*font, "A").width);
}

// "AV" is 5 + 5 - 2 = 8 while "VA" stays 10: only the pair in that order is kerned. With no
// previous character there is no kerning.
TEST_F(ImageFontTest, KerningBelongsToThePairsFirstCharacter) {
  auto font = Make(kBody);
  EXPECT_EQ(5 + 5 - 2, font->StringWidth("AV"));
  EXPECT_EQ(10, font->StringWidth("VA"));
  EXPECT_EQ(3, font->CharWidthKerned('V', 'A'));
  EXPECT_EQ(5, font->CharWidthKerned('V', 0));
  const Drawn withPair = Draw(*font, "AV");
  const Drawn without = Draw(*font, "BV");
  ASSERT_EQ(2u, withPair.areas.size());
  // Worked: 10 + 5 - 2 = 13 for V after A, against 10 + 4 = 14 after B.
  EXPECT_EQ(13, withPair.areas[1].mX); // 2 columns left of A's advance
  EXPECT_EQ(14, without.areas[1].mX);
  EXPECT_EQ(8, withPair.width);
}

// The spacing is added before every character but the first, never to a lone character's width;
// "AVB" is 5 + 6 + 7 = 18.
TEST_F(ImageFontTest, SpacingCountsOnlyBetweenCharacters) {
  auto font = Make(std::string(kBody) + "LayerSetSpacing Body 3;");
  EXPECT_EQ(5, font->CharWidth('A'));
  EXPECT_EQ(5 + (5 - 2 + 3) + (4 + 3), font->StringWidth("AVB"));
  EXPECT_EQ(5 + 3 + 5 - 2 + 3 + 4, Draw(*font, "AVB").width);
}

TEST_F(ImageFontTest, OrderBucketsDecideWhatIsDrawnFirst) {
  auto font = Make(std::string(kBody) +
                   "CreateLayerFrom Outline Body; LayerSetBaseOrder Outline -1;"
                   "LayerSetDrawMode Outline 1; LayerSetOffset Outline (-1, 0);");
  // Outline was made after Body, so each character lists Body first; the
  // base order still puts every outline glyph underneath.
  Drawn drawn = Draw(*font, "AB");
  // The outline glyphs draw first at x - 1 in mode 1, and the body glyphs follow.
  EXPECT_EQ((std::vector<std::string>{Blit(9, 14, Rect(0, 0, 4, 6), Color::White, 1),
                                      Blit(14, 14, Rect(8, 0, 3, 6), Color::White, 1),
                                      Blit(10, 14, Rect(0, 0, 4, 6)),
                                      Blit(15, 14, Rect(8, 0, 3, 6))}),
            drawn.calls);
  // The areas keep the order they were made in: by character, then by layer.
  ASSERT_EQ(4u, drawn.areas.size());
  EXPECT_EQ((std::vector<int32_t>{10, 9, 15, 14}),
            (std::vector<int32_t>{drawn.areas[0].mX, drawn.areas[1].mX, drawn.areas[2].mX,
                                  drawn.areas[3].mX}));

  // Orders beyond the buckets' range share the first or the last one.
  auto ordered = Make(std::string(kBody) + "LayerSetCharOrders Body (A, V, B) (200, 127, -500);");
  // B (-500) draws first. A (200) and V (127) share a bucket and keep string order: A at 10, V at
  // 10 + 5 - 2 = 13, then A at 13 + 5 + 4 = 22, after B at 18.
  drawn = Draw(*ordered, "AVBA");
  EXPECT_EQ((std::vector<std::string>{Blit(18, 14, Rect(8, 0, 3, 6)), Blit(10, 14, Rect(0, 0, 4, 6)),
                                      Blit(13, 14, Rect(4, 0, 4, 6)), Blit(22, 14, Rect(0, 0, 4, 6))}),
            drawn.calls);
}

// Each channel is the given value times mult / 255, plus add, kept within 0..255. Worked: 200 *
// 510 / 255 = 400 is held to 255; 200 * 128 / 255 = 100.4 gives 100; 200 + 100 = 300 is held to
// 255.
TEST_F(ImageFontTest, LayerColoursTintTheGivenColour) {
  const struct {
    Color mult, add, given, drawn;
  } cases[] = {
      {{255, 0, 0, 255}, {0, 0, 0, 0}, {255, 255, 255, 128}, {255, 0, 0, 128}},
      {{255, 0, 255, 255}, {0, 200, 0, 0}, {10, 100, 30, 255}, {10, 200, 30, 255}},
      {{255, 255, 255, 255}, {100, 0, 0, 0}, {200, 1, 2, 3}, {255, 1, 2, 3}},
      {{510, 128, 255, 255}, {0, 0, 0, 0}, {200, 200, 0, 255}, {255, 100, 0, 255}},
      // Below 0 is out of every drawing call's range: it stops at 0.
      {{255, 255, 255, 255}, {-300, 0, 0, -10}, {200, 1, 2, 5}, {0, 1, 2, 0}},
  };
  auto font = Make(kBody);
  Kit::FontLayer& layer = Layer(*font, "BODY");
  for (const auto& c : cases) {
    SCOPED_TRACE(test::Str(c.drawn));
    layer.mColorMult = c.mult;
    layer.mColorAdd = c.add;
    EXPECT_EQ(std::vector<std::string>{Blit(10, 14, Rect(0, 0, 4, 6), c.drawn)},
              Draw(*font, "A", 10, 20, c.given).calls);
  }
}

// The font sets colour, colourising and the layer's draw mode for its blits, then restores the
// caller's values.
TEST_F(ImageFontTest, ContextStateIsPutBack) {
  auto font = Make(std::string(kBody) + "LayerSetDrawMode Body 1;");
  test::RecordingImage target(100, 100);
  Kit::Graphics g(&target);
  g.SetColor(Color(1, 2, 3, 4));
  g.SetColorizeImages(false);
  g.Translate(100, 50);
  std::vector<Rect> areas;
  font->DrawStringWithRects(&g, 10, 20, "A", Color(9, 9, 9, 9), g.mClipRect, &areas, nullptr);
  EXPECT_EQ(Color(1, 2, 3, 4), g.mColor);
  EXPECT_FALSE(g.mColorizeImages);
  EXPECT_EQ(Kit::DrawMode::Normal, g.GetDrawMode());
  // Untranslated; the blit itself is clipped away at (110, 64).
  ASSERT_EQ(1u, areas.size());
  EXPECT_EQ(test::Str(Rect(10, 14, 4, 6)), test::Str(areas[0]));
  EXPECT_TRUE(target.mCalls.empty());
}

// Each glyph of each layer takes one command from a pool of 4096. With one layer that is 4096
// characters; with two layers each character needs two, so only 2048 get drawn.
TEST_F(ImageFontTest, AStringStopsWhereTheCommandPoolEnds) {
  auto one = Make(kBody);
  Drawn drawn = Draw(*one, std::string(5000, 'A'));
  EXPECT_EQ(4096u, drawn.calls.size());
  EXPECT_EQ(4096u, drawn.areas.size());
  EXPECT_EQ(4096 * 5, drawn.width);
  EXPECT_EQ(Blit(10 + 4095 * 5, 14, Rect(0, 0, 4, 6)), drawn.calls.back());

  auto two = Make(std::string(kBody) + "CreateLayerFrom Shadow Body;");
  drawn = Draw(*two, std::string(3000, 'B'));
  EXPECT_EQ(4096u, drawn.calls.size());
  EXPECT_EQ(2048 * 4, drawn.width);
  // Measuring has no such limit.
  EXPECT_EQ(3000 * 4, two->StringWidth(std::string(3000, 'B')));
}

// A missing descriptor leaves the font uninitialised: it measures 0, draws nothing and reports no
// areas.
TEST_F(ImageFontTest, EmptyAndUnloadedFontsDrawNothing) {
  auto font = Make(kBody);
  Drawn drawn = Draw(*font, "");
  EXPECT_TRUE(drawn.calls.empty());
  EXPECT_TRUE(drawn.areas.empty());
  EXPECT_EQ(0, drawn.width);

  ImageFont broken(&app, dir.file("font/missing.txt"));
  EXPECT_FALSE(broken.mFontData->mInitialized);
  EXPECT_EQ(0, broken.StringWidth("AVB"));
  EXPECT_EQ(0, broken.GetHeight());
  drawn = Draw(broken, "AVB");
  EXPECT_TRUE(drawn.calls.empty());
  EXPECT_TRUE(drawn.areas.empty());
  EXPECT_EQ(0, drawn.width);
}

// Tall only applies from size 12, so at the default size Body's metrics stand alone.
TEST_F(ImageFontTest, MetricsCombineTheChosenLayers) {
  auto font = Make(std::string(kBody) +
                   "LayerSetAscentPadding Body 2; LayerSetLineSpacingOffset Body -1;"
                   "CreateLayerFrom Tall Body; LayerSetAscent Tall 8; LayerSetAscentPadding Tall 4;"
                   "LayerSetLineSpacingOffset Tall -5; LayerSetCharOffsets Tall (A) ((0, 3));"
                   "LayerSetImageMap Tall (A) ((0, 0, 4, 6)); LayerPointRange Tall 12 -1;");
  EXPECT_EQ((std::vector<int32_t>{6, 2, 6, -1}),
            (std::vector<int32_t>{font->GetAscent(), font->GetAscentPadding(), font->GetHeight(),
                                  font->GetLineSpacingOffset()}));
  font->SetPointSize(12);
  // The metrics are plain reads: a new size shows after the next measurement.
  EXPECT_EQ(6, font->GetAscent());
  EXPECT_EQ(4, font->CharWidth('B'));
  // Larger ascent and height, the first layer's padding kept as the smaller,
  // the larger line offset.
  EXPECT_EQ((std::vector<int32_t>{8, 2, 9, -1}),
            (std::vector<int32_t>{font->GetAscent(), font->GetAscentPadding(), font->GetHeight(),
                                  font->GetLineSpacingOffset()}));
  // The descent is the height minus the ascent: 9 - 8.
  EXPECT_EQ(1, font->GetDescent());
}

// The factor is 100000 / 1, so A is 5 * 100000 wide and "AB" is (5 + 4) * 100000. Areas are still
// reported although no blit is made.
TEST_F(ImageFontTest, AbsurdSizesMeasureButMakeNoPictures) {
  auto font = Make(std::string(kBody) + "LayerSetPointSize Body 1;");
  // 4 x 6 glyphs at 100000 times their size would need hundreds of
  // gigabytes: the layer keeps its metrics but gets no picture.
  font->SetPointSize(100000);
  EXPECT_EQ(500000, font->CharWidth('A'));
  EXPECT_EQ(600000, font->GetAscent());
  ASSERT_EQ(1u, font->mActiveLayerList.size());
  EXPECT_EQ(nullptr, font->mActiveLayerList.front().mScaledImage);
  Drawn drawn = Draw(*font, "AB");
  EXPECT_TRUE(drawn.calls.empty());
  EXPECT_EQ(2u, drawn.areas.size());
  EXPECT_EQ(900000, drawn.width);

  // A negative scale gives empty pictures and negative advances.
  font->SetPointSize(1);
  font->SetScale(-1.0);
  EXPECT_EQ(-5, font->CharWidth('A'));
  drawn = Draw(*font, "AB");
  EXPECT_TRUE(drawn.calls.empty());
  EXPECT_EQ(0, drawn.width); // the pen never moves left
}

// Names are looked up case-insensitively and give back the value's text as written; an unknown
// name gives an empty string.
TEST_F(ImageFontTest, GetDefineGivesTheTextForm) {
  auto font = Make(std::string(kBody) + "Define Q 'x y'; Define N 12;");
  EXPECT_EQ("(A, V, B)", font->GetDefine("chars"));
  EXPECT_EQ("'x y'", font->GetDefine("Q"));
  EXPECT_EQ("12", font->GetDefine("n"));
  EXPECT_EQ("", font->GetDefine("none"));
  EXPECT_EQ(10, font->GetDefaultPointSize());
  EXPECT_EQ(10, font->GetPointSize());
}

// Duplicates share one FontData, counted by mRefCount: the original plus three copies make 4. Each
// copy keeps its own size, scale and tags.
TEST_F(ImageFontTest, OneFontDataShownAtSeveralSizesScalesAndTags) {
  auto base = Make(std::string(kBody) +
                   "LayerSetPointSize Body 10;"
                   "CreateLayerFrom Outline Body; LayerRequireTags Outline (OUTLINE);"
                   "LayerSetBaseOrder Outline -1; LayerSetCharWidths Outline (A) (8);");
  std::unique_ptr<ImageFont> bigger(static_cast<ImageFont*>(base->Duplicate()));
  bigger->SetPointSize(20);
  std::unique_ptr<ImageFont> scaled(static_cast<ImageFont*>(base->Duplicate()));
  scaled->SetScale(1.5);
  std::unique_ptr<ImageFont> outlined(static_cast<ImageFont*>(base->Duplicate()));
  outlined->AddTag("outline");
  EXPECT_EQ(4, base->mFontData->mRefCount);

  // Worked for 1.5: A's advance 7.5 becomes 7, V's 7.5 - 3 = 4.5 becomes 4, and B's 4 * 1.5 = 6.
  // The outlined font draws both layers for each of three characters, giving 6 blits.
  const struct {
    ImageFont* font;
    int32_t width, blits, height;
  } expected[] = {
      {base.get(), 5 + 3 + 4, 3, 6},
      {bigger.get(), 10 + 6 + 8, 3, 12},
      {scaled.get(), 7 + 4 + 6, 3, 9},
      {outlined.get(), 8 + 3 + 4, 6, 6}, // the wider outline 'A' decides
  };
  // Drawn twice, interleaved: no font's layers disturb another's.
  for (int round = 0; round < 2; ++round) {
    for (const auto& e : expected) {
      SCOPED_TRACE(std::to_string(round) + ": " + std::to_string(e.width));
      EXPECT_EQ(e.width, e.font->StringWidth("AVB"));
      EXPECT_EQ(e.height, e.font->GetHeight());
      const Drawn drawn = Draw(*e.font, "AVB");
      EXPECT_EQ(e.width, drawn.width);
      EXPECT_EQ(static_cast<std::size_t>(e.blits), drawn.calls.size());
    }
  }
  // The scaled pictures are each font's own; the font data stays with the
  // last holder.
  scaled->EnsureActiveLayers();
  bigger->EnsureActiveLayers();
  EXPECT_NE(scaled->mActiveLayerList.front().mScaledImage,
            bigger->mActiveLayerList.front().mScaledImage);
  Kit::FontData* data = base->mFontData;
  base.reset();
  bigger.reset();
  // Only the scaled and outlined copies still hold the data.
  EXPECT_EQ(2, data->mRefCount);
  EXPECT_EQ(7 + 4 + 6, Draw(*scaled, "AVB").width);
}

// A copy made after its layers were built gets its own copy of the scaled picture, with the same
// size and pixels.
TEST_F(ImageFontTest, CopiesOwnTheirScaledPictures) {
  auto font = Make(kBody);
  font->SetScale(2.0);
  font->EnsureActiveLayers();
  std::unique_ptr<ImageFont> copy(static_cast<ImageFont*>(font->Duplicate()));
  ASSERT_EQ(1u, copy->mActiveLayerList.size());
  const Kit::ActiveFontLayer& mine = font->mActiveLayerList.front();
  const Kit::ActiveFontLayer& theirs = copy->mActiveLayerList.front();
  EXPECT_TRUE(theirs.mOwnsImage);
  ASSERT_NE(nullptr, theirs.mScaledImage);
  EXPECT_NE(mine.mScaledImage, theirs.mScaledImage);
  EXPECT_EQ(mine.mScaledImage->GetWidth(), theirs.mScaledImage->GetWidth());
  EXPECT_EQ(static_cast<Kit::MemoryImage*>(mine.mScaledImage)->GetBits()[0],
            static_cast<Kit::MemoryImage*>(theirs.mScaledImage)->GetBits()[0]);

  // Assigning an entry copies its picture as well, so each deletes only its own.
  Kit::ActiveFontLayer assigned;
  assigned = theirs;
  EXPECT_NE(theirs.mScaledImage, assigned.mScaledImage);
  // The copy still draws after the original and its picture are gone.
  font.reset();
  EXPECT_EQ(Draw(*copy, "AVB").calls.size(), 3u);

  // A font whose layers were not built yet starts its copy without them.
  auto unbuilt = Make(kBody);
  unbuilt->SetPointSize(12);
  // The copy's list starts empty; the first measurement builds it.
  ImageFont later(*unbuilt);
  EXPECT_TRUE(later.mActiveLayerList.empty());
  EXPECT_EQ(5, later.CharWidth('A'));
  EXPECT_EQ(1u, later.mActiveLayerList.size());
}

// The two fonts share FontData but differ in scale. Each draw on a thread must match the calls the
// same font made alone.
TEST_F(ImageFontTest, StringsDrawnOnTwoThreadsDoNotMix) {
  auto body = Make(std::string(kBody) + "CreateLayerFrom Shadow Body; LayerSetBaseOrder Shadow -1;");
  std::unique_ptr<ImageFont> other(static_cast<ImageFont*>(body->Duplicate()));
  other->SetScale(2.0);
  std::string first, second;
  for (int i = 0; i < 20; ++i) {
    first += "AVBAV";
    second += "BBAVV";
  }
  // Layers are built before the threads: building is not guarded.
  const std::vector<std::string> alone1 = Draw(*body, first).calls;
  const std::vector<std::string> alone2 = Draw(*other, second, 5, 30).calls;
  auto run = [&](ImageFont* font, const std::string& text, int32_t x, int32_t y,
                 const std::vector<std::string>* expected, int* mismatches) {
    for (int i = 0; i < 200; ++i) {
      test::RecordingImage target(1000, 100);
      Kit::Graphics g(&target);
      font->DrawString(&g, x, y, text, Color::White, g.mClipRect);
      if (target.mCalls != *expected) ++*mismatches;
    }
  };
  int mismatches1 = 0, mismatches2 = 0;
  std::thread a(run, body.get(), first, 10, 20, &alone1, &mismatches1);
  std::thread b(run, other.get(), second, 5, 30, &alone2, &mismatches2);
  a.join();
  b.join();
  EXPECT_EQ(0, mismatches1);
  EXPECT_EQ(0, mismatches2);
}

// This font comes from an image and a widths file, not from a layer descriptor. At scale 2, "AB"
// measures (5 + 7) * 2 = 24 and the 4-row picture becomes 8 rows.
TEST(ImageFontWidths, AScaledFontFromAnImageMakesItsPictureForTheApplication) {
  testsupport::TempDir dir;
  testsupport::AppWithDisplay app;
  Kit::MemoryImage image(&app.app);
  std::vector<uint32_t> pixels(12 * 4, 0xFFFFFFFF);
  image.SetBits(pixels.data(), 12, 4, true);
  dir.write("widths.txt", "3 4\nA 5 B 7\n");
  ImageFont font(&image, dir.file("widths.txt"));
  EXPECT_EQ(5, font.CharWidth('a')); // the character map sends a to A
  font.SetScale(2.0);
  EXPECT_EQ(24, font.StringWidth("AB"));
  ASSERT_EQ(1u, font.mActiveLayerList.size());
  const Kit::ActiveFontLayer& entry = font.mActiveLayerList.front();
  ASSERT_TRUE(entry.mOwnsImage);
  ASSERT_NE(nullptr, entry.mScaledImage);
  // The scaled picture is registered in the application's set of memory images.
  EXPECT_EQ(1u, app.app.mMemoryImageSet.count(static_cast<Kit::MemoryImage*>(entry.mScaledImage)));
  EXPECT_EQ(8, entry.mScaledImage->GetHeight());
  EXPECT_EQ(8, font.GetAscent());
  // The copy measures the same at the same scale.
  std::unique_ptr<Kit::Font> copy(font.Duplicate());
  EXPECT_EQ(24, copy->StringWidth("AB"));
}

} // namespace
