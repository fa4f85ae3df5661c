// Window classes, windows and their procedures, placement on the desktop,
// and the queue: timers, posting from threads, broadcasts, the end of the
// session.
#include "platform/WindowTestSupport.h"
#include "platform/desktop.h"
#include "platform/headless/desktop_control.h"
#include "platform/headless/message_box_script.h"
#include "platform/headless/window_control.h"
#include "platform/pump.h"
#include "platform/sync.h"
#include "platform/time.h"
#include "platform/window.h"

#include <csignal>
#include <thread>

namespace {

using namespace windowtest;
namespace ph = platform::headless;

using Windows = HeadlessWindows;

// A class using recording_proc, so every message to its windows lands in heard(). The default
// style 0 means no double clicks.
pw::WindowClass recording_class(const char* name, unsigned style = 0) {
  pw::WindowClass c;
  c.name = name;
  c.style = style;
  c.procedure = recording_proc;
  return c;
}

// Class names compare without regard to case, both when registering and when create_window looks
// them up. register_class returns 0 for a duplicate, an empty name or a null procedure.
TEST_F(Windows, ClassesAreRegisteredOncePerNameWhateverItsCase) {
  EXPECT_NE(pw::register_class(recording_class("MainWindow", pw::cs_dblclks)), 0);
  EXPECT_EQ(pw::register_class(recording_class("MAINWINDOW")), 0);
  EXPECT_NE(pw::register_class(recording_class("InvisWindow")), 0);
  pw::WindowClass nameless = recording_class("");
  EXPECT_EQ(pw::register_class(nameless), 0);
  pw::WindowClass no_procedure = recording_class("Other");
  no_procedure.procedure = nullptr;
  EXPECT_EQ(pw::register_class(no_procedure), 0);

  EXPECT_EQ(pw::create_window(0, "Unknown", "", 0, 0, 0, 10, 10), nullptr);
  // The class is found through a differently-cased name, and a window of zero size is still made.
  const pw::Handle w = pw::create_window(0, "invisWINDOW", "", 0, 0, 0, 0, 0);
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(pw::unregister_class("InvisWindow")) << "a window of it still exists";
  pw::destroy_window(w);
  EXPECT_TRUE(pw::unregister_class("InvisWindow"));
}

// wm_create and wm_destroy go straight to the procedure, so heard() holds them without a pump.
TEST_F(Windows, MakingAndDestroyingAWindowAreAnnouncedToIt) {
  pw::register_class(recording_class("Main"));
  const pw::Handle w = pw::create_window(0, "Main", "Title", pw::ws_popup, 10, 20, 300, 200);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(heard(), (std::vector<Heard>{{w, pw::wm_create, 0, 0}}));
  EXPECT_TRUE(pw::is_window(w));
  // There is no ws_visible and no show_window yet, so the window is not visible.
  EXPECT_FALSE(pw::is_visible(w));
  EXPECT_EQ(pw::window_text(w), "Title");
  heard().clear();
  EXPECT_TRUE(pw::destroy_window(w));
  EXPECT_EQ(heard(), (std::vector<Heard>{{w, pw::wm_destroy, 0, 0}}));
  EXPECT_FALSE(pw::is_window(w));
  // A destroyed handle fails for every later call: a second destroy and a post both return false.
  EXPECT_FALSE(pw::destroy_window(w));
  EXPECT_FALSE(pw::post_message(w, pw::wm_user, 0, 0));
}

// Returning -1 from wm_create makes create_window give back nullptr.
pw::LResult refuse_creation(pw::Handle w, std::uint32_t m, pw::WParam wp, pw::LParam lp) {
  return m == pw::wm_create ? -1 : pw::def_window_proc(w, m, wp, lp);
}

TEST_F(Windows, AWindowThatRefusesItsCreationIsNotMade) {
  pw::WindowClass c = recording_class("Refusing");
  c.procedure = refuse_creation;
  pw::register_class(c);
  EXPECT_EQ(pw::create_window(0, "Refusing", "", 0, 0, 0, 10, 10), nullptr);
}

// made starts non-null, so nullptr shows that create_window ran and refused on a thread other than
// the main one. peek_message finds nothing on that thread.
TEST_F(Windows, WindowsAreMadeOnTheMainThreadOnly) {
  pw::register_class(recording_class("Main"));
  pw::Handle made = reinterpret_cast<pw::Handle>(1);
  pw::Message msg;
  bool peeked = true;
  std::thread([&] {
    made = pw::create_window(0, "Main", "", 0, 0, 0, 10, 10);
    peeked = pw::peek_message(&msg, nullptr, 0, 0, pw::pm_remove);
  }).join();
  EXPECT_EQ(made, nullptr);
  EXPECT_FALSE(peeked);
  EXPECT_TRUE(platform::is_main_thread());
}

// With caption, system menu and minimise box, the frame is 3 pixels left, right and bottom and 29
// on top. So an 806x632 outer size gives an 800x600 client, with its origin at (64+3, 64+29) =
// (67, 93).
TEST_F(Windows, PlacementAnnouncesMovesAndSizesOfTheClientArea) {
  pw::register_class(recording_class("Main"));
  const std::uint32_t style = pw::ws_popup | pw::ws_caption | pw::ws_sysmenu | pw::ws_minimizebox;
  const pw::Handle w = pw::create_window(0, "Main", "", style, 64, 64, 806, 632);
  heard().clear();

  pw::Rect client;
  ASSERT_TRUE(pw::client_rect(w, &client));
  EXPECT_EQ(client, (pw::Rect{0, 0, 800, 600}));
  pw::Point origin{0, 0};
  ASSERT_TRUE(pw::client_to_screen(w, &origin));
  EXPECT_EQ(origin, (pw::Point{67, 93}));

  // A pure move sends only wm_move, carrying the new client origin (109+3, 51+29) = (112, 80), and
  // no wm_size.
  EXPECT_TRUE(pw::set_window_pos(w, nullptr, 109, 51, 0, 0, pw::swp_nosize | pw::swp_nozorder));
  EXPECT_EQ(heard(), (std::vector<Heard>{{w, pw::wm_move, 0, pw::pack_point(112, 80)}}));
  heard().clear();
  // Same position with a new size sends only wm_size: a client of 406-6 by 332-32, which is
  // 400x300.
  EXPECT_TRUE(pw::move_window(w, 109, 51, 406, 332));
  EXPECT_EQ(heard(),
            (std::vector<Heard>{{w, pw::wm_size, pw::size_restored, pw::pack_point(400, 300)}}));
  heard().clear();
  EXPECT_TRUE(pw::move_window(w, 109, 51, 406, 332));
  EXPECT_TRUE(heard().empty()) << "nothing changed, nothing said";

  pw::Rect outer;
  ASSERT_TRUE(pw::window_rect(w, &outer));
  // The outer right and bottom are 109+406 and 51+332.
  EXPECT_EQ(outer, (pw::Rect{109, 51, 515, 383}));
  pw::Placement placement;
  ASSERT_TRUE(pw::window_placement(w, &placement));
  // The window was never shown, so its placement records sw_hide, and the normal position equals
  // the outer rect.
  EXPECT_EQ(placement.show_command, pw::sw_hide);
  EXPECT_EQ(placement.normal_position, outer);
}

// show_window sends wm_size straight away, minimised with lparam 0.
TEST_F(Windows, MinimisingAndRestoringSendTheSizeWithTheMinimisedFlag) {
  const pw::Handle w = make_window(100, 50, 200, 150);
  pw::show_window(w, pw::sw_minimize);
  EXPECT_EQ(heard(), (std::vector<Heard>{{w, pw::wm_size, pw::size_minimized, 0}}));
  pw::Placement p;
  pw::window_placement(w, &p);
  EXPECT_EQ(p.show_command, pw::sw_showminimized);
  EXPECT_TRUE(pw::is_minimized(w));
  heard().clear();
  EXPECT_TRUE(pw::show_window(w, pw::sw_restore));
  EXPECT_EQ(heard(),
            (std::vector<Heard>{{w, pw::wm_size, pw::size_restored, pw::pack_point(200, 150)}}));
  pw::window_placement(w, &p);
  EXPECT_EQ(p.show_command, pw::sw_shownormal);

  // The user doing the same: the messages come through the queue.
  ph::minimize_by_user(w, true);
  ph::minimize_by_user(w, true);
  ph::minimize_by_user(w, false);
  const std::vector<Heard> got = pump();
  const std::vector<Heard> sizes = {{w, pw::wm_size, pw::size_minimized, 0},
                                    {w, pw::wm_size, pw::size_restored, pw::pack_point(200, 150)},
                                    {w, pw::wm_paint, 0, 0}};
  EXPECT_EQ(got, sizes);
}

// Full-screen width equals the work area's width, and full-screen height is the work area's height
// less 26: 600-26 = 574, 596-26 = 570, and (768-40)-26 = 702.
TEST_F(Windows, TheDesktopGivesTheWorkAreaAndTheFullScreenClientSize) {
  struct Case {
    int width, height;
    bool set_area;
    pw::Rect area;
    int full_width, full_height;
  };
  const Case cases[] = {
      {800, 600, false, {}, 800, 574},
      {800, 600, true, {0, 0, 800, 596}, 800, 570},
      {1024, 768, true, {0, 40, 1024, 768}, 1024, 702},
  };
  for (const Case& c : cases) {
    ph::reset_desktop_mode();
    ph::set_desktop_mode(platform::desktop::mode_xrgb8888(c.width, c.height, 60));
    if (c.set_area) ph::set_work_area(c.area);
    // With no work area set, the whole mode counts as the work area.
    const pw::Rect expected = c.set_area ? c.area : pw::Rect{0, 0, c.width, c.height};
    EXPECT_EQ(platform::desktop::work_area(), expected);
    EXPECT_EQ(platform::desktop::full_screen_width(), c.full_width);
    EXPECT_EQ(platform::desktop::full_screen_height(), c.full_height);
    pw::Rect d;
    // The desktop window covers the whole mode whatever the work area.
    ASSERT_TRUE(pw::window_rect(pw::desktop_window(), &d));
    EXPECT_EQ(d, (pw::Rect{0, 0, c.width, c.height}));
  }
  pw::Rect r{0, 0, 800, 600};
  // A captioned frame adds 3 on each side and 29 above; a bare popup adds nothing.
  pw::adjust_window_rect(&r, pw::ws_popup | pw::ws_caption | pw::ws_sysmenu, false);
  EXPECT_EQ(r, (pw::Rect{-3, -29, 803, 603}));
  pw::Rect popup{0, 0, 800, 600};
  pw::adjust_window_rect(&popup, pw::ws_popup | pw::ws_visible, false);
  EXPECT_EQ(popup, (pw::Rect{0, 0, 800, 600}));
}

// Each window from make_window goes on top of the earlier ones. set_foreground_window brings low
// above high, and a hidden window is passed over.
TEST_F(Windows, TheWindowUnderAPointIsTheTopmostShownOne) {
  const pw::Handle low = make_window(0, 0, 300, 300, true, "Low");
  const pw::Handle high = make_window(100, 100, 300, 300, true, "High");
  EXPECT_EQ(pw::window_from_point({50, 50}), low);
  EXPECT_EQ(pw::window_from_point({150, 150}), high);
  EXPECT_EQ(pw::window_from_point({500, 500}), nullptr);
  pw::set_foreground_window(low);
  EXPECT_EQ(pw::window_from_point({150, 150}), low);
  pw::show_window(low, pw::sw_hide);
  EXPECT_EQ(pw::window_from_point({150, 150}), high);
}

// The client origin is (103, 129), so y 110 is on the caption: the window is found there but hears
// no mouse message. (150, 140) is client (47, 11).
TEST_F(Windows, TheCaptionIsNoPlaceForMouseMessages) {
  pw::register_class(recording_class("Main"));
  const pw::Handle w =
      pw::create_window(0, "Main", "", pw::ws_popup | pw::ws_caption, 100, 100, 206, 182);
  pw::show_window(w, pw::sw_show);
  pump();
  ph::move_pointer(150, 110); // on the caption
  EXPECT_TRUE(pump().empty());
  EXPECT_EQ(pw::window_from_point({150, 110}), w);
  ph::move_pointer(150, 140);
  EXPECT_EQ(pump(), (std::vector<Heard>{{w, pw::wm_mousemove, 0, pw::pack_point(47, 11)}}));
}

// The procedure that subclass_proc replaced and forwards to.
pw::WindowProc g_previous = nullptr;
// Counts calls to subclass_proc, showing it is no longer called once the old procedure is back.
int g_subclassed = 0;

// Swallows wm_close with wparam 0 and passes everything else, including wm_close with 1, to the
// previous procedure.
pw::LResult subclass_proc(pw::Handle w, std::uint32_t m, pw::WParam wp, pw::LParam lp) {
  ++g_subclassed;
  if (m == pw::wm_close && wp == 0) return 0; // swallowed
  return pw::call_window_proc(g_previous, w, m, wp, lp);
}

TEST_F(Windows, AReplacedProcedureSeesEverythingAndPassesOnWhatItChooses) {
  const pw::Handle w = make_window();
  // gwlp_userdata starts at 0, and set_window_long_ptr returns the value it replaces.
  EXPECT_EQ(pw::window_long_ptr(w, pw::gwlp_userdata), 0);
  int app = 0;
  EXPECT_EQ(pw::set_window_long_ptr(w, pw::gwlp_userdata, reinterpret_cast<std::intptr_t>(&app)),
            0);
  EXPECT_EQ(pw::window_long_ptr(w, pw::gwlp_userdata), reinterpret_cast<std::intptr_t>(&app));

  g_subclassed = 0;
  // Setting gwlp_wndproc returns the procedure it replaces, which is recording_proc.
  g_previous = reinterpret_cast<pw::WindowProc>(
      pw::set_window_long_ptr(w, pw::gwlp_wndproc, reinterpret_cast<std::intptr_t>(subclass_proc)));
  EXPECT_EQ(g_previous, recording_proc);
  pw::post_message(w, pw::wm_close, 0, 0);
  pw::post_message(w, pw::wm_close, 1, 0);
  // Both closes reach subclass_proc, hence the count of 2, but only the one with wparam 1 is
  // passed on and heard.
  EXPECT_EQ(pump(), (std::vector<Heard>{{w, pw::wm_close, 1, 0}}));
  EXPECT_EQ(g_subclassed, 2);
  // With recording_proc back, wm_close 0 is heard and the counter stays at 2.
  pw::set_window_long_ptr(w, pw::gwlp_wndproc, reinterpret_cast<std::intptr_t>(g_previous));
  pw::post_message(w, pw::wm_close, 0, 0);
  EXPECT_EQ(pump(), (std::vector<Heard>{{w, pw::wm_close, 0, 0}}));
  EXPECT_EQ(g_subclassed, 2);
}

// A timer that fell due many times while the pump did not run still leaves one wm_timer.
TEST_F(Windows, ATimerLeavesOneMessageHoweverLongThePumpWaited) {
  const pw::Handle w = make_window();
  ASSERT_TRUE(pw::set_timer(w, 100, 10));
  EXPECT_TRUE(pump().empty());
  advance_ms(10);
  EXPECT_EQ(pump(), (std::vector<Heard>{{w, pw::wm_timer, 100, 0}}));
  // 1000 ms covers a hundred periods, yet only one message results.
  advance_ms(1000);
  EXPECT_EQ(pump(), (std::vector<Heard>{{w, pw::wm_timer, 100, 0}}));
  advance_ms(9);
  EXPECT_TRUE(pump().empty());
  advance_ms(1);
  // Input waiting goes first.
  ph::press_key('A', "a");
  // Key packing 1 matches the plain-down value used by the input tests.
  const std::vector<Heard> order = {
      {w, pw::wm_keydown, 'A', 1}, {w, pw::wm_char, 'a', 1}, {w, pw::wm_timer, 100, 0}};
  EXPECT_EQ(pump(), order);
  ASSERT_TRUE(pw::kill_timer(w, 100));
  // A second kill of the same id fails, and after the kill no wm_timer comes however long the
  // clock runs.
  EXPECT_FALSE(pw::kill_timer(w, 100));
  advance_ms(100);
  EXPECT_TRUE(pump().empty());
}

// With nothing queued, get_message moves the virtual clock forward to the timer's due time, 250
// ms, and returns the timer message.
TEST_F(Windows, GettingAMessageWaitsForTheNextTimerOnTheVirtualClock) {
  const pw::Handle w = make_window();
  pw::set_timer(w, 7, 250);
  const std::uint32_t start = platform::time::tick_count();
  pw::Message msg;
  ASSERT_EQ(pw::get_message(&msg, nullptr, 0, 0), 1);
  EXPECT_EQ(msg.message, pw::wm_timer);
  EXPECT_EQ(msg.wparam, 7u);
  EXPECT_EQ(platform::time::tick_count() - start, 250u);

  // Exit code 3 comes back as the wparam of wm_quit, and get_message then returns 0.
  pw::post_quit_message(3);
  pw::post_message(w, pw::wm_user, 1, 2);
  ASSERT_EQ(pw::get_message(&msg, nullptr, 0, 0), 1);
  EXPECT_EQ(msg.message, pw::wm_user) << "the quit request waits for what was posted";
  ASSERT_EQ(pw::get_message(&msg, nullptr, 0, 0), 0);
  EXPECT_EQ(msg.message, pw::wm_quit);
  EXPECT_EQ(msg.wparam, 3u);
}

// peek_message filters by window and by an inclusive message range; pm_noremove leaves the message
// waiting.
TEST_F(Windows, PeekingCanFilterAndLeaveMessagesWaiting) {
  const pw::Handle a = make_window(0, 0, 10, 10, true, "A");
  const pw::Handle b = make_window(20, 0, 10, 10, true, "B");
  pw::post_message(a, pw::wm_user, 1, 0);
  pw::post_message(b, pw::wm_user + 5, 2, 0);
  pw::Message msg;
  ASSERT_TRUE(pw::peek_message(&msg, b, 0, 0, pw::pm_noremove));
  EXPECT_EQ(msg.wparam, 2u);
  // wm_user+5 falls in the range and is removed, while a's wm_user does not.
  ASSERT_TRUE(pw::peek_message(&msg, nullptr, pw::wm_user + 1, pw::wm_user + 9, pw::pm_remove));
  EXPECT_EQ(msg.wparam, 2u);
  EXPECT_FALSE(pw::peek_message(&msg, b, 0, 0, pw::pm_remove));
  ASSERT_TRUE(pw::peek_message(&msg, nullptr, 0, 0, pw::pm_remove));
  EXPECT_EQ(msg.window, a);
}

// Threads post concurrently, so the interleaving is arbitrary. The test only checks that no
// message is lost and that each thread's sequence stays in order.
TEST_F(Windows, MessagesPostedFromManyThreadsAllArriveInEachThreadsOrder) {
  const pw::Handle w = make_window();
  constexpr int threads = 4;
  constexpr int each = 250;
  std::vector<std::thread> posters;
  for (int t = 0; t < threads; ++t) {
    posters.emplace_back([w, t] {
      for (int i = 0; i < each; ++i) pw::post_message(w, pw::wm_user + t, pw::WParam(i), 0);
    });
  }
  for (std::thread& t : posters) t.join();
  const std::vector<Heard> got = pump();
  ASSERT_EQ(got.size(), std::size_t(threads * each));
  int next[threads] = {};
  for (const Heard& h : got) {
    // The message number identifies the thread, and the wparam is that thread's running count.
    const int t = int(h.message - pw::wm_user);
    ASSERT_GE(t, 0);
    ASSERT_LT(t, threads);
    EXPECT_EQ(h.wparam, pw::WParam(next[t]++));
  }
}

// Registered numbers lie in 0xC000..0xFFFF, ignore case, and depend on the name, not on
// registration order: after reset_windows, reversing the order gives the same numbers. An empty
// name gives 0.
TEST_F(Windows, ANameGivesTheSameMessageNumberInAnyOrderAndCase) {
  const std::uint32_t notify = pw::register_window_message("NotifyGorvath");
  const std::uint32_t other = pw::register_window_message("TaskbarCreated");
  EXPECT_GE(notify, 0xC000u);
  EXPECT_LE(notify, 0xFFFFu);
  EXPECT_NE(notify, other);
  EXPECT_EQ(pw::register_window_message("notifygorvath"), notify);
  ph::reset_windows();
  // A fresh process registering in another order.
  EXPECT_EQ(pw::register_window_message("TaskbarCreated"), other);
  EXPECT_EQ(pw::register_window_message("NotifyGorvath"), notify);
  EXPECT_EQ(pw::register_window_message(""), 0u);
}

// The registered messages that were handed to the forwarder.
std::vector<std::uint32_t> g_forwarded;
void forward(std::uint32_t m, pw::WParam, pw::LParam) { g_forwarded.push_back(m); }
int g_hook_runs = 0;
// Counts how many times the hook ran.
void count_hook() { ++g_hook_runs; }

// A broadcast reaches every top-level window, and only the registered message also goes to the
// forwarder, once. A local broadcast from another thread reaches the windows but not the
// forwarder, so each window hears notify twice.
TEST_F(Windows, BroadcastsReachEveryTopLevelWindowAndRegisteredOnesTheOtherProcesses) {
  const pw::Handle a = make_window(0, 0, 10, 10, true, "A");
  const pw::Handle b = make_window(20, 0, 10, 10, true, "B");
  const std::uint32_t notify = pw::register_window_message("NotifyGorvath");
  g_forwarded.clear();
  platform::pump::set_broadcast_forwarder(forward);
  pw::post_message(pw::hwnd_broadcast, notify, 0, 0);
  pw::post_message(pw::hwnd_broadcast, pw::wm_user, 0, 0);
  std::thread([notify] { platform::pump::post_broadcast_locally(notify, 0, 0); }).join();
  std::vector<Heard> got = pump();
  // Sorted because the order across windows and posts is not checked.
  std::sort(got.begin(), got.end(), [](const Heard& x, const Heard& y) {
    return x.message != y.message ? x.message < y.message : x.window < y.window;
  });
  const std::vector<Heard> both = {{a, pw::wm_user, 0, 0}, {b, pw::wm_user, 0, 0},
                                   {a, notify, 0, 0},      {a, notify, 0, 0},
                                   {b, notify, 0, 0},      {b, notify, 0, 0}};
  EXPECT_EQ(got, both);
  EXPECT_EQ(g_forwarded, std::vector<std::uint32_t>{notify});
  // Clears the forwarder so later tests don't inherit it.
  platform::pump::set_broadcast_forwarder(nullptr);
}

// Adding the same hook twice still runs it once per pump call, even when that call handles two
// messages. After remove_hook it no longer runs.
TEST_F(Windows, HooksRunOnceAtTheEndOfEveryPass) {
  const pw::Handle w = make_window();
  g_hook_runs = 0;
  platform::pump::add_hook(count_hook);
  platform::pump::add_hook(count_hook);
  pw::post_message(w, pw::wm_user, 0, 0);
  pw::post_message(w, pw::wm_user, 0, 0);
  pump();
  EXPECT_EQ(g_hook_runs, 1);
  pump();
  EXPECT_EQ(g_hook_runs, 2);
  platform::pump::remove_hook(count_hook);
  pump();
  EXPECT_EQ(g_hook_runs, 2);
}

// A termination, a hang-up and Ctrl+C in a terminal alike. Each is raised once:
// a second one ends the process.
TEST_F(Windows, TheEndOfTheSessionReachesEveryTopLevelWindow) {
  const pw::Handle w = make_window();
  EXPECT_TRUE(pump().empty()); // the queue's first look catches the signals
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(signal);
    struct sigaction caught {};
    // Reads the current handler without changing it, so it can be put back afterwards.
    ASSERT_EQ(::sigaction(signal, nullptr, &caught), 0);
    ASSERT_NE(caught.sa_handler, SIG_DFL) << "a signal not caught would end the test process";
    ASSERT_EQ(std::raise(signal), 0);
    // The signal becomes one wm_endsession with wparam 1 on the next pump, and nothing on the pump
    // after.
    EXPECT_EQ(pump(), (std::vector<Heard>{{w, pw::wm_endsession, 1, 0}}));
    EXPECT_TRUE(pump().empty());
    // Caught once only, a second ending the process at once: caught again for
    // whatever runs next in this process.
    ::sigaction(signal, &caught, nullptr);
  }
}

// Two exposures give one wm_paint, and it comes after the posted message even though both were
// queued first.
TEST_F(Windows, PaintRequestsComeAfterInputAndOnceForManyExposures) {
  const pw::Handle w = make_window();
  ph::expose(w);
  ph::expose(w);
  pw::post_message(w, pw::wm_user, 0, 0);
  EXPECT_EQ(pump(), (std::vector<Heard>{{w, pw::wm_user, 0, 0}, {w, pw::wm_paint, 0, 0}}));
  EXPECT_TRUE(pump().empty());
}

TEST_F(Windows, IconsOfNoSizeOrTooLargeAreRefused) {
  // One buffer large enough for the biggest case, 257x257.
  std::vector<std::uint32_t> pixels(257 * 257, 0xFF00FF00u);
  struct Case {
    int w, h;
    bool made;
  };
  // Sizes from 1 to 256 on each side are accepted; zero, negative or 257 on either side are
  // refused.
  const Case cases[] = {{32, 32, true}, {16, 16, true}, {256, 256, true}, {0, 32, false},
                        {32, 0, false}, {-1, 5, false}, {257, 16, false}, {16, 257, false}};
  for (const Case& c : cases) {
    pw::Icon icon = pw::create_icon(c.w, c.h, pixels.data());
    EXPECT_EQ(icon != nullptr, c.made) << c.w << "x" << c.h;
    if (icon) {
      EXPECT_TRUE(pw::destroy_icon(icon));
    }
  }
  // Null pixels are refused as well.
  EXPECT_EQ(pw::create_icon(16, 16, nullptr), nullptr);

  const pw::Handle w = make_window();
  pw::Icon icon = pw::create_icon(32, 32, pixels.data());
  // set_class_long_ptr returns the previous class icon, none here. While the class holds the icon
  // destroy_icon fails, and it succeeds once the icon is taken off.
  EXPECT_EQ(pw::set_class_long_ptr(w, pw::gclp_hicon, reinterpret_cast<std::intptr_t>(icon)), 0);
  EXPECT_FALSE(pw::destroy_icon(icon)) << "the class shows it";
  pw::set_class_long_ptr(w, pw::gclp_hicon, 0);
  EXPECT_TRUE(pw::destroy_icon(icon));
}

// active_popup gives the owner for a message box: none when there are no windows, and none on any
// thread other than the main one.
TEST_F(Windows, ABoxBelongsToTheActiveWindowOnTheMainThreadOnly) {
  EXPECT_EQ(pw::active_popup(), nullptr);
  const pw::Handle w = make_window();
  EXPECT_EQ(pw::active_popup(), w);
  pw::Handle elsewhere = w;
  std::thread([&] { elsewhere = pw::active_popup(); }).join();
  EXPECT_EQ(elsewhere, nullptr);

  ph::clear_message_box_log();
  // The box's owner is recorded in the message box log.
  pw::message_box(pw::active_popup(), "text", "Hey", pw::mb_ok);
  ASSERT_EQ(ph::message_box_log().size(), 1u);
  EXPECT_EQ(ph::message_box_log()[0].owner, w);
  ph::clear_message_box_log();

  // Without the keyboard the shown window still takes the box: one over
  // nothing would open below it when it is kept on top.
  ph::take_focus(w);
  pump();
  // The window lost activation but is still shown, so it remains the box's owner.
  EXPECT_EQ(pw::active_window(), nullptr);
  EXPECT_EQ(pw::active_popup(), w);
  pw::show_window(w, pw::sw_hide);
  EXPECT_EQ(pw::active_popup(), nullptr) << "a hidden window takes none";
}

} // namespace
