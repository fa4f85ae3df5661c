// Full screen on a bare X display (no window manager, as xvfb-run starts
// it): the window really covers the display, the whole frame shows in it
// scaled and letterboxed, a real click on a drawn button reaches that button,
// the program's pointer moves land on the frame point they name, and windowed
// again the window has its old size. What the display shows is
// read from the X server, not from SDL, whose idea of the window is what
// went wrong.
#include <gtest/gtest.h>

#include "platform/backend.h"
#include "platform/cursor.h"
#include "platform/ddraw.h"
#include "platform/headless/ddraw_control.h"
#include "platform/sdl/XDisplay.h"
#include "platform/sdl/test_screen.h"
#include "platform/window.h"
#include "support/DirectDraw.h"
#include "support/WindowPump.h"

#include <chrono>
#include <thread>

using namespace platform;
using namespace platform::ddraw;
using namespace testsupport;
namespace pw = platform::window;

namespace {

constexpr const char* k_class = "FullScreenSmokeTest";

// The mode, and the display the test registers xvfb-run with: wider than
// the mode, so the frame is scaled by 3 with bars left and right.
constexpr int k_mode_w = 320, k_mode_h = 240;
constexpr int k_display_w = 1280, k_display_h = 720;
constexpr int k_shown_left = 160, k_scale = 3;

constexpr std::uint32_t k_red = 0xFF0000, k_green = 0x00FF00, k_blue = 0x0000FF,
                        k_yellow = 0xFFFF00, k_button = 0xFF00FF, k_field = 0x203040;
const RECT k_button_rect{200, 150, 260, 180};

// The field, a colour in each corner and a button.
std::uint32_t picture(int x, int y) {
  const bool left = x < 8, right = x >= k_mode_w - 8, top = y < 8, bottom = y >= k_mode_h - 8;
  if (top && left) return k_red;
  if (top && right) return k_green;
  if (bottom && left) return k_blue;
  if (bottom && right) return k_yellow;
  if (x >= k_button_rect.left && x < k_button_rect.right && y >= k_button_rect.top &&
      y < k_button_rect.bottom)
    return k_button;
  return k_field;
}

pw::LParam g_pressed_at = -1;

pw::LResult proc(pw::Handle w, std::uint32_t m, pw::WParam wp, pw::LParam lp) {
  if (m == pw::wm_lbuttondown) g_pressed_at = lp;
  return pw::def_window_proc(w, m, wp, lp);
}

void pump_for(std::chrono::milliseconds span) {
  const auto end = std::chrono::steady_clock::now() + span;
  while (std::chrono::steady_clock::now() < end) {
    PumpMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

struct Found {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

Found bounds_of(const xdisplay::Image& image, std::uint32_t colour) {
  Found f;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (image.at(x, y) == colour) {
        f.left = std::min(f.left, x);
        f.top = std::min(f.top, y);
        f.right = std::max(f.right, x + 1);
        f.bottom = std::max(f.bottom, y + 1);
      }
  return f;
}

TEST(FullScreenSmoke, WithoutAWindowManagerTheWholeFrameShowsAndClicksLandOnIt) {
  pw::WindowClass c;
  c.procedure = proc;
  c.name = k_class;
  ASSERT_NE(pw::register_class(c), 0);
  // As the game makes its full-screen window.
  const pw::Handle window =
      pw::create_window(pw::ws_ex_topmost, k_class, "Gorvath", pw::ws_popup | pw::ws_visible, 0, 0,
                        k_mode_w, k_mode_h);
  ASSERT_NE(window, nullptr);
  PumpMessages();
  ASSERT_EQ(sdl::screen_state(window).window_width, k_mode_w) << "no SDL window (is DISPLAY set?)";
  const xdisplay::Image first = xdisplay::root_image();
  ASSERT_EQ(first.width, k_display_w) << "registered with a display of another size";
  ASSERT_EQ(first.height, k_display_h);

  const auto create =
      proc_cast<DirectDrawCreateExProc>(find_export(ddraw_exports(), "DirectDrawCreateEx"));
  DirectDraw7* dd = nullptr;
  ASSERT_EQ(create(nullptr, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr), DD_OK);
  DirectDraw* dd1 = nullptr;
  ASSERT_EQ(dd->QueryInterface(IID_IDirectDraw, reinterpret_cast<void**>(&dd1)), DD_OK);
  ASSERT_EQ(dd1->SetCooperativeLevel(window, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DD_OK);
  ASSERT_EQ(dd1->SetDisplayMode(k_mode_w, k_mode_h, 32), DD_OK);
  DDSURFACEDESC2 d = primary_desc(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX, 1);
  DirectDrawSurface7* front = nullptr;
  ASSERT_EQ(dd->CreateSurface(&d, &front, nullptr), DD_OK);
  DDSCAPS2 caps{DDSCAPS_BACKBUFFER, 0, 0, 0};
  DirectDrawSurface7* back = nullptr;
  ASSERT_EQ(front->GetAttachedSurface(&caps, &back), DD_OK);

  // The window as the X server has it covers the display.
  xdisplay::Box box;
  ASSERT_TRUE(xdisplay::top_window(&box));
  EXPECT_EQ(box.x, 0);
  EXPECT_EQ(box.y, 0);
  EXPECT_EQ(box.width, k_display_w);
  EXPECT_EQ(box.height, k_display_h);

  // Frames until the display shows one (the server takes the swap in its time).
  xdisplay::Image shown;
  for (int i = 0; i < 100; ++i) {
    ASSERT_TRUE(fill(back, picture));
    ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    pump_for(std::chrono::milliseconds(20));
    shown = xdisplay::root_image();
    if (bounds_of(shown, k_button).right > 0) break;
  }
  // The whole frame, scaled by 3 and centred; black bars beside it.
  const int right = k_shown_left + k_mode_w * k_scale;
  struct Probe {
    int x, y;
    std::uint32_t colour;
  };
  const Probe probes[] = {
      {k_shown_left + 2, 2, k_red},
      {right - 3, 2, k_green},
      {k_shown_left + 2, k_display_h - 3, k_blue},
      {right - 3, k_display_h - 3, k_yellow},
      {k_shown_left - 1, k_display_h / 2, 0},
      {right, k_display_h / 2, 0},
      {20, 20, 0},
      {k_display_w - 20, k_display_h - 20, 0},
  };
  for (const Probe& p : probes) EXPECT_EQ(shown.at(p.x, p.y), p.colour) << p.x << "," << p.y;
  const Found button = bounds_of(shown, k_button);
  EXPECT_EQ(button.left, k_shown_left + k_button_rect.left * k_scale);
  EXPECT_EQ(button.top, k_button_rect.top * k_scale);
  EXPECT_EQ(button.right, k_shown_left + k_button_rect.right * k_scale);
  EXPECT_EQ(button.bottom, k_button_rect.bottom * k_scale);

  // A real click where the button is drawn reaches the button.
  ASSERT_GT(button.right, 0) << "the button is not on the display";
  const int click_x = (button.left + button.right) / 2, click_y = (button.top + button.bottom) / 2;
  g_pressed_at = -1;
  ASSERT_TRUE(xdisplay::click_at(click_x, click_y));
  for (int i = 0; i < 200 && g_pressed_at == -1; ++i) pump_for(std::chrono::milliseconds(10));
  ASSERT_NE(g_pressed_at, -1) << "no press reached the window";
  const int pressed_x = pw::LParam(std::int16_t(g_pressed_at & 0xFFFF));
  const int pressed_y = pw::LParam(std::int16_t((g_pressed_at >> 16) & 0xFFFF));
  EXPECT_EQ(pressed_x, (click_x - k_shown_left) / k_scale);
  EXPECT_EQ(pressed_y, click_y / k_scale);
  EXPECT_GE(pressed_x, k_button_rect.left);
  EXPECT_LT(pressed_x, k_button_rect.right);
  EXPECT_GE(pressed_y, k_button_rect.top);
  EXPECT_LT(pressed_y, k_button_rect.bottom);

  // The program moving the pointer puts it over the frame point it names.
  ASSERT_TRUE(platform::cursor::set_cursor_pos(100, 50));
  pump_for(std::chrono::milliseconds(20));
  int pointer_x = 0, pointer_y = 0;
  ASSERT_TRUE(xdisplay::pointer(&pointer_x, &pointer_y));
  EXPECT_EQ(pointer_x, k_shown_left + 100 * k_scale + 1);
  EXPECT_EQ(pointer_y, 50 * k_scale + 1);

  // Windowed again: the window's old size, for the display and for SDL.
  back->Release();
  front->Release();
  ASSERT_EQ(dd1->SetCooperativeLevel(window, DDSCL_NORMAL), DD_OK);
  pump_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(xdisplay::top_window(&box));
  EXPECT_EQ(box.width, k_mode_w);
  EXPECT_EQ(box.height, k_mode_h);
  const sdl::ScreenState state = sdl::screen_state(window);
  EXPECT_FALSE(state.full_screen);
  EXPECT_EQ(state.window_width, k_mode_w);
  EXPECT_EQ(state.window_height, k_mode_h);

  dd1->Release();
  dd->Release();
  EXPECT_TRUE(pw::destroy_window(window));
  EXPECT_EQ(headless::ddraw_live_objects().total(), 0);
}

} // namespace

int main(int argc, char** argv) {
  platform::set_backend(platform::Backend::sdl);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
