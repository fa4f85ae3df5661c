// Living with screen savers: the program as one (it ends on the first real
// input) and the idle state that lets the system's own saver run.
#include "framework/app/AppBase.h"

#include "framework/graphics/DDInterface.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/cursor.h"
#include "platform/system_info.h"
#include "platform/time.h"

namespace Kit {

bool gScreenSaverIdle = false;

namespace {

namespace win = platform::window;

// The filter's process-wide state.
bool gFirstCreateSeen = false;
bool gClosingOrChecking = false;
win::Point gSaverCursor;
int gSaverMoveCount = 0;

// The idle state's.
uint32_t gIdleLimitMs = 60000;
bool gSystemSaverActive = true;
uint32_t gLastSettingsRead = 0;

// The close sequence: false where the message is to pass on unhandled but
// without closing (another window's, or inside the monitor's grace second).
bool CloseSequence(win::Handle window, uint32_t message) {
  AppBase* app = gApplication;
  if (app != nullptr && window != app->mHWnd) return false;
  const bool graced = message == win::wm_activate || message == win::wm_activateapp ||
                      message == win::wm_ncactivate || message == win::wm_close ||
                      message == win::wm_mousemove;
  if (graced && gMonitorPowerTick != 0 &&
      platform::time::tick_count() - gMonitorPowerTick < 1000)
    return false;
  // No password check exists on this system: the saver closes at once.
  gClosingOrChecking = true;
  win::post_message(window, win::wm_close, 0, 0);
  return false;
}

} // namespace

void AppBase::ResetScreenSaverFilter() {
  gFirstCreateSeen = false;
  gClosingOrChecking = false;
  gSaverMoveCount = 0;
}

bool AppBase::ScreenSaverFilter(win::Handle window, uint32_t message, win::WParam wparam,
                                win::LParam lparam, win::LResult* result) {
  if (gClosingOrChecking) return false;
  switch (message) {
    case win::wm_create:
      if (!gFirstCreateSeen) {
        gFirstCreateSeen = true;
        platform::cursor::cursor_pos(&gSaverCursor);
        // Only the 9x family asked for a saver password; this system is not one.
      }
      return false;
    case win::wm_activate:
    case win::wm_activateapp:
    case win::wm_ncactivate:
      if (wparam == 0) return CloseSequence(window, message);
      return false;
    case win::wm_close:
    case win::wm_keydown:
    case win::wm_syskeydown:
    case win::wm_lbuttondown:
    case win::wm_rbuttondown:
    case win::wm_mbuttondown:
      return CloseSequence(window, message);
    case win::wm_mousemove: {
      const int x = static_cast<int16_t>(lparam & 0xFFFF);
      const int y = static_cast<int16_t>(static_cast<uint32_t>(lparam) >> 16);
      if (x != gSaverCursor.x || y != gSaverCursor.y) {
        gSaverCursor.x = x;
        gSaverCursor.y = y;
        ++gSaverMoveCount;
      }
      if (gSaverMoveCount < 4) {
        *result = 0;
        return true;
      }
      return CloseSequence(window, message);
    }
    case win::wm_syscommand:
      switch (wparam & 0xFFF0) {
        case win::sc_screensave:
        case win::sc_close:
        case win::sc_nextwindow:
        case win::sc_prevwindow:
          *result = 0;
          return true;
        default:
          return false;
      }
    default:
      return false;
  }
}

void AppBase::UpdateSystemSaverPermission() {
  // The system's saver only over a window, never over the full screen; the
  // monitor only as the program allows; neither while loading.
  const bool saver = mLoaded && mIsPhysWindowed;
  const bool monitor = mLoaded && mAllowMonitorPowersave;
  if (mSystemSaverToldOnce && saver == mSystemSaverAllowed && monitor == mMonitorPowerOffAllowed)
    return;
  mSystemSaverToldOnce = true;
  mSystemSaverAllowed = saver;
  mMonitorPowerOffAllowed = monitor;
  platform::system_info::allow_system_screen_saver(saver, monitor);
}

void AppBase::UpdateScreenSaverIdle(uint32_t now) {
  namespace sys = platform::system_info;
  // A replay drops live input, so nothing would ever wake it: it never idles.
  if (mIsScreenSaver || !mIsPhysWindowed || mPlayingDemo) return;
  if (gLastSettingsRead == 0 || now - gLastSettingsRead > 10000) {
    gLastSettingsRead = now;
    const uint32_t timeout = sys::screen_saver_timeout_s();
    gIdleLimitMs = timeout > 3 ? (timeout - 2) * 1000 : 1000;
    gSystemSaverActive = sys::screen_saver_active();
    if (!gSystemSaverActive) gScreenSaverIdle = false;
  }
  if (!gSystemSaverActive) return;
  // No system-wide last-input query here: the application's own input counts.
  const uint32_t lastInput = static_cast<int32_t>(mLastUserInputTick - now) > 0 ? now
                                                                                 : mLastUserInputTick;
  const uint32_t idle = now - lastInput;
  if (gScreenSaverIdle) {
    bool running = false;
    if ((!sys::screen_saver_running(&running) || !running) && idle < gIdleLimitMs) {
      gScreenSaverIdle = false;
      mWidgetManager->MarkAllDirty();
    }
  } else if (idle > gIdleLimitMs) {
    gScreenSaverIdle = true;
  }
}

} // namespace Kit
