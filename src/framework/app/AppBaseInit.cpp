// Start-up, the main window and its display, screen-mode switches, a lost
// display, and the question about 3D at the end of the run.
#include "framework/app/AppBase.h"

#include "framework/app/HTTPTransfer.h"

#include "framework/app/MTRand.h"
#include "framework/app/ResourceManager.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/DDInterface.h"
#include "framework/sound/DSoundManager.h"
#include "framework/sound/MusicInterface.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/crt.h"
#include "platform/desktop.h"
#include "platform/files.h"
#include "platform/sync.h"
#include "platform/time.h"

#include <algorithm>
#include <cstdint>

namespace Kit {

// Starts the application and keeps its display alive. InitInstance checks process-wide conditions:
// the DirectX modules, a single running copy through named mutexes, and the working folder. Init
// then seeds random numbers, reads settings, creates the hidden window and cursors, and calls
// MakeWindow, which builds the main window and initializes DDInterface. MakeWindow,
// Set3DAcceleration and PresentScreen all finish a successful Init the same way: restore images,
// give the widget manager the screen image, and mark everything dirty. A windowed color-depth
// failure falls back to full screen, a full-screen failure to windowed, and a 3D failure to
// software; other failures end the process through DisplayFailed. gDisplayLost is set when a
// present fails and cleared by the next successful one.
bool gDisplayLost = false;

namespace {

namespace win = platform::window;

// The windowed frame has a caption, a system menu and a minimize box, but no resizing border or
// maximize box, so the client area keeps mWidth by mHeight.
constexpr uint32_t kWindowedStyle =
    win::ws_popup | win::ws_clipchildren | win::ws_caption | win::ws_sysmenu | win::ws_minimizebox;
// Id of the frame timer that MakeWindow sets, with mFrameTime as its period.
constexpr std::uintptr_t kTimerId = 100;

// 32 x 32 cursors: ' ' transparent, 'X' black, '.' white.
const char* const kHandCursor[] = {
    "",
    "",
    "",
    "          XX",
    "         X..X",
    "         X..X",
    "         X..X",
    "         X..XXX",
    "         X..X..XXX",
    "         X..X..X..XX",
    "      XX X..X..X..X.X",
    "     X..XX........X..X",
    "     X...X...........X",
    "      X..............X",
    "       X.............X",
    "       X............X",
    "        X...........X",
    "        X..........X",
    "         X.........X",
    "         X.........X",
    "         XXXXXXXXXXX",
};
// Same format as the hand cursor; rows past the listed ones are empty.
const char* const kDragCursor[] = {
    "",
    "",
    "",
    "",
    "",
    "",
    "          XX XX XX",
    "         X..X..X..XX",
    "         X........X.X",
    "        XX..........X",
    "       X.X..........X",
    "       X............X",
    "        X...........X",
    "        X..........X",
    "         X.........X",
    "         X.........X",
    "          XXXXXXXXX",
};

// Builds a 32 x 32 monochrome cursor from the character art, with one bit per pixel and 4 bytes
// per row, leftmost pixel in the most significant bit. Rows beyond the array and columns beyond a
// row's length count as ' ', so short art is padded with transparency. Example: x = 10 on row 3
// lands in byte 3*4 + 10/8 = 13, bit 0x80 >> 2 = 0x20.
template <std::size_t Rows>
win::Cursor MakeCursor(const char* const (&art)[Rows], int hotX, int hotY) {
  uint8_t andPlane[32 * 4], xorPlane[32 * 4];
  for (int y = 0; y < 32; ++y) {
    const std::string row = y < static_cast<int>(Rows) ? art[y] : "";
    for (int x = 0; x < 32; ++x) {
      const char c = x < static_cast<int>(row.size()) ? row[std::size_t(x)] : ' ';
      const int byte = y * 4 + x / 8;
      const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
      // Each byte is zeroed when its first column is reached, so the uninitialized arrays are
      // fully written before any bit is set.
      if (x % 8 == 0) andPlane[byte] = xorPlane[byte] = 0;
      // ' ' sets only the AND bit, so the screen shows through. 'X' leaves both bits clear, giving
      // black. '.' sets only the XOR bit, giving white.
      if (c == ' ') andPlane[byte] |= bit;
      if (c == '.') xorPlane[byte] |= bit;
    }
  }
  return platform::cursor::create_cursor(hotX, hotY, 32, 32, andPlane, xorPlane);
}

} // namespace

// Reports the result's name together with the interface's own error string, then exits with status
// 1.
void AppBase::DisplayFailed(int32_t result) {
  ShowFatalError("Failed to initialize DirectDraw: " + DDInterface::ResultName(result) + " " +
                 mDDInterface->mErrorString);
  DoExit(1);
}

// Both classes use AppBase::WindowProc. The invisible window stores this in its user data so the
// procedure can reach the instance; it exists before the main window and outlives its rebuilds.
void AppBase::MakeHiddenWindow() {
  // Classes live as long as the process: for a second application they are
  // taken already, which is fine.
  win::WindowClass mainClass;
  mainClass.style = win::cs_dblclks;
  mainClass.procedure = &AppBase::WindowProc;
  mainClass.name = "MainWindow";
  win::register_class(mainClass);
  win::WindowClass hiddenClass;
  hiddenClass.procedure = &AppBase::WindowProc;
  hiddenClass.name = "InvisWindow";
  win::register_class(hiddenClass);
  mInvisHWnd = win::create_window(0, "InvisWindow", mTitle.c_str(), 0, 0, 0, 0, 0);
  win::set_window_long_ptr(mInvisHWnd, win::gwlp_userdata, reinterpret_cast<intptr_t>(this));
}

// Each built-in cursor is created only once. The hot spots are pixel positions within the art.
void AppBase::MakeBuiltInCursors() {
  if (mHandCursor == nullptr) mHandCursor = MakeCursor(kHandCursor, 11, 4);
  if (mDraggingCursor == nullptr) mDraggingCursor = MakeCursor(kDragCursor, 15, 10);
}

bool AppBase::InitInstance() {
  // A repeated call does no work and only reports whether shutdown has not been requested.
  if (mInstanceInitialized) return !mShutdown;
  mPrimaryThreadId = platform::current_thread_id();
  if (mShutdown) return false;
  // Both the DirectDraw and DirectSound modules must be loaded; otherwise a message box is shown
  // and the process exits with status 1.
  if (gDDrawModule == nullptr || gDSoundModule == nullptr) {
    win::message_box(nullptr,
                     "This application requires DirectX to run.  You can get DirectX at "
                     "http://www.microsoft.com/directx",
                     "You need DirectX", win::mb_iconerror);
    DoExit(1);
  }
  // The single-copy and screen-saver flags checked below come from the command line, so it is
  // parsed first unless the caller already did.
  if (!mCmdLineParsed) ParseCommandLine();
  // A screen saver may run several copies, so the single-copy check is turned off.
  if (mIsScreenSaver) {
    mOnlyAllowOneCopyToRun = false;
    ResetScreenSaverFilter();
  }
  // A copy already running holds the mutex just made: it is told, and this
  // one ends.
  const auto end_if_another_copy_runs = [this] {
    // Reads the last error left by the create call just before it, so it must run right after
    // create_mutex or create_folder_mutex. The broadcast lets the running copy react; this copy
    // then exits with status 0.
    if (platform::files::last_error() != platform::files::error_already_exists) return;
    win::post_message(win::hwnd_broadcast, mNotifyMessage, 0, 0);
    DoExit(0);
  };
  if (mOnlyAllowOneCopyToRun) {
    // Both names derive from mProdName, so every copy of the same product shares them.
    mNotifyMessage = win::register_window_message(("Notify" + mProdName).c_str());
    mMutex = platform::process::create_mutex((mProdName + "Mutex").c_str());
    end_if_another_copy_runs();
  }
  const std::string executable = platform::process::executable_path();
  // The folder is the executable path up to its last '\' or '/', and it is empty when there is no
  // separator. Example: "C:\Games\App\app.exe" gives "C:\Games\App".
  const std::size_t separator = executable.find_last_of("\\/");
  const std::string folder =
      separator == std::string::npos ? std::string() : executable.substr(0, separator);
  // A true result means the hook handled the directory itself; otherwise the working directory
  // becomes the executable's folder.
  if (!ChangeDirHook(folder)) {
    platform::process::set_current_directory(folder);
    // The saves lie in the run folder: a copy started from another session
    // (another runtime folder) would share them, and the last to save would
    // drop the other's changes. So the folder is held too.
    if (mOnlyAllowOneCopyToRun && !folder.empty()) {
      std::vector<std::string> saves;
      for (const std::string& name : mSaveFolders) saves.push_back(folder + "/" + name);
      mFolderMutex =
          platform::process::create_folder_mutex((mProdName + "Mutex").c_str(), folder, saves);
      // Unheld, a second copy could run there too, and the last to save
      // would write over the other's saves.
      if (mFolderMutex == nullptr) {
        ShowFatalError(
            mProdName + " cannot lock its folder \"" + folder + "\" against a second copy: " +
            platform::files::format_message(platform::files::last_error()) +
            " Two copies there would write over each other's saves, so it does not start.");
        DoExit(1);
      }
      end_if_another_copy_runs();
    }
  }
  RemoveOldestNumberedDemo();
  mInstanceInitialized = true;
  return true;
}

// Does nothing when InitInstance refuses. The order matters: settings are read before the window
// exists, and the widget manager is sized before MakeWindow.
void AppBase::Init() {
  if (!InitInstance()) return;
  mRandSeed = platform::time::tick_count();
  // The tick count at start seeds the framework generator; the same seed is reused for the C
  // library below while recording or replaying.
  SRand(mRandSeed);
  // Recording and replay both restart the transfer ids, so ids match between the two runs.
  if (mRecordingDemo || mPlayingDemo) HTTPTransfer::RestartIds();
  if (mPlayingDemo) {
    std::string error;
    if (!OpenDemoFile(&error)) {
      mPlayingDemo = false;
      ShowFatalError(error);
      DoExit(1);
    }
  }
  PreInitHook();
  // A demo's run draws the same C library numbers as its recording.
  platform::crt::srand(mRecordingDemo || mPlayingDemo ? mRandSeed : platform::time::tick_count());
  ReadFromRegistry();
  MakeHiddenWindow();
  MakeBuiltInCursors();
  PreDisplayHook();
  mWidgetManager->ResizeScreen(mWidth, mHeight);
  // A window as large as the desktop in either dimension cannot fit with its frame, so it starts
  // full screen. Example: 1024 x 768 on a 1024 x 768 desktop.
  if (mIsWindowed && (mWidth >= platform::desktop::full_screen_width() ||
                      mHeight >= platform::desktop::full_screen_height()))
    mIsWindowed = false;
  MakeWindow();
  if (mPlayingDemo) {
    // The recording wrote its screen mode right after its display started;
    // any other record here means the two runs already went apart.
    if (!ReadDemoCommandHeader() || mDemoStreamEnded || mDemoIsShortCmd ||
        mDemoCmdNum != 23 || mDemoBuffer.BitsLeft() < 16) {
      mPlayingDemo = false;
      ShowFatalError("Invalid demo file.");
      DoExit(1);
    }
    mDemoNeedsCommand = true;
    // The recorded windowed flag and refresh rate replace the registry values; the window built
    // just above is not rebuilt here.
    mIsWindowed = mDemoBuffer.ReadBool();
    mSyncRefreshRate = mDemoBuffer.ReadByte();
  }
  // The sound manager is created only once, and with mNoSoundNeeded it gets no window.
  if (mSoundManager == nullptr)
    mSoundManager = new DSoundManager(mNoSoundNeeded ? nullptr : mHWnd, mWantFMod);
  SetSfxVolume(mSfxVolume);
  // The music interface is tied to the hidden window, which survives every rebuild of the main
  // window.
  mMusicInterface = CreateMusicInterface(mInvisHWnd);
  SetMusicVolume(mMusicVolume);
  if (mIsScreenSaver) {
    mCursorNum = 11;
    UpdateCursor();
  }
  InitHook();
  mInitialized = true;
}

void AppBase::MakeWindow() {
  // The user data is cleared before destruction so messages sent during it no longer reach this
  // instance. The widget manager drops the screen image of the old display.
  if (mHWnd != nullptr) {
    win::set_window_long_ptr(mHWnd, win::gwlp_userdata, 0);
    win::Handle old = mHWnd;
    mHWnd = nullptr;
    mCursorWindow = nullptr;
    win::destroy_window(old);
    mWidgetManager->mImage = nullptr;
  }
  // A replay takes the recorded mode too: its frames are the recorded ones.
  if (mIsWindowed) {
    win::Rect outer{0, 0, mWidth, mHeight};
    // Grows the client rectangle to the outer size including caption and borders.
    win::adjust_window_rect(&outer, kWindowedStyle, false);
    const int outerWidth = outer.width(), outerHeight = outer.height();
    const win::Rect area = platform::desktop::work_area();
    int x = 64, y = 64;
    // A preferred position is clamped to stay 4 pixels inside the work area. Example: right edge
    // 1920, outer width 800, preferred x 1200: 2000 >= 1916, so x = 1116.
    if (mPreferredX != -1) {
      x = std::max(mPreferredX, area.left + 4);
      y = std::max(mPreferredY, area.top + 4);
      if (x + outerWidth >= area.right - 4) x = area.right - 4 - outerWidth;
      if (y + outerHeight >= area.bottom - 4) y = area.bottom - 4 - outerHeight;
    }
    mHWnd = win::create_window(0, "MainWindow", mTitle.c_str(), kWindowedStyle, x, y, outerWidth,
                               outerHeight);
    // Without a preferred position the window is centred horizontally, and 0.382 of the free
    // height goes above it. Example: work area top 0, height 1040, outer height 600 gives y = 168.
    if (mPreferredX == -1)
      win::move_window(mHWnd, area.left + (area.width() - outerWidth) / 2,
                       area.top + static_cast<int>((area.height() - outerHeight) * 0.382),
                       outerWidth, outerHeight);
    mIsPhysWindowed = true;
  } else {
    // Full screen is a topmost, visible popup at the origin, exactly mWidth x mHeight.
    mHWnd = win::create_window(win::ws_ex_topmost, "MainWindow", mTitle.c_str(),
                               win::ws_popup | win::ws_visible, 0, 0, mWidth, mHeight);
    mIsPhysWindowed = false;
  }
  win::set_window_long_ptr(mHWnd, win::gwlp_userdata, reinterpret_cast<intptr_t>(this));
  mCursorWindow = mHWnd;
  UpdateSystemSaverPermission();

  // The interface is created once, and only then is Is3D read. A stored Is3D turns a pending
  // auto-enable into a test; a nonzero value also requests a test, and the renderer's 3D flag
  // follows it.
  if (mDDInterface == nullptr) {
    mDDInterface = new DDInterface(this);
    int32_t is3D = 0;
    if (RegistryReadInteger("Is3D", &is3D)) {
      if (mAutoEnable3D) {
        mAutoEnable3D = false;
        mTest3D = true;
      }
      if (is3D != 0) mTest3D = true;
      mDDInterface->mIs3D = is3D != 0;
    }
  }
  DisplayResetHook();
  // Display pixels are released before Init and brought back by RestoreAllImages only on success.
  FreeAllImagesDisplayPixels();
  const int32_t result = mDDInterface->Init(mHWnd, mIsPhysWindowed);
  // The screen mode is recorded after every Init, failed ones included.
  RecordScreenMode();

  // If full screen has already failed too, nothing remains. Otherwise windowed is marked
  // impossible and the switch re-enters MakeWindow, which has already run the success steps, so
  // this call returns.
  if (mIsWindowed && result == DDInterface::RESULT_INVALID_COLORDEPTH) {
    if (mFullScreenFailed) {
      ShowFatalError("Please set your desktop color depth to 16 bit.");
      DoExit(1);
    }
    mWindowedImpossible = true;
    SwitchScreenMode(false);
    return;
  }
  if (!mIsWindowed && (result == DDInterface::RESULT_EXCLUSIVE_FAIL ||
                       result == DDInterface::RESULT_DISPCHANGE_FAIL)) {
    // Windowed cannot be had either: no display at all.
    if (mWindowedImpossible) DisplayFailed(result);
    mFullScreenFailed = true;
    // The windowed window runs the success steps itself.
    SwitchScreenMode(true);
    return;
  }
  // Any failure while 3D is on retries without it. Set3DAcceleration reinitializes and runs the
  // success steps itself.
  if (result == DDInterface::RESULT_3D_FAIL || (result != 0 && mDDInterface->mIs3D)) {
    Set3DAcceleration(false, true);
    return;
  }
  if (result != DDInterface::RESULT_OK) DisplayFailed(result);

  // A rebuilt window replaces a minimized one, so the minimized state is cleared and, with
  // mMuteOnLostFocus, the mute it caused is lifted.
  if (mMinimized) {
    if (mMuteOnLostFocus) Unmute(true);
    mMinimized = false;
    UpdateActiveState();
  }
  RestoreAllImages();
  mWidgetManager->mImage = mDDInterface->GetScreenImage();
  mWidgetManager->MarkAllDirty();
  win::set_timer(mHWnd, kTimerId, static_cast<uint32_t>(mFrameTime));
}

void AppBase::SwitchScreenMode(bool wantWindowed, bool is3D, bool force) {
  if (mWindowedImpossible) wantWindowed = false;
  // When the mode is unchanged and not forced, only the 3D setting is applied, with its own
  // reinitialization.
  if (wantWindowed == mIsWindowed && !force) {
    Set3DAcceleration(is3D, true);
    return;
  }
  // Without reinit, only the flag is set; MakeWindow's Init picks it up.
  Set3DAcceleration(is3D, false);
  mIsWindowed = wantWindowed;
  MakeWindow();
  // While a URL is being opened, the window is shown without taking focus.
  if (mIsOpeningURL) {
    win::show_window(mHWnd, win::sw_shownoactivate);
  } else {
    win::show_window(mHWnd, win::sw_shownormal);
    win::set_foreground_window(mHWnd);
  }
  if (mSoundManager != nullptr) mSoundManager->SetCooperativeWindow(mHWnd, mIsWindowed);
}

void AppBase::SwitchScreenMode(bool wantWindowed) {
  SwitchScreenMode(wantWindowed, Is3DAccelerated(), false);
}

// Forces a full rebuild with the current mode and 3D setting.
void AppBase::ReapplyScreenMode() { SwitchScreenMode(mIsWindowed, Is3DAccelerated(), true); }

// Does nothing without an interface or when the setting is unchanged. After a failure in 3D it
// recurses once with false. That call finds 3D still set, so it reinitializes; if that fails too,
// DisplayFailed ends the process. mUserChanged3DSetting is set even when the change comes from a
// failure.
void AppBase::Set3DAcceleration(bool is3D, bool reinit) {
  if (mDDInterface == nullptr || mDDInterface->mIs3D == is3D) return;
  mUserChanged3DSetting = true;
  mDDInterface->mIs3D = is3D;
  if (!reinit) return;
  DisplayResetHook();
  FreeAllImagesCaches();
  const int32_t result = mDDInterface->Init(mHWnd, mIsPhysWindowed);
  RecordScreenMode();
  if (result != DDInterface::RESULT_OK) {
    if (!is3D) DisplayFailed(result);
    Set3DAcceleration(false, true);
    return;
  }
  RestoreAllImages();
  mWidgetManager->mImage = mDDInterface->GetScreenImage();
  mWidgetManager->MarkAllDirty();
}

void AppBase::PresentScreen(const Rect* rect) {
  // Skips presenting while drawing, shutting down, without an interface, or while the screen saver
  // is idle.
  if (mIsDrawing || mShutdown || mDDInterface == nullptr || gScreenSaverIdle) return;
  if (mDDInterface->Redraw(rect)) {
    if (gDisplayLost) {
      gDisplayLost = false;
      // Zeroing the tick lets the next loss retry at once.
      mLastReinitTick = 0;
    }
    return;
  }
  // The renderer's fault belongs to the display that is gone.
  gD3DRenderTargetFailed = false;
  gDisplayLost = true;
  win::Placement placement;
  win::window_placement(mHWnd, &placement);
  const uint32_t now = platform::time::tick_count();
  // While active, a retry happens on every failed present. While inactive, it happens only for a
  // physical window and at most once a second, and never while minimized. Example: inactive
  // windowed, last attempt at 5000, now 5600: not due.
  const bool due = mActive || (mIsPhysWindowed && now - mLastReinitTick > 1000);
  if (!due || placement.show_command == win::sw_showminimized) return;
  mLastReinitTick = now;
  mWidgetManager->mImage = nullptr;
  DisplayResetHook();
  FreeAllImagesDisplayPixels();
  const int32_t result = mDDInterface->Init(mHWnd, mIsPhysWindowed);
  RecordScreenMode();
  // A color-depth loss in windowed mode switches to full screen only while active. Any failure not
  // handled here leaves gDisplayLost set for a later retry.
  if (mIsWindowed && result == DDInterface::RESULT_INVALID_COLORDEPTH) {
    if (mActive) {
      SwitchScreenMode(false);
      mWindowedImpossible = true;
    }
  } else if (result == DDInterface::RESULT_3D_FAIL) {
    Set3DAcceleration(false, true);
  } else if (result == DDInterface::RESULT_OK) {
    RestoreAllImages();
    mWidgetManager->mImage = mDDInterface->GetScreenImage();
    mWidgetManager->MarkAllDirty();
  }
}

} // namespace Kit
