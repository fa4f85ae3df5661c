// The application class: its configuration file and step length, the step
// driver on the virtual clock, the input queue filled by the subclassed
// window procedure, and a demo's input replayed through the framework's hook.

#include <gtest/gtest.h>

#include "../LogTestSupport.h"
#include "platform/files.h"
#include "platform/headless/clock_control.h"
#include "platform/headless/message_box_script.h"
#include "vorsk/app/ConfigStore.h"
#include "vorsk/app/ScreenSystem_Impl_.h"
#include "vorsk/app/TestApp.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <new>
#include <sstream>
#include <tuple>
#include <vector>

namespace {

namespace win = platform::window;
using testsupport::at;
using testsupport::TestApp;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class AppTest : public ::testing::Test {
protected:
  ~AppTest() override {
    app.reset();
    testsupport::remove_test_config(config_path);
  }
  // A new application (the one before it destroyed first), started unless asked not to.
  TestApp& Make(bool init = true) {
    app.reset();
    app = std::make_unique<TestApp>(testsupport::test_app_name());
    config_path = app->impl()->config_file_path();
    if (init) app->Init();
    return *app;
  }
  vorsk::app::App::Impl& impl() { return *app->impl(); }
  // Records what the queue hands to the translation.
  void Trace() {
    impl().translated = [this](const vorsk::app::MessageEntry& e) {
      trace.emplace_back(e.message(), e.wparam(), e.lparam());
    };
  }
  void Send(uint32_t message, win::WParam wparam = 0, win::LParam lparam = 0) {
    win::send_message(app->mHWnd, message, wparam, lparam);
  }
  // Makes the next pass measure from now with an empty lag.
  void Settle() {
    impl().last_time = impl().now_ms();
    impl().lag = 0;
  }
  const vorsk::app::Input& Input() { return app->screens->impl()->input; }

  testsupport::TempDir dir;
  testsupport::HeadlessDesktop desktop{dir};
  std::unique_ptr<TestApp> app;
  std::string config_path;
  std::vector<std::tuple<uint32_t, uint32_t, int32_t>> trace;
};

TEST_F(AppTest, TheStepIsTenMillisecondsUntilInit) {
  EXPECT_EQ(10u, Make(false).step_ms());
  EXPECT_EQ(0, app->screen_systems_made);
}

TEST_F(AppTest, InitWritesTheConfigurationAndAsksForTheScreenSystemOnce) {
  Make();
  EXPECT_EQ(33u, app->step_ms());
  EXPECT_EQ(1, app->screen_systems_made);
  // Named after the first application of the process.
  EXPECT_NE(std::string::npos, config_path.find("/config/VorskApp_"));
  EXPECT_NE(std::string::npos, ReadFile(config_path).find("dt=\"0.032\""));
}

// The step length comes from "app/@dt" through a product in extended
// precision; nonsense, a number or not, is replaced by the default, and so is
// a step shorter than a millisecond or longer than a second.
TEST_F(AppTest, TheStepLengthFollowsTheConfiguredDt) {
  const struct {
    const char* dt;
    uint64_t step;
  } cases[] = {{"0.032", 33}, {"0.05", 51},  {"0.03", 30},   {"0.1", 101},    {"0", 33},
               {"-0.5", 33},  {"1e30", 33},  {"nan", 33},    {"nonsense", 33}, {"0.001", 2},
               {"1", 1001},   {"1e-30", 33}, {"0.0009", 33}, {"1.001", 33}};
  Make(false);
  for (const auto& c : cases) {
    app.reset(); // which saves the store
    std::filesystem::create_directories(std::filesystem::path(config_path).parent_path());
    std::ofstream(config_path) << "<app dt=\"" << c.dt << "\"/>\n";
    Make();
    EXPECT_EQ(c.step, app->step_ms()) << c.dt;
  }
}

TEST_F(AppTest, ValuesChangedDuringTheRunReachTheFileAtTheEnd) {
  Make();
  vorsk::app::ConfigStore::instance().set<std::string>("probe/@value", "changed during the run");
  EXPECT_EQ(std::string::npos, ReadFile(config_path).find("changed during the run"));
  app.reset();
  EXPECT_NE(std::string::npos, ReadFile(config_path).find("changed during the run"));
}

// A save that fails loses the settings of the run: the start logs it, the
// exit tells it in a box too, with the file and the system's reason (a full
// disk as a full disk); the file stays as it was.
TEST_F(AppTest, AConfigurationThatCannotBeSavedIsLoggedAndToldAtTheExit) {
  Make(false);
  app.reset(); // which saves the store
  const std::string folder = std::filesystem::path(config_path).parent_path().string();
  std::filesystem::create_directories(folder);
  std::ofstream(config_path) << "<app dt=\"0.05\"/>\n";
  platform::faults::inject_under("create_file", folder, platform::files::error_disk_full);
  platform::headless::clear_message_box_log();
  Make();
  const std::string why = "There is not enough space on the disk.";
  EXPECT_NE(std::string::npos, testsupport::default_log_text().find(
                                   "Cannot save configuration file " + config_path + ": " + why));
  EXPECT_TRUE(platform::headless::message_box_log().empty())
      << "nothing of the player's is lost yet";
  vorsk::app::ConfigStore::instance().set<std::string>("probe/@value", "changed during the run");
  app.reset();
  platform::faults::clear();
  const auto boxes = platform::headless::message_box_log();
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ("Configuration", boxes[0].caption);
  EXPECT_EQ("The settings could not be saved to \"" + config_path + "\": " + why +
                " Nothing can be saved while the disk is full.",
            boxes[0].text);
  EXPECT_EQ("<app dt=\"0.05\"/>\n", ReadFile(config_path));
}

TEST_F(AppTest, AWindowedApplicationIsCentredOnTheDesktop) {
  Make();
  win::Rect rect;
  ASSERT_TRUE(win::window_rect(app->mHWnd, &rect));
  EXPECT_EQ((1024 - rect.width()) / 2, rect.left);
  EXPECT_EQ((768 - rect.height()) / 2, rect.top);
}

// The passes of the step driver with a 33 ms step.
TEST_F(AppTest, TheStepDriverRunsWholeStepsAndAtMostFivePerPass) {
  Make();
  Settle();
  const uint64_t start = impl().last_time;
  const struct {
    uint32_t advance_ms;
    int steps;
    uint64_t lag;
    uint64_t last_time; // after start
  } passes[] = {
      {20, 0, 0, 0},     // too little: nothing consumed, the last time stays
      {15, 1, 2, 35},    // 35 ms since the last time: one step, 2 ms left
      {1000, 5, 2, 1035}, // a stall: five steps, the rest dropped
      {31, 1, 0, 1066},
      {0, 0, 0, 1066},
  };
  for (const auto& p : passes) {
    const int before = app->screens->updates;
    platform::headless::advance_virtual_clock_ms(p.advance_ms);
    impl().step_timer();
    EXPECT_EQ(p.steps, app->screens->updates - before) << p.advance_ms;
    EXPECT_EQ(p.lag, impl().lag) << p.advance_ms;
    EXPECT_EQ(start + p.last_time, impl().last_time) << p.advance_ms;
  }
}

// A nanosecond counter: ticks × 1000 would overflow 64 bits after five hours.
TEST(AppStepClock, MillisecondsOfAnyTickCountAreExact) {
  using Impl = vorsk::app::App::Impl;
  const uint64_t ns = 1'000'000'000;
  const struct {
    uint64_t ticks, frequency, ms;
  } cases[] = {
      {0, ns, 0},
      {999'999, ns, 0},
      {33'000'000, ns, 33},
      {6 * 3600 * ns, ns, 6 * 3600 * 1000},
      {100 * 24 * 3600 * ns + 1'500'000, ns, 100ull * 24 * 3600 * 1000 + 1},
      {18'446'744'073'709'551'615ull, ns, 18'446'744'073'709ull},
      {12345, 1000, 12345},
      {3'579'545ull * 7200, 3'579'545, 7'200'000},
  };
  for (const auto& c : cases) EXPECT_EQ(c.ms, Impl::ticks_to_ms(c.ticks, c.frequency)) << c.ticks;
}

TEST_F(AppTest, IsFinishedEndsTheMainLoop) {
  Make();
  app->finish_after = 3;
  app->Start();
  EXPECT_EQ(3, app->screens->updates);
  EXPECT_TRUE(app->mShutdown);
}

// A run that is_finished ends goes without the framework's Shutdown; its
// destruction must still outlast the cursor thread, which would otherwise
// store into the object once it is gone (into whatever took its place).
TEST_F(AppTest, NothingTouchesAnApplicationOnceItIsDestroyed) {
  namespace headless = platform::headless;
  using Sleepers = headless::VirtualClockSleepers;
  // The cursor thread sleeps on the virtual clock: held at its sleep from the
  // last step on, as only the destruction can move the clock after that.
  struct OnVirtualClock {
    OnVirtualClock() { headless::set_other_threads_sleep_on_virtual_clock(true); }
    ~OnVirtualClock() { headless::set_other_threads_sleep_on_virtual_clock(false); }
  } held;
  const auto limit = std::chrono::seconds(30);
  struct alignas(TestApp) Place {
    unsigned char bytes[sizeof(TestApp)];
  } place;
  auto* made = new (&place) TestApp(testsupport::test_app_name());
  config_path = made->impl()->config_file_path();
  made->Init();
  made->finish_after = 3;
  bool held_at_the_end = false;
  made->screens->on_each_update = [&] {
    if (made->screens->updates == made->finish_after)
      held_at_the_end = headless::wait_for_virtual_clock_sleepers(
          [](const Sleepers& s) { return s.held > 0; }, limit);
  };
  made->Start();
  made->~TestApp();
  const std::vector<unsigned char> left(place.bytes, place.bytes + sizeof place.bytes);
  // Time goes on: a thread still held wakes, and what it does is done once it ends.
  headless::advance_virtual_clock_ms(1000);
  EXPECT_TRUE(headless::wait_for_virtual_clock_sleepers(
      [](const Sleepers& s) { return s.alive == 0; }, limit))
      << "the cursor thread did not end";
  EXPECT_TRUE(held_at_the_end) << "the cursor thread was not held at its sleep when the run ended";
  EXPECT_TRUE(std::equal(left.begin(), left.end(), place.bytes))
      << "a thread wrote into the application after its destruction";
}

TEST_F(AppTest, InputBetweenStepsReachesTheFirstStepOfTheNextPassInArrivalOrder) {
  Make();
  Trace();
  Settle();
  std::vector<size_t> seen_by_update;
  app->screens->on_each_update = [&] { seen_by_update.push_back(trace.size()); };
  Send(win::wm_keydown, 'A', 1);
  Send(win::wm_mousemove, 0, at(10, 20));
  Send(win::wm_keyup, 'A', 0xC0000001);
  Send(win::wm_keydown, 'B', 1);
  Send(win::wm_lbuttondown, win::mk_lbutton, at(10, 20));
  EXPECT_TRUE(trace.empty());
  EXPECT_EQ(5u, impl().queue.size());
  platform::headless::advance_virtual_clock_ms(100); // three steps
  impl().step_timer();
  EXPECT_EQ((std::vector<std::tuple<uint32_t, uint32_t, int32_t>>{
                {win::wm_keydown, 'A', 1},
                {win::wm_mousemove, 0, at(10, 20)},
                {win::wm_keyup, 'A', int32_t(0xC0000001)},
                {win::wm_keydown, 'B', 1},
                {win::wm_lbuttondown, win::mk_lbutton, at(10, 20)}}),
            trace);
  EXPECT_EQ((std::vector<size_t>{5, 5, 5}), seen_by_update);
  EXPECT_TRUE(impl().queue.empty());
  EXPECT_FALSE(Input().is_key_down('A'));
  EXPECT_TRUE(Input().is_key_down('B'));
  EXPECT_EQ(10, Input().cursor_x());
  EXPECT_EQ(20, Input().cursor_y());
}

TEST_F(AppTest, AHoverIsTranslatedAtOnce) {
  Make();
  Trace();
  Send(win::wm_mousehover, 0, at(5, 6));
  EXPECT_EQ((std::vector<std::tuple<uint32_t, uint32_t, int32_t>>{
                {win::wm_mousehover, 0, at(5, 6)}}),
            trace);
  EXPECT_TRUE(impl().queue.empty());
}

TEST_F(AppTest, OnlyInputMessagesAreQueued) {
  Make();
  const struct {
    uint32_t message;
    bool queued;
  } cases[] = {{0xFF, false},  {win::wm_keydown, true}, {0x108, true},
               {0x109, false}, {win::wm_ncmousemove, true}, {0x1FF, false},
               {win::wm_mousemove, true}, {win::wm_mousewheel, true}, {0x20B, false},
               {win::wm_mousehover, false}, {win::wm_mouseleave, false}, {win::wm_timer, false},
               {0x7FFF, false}, {0x8000, true}, {0xC123, true}};
  for (const auto& c : cases) {
    impl().queue.clear();
    Send(c.message, 0, at(1, 1));
    EXPECT_EQ(c.queued ? 1u : 0u, impl().queue.size()) << std::hex << c.message;
  }
}

TEST_F(AppTest, NothingIsQueuedWithoutAScreenSystem) {
  app = std::make_unique<TestApp>(testsupport::test_app_name());
  config_path = app->impl()->config_file_path();
  app->make_screen_system = false;
  app->Init();
  Trace();
  Send(win::wm_keydown, 'A');
  Send(win::wm_mousehover, 0, at(5, 6));
  EXPECT_TRUE(impl().queue.empty());
  platform::headless::advance_virtual_clock_ms(100);
  impl().step_timer();
  EXPECT_TRUE(trace.empty());
}

TEST_F(AppTest, CanCloseVetoesAUsersCloseButNotAnotherOne) {
  Make();
  app->allow_close = false;
  EXPECT_EQ(0, win::send_message(app->mHWnd, win::wm_close, 0, 0));
  while (app->ProcessDeferredMessages(true)) {
  }
  EXPECT_EQ(0, app->close_requests);
  EXPECT_FALSE(app->mShutdown);
  Send(win::wm_close, 1);
  EXPECT_EQ(1, app->close_requests);
  app->allow_close = true;
  Send(win::wm_close, 0);
  EXPECT_EQ(2, app->close_requests);
}

// Codes past the key table come from other devices and programs.
TEST_F(AppTest, KeyCodesPastTheTableAreIgnored) {
  Make();
  Settle();
  Send(win::wm_keydown, 300);
  Send(win::wm_keydown, 0xFFFFFFFFu);
  platform::headless::advance_virtual_clock_ms(40);
  impl().step_timer();
  EXPECT_FALSE(Input().is_key_down(300));
  EXPECT_FALSE(Input().is_key_down(300 % 256));
  EXPECT_FALSE(Input().is_key_down(255));
}

// ---- demos

struct Scripted {
  int update; // the update count at which the input arrives
  uint32_t message;
  uint32_t wparam;
  int32_t lparam;
};

// A session: moves, a rest of half a second (a hover), a key held and let
// go, more moves with a short rest (no hover), a click.
const std::vector<Scripted>& Session() {
  static const std::vector<Scripted> script = {
      {2, win::wm_mousemove, 0, at(100, 100)},
      {3, win::wm_mousemove, 0, at(120, 110)},
      {4, win::wm_mousemove, 0, at(121, 111)}, // within the resting box
      {60, win::wm_keydown, 'X', 1},
      {61, win::wm_keydown, 'X', 0x40000001},
      {70, win::wm_keyup, 'X', int32_t(0xC0000001)},
      {75, win::wm_mousemove, 0, at(10, 10)},
      {80, win::wm_mousemove, 0, at(40, 40)},
      {90, win::wm_keydown, win::vk_escape, 1},
      {95, win::wm_lbuttondown, win::mk_lbutton, at(40, 40)},
  };
  return script;
}

// What reached the translation, with the update count of each.
using DemoTrace = std::vector<std::tuple<int, uint32_t, uint32_t, int32_t>>;

TEST_F(AppTest, ARecordedSessionReplaysToTheSameInput) {
  const int updates = 115;
  auto run = [&](bool playing, const std::vector<Scripted>& live, DemoTrace* out) {
    Make();
    app->mFrameTime = 10;
    app->mUpdateCount = 0;
    (playing ? app->mPlayingDemo : app->mRecordingDemo) = true;
    impl().translated = [&, out](const vorsk::app::MessageEntry& e) {
      out->emplace_back(app->mUpdateCount, e.message(), e.wparam(), e.lparam());
    };
    size_t next_live = 0, next_replayed = 0;
    // The framework's updates, each followed by a pass of the step driver.
    while (app->mUpdateCount < updates) {
      for (; next_live < live.size() && live[next_live].update == app->mUpdateCount; ++next_live)
        Send(live[next_live].message, live[next_live].wparam, live[next_live].lparam);
      // Recording, the update first writes the records of the queued input,
      // which is what the layers above take.
      if (!playing)
        while (app->ProcessDeferredMessages(true)) {
        }
      if (playing) {
        const auto& script = Session();
        for (; next_replayed < script.size() && script[next_replayed].update == app->mUpdateCount;
             ++next_replayed)
          app->DemoMessageReplayed(script[next_replayed].message, script[next_replayed].wparam,
                                   script[next_replayed].lparam);
      }
      app->UpdateFrame();
    }
    std::vector<int> keys;
    for (uint32_t k = 0; k < 256; ++k)
      if (Input().is_key_down(k)) keys.push_back(int(k));
    return std::make_tuple(keys, Input().cursor_x(), Input().cursor_y());
  };

  DemoTrace recorded;
  platform::headless::set_virtual_clock_ns(5'000'000'000ull);
  const auto recorded_input = run(false, Session(), &recorded);
  // The recording saw one hover, where the pointer rested (not from the
  // live hover message, which is ignored while recording).
  int hovers = 0;
  for (const auto& t : recorded)
    if (std::get<1>(t) == win::wm_mousehover) {
      ++hovers;
      EXPECT_EQ(at(120, 110), std::get<3>(t));
    }
  EXPECT_EQ(1, hovers);
  EXPECT_EQ(std::make_tuple(std::vector<int>{win::vk_escape}, 40, 40), recorded_input);

  // Replayed with other live input (dropped) and another clock start.
  const std::vector<Scripted> live = {{1, win::wm_mousemove, 0, at(300, 200)},
                                      {50, win::wm_keydown, 'Q', 1},
                                      {51, win::wm_mousehover, 0, at(300, 200)},
                                      {100, win::wm_mousemove, 0, at(7, 7)}};
  DemoTrace replayed;
  platform::headless::set_virtual_clock_ns(123'456'789'000ull);
  const auto replayed_input = run(true, live, &replayed);
  EXPECT_EQ(recorded, replayed);
  EXPECT_EQ(recorded_input, replayed_input);
}

// ---- the translation's decoding

TEST(ScreenSystemTranslation, DecodesTheWordsOfEachMessage) {
  using Impl = vorsk::app::ScreenSystem::Impl;
  EXPECT_EQ(-5, Impl::x_of(at(-5, -7)));
  EXPECT_EQ(-7, Impl::y_of(at(-5, -7)));
  EXPECT_EQ(32767, Impl::x_of(at(32767, 0)));
  EXPECT_EQ(-32768, Impl::y_of(at(0, -32768)));
  EXPECT_EQ(0u, Impl::repeat_of(1));
  EXPECT_EQ(1u, Impl::repeat_of(0x40000001));
  EXPECT_EQ(1u, Impl::repeat_of(int32_t(0xC0000001)) & 1u);
  EXPECT_EQ(-120, Impl::wheel_delta_of(0xFF880000u));
  EXPECT_EQ(240, Impl::wheel_delta_of(0x00F00008u));
  EXPECT_EQ(char(0xE9), Impl::char_of(0x12E9));
}

TEST(ScreenSystemTranslation, MovesAndKeysFollowTheMessages) {
  vorsk::app::ScreenSystem system(nullptr, nullptr);
  vorsk::app::ScreenSystem::Impl& impl = *system.impl();
  const vorsk::app::Input& input = impl.input;
  EXPECT_EQ(0, input.cursor_x());
  const struct {
    uint32_t message;
    uint32_t wparam;
    int32_t lparam;
    int x, y;
    bool a_down, f10_down;
  } steps[] = {
      {win::wm_mousemove, 0, at(-5, 300), -5, 300, false, false},
      {win::wm_keydown, 'A', 1, -5, 300, true, false},
      {win::wm_syskeydown, win::vk_f10, 1, -5, 300, true, true},
      {win::wm_lbuttondown, 0, at(1, 1), -5, 300, true, true}, // no position of its own
      {win::wm_keyup, 'A', int32_t(0xC0000001), -5, 300, false, true},
      {win::wm_syskeyup, win::vk_f10, int32_t(0xC0000001), -5, 300, false, false},
      {win::wm_mousehover, 0, at(9, 9), -5, 300, false, false},
      {0x8000, 'A', at(9, 9), -5, 300, false, false},
      {win::wm_keydown, 'A' + 256, 1, -5, 300, false, false},
  };
  for (const auto& s : steps) {
    impl.translate_message(s.message, s.wparam, s.lparam);
    EXPECT_EQ(s.x, input.cursor_x()) << std::hex << s.message;
    EXPECT_EQ(s.y, input.cursor_y()) << std::hex << s.message;
    EXPECT_EQ(s.a_down, input.is_key_down('A')) << std::hex << s.message;
    EXPECT_EQ(s.f10_down, input.is_key_down(win::vk_f10)) << std::hex << s.message;
  }
}

} // namespace
