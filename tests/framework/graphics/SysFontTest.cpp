// System fonts over the platform's GDI: the metric rules, measuring, and
// drawing onto surface images only, in the cell the placement gives. Glyph
// shapes are the face's business, so no test compares glyph pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SysFont.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/dxresult.h"
#include "platform/gdi.h"
#include "platform/headless/faults.h"
#include "platform/headless/gdi_control.h"
#include "support/DisplayScreen.h"

namespace {

namespace gdi = platform::gdi;
using Kit::Color;
using Kit::Rect;
using Kit::SysFont;
using testsupport::DisplayScreen;
using testsupport::PixelLayout;

// Opaque fill for every surface target. The tests compare against the value read back from the
// surface rather than this constant, because a 565 surface stores it with its low bits dropped.
constexpr uint32_t kBackground = 0xFF204060;

// Reads the font's handle back as a LOGFONTA. A zero return from GetObjectA fails the calling
// test, and the zeroed description is then returned.
gdi::LOGFONTA Description(const SysFont& font) {
  gdi::LOGFONTA description{};
  EXPECT_NE(0, gdi::GetObjectA(font.mHFont, sizeof description, &description));
  return description;
}

TEST(SysFont, PointSizesBecomePixelHeightsAt96Dpi) {
  DisplayScreen screen;
  // Each case converts points to pixels at 96 dpi as points × 96 / 72, rounded to nearest: 12
  // gives exactly 16 and 9 gives exactly 12.
  const struct {
    const char* face;
    int32_t points;
    bool bold, italic, underline;
    int pixels;
  } cases[] = {
      {"SansSerif", 12, false, false, false, 16},
      {"Tahoma", 9, false, false, false, 12},
      {"Tahoma", 10, true, false, false, 13},   // 13.33 rounds down
      {"SansSerif", 11, false, true, true, 15}, // 14.67 rounds up
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.points));
    // Every case asks for character set 204 and expects it back unchanged in the description.
    SysFont font(&screen.app(), c.face, c.points, 204, c.bold, c.italic, c.underline);
    // Both requested faces resolve to the same family in the headless GDI, while the description
    // still holds the name that was asked for.
    EXPECT_EQ("DejaVu Sans", platform::headless::font_family(font.mHFont));
    EXPECT_EQ(c.pixels, platform::headless::font_pixel_height(font.mHFont));
    const gdi::LOGFONTA d = Description(font);
    EXPECT_EQ(-c.pixels, d.lfHeight); // a character height, not a cell height
    // Bold maps to weight 700, and anything else to 400; no other weight is requested here.
    EXPECT_EQ(c.bold ? 700 : 400, d.lfWeight);
    EXPECT_EQ(c.italic, d.lfItalic != 0);
    EXPECT_EQ(c.underline, d.lfUnderline != 0);
    EXPECT_EQ(204, d.lfCharSet);
    EXPECT_EQ(gdi::OUT_TT_PRECIS, d.lfOutPrecision);
    EXPECT_EQ(gdi::ANTIALIASED_QUALITY, d.lfQuality);
    EXPECT_EQ(std::string(c.face), d.lfFaceName);

    // Ascent and height are the text metrics; the rest stays 0.
    gdi::HDC dc = gdi::GetDC(nullptr);
    // The font must be selected into a DC for GetTextMetricsA to describe it. The previous object
    // goes back before the DC is released, so the live-object count can return to zero.
    gdi::HGDIOBJ previous = gdi::SelectObject(dc, font.mHFont);
    gdi::TEXTMETRICA metrics{};
    ASSERT_TRUE(gdi::GetTextMetricsA(dc, &metrics));
    gdi::SelectObject(dc, previous);
    gdi::ReleaseDC(nullptr, dc);
    EXPECT_GT(metrics.tmAscent, 0);
    EXPECT_EQ(metrics.tmAscent, font.GetAscent());
    EXPECT_EQ(metrics.tmHeight, font.GetHeight());
    EXPECT_EQ(0, font.GetAscentPadding());
    EXPECT_EQ(0, font.GetLineSpacingOffset());
  }
  // Every font handle and DC made in the loop must be gone by now, since each SysFont is destroyed
  // at the end of its iteration.
  EXPECT_EQ(0, platform::headless::gdi_live_objects().total());
}

TEST(SysFont, CopiesHaveHandlesOfTheirOwn) {
  DisplayScreen screen;
  // 14 points at 96 dpi is 18.67, which rounds to 19 pixels, the height the copy is checked for
  // once the original is gone.
  auto font = std::make_unique<SysFont>(&screen.app(), "SansSerif", 14, 0, true);
  const int32_t width = font->StringWidth("Copy me");
  // Duplicate returns the base Font type, and the cast holds only because a SysFont duplicates
  // into a SysFont.
  std::unique_ptr<Kit::Font> copy(font->Duplicate());
  auto* sys = static_cast<SysFont*>(copy.get());
  // The copy makes a second font handle rather than sharing the first, so two fonts are live until
  // the original is reset.
  EXPECT_NE(font->mHFont, sys->mHFont);
  EXPECT_EQ(2, platform::headless::gdi_live_objects().fonts);
  EXPECT_EQ(Description(*font).lfWeight, Description(*sys).lfWeight);
  EXPECT_EQ(&screen.app(), sys->mApp);
  // Destroying the original must release only its own handle. The copy then still measures and
  // describes itself as before.
  font.reset();
  EXPECT_EQ(1, platform::headless::gdi_live_objects().fonts);
  EXPECT_EQ(width, copy->StringWidth("Copy me"));
  EXPECT_EQ(Description(*sys).lfHeight, -19);
  copy.reset();
  EXPECT_EQ(0, platform::headless::gdi_live_objects().total());
}

TEST(SysFont, MeasuresTheWidestLineAndAmpersandsAsText) {
  DisplayScreen screen;
  SysFont font(&screen.app(), "SansSerif", 12);
  // "ab" is the shorter line in every multi-line check below, so each of them must come out as the
  // width of "cdef".
  const int32_t a = font.StringWidth("ab");
  const int32_t cdef = font.StringWidth("cdef");
  const int32_t amp = font.StringWidth("&");
  EXPECT_EQ(0, font.StringWidth(""));
  EXPECT_GT(cdef, a);
  EXPECT_EQ(cdef, font.StringWidth("ab\ncdef"));
  // A CR before the LF still splits the lines, and the width does not depend on which line comes
  // first.
  EXPECT_EQ(cdef, font.StringWidth("cdef\r\nab"));
  EXPECT_GT(amp, 0);
  // Two ampersands measure as two characters, so no prefix processing turns "&&" into one
  // character or "&" into nothing.
  EXPECT_EQ(2 * amp, font.StringWidth("&&"));
  EXPECT_EQ(a + amp, font.StringWidth("ab&"));
  // Windows-1251 letters are letters, not missing glyphs.
  EXPECT_GT(font.StringWidth("\xc6"), font.StringWidth("."));
  // Through the base: one character measured as a string.
  EXPECT_EQ(amp, font.CharWidth('&'));
  // With 'A' after it the width stays the plain one, so the kerned width adds nothing for this
  // pair.
  EXPECT_EQ(amp, font.CharWidthKerned('&', 'A'));
}

// A surface image filled with the background, whose surface alone holds it,
// so that its bits are read back from the surface as the drawn ones will be.
std::unique_ptr<Kit::DDImage> Target(DisplayScreen& screen, int32_t width, int32_t height) {
  auto image = std::make_unique<Kit::DDImage>(&screen.display());
  std::vector<uint32_t> pixels(size_t(width) * height, kBackground);
  image->SetBits(pixels.data(), width, height, true);
  // Once the memory copies are freed, GetBits reads back from the surface. The background the
  // tests compare with is therefore the surface's own rendering of kBackground, which differs from
  // it in 565.
  EXPECT_TRUE(image->CreateSurface());
  image->FreeMemoryCopies();
  return image;
}

struct Box {
  // Starting at the extremes makes empty() true until the first changed pixel, after which left ≤
  // right holds.
  int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
  bool empty() const { return left > right; }
};

// Where the pixels differ from the background; the read-back is opaque.
Box Changed(Kit::DDImage& image, uint32_t background) {
  Box box;
  const uint32_t* bits = image.GetBits();
  for (int32_t y = 0; y < image.GetHeight(); ++y)
    for (int32_t x = 0; x < image.GetWidth(); ++x)
      if ((bits[y * image.GetWidth() + x] | 0xFF000000u) != background) {
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y);
      }
  // The box is inclusive on all sides: a single changed pixel at (4, 7) gives left = right = 4 and
  // top = bottom = 7.
  return box;
}

TEST(SysFont, DrawsInTheCellOfItsPlacement) {
  // Both pixel layouts run the same checks, each with a fresh screen, font and target.
  for (PixelLayout layout : {PixelLayout::Xrgb8888, PixelLayout::Rgb565}) {
    SCOPED_TRACE(layout == PixelLayout::Rgb565 ? "565" : "8888");
    DisplayScreen screen(layout);
    SysFont font(&screen.app(), "SansSerif", 12);
    auto image = Target(screen, 120, 40);
    const uint32_t background = image->GetBits()[0] | 0xFF000000u; // as the surface holds it
    Kit::Graphics g(image.get());
    // The translation moves the text 3 right and 2 down, so drawing at (10, 20) puts its left edge
    // at column 13 and its baseline at row 22.
    g.Translate(3, 2);
    g.SetFont(&font);
    // Alpha 0: the colour's alpha is not used.
    g.SetColor(Color(255, 0, 0, 0));
    g.DrawString("Hxg&", 10, 20);
    const Box box = Changed(*image, background);
    ASSERT_FALSE(box.empty());
    // The cell starts at x plus 3, and at y minus the ascent plus one row plus the 2-row
    // translation. Its width is the measured string width and its height the font's height.
    const int32_t left = 10 + 3, top = 20 - font.GetAscent() + 1 + 2;
    EXPECT_GE(box.left, left);
    EXPECT_LT(box.right, left + font.StringWidth("Hxg&"));
    EXPECT_GE(box.top, top);
    EXPECT_LT(box.bottom, top + font.GetHeight());
    // The descender of g goes below the baseline, the H reaches up to the
    // ascent's rows.
    EXPECT_GT(box.bottom, 20 + 2);
    // Only a letter as tall as H reaches a row half the ascent above the baseline, so the box must
    // start higher than that.
    EXPECT_LT(box.top, 20 + 2 - font.GetAscent() / 2);
    // Red text on a transparent background: no pixel got more green or blue.
    const uint32_t* bits = image->GetBits();
    bool reddened = false;
    for (int32_t i = 0; i < 120 * 40; ++i) {
      const uint32_t p = bits[i];
      // With the read-back as 0xAARRGGBB, green and blue must never exceed the background's, and
      // some pixel must gain red. This shows the red colour was used even though its alpha is 0.
      EXPECT_LE(p & 0xFF00, background & 0xFF00);
      EXPECT_LE(p & 0xFF, background & 0xFF);
      reddened = reddened || (p & 0xFF0000) > (background & 0xFF0000);
    }
    EXPECT_TRUE(reddened);
  }
}

// Names are typed with Yo and yo (0xA8, 0xB8), which lie outside the code
// page's run of letters: the system face draws them as the letters they are,
// their diaeresis above the plain E's top, not as a missing glyph.
TEST(SysFont, DrawsYoAndYoWithTheirDiaeresis) {
  DisplayScreen screen;
  SysFont font(&screen.app(), "SansSerif", 14);
  // Each call draws on a fresh target so the two texts' boxes never mix. It returns the top row of
  // whatever changed.
  auto top_of = [&](const char* text) {
    auto image = Target(screen, 60, 40);
    const uint32_t background = image->GetBits()[0] | 0xFF000000u;
    Kit::Graphics g(image.get());
    g.SetFont(&font);
    g.SetColor(Color::White);
    g.DrawString(text, 10, 30);
    const Box box = Changed(*image, background);
    EXPECT_FALSE(box.empty()) << text;
    return box.top;
  };
  const struct {
    const char* yo;
    const char* plain;
  } cases[] = {{"\xA8", "\xC5"}, {"\xB8", "\xE5"}};
  for (const auto& c : cases) {
    // Each Yo letter must be exactly as wide as its plain E, as a letter of the same face is.
    EXPECT_EQ(font.CharWidth(c.yo[0]), font.CharWidth(c.plain[0])) << int(uint8_t(c.yo[0]));
    // A smaller top row means the diaeresis sits above the plain letter's top.
    EXPECT_LT(top_of(c.yo), top_of(c.plain)) << int(uint8_t(c.yo[0]));
  }
}

TEST(SysFont, ColumnsAreTruncatedSums) {
  DisplayScreen screen;
  SysFont font(&screen.app(), "SansSerif", 12);
  auto drawAt = [&](float tx) {
    auto image = Target(screen, 80, 30);
    Kit::Graphics g(image.get());
    // Setting mTransX directly gives a fractional translation, which Translate's integer arguments
    // cannot.
    g.mTransX = tx;
    g.SetFont(&font);
    g.SetColor(Color::White);
    g.DrawString("Il", 10, 18);
    const uint32_t* bits = image->GetBits();
    return std::vector<uint32_t>(bits, bits + 80 * 30);
  };
  const std::vector<uint32_t> at10 = drawAt(0.0f);
  // 10 + 0.5 and 10 + 0.99 both truncate to column 10, matching no translation. 10 + 1.0 gives
  // column 11 and so different pixels.
  EXPECT_EQ(at10, drawAt(0.5f));
  EXPECT_EQ(at10, drawAt(0.99f));
  EXPECT_NE(at10, drawAt(1.0f));
  // -0.5 truncates toward zero: column 9.5 becomes 9, as -1 gives.
  EXPECT_EQ(drawAt(-1.0f), drawAt(-0.5f));
}

TEST(SysFont, DrawsOnlyWithinTheClip) {
  DisplayScreen screen;
  SysFont font(&screen.app(), "SansSerif", 14);
  auto image = Target(screen, 100, 30);
  const uint32_t background = image->GetBits()[0] | 0xFF000000u;
  Kit::Graphics g(image.get());
  g.SetFont(&font);
  g.SetColor(Color::White);
  // The clip keeps columns 0 to 19. Six W letters from x 2 reach well past column 20, so any spill
  // would show in the box.
  g.ClipRect(0, 0, 20, 30);
  g.DrawString("WWWWWW", 2, 20);
  const Box box = Changed(*image, background);
  ASSERT_FALSE(box.empty());
  EXPECT_LT(box.right, 20);
}

TEST(SysFont, DrawsNothingIntoSoftwareImagesOrForEmptyStrings) {
  DisplayScreen screen;
  SysFont font(&screen.app(), "SansSerif", 12);
  Kit::MemoryImage memory(&screen.app());
  std::vector<uint32_t> pixels(40 * 20, kBackground);
  memory.SetBits(pixels.data(), 40, 20, true);
  Kit::Graphics g(&memory);
  g.SetFont(&font);
  // Text reaches surface images only: the software image's bits must compare equal to the original
  // vector after DrawString.
  g.DrawString("Text", 2, 15);
  EXPECT_EQ(pixels, std::vector<uint32_t>(memory.GetBits(), memory.GetBits() + 40 * 20));

  auto image = Target(screen, 40, 20);
  const uint32_t background = image->GetBits()[0] | 0xFF000000u;
  Kit::Graphics onSurface(image.get());
  onSurface.SetFont(&font);
  // An empty string must leave even a surface image untouched.
  onSurface.DrawString("", 2, 15);
  EXPECT_TRUE(Changed(*image, background).empty());
}

TEST(SysFont, ALockedImageStaysLocked) {
  DisplayScreen screen;
  SysFont font(&screen.app(), "SansSerif", 12);
  auto image = Target(screen, 60, 20);
  // Locking twice gives lock depth 2, and drawing must leave that depth as it found it.
  ASSERT_TRUE(image->LockSurface());
  ASSERT_TRUE(image->LockSurface());
  Kit::Graphics g(image.get());
  g.SetFont(&font);
  g.SetColor(Color::White);
  g.DrawString("Lock", 2, 15);
  EXPECT_EQ(2, image->mLockDepth);
  // The lock description was filled again: it reaches the surface's pixels.
  ASSERT_NE(nullptr, image->mLockDescription.lpSurface);
  const auto* first = static_cast<const uint32_t*>(image->mLockDescription.lpSurface);
  // Rows are lPitch bytes apart, so a row's first uint32 index is y × lPitch / 4. A fully white
  // pixel anywhere in the 60 × 20 area shows the text reached the locked memory.
  bool text = false;
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 60; ++x)
      text = text || (first[y * image->mLockDescription.lPitch / 4 + x] & 0xFFFFFF) == 0xFFFFFF;
  EXPECT_TRUE(text);
  // Two unlocks balance the two locks.
  EXPECT_TRUE(image->UnlockSurface());
  EXPECT_TRUE(image->UnlockSurface());
  EXPECT_EQ(0, image->mLockDepth);
}

TEST(SysFont, AFailedRelockLeavesTheImageUnlocked) {
  DisplayScreen screen;
  SysFont font(&screen.app(), "SansSerif", 12);
  auto image = Target(screen, 60, 20);
  ASSERT_TRUE(image->LockSurface());
  // Makes the surface's Lock fail with DDERR_SURFACEBUSY. Since the image was locked before
  // drawing, the failing call is the relock after the text.
  platform::faults::inject("ddraw.Lock", 1, uint32_t(platform::DDERR_SURFACEBUSY));
  Kit::Graphics g(image.get());
  g.SetFont(&font);
  g.DrawString("Lock", 2, 15);
  platform::faults::clear();
  // After the failed relock the image counts no locks and holds no surface pointer, rather than
  // keeping the depth of 1 it had.
  EXPECT_EQ(0, image->mLockDepth);
  EXPECT_EQ(nullptr, image->mLockDescription.lpSurface);
  // Locking works again from scratch.
  EXPECT_TRUE(image->LockSurface());
  EXPECT_NE(nullptr, image->mLockDescription.lpSurface);
  EXPECT_TRUE(image->UnlockSurface());
}

TEST(SysFont, AFailedDeviceContextDrawsNothingAndRelocks) {
  DisplayScreen screen;
  SysFont font(&screen.app(), "SansSerif", 12);
  auto image = Target(screen, 60, 20);
  const uint32_t background = image->GetBits()[0] | 0xFF000000u;
  ASSERT_TRUE(image->LockSurface());
  // GetDC on the surface fails. The text is then skipped, but the lock taken before drawing is
  // back in place afterwards.
  platform::faults::inject("ddraw.GetDC", 1, uint32_t(platform::DDERR_GENERIC));
  Kit::Graphics g(image.get());
  g.SetFont(&font);
  g.SetColor(Color::White);
  g.DrawString("Lock", 2, 15);
  platform::faults::clear();
  EXPECT_EQ(1, image->mLockDepth);
  EXPECT_NE(nullptr, image->mLockDescription.lpSurface);
  EXPECT_TRUE(image->UnlockSurface());
  // Nothing was drawn anywhere on the image.
  EXPECT_TRUE(Changed(*image, background).empty());
}

// Counts the scenes it is asked to end.
class CountingRenderer : public Kit::D3DInterface {
public:
  // Each Flush the drawing code makes is counted, and the test reads the count after each
  // DrawString.
  void Flush() override { ++flushes; }
  int flushes = 0;
};

TEST(SysFont, TheRendererIsFlushedBeforeWritingOnTheScreenImageIn3D) {
  DisplayScreen screen;
  Kit::DDInterface& display = screen.display();
  // The display's renderer is deleted and the counter put in its place, so Flush calls made
  // through the display reach this object.
  auto* renderer = new CountingRenderer();
  delete display.mD3DInterface;
  display.mD3DInterface = renderer;
  SysFont font(&screen.app(), "SansSerif", 12);
  auto frame = Target(screen, 60, 20);
  auto other = Target(screen, 60, 20);
  Kit::WidgetManager widgets(&screen.app());
  widgets.mImage = frame.get();
  // Saved so that the application's own widget manager can be put back after the cases replace it.
  Kit::WidgetManager* const own = screen.app().mWidgetManager; // the application's, kept

  const struct {
    bool is3D;
    Kit::WidgetManager* manager;
    Kit::DDImage* target;
    // Only the first case flushes: 3D on, a widget manager present, and the target being that
    // manager's mImage. Dropping any one of the three leaves the count at 0.
    int flushes;
  } cases[] = {{true, &widgets, frame.get(), 1},
               {true, &widgets, other.get(), 0},
               {false, &widgets, frame.get(), 0},
               {true, nullptr, frame.get(), 0}};
  for (const auto& c : cases) {
    renderer->flushes = 0;
    display.mIs3D = c.is3D;
    screen.app().mWidgetManager = c.manager;
    Kit::Graphics g(c.target);
    g.SetFont(&font);
    g.DrawString("3D", 2, 15);
    EXPECT_EQ(c.flushes, renderer->flushes);
  }
  // Puts back the 2D mode and the application's own widget manager that the cases changed.
  display.mIs3D = false;
  screen.app().mWidgetManager = own;
}

} // namespace
