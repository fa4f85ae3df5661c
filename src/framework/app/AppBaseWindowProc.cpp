// The windows' procedure, the queue of deferred messages and the focus.
#include "framework/app/AppBase.h"

#include "framework/app/StringUtils.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/cursor.h"
#include "platform/time.h"

#include <cctype>

namespace Kit {

// Set on each monitor-power command. The screen saver's close sequence ignores deactivation, close
// and mouse moves for one second after it.
uint32_t gMonitorPowerTick = 0;

namespace {

namespace win = platform::window;

// These messages are queued in mDeferredMessages and handled later by ProcessDeferredMessages. The
// range covers every mouse message from move through middle double-click.
bool IsQueuedMessage(uint32_t message) {
  switch (message) {
    case win::wm_activateapp:
    case win::wm_move:
    case win::wm_size:
    case win::wm_close:
    case win::wm_keydown:
    case win::wm_keyup:
    case win::wm_char:
    case win::wm_syskeydown:
    case win::wm_syskeyup:
    case win::wm_timer:
    case win::wm_mousewheel:
      return true;
    default:
      return message >= win::wm_mousemove && message <= win::wm_mbuttondblclk;
  }
}

} // namespace

// A system character of 'r' or 'R' is answered without default handling; any other goes to the
// default procedure.
bool AppBase::SwallowsSysChar(char c) { return std::tolower(static_cast<unsigned char>(c)) == 'r'; }

win::LResult AppBase::WindowProc(win::Handle window, uint32_t message, win::WParam wparam,
                                 win::LParam lparam) {
  // The pointer comes from the window's user data and may still be null early in the window's
  // life, so every branch checks it.
  AppBase* app = reinterpret_cast<AppBase*>(win::window_long_ptr(window, win::gwlp_userdata));
  if (gApplication != nullptr && gApplication->mIsScreenSaver) {
    win::LResult result = 0;
    // In screen saver mode the filter sees each message first and may answer it outright with its
    // own result.
    if (ScreenSaverFilter(window, message, wparam, lparam, &result)) return result;
  }
  switch (message) {
    case win::wm_destroy:
      platform::process::debug_output(StrFormat(
          "DESTROYED HWND: %d\r\n", static_cast<int>(reinterpret_cast<intptr_t>(window))));
      return win::def_window_proc(window, message, wparam, lparam);
    case win::wm_paint:
      // Painting presents a frame only once initialized and visible, and only while running.
      // Otherwise the default procedure validates the area.
      if (app != nullptr && app->mInitialized && !app->mIsHidden) {
        win::begin_paint(window);
        if (app->mRunning) app->PresentScreen(nullptr);
        win::end_paint(window);
        return 0;
      }
      return win::def_window_proc(window, message, wparam, lparam);
    case win::wm_erasebkgnd:
      // Reporting the background as erased keeps the system from drawing one under the presented
      // frame.
      return 1;
    case win::wm_setcursor:
      if (app != nullptr && !app->mIsHidden) app->UpdateCursor();
      // Returning 1 stops the default procedure from setting its own cursor.
      return 1;
    case win::wm_endsession:
      if (app != nullptr) app->Shutdown();
      return win::def_window_proc(window, message, wparam, lparam);
    case win::wm_nclbuttondown: {
      // A move or size loop may run inside; its time is no backlog.
      const win::LResult result = win::def_window_proc(window, message, wparam, lparam);
      // Runs after the default procedure returns, that is, after any move or size loop has ended.
      if (app != nullptr) app->RestartFrameTiming();
      return result;
    }
    case win::wm_syschar:
      if (app != nullptr && app->mRecordingDemo && window == app->mHWnd) {
        // Answered here, but recorded in order with the keys around it for
        // the layers above, which take it.
        win::Message record;
        record.window = window;
        record.message = message;
        record.wparam = wparam;
        record.lparam = lparam;
        // Same rules as the main queue: nothing after a close and nothing inside a system popup.
        // The character is still answered below either way.
        const bool closeQueued = !app->mDeferredMessages.empty() &&
                                 app->mDeferredMessages.back().message == win::wm_close;
        if (!closeQueued && !app->mInSystemPopup) app->mDeferredMessages.push_back(record);
      }
      if (app != nullptr && app->SwallowsSysChar(static_cast<char>(wparam))) return 0;
      return win::def_window_proc(window, message, wparam, lparam);
    case win::wm_syscommand:
      // The time is noted even when the request is refused. Power-off passes only when loaded and
      // allowed.
      if ((wparam & 0xFFF0) == win::sc_monitorpower) {
        gMonitorPowerTick = platform::time::tick_count();
        if (app != nullptr && app->mAllowMonitorPowersave && app->mLoaded)
          return win::def_window_proc(window, message, wparam, lparam);
        return 0;
      }
      // The system saver may start only over a loaded, physically windowed program; full screen
      // swallows the request.
      if ((wparam & 0xFFF0) == win::sc_screensave) {
        if (app != nullptr && app->mLoaded && app->mIsPhysWindowed)
          return win::def_window_proc(window, message, wparam, lparam);
        return 0;
      }
      return win::def_window_proc(window, message, wparam, lparam);
    default:
      break;
  }
  // A registered notify message brings the window forward, restoring it first if minimized.
  if (app != nullptr && app->mNotifyMessage != 0 && message == app->mNotifyMessage) {
    if (win::is_minimized(app->mHWnd)) win::show_window(app->mHWnd, win::sw_restore);
    win::set_foreground_window(app->mHWnd);
    return 0;
  }
  if (!IsQueuedMessage(message) || app == nullptr)
    return win::def_window_proc(window, message, wparam, lparam);

  // Activity is updated at once, before queuing, except during a replay or for other windows.
  if (message == win::wm_activateapp && !app->mPlayingDemo && window == app->mHWnd)
    app->mActive = wparam != 0;
  // Inside a system popup queued messages go to the default procedure and are never deferred.
  if (app->mInSystemPopup) return win::def_window_proc(window, message, wparam, lparam);

  const bool down = message == win::wm_keydown || message == win::wm_syskeydown;
  const bool up = message == win::wm_keyup || message == win::wm_syskeyup;
  if (down || up) {
    // Ctrl and Alt are tracked here so that KeyDownHook sees them. A hook returning true consumes
    // the key before it is queued.
    if (wparam == win::vk_control) app->mCtrlDown = down;
    if (wparam == win::vk_menu) app->mAltDown = down;
    if (down && app->KeyDownHook(static_cast<int>(wparam), app->mCtrlDown, app->mAltDown)) return 0;
  }
  // During playback the typed characters steer the replay and the debug keys
  // are on.
  if (message == win::wm_char && app->mPlayingDemo &&
      app->DemoPlaybackKey(static_cast<char>(wparam)))
    return 0;
  // The debug key is handled at once, and the key is still queued below.
  if (message == win::wm_keydown && app->mPlayingDemo) app->DebugKeyDown(static_cast<int>(wparam));

  // Nothing after a close; one timer message at the end at most.
  bool appended = false;
  // Once a close is queued nothing more is added. For a queue ending in a timer, a new timer goes
  // only to the default procedure, so a backlog holds one tick at most.
  const bool closeQueued =
      !app->mDeferredMessages.empty() && app->mDeferredMessages.back().message == win::wm_close;
  if (!closeQueued) {
    if (message == win::wm_timer && !app->mDeferredMessages.empty() &&
        app->mDeferredMessages.back().message == win::wm_timer)
      return win::def_window_proc(window, message, wparam, lparam);
    win::Message record;
    record.window = window;
    record.message = message;
    record.wparam = wparam;
    record.lparam = lparam;
    app->mDeferredMessages.push_back(record);
    appended = true;
  }

  // Alt+Enter toggles the screen mode. Alt+F4 reaches the default procedure, which turns it into a
  // close. Every other system key is swallowed.
  if (message == win::wm_syskeydown) {
    if (wparam == win::vk_return && !app->mWindowedImpossible && !app->mFullScreenFailed) {
      // Only the record this key added: a close queued before it must stay.
      if (appended) app->mDeferredMessages.pop_back();
      app->SwitchScreenMode(!app->mIsWindowed);
      app->ClearKeyStates();
      return 0;
    }
    if (wparam == win::vk_f4) return win::def_window_proc(window, message, wparam, lparam);
    return 0;
  }
  if (message == win::wm_close) {
    // CloseRequested runs now; the queued close record triggers Shutdown later, when the queue is
    // processed.
    app->CloseRequested();
    return 0;
  }
  return win::def_window_proc(window, message, wparam, lparam);
}

// Handles records in arrival order, popping each before handling, so handlers may queue more.
// During a replay records are only passed to RecordDemoMessage, apart from the close handling.
// Returns whether records remain; singleMessage stops after one.
bool AppBase::ProcessDeferredMessages(bool singleMessage) {
  while (!mDeferredMessages.empty()) {
    const win::Message msg = mDeferredMessages.front();
    mDeferredMessages.pop_front();
    const bool mainWindow = msg.window == mHWnd;
    RecordDemoMessage(msg);
    if (!mPlayingDemo) {
      switch (msg.message) {
        case win::wm_activateapp:
          if (mainWindow && !mIsHidden && !mShutdown) {
            UpdateActiveState();
            if (mActive && !mIsWindowed) mWidgetManager->MarkAllDirty();
            // Losing activation while a URL is opening is taken as the browser having come up.
            if (mIsOpeningURL && !mActive) URLOpenSucceeded(mOpeningURL);
          }
          break;
        case win::wm_move:
          if (mainWindow && mIsWindowed) {
            win::Placement placement;
            // Only a normally shown window updates the remembered position, so minimized or
            // maximized placements leave it alone.
            if (win::window_placement(mHWnd, &placement) &&
                (placement.show_command == win::sw_show ||
                 placement.show_command == win::sw_shownormal)) {
              mPreferredX = placement.normal_position.left;
              mPreferredY = placement.normal_position.top;
            }
          }
          break;
        case win::wm_size: {
          const bool minimized = msg.wparam == win::size_minimized;
          // Minimize mutes and restore unmutes through the automatic count, and restore redraws
          // everything. The focus state is rechecked for every size message.
          if (mainWindow && !mShutdown && minimized != mMinimized) {
            mMinimized = minimized;
            if (mMuteOnLostFocus) {
              if (minimized)
                Mute(true);
              else
                Unmute(true);
            }
            if (!minimized) mWidgetManager->MarkAllDirty();
          }
          UpdateActiveState();
          break;
        }
        case win::wm_keydown:
        case win::wm_syskeydown: {
          // Input time is the last timer check's tick, not the current tick. UpdateScreenSaverIdle
          // measures idleness from it.
          mLastUserInputTick = mLastTimerTime;
          const int32_t key = static_cast<int32_t>(msg.wparam);
          // Ctrl+Alt+D toggles the debug keys. Once they are on, that same D goes to DebugKeyDown,
          // and it reaches the widgets only if that returns false.
          if (key == 'D' && mWidgetManager->IsKeyDown(win::vk_control) &&
              mWidgetManager->IsKeyDown(win::vk_menu))
            mDebugKeysEnabled = !mDebugKeysEnabled;
          if (!mDebugKeysEnabled || !DebugKeyDown(key)) mWidgetManager->KeyDown(key);
          break;
        }
        case win::wm_keyup:
        case win::wm_syskeyup:
          mLastUserInputTick = mLastTimerTime;
          mWidgetManager->KeyUp(static_cast<int32_t>(msg.wparam));
          break;
        case win::wm_char:
          mLastUserInputTick = mLastTimerTime;
          mWidgetManager->KeyChar(static_cast<char>(msg.wparam));
          break;
        case win::wm_timer:
          if (!mIsHidden && mRunning) TimerCheck(msg.window);
          break;
        case win::wm_mousewheel:
          // Whole notches, toward zero; a signed byte as recorded.
          mWidgetManager->MouseWheel(
              static_cast<int8_t>(static_cast<int16_t>(msg.wparam >> 16) / 120));
          break;
        default:
          if (msg.message >= win::wm_mousemove && msg.message <= win::wm_mbuttondblclk &&
              !mIsHidden) {
            mLastUserInputTick = mLastTimerTime;
            const int32_t x = static_cast<int16_t>(msg.lparam & 0xFFFF);
            const int32_t y = static_cast<int16_t>((static_cast<uint32_t>(msg.lparam) >> 16));
            mWidgetManager->MouseMove(x, y);
            if (!mMouseIn) {
              mMouseIn = true;
              UpdateCursor();
            }
            // The count encodes the button: positive for left (2 for a double-click), negative for
            // right, 3 for middle. The button bits 1, 2 and 4 matter only on release. A middle
            // double-click keeps 0 and so acts as a move.
            int32_t clickCount = 0, button = 0;
            bool down = true;
            switch (msg.message) {
              case win::wm_lbuttondown:
                clickCount = 1;
                break;
              case win::wm_lbuttondblclk:
                clickCount = 2;
                break;
              case win::wm_rbuttondown:
                clickCount = -1;
                break;
              case win::wm_rbuttondblclk:
                clickCount = -2;
                break;
              case win::wm_mbuttondown:
                clickCount = 3;
                break;
              case win::wm_lbuttonup:
                clickCount = 1, button = 1, down = false;
                break;
              case win::wm_rbuttonup:
                clickCount = -1, button = 2, down = false;
                break;
              case win::wm_mbuttonup:
                clickCount = 3, button = 4, down = false;
                break;
              default:
                break;
            }
            if (clickCount != 0 && down) {
              // Capture on press keeps the mouse-up coming to this window even outside it.
              win::set_capture(msg.window);
              mWidgetManager->MouseDown(x, y, clickCount);
            } else if (clickCount != 0) {
              // Another button still down keeps the capture.
              if ((mWidgetManager->mActualDownButtons & ~button) == 0) win::release_capture();
              mWidgetManager->MouseUp(x, y, clickCount);
            }
          }
          break;
      }
    }
    // A close from the main or invisible window ends the run, even during a replay.
    if (msg.message == win::wm_close && (mainWindow || msg.window == mInvisHWnd)) {
      mClosing = true;
      Shutdown();
    }
    if (singleMessage) break;
  }
  return !mDeferredMessages.empty();
}

// A gap over 500 ms between checks marks a stall. URL outcomes are judged only after 5 s without
// one: inactive after 8 s counts as opened, still active after 12 s counts as failed.
void AppBase::TimerCheck(win::Handle window) {
  const uint32_t now = platform::time::tick_count();
  if (now - mLastTimerTime > 500) mLastBigDelayTime = now;
  mLastTimerTime = now;
  if (mIsOpeningURL && now - mLastBigDelayTime > 5000) {
    if (now - mOpeningURLTime > 8000 && !mActive)
      URLOpenSucceeded(mOpeningURL);
    else if (now - mOpeningURLTime > 12000 && mActive)
      URLOpenFailed(mOpeningURL);
  }
  win::Point at;
  platform::cursor::cursor_pos(&at);
  win::Point origin;
  win::client_to_screen(window, &origin);
  // window_from_point makes a window covering this one count as outside.
  const bool inside = win::window_from_point(at) == window && at.x >= origin.x &&
                      at.x < origin.x + mWidth && at.y >= origin.y && at.y < origin.y + mHeight;
  if (inside != mMouseIn) {
    // While recording, each crossing writes a header of 7 on entry and 8 on exit.
    if (mRecordingDemo && !mShutdown) WriteDemoLongHeader(inside ? 7 : 8);
    if (!inside) mWidgetManager->MouseExit();
    mMouseIn = inside;
    UpdateCursor();
  }
}

void AppBase::UpdateActiveState() {
  // Focus means active and not minimized. Only a change in it acts, so repeated calls are
  // harmless.
  const bool hasFocus = mActive && !mMinimized;
  if (hasFocus == mHasFocus) return;
  mHasFocus = hasFocus;
  if (hasFocus) {
    if (mMuteOnLostFocus) Unmute(true);
    mWidgetManager->GainFocus();
    GotFocus();
  } else {
    if (mMuteOnLostFocus) Mute(true);
    mWidgetManager->LoseFocus();
    LostFocus();
    // Losing focus also drops the capture and any buttons still held, since their releases may
    // never arrive.
    win::release_capture();
    mWidgetManager->ReleaseMouseButtons();
  }
}

void AppBase::ClearKeyStates() {
  // Called after a screen-mode switch, so keys held during the switch do not stay down.
  for (bool& down : mWidgetManager->mKeyDown) down = false;
  mCtrlDown = false;
  mAltDown = false;
}

} // namespace Kit
