// Messages through the windows' procedure: what is answered at once, what is
// queued for the main loop, and focus with its automatic mutes.

#include <gtest/gtest.h>

#include "framework/app/AppBase.h"
#include "platform/headless/clock_control.h"
#include "platform/headless/shell_control.h"
#include "platform/headless/window_control.h"
#include "platform/window.h"

#include <vector>

namespace {

using Kit::AppBase;
namespace win = platform::window;

// Counts the hooks the procedure calls.
class HookedApp : public AppBase {
public:
  // Records each key with its Ctrl and Alt state. Returns true only for swallowedKey; its default
  // of -1 matches no key.
  bool KeyDownHook(int key, bool ctrlDown, bool altDown) override {
    keysSeen.push_back(key);
    ctrlSeen = ctrlDown;
    altSeen = altDown;
    return key == swallowedKey;
  }
  void CloseRequested() override { ++closeRequests; }
  void GotFocus() override { ++gotFocus; }
  void LostFocus() override { ++lostFocus; }

  std::vector<int> keysSeen;
  bool ctrlSeen = false, altSeen = false;
  int swallowedKey = -1;
  int closeRequests = 0, gotFocus = 0, lostFocus = 0;
};

class WindowProc : public ::testing::Test {
protected:
  WindowProc() {
    platform::headless::reset_windows();
    win::WindowClass windowClass;
    windowClass.style = win::cs_dblclks;
    // The class's procedure is the application's static WindowProc, and the window is a 64×48
    // popup.
    windowClass.procedure = &AppBase::WindowProc;
    windowClass.name = "MainWindow";
    win::register_class(windowClass);
    app.mHWnd = win::create_window(0, "MainWindow", "KitApp", win::ws_popup, 0, 0, 64, 48);
    // Links the window to the application through its user data slot.
    win::set_window_long_ptr(app.mHWnd, win::gwlp_userdata, reinterpret_cast<intptr_t>(&app));
  }
  ~WindowProc() override {
    // Detaches the application from the window before destroying it.
    win::set_window_long_ptr(app.mHWnd, win::gwlp_userdata, 0);
    win::destroy_window(app.mHWnd);
    app.mHWnd = nullptr;
    platform::headless::reset_windows();
  }

  // Sends synchronously and returns the procedure's answer.
  win::LResult Send(uint32_t message, win::WParam wparam = 0, win::LParam lparam = 0) {
    return win::send_message(app.mHWnd, message, wparam, lparam);
  }
  // The codes of the deferred messages, in queue order.
  std::vector<uint32_t> Queued() const {
    std::vector<uint32_t> messages;
    for (const win::Message& m : app.mDeferredMessages) messages.push_back(m.message);
    return messages;
  }

  HookedApp app;
};

TEST_F(WindowProc, AnswersAtOnceWithoutQueueing) {
  // Erasing the background, and setting the cursor over the client area, are both answered 1.
  EXPECT_EQ(1, Send(win::wm_erasebkgnd));
  EXPECT_EQ(1, Send(win::wm_setcursor, 0, win::ht_client));
  EXPECT_EQ(0, Send(win::wm_syschar, 'r'));
  EXPECT_EQ(0, Send(win::wm_syschar, 'R'));
  // The system's saver and monitor power wait until loading is completed.
  app.mLoaded = false;
  // With loading not finished, the screen saver request is answered 0 and is not queued.
  EXPECT_EQ(0, Send(win::wm_syscommand, win::sc_screensave));
  platform::headless::set_virtual_clock_ns(7'000'000'000ull);
  // Monitor power-off records the virtual clock in milliseconds: 7 000 000 000 ns becomes 7000.
  EXPECT_EQ(0, Send(win::wm_syscommand, win::sc_monitorpower | 2));
  EXPECT_EQ(7000u, Kit::gMonitorPowerTick);
  EXPECT_TRUE(Queued().empty());
}

// A timer is not added when the last queued message is already a timer. After a close, nothing
// more is queued, not even another close.
TEST_F(WindowProc, QueueRules) {
  const struct {
    std::vector<uint32_t> sent;
    std::vector<uint32_t> queued;
  } cases[] = {
      {{win::wm_keydown, win::wm_char, win::wm_keyup},
       {win::wm_keydown, win::wm_char, win::wm_keyup}},
      // One timer message at the end at most.
      {{win::wm_timer, win::wm_timer, win::wm_mousemove, win::wm_timer},
       {win::wm_timer, win::wm_mousemove, win::wm_timer}},
      // Nothing after a close.
      {{win::wm_lbuttondown, win::wm_close, win::wm_keydown, win::wm_close, win::wm_timer},
       {win::wm_lbuttondown, win::wm_close}},
      {{win::wm_move, win::wm_size, win::wm_activateapp, win::wm_mousewheel},
       {win::wm_move, win::wm_size, win::wm_activateapp, win::wm_mousewheel}},
      // Never queued.
      {{win::wm_paint, win::wm_mousehover, win::wm_null}, {}},
  };
  // The queue is cleared before each case, so each case checks only its own messages.
  for (const auto& c : cases) {
    app.mDeferredMessages.clear();
    // Activation is sent with wparam 1, so it is an activation and not a deactivation.
    for (uint32_t message : c.sent) Send(message, message == win::wm_activateapp ? 1 : 0);
    EXPECT_EQ(c.queued, Queued());
  }
}

// The close hook runs while the message is sent, and the window stays. The shutdown flags change
// only when the queued close is processed.
TEST_F(WindowProc, CloseIsRequestedInsideAndShutsDownFromTheQueue) {
  EXPECT_EQ(0, Send(win::wm_close));
  EXPECT_EQ(1, app.closeRequests);
  EXPECT_TRUE(win::is_window(app.mHWnd)); // never destroyed here
  EXPECT_FALSE(app.mShutdown);
  EXPECT_FALSE(app.ProcessDeferredMessages(true));
  EXPECT_TRUE(app.mClosing);
  EXPECT_TRUE(app.mShutdown);
}

// Alt+Enter takes back only what it queued: a close before it stays.
TEST_F(WindowProc, AltEnterNeverLosesAQueuedClose) {
  Send(win::wm_keydown, 'A');
  // 1<<29 is the context bit that marks Alt as held. Alt+Enter is answered 0 and leaves only the
  // earlier keydown queued.
  EXPECT_EQ(0, Send(win::wm_syskeydown, win::vk_return, 1 << 29));
  EXPECT_EQ(std::vector<uint32_t>{win::wm_keydown}, Queued());
  Send(win::wm_close);
  // The close queued after the first Alt+Enter stays behind the keydown.
  EXPECT_EQ(0, Send(win::wm_syskeydown, win::vk_return, 1 << 29));
  EXPECT_EQ((std::vector<uint32_t>{win::wm_keydown, win::wm_close}), Queued());
}

TEST_F(WindowProc, AltEnterAfterAFailedFullScreenIsAnOrdinarySystemKey) {
  app.mFullScreenFailed = true;
  EXPECT_EQ(0, Send(win::wm_syskeydown, win::vk_return, 1 << 29));
  // With full screen marked as failed, the system key is queued like any other.
  EXPECT_EQ(std::vector<uint32_t>{win::wm_syskeydown}, Queued());
}

TEST_F(WindowProc, AltF4PostsAClose) {
  Send(win::wm_syskeydown, win::vk_menu, 1 << 29);
  Send(win::wm_syskeydown, win::vk_f4, 1 << 29);
  win::Message msg;
  bool closePosted = false;
  // Drains every posted message, looking for a close among them.
  while (win::peek_message(&msg, nullptr, 0, 0, win::pm_remove))
    closePosted = closePosted || msg.message == win::wm_close;
  EXPECT_TRUE(closePosted);
}

TEST_F(WindowProc, CtrlAndAltAreTrackedAndTheHookMaySwallowKeys) {
  Send(win::wm_keydown, win::vk_control);
  Send(win::wm_syskeydown, win::vk_menu, 1 << 29);
  Send(win::wm_syskeydown, 'X', 1 << 29);
  // Ctrl is tracked from a plain keydown and Alt from a system keydown. The hook receives both
  // states.
  EXPECT_TRUE(app.mCtrlDown && app.mAltDown);
  EXPECT_TRUE(app.ctrlSeen && app.altSeen);
  Send(win::wm_keyup, win::vk_control);
  EXPECT_FALSE(app.mCtrlDown);
  app.swallowedKey = 'Q';
  app.mDeferredMessages.clear();
  // A key the hook reports as handled is answered 0 and never queued.
  EXPECT_EQ(0, Send(win::wm_keydown, 'Q'));
  EXPECT_TRUE(Queued().empty());
  // The hook saw all four keys, in order, including the modifiers themselves.
  EXPECT_EQ((std::vector<int>{win::vk_control, win::vk_menu, 'X', 'Q'}), app.keysSeen);
}

TEST_F(WindowProc, NothingIsQueuedDuringASystemPopup) {
  app.mInSystemPopup = true;
  Send(win::wm_keydown, 'A');
  Send(win::wm_close);
  // The close hook is not called either.
  EXPECT_TRUE(Queued().empty());
  EXPECT_EQ(0, app.closeRequests);
}

// Minimising mutes once for itself and once for the lost focus; restoring
// takes both back.
TEST_F(WindowProc, MinimisingAndFocusCountAutomaticMutes) {
  const struct {
    uint32_t message;
    win::WParam wparam;
    int muteCount;
    bool hasFocus;
  } steps[] = {
      {win::wm_size, win::size_minimized, 2, false},
      {win::wm_size, win::size_minimized, 2, false},
      {win::wm_size, win::size_restored, 0, true},
      {win::wm_activateapp, 0, 1, false},
      {win::wm_activateapp, 1, 0, true},
  };
  for (const auto& s : steps) {
    Send(s.message, s.wparam);
    // Each step processes the queue before checking, so the mutes and focus come from the
    // processed message.
    app.ProcessDeferredMessages(true);
    EXPECT_EQ(s.muteCount, app.mMuteCount) << s.message << " " << s.wparam;
    EXPECT_EQ(s.muteCount, app.mAutoMuteCount);
    EXPECT_EQ(s.hasFocus, app.mHasFocus);
  }
  // Focus is gained on the restore and the activation, and lost on the first minimise and the
  // deactivation.
  EXPECT_EQ(2, app.gotFocus);
  EXPECT_EQ(2, app.lostFocus);
  // With this off, minimising still loses focus but adds no mute.
  app.mMuteOnLostFocus = false;
  Send(win::wm_size, win::size_minimized);
  app.ProcessDeferredMessages(true);
  EXPECT_EQ(0, app.mMuteCount);
  EXPECT_EQ(3, app.lostFocus);
}

// Losing the activation while a web address opens means the browser came up.
TEST_F(WindowProc, DeactivationConfirmsAPendingAddress) {
  platform::headless::script_shell_answer(42);
  // The shell's answer is scripted before opening, and the true argument leaves the address marked
  // as pending.
  ASSERT_TRUE(app.OpenURL("https://example.org/", true));
  Send(win::wm_activateapp, 0);
  app.ProcessDeferredMessages(true);
  // Deactivation while the address is pending clears the pending mark and shuts the application
  // down.
  EXPECT_FALSE(app.mIsOpeningURL);
  EXPECT_TRUE(app.mShutdown);
}

TEST_F(WindowProc, OneMessagePerCall) {
  Send(win::wm_keydown, 'A');
  Send(win::wm_keyup, 'A');
  // Two key messages are queued. The first call processes the keydown and returns true while the
  // keyup is still queued. Once the queue is empty, calls return false.
  EXPECT_TRUE(app.ProcessDeferredMessages(true));
  EXPECT_FALSE(app.ProcessDeferredMessages(true));
  EXPECT_FALSE(app.ProcessDeferredMessages(true));
}

} // namespace
