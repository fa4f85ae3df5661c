// Keyboard and mouse input injected as a user gives it reaches a headless
// window as the Win32-numbered messages, packed and ordered as a real
// system delivers them.
#include "platform/WindowTestSupport.h"
#include "platform/cursor.h"
#include "platform/desktop.h"
#include "platform/headless/window_control.h"
#include "platform/window.h"

#include <thread>

namespace {

using namespace windowtest;
namespace ph = platform::headless;
using pw::MouseButton;

using WindowInput = HeadlessWindows;

// Keystroke lparams use the Win32 packing: the low 16 bits hold the repeat count, here 1, and the
// scan code field stays zero. With no flag bit set, this value marks a first press.
constexpr pw::LParam down = 0x00000001;
// Bit 30 is set because the key was already down, as on every auto-repeated press.
constexpr pw::LParam repeat = 0x40000001;
// Bits 30 and 31 are set for the release of a key that was down. It is written as an unsigned
// literal because bit 31 does not fit a positive int.
constexpr pw::LParam up = pw::LParam(0xC0000001u);
// Bit 29 marks Alt held. AltGr, which counts as Ctrl+Alt, gets it too.
constexpr pw::LParam alt_down = 0x20000001;
// This is the release form with bit 29 as well, 0x20000000 added to up.
constexpr pw::LParam alt_up = pw::LParam(0xE0000001u);

// Each case injects keys into the window that has the keyboard and compares the full list the pump
// then hears. make_window has already given the new window the keyboard.
TEST_F(WindowInput, KeysArriveWithTheirCharactersAndPacking) {
  const pw::Handle w = make_window();
  struct Case {
    const char* name;
    void (*type)();
    // Every message expected, in order, including the wm_char that translate_message in pump
    // derives from a key down.
    std::vector<Heard> messages;
  };
  const Case cases[] = {
      {"Ctrl+C",
       [] {
         // The character is the letter's code minus 0x40, so 'C' (0x43) gives 3, sent between the
         // key down and the key up.
         ph::press_key(pw::vk_control);
         ph::press_key('C');
         ph::release_key('C');
         ph::release_key(pw::vk_control);
       },
       {{w, pw::wm_keydown, pw::vk_control, down},
        {w, pw::wm_keydown, 'C', down},
        {w, pw::wm_char, 3, down},
        {w, pw::wm_keyup, 'C', up},
        {w, pw::wm_keyup, pw::vk_control, up}}},
      {"Cyrillic Zhe on its key",
       [] {
         // The key's text arrives as one single-byte windows-1251 character, while the key
         // messages keep the virtual key in wparam.
         ph::press_key(pw::vk_oem_1, "\xD0\x96"); // "Ж" in UTF-8
         ph::release_key(pw::vk_oem_1);
       },
       {{w, pw::wm_keydown, pw::vk_oem_1, down},
        {w, pw::wm_char, 0xC6, down},
        {w, pw::wm_keyup, pw::vk_oem_1, up}}},
      {"Alt+X",
       [] {
         // With Alt held, both keys come as system messages carrying the Alt bit, and the
         // character comes as wm_syschar. Alt released after another key comes as a plain wm_keyup
         // without the Alt bit.
         ph::press_key(pw::vk_menu);
         ph::press_key('X', "x");
         ph::release_key('X');
         ph::release_key(pw::vk_menu);
       },
       {{w, pw::wm_syskeydown, pw::vk_menu, alt_down},
        {w, pw::wm_syskeydown, 'X', alt_down},
        {w, pw::wm_syschar, 'x', alt_down},
        {w, pw::wm_syskeyup, 'X', alt_up},
        {w, pw::wm_keyup, pw::vk_menu, up}}},
      {"Alt alone stays a system key",
       [] {
         // Pressed and released alone, Alt stays a system key through its release too, unlike in
         // the Alt+X case.
         ph::press_key(pw::vk_menu);
         ph::release_key(pw::vk_menu);
       },
       {{w, pw::wm_syskeydown, pw::vk_menu, alt_down}, {w, pw::wm_syskeyup, pw::vk_menu, alt_up}}},
      {"F10",
       [] {
         // F10 is a system key without Alt: wm_syskeydown and wm_syskeyup, but with the plain down
         // and up packing.
         ph::press_key(pw::vk_f10);
         ph::release_key(pw::vk_f10);
       },
       {{w, pw::wm_syskeydown, pw::vk_f10, down}, {w, pw::wm_syskeyup, pw::vk_f10, up}}},
      {"auto-repeat",
       [] {
         // Three presses with no release: the second and third carry the already-down bit, and
         // each character carries the same packing as its key.
         ph::press_key('A', "a");
         ph::press_key('A', "a");
         ph::press_key('A', "a");
         ph::release_key('A');
       },
       {{w, pw::wm_keydown, 'A', down},
        {w, pw::wm_char, 'a', down},
        {w, pw::wm_keydown, 'A', repeat},
        {w, pw::wm_char, 'a', repeat},
        {w, pw::wm_keydown, 'A', repeat},
        {w, pw::wm_char, 'a', repeat},
        {w, pw::wm_keyup, 'A', up}}},
      {"keys that type control characters",
       [] {
         // None of these keys is released; the focus cycle at the end of the loop clears them.
         // Backspace, Tab, Enter and Escape type 8, 9, 13 and 27.
         ph::press_key(pw::vk_back);
         ph::press_key(pw::vk_tab);
         ph::press_key(pw::vk_return);
         ph::press_key(pw::vk_escape);
       },
       {{w, pw::wm_keydown, pw::vk_back, down},
        {w, pw::wm_char, 8, down},
        {w, pw::wm_keydown, pw::vk_tab, down},
        {w, pw::wm_char, 9, down},
        {w, pw::wm_keydown, pw::vk_return, down},
        {w, pw::wm_char, 13, down},
        {w, pw::wm_keydown, pw::vk_escape, down},
        {w, pw::wm_char, 27, down}}},
      {"Ctrl+Tab still types a tab; Ctrl+1 types nothing",
       [] {
         // Tab still gives 9 under Ctrl, while '1' under Ctrl gives a key down but no character.
         // Tab and '1' stay held until the focus cycle clears them.
         ph::press_key(pw::vk_control);
         ph::press_key(pw::vk_tab);
         ph::press_key('1', "1");
         ph::release_key(pw::vk_control);
       },
       {{w, pw::wm_keydown, pw::vk_control, down},
        {w, pw::wm_keydown, pw::vk_tab, down},
        {w, pw::wm_char, 9, down},
        {w, pw::wm_keydown, '1', down},
        {w, pw::wm_keyup, pw::vk_control, up}}},
      {"AltGr counts as Ctrl+Alt and types its character",
       [] {
         // Injected as one record with AltGr set, the key down is a plain wm_keydown yet carries
         // the Alt bit. Its text '@' arrives as wm_char, not wm_syschar.
         pw::KeyRecord k;
         k.virtual_key = 'Q';
         k.mods.altgr = true;
         k.text = "@";
         ph::inject_key(k);
       },
       {{w, pw::wm_keydown, 'Q', alt_down}, {w, pw::wm_char, '@', alt_down}}},
      {"characters windows-1251 lacks, and broken UTF-8, are not typed",
       [] {
         // Three keys give three key downs, but only the text that has a windows-1251 byte yields
         // a wm_char, here 0x88. The other two texts produce no character.
         ph::press_key('Z', "\xE4\xB8\xAD"); // a Chinese character
         ph::press_key('Y', "\xFF");
         ph::press_key('E', "\xE2\x82\xAC"); // the euro sign has a byte
       },
       {{w, pw::wm_keydown, 'Z', down},
        {w, pw::wm_keydown, 'Y', down},
        {w, pw::wm_keydown, 'E', down},
        {w, pw::wm_char, 0x88, down}}},
      {"no key code above 254; its text still arrives",
       [] {
         // Code 0x1FF gets no key message at all, yet its text still comes as wm_char with lparam
         // 1, since no key down stands behind it. Code 0xFF with empty text gives nothing.
         pw::KeyRecord k;
         k.virtual_key = 0x1FF;
         k.text = "q";
         ph::inject_key(k);
         k.virtual_key = 0xFF;
         k.text = "";
         ph::inject_key(k);
       },
       {{w, pw::wm_char, 'q', 1}}},
      {"text from an input method",
       [] { ph::type_text("\xD1\x8F!"); },
       {{w, pw::wm_char, 0xFF, 1}, {w, pw::wm_char, '!', 1}}},
  };
  // All cases share one window; SCOPED_TRACE names the case so a failure shows which one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Runs the case's input; pump then translates and dispatches until the queue is empty.
    c.type();
    EXPECT_EQ(pump(), c.messages);
    // Whatever a case left held, the next starts from nothing held.
    ph::take_focus(w);
    // Taking the keyboard away and giving it back clears held keys. This pump drops the activation
    // messages that result, so they don't reach the next case.
    ph::give_focus(w);
    pump();
  }
}

// Alt+F4 gives the same key messages as Alt+X, plus a wm_close. recording_proc hands that wm_close
// to def_window_proc, yet the window still exists after the pump.
TEST_F(WindowInput, AltF4BecomesACloseRequestThatNeverDestroysTheWindow) {
  const pw::Handle w = make_window();
  ph::press_key(pw::vk_menu);
  ph::press_key(pw::vk_f4);
  ph::release_key(pw::vk_f4);
  ph::release_key(pw::vk_menu);
  const std::vector<Heard> expected = {
      {w, pw::wm_syskeydown, pw::vk_menu, alt_down},
      {w, pw::wm_syskeydown, pw::vk_f4, alt_down},
      {w, pw::wm_syskeyup, pw::vk_f4, alt_up},
      {w, pw::wm_keyup, pw::vk_menu, up},
      // Posted while the key was handled, so it comes after the input already waiting.
      {w, pw::wm_close, 0, 0},
  };
  EXPECT_EQ(pump(), expected);
  EXPECT_TRUE(pw::is_window(w));

  // F4 alone, and the user's close button, are no different from any other key / close.
  ph::press_key(pw::vk_f4);
  ph::close_by_user(w);
  // F4 alone is an ordinary key down, and close_by_user queues wm_close behind it.
  const std::vector<Heard> f4 = {{w, pw::wm_keydown, pw::vk_f4, down}, {w, pw::wm_close, 0, 0}};
  EXPECT_EQ(pump(), f4);
  EXPECT_TRUE(pw::is_window(w));
}

// Only the window with the keyboard hears keys. While no window holds it, keys are dropped rather
// than kept for later.
TEST_F(WindowInput, KeysGoToTheWindowWithTheKeyboardOnly) {
  const pw::Handle a = make_window(0, 0, 100, 100, true, "A");
  const pw::Handle b = make_window(200, 0, 100, 100, true, "B");
  // b was made last, so it has the keyboard.
  ph::press_key('K', "k");
  EXPECT_EQ(pump(),
            (std::vector<Heard>{{b, pw::wm_keydown, 'K', down}, {b, pw::wm_char, 'k', down}}));
  // b loses the keyboard and hears ncactivate and activate with 0, then activateapp. Releasing K
  // and pressing L after that produce no key message at all.
  ph::take_focus(b);
  ph::release_key('K');
  ph::press_key('L', "l");
  const std::vector<Heard> lost = {{b, pw::wm_ncactivate, 0, 0}, {b, pw::wm_activate, 0, 0}};
  const std::vector<Heard> got = pump();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(std::vector<Heard>(got.begin(), got.begin() + 2), lost);
  // Only the message and its wparam 0 are checked; the lparam of this one is left out.
  EXPECT_EQ(got[2].message, pw::wm_activateapp);
  EXPECT_EQ(got[2].wparam, 0u);

  // Giving a the keyboard brings activateapp with 1 first, then a's ncactivate and activate, then
  // the M key. The K released while no window had the keyboard never arrives.
  ph::give_focus(a);
  ph::press_key('M', "m");
  const std::vector<Heard> after = pump();
  ASSERT_EQ(after.size(), 5u);
  EXPECT_EQ(after[0].message, pw::wm_activateapp);
  EXPECT_EQ(after[0].wparam, 1u);
  EXPECT_EQ(after[1], (Heard{a, pw::wm_ncactivate, 1, 0}));
  EXPECT_EQ(after[2], (Heard{a, pw::wm_activate, pw::wa_active, 0}));
  EXPECT_EQ(after[3], (Heard{a, pw::wm_keydown, 'M', down}));
  EXPECT_EQ(after[4], (Heard{a, pw::wm_char, 'm', down}));
  EXPECT_EQ(pw::active_window(), a);
}

// Each case gives the class style, the button of the second press, the milliseconds between
// clicks, a horizontal pointer shift before the second press, and the message that press must
// produce.
struct ClickCase {
  const char* name;
  bool class_double_clicks;
  MouseButton second_button;
  std::uint32_t gap_ms;
  int dx;
  std::uint32_t second_down;
};

// A second press turns into a double click only if it comes within 500 ms inclusive, within 2
// pixels, with the same button, on a class with cs_dblclks. If any one condition fails, the press
// gives a plain down.
TEST_F(WindowInput, ASecondClickSoonAndNearIsADoubleClickForClassesThatAsk) {
  const ClickCase cases[] = {
      {"quick second click", true, MouseButton::left, 100, 0, pw::wm_lbuttondblclk},
      {"at the time limit", true, MouseButton::left, 500, 0, pw::wm_lbuttondblclk},
      {"too late", true, MouseButton::left, 501, 0, pw::wm_lbuttondown},
      {"within two pixels", true, MouseButton::left, 100, 2, pw::wm_lbuttondblclk},
      {"three pixels away", true, MouseButton::left, 100, 3, pw::wm_lbuttondown},
      {"class without double clicks", false, MouseButton::left, 100, 0, pw::wm_lbuttondown},
      {"other button", true, MouseButton::right, 100, 0, pw::wm_rbuttondown},
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh windows for each case, so no click from an earlier case can pair with this one.
    ph::reset_windows();
    const pw::Handle w = make_window(100, 50, 200, 150, c.class_double_clicks);
    // The client area starts at (100, 50), so (110, 60) is client (10, 10).
    ph::move_pointer(110, 60);
    ph::press_button(MouseButton::left);
    ph::release_button(MouseButton::left);
    // Drops the first click's messages, since only the second press is checked.
    pump();
    advance_ms(c.gap_ms);
    ph::move_pointer(110 + c.dx, 60);
    // The move is pumped away too, so the second press yields exactly one message.
    pump();
    ph::press_button(c.second_button);
    const std::vector<Heard> got = pump();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].window, w);
    EXPECT_EQ(got[0].message, c.second_down);
  }
}

// Four clicks 50 ms apart at one spot: the second becomes a double click, the third starts over as
// a plain down, and the fourth pairs with the third. The list opens with the move that put the
// pointer there.
TEST_F(WindowInput, ClicksGiveDownUpDoubleUpAndThenStartAgain) {
  const pw::Handle w = make_window(100, 50, 200, 150);
  ph::move_pointer(110, 60);
  const pw::LParam at = pw::pack_point(10, 10);
  for (int click = 0; click < 4; ++click) {
    ph::press_button(MouseButton::left);
    ph::release_button(MouseButton::left);
    advance_ms(50);
  }
  // Ups carry wparam 0 because the button is no longer held; downs and double clicks carry
  // mk_lbutton.
  const std::vector<Heard> expected = {
      {w, pw::wm_mousemove, 0, at}, {w, pw::wm_lbuttondown, pw::mk_lbutton, at},
      {w, pw::wm_lbuttonup, 0, at}, {w, pw::wm_lbuttondblclk, pw::mk_lbutton, at},
      {w, pw::wm_lbuttonup, 0, at}, {w, pw::wm_lbuttondown, pw::mk_lbutton, at},
      {w, pw::wm_lbuttonup, 0, at}, {w, pw::wm_lbuttondblclk, pw::mk_lbutton, at},
      {w, pw::wm_lbuttonup, 0, at},
  };
  EXPECT_EQ(pump(), expected);
}

// Held Shift and Ctrl, and every held button, go into each mouse message's wparam. The wheel turns
// by -240, two notches toward the user.
TEST_F(WindowInput, MouseMessagesCarryHeldButtonsAndKeysAndTheWheelItsNotches) {
  const pw::Handle w = make_window(100, 50, 200, 150);
  ph::press_key(pw::vk_shift);
  ph::press_key(pw::vk_control);
  ph::move_pointer(150, 100);
  ph::press_button(MouseButton::right);
  ph::press_button(MouseButton::middle);
  ph::turn_wheel(-2 * pw::wheel_delta);
  ph::release_button(MouseButton::right);
  // Shared by every mouse message below, since both keys stay held throughout.
  const pw::WParam keys = pw::mk_shift | pw::mk_control;
  // The pointer at (150, 100) minus the client origin (100, 50).
  const pw::LParam at = pw::pack_point(50, 50);
  const std::vector<Heard> expected = {
      {w, pw::wm_keydown, pw::vk_shift, down},
      {w, pw::wm_keydown, pw::vk_control, down},
      {w, pw::wm_mousemove, keys, at},
      {w, pw::wm_rbuttondown, keys | pw::mk_rbutton, at},
      {w, pw::wm_mbuttondown, keys | pw::mk_rbutton | pw::mk_mbutton, at},
      // The wheel: notches in the high word, the pointer on the desktop.
      {w, pw::wm_mousewheel, (pw::WParam(0xFF10) << 16) | keys | pw::mk_rbutton | pw::mk_mbutton,
       pw::pack_point(150, 100)},
      {w, pw::wm_rbuttonup, keys | pw::mk_mbutton, at},
  };
  EXPECT_EQ(pump(), expected);
  // 0xFF10 is -240 as a signed 16-bit value (0x10000 - 240 = 0xFF10), which wheel_delta_of reads
  // back from the high word.
  EXPECT_EQ(pw::wheel_delta_of(expected[5].wparam), -240);
}

// Three moves queued before the pump reach the window as one move to the last point, (130, 80),
// which is client (30, 30). The button down between them breaks the run, so the two later moves
// merge separately into (32, 30).
TEST_F(WindowInput, MovesWaitingTogetherMergeIntoTheLatest) {
  const pw::Handle w = make_window(100, 50, 200, 150);
  ph::move_pointer(110, 60);
  ph::move_pointer(120, 70);
  ph::move_pointer(130, 80);
  ph::press_button(MouseButton::left);
  ph::move_pointer(131, 80);
  ph::move_pointer(132, 80);
  const std::vector<Heard> expected = {
      {w, pw::wm_mousemove, 0, pw::pack_point(30, 30)},
      {w, pw::wm_lbuttondown, pw::mk_lbutton, pw::pack_point(30, 30)},
      {w, pw::wm_mousemove, pw::mk_lbutton, pw::pack_point(32, 30)},
  };
  EXPECT_EQ(pump(), expected);
}

// With hear_setcursor on, each mouse message is preceded by wm_setcursor. Its wparam is the window
// handle, and its lparam holds ht_client in the low word and the mouse message in the high word.
TEST_F(WindowInput, TheCursorIsAskedForBeforeEachMouseMessageUnlessCaptured) {
  const pw::Handle w = make_window(100, 50, 200, 150);
  hear_setcursor() = true;
  ph::move_pointer(110, 60);
  ph::press_button(MouseButton::left);
  const pw::WParam handle = pw::WParam(reinterpret_cast<std::uintptr_t>(w));
  const std::vector<Heard> expected = {
      {w, pw::wm_setcursor, handle, pw::LParam(pw::ht_client | (pw::wm_mousemove << 16))},
      {w, pw::wm_mousemove, 0, pw::pack_point(10, 10)},
      {w, pw::wm_setcursor, handle, pw::LParam(pw::ht_client | (pw::wm_lbuttondown << 16))},
      {w, pw::wm_lbuttondown, pw::mk_lbutton, pw::pack_point(10, 10)},
  };
  EXPECT_EQ(pump(), expected);
  // Once the window captures the mouse, moves come without wm_setcursor. mk_lbutton stays because
  // the button was never released.
  pw::set_capture(w);
  ph::move_pointer(111, 60);
  EXPECT_EQ(pump(),
            (std::vector<Heard>{{w, pw::wm_mousemove, pw::mk_lbutton, pw::pack_point(11, 10)}}));
}

// With the default hover time, hover fires 400 ms after the request, not at 399, and reports the
// pointer's client position.
TEST_F(WindowInput, HoverComesOnceAfterTheMouseRestsWithinFourPixels) {
  const pw::Handle w = make_window(100, 50, 200, 150);
  ph::move_pointer(110, 60);
  pump();
  ASSERT_TRUE(pw::track_mouse_event(pw::TrackMouse{pw::tme_hover, w, pw::hover_default}));
  advance_ms(399);
  EXPECT_TRUE(pump().empty());
  advance_ms(1);
  EXPECT_EQ(pump(), (std::vector<Heard>{{w, pw::wm_mousehover, 0, pw::pack_point(10, 10)}}));
  advance_ms(1000);
  EXPECT_TRUE(pump().empty()) << "one hover per request";

  // Small moves keep the rest going; a larger one starts it again.
  ASSERT_TRUE(pw::track_mouse_event(pw::TrackMouse{pw::tme_hover, w, pw::hover_default}));
  // A move of 2 on each axis after 200 ms keeps the count running. Hover comes 400 ms after the
  // request, at the new point (12, 8).
  advance_ms(200);
  ph::move_pointer(112, 58);
  pump();
  advance_ms(200);
  EXPECT_EQ(pump(), (std::vector<Heard>{{w, pw::wm_mousehover, 0, pw::pack_point(12, 8)}}));

  ASSERT_TRUE(pw::track_mouse_event(pw::TrackMouse{pw::tme_hover, w, pw::hover_default}));
  // A move of 3 pixels on x restarts the rest: nothing 200 ms after the move, then hover 400 ms
  // after it.
  advance_ms(200);
  ph::move_pointer(115, 58);
  pump();
  advance_ms(200);
  EXPECT_TRUE(pump().empty());
  advance_ms(200);
  EXPECT_EQ(pump(), (std::vector<Heard>{{w, pw::wm_mousehover, 0, pw::pack_point(15, 8)}}));

  // A hover time of the caller's own.
  ASSERT_TRUE(pw::track_mouse_event(pw::TrackMouse{pw::tme_hover, w, 50}));
  // For a 50 ms hover time, hover comes after exactly 50 ms.
  advance_ms(50);
  EXPECT_EQ(pump().size(), 1u);
}

// Leave tracking sends wm_mouseleave once when the pointer exits the client area, and that ends
// hover tracking along with it.
TEST_F(WindowInput, LeaveComesOnceWhenThePointerLeavesTheClientArea) {
  const pw::Handle w = make_window(100, 50, 200, 150);
  ph::move_pointer(110, 60);
  pump();
  ASSERT_TRUE(
      pw::track_mouse_event(pw::TrackMouse{pw::tme_hover | pw::tme_leave, w, pw::hover_default}));
  // (50, 20) lies left of and above the window's client area at (100, 50).
  ph::move_pointer(50, 20);
  EXPECT_EQ(pump(), (std::vector<Heard>{{w, pw::wm_mouseleave, 0, 0}}));
  advance_ms(1000);
  ph::move_pointer(40, 20);
  EXPECT_TRUE(pump().empty()) << "leave ends the tracking, hover with it";

  // Asked for while outside: at once.
  ASSERT_TRUE(pw::track_mouse_event(pw::TrackMouse{pw::tme_leave, w, pw::hover_default}));
  EXPECT_EQ(pump(), (std::vector<Heard>{{w, pw::wm_mouseleave, 0, 0}}));
  // Hover is not armed from outside.
  ASSERT_TRUE(pw::track_mouse_event(pw::TrackMouse{pw::tme_hover, w, pw::hover_default}));
  advance_ms(1000);
  EXPECT_TRUE(pump().empty());

  // The display telling us the pointer went to another program's window.
  ph::move_pointer(110, 60);
  pump();
  // pointer_left reports the pointer gone from this desktop. That counts as leaving even though
  // the last position was inside.
  ASSERT_TRUE(pw::track_mouse_event(pw::TrackMouse{pw::tme_leave, w, pw::hover_default}));
  ph::pointer_left();
  EXPECT_EQ(pump(), (std::vector<Heard>{{w, pw::wm_mouseleave, 0, 0}}));
}

TEST_F(WindowInput, TheCaptureKeepsTheMouseOutsideWithNegativeCoordinatesAndHoldsTheLeave) {
  const pw::Handle w = make_window(100, 50, 200, 150);
  ph::move_pointer(110, 60);
  ph::press_button(MouseButton::left);
  pump();
  // set_capture returns the window that held the capture before, none here.
  EXPECT_EQ(pw::set_capture(w), nullptr);
  ASSERT_TRUE(pw::track_mouse_event(pw::TrackMouse{pw::tme_leave, w, pw::hover_default}));
  // (90, 40) less the client origin (100, 50) is (-10, -10). Each coordinate is packed as a 16-bit
  // two's-complement word, 0xFFF6.
  ph::move_pointer(90, 40);
  ph::release_button(MouseButton::left);
  const pw::LParam outside = pw::pack_point(-10, -10);
  EXPECT_EQ(outside, pw::LParam(0xFFF6FFF6u));
  const std::vector<Heard> captured = {
      {w, pw::wm_mousemove, pw::mk_lbutton, outside},
      {w, pw::wm_lbuttonup, 0, outside},
  };
  EXPECT_EQ(pump(), captured);
  EXPECT_EQ(pw::low_word_signed(outside), -10);
  EXPECT_EQ(pw::high_word_signed(outside), -10);

  // Releasing the capture with the pointer still outside delivers the leave that the capture held
  // back.
  EXPECT_TRUE(pw::release_capture());
  EXPECT_EQ(pump(), (std::vector<Heard>{{w, pw::wm_mouseleave, 0, 0}}));
  ph::move_pointer(80, 40);
  EXPECT_TRUE(pump().empty()) << "without the capture nothing outside is heard";
}

// A user move to (-50, -20) announces that new client origin; the window keeps its 200x150 size.
TEST_F(WindowInput, AWindowHangingOffTheDesktopHearsThePartThePointerCanReach) {
  const pw::Handle w = make_window(100, 50, 200, 150);
  ph::move_window_by_user(w, -50, -20);
  EXPECT_EQ(pump(), (std::vector<Heard>{{w, pw::wm_move, 0, pw::pack_point(-50, -20)}}));
  pw::Rect r;
  ASSERT_TRUE(pw::window_rect(w, &r));
  EXPECT_EQ(r, (pw::Rect{-50, -20, 150, 130}));
  // The pointer stops at the desktop's edge.
  ph::move_pointer(-30, -30);
  // Asked to go to (-30, -30), the pointer stops at (0, 0). That is client (50, 20) of a window at
  // (-50, -20).
  EXPECT_EQ(pump(), (std::vector<Heard>{{w, pw::wm_mousemove, 0, pw::pack_point(50, 20)}}));
  pw::Point p;
  ASSERT_TRUE(platform::cursor::cursor_pos(&p));
  EXPECT_EQ(p, (pw::Point{0, 0}));
  ASSERT_TRUE(pw::screen_to_client(w, &p));
  EXPECT_EQ(p, (pw::Point{50, 20}));
}

// cursor_pos on another thread reports the position the pump last observed, not the latest
// injected move. It reads (0, 0) until the pump takes the move to (123, 77).
TEST_F(WindowInput, ThePointerReadFromAnotherThreadIsWhereThePumpLastSawIt) {
  make_window(100, 50, 200, 150);
  ph::move_pointer(123, 77);
  pw::Point before;
  std::thread([&] { platform::cursor::cursor_pos(&before); }).join();
  pump();
  pw::Point after;
  std::thread([&] { platform::cursor::cursor_pos(&after); }).join();
  EXPECT_EQ(before, (pw::Point{0, 0}));
  EXPECT_EQ(after, (pw::Point{123, 77}));
}

// set_cursor_pos changes what cursor_pos reads at once and queues a move for the window under the
// pointer: (150, 60) minus (100, 50) is (50, 10).
TEST_F(WindowInput, SettingThePointerMovesItOverTheWindows) {
  const pw::Handle w = make_window(100, 50, 200, 150);
  ASSERT_TRUE(platform::cursor::set_cursor_pos(150, 60));
  pw::Point p;
  platform::cursor::cursor_pos(&p);
  EXPECT_EQ(p, (pw::Point{150, 60}));
  EXPECT_EQ(pump(), (std::vector<Heard>{{w, pw::wm_mousemove, 0, pw::pack_point(50, 10)}}));
  // Out of range on both axes, the pointer is held to the last column and the top row.
  ASSERT_TRUE(platform::cursor::set_cursor_pos(5000, -5));
  platform::cursor::cursor_pos(&p);
  // Kept on the desktop.
  EXPECT_EQ(p, (pw::Point{platform::desktop::current_mode().width - 1, 0}));
}

} // namespace
