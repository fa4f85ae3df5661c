// Start-up on a headless desktop: the window's placement, the full-screen
// fit, the display's results with their fall-backs, a second instance and
// the fatal exits with their texts.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/app/AppBase.h"
#include "framework/graphics/DDInterface.h"
#include "platform/desktop.h"
#include "platform/dxresult.h"
#include "platform/headless/desktop_control.h"
#include "platform/headless/faults.h"
#include "platform/headless/message_box_script.h"
#include "platform/headless/modules_control.h"
#include "platform/headless/registry_control.h"
#include "platform/headless/window_control.h"
#include "platform/modules.h"
#include "platform/window.h"
#include "support/TempDir.h"

#include <cstdio>
#include <functional>

namespace {

namespace win = platform::window;
using platform::desktop::Mode;

// Keeps the test's folder, and a product name of its own so that no other
// test holds its instance lock.
class StartApp : public Kit::AppBase {
public:
  StartApp() {
    mProdName =
        std::string("InitTest") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    mWidth = 800;
    mHeight = 600;
    mCmdLineParsed = true; // the test runner's own arguments are not ours
  }
  bool ChangeDirHook(const std::string&) override { return true; }
};

class AppStart : public ::testing::Test {
protected:
  AppStart() {
    platform::headless::reset_windows();
    platform::faults::clear();
    platform::headless::use_registry_file(dir.file("registry"));
    UseDesktop(platform::desktop::mode_rgb565(1024, 768, 60));
  }
  ~AppStart() override {
    platform::faults::clear();
    platform::headless::reset_windows();
    platform::headless::reset_desktop_mode();
    platform::headless::use_registry_file("");
  }
  static void UseDesktop(const Mode& mode) {
    platform::headless::set_desktop_mode(mode);
    platform::headless::set_work_area(win::Rect{0, 0, mode.width, mode.height});
  }

  testsupport::TempDir dir;
};

win::Rect OuterRect(const Kit::AppBase& app) {
  win::Rect rect;
  win::window_rect(app.mHWnd, &rect);
  return rect;
}

TEST_F(AppStart, WindowPlacement) {
  const struct {
    win::Rect area;
    int preferredX, preferredY;
    int x, y;
  } cases[] = {
      // Centred: x halfway, y at 0.382 of the room left.
      {{0, 0, 1024, 768}, -1, -1, 109, 51},
      {{100, 50, 1124, 818}, -1, -1, 209, 101},
      {{0, 0, 1024, 768}, 5, 6, 5, 6},
      {{0, 0, 1024, 768}, 2, -40, 4, 4},
      // Its right edge would reach the work area's right edge - 4: moved left.
      {{0, 0, 1024, 768}, 300, 200, 1020 - 806, 764 - 632},
      {{0, 0, 1024, 768}, 5000, 5000, 1020 - 806, 764 - 632},
  };
  for (const auto& c : cases) {
    platform::headless::set_work_area(c.area);
    StartApp app;
    app.mPreferredX = c.preferredX;
    app.mPreferredY = c.preferredY;
    app.Init();
    ASSERT_TRUE(app.mInitialized);
    EXPECT_TRUE(app.mIsPhysWindowed);
    const win::Rect outer = OuterRect(app);
    EXPECT_EQ(806, outer.width());
    EXPECT_EQ(632, outer.height());
    EXPECT_EQ(c.x, outer.left) << c.preferredX;
    EXPECT_EQ(c.y, outer.top) << c.preferredY;
  }
}

// 800 x 600 does not fit a captioned window on an 800 x 600 desktop.
TEST_F(AppStart, AWindowThatDoesNotFitStartsFullScreen) {
  UseDesktop(platform::desktop::mode_rgb565(800, 600, 60));
  StartApp app;
  app.Init();
  EXPECT_FALSE(app.mIsWindowed);
  EXPECT_FALSE(app.mIsPhysWindowed);
  const win::Rect outer = OuterRect(app);
  EXPECT_EQ((win::Rect{0, 0, 800, 600}), outer);
}

TEST_F(AppStart, InitSetsUpTheRun) {
  StartApp app;
  app.mRegKey = "Orvanel\\Gorvath";
  app.Init();
  EXPECT_NE(0u, app.mPrimaryThreadId);
  EXPECT_NE(0u, app.mNotifyMessage);
  EXPECT_NE(nullptr, app.mMutex);
  EXPECT_TRUE(app.mReadFromRegistry);
  EXPECT_TRUE(win::is_window(app.mInvisHWnd));
  EXPECT_EQ("KitApp", win::window_text(app.mHWnd));
  EXPECT_NE(nullptr, app.mHandCursor);
  EXPECT_NE(nullptr, app.mDraggingCursor);
  ASSERT_NE(nullptr, app.mDDInterface);
  EXPECT_TRUE(app.mDDInterface->mInitialized);
  EXPECT_EQ(app.mDDInterface->mRefreshRate, app.mSyncRefreshRate);
  EXPECT_EQ(&app,
            reinterpret_cast<Kit::AppBase*>(win::window_long_ptr(app.mHWnd, win::gwlp_userdata)));
}

// A 24-bit desktop cannot show a windowed display: full screen instead.
TEST_F(AppStart, WindowedImpossibleFallsBackToFullScreen) {
  UseDesktop(Mode{1024, 768, 24, 0xFF0000, 0xFF00, 0xFF, 60});
  StartApp app;
  app.Init();
  EXPECT_TRUE(app.mWindowedImpossible);
  EXPECT_FALSE(app.mIsWindowed);
  EXPECT_FALSE(app.mIsPhysWindowed);
  EXPECT_TRUE(app.mDDInterface->mInitialized);
  // Asking for a window again keeps full screen.
  app.SwitchScreenMode(true);
  EXPECT_FALSE(app.mIsWindowed);
}

TEST_F(AppStart, FailedFullScreenFallsBackToAWindow) {
  const struct {
    const char* call;
    platform::HRESULT code;
  } cases[] = {{"ddraw.SetDisplayMode", platform::DDERR_INVALIDMODE},
               {"ddraw.SetCooperativeLevel:EXCLUSIVE", platform::DDERR_EXCLUSIVEMODEALREADYSET}};
  for (const auto& c : cases) {
    platform::faults::inject(c.call, 1, uint32_t(c.code));
    StartApp app;
    app.mIsWindowed = false;
    app.Init();
    EXPECT_TRUE(app.mFullScreenFailed) << c.call;
    EXPECT_TRUE(app.mIsWindowed);
    EXPECT_TRUE(app.mIsPhysWindowed);
    EXPECT_TRUE(app.mDDInterface->mInitialized);
    platform::faults::clear();
  }
}

TEST_F(AppStart, ScreenModeSwitchesAndTheirNoOps) {
  StartApp app;
  app.Init();
  win::Handle first = app.mHWnd;
  app.SwitchScreenMode(true); // already windowed: nothing is made again
  EXPECT_EQ(first, app.mHWnd);
  app.SwitchScreenMode(false);
  EXPECT_FALSE(app.mIsPhysWindowed);
  EXPECT_NE(first, app.mHWnd);
  EXPECT_FALSE(win::is_window(first));
  win::Handle second = app.mHWnd;
  app.ReapplyScreenMode(); // forced: made again in the same mode
  EXPECT_FALSE(app.mIsPhysWindowed);
  EXPECT_NE(second, app.mHWnd);
  EXPECT_TRUE(win::is_visible(app.mHWnd));
}

// Alt+Enter toggles the mode through the window's own messages.
TEST_F(AppStart, AltEnterTogglesTheMode) {
  StartApp app;
  app.Init();
  win::send_message(app.mHWnd, win::wm_syskeydown, win::vk_return, 1 << 29);
  EXPECT_FALSE(app.mIsWindowed);
  EXPECT_FALSE(app.mIsPhysWindowed);
  win::send_message(app.mHWnd, win::wm_syskeydown, win::vk_return, 1 << 29);
  EXPECT_TRUE(app.mIsPhysWindowed);
  EXPECT_TRUE(app.mDeferredMessages.empty());
}

TEST_F(AppStart, ALostDisplayIsInitialisedAgain) {
  StartApp app;
  app.Init();
  app.mDDInterface->Cleanup(); // presenting now fails
  app.PresentScreen(nullptr);
  EXPECT_TRUE(Kit::gDisplayLost);
  EXPECT_TRUE(app.mDDInterface->mInitialized); // active: made again at once
  app.PresentScreen(nullptr);
  EXPECT_FALSE(Kit::gDisplayLost);
}

TEST_F(AppStart, TheRegistrysScreenModeAndPositionAreUsed) {
  {
    StartApp first;
    first.mRegKey = "Orvanel\\Gorvath";
    first.Init();
    first.mPreferredX = 40;
    first.mPreferredY = 30;
    first.mIsWindowed = false;
  } // the destructor's shutdown writes them
  StartApp second;
  second.mRegKey = "Orvanel\\Gorvath";
  second.Init();
  EXPECT_FALSE(second.mIsPhysWindowed);
  EXPECT_EQ(40, second.mPreferredX);
  EXPECT_EQ(30, second.mPreferredY);
}

// The box's caption and text go to standard error for the death tests.
void PrintBoxes() {
  platform::headless::set_message_box_hook([](const platform::headless::MessageBoxRecord& box) {
    std::fprintf(stderr, "[%s] %s\n", box.caption.c_str(), box.text.c_str());
  });
}

using AppStartDeathTest = AppStart;

TEST_F(AppStartDeathTest, FatalExitsWithTheirTexts) {
  const Mode deep{1024, 768, 24, 0xFF0000, 0xFF00, 0xFF, 60};
  const struct {
    const char* name;
    std::function<void(StartApp&)> breakIt;
    int exitCode;
    const char* message;
  } cases[] = {
      {"second failure of the colour depth",
       [&](StartApp& app) {
         UseDesktop(deep);
         app.mIsWindowed = false;
         platform::faults::inject("ddraw.SetDisplayMode", 1, uint32_t(platform::DDERR_INVALIDMODE));
       },
       1, "\\[FATAL ERROR\\] Please set your desktop color depth to 16 bit\\."},
      // Windowed cannot be had and full screen fails: no display to run on.
      {"full screen fails after windowed was impossible",
       [&](StartApp&) {
         UseDesktop(deep);
         platform::faults::inject("ddraw.SetDisplayMode", 1, uint32_t(platform::DDERR_INVALIDMODE));
       },
       1,
       "\\[FATAL ERROR\\] Failed to initialize DirectDraw: RESULT_DISPCHANGE_FAIL SetDisplayMode "
       "FullScreen: DDERR_INVALIDMODE"},
      {"2D display failure",
       [](StartApp&) {
         platform::faults::inject("ddraw.CreateClipper", 1, uint32_t(platform::E_OUTOFMEMORY));
       },
       1,
       "\\[FATAL ERROR\\] Failed to initialize DirectDraw: RESULT_FAIL CreateClipper Windowed: "
       "E_OUTOFMEMORY"},
      {"invalid parameter",
       [](StartApp& app) {
         app.mCmdLineParsed = false;
         app.ParseCommandLineString("-nonsense");
       },
       1, "\\[FATAL ERROR\\] Invalid Command Line Param: -nonsense"},
  };
  for (const auto& c : cases) {
    EXPECT_EXIT(
        {
          PrintBoxes();
          StartApp app;
          c.breakIt(app);
          app.Init();
        },
        ::testing::ExitedWithCode(c.exitCode), c.message)
        << c.name;
  }
}

TEST_F(AppStartDeathTest, MissingDirectXLibrariesEndTheRun) {
  for (const char* module : {"ddraw.dll", "dsound.dll"}) {
    EXPECT_EXIT(
        {
          PrintBoxes();
          platform::headless::remove_module(module);
          Kit::gDDrawModule = platform::modules::load_library("ddraw.dll");
          StartApp app;
          app.Init();
        },
        ::testing::ExitedWithCode(1),
        "\\[You need DirectX\\] This application requires DirectX to run\\.  You can get "
        "DirectX at ")
        << module;
  }
}

// A second process of the same product ends at once, telling the first.
TEST_F(AppStartDeathTest, ASecondInstanceEndsQuietly) {
  StartApp first;
  first.Init();
  EXPECT_EXIT(
      {
        PrintBoxes();
        StartApp second;
        second.Init();
        std::fprintf(stderr, "still running\n");
      },
      // No box, and Init did not return; a leak checker may add its notes.
      ::testing::ExitedWithCode(0),
      ::testing::AllOf(::testing::Not(::testing::HasSubstr("still running")),
                       ::testing::Not(::testing::HasSubstr("] "))));
}

} // namespace
