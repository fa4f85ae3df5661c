// Cursors, volumes, web addresses, the clipboard and the crash report's texts.
#include "framework/app/AppBase.h"

#include "framework/app/StringUtils.h"
#include "framework/graphics/DDInterface.h"
#include "framework/sound/BassMusicInterface.h"
#include "framework/sound/FModMusicInterface.h"
#include "framework/sound/MusicInterface.h"
#include "framework/sound/SoundInstance.h"
#include "framework/sound/SoundManager.h"
#include "platform/clipboard.h"
#include "platform/codepage.h"
#include "platform/sync.h"
#include "platform/time.h"

#include <algorithm>
#include <exception>
#include <string>

namespace Kit {

namespace {

// Cursor numbers run from 0 to 12. A number indexes both mCursorImages and kSystemCursors, so
// SetCursorImage ignores numbers outside this range and UpdateCursor shows the arrow for them.
constexpr int kCursorCount = 13;

// The system cursor of each number; 0 for none (11, 12, and the built-in
// hand and drag cursors, which 1 and 2 take from the application).
constexpr int kSystemCursors[kCursorCount] = {
    platform::cursor::idc_arrow,
    0,
    0,
    platform::cursor::idc_ibeam,
    platform::cursor::idc_no,
    platform::cursor::idc_sizeall,
    platform::cursor::idc_sizenesw,
    platform::cursor::idc_sizens,
    platform::cursor::idc_sizenwse,
    platform::cursor::idc_sizewe,
    platform::cursor::idc_wait,
    0,
    0,
};

// Holds a volume to 0..1. For example, 1.5 gives 1.0 and -0.2 gives 0.0, and a NaN also ends as
// 0.0, because std::max(0.0, NaN) returns its first argument.
double ClampVolume(double volume) { return std::min(1.0, std::max(0.0, volume)); }

} // namespace

// ---- cursors

void AppBase::SetCursorType(int cursorNumber) {
  // The number is stored unchecked; an unknown number only falls back to the arrow when
  // UpdateCursor runs.
  mCursorNum = cursorNumber;
  UpdateCursor();
}

void AppBase::SetCursorImage(int cursorNumber, MemoryImage* image) {
  // Out-of-range numbers are dropped silently. Only the pointer is kept, so the image must outlive
  // its use as a cursor.
  if (cursorNumber < 0 || cursorNumber >= kCursorCount) return;
  mCursorImages[cursorNumber] = image;
  UpdateCursor();
}

void AppBase::EnableCustomCursors(bool enabled) {
  mCustomCursorsEnabled = enabled;
  UpdateCursor();
}

void AppBase::UpdateCursor() {
  namespace cursor = platform::cursor;
  // Until the graphics interface exists there is nothing to draw with, so the call does nothing.
  if (mDDInterface == nullptr) return;
  // With the window hidden or the mouse outside it, the plain arrow shows and any drawn cursor is
  // removed. mCustomCursorDirty is raised whenever SetCursorImage reports a change, so the old
  // drawn cursor gets erased.
  if (mIsHidden || !mMouseIn) {
    cursor::set_cursor(cursor::load_cursor(cursor::idc_arrow));
    if (mDDInterface->SetCursorImage(nullptr)) mCustomCursorDirty = true;
    mSysCursor = true;
    return;
  }
  const bool known = mCursorNum >= 0 && mCursorNum < kCursorCount;
  MemoryImage* image = known ? mCursorImages[mCursorNum] : nullptr;
  // A replay draws the cursor into its frames only where the recording did,
  // so that it presents the recorded frames.
  if (image != nullptr && (mCustomCursorsEnabled || mCursorNum == 12)) {
    // The image is drawn by the graphics interface. Number 12 shows its image even when custom
    // cursors are disabled, and the system pointer is hidden unless a replay is showing.
    if (mDDInterface->SetCursorImage(image)) mCustomCursorDirty = true;
    if (mPlayingDemo)
      SetReplayViewerCursor();
    else
      cursor::set_cursor(nullptr);
    mSysCursor = false;
    return;
  }
  // With no image to draw, a replay keeps its viewer pointer instead of the numbered system
  // cursors.
  if (mPlayingDemo) {
    SetReplayViewerCursor();
    if (mDDInterface->SetCursorImage(nullptr)) mCustomCursorDirty = true;
    mSysCursor = true;
    return;
  }
  // A set override cursor wins over the number. Otherwise 1 and 2 use the application's hand and
  // drag cursors. A number whose table entry is 0, such as 11 or 12 without an image, leaves shown
  // null, and set_cursor(nullptr) hides the pointer.
  cursor::Cursor shown = mOverrideCursor;
  if (shown == nullptr) {
    if (!known)
      shown = cursor::load_cursor(cursor::idc_arrow);
    else if (mCursorNum == 1)
      shown = mHandCursor;
    else if (mCursorNum == 2)
      shown = mDraggingCursor;
    else if (kSystemCursors[mCursorNum] != 0)
      shown = cursor::load_cursor(kSystemCursors[mCursorNum]);
  }
  cursor::set_cursor(shown);
  if (mDDInterface->SetCursorImage(nullptr)) mCustomCursorDirty = true;
  mSysCursor = true;
}

void AppBase::SetReplayViewerCursor() {
  namespace cursor = platform::cursor;
  // The viewer of a replay keeps a pointer of its own, refused over the window.
  platform::window::Point origin;
  platform::window::client_to_screen(mHWnd, &origin);
  platform::window::Point at;
  cursor::cursor_pos(&at);
  // The client rectangle is half-open. With origin.x 100 and mWidth 800, x counts as inside from
  // 100 through 899.
  const bool overClient = at.x >= origin.x && at.x < origin.x + mWidth && at.y >= origin.y &&
                          at.y < origin.y + mHeight;
  cursor::set_cursor(cursor::load_cursor(overClient ? cursor::idc_no : cursor::idc_arrow));
}

// ---- volumes

double AppBase::GetMusicVolume() { return mMusicVolume; }

double AppBase::GetSfxVolume() { return mSfxVolume; }

// The stored level stays as set, while the interface gets 0 as long as any mute is held, so
// unmuting restores it.
void AppBase::SetMusicVolume(double volume) {
  mMusicVolume = ClampVolume(volume);
  if (mMusicInterface != nullptr) mMusicInterface->SetVolume(mMuteCount > 0 ? 0.0 : mMusicVolume);
}

void AppBase::SetSfxVolume(double volume) {
  mSfxVolume = ClampVolume(volume);
  if (mSoundManager != nullptr) mSoundManager->SetVolume(mMuteCount > 0 ? 0.0 : mSfxVolume);
}

// Without a sound manager this reports 0.
double AppBase::GetMasterVolume() {
  return mSoundManager != nullptr ? mSoundManager->GetMasterVolume() : 0.0;
}

void AppBase::SetMasterVolume(double volume) {
  mSfxVolume = ClampVolume(volume);
  if (mSoundManager != nullptr) mSoundManager->SetMasterVolume(mSfxVolume);
}

// No-sound takes priority over FMod, and Bass is the fallback. The caller receives the newly
// allocated interface.
MusicInterface* AppBase::CreateMusicInterface(platform::window::Handle hiddenWindow) {
  if (mNoSoundNeeded) return new MusicInterface();
  if (mWantFMod) return new FModMusicInterface();
  return new BassMusicInterface(hiddenWindow);
}

void AppBase::PlaySample(int soundId, int pan) {
  if (mSoundManager == nullptr) return;
  // The id is cast to unsigned, so a negative id becomes a large one. A missing manager or an
  // unknown sound just plays nothing.
  SoundInstance* instance = mSoundManager->GetSoundInstance(static_cast<unsigned>(soundId));
  if (instance == nullptr) return;
  instance->SetPan(pan);
  instance->Play(false, true);
}

void AppBase::PlaySample(int soundId) {
  if (mSoundManager == nullptr) return;
  SoundInstance* instance = mSoundManager->GetSoundInstance(static_cast<unsigned>(soundId));
  if (instance != nullptr) instance->Play(false, true);
}

// Mutes nest: two Mute calls need two Unmute calls. Focus and minimize changes pass autoMute, so
// those mutes are counted separately too. Re-applying both volumes pushes the 0 out to the
// devices.
void AppBase::Mute(bool autoMute) {
  mMuteCount += 1;
  if (autoMute) mAutoMuteCount += 1;
  SetMusicVolume(mMusicVolume);
  SetSfxVolume(mSfxVolume);
}

void AppBase::Unmute(bool autoMute) {
  // At a count of zero an Unmute changes no counter; it only re-applies the volumes.
  if (mMuteCount > 0) {
    mMuteCount -= 1;
    if (autoMute) mAutoMuteCount -= 1;
  }
  SetMusicVolume(mMusicVolume);
  SetSfxVolume(mSfxVolume);
}

bool AppBase::IsMuted() { return mMuteCount > 0; }

void AppBase::HideAndMute() {
  // The stored music level itself becomes 0 here, so a later Unmute does not bring the music back.
  // Hiding first makes UpdateCursor take its hidden branch.
  SetMusicVolume(0);
  if (mHWnd != nullptr) platform::window::show_window(mHWnd, platform::window::sw_hide);
  mIsHidden = true;
  UpdateCursor();
}

// ---- web addresses

bool AppBase::OpenURL(const std::string& url, bool shutdownWhenOpened) {
  // A repeat request for the URL already pending succeeds without launching again. A different URL
  // replaces the pending one.
  if (mIsOpeningURL && url == mOpeningURL) return true;
  mShutdownOnURLOpen = shutdownWhenOpened;
  mIsOpeningURL = true;
  mOpeningURL = url;
  mOpeningURLTime = platform::time::tick_count();
  // Results above 32 count as launched, following the ShellExecute convention. Whether the open
  // really worked is decided later by TimerCheck or by losing activation.
  if (platform::process::shell_execute("open", url.c_str()) > 32) return true;
  URLOpenFailed(url);
  return false;
}

void AppBase::URLOpenFailed(const std::string& url) {
  (void)url;
  mIsOpeningURL = false;
}

void AppBase::URLOpenSucceeded(const std::string& url) {
  (void)url;
  mIsOpeningURL = false;
  // The shutdown asked for in OpenURL happens only once the open is judged successful.
  if (mShutdownOnURLOpen) Shutdown();
}

// ---- clipboard

void AppBase::CopyToClipboard(const std::string& text) {
  namespace clip = platform::clipboard;
  // Nothing is copied during a replay or when the clipboard cannot be opened.
  if (mPlayingDemo || !clip::open_clipboard(mHWnd)) return;
  clip::empty_clipboard();
  // The byte counts include the terminating zero for both 8-bit formats.
  const std::string withZero = text + '\0';
  clip::set_clipboard_data(clip::cf_text, withZero.data(), withZero.size());
  clip::set_clipboard_data(clip::cf_oemtext, withZero.data(), withZero.size());
  const uint32_t russian = 0x0419; // the locale windows-1251 text is read in
  clip::set_clipboard_data(clip::cf_locale, &russian, sizeof russian);
  // The UTF-16 copy is converted from windows-1251 and sized in bytes, zero included.
  const std::u16string wide = platform::codepage::cp1251_to_utf16(text) + u'\0';
  clip::set_clipboard_data(clip::cf_unicodetext, wide.data(), wide.size() * sizeof(char16_t));
  clip::close_clipboard();
}

std::string AppBase::GetClipboard() {
  namespace clip = platform::clipboard;
  std::string text;
  if (!mPlayingDemo && clip::open_clipboard(mHWnd)) {
    if (!clip::clipboard_text(&text)) text.clear();
    clip::close_clipboard();
  }
  // SyncDemoString is called in every case, even with empty text.
  SyncDemoString(text);
  return text;
}

// ---- crash report texts

std::string AppBase::GetCrashInfoText() {
  // Unsigned subtraction survives the tick counter wrapping. For example, 3725 seconds formats as
  // 01:02:05.
  const uint32_t seconds = (platform::time::tick_count() - mTimeLoaded) / 1000;
  return "Product: " + mProdName + "\r\n" + "Version: " + mProductVersion + "\r\n" +
         StrFormat("Time Loaded: %02d:%02d:%02d", int(seconds / 3600), int(seconds / 60 % 60),
                   int(seconds % 60)) +
         "\r\nFullscreen: " + (mIsWindowed ? "No" : "Yes") +
         StrFormat("\r\nPrimary ThreadId: %X\r\n", mPrimaryThreadId);
}

// ---- shutdown

void AppBase::Shutdown() {
  // From another thread only a flag is raised. A primary thread id of 0 skips the check.
  if (mPrimaryThreadId != 0 && platform::current_thread_id() != mPrimaryThreadId) {
    mShutdownRequested = true;
    return;
  }
  if (mShutdown) return;
  mExitToTop = true;
  // Set before any step runs, so a step that calls Shutdown again returns at once.
  mShutdown = true;
  // Often reached after a failure (memory run out, say), from the destructor:
  // each step runs whatever the one before it threw, the settings' write last.
  ShutdownStep("end the application", [this] { PreTerminate(); });
  if (mPlayingDemo) {
    // Playback's silence never reaches the registry.
    ShutdownStep("restore the volumes", [this] {
      // A recorded volume of 0 means none was saved, so the current level stays.
      SetMusicVolume(mDemoMusicVolume != 0 ? mDemoMusicVolume : GetMusicVolume());
      SetSfxVolume(mDemoSfxVolume != 0 ? mDemoSfxVolume : GetSfxVolume());
    });
  }
  while (mCursorThreadRunning) platform::time::sleep_ms(10);
  // Music stops only after the cursor thread has ended; the loop above polls it every 10 ms.
  ShutdownStep("stop the music", [this] {
    if (mMusicInterface != nullptr) mMusicInterface->StopAllMusic();
  });
  ShutdownStep("restore the display mode", [this] {
    // The display mode needs restoring only when the program ran full screen.
    if (!mIsPhysWindowed && mDDInterface != nullptr && mDDInterface->mDD != nullptr)
      mDDInterface->mDD->RestoreDisplayMode();
  });
  ShutdownStep("hide the window", [this] {
    if (mHWnd != nullptr) platform::window::show_window(mHWnd, platform::window::sw_hide);
  });
  // Settings are written back only if they were read earlier.
  if (mReadFromRegistry) ShutdownStep("write the settings", [this] { WriteToRegistry(); });
}

// Must run inside a catch handler, because the bare rethrow needs an active exception, or
// std::terminate follows. The rethrow recovers the message, and the outer try keeps noexcept from
// ending the run if building the warning fails.
void AppBase::ShutdownStepFailed(const char* step) noexcept {
  try {
    std::string why = "an unknown exception";
    try {
      throw;
    } catch (const std::exception& e) {
      why = e.what();
    } catch (...) {
    }
    // No box: the run is ending, and nobody may be there to answer it.
    platform::process::warn(std::string("Shutdown: cannot ") + step + ": " + why);
  } catch (...) {
    // No memory left to tell it with.
  }
}

} // namespace Kit
