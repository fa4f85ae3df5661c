// Framework dialogs kept by id and answered through the running loop, and
// widgets deleted only once no step that may hold them runs.

#include <gtest/gtest.h>

#include "framework/app/AppBase.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/DialogButton.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/headless/desktop_control.h"
#include "platform/headless/faults.h"
#include "platform/headless/registry_control.h"
#include "platform/headless/window_control.h"
#include "platform/window.h"
#include "support/TempDir.h"

#include <climits>
#include <string>
#include <vector>

namespace {

namespace win = platform::window;

// Each test gets a product name of its own from its test name, and a 320 x 240 window; with the
// command line counted as parsed, Init does not read the test runner's arguments.
class DialogApp : public Kit::AppBase {
public:
  DialogApp() {
    mProdName =
        std::string("DialogTest") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    mWidth = 320;
    mHeight = 240;
    mCmdLineParsed = true;
  }
  // Accepts any folder without acting on it, so the test keeps running in the folder it started
  // in.
  bool ChangeDirHook(const std::string&) override { return true; }
  // A broken answer ends the wait instead of hanging the test.
  bool ProcessStep(bool* updated) override {
    // The count covers every step in the app's life, Init's included; from the 1001st call on, the
    // base step is not run at all, thanks to the short-circuit.
    return ++steps <= 1000 && Kit::AppBase::ProcessStep(updated);
  }
  // The four callbacks add to one list in call order, so a test can compare the whole sequence,
  // e.g. open, press, release, close.
  void ButtonPressed(int32_t id) override { notes.push_back("press " + std::to_string(id)); }
  void ButtonReleased(int32_t id) override { notes.push_back("release " + std::to_string(id)); }
  void ModalOpen() override { notes.push_back("modal open"); }
  void ModalClose() override { notes.push_back("modal close"); }

  int steps = 0;
  std::vector<std::string> notes;
};

// The desktop, registry file and cleared faults are set up before app.Init, so the window is made
// on a 1024 x 768 desktop with no injected failures.
class AppDialogs : public ::testing::Test {
protected:
  AppDialogs() {
    platform::headless::reset_windows();
    platform::faults::clear();
    platform::headless::use_registry_file(dir.file("registry"));
    platform::headless::set_desktop_mode(platform::desktop::mode_xrgb8888(1024, 768, 60));
    app.Init();
  }
  ~AppDialogs() override {
    platform::headless::reset_desktop_mode();
    platform::headless::use_registry_file("");
  }
  void Click(int x, int y) {
    // Packs y into the high 16 bits and x into the low ones: x 160, y 100 gives 100 << 16 | 160 =
    // 6553760.
    const win::LParam at = win::LParam(uint32_t(y) << 16 | uint32_t(x));
    // The messages are posted, not sent, so nothing happens until the app's loop pumps them, here
    // inside WaitForResult.
    win::post_message(app.mHWnd, win::wm_mousemove, 0, at);
    win::post_message(app.mHWnd, win::wm_lbuttondown, win::mk_lbutton, at);
    win::post_message(app.mHWnd, win::wm_lbuttonup, 0, at);
  }

  // Declared before app, so the folder exists while app is built and outlives it.
  testsupport::TempDir dir;
  DialogApp app;
};

TEST_F(AppDialogs, AYesNoDialogAnswersTheClickOnNoThroughTheLoop) {
  Kit::Dialog* dialog = app.DoDialog(7, true, "Leave?", "The game is not saved.", "", 1);
  ASSERT_NE(nullptr, dialog);
  EXPECT_EQ(dialog, app.GetDialog(7));
  EXPECT_EQ(1, app.GetDialogCount());
  // For a 320 x 240 window: width 320 / 2 = 160, x (320 - 160) / 2 = 80, y 240 / 5 = 48.
  EXPECT_EQ(Kit::Rect(80, 48, 160, dialog->GetPreferredHeight(160)),
            Kit::Rect(dialog->mX, dialog->mY, dialog->mWidth, dialog->mHeight))
      << "half the width, centred, a fifth down";
  ASSERT_NE(nullptr, dialog->mNoButton);
  const Kit::DialogButton& no = *dialog->mNoButton;
  Click(no.mX + no.mWidth / 2, no.mY + no.mHeight / 2);

  // WaitForResult runs the loop, which handles the queued move, press and release; the No button
  // of dialog 7 reports id 3007.
  EXPECT_EQ(Kit::Dialog::ID_NO, dialog->WaitForResult(true));
  EXPECT_EQ(std::vector<std::string>({"modal open", "press 3007", "release 3007", "modal close"}),
            app.notes);
  EXPECT_EQ(0, app.GetDialogCount());
  EXPECT_EQ(nullptr, app.GetDialog(7));
  ASSERT_EQ(1u, app.mSafeDeleteList.size()) << "deleted by the next step, not under the caller";
  // After this step the dialog object is gone, so the dialog pointer must not be used again.
  EXPECT_TRUE(app.ProcessStep(nullptr));
  EXPECT_TRUE(app.mSafeDeleteList.empty());
}

TEST_F(AppDialogs, KillingAndReplacingByIdAndUnknownIds) {
  // An id with no dialog gives false.
  EXPECT_FALSE(app.KillDialog(3));
  Kit::Dialog* first = app.DoDialog(3, false, "One", "", "", 2);
  Kit::Dialog* second = app.DoDialog(3, false, "Two", "", "", 2);
  EXPECT_NE(first, second);
  EXPECT_EQ(second, app.GetDialog(3));
  EXPECT_EQ(1, app.GetDialogCount());
  EXPECT_EQ(1u, app.mSafeDeleteList.size()) << "the replaced dialog waits for the loop";
  // Set before the kill to see that KillDialog rewrites a result of -1.
  second->mResult = -1;
  EXPECT_TRUE(app.KillDialog(second));
  EXPECT_EQ(0, second->mResult) << "a result of -1 becomes 0";
  EXPECT_TRUE(app.notes.empty()) << "neither was modal";
  app.ProcessSafeDeleteList();
  EXPECT_TRUE(app.mSafeDeleteList.empty());
}

// Counts its own deletion.
class Doomed : public Kit::Widget {
public:
  // The counter must outlive the widget, since the destructor writes through the pointer.
  explicit Doomed(int* deleted) : mDeleted(deleted) {}
  ~Doomed() override { ++*mDeleted; }
  int* mDeleted;
};

TEST_F(AppDialogs, AWidgetQueuedInANestedStepWaitsUntilTheLoopIsBackAtItsDepth) {
  int deleted = 0;
  // Across the test, a widget is deleted only when the list is processed at a depth no deeper than
  // the one it was queued at: queued at 2, it is kept at 3 and deleted at 2 or 0.
  app.mUpdateAppDepth = 2;
  app.SafeDeleteWidget(new Doomed(&deleted));
  app.mUpdateAppDepth = 3;
  app.ProcessSafeDeleteList();
  EXPECT_EQ(0, deleted) << "a deeper step may still hold it";
  app.mUpdateAppDepth = 2;
  app.SafeDeleteWidget(new Doomed(&deleted));
  app.mUpdateAppDepth = 1;
  app.SafeDeleteWidget(new Doomed(&deleted));
  app.mUpdateAppDepth = 2;
  app.ProcessSafeDeleteList();
  EXPECT_EQ(2, deleted) << "queued at depth 2, now at 2; the one of depth 1 stays";
  app.mUpdateAppDepth = 0;
  app.ProcessSafeDeleteList();
  EXPECT_EQ(3, deleted);
}

// The application deletes what is still queued, through each widget's own
// destructor, when it ends.
TEST(AppDialogsAtExit, WidgetsStillQueuedAreDeletedWithTheApplication) {
  // Without the fixture, the registry file is set by hand, and the app is never Init'ed.
  testsupport::TempDir dir;
  platform::headless::use_registry_file(dir.file("registry"));
  int deleted = 0;
  {
    DialogApp app;
    app.mUpdateAppDepth = 1;
    app.SafeDeleteWidget(new Doomed(&deleted));
    // The depth is back at 0 before the app is destroyed, so the destruction runs at the outermost
    // level.
    app.mUpdateAppDepth = 0;
  }
  EXPECT_EQ(1, deleted);
  platform::headless::use_registry_file("");
}

} // namespace
