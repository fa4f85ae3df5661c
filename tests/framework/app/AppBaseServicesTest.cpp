// The application's small services: cursors, the counted mute, web
// addresses, the clipboard, crash texts, system boxes and shutdown.

#include <gtest/gtest.h>

#include "framework/app/AppBase.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/sound/DSoundManager.h"
#include "framework/sound/MusicInterface.h"
#include "platform/clipboard.h"
#include "platform/cursor.h"
#include "platform/headless/clipboard_control.h"
#include "platform/headless/clock_control.h"
#include "platform/headless/cursor_state.h"
#include "platform/headless/message_box_script.h"
#include "platform/headless/shell_control.h"
#include "platform/sync.h"
#include "support/AppWithDisplay.h"
#include "support/TempDir.h"

#include <memory>
#include <thread>
#include <typeinfo>

namespace {

using Kit::AppBase;
namespace cursor = platform::cursor;
namespace headless = platform::headless;

// Returns -1 when no system cursor is visible, so tables can expect "none" alongside the cursor
// ids.
int ShownSystemCursor() {
  const headless::ShownCursor shown = headless::shown_cursor();
  return shown.visible ? shown.system_id : -1;
}

TEST(AppBaseCursors, EachNumberShowsItsSystemCursor) {
  testsupport::AppWithDisplay withDisplay;
  AppBase& app = withDisplay.app;
  // With the mouse outside the window, only the arrow is shown, as the next test checks.
  app.mMouseIn = true;
  const struct {
    int number;
    int shown; // -1: none
  } cases[] = {
      {0, cursor::idc_arrow},
      {3, cursor::idc_ibeam},
      {4, cursor::idc_no},
      {5, cursor::idc_sizeall},
      {6, cursor::idc_sizenesw},
      {7, cursor::idc_sizens},
      {8, cursor::idc_sizenwse},
      {9, cursor::idc_sizewe},
      {10, cursor::idc_wait},
      {11, -1},
      {12, -1},
      {13, cursor::idc_arrow},
      {-1, cursor::idc_arrow},
  };
  for (const auto& c : cases) {
    app.SetCursorType(c.number);
    EXPECT_EQ(c.number, app.GetCursorType());
    EXPECT_EQ(c.shown, ShownSystemCursor()) << c.number;
    EXPECT_TRUE(app.mSysCursor) << c.number;
  }
}

// The order of precedence is that being hidden beats the override, the override beats the cursor
// type, and outside the window the arrow is shown.
TEST(AppBaseCursors, ArrowWhileHiddenOrOutsideAndOverrideWins) {
  testsupport::AppWithDisplay withDisplay;
  AppBase& app = withDisplay.app;
  app.SetCursorType(3);
  EXPECT_EQ(cursor::idc_arrow, ShownSystemCursor()); // the mouse is not in the window
  app.mMouseIn = true;
  app.UpdateCursor();
  EXPECT_EQ(cursor::idc_ibeam, ShownSystemCursor());
  app.mOverrideCursor = cursor::load_cursor(cursor::idc_wait);
  app.UpdateCursor();
  EXPECT_EQ(cursor::idc_wait, ShownSystemCursor());
  app.mIsHidden = true;
  app.UpdateCursor();
  EXPECT_EQ(cursor::idc_arrow, ShownSystemCursor());
}

// An image cursor hides the system cursor: for number 12 always, for others
// only with custom cursors on.
TEST(AppBaseCursors, ImageCursorsHideTheSystemCursor) {
  testsupport::AppWithDisplay withDisplay;
  AppBase& app = withDisplay.app;
  Kit::MemoryImage image(&app);
  image.Create(16, 16);
  app.mMouseIn = true;
  // With custom cursors off, the image for number 0 is not handed to the display, and the arrow
  // stays.
  app.SetCursorImage(0, &image);
  EXPECT_EQ(cursor::idc_arrow, ShownSystemCursor());
  EXPECT_EQ(nullptr, withDisplay.display().mCursorImage);
  app.EnableCustomCursors(true);
  EXPECT_EQ(-1, ShownSystemCursor());
  EXPECT_FALSE(app.mSysCursor);
  // The display draws the image; the change makes the next frame present.
  EXPECT_EQ(&image, withDisplay.display().mCursorImage);
  EXPECT_TRUE(app.mCustomCursorDirty);
  app.EnableCustomCursors(false);
  // Number 12 hides the system cursor even with custom cursors switched off.
  app.SetCursorImage(12, &image);
  app.SetCursorType(12);
  EXPECT_EQ(-1, ShownSystemCursor());
  EXPECT_FALSE(app.mSysCursor);
  app.SetCursorImage(13, &image); // ignored
  app.SetCursorImage(0, nullptr);
  // Once both images are cleared, the display has no cursor image and the system cursor is back.
  app.SetCursorImage(12, nullptr);
  EXPECT_EQ(nullptr, withDisplay.display().mCursorImage); // the system's again
  EXPECT_TRUE(app.mSysCursor);
}

// Without a display, SetCursorType leaves mSysCursor as it was.
TEST(AppBaseCursors, NothingWithoutADisplay) {
  AppBase app;
  app.mMouseIn = true;
  app.mSysCursor = false;
  app.SetCursorType(3);
  EXPECT_FALSE(app.mSysCursor);
}

TEST(AppBaseVolumes, MuteIsCounted) {
  AppBase app;
  const struct {
    char step; // 'm' mute, 'a' auto mute, 'u' unmute, 'b' auto unmute
    int count, autoCount;
  } steps[] = {
      {'u', 0, 0}, // at 0 nothing to take back
      {'m', 1, 0},
      {'a', 2, 1},
      {'b', 1, 0},
      {'u', 0, 0},
      {'b', 0, 0},
      {'a', 1, 1},
      {'a', 2, 2},
      {'m', 3, 2},
      {'b', 2, 1},
      // A user's unmute leaves the automatic count alone.
      {'u', 1, 1},
      {'u', 0, 1},
      {'u', 0, 1},
  };
  for (const auto& s : steps) {
    if (s.step == 'm') app.Mute(false);
    if (s.step == 'a') app.Mute(true);
    if (s.step == 'u') app.Unmute(false);
    if (s.step == 'b') app.Unmute(true);
    EXPECT_EQ(s.count, app.mMuteCount) << s.step;
    EXPECT_EQ(s.autoCount, app.mAutoMuteCount) << s.step;
    EXPECT_EQ(s.count > 0, app.IsMuted()) << s.step;
  }
  EXPECT_DOUBLE_EQ(0.85, app.GetMusicVolume()); // kept while muted
}

// A music player that keeps the volume it was given.
class VolumeMusic : public Kit::MusicInterface {
public:
  // The pointer is to a two-element array: [0] receives the volume and [1] counts the calls to
  // StopAllMusic.
  explicit VolumeMusic(double* volume) : mVolume(volume) {}
  void SetVolume(double volume) override { *mVolume = volume; }
  void StopAllMusic() override { mVolume[1] += 1; }
  double* mVolume;
};

TEST(AppBaseVolumes, MutedPlayersGetSilenceAndTheStoredVolumeAfter) {
  AppBase app;
  double music[2] = {-1, 0}; // volume, stops
  app.mMusicInterface = new VolumeMusic(music);
  auto* sounds = new Kit::DSoundManager(nullptr, false);
  app.mSoundManager = sounds;
  app.SetMusicVolume(0.6);
  app.SetSfxVolume(0.4);
  EXPECT_DOUBLE_EQ(0.6, music[0]);
  const struct {
    bool mute;
    double heard;
  } steps[] = {{true, 0.0}, {true, 0.0}, {false, 0.0}, {false, 0.6}, {false, 0.6}};
  for (const auto& s : steps) {
    s.mute ? app.Mute() : app.Unmute();
    EXPECT_DOUBLE_EQ(s.heard, music[0]);
  }
  EXPECT_DOUBLE_EQ(0.6, app.GetMusicVolume());
  // The master volume is also stored as the sound-effect volume.
  app.SetMasterVolume(0.25);
  EXPECT_DOUBLE_EQ(0.25, app.GetSfxVolume());
  EXPECT_NEAR(0.25, app.GetMasterVolume(), 1.0 / 65535); // the mixer's 16-bit scale
  app.SetMasterVolume(1.0);                              // the mixer is the process's
  // HideAndMute silences the player and marks the application as hidden.
  app.HideAndMute();
  EXPECT_DOUBLE_EQ(0.0, music[0]);
  EXPECT_TRUE(app.mIsHidden);
  app.Shutdown();
  // Shutdown stops the music exactly once.
  EXPECT_EQ(1.0, music[1]); // the music stops
  app.PlaySample(3);        // nothing loaded there: ignored
  app.PlaySample(3, -5000);
}

TEST(AppBaseVolumes, MusicPlayerByFlags) {
  AppBase app;
  app.mNoSoundNeeded = true;
  std::unique_ptr<Kit::MusicInterface> silent(app.CreateMusicInterface(nullptr));
  // typeid of the dereferenced polymorphic object gives its dynamic type, so this checks that the
  // plain base player was created and not a subclass.
  EXPECT_EQ(typeid(Kit::MusicInterface), typeid(*silent));
}

TEST(AppBaseVolumes, VolumesAreClamped) {
  AppBase app;
  const struct {
    double in, out;
  } cases[] = {{0.5, 0.5}, {-0.2, 0.0}, {1.7, 1.0}, {0.0, 0.0}, {1.0, 1.0}};
  for (const auto& c : cases) {
    app.SetMusicVolume(c.in);
    app.SetSfxVolume(c.in);
    EXPECT_DOUBLE_EQ(c.out, app.GetMusicVolume()) << c.in;
    EXPECT_DOUBLE_EQ(c.out, app.GetSfxVolume()) << c.in;
  }
}

TEST(AppBaseUrl, OpensOnceWhilePendingAndRemembersWhen) {
  headless::clear_shell_log();
  // A scripted answer of 42 makes OpenURL succeed, and 31 makes it fail, as the next test shows.
  headless::script_shell_answer(42);
  headless::set_virtual_clock_ns(5'000'000'000ull);
  AppBase app;
  EXPECT_TRUE(app.OpenURL("https://example.org/help"));
  EXPECT_TRUE(app.mIsOpeningURL);
  // The time is in milliseconds of the virtual clock: 5,000,000,000 ns is 5000.
  EXPECT_EQ(5000u, app.mOpeningURLTime);
  headless::advance_virtual_clock_ms(300);
  // While an open is pending, a second call returns true without calling the shell again and keeps
  // the first time.
  EXPECT_TRUE(app.OpenURL("https://example.org/help")); // pending: not again
  EXPECT_EQ(5000u, app.mOpeningURLTime);
  ASSERT_EQ(1u, headless::shell_log().size());
  EXPECT_EQ("https://example.org/help", headless::shell_log()[0].address);

  app.URLOpenSucceeded("https://example.org/help");
  EXPECT_FALSE(app.mIsOpeningURL);
  EXPECT_FALSE(app.mShutdown);
  // Passing true asks for a shutdown once the open succeeds. The new time is 5000 + 300 = 5300.
  EXPECT_TRUE(app.OpenURL("https://example.org/help", true)); // no longer pending
  EXPECT_EQ(5300u, app.mOpeningURLTime);
  EXPECT_EQ(2u, headless::shell_log().size());
  app.URLOpenSucceeded("https://example.org/help");
  EXPECT_TRUE(app.mShutdown); // asked to shut down once opened
}

TEST(AppBaseUrl, AFailedOpenIsReportedAtOnce) {
  headless::script_shell_answer(31);
  AppBase app;
  EXPECT_FALSE(app.OpenURL("https://example.org/"));
  EXPECT_FALSE(app.mIsOpeningURL);
  // The scripted answer outlives this test, so it is set back to 42 for the tests that follow.
  headless::script_shell_answer(42);
}

TEST(AppBaseClipboard, CyrillicTextGoesBothWays) {
  AppBase app;
  // "Привет, мир" in windows-1251.
  const std::string cp1251 = "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0";
  app.CopyToClipboard(cp1251);
  // The system clipboard holds UTF-8, and GetClipboard converts it back to the single-byte text.
  EXPECT_EQ("Привет, мир", headless::system_clipboard());
  EXPECT_EQ(cp1251, app.GetClipboard());
  headless::set_system_clipboard("Ёлка — ёж");
  // Text set by another program comes back as one byte per character: 9 characters give 9 bytes.
  EXPECT_EQ("\xA8\xEB\xEA\xE0 \x97 \xB8\xE6", app.GetClipboard());
  headless::clear_system_clipboard();
  EXPECT_EQ("", app.GetClipboard());
}

TEST(AppBaseClipboard, NothingWhilePlayingADemo) {
  AppBase app;
  headless::set_system_clipboard("before");
  app.mPlayingDemo = true;
  // While a demo is playing, copying does not reach the system clipboard and reading returns "".
  app.CopyToClipboard("during");
  EXPECT_EQ("before", headless::system_clipboard());
  EXPECT_EQ("", app.GetClipboard());
}

TEST(AppBaseTexts, CrashInfoText) {
  headless::set_virtual_clock_ns(1'000'000'000ull);
  AppBase app;
  app.mProdName = "Gorvath";
  app.mProductVersion = "1.0";
  app.mPrimaryThreadId = 0x1A2B;
  // The elapsed 7384.999 s is shown as 02:03:04, with the 999 ms dropped. The thread id 0x1A2B
  // appears as uppercase hex without a prefix, and each line ends in CRLF.
  headless::advance_virtual_clock_ms((2 * 3600 + 3 * 60 + 4) * 1000 + 999);
  EXPECT_EQ(
      "Product: Gorvath\r\nVersion: 1.0\r\nTime Loaded: 02:03:04\r\nFullscreen: No\r\n"
      "Primary ThreadId: 1A2B\r\n",
      app.GetCrashInfoText());
  app.mIsWindowed = false;
  EXPECT_NE(std::string::npos, app.GetCrashInfoText().find("\r\nFullscreen: Yes\r\n"));
  app.mPrimaryThreadId = 0; // no primary thread: shutdown works from here
  EXPECT_EQ("", app.GetCrashExtraText());
}

TEST(AppBaseBoxes, MessageBoxAnswersAndScreenSaverLogs) {
  headless::clear_message_box_log();
  // The scripted answer is what MessageBox returns, and the box is recorded with its caption.
  headless::script_message_box_answers({platform::window::idno});
  AppBase app;
  app.mUpdateFTimeAcc = 120;
  app.mCtrlDown = app.mAltDown = true;
  EXPECT_EQ(platform::window::idno,
            app.MessageBox("Keep it?", "Question", platform::window::mb_yesno));
  ASSERT_EQ(1u, headless::message_box_log().size());
  EXPECT_EQ("Question", headless::message_box_log()[0].caption);
  // The box restarted the frame timing and forgot held keys.
  EXPECT_EQ(0.0, app.mUpdateFTimeAcc);
  EXPECT_FALSE(app.mCtrlDown || app.mAltDown);

  testsupport::TempDir dir;
  testsupport::ScopedCurrentDir inside(dir.path());
  app.mIsScreenSaver = true;
  // As a screen saver, neither MessageBox nor ShowFatalError opens a box; MessageBox returns idok.
  // Both texts are appended, each followed by a space, to ScrError.txt in the current directory,
  // which is why the test moves into a temp directory.
  EXPECT_EQ(platform::window::idok, app.MessageBox("Saver text", "Caption", 0));
  app.ShowFatalError("Saver fatal");
  EXPECT_EQ(1u, headless::message_box_log().size());
  const std::string log = dir.read("ScrError.txt");
  EXPECT_EQ(0u, log.find("Saver text "));
  EXPECT_NE(std::string::npos, log.find("\nSaver fatal "));
}

TEST(AppBaseBoxes, FatalErrorIsShownOnlyUntilShutdown) {
  headless::clear_message_box_log();
  AppBase app;
  app.ShowFatalError("Broken");
  ASSERT_EQ(1u, headless::message_box_log().size());
  // The fatal box uses a fixed caption and the error icon, and after Shutdown no further fatal box
  // is shown.
  EXPECT_EQ("FATAL ERROR", headless::message_box_log()[0].caption);
  EXPECT_EQ("Broken", headless::message_box_log()[0].text);
  EXPECT_EQ(platform::window::mb_iconerror, headless::message_box_log()[0].type);
  app.Shutdown();
  app.ShowFatalError("Unseen");
  EXPECT_EQ(1u, headless::message_box_log().size());
}

TEST(AppBaseShutdown, FromAnotherThreadOnlyRequests) {
  AppBase app;
  app.mPrimaryThreadId = platform::current_thread_id();
  // Called off the primary thread, Shutdown only sets the request. Called on the primary thread,
  // it shuts down and sets mExitToTop, and a further call changes nothing.
  std::thread other([&] { app.Shutdown(); });
  other.join();
  EXPECT_TRUE(app.mShutdownRequested);
  EXPECT_FALSE(app.mShutdown);
  app.Shutdown();
  EXPECT_TRUE(app.mShutdown);
  EXPECT_TRUE(app.mExitToTop);
  app.Shutdown(); // once only
  EXPECT_TRUE(app.mShutdown);
}

} // namespace
