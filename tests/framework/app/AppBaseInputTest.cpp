// Queued input reaching the widgets: keys, characters, buttons with the
// mouse capture, the wheel, focus; and a widget's drawing presented.

#include <gtest/gtest.h>

#include "framework/app/AppBase.h"
#include "framework/graphics/Color.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/headless/desktop_control.h"
#include "platform/headless/faults.h"
#include "platform/headless/registry_control.h"
#include "platform/headless/window_control.h"
#include "platform/window.h"
#include "support/TempDir.h"

#include <string>
#include <vector>

namespace {

namespace win = platform::window;

// Notes what reaches it; fills itself with one colour.
class NoteWidget : public Kit::Widget {
public:
  // Returning true lets the fixture's SetFocus make this widget the focus widget, which the key
  // and character test relies on to see its notes.
  bool AcceptsFocus() override { return true; }
  void KeyDown(int32_t key) override { notes.push_back("down " + std::to_string(key)); }
  void KeyUp(int32_t key) override { notes.push_back("up " + std::to_string(key)); }
  void KeyChar(char c) override { notes.push_back(std::string("char ") + c); }
  void MouseWheel(int32_t delta) override { notes.push_back("wheel " + std::to_string(delta)); }
  // Only the click count is noted; the capture test expects 1 for the left press and -1 for the
  // right press, so the sign is what tells the two buttons apart.
  void MousePressed(int32_t, int32_t, int32_t clickCount) override {
    notes.push_back("press " + std::to_string(clickCount));
  }
  // The widget's whole area is filled with pure red, so the redraw test can tell a pixel inside it
  // at (20,20) from one outside it at (5,5), given the widget's origin of (10,10).
  void Draw(Kit::Graphics* g) override {
    g->SetColor(Kit::Color(255, 0, 0));
    g->FillRect(0, 0, mWidth, mHeight);
  }
  std::vector<std::string> notes;
};

class StartedApp : public Kit::AppBase {
public:
  // Adding the current test's name gives each test its own product name, and the 320x240 size
  // fixes the stride the redraw test uses to index the screen bits.
  StartedApp() {
    mProdName =
        std::string("InputTest") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    mWidth = 320;
    mHeight = 240;
    mCmdLineParsed = true;
  }
  // The hook is replaced by one that does nothing and reports success.
  bool ChangeDirHook(const std::string&) override { return true; }
};

class AppInput : public ::testing::Test {
protected:
  // The order matters: windows, faults and the registry file are reset and the desktop mode set
  // before Init opens the window. The widget can only be added and focused after Init, because
  // that is when mWidgetManager is used.
  AppInput() {
    platform::headless::reset_windows();
    platform::faults::clear();
    platform::headless::use_registry_file(dir.file("registry"));
    platform::headless::set_desktop_mode(platform::desktop::mode_xrgb8888(1024, 768, 60));
    app.Init();
    widget.Resize(10, 10, 100, 50);
    app.mWidgetManager->AddWidget(&widget);
    app.mWidgetManager->SetFocus(&widget);
  }
  // The widget is removed first because members are destroyed in reverse order, so the widget is
  // destroyed before app and the manager must not keep a pointer to it.
  ~AppInput() override {
    app.mWidgetManager->RemoveWidget(&widget);
    platform::headless::reset_desktop_mode();
    platform::headless::use_registry_file("");
  }
  // Deferred messages are drained until ProcessDeferredMessages returns false, so every effect of
  // the sent message has reached the widgets before the test looks at the notes.
  void Send(uint32_t message, win::WParam wparam = 0, win::LParam lparam = 0) {
    win::send_message(app.mHWnd, message, wparam, lparam);
    while (app.ProcessDeferredMessages(true)) {
    }
  }
  // The coordinates are packed as in a mouse message's lParam, with y in the high 16 bits and x in
  // the low 16; At(20,20) gives 0x00140014.
  static win::LParam At(int x, int y) { return win::LParam(uint32_t(y) << 16 | uint32_t(x)); }

  testsupport::TempDir dir;
  StartedApp app;
  NoteWidget widget;
};

TEST_F(AppInput, KeysAndCharactersReachTheFocusWidget) {
  Send(win::wm_keydown, 'A');
  Send(win::wm_char, 'a');
  Send(win::wm_keyup, 'A');
  EXPECT_EQ((std::vector<std::string>{"down 65", "char a", "up 65"}), widget.notes);
}

TEST_F(AppInput, WheelStepsAreWholeNotches) {
  const struct {
    int16_t delta;
    int notches;
  } cases[] = {{120, 1}, {-240, -2}, {60, 0}, {-60, 0}, {360, 3}};
  for (const auto& c : cases) {
    widget.notes.clear();
    // The signed delta goes in the high word of wParam as its unsigned 16-bit pattern, so -240 is
    // carried as 0xFF10.
    Send(win::wm_mousewheel, win::WParam(uint16_t(c.delta)) << 16);
    EXPECT_EQ(std::vector<std::string>{"wheel " + std::to_string(c.notches)}, widget.notes)
        << c.delta;
  }
}

// Releasing one button while another is down keeps the capture.
TEST_F(AppInput, CaptureStaysWhileAButtonIsDown) {
  Send(win::wm_lbuttondown, win::mk_lbutton, At(20, 20));
  EXPECT_EQ(app.mHWnd, win::capture());
  Send(win::wm_rbuttondown, win::mk_lbutton | win::mk_rbutton, At(20, 20));
  // The wParam still shows the right button down, so the capture must stay.
  Send(win::wm_lbuttonup, win::mk_rbutton, At(20, 20));
  EXPECT_EQ(app.mHWnd, win::capture());
  // With no button flags left in wParam, the capture is released.
  Send(win::wm_rbuttonup, 0, At(20, 20));
  EXPECT_EQ(nullptr, win::capture());
  EXPECT_EQ(std::vector<std::string>({"press 1", "press -1"}), widget.notes);
}

TEST_F(AppInput, CtrlAltDTogglesTheDebugKeysAndStillReachesTheWidget) {
  Send(win::wm_keydown, win::vk_control);
  // Bit 29 of the lParam is the context bit that marks Alt as held for a system key.
  Send(win::wm_syskeydown, win::vk_menu, 1 << 29);
  Send(win::wm_syskeydown, 'D', 1 << 29);
  EXPECT_TRUE(app.mDebugKeysEnabled);
  EXPECT_EQ("down 68", widget.notes.back());
  Send(win::wm_syskeydown, 'D', 1 << 29);
  EXPECT_FALSE(app.mDebugKeysEnabled);
}

TEST_F(AppInput, LosingTheFocusReleasesHeldKeysAndButtons) {
  Send(win::wm_keydown, 'Q');
  Send(win::wm_lbuttondown, win::mk_lbutton, At(20, 20));
  // A wParam of 0 means the application is being deactivated; the held 'Q' key and the left button
  // must not stay down while another window has the input.
  Send(win::wm_activateapp, 0);
  EXPECT_FALSE(app.mHasFocus);
  EXPECT_FALSE(app.mWidgetManager->IsKeyDown('Q'));
  EXPECT_EQ(0, app.mWidgetManager->mActualDownButtons);
  EXPECT_EQ(nullptr, win::capture());
}

// A dirty widget is drawn into the display's screen image and presented.
TEST_F(AppInput, RedrawDrawsTheDirtyWidgetIntoTheScreenImage) {
  ASSERT_NE(nullptr, app.mWidgetManager->mImage);
  EXPECT_EQ(app.mDDInterface->GetScreenImage(), app.mWidgetManager->mImage);
  app.mWidgetManager->MarkAllDirty();
  EXPECT_TRUE(app.Redraw());
  EXPECT_EQ(1, app.mDrawCount);
  uint32_t* bits = app.mDDInterface->GetScreenImage()->GetBits();
  ASSERT_NE(nullptr, bits);
  // The index is y times the 320-pixel width plus x.
  const uint32_t inside = bits[20 * 320 + 20];
  EXPECT_GE(inside >> 16 & 0xFF, 0xFEu) << std::hex << inside; // red, weighed by 255/256
  EXPECT_EQ(0u, inside & 0xFFFF);
  // (5,5) lies outside the widget, which starts at (10,10), so its colour bits stay black.
  EXPECT_EQ(0x00000000u, bits[5 * 320 + 5] & 0x00FFFFFF);
  // Nothing dirty and less than a second since: nothing presented.
  EXPECT_FALSE(app.Redraw());
  // The draw count stays at 1.
  EXPECT_EQ(1, app.mDrawCount);
}

} // namespace

namespace {

// The widgets draw into whichever screen image the display now has.
TEST_F(AppInput, VideoOnlyDrawHandsTheNewScreenImageToTheWidgets) {
  // Switching video-only drawing on and then off again changes the display's screen image, and
  // each time the widget manager must point at the current one; the final redraw shows that
  // drawing still works after switching back.
  app.SetVideoOnlyDraw(true);
  EXPECT_TRUE(app.mVideoOnlyDraw);
  EXPECT_EQ(app.mDDInterface->GetScreenImage(), app.mWidgetManager->mImage);
  app.SetVideoOnlyDraw(false);
  EXPECT_FALSE(app.mDDInterface->mVideoOnlyDraw);
  EXPECT_EQ(app.mDDInterface->GetScreenImage(), app.mWidgetManager->mImage);
  app.mWidgetManager->MarkAllDirty();
  EXPECT_TRUE(app.Redraw());
}

} // namespace
