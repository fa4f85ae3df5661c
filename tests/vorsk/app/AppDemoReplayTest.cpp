// A session recorded by the framework's demo recorder and replayed through
// the application: the same messages reach the translation at the same
// updates, hover included, whatever live input and clock the replay meets.

#include <gtest/gtest.h>

#include "platform/headless/clock_control.h"
#include "vorsk/app/ScreenSystem_Impl_.h"
#include "vorsk/app/TestApp.h"

#include <functional>
#include <tuple>
#include <vector>

namespace {

namespace win = platform::window;
namespace hl = platform::headless;

// What reached the translation, with the update count of each.
using Trace = std::vector<std::tuple<int, uint32_t, uint32_t, int32_t>>;

class ScriptedApp : public testsupport::TestApp {
public:
  using TestApp::TestApp;
  void UpdateFrame() override {
    TestApp::UpdateFrame();
    if (on_update) on_update(*this, mUpdateCount);
  }
  // Refuses a user's close before update 130, as a confirmation would.
  bool can_close() override {
    close_asks.push_back(mUpdateCount);
    return mUpdateCount >= 130;
  }
  std::function<void(ScriptedApp&, int)> on_update;
  std::vector<int> close_asks;
};

win::Point OnDesktop(const ScriptedApp& app, int x, int y) {
  win::Point p{x, y};
  win::client_to_screen(app.mHWnd, &p);
  return p;
}

struct SessionRun {
  Trace trace;
  std::vector<int> keys_down;
  int x = 0, y = 0;
  std::vector<int> close_asks;
  int updates = 0;
};

// Played with a close of the viewer's own at `live_close` (0: none).
SessionRun Session(const std::string& demo, bool play, int live_close = 0) {
  SessionRun run;
  ScriptedApp app(testsupport::test_app_name());
  app.HandleCommandLineParam(play ? "-play" : "-record", "");
  app.HandleCommandLineParam("-demofile", demo);
  app.on_update = [play, live_close](ScriptedApp& a, int update) {
    auto move = [&](int x, int y) { hl::move_pointer(OnDesktop(a, x, y).x, OnDesktop(a, x, y).y); };
    if (!play) {
      switch (update) {
        case 3: move(10, 10); break;
        case 8: hl::press_key('A', "a"); break;
        case 9: hl::press_key('A', "a"); break; // held: a repeat
        case 10: hl::release_key('A'); break;
        case 12: move(41, 40); break;
        case 14: move(72, 8); break; // then a rest long enough for a hover
        case 16: hl::press_button(win::MouseButton::left); break;
        case 17: hl::release_button(win::MouseButton::left); break;
        case 100: hl::press_key('Z'); break;
        case 120: hl::close_by_user(a.mHWnd); break; // refused
        case 140: hl::close_by_user(a.mHWnd); break;
        default: break;
      }
    } else {
      // Live input while the demo plays is dropped.
      switch (update) {
        case 4: hl::press_key('Q', "q"); break;
        case 11: move(200, 100); break;
        case 60: move(201, 100); break;
        default: break;
      }
      if (update == live_close) hl::close_by_user(a.mHWnd);
    }
  };
  app.Init();
  app.impl()->translated = [&](const vorsk::app::MessageEntry& e) {
    run.trace.emplace_back(app.mUpdateCount, e.message(), e.wparam(), e.lparam());
  };
  app.Start();
  app.impl()->translated = nullptr;
  const vorsk::app::Input& input = app.screens->impl()->input;
  for (uint32_t key = 0; key < vorsk::app::Input::key_count; ++key)
    if (input.is_key_down(key)) run.keys_down.push_back(int(key));
  run.x = input.cursor_x();
  run.y = input.cursor_y();
  run.close_asks = app.close_asks;
  run.updates = app.mUpdateCount;
  return run;
}

TEST(AppDemoReplay, ARecordedSessionReplaysToTheSameInput) {
  testsupport::TempDir dir;
  testsupport::HeadlessDesktop desktop{dir};
  const std::string demo = dir.file("session.dmo");
  hl::set_virtual_clock_ns(5'000'000'000ull);
  const SessionRun recorded = Session(demo, false);
  if (!dir.exists("session.dmo")) GTEST_SKIP() << "the framework records no demo";
  int hovers = 0;
  for (const auto& t : recorded.trace) hovers += std::get<1>(t) == win::wm_mousehover;
  EXPECT_EQ(1, hovers);
  EXPECT_EQ(std::vector<int>{'Z'}, recorded.keys_down);
  EXPECT_EQ(72, recorded.x);
  EXPECT_EQ(8, recorded.y);

  hl::set_virtual_clock_ns(77'000'000'000ull);
  const SessionRun replayed = Session(demo, true);
  EXPECT_EQ(recorded.trace, replayed.trace);
  EXPECT_EQ(recorded.keys_down, replayed.keys_down);
  EXPECT_EQ(recorded.x, replayed.x);
  EXPECT_EQ(recorded.y, replayed.y);
  // The refused close is asked again at its update; the accepted one ends
  // the replay as it ended the recording, at the same update.
  EXPECT_EQ((std::vector<int>{120, 140}), recorded.close_asks);
  EXPECT_EQ(std::vector<int>{120}, replayed.close_asks);
  EXPECT_EQ(recorded.updates, replayed.updates);
}

// The viewer closing the window ends the replay; the program is not asked,
// and nothing it would show for a close of its player's gets into the replay.
TEST(AppDemoReplay, TheViewersCloseEndsTheReplayWithoutAskingTheProgram) {
  testsupport::TempDir dir;
  testsupport::HeadlessDesktop desktop{dir};
  const std::string demo = dir.file("session.dmo");
  hl::set_virtual_clock_ns(5'000'000'000ull);
  const SessionRun recorded = Session(demo, false);
  if (!dir.exists("session.dmo")) GTEST_SKIP() << "the framework records no demo";
  const SessionRun replayed = Session(demo, true, 30);
  EXPECT_TRUE(replayed.close_asks.empty());
  EXPECT_GE(replayed.updates, 30);
  EXPECT_LT(replayed.updates, 35);
}

} // namespace
