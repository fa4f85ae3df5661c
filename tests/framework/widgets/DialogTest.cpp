// The message dialog without the application's loop: its buttons by mode,
// answers through the widget manager, dragging within the screen, layout,
// the shared button colours and the panel it draws.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/DialogButton.h"
#include "framework/widgets/WidgetManager.h"
#include "support/AppWithDisplay.h"
#include "support/FixedWidthFont.h"
#include "support/RecordingImage.h"

namespace {

using Kit::Dialog;

// Records each listener callback as one string carrying the dialog id and button id, so a test can
// compare both the order and the values of press and release.
struct Answers : Kit::DialogListener {
  void DialogButtonPressed(int32_t dialog, int32_t button) override {
    log.push_back("pressed " + std::to_string(dialog) + " " + std::to_string(button));
  }
  void DialogButtonReleased(int32_t dialog, int32_t button) override {
    log.push_back("released " + std::to_string(dialog) + " " + std::to_string(button));
  }
  std::vector<std::string> log;
};

// Each mode is checked for which buttons exist and their labels. Mode 0 has none, 1 has YES and
// NO, and 2 has OK and CANCEL. Mode 3 has only a yes button, labelled with the footer string
// passed to the constructor.
TEST(Dialog, ButtonsByMode) {
  struct Case {
    int32_t mode;
    const char* yes;
    const char* no;
  };
  const std::vector<Case> cases = {
      {0, nullptr, nullptr}, {1, "YES", "NO"}, {2, "OK", "CANCEL"}, {3, "Continue", nullptr}};
  for (const Case& c : cases) {
    // The same id, header, lines and footer are used for every mode, so only the mode can explain
    // a difference in the buttons.
    Dialog dialog(nullptr, nullptr, 5, true, "Header", "Lines", "Continue", c.mode);
    // Comparing presence in both directions fails on an unexpected button as well as a missing
    // one; streaming the mode names the failing case.
    EXPECT_EQ(c.yes != nullptr, dialog.mYesButton != nullptr) << c.mode;
    EXPECT_EQ(c.no != nullptr, dialog.mNoButton != nullptr) << c.mode;
    if (c.yes != nullptr) {
      EXPECT_EQ(c.yes, dialog.mYesButton->mLabel);
      EXPECT_EQ(1000, dialog.mYesButton->mId);
    }
    if (c.no != nullptr) {
      EXPECT_EQ(c.no, dialog.mNoButton->mLabel);
      EXPECT_EQ(1001, dialog.mNoButton->mId);
    }
    // Before any button answers, the result holds INT_MAX.
    EXPECT_EQ(INT_MAX, dialog.mResult);
    EXPECT_EQ(1, dialog.mPriority);
  }
}

// The footer of mode 3 is its button's label, not a line of text.
TEST(Dialog, ModeThreeDrawsNoFooterLine) {
  test::FixedWidthFont font;
  // Mode 0 is the control case: with the same footer it draws exactly one text call for it, while
  // mode 3 draws none.
  for (int32_t mode : {0, 3}) {
    Dialog dialog(nullptr, nullptr, 5, true, "", "", "Continue", mode);
    dialog.SetHeaderFont(&font);
    dialog.Resize(0, 0, 300, 200);
    test::RecordingImage screen(400, 300, "screen");
    Kit::Graphics g(&screen);
    dialog.Draw(&g);
    int texts = 0;
    for (const std::string& call : screen.mCalls)
      if (call.rfind("Text \"Continue\"", 0) == 0) ++texts;
    EXPECT_EQ(mode == 3 ? 0 : 1, texts) << mode;
  }
}

// A dialog with id 7 and two lines of text, placed at 250,120 with size 300 by 200 on an 800 by
// 600 screen. Its listener is set and it is sized before it is added to the manager.
struct Shown {
  explicit Shown(int32_t mode) : dialog(nullptr, nullptr, 7, true, "Quit?", "Really?", "", mode) {
    manager.ResizeScreen(800, 600);
    dialog.mDialogListener = &answers;
    dialog.Resize(250, 120, 300, 200);
    manager.AddWidget(&dialog);
  }
  // The destructor body runs before any member is destroyed, so the dialog leaves the manager
  // while both still exist. The members then go in reverse order: dialog, manager, answers.
  ~Shown() { manager.RemoveWidget(&dialog); }

  Answers answers;
  Kit::WidgetManager manager{nullptr};
  Dialog dialog;
};

TEST(Dialog, ItsButtonsStandBesideItAndAnswerThroughTheManager) {
  Shown s(1);
  // Top-level widgets after the dialog, so they are hit before it.
  ASSERT_EQ(3u, s.manager.mWidgets.size());
  // The dialog is first in the manager's list, and its buttons are parented to the manager as
  // siblings, not to the dialog.
  EXPECT_EQ(&s.dialog, s.manager.mWidgets.front());
  EXPECT_EQ(&s.manager, s.dialog.mNoButton->mParent);

  // Button width (300 - 24 - 24 - 8) / 2 = 122 and height 24, 24 above the
  // bottom; no at 250 + 24 + 122 + 8.
  EXPECT_EQ(Kit::Rect(274, 272, 122, 24), s.dialog.mYesButton->GetRect());
  // The yes button's y is 272 = 120 + 200 - 24 - 24. The no button's x is 404 = 274 + 122 + 8.
  EXPECT_EQ(Kit::Rect(404, 272, 122, 24), s.dialog.mNoButton->GetRect());

  // The point 420,280 lies inside the no button's rectangle (x 404 to 526, y 272 to 296), and the
  // move places the pointer there before the press.
  s.manager.MouseMove(420, 280);
  s.manager.MouseDown(420, 280, 1);
  s.manager.MouseUp(420, 280, 1);
  // A full click stores the button's id as the result, and the listener hears press and then
  // release, both carrying dialog id 7.
  EXPECT_EQ(1001, s.dialog.mResult);
  EXPECT_EQ((std::vector<std::string>{"pressed 7 1001", "released 7 1001"}), s.answers.log);

  // Removing the dialog takes its two buttons out as well, and adding it back restores all three
  // widgets.
  s.manager.RemoveWidget(&s.dialog);
  EXPECT_TRUE(s.manager.mWidgets.empty());
  s.manager.AddWidget(&s.dialog);
  s.manager.PutInFront(&s.dialog, nullptr);
  // Moved to the top, the dialog takes its buttons with it.
  ASSERT_EQ(3u, s.manager.mWidgets.size());
  // After reordering, the no button is last, so the buttons still follow the dialog in the list.
  EXPECT_EQ(s.dialog.mNoButton, s.manager.mWidgets.back());
}

// The 300 by 200 dialog on the 800 by 600 screen may go 8 pixels past each edge: x from -8 to 800
// - 300 + 8 = 508, and y from -8 to 600 - 200 + 8 = 408. The grab at 300,150 is 50,30 inside the
// dialog, so a move to 310,160 gives 260,130 with no clamping.
TEST(Dialog, DraggingStopsEightPixelsBeyondTheScreen) {
  struct Case {
    int32_t toX, toY;
    int32_t x, y;
  };
  const std::vector<Case> cases = {
      {-2000, 150, -8, 120}, {2000, 150, 508, 120}, {300, -2000, 250, -8},
      {300, 2000, 250, 408}, {310, 160, 260, 130},
  };
  for (const Case& c : cases) {
    Shown s(0);
    s.manager.MouseDown(300, 150, 1); // inside the panel, off the buttons
    s.manager.MouseMove(c.toX, c.toY);
    EXPECT_EQ(c.x, s.dialog.mX) << c.toX << "," << c.toY;
    EXPECT_EQ(c.y, s.dialog.mY) << c.toX << "," << c.toY;
    // Releasing the button must end the drag in every case, clamped or not.
    s.manager.MouseUp(c.toX, c.toY, 1);
    EXPECT_FALSE(s.dialog.mDragging);
  }
  // After a clamped drag the pointer's grab point moves, so going back does
  // not jump.
  Shown s(0);
  s.manager.MouseDown(300, 150, 1);
  s.manager.MouseMove(-2000, 150);
  s.manager.MouseMove(-1990, 150);
  // A further 10-pixel move while still far off the left edge leaves the dialog at the clamp.
  EXPECT_EQ(-8, s.dialog.mX);
}

// The bare dialog's preferred height is 48, so every other term in the expected sum comes from the
// header, the lines, the footer and the buttons. Using the measured wrapped height keeps the test
// independent of how the words wrap.
TEST(Dialog, PreferredHeightAddsItsParts) {
  test::FixedWidthFont font; // height 12, padding 1, line spacing 14
  Dialog dialog(nullptr, nullptr, 1, false, "Header", "one two three", "Footer", 1);
  dialog.SetHeaderFont(&font);
  dialog.SetLinesFont(&font);
  // A Graphics with no image is used here only to measure, with the same font, width and line
  // spacing the dialog gets for its lines.
  Kit::Graphics measure(nullptr);
  measure.SetFont(&font);
  const int32_t wrapped = measure.GetWordWrappedHeight(300 - 48 - 4, "one two three", 14);
  EXPECT_EQ(48 + 11 + 10 + wrapped + 8 + 14 + 8 + 24 + 8, dialog.GetPreferredHeight(300));

  Dialog bare(nullptr, nullptr, 1, false, "", "", "", 0);
  EXPECT_EQ(48, bare.GetPreferredHeight(300));
}

// plain, which has no button image, is built before later; later's yes label is still expected to
// be black, though later was given a button image.
TEST(Dialog, ADialogWithoutButtonImageTurnsLaterButtonLabelsBlack) {
  test::RecordingImage box(30, 30, "box");
  Dialog plain(nullptr, nullptr, 1, false, "", "", "", 1);
  EXPECT_EQ(Kit::Color(0, 0, 0, 255), plain.GetColor(3));
  EXPECT_EQ(Kit::Color(0, 0, 0, 255), plain.mYesButton->GetColor(0));
  EXPECT_EQ(Kit::Color(0, 0, 0, 255), plain.mNoButton->GetColor(1));
  Dialog later(nullptr, &box, 2, false, "", "", "", 2);
  EXPECT_EQ(Kit::Color(0, 0, 0, 255), later.mYesButton->GetColor(0));
  EXPECT_EQ(Kit::Color(255, 255, 0, 255), later.GetColor(1));
  // Setting a label colour on a dialog reaches both of its buttons.
  later.SetColor(4, Kit::Color(1, 2, 3));
  EXPECT_EQ(Kit::Color(1, 2, 3), later.mNoButton->GetColor(1));
  // Button height is 24 without an image and 30 with the 30 by 30 box image.
  EXPECT_EQ(24, plain.mButtonHeight);
  EXPECT_EQ(30, later.mButtonHeight);
}

// Darkens each RGB channel toward black by alpha/255 with truncating integer division and forces
// alpha opaque. For example, channel 0x40 at alpha 128 gives 64 * 127 / 255 = 31.
uint32_t Blend(uint32_t under, int alpha) {
  uint32_t out = 0xFF000000;
  for (int shift = 0; shift < 24; shift += 8) {
    const int channel = (under >> shift) & 0xFF;
    out |= uint32_t(channel * (255 - alpha) / 255) << shift;
  }
  return out;
}

TEST(Dialog, PanelMatchesItsOutlineFillAndShadow) {
  testsupport::AppWithDisplay app;
  constexpr int W = 120, H = 90;
  constexpr uint32_t kBackground = 0xFF4080C0;
  Kit::MemoryImage image(&app.app);
  image.Create(W, H);
  // The known background under the shadow is what lets the reference compute the blended shadow
  // pixels.
  std::fill(image.GetBits(), image.GetBits() + W * H, kBackground);
  image.BitsChanged();
  Dialog dialog(nullptr, nullptr, 1, false, "Header", "Some lines", "", 0);
  // The braces end the Graphics before the pixels are read.
  dialog.Resize(0, 0, W, H);
  {
    Kit::Graphics g(&image);
    dialog.Draw(&g);
  }

  std::vector<uint32_t> reference(W * H, kBackground);
  auto fill = [&](uint32_t argb, int x, int y, int w, int h) {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) reference[j * W + i] = argb;
  };
  // Outline of (W - 25 + 1) x (H - 25 + 1) from 12, 12.
  fill(0xFFFFFFFF, 12, 12, W - 24, 1);
  // The bottom outline row is at H - 13 = 77 and the right column at W - 13 = 107, closing a 96 by
  // 66 frame from 12,12.
  fill(0xFFFFFFFF, 12, H - 13, W - 24, 1);
  fill(0xFFFFFFFF, 12, 12, 1, H - 24);
  fill(0xFFFFFFFF, W - 13, 12, 1, H - 24);
  // The grey fill covers only the inside of the outline, from 13 to W - 14 across and H - 14 down.
  fill(0xFF505050, 13, 13, W - 26, H - 26);
  // The right shadow strip covers x 108 to 119 and rows 24 to 77. The bottom strip covers rows 78
  // to 89 from x 24, so no pixel is darkened twice.
  fill(Blend(kBackground, 128), W - 12, 24, 12, H - 36);
  fill(Blend(kBackground, 128), 24, H - 12, W - 24, 12);

  const uint32_t* bits = image.GetBits();
  int differences = 0;
  for (int i = 0; i < W * H; ++i) {
    for (int shift = 0; shift < 32; shift += 8) {
      const int got = (bits[i] >> shift) & 0xFF;
      const int want = (reference[i] >> shift) & 0xFF;
      // A difference of one per channel is allowed for blend rounding; break counts each pixel at
      // most once.
      if (std::abs(got - want) > 1) {
        ++differences;
        break;
      }
    }
  }
  EXPECT_EQ(0, differences);
}

} // namespace
