// The real window: under a virtual X display, an SDL window opens, the
// events SDL reports (pushed into its own queue) arrive as window messages,
// and the program ends cleanly.
#include <gtest/gtest.h>

#include "platform/backend.h"
#include "platform/clipboard.h"
#include "platform/cursor.h"
#include "platform/sdl/test_events.h"
#include "platform/window.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace pw = platform::window;
namespace sdl = platform::sdl;

// SDL's numbers for what the test pushes.
constexpr int sdl_button_left = 1;
constexpr std::uint16_t sdl_kmod_lctrl = 0x0040;
constexpr int sdl_scancode_a = 4;
constexpr int sdl_scancode_c = 6;
constexpr int sdl_scancode_f10 = 67;
constexpr int sdl_scancode_semicolon = 51;
constexpr int sdl_scancode_lctrl = 224;
constexpr std::int32_t sdl_key_f10 = 0x40000043;
constexpr std::int32_t sdl_key_lctrl = 0x400000E0;

struct Heard {
  std::uint32_t message;
  pw::WParam wparam;
  pw::LParam lparam;
};

std::vector<Heard> g_heard;

pw::LResult proc(pw::Handle w, std::uint32_t m, pw::WParam wp, pw::LParam lp) {
  if (m != pw::wm_setcursor) g_heard.push_back(Heard{m, wp, lp});
  return pw::def_window_proc(w, m, wp, lp);
}

// Pumps in real time until the message arrives or a few seconds pass.
bool pump_until(std::uint32_t message) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    pw::Message msg;
    while (pw::peek_message(&msg, nullptr, 0, 0, pw::pm_remove)) {
      pw::translate_message(msg);
      pw::dispatch_message(msg);
      if (msg.message == message) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// Whether `wanted` occurs in order (not necessarily next to each other).
::testing::AssertionResult heard_in_order(const std::vector<Heard>& wanted) {
  std::size_t i = 0;
  for (const Heard& h : g_heard) {
    if (i < wanted.size() && h.message == wanted[i].message && h.wparam == wanted[i].wparam &&
        h.lparam == wanted[i].lparam)
      ++i;
  }
  if (i == wanted.size()) return ::testing::AssertionSuccess();
  char text[80];
  std::snprintf(text, sizeof text,
                "missing {0x%04X, 0x%X, 0x%08X} and after; heard:", wanted[i].message,
                unsigned(wanted[i].wparam), unsigned(wanted[i].lparam));
  ::testing::AssertionResult r = ::testing::AssertionFailure() << text;
  for (const Heard& h : g_heard) {
    std::snprintf(text, sizeof text, " {0x%04X, 0x%X, 0x%08X}", h.message, unsigned(h.wparam),
                  unsigned(h.lparam));
    r << text;
  }
  return r;
}

TEST(SdlWindow, OpensHearsInputAndCloses) {
  pw::WindowClass c;
  c.name = "MainWindow";
  c.style = pw::cs_dblclks;
  c.procedure = proc;
  ASSERT_NE(pw::register_class(c), 0);
  const std::uint32_t style = pw::ws_popup | pw::ws_caption | pw::ws_sysmenu | pw::ws_minimizebox;
  // A caption with Cyrillic letters, in windows-1251.
  const pw::Handle w = pw::create_window(0, "MainWindow",
                                         "\xC3\xEE\xF0\xE2"
                                         "ath",
                                         style, 64, 64, 806, 632);
  ASSERT_NE(w, nullptr);
  std::vector<std::uint32_t> pixels(32 * 32, 0xFF3060C0u);
  pw::Icon icon = pw::create_icon(32, 32, pixels.data());
  ASSERT_NE(icon, nullptr);
  pw::set_class_long_ptr(w, pw::gclp_hicon, reinterpret_cast<std::intptr_t>(icon));
  pw::show_window(w, pw::sw_show);
  EXPECT_TRUE(pump_until(pw::wm_paint)) << "the window is shown and asks to be painted";

  platform::cursor::set_cursor(platform::cursor::load_cursor(platform::cursor::idc_ibeam));
  std::vector<std::uint8_t> and_plane(4 * 32, 0xFF), xor_plane(4 * 32, 0);
  and_plane[4 * 4 + 1] = 0;
  const pw::Cursor hand =
      platform::cursor::create_cursor(11, 4, 32, 32, and_plane.data(), xor_plane.data());
  ASSERT_NE(hand, nullptr);
  platform::cursor::set_cursor(hand);

  g_heard.clear();
  ASSERT_TRUE(sdl::push_pointer_enter(w));
  ASSERT_TRUE(sdl::push_motion(w, 10, 20));
  for (int click = 0; click < 2; ++click) {
    ASSERT_TRUE(sdl::push_button(w, true, sdl_button_left, 10, 20));
    ASSERT_TRUE(sdl::push_button(w, false, sdl_button_left, 10, 20));
  }
  ASSERT_TRUE(sdl::push_wheel(w, -1));
  ASSERT_TRUE(sdl::push_key(w, true, 'a', sdl_scancode_a, 0));
  ASSERT_TRUE(sdl::push_text(w, "a"));
  ASSERT_TRUE(sdl::push_key(w, false, 'a', sdl_scancode_a, 0));
  // A Russian layout: the semicolon key types "Ж" and has a Cyrillic key code.
  ASSERT_TRUE(sdl::push_key(w, true, 0x436, sdl_scancode_semicolon, 0));
  ASSERT_TRUE(sdl::push_text(w, "\xD0\x96"));
  ASSERT_TRUE(sdl::push_key(w, true, sdl_key_lctrl, sdl_scancode_lctrl, sdl_kmod_lctrl));
  ASSERT_TRUE(sdl::push_key(w, true, 'c', sdl_scancode_c, sdl_kmod_lctrl));
  ASSERT_TRUE(sdl::push_key(w, false, 'c', sdl_scancode_c, sdl_kmod_lctrl));
  ASSERT_TRUE(sdl::push_key(w, false, sdl_key_lctrl, sdl_scancode_lctrl, 0));
  ASSERT_TRUE(sdl::push_key(w, true, sdl_key_f10, sdl_scancode_f10, 0));
  ASSERT_TRUE(sdl::push_close(w));
  ASSERT_TRUE(pump_until(pw::wm_close));

  const pw::LParam at = pw::pack_point(10, 20);
  const pw::LParam down = 1, up = pw::LParam(0xC0000001u);
  EXPECT_TRUE(heard_in_order({
      {pw::wm_mousemove, 0, at},
      {pw::wm_lbuttondown, pw::mk_lbutton, at},
      {pw::wm_lbuttonup, 0, at},
      {pw::wm_lbuttondblclk, pw::mk_lbutton, at},
      {pw::wm_lbuttonup, 0, at},
      {pw::wm_mousewheel, pw::WParam(0xFF88) << 16, at},
      {pw::wm_keydown, 'A', down},
      {pw::wm_char, 'a', down},
      {pw::wm_keyup, 'A', up},
      {pw::wm_keydown, pw::vk_oem_1, down},
      {pw::wm_char, 0xC6, down},
      {pw::wm_keydown, pw::vk_control, down},
      {pw::wm_keydown, 'C', down},
      {pw::wm_char, 3, down},
      {pw::wm_keyup, 'C', up},
      {pw::wm_keyup, pw::vk_control, up},
      {pw::wm_syskeydown, pw::vk_f10, down},
      {pw::wm_close, 0, 0},
  }));
  EXPECT_TRUE(pw::is_window(w)) << "a close request is the program's to act on";

  // The clipboard through the display, windows-1251 both ways.
  const std::string name = "\xC8\xE3\xF0\xEE\xEA";
  ASSERT_TRUE(platform::clipboard::open_clipboard(w));
  platform::clipboard::empty_clipboard();
  platform::clipboard::set_clipboard_data(platform::clipboard::cf_text, name.c_str(),
                                          name.size() + 1);
  platform::clipboard::close_clipboard();
  std::string pasted;
  ASSERT_TRUE(platform::clipboard::open_clipboard(w));
  EXPECT_TRUE(platform::clipboard::clipboard_text(&pasted));
  platform::clipboard::close_clipboard();
  EXPECT_EQ(pasted, name);

  platform::cursor::set_cursor(platform::cursor::load_cursor(platform::cursor::idc_arrow));
  EXPECT_TRUE(platform::cursor::destroy_cursor(hand));
  pw::set_class_long_ptr(w, pw::gclp_hicon, 0);
  EXPECT_TRUE(pw::destroy_icon(icon));
  g_heard.clear();
  EXPECT_TRUE(pw::destroy_window(w));
  ASSERT_EQ(g_heard.size(), 1u);
  EXPECT_EQ(g_heard[0].message, pw::wm_destroy);
  EXPECT_TRUE(pw::unregister_class("MainWindow"));
}

} // namespace

int main(int argc, char** argv) {
  platform::set_backend(platform::Backend::sdl);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
