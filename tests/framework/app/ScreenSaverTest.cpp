// The program as a screen saver, its log, and the idle state that lets the
// system's own saver run.

#include <gtest/gtest.h>

#include "framework/app/AppBase.h"
#include "platform/headless/clock_control.h"
#include "platform/headless/desktop_control.h"
#include "platform/headless/faults.h"
#include "platform/headless/message_box_script.h"
#include "platform/headless/registry_control.h"
#include "platform/headless/saver_control.h"
#include "platform/headless/window_control.h"
#include "platform/process.h"
#include "platform/system_info.h"
#include "platform/time.h"
#include "platform/window.h"
#include "support/TempDir.h"

#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace win = platform::window;
namespace hl = platform::headless;

class SaverApp : public Kit::AppBase {
public:
  explicit SaverApp(bool saver) {
    mProdName = "Saver" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
    mWidth = 320;
    mHeight = 240;
    mCmdLineParsed = true;
    if (saver) HandleCommandLineParam("-screensaver", "");
  }
  bool ChangeDirHook(const std::string&) override { return true; }
};

class ScreenSaver : public ::testing::Test {
protected:
  ScreenSaver() {
    hl::reset_windows();
    hl::reset_saver();
    platform::faults::clear();
    hl::use_registry_file(dir.file("registry"));
    hl::set_desktop_mode(platform::desktop::mode_xrgb8888(1024, 768, 60));
    hl::set_virtual_clock_ns(50'000'000'000ull); // a tick of 0 would mean "never"
    previous = platform::process::current_directory();
    platform::process::set_current_directory(dir.path());
  }
  ~ScreenSaver() override {
    Kit::gScreenSaverIdle = false;
    // Every test starts at the same tick: a monitor switched off in one would
    // still be in its grace second in the next.
    Kit::gMonitorPowerTick = 0;
    platform::process::set_current_directory(previous);
    hl::reset_saver();
    hl::reset_desktop_mode();
    hl::use_registry_file("");
  }
  // Steps until the run ended; false when it did not within a few steps.
  static bool RunsToItsEnd(Kit::AppBase& app) {
    for (int i = 0; i < 20 && !app.mShutdown; ++i) app.ProcessStep(nullptr);
    return app.mShutdown;
  }
  static win::LParam At(int x, int y) { return win::pack_point(x, y); }

  testsupport::TempDir dir;
  std::string previous;
};

TEST_F(ScreenSaver, TheFourthMouseMoveEndsTheRun) {
  SaverApp app(true);
  app.Init();
  EXPECT_EQ(11, app.GetCursorType());
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(0, win::send_message(app.mHWnd, win::wm_mousemove, 0, At(10 * i, 10 * i)));
    EXPECT_FALSE(RunsToItsEnd(app)) << i;
  }
  // The same place again is no move; nor do saver commands end it.
  win::send_message(app.mHWnd, win::wm_mousemove, 0, At(30, 30));
  EXPECT_EQ(0, win::send_message(app.mHWnd, win::wm_syscommand, win::sc_screensave, 0));
  EXPECT_FALSE(RunsToItsEnd(app));
  win::send_message(app.mHWnd, win::wm_mousemove, 0, At(45, 50));
  EXPECT_TRUE(RunsToItsEnd(app));
}

TEST_F(ScreenSaver, AKeyEndsTheRunEvenRightAfterMonitorPowerOff) {
  SaverApp app(true);
  app.Init();
  win::send_message(app.mHWnd, win::wm_syscommand, win::sc_monitorpower, 2);
  // Activation changes within the grace second do not count.
  win::send_message(app.mHWnd, win::wm_activateapp, 0, 0);
  EXPECT_FALSE(RunsToItsEnd(app));
  win::send_message(app.mHWnd, win::wm_keydown, 'A', 1);
  EXPECT_TRUE(RunsToItsEnd(app));
}

// Messages of the saver go to "ScrError.txt": the first line of the process
// replaces the file, later ones append.
TEST_F(ScreenSaver, BoxesAndFatalErrorsAreLogged) {
  hl::clear_message_box_log();
  SaverApp app(true);
  EXPECT_EQ(win::idok, app.MessageBox("first words", "Hey", win::mb_yesno));
  app.ShowFatalError("then a fatal one");
  EXPECT_TRUE(hl::message_box_log().empty());
  std::istringstream lines(dir.read("ScrError.txt"));
  std::string line;
  const std::regex first("first words \\d\\d:\\d\\d:\\d\\d \\d+");
  const std::regex second("then a fatal one \\d\\d:\\d\\d:\\d\\d \\d+");
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_TRUE(std::regex_match(line, first)) << line;
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_TRUE(std::regex_match(line, second)) << line;
  EXPECT_FALSE(std::getline(lines, line));
}

TEST_F(ScreenSaver, IdleFollowsTheSystemSaversTimeoutWhenWindowed) {
  SaverApp app(false);
  app.Init();
  ASSERT_TRUE(app.mIsPhysWindowed);
  hl::SaverFacts facts;
  facts.timeout_s = 60;
  facts.active = true;
  facts.running_known = true;
  facts.running = false;
  hl::set_saver_facts(facts);

  uint32_t now = 1'000'000;
  app.mLastUserInputTick = now - 58000;
  app.UpdateScreenSaverIdle(now);
  EXPECT_FALSE(Kit::gScreenSaverIdle); // 58 s is the limit itself
  app.mLastUserInputTick = now - 58001;
  app.UpdateScreenSaverIdle(now);
  EXPECT_TRUE(Kit::gScreenSaverIdle);
  EXPECT_FALSE(app.RunUpdate());
  EXPECT_FALSE(app.Redraw());

  // Input while the system's saver does not run: awake again.
  app.mLastUserInputTick = now;
  app.UpdateScreenSaverIdle(now + 10);
  EXPECT_FALSE(Kit::gScreenSaverIdle);
  EXPECT_TRUE(app.RunUpdate());

  // A timeout of 2 s or less: idle after one second.
  facts.timeout_s = 2;
  hl::set_saver_facts(facts);
  now += 20000; // the settings are read again after ten seconds
  app.mLastUserInputTick = now - 1001;
  app.UpdateScreenSaverIdle(now);
  EXPECT_TRUE(Kit::gScreenSaverIdle);

  // The system's saver switched off: the idle state ends at the next read.
  facts.active = false;
  hl::set_saver_facts(facts);
  now += 20000;
  app.UpdateScreenSaverIdle(now);
  EXPECT_FALSE(Kit::gScreenSaverIdle);
}

// A replay takes no live input that could wake it again.
TEST_F(ScreenSaver, AReplayNeverIdles) {
  SaverApp app(false);
  app.Init();
  app.mPlayingDemo = true;
  hl::SaverFacts facts;
  facts.timeout_s = 60;
  facts.active = true;
  hl::set_saver_facts(facts);
  app.mLastUserInputTick = 0;
  app.UpdateScreenSaverIdle(5'000'000);
  EXPECT_FALSE(Kit::gScreenSaverIdle);
  app.mPlayingDemo = false;
}

TEST_F(ScreenSaver, FullScreenNeverIdles) {
  SaverApp app(false);
  app.mIsWindowed = false;
  app.Init();
  ASSERT_FALSE(app.mIsPhysWindowed);
  hl::SaverFacts facts;
  facts.timeout_s = 60;
  facts.active = true;
  hl::set_saver_facts(facts);
  app.mLastUserInputTick = 0;
  app.UpdateScreenSaverIdle(5'000'000);
  EXPECT_FALSE(Kit::gScreenSaverIdle);
}

// The system's own saver may start once loading is over and only over a
// window; the monitor may power off once loading is over, as the program's
// setting allows.
struct SystemSaverCase {
  bool windowed;
  bool monitorSetting;
  bool saver;
  bool monitor;
};

void PrintTo(const SystemSaverCase& c, std::ostream* out) {
  *out << (c.windowed ? "windowed" : "full screen") << ", monitor setting "
       << (c.monitorSetting ? "on" : "off");
}

class SystemSaverPermission : public ScreenSaver,
                              public ::testing::WithParamInterface<SystemSaverCase> {};

TEST_P(SystemSaverPermission, FollowsLoadingTheWindowAndTheMonitorSetting) {
  const SystemSaverCase c = GetParam();
  // Whatever was allowed before this program, it is withdrawn while loading.
  platform::system_info::allow_system_screen_saver(true, true);
  SaverApp app(false);
  app.mIsWindowed = c.windowed;
  app.mAllowMonitorPowersave = c.monitorSetting;
  app.Init();
  ASSERT_EQ(app.mIsPhysWindowed, c.windowed);
  EXPECT_FALSE(hl::system_screen_saver_allowed());
  EXPECT_FALSE(hl::monitor_power_off_allowed());
  ASSERT_TRUE(app.RunUpdate());
  EXPECT_FALSE(hl::system_screen_saver_allowed()) << "still loading";
  EXPECT_FALSE(hl::monitor_power_off_allowed()) << "still loading";

  app.StartLoadingThread();
  app.WaitForLoadingThread();
  ASSERT_TRUE(app.RunUpdate());
  ASSERT_TRUE(app.mLoaded);
  EXPECT_EQ(hl::system_screen_saver_allowed(), c.saver);
  EXPECT_EQ(hl::monitor_power_off_allowed(), c.monitor);
}

INSTANTIATE_TEST_SUITE_P(Cases, SystemSaverPermission,
                         ::testing::Values(SystemSaverCase{true, true, true, true},
                                           SystemSaverCase{true, false, true, false},
                                           SystemSaverCase{false, true, false, true},
                                           SystemSaverCase{false, false, false, false}));

TEST_F(ScreenSaver, TheSystemSaverFollowsModeSwitchesAndTheMonitorSettingAfterLoading) {
  SaverApp app(false);
  app.Init();
  app.StartLoadingThread();
  app.WaitForLoadingThread();
  ASSERT_TRUE(app.RunUpdate());
  ASSERT_TRUE(hl::system_screen_saver_allowed());
  ASSERT_TRUE(hl::monitor_power_off_allowed());

  // Full screen withdraws the saver at once, not at the next update.
  app.SwitchScreenMode(false);
  ASSERT_FALSE(app.mIsPhysWindowed);
  EXPECT_FALSE(hl::system_screen_saver_allowed());
  EXPECT_TRUE(hl::monitor_power_off_allowed());
  app.SwitchScreenMode(true);
  EXPECT_TRUE(hl::system_screen_saver_allowed());

  app.mAllowMonitorPowersave = false;
  ASSERT_TRUE(app.RunUpdate());
  EXPECT_TRUE(hl::system_screen_saver_allowed());
  EXPECT_FALSE(hl::monitor_power_off_allowed());
}

} // namespace
