// The display's 3D half on the stand-in: the capability test at the first
// initialisation, with its cache over several starts.

#include <gtest/gtest.h>

#include "framework/app/AppBase.h"
#include "framework/graphics/D3DTester.h"
#include "framework/graphics/DDInterface.h"
#include "platform/desktop.h"
#include "platform/headless/d3d_control.h"
#include "platform/headless/ddraw_control.h"
#include "platform/headless/desktop_control.h"
#include "platform/headless/faults.h"
#include "platform/headless/modules_control.h"
#include "platform/headless/registry_control.h"
#include "platform/headless/screen.h"
#include "platform/headless/window_control.h"
#include "platform/registry.h"
#include "platform/window.h"
#include "support/TempDir.h"

#include <memory>
#include <string>

namespace {

namespace headless = platform::headless;
namespace pw = platform::window;
namespace reg = platform::registry;

class CountingApp : public Kit::AppBase {
public:
  void Test3DNotCachedHook() override { ++mHooks; }
  int mHooks = 0;
};

class Display3D : public ::testing::Test {
protected:
  void SetUp() override {
    headless::reset_windows();
    headless::reset_screen();
    headless::restore_exports();
    headless::reset_d3d_profile();
    platform::faults::clear();
    headless::set_desktop_mode(platform::desktop::mode_xrgb8888(800, 600, 60));
    headless::use_registry_file(mDir.file("registry"));
    pw::WindowClass c;
    c.procedure = [](pw::Handle w, std::uint32_t m, pw::WParam wp, pw::LParam lp) {
      return pw::def_window_proc(w, m, wp, lp);
    };
    c.name = "Display3DTestWindow";
    pw::register_class(c);
    mWindow = pw::create_window(0, c.name, "display", pw::ws_popup, 0, 0, 320, 240);
    pw::show_window(mWindow, pw::sw_show);
    pw::Message msg;
    while (pw::peek_message(&msg, nullptr, 0, 0, pw::pm_remove)) pw::dispatch_message(msg);
  }

  void TearDown() override {
    mApp.reset();
    platform::faults::clear();
    headless::reset_windows();
    headless::reset_desktop_mode();
    headless::reset_d3d_profile();
    headless::use_registry_file("");
    EXPECT_EQ(0, headless::ddraw_live_objects().total());
    EXPECT_EQ(0, headless::d3d_live_objects().total());
  }

  // A program start: a new application with its display, 3D left to the test.
  CountingApp& Start(int32_t recommendedMemory = 14) {
    mApp.reset();
    mApp = std::make_unique<CountingApp>();
    mApp->mRegKey = "Orvanel\\Gorvath";
    mApp->mWidth = 320;
    mApp->mHeight = 240;
    mApp->mAutoEnable3D = true;
    mApp->mRecommendedVidMemory3D = recommendedMemory;
    mApp->mDDInterface = new Kit::DDInterface(mApp.get());
    return *mApp;
  }

  Kit::DDInterface& Display() { return *mApp->mDDInterface; }

  testsupport::TempDir mDir;
  pw::Handle mWindow = nullptr;
  std::unique_ptr<CountingApp> mApp;
};

TEST_F(Display3D, AutomaticThreeDIsTestedOnceCachedAndTestedAgainForNewNeeds) {
  struct Launch {
    const char* what;
    int32_t recommendedMemory;
    bool tested;
  };
  const Launch launches[] = {
      {"first start", 14, true},
      {"second start", 14, false},
      {"more memory recommended", 15, true},
      {"the same again", 15, false},
  };
  for (const Launch& s : launches) {
    SCOPED_TRACE(s.what);
    CountingApp& app = Start(s.recommendedMemory);
    ASSERT_EQ(Kit::DDInterface::RESULT_OK, Display().Init(mWindow, true));
    EXPECT_TRUE(Display().mIs3D);
    ASSERT_NE(nullptr, Display().mD3DTester);
    EXPECT_EQ(s.tested, Display().mD3DTester->mResultsChanged);
    EXPECT_EQ(s.tested ? 1 : 0, app.mHooks);
    // A second initialisation of the same display does not test again.
    const Kit::D3DTester* tester = Display().mD3DTester.get();
    ASSERT_EQ(Kit::DDInterface::RESULT_OK, Display().Init(mWindow, true));
    EXPECT_EQ(tester, Display().mD3DTester.get());
    EXPECT_EQ(s.tested ? 1 : 0, app.mHooks);
  }
}

TEST_F(Display3D, ANewVerdictWithAWarningKeeps3DOff) {
  headless::D3DProfile profile;
  ASSERT_TRUE(headless::find_d3d_profile("left-clip-off", &profile));
  headless::apply_d3d_profile(profile);
  CountingApp& app = Start();
  app.mTest3D = true;
  Display().mIs3D = true;
  ASSERT_EQ(Kit::DDInterface::RESULT_OK, Display().Init(mWindow, true));
  EXPECT_FALSE(Display().mIs3D);
  EXPECT_EQ(1, app.mHooks);
}

// Without "DirectDrawCreateEx" the display runs on the first-version device,
// and the test, which needs version 7, fails.
TEST_F(Display3D, WithoutTheVersion7DeviceTheTestFailsAndTheDisplayRunsIn2D) {
  headless::remove_export("ddraw.dll", "DirectDrawCreateEx");
  Start();
  ASSERT_EQ(Kit::DDInterface::RESULT_OK, Display().Init(mWindow, true));
  ASSERT_NE(nullptr, Display().mD3DTester);
  EXPECT_EQ("No DirectDrawCreateEx", Display().mD3DTester->mFailureReason);
  EXPECT_FALSE(Display().mIs3D);
  EXPECT_EQ(nullptr, Display().mDD7);
}

} // namespace
