// The main loop on the virtual clock: which steps update, redraw or sleep.

#include <gtest/gtest.h>

#include "framework/app/AppBase.h"
#include "platform/headless/clock_control.h"
#include "platform/process.h"
#include "platform/sync.h"
#include "support/SystemAllocator.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::headless::advance_virtual_clock_ms;
using platform::headless::virtual_clock_ns;

// Writes 'U' per update, 'R' per redraw and 'S' per sleep, and ends the run
// after a number of updates.
class LoopApp : public Kit::AppBase {
public:
  LoopApp() {
    mAutoStartLoadingThread = false; // its end would fall at a different update each run
    mLoaded = true;
    mPrimaryThreadId = platform::current_thread_id();
  }
  void UpdateFrame() override {
    NoteSleeps();
    AppBase::UpdateFrame();
    trace += 'U';
    if (onUpdate) onUpdate(mUpdateCount);
    if (mUpdateCount == stopAfter) Shutdown();
  }
  bool Redraw() override {
    NoteSleeps();
    trace += 'R';
    return AppBase::Redraw();
  }
  void UpdateFractional(float fraction) override { fractions.push_back(fraction); }
  void NoteSleeps() {
    for (; seenSleeps < mSleepCount; ++seenSleeps) trace += 'S';
  }
  using AppBase::CheckVSync;

  int stopAfter = -1;
  std::function<void(int)> onUpdate;
  std::string trace;
  std::vector<float> fractions;
  int seenSleeps = 0;
};

uint64_t NowMs() { return virtual_clock_ns() / 1000000; }

size_t LongestRun(const std::string& trace, char c) {
  size_t longest = 0, run = 0;
  for (char t : trace) {
    run = t == c ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

TEST(AppBaseLoop, UpdatesEveryIntervalAndSleepsBetween) {
  platform::headless::set_virtual_clock_ns(1'000'000'000ull);
  LoopApp app;
  app.stopAfter = 50;
  const uint64_t start = NowMs();
  uint64_t last = 0;
  app.onUpdate = [&](int) { last = NowMs(); };
  app.Start();
  EXPECT_EQ(50, app.mUpdateCount);
  EXPECT_FALSE(app.mRunning);
  // One interval per update.
  EXPECT_NEAR(500.0, double(last - start), 10.0);
  EXPECT_EQ(1u, LongestRun(app.trace, 'U'));
  EXPECT_GE(app.mSleepCount, 49);
}

TEST(AppBaseLoop, TwoRunsGiveTheSameTrace) {
  std::string traces[2];
  for (std::string& trace : traces) {
    platform::headless::set_virtual_clock_ns(5'000'000'000ull);
    LoopApp app;
    app.stopAfter = 40;
    app.onUpdate = [](int update) {
      if (update == 10) advance_virtual_clock_ms(137); // a stall
    };
    app.Start();
    trace = app.trace;
  }
  EXPECT_EQ(traces[0], traces[1]);
  EXPECT_EQ(40, std::count(traces[0].begin(), traces[0].end(), 'U'));
}

// After a stall of a second only 200 ms are caught up: 20 updates without a
// sleep, with a redraw forced after every ten update steps.
TEST(AppBaseLoop, StallIsCaughtUpFor200MsAtMost) {
  platform::headless::set_virtual_clock_ns(1'000'000'000ull);
  LoopApp app;
  app.stopAfter = 60;
  size_t stallAt = 0;
  app.onUpdate = [&](int update) {
    if (update == 20) {
      advance_virtual_clock_ms(1000);
      stallAt = app.trace.size() - 1;
    }
  };
  app.Start();
  // The stalled update and the ones after it until the first sleep.
  const std::string after = app.trace.substr(stallAt);
  const std::string catchUp = after.substr(0, after.find('S'));
  EXPECT_EQ(20, std::count(catchUp.begin(), catchUp.end(), 'U')) << after;
  EXPECT_GE(9u, LongestRun(catchUp, 'U')) << after;
}

TEST(AppBaseLoop, QuarterSpeedRedrawsAfterEveryThirdUpdateStep) {
  platform::headless::set_virtual_clock_ns(1'000'000'000ull);
  LoopApp app;
  app.mUpdateMultiplier = 0.25;
  app.stopAfter = 30;
  const uint64_t start = NowMs();
  uint64_t last = 0;
  app.onUpdate = [&](int update) {
    if (update == 5) advance_virtual_clock_ms(1000);
    last = NowMs();
  };
  app.Start();
  EXPECT_EQ(2u, LongestRun(app.trace, 'U')) << app.trace;
  // 40 ms per update, less the 200 ms caught up after the stall.
  EXPECT_NEAR(30 * 40 - 200 + 1000, double(last - start), 45.0);
}

// 60 Hz with updates of 10 ms: 1.667 updates per refresh, 100 a second.
TEST(AppBaseLoop, VSyncUpdatesRunTheUpdateFraction) {
  platform::headless::set_virtual_clock_ns(1'000'000'000ull);
  LoopApp app;
  app.mVSyncUpdates = true;
  app.mSyncRefreshRate = 60;
  app.stopAfter = 200;
  const uint64_t start = NowMs();
  uint64_t last = 0;
  app.onUpdate = [&](int) { last = NowMs(); };
  app.Start();
  EXPECT_NEAR(2000.0, double(last - start), 40.0);
  ASSERT_FALSE(app.fractions.empty());
  EXPECT_NEAR(1.6667f, app.fractions[0], 0.001f);
}

TEST(AppBaseLoop, At100HzTheFractionIsOne) {
  platform::headless::set_virtual_clock_ns(1'000'000'000ull);
  LoopApp app;
  app.mVSyncUpdates = true;
  app.mSyncRefreshRate = 100;
  app.stopAfter = 20;
  app.Start();
  ASSERT_FALSE(app.fractions.empty());
  for (float f : app.fractions) EXPECT_EQ(1.0f, f);
  EXPECT_EQ(1u, LongestRun(app.trace, 'U'));
}

TEST(AppBaseLoop, PausedStepsOnlyPumpMessages) {
  platform::headless::set_virtual_clock_ns(1'000'000'000ull);
  LoopApp app;
  app.mPaused = true;
  const uint64_t start = NowMs();
  for (int i = 0; i < 10; ++i) {
    bool updated = true;
    EXPECT_TRUE(app.ProcessStep(&updated));
    EXPECT_FALSE(updated);
    // Every second step is the message pump again.
    EXPECT_EQ(i % 2 == 0 ? 1 : 3, app.mUpdateAppState) << i;
  }
  EXPECT_EQ("", app.trace);
  EXPECT_EQ(start, NowMs());
  app.mPaused = false;
  advance_virtual_clock_ms(20);
  EXPECT_TRUE(app.RunUntilUpdate());
  EXPECT_EQ(1, app.mUpdateCount);
}

TEST(AppBaseLoop, ProcessFrameWithoutSleepingAnswersFalse) {
  platform::headless::set_virtual_clock_ns(1'000'000'000ull);
  LoopApp app;
  app.mHasPendingDraw = false;
  app.mUpdateAppState = 1;
  app.mLastTimeCheck = uint32_t(NowMs()); // timing runs; no update due yet
  const uint64_t start = NowMs();
  EXPECT_FALSE(app.ProcessFrame(false));
  EXPECT_EQ(start, NowMs());
  EXPECT_EQ(0, app.mSleepCount);
}

// A refresh faster than real for three seconds in a row stops smooth timing.
TEST(AppBaseLoop, VSyncIsFoundBrokenAfterThreeFastSeconds) {
  LoopApp app;
  uint32_t now = 10000;
  const struct {
    uint32_t secondTakes;
    int count;
    bool broken;
  } seconds[] = {{1000, 0, false}, {700, 1, false}, {700, 2, false}, {900, 0, false},
                 {800, 1, false},  {600, 2, false}, {700, 3, true}};
  for (const auto& s : seconds) {
    for (int update = 0; update < 100; ++update) app.CheckVSync(now + s.secondTakes * update / 100);
    now += s.secondTakes;
    app.CheckVSync(now);
    EXPECT_EQ(s.count, app.mVSyncBrokenCount) << s.secondTakes;
    EXPECT_EQ(s.broken, app.mVSyncBroken);
  }
}

TEST(AppBaseLoop, ShutdownFromAnotherThreadEndsTheLoopAtTheNextFrame) {
  platform::headless::set_virtual_clock_ns(1'000'000'000ull);
  LoopApp app;
  app.onUpdate = [&](int update) {
    if (update != 5) return;
    std::thread other([&] { app.Shutdown(); });
    other.join();
    EXPECT_FALSE(app.mShutdown); // only asked
  };
  app.Start();
  EXPECT_TRUE(app.mShutdown);
  EXPECT_EQ(5, app.mUpdateCount);
}

TEST(AppBaseLoop, LoadingThreadRunsItsBodyAndCompletesOnTheMainThread) {
  struct Loading : LoopApp {
    void LoadingThreadBody() override { bodyRan = true; }
    void LoadingThreadCompleted() override { completedOnMain = platform::is_main_thread(); }
    std::atomic<bool> bodyRan{false};
    bool completedOnMain = false;
  } app;
  app.mLoaded = false;
  app.mAutoStartLoadingThread = true;
  EXPECT_EQ(0.0, app.GetLoadingThreadProgress());
  app.onUpdate = [&](int) {
    if (app.mLoaded) app.Shutdown();
  };
  app.Start();
  EXPECT_TRUE(app.bodyRan);
  EXPECT_TRUE(app.completedOnMain);
  EXPECT_FALSE(app.mLoadingFailed); // the throttle is off
  EXPECT_EQ(1.0, app.GetLoadingThreadProgress());
}

// A thread that cannot be started (memory ran out) fails its start, and
// nothing is left waiting for it: the shutdown would wait for ever. Run in a
// process of its own, whose memory is then used up; it ends with 0 when the
// start failed and no thread is waited for.
TEST(AppBaseLoopDeathTest, AThreadThatCannotStartIsNotWaitedFor) {
  if (!testsupport::system_allocator)
    GTEST_SKIP() << "the sanitizer's allocator ends the process itself";
  // A new process: no stack of an ended thread is left to start one with.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    const char* thread;
    std::function<void(LoopApp&)> start;
    std::function<bool(const LoopApp&)> waited_for;
  } cases[] = {
      {"the cursor's", [](LoopApp& app) { app.Start(); },
       [](const LoopApp& app) { return app.mCursorThreadRunning.load(); }},
      {"the loading", [](LoopApp& app) { app.StartLoadingThread(); },
       [](const LoopApp& app) {
         return app.mLoadingThreadStarted && !app.mLoadingThreadCompleted;
       }},
  };
  for (const auto& c : cases) {
    EXPECT_EXIT(
        {
          LoopApp app;
          platform::process::use_up_memory();
          bool failed = false;
          try {
            c.start(app);
          } catch (const std::exception&) {
            failed = true;
          }
          // Not ended in order: that would wait.
          std::_Exit(!failed ? 2 : c.waited_for(app) ? 3 : 0);
        },
        ::testing::ExitedWithCode(0), "")
        << c.thread;
  }
}

} // namespace
