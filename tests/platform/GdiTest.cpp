/*
 * Exercises the GDI layer of the platform code: MulDiv rounding, screen DC capabilities, font
 * creation and family fallback, text measuring through DrawTextExA, and text drawn into test-owned
 * memory or into a DirectDraw surface. MemoryDc gives a DeviceContext whose pixels live in a
 * vector, so every drawn pixel can be read back. measure() gives the width of text under whichever
 * font a DC has selected. Every GdiTest starts from the default desktop mode with no injected
 * faults and must end with no live GDI objects, so each test deletes its fonts and releases its
 * screen DCs.
 */
#include <gtest/gtest.h>

#include "platform/ddraw.h"
#include "platform/gdi.h"
#include "platform/headless/ddraw_control.h"
#include "platform/headless/desktop_control.h"
#include "platform/headless/faults.h"
#include "platform/headless/gdi_control.h"
#include "support/DirectDraw.h"

#include <cstring>
#include <string>
#include <vector>

using namespace platform;
using namespace platform::gdi;

namespace {

// A DC over memory of our own, with a guard frame around the visible part.
struct MemoryDc {
  // Fills only the visible pixels; the extra bytes at the end of each row stay zero. At 32 bits
  // the masks give 8 bits each to red, green and blue; any other depth is treated as RGB565.
  MemoryDc(int width, int height, int bits, std::uint32_t fill)
      : bytes(std::size_t(pitch_of(width, bits)) * std::size_t(height)) {
    dc.pixels.bits = bytes.data();
    dc.pixels.pitch = pitch_of(width, bits);
    dc.pixels.width = width;
    dc.pixels.height = height;
    dc.pixels.bits_per_pixel = bits;
    if (bits == 32) {
      dc.pixels.red_mask = 0xFF0000;
      dc.pixels.green_mask = 0xFF00;
      dc.pixels.blue_mask = 0xFF;
    } else {
      dc.pixels.red_mask = 0xF800;
      dc.pixels.green_mask = 0x07E0;
      dc.pixels.blue_mask = 0x001F;
    }
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) set(x, y, fill);
  }
  // Each row gets 12 bytes beyond its pixels, so the pitch differs from the row's pixel bytes and
  // anything drawing here must step rows by the pitch. For example, 120 pixels at 32 bits give 480
  // + 12 = 492 bytes, and at 16 bits 240 + 12 = 252.
  static int pitch_of(int width, int bits) { return width * bits / 8 + 12; }
  // Reads one pixel at the row's pitch offset: a 32-bit word at 32 bits per pixel, otherwise a
  // 16-bit word widened to 32 bits.
  std::uint32_t at(int x, int y) const {
    const std::uint8_t* row = bytes.data() + std::ptrdiff_t(y) * dc.pixels.pitch;
    if (dc.pixels.bits_per_pixel == 32) return reinterpret_cast<const std::uint32_t*>(row)[x];
    return reinterpret_cast<const std::uint16_t*>(row)[x];
  }
  // Writes the same way; at 16 bits only the low 16 bits of the value are kept.
  void set(int x, int y, std::uint32_t v) {
    std::uint8_t* row = bytes.data() + std::ptrdiff_t(y) * dc.pixels.pitch;
    if (dc.pixels.bits_per_pixel == 32)
      reinterpret_cast<std::uint32_t*>(row)[x] = v;
    else
      reinterpret_cast<std::uint16_t*>(row)[x] = std::uint16_t(v);
  }

  std::vector<std::uint8_t> bytes;
  DeviceContext dc;
};

// The height is passed negated, which asks for a character height in pixels rather than a cell
// height (a positive height is tested in PixelHeightsAboveAThousandAreCapped).
HFONT make_font(const char* face, int pixel_height, bool bold = false, bool italic = false,
                bool underline = false) {
  return CreateFontA(-pixel_height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, italic, underline, 0, 0,
                     OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, 0, face);
}

// DT_CALCRECT, starting from an empty rect at the origin, grows right to the widest line and
// bottom to the total height. DT_NOPREFIX keeps '&' as an ordinary character. The text is copied
// because DrawTextExA takes a writable buffer.
int measure(HDC dc, const std::string& text, RECT* out = nullptr) {
  RECT r{0, 0, 0, 0};
  std::string copy = text;
  DrawTextExA(dc, copy.data(), int(copy.size()), &r, DT_CALCRECT | DT_NOPREFIX, nullptr);
  if (out) *out = r;
  return r.right;
}

class GdiTest : public ::testing::Test {
protected:
  void SetUp() override {
    headless::reset_desktop_mode();
    faults::clear();
  }
  void TearDown() override {
    faults::clear();
    // Every font made and every screen DC obtained during a test must be deleted or released
    // before the test ends.
    EXPECT_EQ(headless::gdi_live_objects().total(), 0);
  }
};

// Worked cases: 8 * 96 / 72 = 10.67 rounds to 11; 1 / 2 = 0.5 gives 1 and -0.5 gives -1; 3 / -2 =
// -1.5 gives -2. A zero divisor gives -1. So does 2^30 * 8 / 1 = 2^33, which overflows an int,
// while 2^33 / 16 = 2^29 fits.
TEST_F(GdiTest, MulDivRoundsHalfAwayFromZeroAndRefusesWhatDoesNotFit) {
  struct Case {
    int a, b, c, expected;
  } cases[] = {
      {12, 96, 72, 16},  {8, 96, 72, 11},        {-12, 96, 72, -16},  {1, 1, 2, 1},
      {-1, 1, 2, -1},    {3, 1, -2, -2},         {5, 5, 0, -1},       {0, 7, 3, 0},
      {1 << 30, 8, 1, -1}, {1 << 30, 8, 16, 1 << 29},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << " " << c.b << " " << c.c;
}

TEST_F(GdiTest, ScreenDcAnswersTheDesktopAndNinetySixDotsPerInch) {
  // The mode set here is what HORZRES, VERTRES and BITSPIXEL report, while LOGPIXELSY stays 96.
  headless::set_desktop_mode(desktop::mode_rgb565(1024, 768, 60));
  HDC dc = GetDC(nullptr);
  ASSERT_NE(dc, nullptr);
  // The screen DC counts as a live object until ReleaseDC, which returns 1.
  EXPECT_EQ(headless::gdi_live_objects().dcs, 1);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 1024);
  EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 768);
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 16);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
  EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
  EXPECT_EQ(headless::gdi_live_objects().dcs, 0);
}

TEST_F(GdiTest, TwelvePointsAtNinetySixDotsAskForSixteenPixelsWithSoundMetrics) {
  HDC dc = GetDC(nullptr);
  // 12 points at 96 dots per inch: 12 * 96 / 72 = 16 pixels.
  const int pixels = MulDiv(12, GetDeviceCaps(dc, LOGPIXELSY), 72);
  EXPECT_EQ(pixels, 16);
  HFONT font = make_font("Tahoma", pixels);
  EXPECT_EQ(headless::font_pixel_height(font), 16);
  // SelectObject returns the font it replaced; that font is put back before this one is deleted.
  HGDIOBJ old = SelectObject(dc, font);
  ASSERT_NE(old, nullptr);
  TEXTMETRICA tm{};
  ASSERT_TRUE(GetTextMetricsA(dc, &tm));
  EXPECT_GT(tm.tmAscent, 0);
  EXPECT_GT(tm.tmDescent, 0);
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  // A negative height asks for the character height, so the cell may be taller than 16; up to 24
  // is allowed.
  EXPECT_GE(tm.tmHeight, 16);
  EXPECT_LE(tm.tmHeight, 24);
  EXPECT_EQ(SelectObject(dc, old), font);
  EXPECT_TRUE(DeleteObject(font));
  ReleaseDC(nullptr, dc);
}

TEST_F(GdiTest, FamiliesResolveAndUnknownOnesFallBackToDejaVu) {
  struct Case {
    const char* asked;
    bool bold, italic;
  } cases[] = {{"SansSerif", false, false}, {"Tahoma", true, false}, {"Tahoma", false, true},
               {"No Such Family 8472", false, false}, {"", false, false}};
  // Every face, including the empty name, must resolve to some font file and family. Only the
  // unknown name is checked against the DejaVu Sans fallback.
  for (const Case& c : cases) {
    HFONT font = make_font(c.asked, 13, c.bold, c.italic);
    EXPECT_FALSE(headless::font_file(font).empty()) << c.asked;
    EXPECT_NE(headless::font_family(font), "") << c.asked;
    if (std::string(c.asked) == "No Such Family 8472") {
      EXPECT_EQ(headless::font_family(font), "DejaVu Sans");
    }
    DeleteObject(font);
  }
}

TEST_F(GdiTest, BoldAndItalicWidenOrSlantTheSameText) {
  HDC dc = GetDC(nullptr);
  HFONT plain = make_font("SansSerif", 20);
  HFONT bold = make_font("SansSerif", 20, true);
  SelectObject(dc, plain);
  // Same text and height; only the weight differs between the two measurements.
  const int w_plain = measure(dc, "Wide words");
  SelectObject(dc, bold);
  const int w_bold = measure(dc, "Wide words");
  EXPECT_GT(w_bold, w_plain);
  DeleteObject(plain);
  DeleteObject(bold);
  ReleaseDC(nullptr, dc);
}

TEST_F(GdiTest, MeasuringGivesTheWidestLineAndTakesAmpersandsLiterally) {
  HDC dc = GetDC(nullptr);
  HFONT font = make_font("SansSerif", 16);
  SelectObject(dc, font);
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  // abc holds the width of "abcd", the widest line of the three-line text measured below.
  const int ab = measure(dc, "ab"), cd = measure(dc, "cd"), abc = measure(dc, "abcd");
  EXPECT_GT(ab, 0);
  RECT two{};
  // Two lines measure as the wider of them and stand two cells tall.
  EXPECT_EQ(measure(dc, "ab\ncd", &two), std::max(ab, cd));
  EXPECT_EQ(two.bottom, 2 * tm.tmHeight);
  // CR LF breaks a line just as LF does.
  EXPECT_EQ(measure(dc, "ab\r\ncd"), std::max(ab, cd));
  EXPECT_EQ(measure(dc, "x\nabcd\ny"), abc);
  EXPECT_EQ(measure(dc, ""), 0);
  // With DT_NOPREFIX the ampersand is a glyph with its own width.
  EXPECT_EQ(measure(dc, "a&b"), measure(dc, "a") + measure(dc, "&") + measure(dc, "b"));
  EXPECT_GT(measure(dc, "&"), 0);
  // Whole-pixel advances and no kerning: a run measures as its letters.
  EXPECT_EQ(measure(dc, "AVAV"), 2 * measure(dc, "A") + 2 * measure(dc, "V"));
  ReleaseDC(nullptr, dc);
  DeleteObject(font);
}

struct DrawCase {
  int bits;
  const char* text;
  bool underline;
};

// Runs the draw test once per DrawCase, with the GdiTest setup and its zero-live-objects check.
class GdiDrawTest : public GdiTest, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(GdiDrawTest, TextStaysInsideTheClipBoxAndItsCell) {
  const DrawCase& c = GetParam();
  // Any pixel that differs from this background counts as drawn.
  const std::uint32_t background = c.bits == 32 ? 0x00204060 : 0x2104;
  MemoryDc mem(120, 60, c.bits, background);
  HFONT font = make_font("Tahoma", 16, false, false, c.underline);
  HDC dc = &mem.dc;
  SelectObject(dc, font);
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  // The width of the text cell, used below as the horizontal bound for every changed pixel.
  const int width = measure(dc, c.text);
  // SetBkMode returns the previous mode, which is OPAQUE by default. TRANSPARENT leaves the pixels
  // between glyph strokes untouched, so only glyph pixels change.
  EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
  SetTextColor(dc, 0x0000FF); // red
  // The two rectangles intersect, narrowing the clip to (14,12)-(60,50). Each call still leaves a
  // single rectangle, hence SIMPLEREGION both times.
  EXPECT_EQ(IntersectClipRect(dc, 14, 12, 100, 50), SIMPLEREGION);
  EXPECT_EQ(IntersectClipRect(dc, 0, 0, 60, 60), SIMPLEREGION);
  const int x = 10, y = 10;
  ASSERT_TRUE(TextOutA(dc, x, y, c.text, int(std::strlen(c.text))));
  int changed = 0;
  for (int py = 0; py < 60; ++py) {
    for (int px = 0; px < 120; ++px) {
      if (mem.at(px, py) == background) continue;
      ++changed;
      // A changed pixel must lie in the clip and in the text cell (x from 10 to 10 + width, y from
      // 10 to 10 + tmHeight), so drawing spills past neither.
      EXPECT_TRUE(px >= 14 && px < 60 && py >= 12 && py < 50) << px << "," << py;
      EXPECT_TRUE(px >= x && px < x + width && py >= y && py < y + tm.tmHeight)
          << px << "," << py;
    }
  }
  // More than 20 changed pixels shows the text was really drawn, not clipped away entirely.
  EXPECT_GT(changed, 20);
  // The reddest pixel is the text colour at full coverage.
  std::uint32_t full = c.bits == 32 ? 0xFF0000 : 0xF800;
  bool seen_full = false;
  for (int py = 12; py < 50; ++py)
    for (int px = 14; px < 60; ++px) seen_full |= mem.at(px, py) == full;
  EXPECT_TRUE(seen_full);
  DeleteObject(font);
}

INSTANTIATE_TEST_SUITE_P(Formats, GdiDrawTest,
                         ::testing::Values(DrawCase{32, "Hgj&W", false},
                                           DrawCase{16, "Hgj&W", false},
                                           DrawCase{32, "\xC6\xE6\xF9", true},
                                           DrawCase{16, "Ab c", true}),
                         [](const auto& info) {
                           // Names each instance by depth and index, such as 16_bits_1 for the
                           // second case.
                           return std::to_string(info.param.bits) + "_bits_" +
                                  std::to_string(info.index);
                         });

TEST_F(GdiTest, CyrillicBytesDrawGlyphsOfTheirOwn) {
  HDC dc = GetDC(nullptr);
  HFONT font = make_font("SansSerif", 18);
  SelectObject(dc, font);
  // 0xC6 is a Cyrillic capital, wider than the Latin letter its byte is not.
  EXPECT_GT(measure(dc, "\xC6"), 0);
  EXPECT_NE(measure(dc, "\xC6"), measure(dc, "I"));
  ReleaseDC(nullptr, dc);
  // Drawn white on a black 32-bit memory DC, the byte must light more than 15 pixels.
  MemoryDc mem(40, 40, 32, 0);
  SelectObject(&mem.dc, font);
  SetBkMode(&mem.dc, TRANSPARENT);
  SetTextColor(&mem.dc, 0xFFFFFF);
  TextOutA(&mem.dc, 2, 2, "\xC6", 1);
  int lit = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) lit += mem.at(x, y) != 0;
  EXPECT_GT(lit, 15);
  DeleteObject(font);
}

TEST_F(GdiTest, OpaqueBackgroundFillsTheCellWhite) {
  // The background mode stays at its default, opaque, so the text cell is filled white beneath the
  // black glyphs.
  MemoryDc mem(60, 40, 32, 0);
  HFONT font = make_font("SansSerif", 14);
  SelectObject(&mem.dc, font);
  SetTextColor(&mem.dc, 0);
  TextOutA(&mem.dc, 5, 5, "ii", 2);
  // The cell's top-left corner, where the narrow letters leave background, is white once the top
  // byte is masked off. The pixel just left of the cell stays black.
  EXPECT_EQ(mem.at(5, 5) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(mem.at(4, 5), 0u);
  DeleteObject(font);
}

TEST_F(GdiTest, EmptyClipDrawsNothing) {
  MemoryDc mem(40, 30, 32, 0);
  HFONT font = make_font("SansSerif", 14);
  SelectObject(&mem.dc, font);
  SetBkMode(&mem.dc, TRANSPARENT);
  SetTextColor(&mem.dc, 0xFFFFFF);
  // A right edge of 5, left of the left edge at 10, gives an empty clip, reported as NULLREGION;
  // after that no pixel may change.
  EXPECT_EQ(IntersectClipRect(&mem.dc, 10, 10, 5, 20), NULLREGION);
  TextOutA(&mem.dc, 2, 2, "Hello", 5);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(mem.at(x, y), 0u);
  DeleteObject(font);
}

TEST_F(GdiTest, CopiesThroughTheLogicalFontMeasureAlike) {
  HFONT font = make_font("Tahoma", 15, true);
  LOGFONTA lf{};
  // With no buffer, GetObjectA reports the size a LOGFONTA needs; a buffer one byte short is
  // refused with 0.
  EXPECT_EQ(GetObjectA(font, 0, nullptr), int(sizeof lf));
  EXPECT_EQ(GetObjectA(font, int(sizeof lf) - 1, &lf), 0);
  ASSERT_EQ(GetObjectA(font, int(sizeof lf), &lf), int(sizeof lf));
  // make_font stored the height negated, so -15.
  EXPECT_EQ(lf.lfHeight, -15);
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_STREQ(lf.lfFaceName, "Tahoma");
  HFONT copy = CreateFontIndirectA(&lf);
  // CreateFontIndirectA makes a second font object, two live fonts in all, that measures the same
  // as the font it was read from.
  ASSERT_NE(copy, font);
  HDC dc = GetDC(nullptr);
  SelectObject(dc, font);
  const int a = measure(dc, "Copy me");
  SelectObject(dc, copy);
  EXPECT_EQ(measure(dc, "Copy me"), a);
  ReleaseDC(nullptr, dc);
  EXPECT_EQ(headless::gdi_live_objects().fonts, 2);
  EXPECT_TRUE(DeleteObject(font));
  // A second delete of the same handle fails, and a deleted font can no longer be read.
  EXPECT_FALSE(DeleteObject(font));
  EXPECT_EQ(GetObjectA(font, int(sizeof lf), &lf), 0);
  EXPECT_TRUE(DeleteObject(copy));
}

TEST_F(GdiTest, ADeletedFontLeftSelectedFallsBackToTheStockFont) {
  MemoryDc mem(40, 30, 32, 0);
  HFONT font = make_font("SansSerif", 30);
  // The memory DC's first selection hands back its stock font, which the screen DC then uses to
  // give the reference width.
  HGDIOBJ stock = SelectObject(&mem.dc, font);
  DeleteObject(font);
  HDC screen = GetDC(nullptr);
  SelectObject(screen, stock);
  const int stock_width = measure(screen, "W");
  ReleaseDC(nullptr, screen);
  // The memory DC still has the deleted font selected, yet measures as the stock font does.
  EXPECT_EQ(measure(&mem.dc, "W"), stock_width);
  // A deleted handle cannot be selected, so SelectObject returns nullptr.
  EXPECT_EQ(SelectObject(&mem.dc, font), nullptr);
}

TEST_F(GdiTest, PixelHeightsAboveAThousandAreCapped) {
  // Asked for 5000 pixels (height -5000), the font is made at 1000.
  HFONT font = make_font("SansSerif", 5000);
  EXPECT_EQ(headless::font_pixel_height(font), 1000);
  DeleteObject(font);
  HFONT cell = CreateFontA(40, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "SansSerif");
  HDC dc = GetDC(nullptr);
  SelectObject(dc, cell);
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  // A positive height asks for the cell.
  EXPECT_NEAR(tm.tmHeight, 40, 1);
  ReleaseDC(nullptr, dc);
  DeleteObject(cell);
}

TEST_F(GdiTest, WithoutAUsableFaceAFontMeasuresZeroAndDrawsNothing) {
  // The injected fault makes opening the font face fail; the font handle is still made but has no
  // file behind it.
  faults::inject_under("gdi.open_face", "/", 1);
  HFONT font = make_font("SansSerif", 23);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(headless::font_file(font), "");
  MemoryDc mem(40, 30, 32, 0);
  SelectObject(&mem.dc, font);
  SetTextColor(&mem.dc, 0xFFFFFF);
  EXPECT_EQ(measure(&mem.dc, "Hello"), 0);
  TEXTMETRICA tm{};
  // GetTextMetricsA still succeeds and reports a zero height. Measuring gives 0, and drawing
  // changes no pixel even with the default opaque background.
  EXPECT_TRUE(GetTextMetricsA(&mem.dc, &tm));
  EXPECT_EQ(tm.tmHeight, 0);
  TextOutA(&mem.dc, 2, 2, "Hello", 5);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(mem.at(x, y), 0u);
  DeleteObject(font);
}

TEST_F(GdiTest, TextReachesASurfaceThroughItsDc) {
  using namespace platform::ddraw;
  // DirectDrawCreateEx is looked up by name in the ddraw export table and called through the cast
  // pointer.
  const auto create_ex =
      proc_cast<DirectDrawCreateExProc>(find_export(ddraw_exports(), "DirectDrawCreateEx"));
  DirectDraw7* dd = nullptr;
  ASSERT_EQ(create_ex(nullptr, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr), DD_OK);
  DDPIXELFORMAT pf = testsupport::rgb565();
  DDSURFACEDESC2 desc = testsupport::offscreen(64, 32, &pf);
  DirectDrawSurface7* surface = nullptr;
  ASSERT_EQ(dd->CreateSurface(&desc, &surface, nullptr), DD_OK);
  HDC dc = nullptr;
  // The surface's DC reports the surface's depth: 16 bits for RGB565.
  ASSERT_EQ(surface->GetDC(&dc), DD_OK);
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 16);
  HFONT font = make_font("Tahoma", 14);
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, 0x00FF00);
  TextOutA(dc, 1, 1, "Go", 2);
  SelectObject(dc, old);
  // The DC is released before Lock, and the drawn pixels are then read through the locked surface.
  ASSERT_EQ(surface->ReleaseDC(dc), DD_OK);
  DDSURFACEDESC2 locked{};
  locked.dwSize = sizeof locked;
  ASSERT_EQ(surface->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DD_OK);
  int green = 0;
  for (int y = 0; y < 32; ++y) {
    auto* row = reinterpret_cast<std::uint16_t*>(static_cast<std::uint8_t*>(locked.lpSurface) +
                                                 y * locked.lPitch);
    for (int x = 0; x < 64; ++x) {
      // Under RGB565, 0xF81F covers the red and blue bits, which green text must leave at zero
      // everywhere; 0x07E0 is green at full strength.
      EXPECT_EQ(row[x] & 0xF81F, 0) << x << "," << y;
      green += row[x] == 0x07E0;
    }
  }
  EXPECT_GT(green, 5);
  surface->Unlock(nullptr);
  surface->Release();
  dd->Release();
  DeleteObject(font);
  // Beyond the GDI objects checked in TearDown, the surface and the DirectDraw object must also be
  // gone.
  EXPECT_EQ(headless::ddraw_live_objects().total(), 0);
}

} // namespace
