// Push buttons: when they click, tick and fade, and how their looks are
// drawn (box look against a reference filled from its rectangles, image
// looks through the calls they make, scroll-button arrows by direction).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/DialogButton.h"
#include "framework/widgets/ScrollbuttonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "support/AppWithDisplay.h"
#include "support/FixedWidthFont.h"
#include "support/RecordingImage.h"

namespace {

using Kit::ButtonWidget;
using Kit::Color;
using Kit::Graphics;
using Kit::Rect;
using Log = std::vector<std::string>;

// Each callback is logged as one string, in the order the widget makes the calls, so a whole
// interaction can be compared as a single list.
class RecordingListener : public Kit::ButtonListener {
public:
  void ButtonPressed(int32_t id, int32_t count) override {
    log.push_back("pressed " + std::to_string(id) + " count " + std::to_string(count));
  }
  void ButtonReleased(int32_t id) override { log.push_back("released " + std::to_string(id)); }
  void ButtonHeldTick(int32_t id) override { log.push_back("tick " + std::to_string(id)); }
  void ButtonMouseEntered(int32_t id) override { log.push_back("entered " + std::to_string(id)); }
  void ButtonMouseLeft(int32_t id) override { log.push_back("left " + std::to_string(id)); }
  // Swapping with an empty vector returns everything heard so far and leaves the log empty, so
  // each later check sees only what happened since the previous Take.
  Log Take() {
    Log out;
    out.swap(log);
    return out;
  }
  Log log;
};

// The screen is 400 by 300 with button 7 at 100,100, 80 by 24, so the point 110,110 lies inside
// the button and 10,10 lies outside it.
struct ButtonScreen {
  ButtonScreen() {
    manager.ResizeScreen(400, 300);
    button.Resize(100, 100, 80, 24);
    manager.AddWidget(&button);
  }
  // The destructor body runs before the members are destroyed, so the button is still alive when
  // it is taken off the manager.
  ~ButtonScreen() { manager.RemoveWidget(&button); }
  void Updates(int n) {
    for (int i = 0; i < n; ++i) manager.UpdateFrame();
  }

  RecordingListener listener;
  Kit::WidgetManager manager{nullptr};
  // Members are built in declaration order, so the listener exists before the button that reports
  // to it.
  ButtonWidget button{7, &listener};
};

// Each case builds a fresh screen and presses at 110,110. The manager first reports the hover
// ("entered") and then the press. A release counts as a click only when it lands on the button
// while the window has focus. With focus cleared, nothing follows the press.
TEST(ButtonWidget, ClicksOnlyWhenReleasedOverItWithTheWindowActive) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> movesWhileHeld;
    bool windowActive;
    Log heard;
  };
  const std::vector<Case> cases = {
      {"stays on", {}, true, {"entered 7", "pressed 7 count 1", "released 7"}},
      {"moves off", {{10, 10}}, true, {"entered 7", "pressed 7 count 1", "left 7"}},
      {"off and back",
       {{10, 10}, {110, 110}},
       true,
       {"entered 7", "pressed 7 count 1", "left 7", "entered 7", "released 7"}},
      {"window inactive", {}, false, {"entered 7", "pressed 7 count 1"}},
  };
  for (const Case& c : cases) {
    ButtonScreen s;
    s.manager.MouseDown(110, 110, 1);
    for (auto [x, y] : c.movesWhileHeld) s.manager.MouseMove(x, y);
    if (!c.windowActive) s.manager.mHasFocus = false;
    // The release happens at the last point moved to, or at the press point if nothing moved. In
    // "off and back", for example, the release is at 110,110, inside the button, so "released 7"
    // is heard.
    const auto [x, y] =
        c.movesWhileHeld.empty() ? std::make_pair(110, 110) : c.movesWhileHeld.back();
    s.manager.MouseUp(x, y, 1);
    EXPECT_EQ(c.heard, s.listener.Take()) << c.what;
  }
}

// Each Take before the updates discards the entered, pressed and left messages, so only ticks are
// counted. Three frames give three ticks while held over the button. Held outside, two frames give
// none. Back over it, one frame gives one tick again.
TEST(ButtonWidget, TicksOncePerUpdateWhileHeldOverIt) {
  ButtonScreen s;
  s.manager.MouseDown(110, 110, 1);
  s.listener.Take();
  s.Updates(3);
  EXPECT_EQ((Log{"tick 7", "tick 7", "tick 7"}), s.listener.Take());
  s.manager.MouseMove(10, 10);
  s.listener.Take();
  s.Updates(2);
  EXPECT_TRUE(s.listener.Take().empty());
  s.manager.MouseMove(110, 110);
  s.listener.Take();
  s.Updates(1);
  EXPECT_EQ((Log{"tick 7"}), s.listener.Take());
}

// The over image is drawn over the normal one, tinted white with the over
// alpha as its alpha.
std::string OverBlitAlpha(ButtonWidget& button) {
  // Draws the button onto a fresh recording image and returns the colour part of the first "Blit
  // over" call. It returns "no over image" when the over picture was not blitted at all.
  test::RecordingImage screen(400, 300, "screen");
  Graphics g(&screen);
  button.Draw(&g);
  for (const std::string& call : screen.mCalls)
    if (call.rfind("Blit over", 0) == 0) return call.substr(call.rfind("c="));
  return "no over image";
}

// The alpha rises by 0.1 per frame while the mouse is over the button and falls by 0.25 per frame
// after it leaves. Between frames, the drawn alpha is the over alpha scaled to 0..255.
TEST(ButtonWidget, FadesTheOverImageInAndOutInPlainSteps) {
  ButtonScreen s;
  test::RecordingImage normal(80, 24, "normal"), over(80, 24, "over");
  s.button.mButtonImage = &normal;
  s.button.mOverImage = &over;
  s.button.mOverAlphaFadeInSpeed = 0.1;
  s.button.mOverAlphaSpeed = 0.25;

  s.manager.MouseMove(110, 110);
  s.Updates(10);
  // Ten sums of 0.1 stay just below 1.
  EXPECT_EQ("c=255,255,255,254 m0", OverBlitAlpha(s.button));
  s.Updates(1);
  EXPECT_EQ("c=255,255,255,255 m0", OverBlitAlpha(s.button));

  s.manager.MouseMove(10, 10);
  // Leaving the button does not change the alpha by itself; the fade-out runs only on frames.
  EXPECT_EQ(1.0, s.button.mOverAlpha);
  s.Updates(1);
  // One frame after leaving gives an alpha of 0.75, and 255 × 0.75 = 191.25 shows as 191.
  EXPECT_EQ("c=255,255,255,191 m0", OverBlitAlpha(s.button));
  s.Updates(3);
  // After three more frames of 0.25 the alpha is exactly 0, and the over image is then skipped
  // rather than blitted with zero alpha.
  EXPECT_EQ(0.0, s.button.mOverAlpha);
  EXPECT_EQ("no over image", OverBlitAlpha(s.button));

  // Without a fade-out speed it is gone at once.
  s.button.mOverAlphaSpeed = 0.0;
  s.manager.MouseMove(110, 110);
  s.Updates(3);
  s.manager.MouseMove(10, 10);
  EXPECT_EQ(0.0, s.button.mOverAlpha);
}

// Which pictures an image button draws, in order, by its state.
TEST(ButtonWidget, ImageLooksByStateAndInversion) {
  // Being held down without the mouse over the button shows the over picture, not the down one.
  // Inversion swaps the idle and pressed looks, as the table shows.
  struct Case {
    const char* what;
    bool over, down, disabled, inverted;
    std::vector<std::string> blits;
  };
  const std::vector<Case> cases = {
      {"idle", false, false, false, false, {"normal at 0,0"}},
      {"hovered", true, false, false, false, {"over at 0,0"}},
      {"pressed", true, true, false, false, {"down at 0,0"}},
      {"pressed off", false, true, false, false, {"over at 0,0"}},
      {"disabled", false, false, true, false, {"disabled at 0,0"}},
      {"inverted idle", false, false, false, true, {"down at 0,0"}},
      {"inverted pressed", true, true, false, true, {"over at 0,0"}},
  };
  // Images, button and screen are rebuilt for each case, so no state carries from one case to the
  // next.
  for (const Case& c : cases) {
    test::RecordingImage normal(80, 24, "normal"), over(80, 24, "over"), down(80, 24, "down"),
        disabled(80, 24, "disabled");
    ButtonWidget button(1, nullptr);
    button.Resize(0, 0, 80, 24);
    button.mButtonImage = &normal;
    button.mOverImage = &over;
    button.mDownImage = &down;
    button.mDisabledImage = &disabled;
    button.mIsOver = c.over;
    button.mIsDown = c.down;
    button.mDisabled = c.disabled;
    button.mInverted = c.inverted;
    test::RecordingImage screen(400, 300, "screen");
    Graphics g(&screen);
    button.Draw(&g);
    std::vector<std::string> blits;
    for (const std::string& call : screen.mCalls)
      if (call.rfind("Blit ", 0) == 0) blits.push_back(call.substr(5, call.find(" from") - 5));
    EXPECT_EQ(c.blits, blits) << c.what;
  }
}

// Once source rectangles are set, the over look is taken from the second 24-pixel band of one
// 80-by-96 sheet. It is drawn at the button's origin as the first recorded call.
TEST(ButtonWidget, SourceRectanglesCutTheLooksFromTheButtonImage) {
  test::RecordingImage sheet(80, 96, "sheet");
  ButtonWidget button(1, nullptr);
  button.Resize(0, 0, 80, 24);
  button.mButtonImage = &sheet;
  button.mNormalRect = Rect(0, 0, 80, 24);
  button.mOverRect = Rect(0, 24, 80, 24);
  button.mIsOver = true;
  test::RecordingImage screen(400, 300, "screen");
  Graphics g(&screen);
  button.Draw(&g);
  ASSERT_FALSE(screen.mCalls.empty());
  EXPECT_EQ("Blit sheet at 0,0 from 0,24,80,24 c=255,255,255,255 m0", screen.mCalls[0]);
}

// The reference fills the look's rectangles in order; the label area is
// masked out of the comparison.
void ExpectBoxLook(bool downLook, bool inverted, bool pressed) {
  // Real pixels are drawn into a 60-by-20 memory image and compared with a reference built here.
  // The font is 6 pixels per character, so "OK" is 12 wide.
  testsupport::AppWithDisplay app;
  constexpr int W = 60, H = 20;
  Kit::MemoryImage image(&app.app);
  image.Create(W, H);
  ButtonWidget button(1, nullptr);
  button.Resize(0, 0, W, H);
  button.mLabel = "OK";
  test::FixedWidthFont font(6);
  button.SetFont(&font);
  button.mInverted = inverted;
  // Pressed means both held and over, because held without over keeps the raised look.
  button.mIsOver = button.mIsDown = pressed;
  {
    Graphics g(&image);
    button.Draw(&g);
  }

  // The reference starts at zero, but the first fill covers every pixel with the opaque face grey.
  std::vector<uint32_t> reference(W * H, 0);
  auto fill = [&](uint32_t rgb, int x, int y, int w, int h) {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) reference[j * W + i] = 0xFF000000 | rgb;
  };
  fill(0xD4D4D4, 0, 0, W, H);
  // Later fills overwrite earlier ones. The light edges stop one pixel short, so the dark bottom
  // row and right column own the corners. The grey inner shadow sits one pixel inside the dark
  // edges: bottom and right when raised, top and left when down.
  if (!downLook) {
    fill(0xFFFFFF, 0, 0, W - 1, 1);
    fill(0xFFFFFF, 0, 0, 1, H - 1);
    fill(0x000000, 0, H - 1, W, 1);
    fill(0x000000, W - 1, 0, 1, H);
    fill(0x848484, 1, H - 2, W - 2, 1);
    fill(0x848484, W - 2, 1, 1, H - 2);
  } else {
    fill(0x000000, 0, 0, W - 1, 1);
    fill(0x000000, 0, 0, 1, H - 1);
    fill(0xFFFFFF, 0, H - 1, W, 1);
    fill(0xFFFFFF, W - 1, 0, 1, H);
    fill(0x848484, 1, 1, W - 3, 1);
    fill(0x848484, 1, 1, 1, H - 3);
  }
  // Label "OK": 12 wide, centred, ascent 8: rows 4 .. 14, one more when down.
  const Rect label(24, 4, 14, 12);
  const uint32_t* bits = image.GetBits();
  int differences = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const bool masked = x >= label.mX && x < label.mX + label.mWidth && y >= label.mY &&
                          y < label.mY + label.mHeight;
      // Mismatches are counted rather than stopping at the first one, so a failure reports how
      // many pixels differ.
      if (!masked && bits[y * W + x] != reference[y * W + x]) ++differences;
    }
  EXPECT_EQ(0, differences) << "down look " << downLook << " inverted " << inverted;
}

// The expected look is the down one exactly when inverted or pressed, but not both, holds.
TEST(ButtonWidget, BoxLookMatchesItsRectanglesPixelForPixel) {
  ExpectBoxLook(false, false, false);
  ExpectBoxLook(true, false, true);
  ExpectBoxLook(true, true, false);
  ExpectBoxLook(false, true, true);
}

// With 10-pixel glyphs, "Go" is 20 wide. Justify 0 centres it at (80 − 20) / 2 = 30, 1 puts it at
// 80 − 20 = 60, and 2 puts it at 0. With the frame off, the label is the only recorded call.
TEST(ButtonWidget, LabelPositionsByJustification) {
  const std::vector<std::pair<int32_t, std::string>> cases = {
      {0, "Text \"Go\" at 30,13 c=0,0,0,255"},
      {1, "Text \"Go\" at 60,13 c=0,0,0,255"},
      {2, "Text \"Go\" at 0,13 c=0,0,0,255"},
  };
  for (const auto& [justify, expected] : cases) {
    ButtonWidget button(1, nullptr);
    button.Resize(0, 0, 80, 20);
    button.mLabel = "Go";
    button.mLabelJustify = justify;
    test::FixedWidthFont font(10);
    button.SetFont(&font);
    button.mFrameNoDraw = true;
    test::RecordingImage screen(100, 50, "screen");
    Graphics g(&screen);
    button.Draw(&g);
    // y = (20 - 8 / 6 + 8 - 1) / 2 = 13.
    ASSERT_EQ(1u, screen.mCalls.size()) << justify;
    EXPECT_EQ(expected, screen.mCalls[0]) << justify;
  }
}

// A dialog button starts with the finger cursor flag on and colour 0 white. When pressed over, its
// first blit takes a 10-by-10 corner, a third of the 30-pixel box each way.
TEST(DialogButton, StretchesItsBoxAndMovesTheDownLook) {
  test::RecordingImage box(30, 30, "box");
  Kit::DialogButton button(&box, 1000, nullptr);
  EXPECT_TRUE(button.mDoFinger);
  EXPECT_EQ(Color(255, 255, 255, 255), button.GetColor(0));
  button.Resize(0, 0, 90, 30);
  button.mIsDown = button.mIsOver = true;
  test::RecordingImage screen(200, 100, "screen");
  Graphics g(&screen);
  button.Draw(&g);
  ASSERT_FALSE(screen.mCalls.empty());
  // The top-left corner of the box lands one pixel in.
  EXPECT_EQ("Blit box at 1,1 from 0,0,10,10 c=255,255,255,255 m0", screen.mCalls[0]);
}

// Colour 1 is the label colour while hovered. The text is the last call, so it lands on top of the
// box pieces.
TEST(DialogButton, LabelSitsByItsAscentAndPadding) {
  test::RecordingImage box(30, 30, "box");
  Kit::DialogButton button(&box, 1000, nullptr);
  button.Resize(0, 0, 90, 30);
  button.mLabel = "OK";
  button.mTextOffsetX = 3;
  test::FixedWidthFont font(10); // ascent 8, padding 1
  button.SetFont(&font);
  button.SetColor(1, Kit::Color(9, 9, 9));
  button.mIsOver = true;
  test::RecordingImage screen(200, 100, "screen");
  Graphics g(&screen);
  button.Draw(&g);
  // x = (90 - 20) / 2 + 3; y = (30 + 8 - 8 / 6 - 1 - 1) / 2 = 17.
  EXPECT_EQ("Text \"OK\" at 38,17 c=9,9,9,255", screen.mCalls.back());
}

// Which way a scroll button's arrow points, read from the drawn pixels: the
// arrow's widest strip lies on the side it points away from.
std::string ArrowDirection(int32_t id, int32_t type, bool horizontal) {
  // The button is drawn at 16 by 16. Black pixels are counted only in rows and columns 2 to 13,
  // which skips the frame. An arrow has a one-pixel tip and a seven-pixel base, so comparing the
  // first and last non-empty rows or columns names the direction. It returns "none" with no black
  // pixels and "unclear" otherwise.
  testsupport::AppWithDisplay app;
  constexpr int W = 16, H = 16;
  Kit::MemoryImage image(&app.app);
  image.Create(W, H);
  Kit::ScrollbuttonWidget button(id, nullptr, type);
  button.mHorizontal = horizontal;
  button.Resize(0, 0, W, H);
  {
    Graphics g(&image);
    button.Draw(&g);
  }
  const uint32_t* bits = image.GetBits();
  // Count black pixels of the arrow per row and per column, inside the frame.
  std::vector<int> rows(H, 0), cols(W, 0);
  for (int y = 2; y < H - 2; ++y)
    for (int x = 2; x < W - 2; ++x)
      if ((bits[y * W + x] & 0xFFFFFF) == 0) ++rows[y], ++cols[x];
  auto first = [](const std::vector<int>& v) {
    for (size_t i = 0; i < v.size(); ++i)
      if (v[i] > 0) return int(i);
    return -1;
  };
  auto last = [](const std::vector<int>& v) {
    // Testing i before decrementing walks from size − 1 down to 0 without wrapping the unsigned
    // index.
    for (size_t i = v.size(); i-- > 0;)
      if (v[i] > 0) return int(i);
    return -1;
  };
  if (first(rows) < 0) return "none";
  if (rows[first(rows)] == 1 && rows[last(rows)] == 7) return "up";
  if (rows[first(rows)] == 7 && rows[last(rows)] == 1) return "down";
  if (cols[first(cols)] == 1 && cols[last(cols)] == 7) return "left";
  if (cols[first(cols)] == 7 && cols[last(cols)] == 1) return "right";
  return "unclear";
}

// In the table, types 3 and 4 point left and right even on a vertical button. Type 0 follows the
// id and the horizontal flag, type 2 points up for id 0 and down for id 5, and type 1 with id 1
// points up.
TEST(ScrollbuttonWidget, ArrowDirectionsFromIdAndType) {
  struct Case {
    int32_t id, type;
    bool horizontal;
    const char* direction;
  };
  const std::vector<Case> cases = {
      {0, 0, false, "up"},    {1, 0, false, "down"}, {0, 2, false, "up"},   {1, 1, false, "up"},
      {5, 2, false, "down"},  {0, 0, true, "left"},  {1, 0, true, "right"}, {1, 3, false, "left"},
      {1, 4, false, "right"}, {0, 4, false, "left"}, {1, 3, true, "left"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.direction, ArrowDirection(c.id, c.type, c.horizontal))
        << "id " << c.id << " type " << c.type << " horizontal " << c.horizontal;
}

} // namespace
