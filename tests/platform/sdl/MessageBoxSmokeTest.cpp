// Message boxes in a real window on a bare X display (no window manager, as
// xvfb-run starts it): a box opens on top, centred across the program's
// window, which lies centred on the display as the game's does; a hidden
// window takes no box with it; the box takes the keyboard, and keys typed
// while it is up never reach the program; a session asked to end closes it.
// What the display shows is read from the X server, and the box is closed
// from there as a window manager would. The session's end is asked for
// last: from then on no box is shown.
#include <gtest/gtest.h>

#include "platform/backend.h"
#include "platform/sdl/XDisplay.h"
#include "platform/sdl/box_watch.h"
#include "platform/window.h"
#include "support/WindowPump.h"

#include <chrono>
#include <csignal>
#include <cstdint>
#include <thread>
#include <vector>

#include <X11/Xlib.h>
#include <unistd.h>

namespace pw = platform::window;
using testsupport::PumpMessages;

namespace {

constexpr const char* k_class = "MessageBoxSmokeTest";
// Centred on the display (1024 x 768), away from its corner.
constexpr int k_width = 640, k_height = 480;
constexpr int k_left = (1024 - k_width) / 2, k_top = (768 - k_height) / 2;

struct Seen {
  bool shown = false;
  xdisplay::Box box;
};

// On a thread of its own while the box holds the main thread: waits for a
// window other than the program's on top, notes it and closes it.
Seen close_the_box(unsigned long program_window) {
  Seen seen;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    xdisplay::Box top;
    if (xdisplay::top_window(&top) && top.id != program_window) {
      seen.shown = true;
      seen.box = top;
      xdisplay::close_window(top.id);
      return seen;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return seen;
}

// Waits for a window other than the program's on top.
bool box_on_top(unsigned long program_window, xdisplay::Box* box) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (xdisplay::top_window(box) && box->id != program_window) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

bool takes_keyboard(unsigned long id) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (xdisplay::focus_window() == id) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

bool gone_from_top(unsigned long id) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    xdisplay::Box top;
    if (!xdisplay::top_window(&top) || top.id != id) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST(MessageBoxSmoke, ABoxOpensOverTheProgramsShownWindowCentredAcrossIt) {
  pw::WindowClass c;
  c.procedure = testsupport::PlainWindowProc;
  c.name = k_class;
  ASSERT_NE(pw::register_class(c), 0);
  const pw::Handle window = pw::create_window(0, k_class, "Gorvath", pw::ws_popup | pw::ws_visible,
                                              k_left, k_top, k_width, k_height);
  ASSERT_NE(window, nullptr);
  PumpMessages();
  const xdisplay::KeptConnection watching;
  xdisplay::Box program;
  ASSERT_TRUE(xdisplay::top_window(&program)) << "no window on the display (is DISPLAY set?)";
  ASSERT_EQ(program.x, k_left);
  ASSERT_EQ(program.width, k_width);

  const struct {
    const char* what;
    pw::Handle owner;
    bool hidden;
  } cases[] = {
      {"the window named", window, false},
      {"none named", nullptr, false},
      {"the window named, hidden", window, true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    if (k.hidden) pw::show_window(window, pw::sw_hide);
    PumpMessages();
    Seen seen;
    std::thread closer([&] { seen = close_the_box(program.id); });
    // Closed without a button, the box answers the button Escape stands for.
    EXPECT_EQ(pw::message_box(k.owner, "The saved game could not be loaded.", "Saved game",
                              pw::mb_ok | pw::mb_iconwarning),
              pw::idok);
    closer.join();
    ASSERT_TRUE(seen.shown);
    const xdisplay::Box& box = seen.box;
    // Each box is a client of its own, whose window the server takes away
    // after the box returns; the next may get the same id.
    ASSERT_TRUE(gone_from_top(box.id));
    if (k.hidden) {
      EXPECT_EQ(box.transient_for, 0u);
      continue;
    }
    EXPECT_NEAR(box.x + box.width / 2, k_left + k_width / 2, 2) << box.x << " " << box.width;
    EXPECT_GE(box.y, k_top);
    EXPECT_LE(box.y + box.height, k_top + k_height) << box.y << " " << box.height;
  }
  EXPECT_TRUE(pw::destroy_window(window));
}

// What the program's window heard, on the main thread.
std::vector<std::uint32_t> g_heard;

pw::LResult ListeningWindowProc(pw::Handle w, std::uint32_t m, pw::WParam wp, pw::LParam lp) {
  if (m == pw::wm_keydown || m == pw::wm_syskeydown || m == pw::wm_char || m == pw::wm_endsession)
    g_heard.push_back(m);
  return pw::def_window_proc(w, m, wp, lp);
}

struct ListeningWindow {
  explicit ListeningWindow(const char* class_name) {
    pw::WindowClass c;
    c.procedure = ListeningWindowProc;
    c.name = class_name;
    if (pw::register_class(c) == 0) ADD_FAILURE() << "no class " << class_name;
    handle = pw::create_window(0, class_name, "Gorvath", pw::ws_popup | pw::ws_visible, k_left,
                               k_top, k_width, k_height);
    PumpMessages();
    if (!xdisplay::top_window(&shown)) ADD_FAILURE() << "no window on the display";
    g_heard.clear();
  }
  ~ListeningWindow() { pw::destroy_window(handle); }
  pw::Handle handle = nullptr;
  xdisplay::Box shown;
};

bool heard(std::uint32_t message) {
  for (std::uint32_t m : g_heard)
    if (m == message) return true;
  return false;
}

TEST(MessageBoxSmoke, ABoxTakesTheKeyboardAndKeysTypedWhileItIsUpNeverReachTheProgram) {
  const xdisplay::KeptConnection watching;
  const ListeningWindow program("MessageBoxKeysSmokeTest");
  ASSERT_NE(program.handle, nullptr);
  const unsigned long had_keyboard = xdisplay::focus_window();

  bool shown = false, took_keyboard = false;
  std::thread typist([&] {
    xdisplay::Box box;
    shown = box_on_top(program.shown.id, &box);
    if (!shown) return;
    // Typed into the program's window, as before the box took the keyboard.
    xdisplay::press_enter(program.shown.id);
    took_keyboard = takes_keyboard(box.id);
    // Enter where the keyboard sends it answers OK; closed, the box says Cancel.
    if (took_keyboard)
      xdisplay::press_enter();
    else
      xdisplay::close_window(box.id);
  });
  EXPECT_EQ(pw::message_box(program.handle, "The saved game could not be loaded. Load another?",
                            "Saved game", pw::mb_okcancel | pw::mb_iconwarning),
            pw::idok);
  typist.join();
  ASSERT_TRUE(shown);
  EXPECT_TRUE(took_keyboard) << "the keyboard stayed with window " << xdisplay::focus_window();
  PumpMessages();
  EXPECT_FALSE(heard(pw::wm_keydown));
  EXPECT_FALSE(heard(pw::wm_char));
  // The keyboard is the program's again, and a key now reaches it.
  EXPECT_EQ(xdisplay::focus_window(), had_keyboard);
  g_heard.clear();
  xdisplay::press_enter();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!heard(pw::wm_keydown) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    PumpMessages();
  }
  EXPECT_TRUE(heard(pw::wm_keydown));
}

// SIGTERM while a box holds the main thread: the box closes by itself, and
// the program's windows hear that the session ends.
TEST(MessageBoxSmoke, ASessionAskedToEndClosesTheBoxAndReachesTheWindows) {
  const xdisplay::KeptConnection watching;
  const ListeningWindow program("MessageBoxEndSmokeTest");
  ASSERT_NE(program.handle, nullptr);

  bool shown = false, closed = false;
  std::thread asker([&] {
    xdisplay::Box box;
    shown = box_on_top(program.shown.id, &box);
    if (!shown) return;
    ::kill(::getpid(), SIGTERM);
    closed = gone_from_top(box.id);
    if (!closed) xdisplay::close_window(box.id);
  });
  EXPECT_EQ(pw::message_box(program.handle, "The players file is damaged.", "Players",
                            pw::mb_ok | pw::mb_iconwarning),
            pw::idok);
  asker.join();
  ASSERT_TRUE(shown);
  EXPECT_TRUE(closed);
  PumpMessages();
  EXPECT_TRUE(heard(pw::wm_endsession));
}

// A box that comes up after the signal, once the windows have heard of the
// end (one whose opening the signal overtook, or one asked for off the main
// thread while the main thread took its messages): closed all the same. The
// box here is a window of a connection of its own, as SDL's is.
TEST(MessageBoxSmoke, ABoxThatComesUpOnceTheWindowsHeardOfTheEndIsClosedToo) {
  const xdisplay::KeptConnection watching;
  const ListeningWindow program("MessageBoxLateSmokeTest");
  ASSERT_NE(program.handle, nullptr);
  struct sigaction caught {};
  ASSERT_EQ(::sigaction(SIGHUP, nullptr, &caught), 0);
  ASSERT_NE(caught.sa_handler, SIG_DFL) << "a signal not caught would end the test process";
  ASSERT_EQ(std::raise(SIGHUP), 0);
  ::sigaction(SIGHUP, &caught, nullptr);
  PumpMessages();
  ASSERT_TRUE(heard(pw::wm_endsession));

  const platform::sdl::BoxWatch watch("Saved game");
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  const Window box = XCreateSimpleWindow(d, DefaultRootWindow(d), k_left, k_top, 300, 100, 0, 0, 0);
  XStoreName(d, box, "Saved game");
  Atom delete_window = XInternAtom(d, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(d, box, &delete_window, 1);
  XMapWindow(d, box);
  XFlush(d);
  bool asked_to_close = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!asked_to_close && std::chrono::steady_clock::now() < deadline) {
    while (!asked_to_close && XPending(d) > 0) {
      XEvent e;
      XNextEvent(d, &e);
      asked_to_close = e.type == ClientMessage && e.xclient.window == box &&
                       Atom(e.xclient.data.l[0]) == delete_window;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  XDestroyWindow(d, box);
  XCloseDisplay(d);
  EXPECT_TRUE(asked_to_close);
}

} // namespace

int main(int argc, char** argv) {
  platform::set_backend(platform::Backend::sdl);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
