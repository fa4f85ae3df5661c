// The main loop: fixed-rate updates from wall-clock time, redraws and sleeps,
// and the cursor and loading threads beside it.
#include "framework/app/AppBase.h"

#include "framework/app/PerfTimer.h"
#include "framework/app/StringUtils.h"
#include "framework/graphics/DDInterface.h"
#include "framework/sound/MusicInterface.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/sync.h"
#include "platform/time.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <thread>

namespace Kit {

namespace {

namespace win = platform::window;

// Runs the application loop. Start launches the cursor thread and, if asked, the loading thread,
// then MainLoop repeats RunUntilUpdate, which calls ProcessStep until an update happens.
// ProcessStep steps through mUpdateAppState: 0 pumps window messages; 1 runs one update when
// enough time has accumulated in mUpdateFTimeAcc, and otherwise redraws or sleeps; 2 adds the
// extra and fractional updates of vsync pacing; 3 sends the next step back to state 0. Redraw
// draws the widgets, presents through PresentScreen and spaces frames out while loading. The
// loading thread only sets mLoadingThreadCompleted, and RunUpdate acts on it on the main thread.
uint32_t Now() { return platform::time::tick_count(); }

// Runs the body on a platform thread of its own, not waited for: `started`
// says it may still run, and stays false when the thread could not start
// (memory ran out), so that nothing waits for it.
template <class Flag>
void start_detached(Flag& started, std::function<void()> body) {
  // The flag is set before the thread exists, so a check made meanwhile sees it running. The
  // exception is rethrown, so the caller sees the failure too.
  started = true;
  try {
    std::thread([body = std::move(body)] { platform::run_platform_thread(body); }).detach();
  } catch (...) {
    started = false;
    throw;
  }
}

// Nesting bracket of a redraw.
class Section {
public:
  // The destructor closes the section, so every early return from Redraw still balances the
  // bracket.
  Section() { PerfTimer::EnterSection(false); }
  ~Section() { PerfTimer::EnterSection(true); }
};

} // namespace

void AppBase::Start() {
  if (mShutdown) return;
  // The cursor thread clears this flag when it ends, so it is started at most once at a time.
  if (!mCursorThreadRunning) start_detached(mCursorThreadRunning, [this] { CursorThreadProc(); });
  if (mAutoStartLoadingThread) StartLoadingThread();
  if (mHWnd != nullptr) {
    win::show_window(mHWnd, win::sw_show);
    win::set_foreground_window(mHWnd);
  }
  // Timestamps are taken just before the loop, so start-up time does not count as input idleness
  // or as frame time owed.
  const uint32_t start = Now();
  mRunning = true;
  mLastUserInputTick = start;
  mLastTimerTime = start;
  MainLoop();
  mRunning = false;
  // Statistics and settings are written only after the loading thread has finished.
  WaitForLoadingThread();
  platform::process::debug_output(
      StrFormat("Seconds       = %g\r\n", static_cast<double>(Now() - start) * 0.001));
  platform::process::debug_output(StrFormat("Sleep Count   = %d\r\n", mSleepCount));
  platform::process::debug_output(StrFormat("Update Count  = %d\r\n", mUpdateCount));
  platform::process::debug_output(StrFormat("Draw Count    = %d\r\n", mDrawCount.load()));
  platform::process::debug_output(StrFormat("Draw Time     = %d\r\n", mDrawTime));
  platform::process::debug_output(StrFormat("Screen Blt    = %d\r\n", mScreenBltTime));
  // Guards the division. Example: 600 draws in 8000 + 2000 ms gives 60.
  if (mDrawTime + mScreenBltTime > 0)
    platform::process::debug_output(
        StrFormat("Avg FPS       = %d\r\n", mDrawCount * 1000 / (mDrawTime + mScreenBltTime)));
  MainLoopEnded();
  WriteToRegistry();
}

void AppBase::MainLoop() {
  while (!mShutdown) {
    // ProcessStep returns false while mExitToTop is set, so the inner calls unwind. The flag is
    // cleared here, and the loop goes on.
    if (mExitToTop) mExitToTop = false;
    RunUntilUpdate();
  }
}

bool AppBase::RunUntilUpdate() {
  for (;;) {
    bool updated = false;
    if (!ProcessStep(&updated)) return false;
    if (updated) return true;
  }
}

bool AppBase::ProcessStep(bool* updated) {
  if (updated != nullptr) *updated = false;
  if (mExitToTop) return false;
  // State 3 marks a finished round, and the next step starts again by pumping messages.
  if (mUpdateAppState == 3) mUpdateAppState = 0;
  ++mUpdateAppDepth;
  if (mUpdateAppState == 0) {
    win::Message msg;
    while (!mShutdown && win::peek_message(&msg, nullptr, 0, 0, win::pm_remove)) {
      win::translate_message(msg);
      win::dispatch_message(msg);
    }
    // While a demo records, the queued messages wait for the next update,
    // where its replay gives them back: the frames between show the same.
    if (mRecordingDemo || !ProcessDeferredMessages(true)) mUpdateAppState = 1;
  } else if (mStepMode == 0) {
    const int32_t before = mUpdateCount;
    ProcessFrame(true);
    if (updated != nullptr) *updated = mUpdateCount != before;
  } else if (mStepMode == 2) {
    platform::time::sleep_ms(static_cast<uint32_t>(mFrameTime));
    mUpdateAppState = 3;
  } else {
    mStepMode = 2;
    RunUpdate();
    UpdateFractional(1.0f);
    Redraw();
  }
  --mUpdateAppDepth;
  // Deferred deletions run after the depth counter has dropped.
  ProcessSafeDeleteList();
  return true;
}

// Adds the milliseconds since the last check, capped at 200. Example: with a 10 ms frame, a long
// stall owes at most 20 updates. The first call only sets the reference time.
void AppBase::AdvanceFrameTime() {
  const uint32_t now = Now();
  if (mLastTimeCheck != 0) {
    mUpdateFTimeAcc = std::min(mUpdateFTimeAcc + static_cast<double>(now - mLastTimeCheck), 200.0);
  }
  mLastTimeCheck = now;
}

// Every 100 updates with a 10 ms frame ((10 + 999) / 10 truncated), it checks how long they took.
// Taking 800 ms or less three checks in a row sets mVSyncBroken; one slower check resets the
// count.
void AppBase::CheckVSync(uint32_t now) {
  ++mVSyncBrokenTestUpdates;
  if (static_cast<uint32_t>(mVSyncBrokenTestUpdates) <
      static_cast<uint32_t>((mFrameTime + 999) / mFrameTime))
    return;
  if (now - mVSyncBrokenTestStartTick > 800) {
    mVSyncBrokenCount = 0;
  } else if (++mVSyncBrokenCount >= 3) {
    mVSyncBroken = true;
  }
  mVSyncBrokenTestStartTick = now;
  mVSyncBrokenTestUpdates = 0;
}

bool AppBase::ProcessFrame(bool allowSleep) {
  if (mShutdownRequested) Shutdown();
  // With vsync pacing a frame is one refresh period, e.g. 16.67 ms at 60 Hz, and updateFraction is
  // the number of logical updates per refresh: 60 Hz with 10 ms gives 1.667. Without vsync pacing
  // the fraction is 1.
  const double frameTime = mVSyncUpdates ? 1000.0 / mSyncRefreshRate / mUpdateMultiplier
                                         : mFrameTime / mUpdateMultiplier;
  const double updateFraction =
      mVSyncUpdates ? 1000.0 / (static_cast<double>(mSyncRefreshRate) * mFrameTime) : 1.0;
  const bool smooth = !mPlayingDemo && mVSyncUpdates && !mLastDrawWasEmpty && !mVSyncBroken &&
                      (!mIsPhysWindowed || (mWaitForVSync && !mSoftVSyncWait));

  if (mPlayingDemo && DemoFastForward(updateFraction)) return true;
  if (mPaused || mUpdateMultiplier <= 0) {
    // Only the messages go on, so that a key can resume.
    mUpdateAppState = 3;
    return true;
  }
  const uint32_t start = Now();
  uint32_t slept = 0;
  // In smooth mode time advances only through Redraw's call after a present.
  if (!smooth) AdvanceFrameTime();

  bool redrawOrSleep = mUpdateAppState != 1 && mUpdateAppState != 2;
  if (mUpdateAppState == 1) {
    ++mUpdatesSinceRedraw;
    // At most ceil(10 x multiplier) updates may run without a redraw, e.g. 10 at 1.0; before
    // loading ends there is no limit.
    const bool mayUpdate =
        mUpdatesSinceRedraw < static_cast<int>(std::ceil(mUpdateMultiplier * 10)) || !mLoaded;
    const bool timeDue =
        smooth ? (!mHasPendingDraw || static_cast<int>(0.75 * frameTime) <= mUpdateFTimeAcc)
               : mUpdateFTimeAcc >= frameTime;
    if (mayUpdate && timeDue) {
      if (!mPlayingDemo && mUpdateMultiplier == 1.0) CheckVSync(start);
      if (RunUpdate()) mUpdateAppState = 2;
      ProcessSafeDeleteList();
      mHasPendingDraw = true;
    } else {
      redrawOrSleep = true;
    }
  } else if (mUpdateAppState == 2) {
    mUpdateAppState = 3;
    // The extra fraction accumulates. Example: 0.667, 1.333 (one extra update, leaving 0.333),
    // then 1.0 (one extra update). That makes 5 updates per 3 refreshes, i.e. 3 x 1.667.
    mPendingUpdatesAcc += updateFraction - 1;
    ProcessSafeDeleteList();
    while (mPendingUpdatesAcc >= 1) {
      ProcessDemoCommands();
      ++mUpdatesSinceRedraw;
      if (!RunUpdate()) break;
      ProcessSafeDeleteList();
      mPendingUpdatesAcc -= 1;
    }
    UpdateFractional(static_cast<float>(updateFraction));
    ProcessSafeDeleteList();
    mUpdateFTimeAcc -= frameTime;
    if (smooth) {
      // The extra 0.2 ms and the clamp at zero keep the accumulator from drifting upward.
      mUpdateFTimeAcc -= 0.2;
      if (mUpdateFTimeAcc <= 0) mUpdateFTimeAcc = 0;
    }
  }
  if (redrawOrSleep) {
    mUpdateAppState = 3;
    mUpdatesSinceRedraw = 0;
    if (mHasPendingDraw) {
      Redraw();
    } else {
      // Rounded up: a wait of less than a millisecond would spin, and on a
      // virtual clock, which only sleeping moves, spin for ever.
      const int ms = static_cast<int>(std::ceil(frameTime - mUpdateFTimeAcc));
      if (ms >= 1) {
        if (!allowSleep) return false;
        ++mSleepCount;
        platform::time::sleep_ms(static_cast<uint32_t>(ms));
        slept = static_cast<uint32_t>(ms);
      }
    }
  }
  if (mLoadingFailed) {
    // The loading thread gets twice the main thread's time.
    const int spent = static_cast<int>(Now() - start - slept);
    const int pause = std::min(2 * spent - static_cast<int>(slept), 250);
    if (pause >= 0) {
      if (!allowSleep) return false;
      platform::time::sleep_ms(static_cast<uint32_t>(pause));
    }
  }
  return true;
}

bool AppBase::RunUpdate() {
  if (mRecordingDemo) {
    // While recording, every deferred message is handled right before the update, so replay can
    // give it back at the same place.
    while (!mShutdown && ProcessDeferredMessages(true)) {
    }
    if (mShutdown) return false;
  }
  if (gScreenSaverIdle) return false;
  if (mPlayingDemo) {
    // The input recorded at this count replays right before the next update,
    // where the recording took it.
    ProcessDemoCommands();
    if (mShutdown) return false;
    // In replay, loading counts as complete only when the thread has finished and the recording
    // says it had, so both runs complete at the same update.
    if (mLoadingThreadCompleted && !mLoaded && mDemoLoadingComplete) {
      mLoaded = true;
      mLoadingFailed = false;
      LoadingThreadCompleted();
    }
    // Until the load states agree, a replay does not update at all.
    if (mLoaded != mDemoLoadingComplete) return false;
  } else if (mLoadingThreadCompleted && !mLoaded) {
    mLoaded = true;
    mLoadingFailed = false;
    LoadingThreadCompleted();
    if (mRecordingDemo) WriteDemoLongHeader(9);
  }
  // Loading over, a mode switched or the monitor setting changed.
  UpdateSystemSaverPermission();
  UpdateFrame();
  return true;
}

void AppBase::UpdateFrame() {
  ++mUpdateCount;
  if (!mMinimized) mWidgetManager->UpdateFrame();
  if (mMusicInterface != nullptr) mMusicInterface->Update();
  // Shared images are cleaned only when a display interface exists.
  if (mDDInterface != nullptr) CleanSharedImages();
}

void AppBase::UpdateFractional(float fraction) {
  if (mVSyncUpdates && !mMinimized) mWidgetManager->UpdateFrameFractional(fraction);
}

bool AppBase::Redraw() {
  const Section section;
  if (gDisplayLost) {
    PresentScreen(nullptr);
    mHasPendingDraw = false;
    mLastDrawWasEmpty = true;
    return false;
  }
  RefreshDebugOverlay();
  const uint32_t now = Now();
  // The static is shared by every instance, and idleness is checked at most once a second.
  static uint32_t lastIdleCheck = 0;
  if (now - lastIdleCheck > 1000) {
    lastIdleCheck = now;
    UpdateScreenSaverIdle(now);
  }
  if (gScreenSaverIdle) {
    mLastDrawWasEmpty = true;
    mHasPendingDraw = false;
    return false;
  }
  mIsDrawing = true;
  const bool drew = mWidgetManager->DrawScreen();
  mIsDrawing = false;
  const bool due = drew || now - mLastDrawTick >= 1000 || mCustomCursorDirty;
  // Nothing is presented when nothing was drawn, less than a second has passed and the custom
  // cursor is clean, or when mNextDrawTick has not been reached.
  if (!due || static_cast<int32_t>(now - mNextDrawTick) < 0) {
    mLastDrawWasEmpty = true;
    mHasPendingDraw = false;
    return false;
  }
  ++mDrawCount;
  mLastDrawWasEmpty = false;
  mDrawTime += static_cast<int32_t>(Now() - now);
  DrawDebugOverlay();
  // Software vsync sleeps out the rest of a frame since the last present. Example: 16 ms frame, 10
  // ms elapsed: sleep 6.
  if (mWaitForVSync && mIsPhysWindowed && mSoftVSyncWait && mDDInterface != nullptr) {
    const uint32_t sincePresent = Now() - mLastDrawTick;
    const uint32_t frame = static_cast<uint32_t>(mDDInterface->mMillisecondsPerFrame.load());
    if (sincePresent < frame) platform::time::sleep_ms(frame - sincePresent);
  }
  mLastDrawTick = Now();
  PresentScreen(nullptr);
  AdvanceFrameTime();
  mScreenBltTime += static_cast<int32_t>(Now() - mLastDrawTick);
  if (mLoadingThreadStarted && !mLoadingThreadCompleted) {
    // While loading, a frame at most every 50 ms (or every draw + 35 ms).
    mNextDrawTick += static_cast<uint32_t>(std::max<int32_t>(int32_t(Now() - now), 15) + 35);
    if (static_cast<int32_t>(mNextDrawTick - Now()) < 0) mNextDrawTick = Now();
  } else {
    mNextDrawTick = Now();
  }
  mHasPendingDraw = false;
  mCustomCursorDirty = false;
  return true;
}

void AppBase::StartLoadingThread() {
  if (mLoadingThreadStarted) return;
  mLoadingFailed = true; // the throttle
  start_detached(mLoadingThreadStarted, [this] { LoadingThreadProc(); });
}

void AppBase::LoadingThreadProc() {
  LoadingThreadBody();
  platform::process::debug_output(
      StrFormat("Resource Loading Time: %d\r\n", static_cast<int>(Now() - mTimeLoaded)));
  mLoadingThreadCompleted = true;
}

// Polls every 20 ms, and returns at once if no loading thread was started.
void AppBase::WaitForLoadingThread() {
  while (mLoadingThreadStarted && !mLoadingThreadCompleted) platform::time::sleep_ms(20);
}

double AppBase::GetLoadingThreadProgress() {
  if (mLoaded) return 1.0;
  if (!mLoadingThreadStarted || mNumLoadingThreadTasks == 0) return 0.0;
  // Example: 3 of 12 tasks gives 0.25. The ratio is capped at 1.0, and the result is 1.0 once
  // loaded.
  return std::min(1.0, static_cast<double>(mCompletedLoadingThreadTasks) / mNumLoadingThreadTasks);
}

void AppBase::CursorThreadProc() {
  int32_t drawnX = 0, drawnY = 0;
  while (!mShutdown) {
    platform::time::sleep_ms(10);
    // A replay places the cursor from the main thread, frame by frame.
    if (mPlayingDemo) continue;
    win::Point at;
    if (!platform::cursor::cursor_pos(&at) || !win::screen_to_client(mCursorWindow, &at))
      continue;
    // The pointer is read once per pass so one value is used throughout.
    DDInterface* display = mDDInterface;
    if (display == nullptr) continue;
    // Until the first draw, the comparison uses this thread's own last position.
    if (mDrawCount > 0) {
      drawnX = display->mCursorDrawnX;
      drawnY = display->mCursorDrawnY;
    }
    if (at.x == drawnX && at.y == drawnY) continue;
    // Right after a present the next frame draws the cursor anyway.
    if (Now() - mNextDrawTick > static_cast<uint32_t>(display->mMillisecondsPerFrame + 5)) {
      display->SetCursorPos(at.x, at.y);
      drawnX = at.x;
      drawnY = at.y;
    } else {
      display->mCursorX = at.x;
      display->mCursorY = at.y;
    }
  }
  // Cleared on exit so Start can launch the thread again.
  mCursorThreadRunning = false;
}

} // namespace Kit
