// Widgets given no font make their own system fonts on first use, and their
// labels then measure and draw in the cells their layout gives. Glyph shapes
// are the face's business: no test compares glyph pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/DDImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SysFont.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/DialogButton.h"
#include "framework/widgets/EditWidget.h"
#include "platform/gdi.h"
#include "platform/headless/gdi_control.h"
#include "support/DisplayScreen.h"
#include "support/RecordingImage.h"

namespace {

namespace gdi = platform::gdi;
using Kit::Color;
using Kit::Rect;
using Kit::SysFont;
using testsupport::DisplayScreen;

constexpr uint32_t kBackground = 0xFF204060;

// A surface image filled with the background; its bits are read back from
// the surface, where the system font writes.
std::unique_ptr<Kit::DDImage> Target(DisplayScreen& screen, int32_t width, int32_t height) {
  auto image = std::make_unique<Kit::DDImage>(&screen.display());
  std::vector<uint32_t> pixels(size_t(width) * height, kBackground);
  image->SetBits(pixels.data(), width, height, true);
  EXPECT_TRUE(image->CreateSurface());
  image->FreeMemoryCopies();
  return image;
}

struct Box {
  int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
  bool empty() const { return left > right; }
  void Add(int32_t x, int32_t y) {
    left = std::min(left, x);
    right = std::max(right, x);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
  }
};

TEST(DefaultFonts, EachWidgetMakesItsSystemFontOnFirstUse) {
  DisplayScreen screen;
  test::RecordingImage target(400, 300, "screen");
  test::RecordingImage box(30, 30, "box");
  struct Case {
    const char* what;
    std::function<Kit::Font*()> firstUse;
    int pixels; // at 96 dpi; 0: no font is made
    int charSet;
  };
  Kit::ButtonWidget button(1, nullptr);
  Kit::ButtonWidget unlabelled(2, nullptr);
  Kit::DialogButton dialogButton(&box, 1000, nullptr);
  Kit::DialogButton plainDialogButton(nullptr, 1000, nullptr);
  Kit::EditWidget edit(3, nullptr);
  Kit::Dialog dialog(nullptr, nullptr, 4, false, "Header", "Lines", "", 0);
  Kit::Dialog drawn(nullptr, nullptr, 5, false, "Header", "Lines", "", 0);
  const std::vector<Case> cases = {
      // 10 points are 13 pixels, 12 are 16 and 14 are 19.
      {"button", [&] { return button.mFont; }, 13, 0},
      {"button without label", [&] { return unlabelled.mFont; }, 0, 0},
      {"dialog button", [&] { return dialogButton.mFont; }, 16, 1},
      // Without a box image it draws as a plain button.
      {"dialog button without box", [&] { return plainDialogButton.mFont; }, 13, 0},
      {"edit field, even empty", [&] { return edit.mFont; }, 13, 0},
      {"dialog header, measured", [&] { return dialog.mHeaderFont; }, 19, 0},
      {"dialog lines, measured", [&] { return dialog.mLinesFont; }, 16, 0},
      {"dialog header, drawn", [&] { return drawn.mHeaderFont; }, 19, 0},
      {"dialog lines, drawn", [&] { return drawn.mLinesFont; }, 16, 0},
  };
  for (Kit::ButtonWidget* b : {&button, &unlabelled, static_cast<Kit::ButtonWidget*>(&dialogButton),
                               static_cast<Kit::ButtonWidget*>(&plainDialogButton)}) {
    EXPECT_EQ(nullptr, b->mFont);
    b->Resize(0, 0, 80, 24);
    if (b != &unlabelled) b->mLabel = "Label";
  }
  EXPECT_EQ(nullptr, edit.mFont);
  EXPECT_EQ(nullptr, dialog.mHeaderFont);
  {
    Kit::Graphics g(&target);
    button.Draw(&g);
    unlabelled.Draw(&g);
    dialogButton.Draw(&g);
    plainDialogButton.Draw(&g);
    edit.Resize(0, 0, 100, 20);
    edit.Draw(&g);
    dialog.GetPreferredHeight(300);
    drawn.Resize(0, 0, 300, 200);
    drawn.Draw(&g);
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Kit::Font* font = c.firstUse();
    if (c.pixels == 0) {
      EXPECT_EQ(nullptr, font);
      continue;
    }
    auto* sys = dynamic_cast<SysFont*>(font);
    ASSERT_NE(nullptr, sys);
    EXPECT_EQ(&screen.app(), sys->mApp);
    gdi::LOGFONTA d{};
    ASSERT_NE(0, gdi::GetObjectA(sys->mHFont, sizeof d, &d));
    EXPECT_EQ(std::string("SansSerif"), d.lfFaceName);
    EXPECT_EQ(-c.pixels, d.lfHeight);
    EXPECT_EQ(c.charSet, d.lfCharSet);
    EXPECT_EQ(400, d.lfWeight);
    EXPECT_EQ(0, d.lfItalic);
    EXPECT_EQ(0, d.lfUnderline);
    EXPECT_EQ("DejaVu Sans", platform::headless::font_family(sys->mHFont));
    EXPECT_GT(sys->StringWidth("Label"), 0);
    EXPECT_GT(sys->GetAscent(), 0);
  }
}

// Each label is drawn where its widget's layout puts it: between the measured
// left and right, and within the font's cell below the computed baseline.
TEST(DefaultFonts, LabelsMeasureAndDrawInTheirCells) {
  DisplayScreen screen;
  constexpr int32_t W = 120, H = 30;
  Kit::MemoryImage box(&screen.app());
  std::vector<uint32_t> boxPixels(30 * 30, 0xFF808080);
  box.SetBits(boxPixels.data(), 30, 30, true);

  struct Case {
    const char* what;
    std::function<std::unique_ptr<Kit::Widget>(const std::string& text)> make;
    // The label's left and baseline from the widget's font.
    std::function<std::pair<int32_t, int32_t>(Kit::Font&, int32_t width)> place;
    std::function<Kit::Font*(Kit::Widget&)> font;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"button",
       [&](const std::string& text) {
         auto b = std::make_unique<Kit::ButtonWidget>(1, nullptr);
         b->mLabel = text;
         return std::unique_ptr<Kit::Widget>(std::move(b));
       },
       [](Kit::Font& f, int32_t width) {
         const int32_t ascent = f.GetAscent();
         return std::make_pair((W - width) / 2, (H - ascent / 6 + ascent - 1) / 2);
       },
       [](Kit::Widget& w) { return static_cast<Kit::ButtonWidget&>(w).mFont; }, "Go on"},
      {"dialog button",
       [&](const std::string& text) {
         auto b = std::make_unique<Kit::DialogButton>(&box, 1000, nullptr);
         b->mLabel = text;
         b->mTextOffsetX = 3;
         b->mTextOffsetY = 1;
         return std::unique_ptr<Kit::Widget>(std::move(b));
       },
       [](Kit::Font& f, int32_t width) {
         const int32_t ascent = f.GetAscent();
         return std::make_pair((W - width) / 2 + 3, 1 + (H + ascent - ascent / 6 - 1) / 2);
       },
       [](Kit::Widget& w) { return static_cast<Kit::DialogButton&>(w).mFont; }, "CANCEL"},
      {"edit field",
       [&](const std::string& text) {
         auto e = std::make_unique<Kit::EditWidget>(1, nullptr);
         e->SetColor(2, Color(255, 0, 0));
         e->mString = text;
         return std::unique_ptr<Kit::Widget>(std::move(e));
       },
       [](Kit::Font& f, int32_t) {
         return std::make_pair(4, (H - f.GetHeight()) / 2 + f.GetAscent());
       },
       [](Kit::Widget& w) { return static_cast<Kit::EditWidget&>(w).mFont; }, "Hello"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The same widget drawn with an empty label is the reference.
    std::vector<uint32_t> drawn[2];
    Kit::Font* font = nullptr;
    for (int pass = 0; pass < 2; ++pass) {
      std::unique_ptr<Kit::Widget> widget = c.make(pass == 0 ? std::string() : c.text);
      widget->Resize(0, 0, W, H);
      auto image = Target(screen, W, H);
      {
        Kit::Graphics g(image.get());
        widget->Draw(&g);
      }
      drawn[pass].assign(image->GetBits(), image->GetBits() + W * H);
      if (pass == 1) {
        font = c.font(*widget)->Duplicate();
      }
    }
    std::unique_ptr<Kit::Font> owned(font);
    ASSERT_NE(nullptr, font);
    const int32_t width = font->StringWidth(c.text);
    ASSERT_GT(width, 0);
    const auto [left, baseline] = c.place(*font, width);
    const int32_t top = baseline - font->GetAscent() + 1;
    Box box;
    for (int32_t y = 0; y < H; ++y)
      for (int32_t x = 0; x < W; ++x)
        if (drawn[0][y * W + x] != drawn[1][y * W + x]) box.Add(x, y);
    ASSERT_FALSE(box.empty());
    EXPECT_GE(box.left, left);
    EXPECT_LT(box.right, left + width);
    EXPECT_GE(box.top, top);
    EXPECT_LT(box.bottom, top + font->GetHeight());
    // Capitals reach into the upper half of the ascent.
    EXPECT_LT(box.top, baseline - font->GetAscent() / 2);
  }
}

// The dialog's height counts its fonts' metrics; on a surface its header
// and lines show in their cells and nowhere else.
TEST(DefaultFonts, ADialogSizesAndWritesWithItsSystemFonts) {
  DisplayScreen screen;
  constexpr int W = 300, H = 140;
  SysFont header(&screen.app(), "SansSerif", 14);
  SysFont lines(&screen.app(), "SansSerif", 12);
  Kit::Dialog dialog(nullptr, nullptr, 1, false, "Header", "Some lines", "", 0);
  Kit::Graphics measure(nullptr);
  measure.SetFont(&lines);
  const int32_t wrapped =
      measure.GetWordWrappedHeight(W - 48 - 4, "Some lines", lines.GetLineSpacing());
  EXPECT_EQ(48 + header.GetHeight() + 10 + wrapped, dialog.GetPreferredHeight(W));

  // The same dialog without text is the reference.
  std::vector<uint32_t> drawn[2];
  for (int pass = 0; pass < 2; ++pass) {
    Kit::Dialog shown(nullptr, nullptr, 1, false, pass == 0 ? "" : "Header",
                      pass == 0 ? "" : "Some lines", "", 0);
    shown.Resize(0, 0, W, H);
    auto image = Target(screen, W, H);
    {
      Kit::Graphics g(image.get());
      shown.Draw(&g);
    }
    drawn[pass].assign(image->GetBits(), image->GetBits() + W * H);
  }

  // Header baseline 24 + ascent, so its cell starts on row 25; the lines
  // start after the header's height and the space after it, centred in the
  // 248 pixels between the insets.
  const int32_t headerWidth = header.StringWidth("Header");
  const Rect headerCell((W - headerWidth) / 2, 25, headerWidth, header.GetHeight());
  const int32_t linesTop = 24 + header.GetHeight() + 10 + 1;
  const int32_t linesWidth = lines.StringWidth("Some lines");
  const Rect linesCell(26 + (248 - linesWidth) / 2, linesTop, linesWidth, lines.GetHeight());
  auto inside = [](const Rect& r, int x, int y) {
    return x >= r.mX && x < r.mX + r.mWidth && y >= r.mY && y < r.mY + r.mHeight;
  };

  int differences = 0, headerText = 0, linesText = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const bool differs = drawn[0][y * W + x] != drawn[1][y * W + x];
      if (!differs) continue;
      if (inside(headerCell, x, y))
        ++headerText;
      else if (inside(linesCell, x, y))
        ++linesText;
      else
        ++differences;
    }
  EXPECT_EQ(0, differences);
  EXPECT_GT(headerText, 0);
  EXPECT_GT(linesText, 0);
}

} // namespace
