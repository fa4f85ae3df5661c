// The display's 3D half on the stand-in: the capability test at the first
// initialisation with its cache over several starts, the renderer started by
// the initialisation, and the frame's end of the renderer's scene.

#include <gtest/gtest.h>

#include "framework/app/AppBase.h"
#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/D3DTester.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/Rect.h"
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
    headless::restore_exports();
    Kit::gD3DLastError.clear();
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
    EXPECT_NE(nullptr, Display().mD3DInterface->mD3DDevice) << "the renderer runs";
    // A second initialisation of the same display does not test again.
    const Kit::D3DTester* tester = Display().mD3DTester.get();
    ASSERT_EQ(Kit::DDInterface::RESULT_OK, Display().Init(mWindow, true));
    EXPECT_EQ(tester, Display().mD3DTester.get());
    EXPECT_EQ(s.tested ? 1 : 0, app.mHooks);
  }
}

TEST_F(Display3D, ANewVerdictWithAWarningKeeps3DOffAndTheRendererStopped) {
  headless::D3DProfile profile;
  ASSERT_TRUE(headless::find_d3d_profile("left-clip-off", &profile));
  headless::apply_d3d_profile(profile);
  CountingApp& app = Start();
  app.mTest3D = true;
  Display().mIs3D = true;
  ASSERT_EQ(Kit::DDInterface::RESULT_OK, Display().Init(mWindow, true));
  EXPECT_FALSE(Display().mIs3D);
  EXPECT_EQ(nullptr, Display().mD3DInterface->mD3DDevice);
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

TEST_F(Display3D, ARendererThatCannotStartAnswers7WithItsText) {
  Start();
  // The test's own device is the first; the renderer's the second.
  platform::faults::inject("d3d.CreateDevice", 2,
                           static_cast<uint32_t>(platform::DDERR_INVALIDOBJECT));
  EXPECT_EQ(Kit::DDInterface::RESULT_3D_FAIL, Display().Init(mWindow, true));
  EXPECT_EQ("RESULT_UNKNOWN", Kit::DDInterface::ResultName(Kit::DDInterface::RESULT_3D_FAIL));
  EXPECT_EQ(0u, Display().mErrorString.rfind("3D init error: ", 0)) << Display().mErrorString;
  EXPECT_NE(std::string::npos, Display().mErrorString.find("DDERR_INVALIDOBJECT"))
      << Display().mErrorString;
  // As the application does: 3D off, and again.
  Display().mIs3D = false;
  EXPECT_EQ(Kit::DDInterface::RESULT_OK, Display().Init(mWindow, true));
  EXPECT_EQ(nullptr, Display().mD3DInterface->mD3DDevice);
}

TEST_F(Display3D, PresentingEndsTheScene) {
  Start();
  ASSERT_EQ(Kit::DDInterface::RESULT_OK, Display().Init(mWindow, true));
  ASSERT_TRUE(Display().mIs3D);
  ASSERT_TRUE(Display().mD3DInterface->PreDraw());
  ASSERT_TRUE(Display().mD3DInterface->mSceneBegun);
  EXPECT_TRUE(Display().Redraw(nullptr));
  EXPECT_FALSE(Display().mD3DInterface->mSceneBegun);
  EXPECT_TRUE(Display().mIs3D);
}

// A texture that cannot be locked while a frame is drawn: the failure is kept
// in the registry, the next present answers false and ends 3D, and the
// display initialised again draws in 2D.
TEST_F(Display3D, ARendererFailureEnds3DAtTheNextPresent) {
  Start();
  ASSERT_EQ(Kit::DDInterface::RESULT_OK, Display().Init(mWindow, true));
  ASSERT_TRUE(Display().mIs3D);
  {
    Kit::MemoryImage image(mApp.get());
    image.Create(8, 8);
    platform::faults::inject("ddraw.Lock:TEXTURE", 1,
                             static_cast<uint32_t>(platform::DDERR_SURFACELOST));
    Display().mD3DInterface->Blit(&image, 0, 0, Kit::Rect(0, 0, 8, 8), Kit::Color::White,
                                  Kit::DrawMode::Normal, false);
  }
  // The lost surfaces fail the drawing after the lock too; the last failure
  // is the one kept.
  EXPECT_NE(std::string::npos, Kit::gD3DLastError.find(": DDERR_SURFACELOST"))
      << Kit::gD3DLastError;
  reg::Key key = 0;
  ASSERT_EQ(reg::error_success,
            reg::open_key(reg::hkey_local_machine, "SOFTWARE\\Orvanel\\Gorvath\\Test3D",
                          reg::key_read, &key));
  char text[256] = {};
  uint32_t size = sizeof text;
  uint32_t type = 0;
  ASSERT_EQ(reg::error_success, reg::query_value(key, "RuntimeError", &type, text, &size));
  reg::close_key(key);
  EXPECT_EQ(Kit::gD3DLastError, text);

  EXPECT_FALSE(Display().Redraw(nullptr));
  EXPECT_FALSE(Display().mIs3D);
  ASSERT_EQ(Kit::DDInterface::RESULT_OK, Display().Init(mWindow, true));
  EXPECT_FALSE(Display().mIs3D);
  EXPECT_EQ(nullptr, Display().mD3DInterface->mD3DDevice);
  EXPECT_TRUE(Display().Redraw(nullptr));
}

} // namespace
