// DirectDraw on a real screen: under a virtual X display, frames presented
// through SDL read back as the primary holds them, in 16 and 32 bits; full
// screen opens, flips and leaves; another thread's blits never reach SDL.
#include <gtest/gtest.h>

#include "platform/backend.h"
#include "platform/ddraw.h"
#include "platform/headless/ddraw_control.h"
#include "platform/headless/screen.h"
#include "platform/sdl/test_screen.h"
#include "platform/window.h"
#include "support/DirectDraw.h"
#include "support/WindowPump.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>

using namespace platform;
using namespace platform::ddraw;
using namespace testsupport;
namespace pw = platform::window;

namespace {

constexpr const char* k_class = "DirectDrawSmokeTest";

// SDL's numbers for the texture formats.
constexpr std::uint32_t sdl_pixelformat_rgb565 = 0x15151002;
constexpr std::uint32_t sdl_pixelformat_rgb888 = 0x16161804;

// Mixes x and y into a 32-bit value, then masks it to 24 bits at 32 bpp or 16 bits at 16 bpp so it
// fits the surface. For example, x=1, y=0 gives 0x9E3779B1, kept as 0x3779B1 or 0x79B1.
std::uint32_t picture(int x, int y, int bits) {
  const std::uint32_t v = std::uint32_t(x * 2654435761u ^ y * 40503u);
  return bits == 32 ? (v & 0xFFFFFF) : (v & 0xFFFF);
}

class DirectDrawSmokeTest : public ::testing::Test {
protected:
  // Shows a 320x240 popup and pumps its messages so the SDL window exists before it is checked. It
  // then creates a DirectDraw7 through the export table and also takes the older DirectDraw
  // interface, which the full-screen test drives.
  void SetUp() override {
    pw::WindowClass c;
    c.procedure = PlainWindowProc;
    c.name = k_class;
    pw::register_class(c);
    window_ = pw::create_window(0, k_class, "Gorvath", pw::ws_popup, 40, 30, 320, 240);
    ASSERT_NE(window_, nullptr);
    pw::show_window(window_, pw::sw_show);
    PumpMessages();
    ASSERT_EQ(sdl::screen_state(window_).window_width, 320) << "no SDL window (is DISPLAY set?)";
    const auto create =
        proc_cast<DirectDrawCreateExProc>(find_export(ddraw_exports(), "DirectDrawCreateEx"));
    ASSERT_EQ(create(nullptr, reinterpret_cast<void**>(&dd_), IID_IDirectDraw7, nullptr), DD_OK);
    ASSERT_EQ(dd_->QueryInterface(IID_IDirectDraw, reinterpret_cast<void**>(&dd1_)), DD_OK);
  }

  // Surfaces go in reverse order of creation, then dd1_ before dd_. The live-object count must
  // then be zero, so a surface left out of held_ fails here. The depth variable is cleared so a
  // 16-bit pass cannot carry over into the next test.
  void TearDown() override {
    for (auto it = held_.rbegin(); it != held_.rend(); ++it) (*it)->Release();
    if (dd1_) dd1_->Release();
    if (dd_) dd_->Release();
    if (window_) {
      pw::destroy_window(window_);
      // Its renderer and texture went before its SDL window.
      EXPECT_EQ(sdl::screen_state(window_).texture_format, 0u);
    }
    unsetenv("GORVATH_DESKTOP_DEPTH");
    EXPECT_EQ(headless::ddraw_live_objects().total(), 0);
    EXPECT_EQ(sdl::screen_calls_off_main_thread(), 0);
  }

  // Every surface that is made goes into held_ so TearDown releases it. On failure an expectation
  // fails and null is returned.
  DirectDrawSurface7* make(DDSURFACEDESC2 d) {
    DirectDrawSurface7* s = nullptr;
    EXPECT_EQ(dd_->CreateSurface(&d, &s, nullptr), DD_OK);
    if (s) held_.push_back(s);
    return s;
  }

  HWND window_ = nullptr;
  DirectDraw7* dd_ = nullptr;
  DirectDraw* dd1_ = nullptr;
  std::vector<DirectDrawSurface7*> held_;
};

TEST_F(DirectDrawSmokeTest, WindowedFramesReadBackAsThePrimaryHoldsThem) {
  for (int bits : {32, 16}) {
    // The depth is set before the cooperative level and the primary are made. The 32-bit pass runs
    // first, while the variable is still unset.
    if (bits == 16) setenv("GORVATH_DESKTOP_DEPTH", "16", 1);
    ASSERT_EQ(dd_->SetCooperativeLevel(window_, DDSCL_NORMAL), DD_OK);
    // The windowed primary is the window's client area.
    DirectDrawSurface7* primary = make(primary_desc());
    ASSERT_NE(primary, nullptr);
    int width = 0;
    // This first read only checks that the primary spans the 320x240 client area.
    const std::vector<std::uint32_t> before = read_pixels(primary, &width);
    ASSERT_EQ(width, 320) << bits;
    ASSERT_EQ(before.size(), 320u * 240u);
    DirectDrawSurface7* draw = make(offscreen(320, 240));
    fill(draw, [&](int x, int y) { return picture(x, y, bits); });
    ASSERT_EQ(primary->Blt(nullptr, draw, nullptr, DDBLT_WAIT, nullptr), DD_OK);

    const sdl::ScreenState state = sdl::screen_state(window_);
    // The texture format follows the desktop depth that the primary was made at.
    EXPECT_EQ(state.texture_format, bits == 16 ? sdl_pixelformat_rgb565 : sdl_pixelformat_rgb888);
    EXPECT_GE(state.presents, 1);
    // Windowed presents do not wait for vertical blank, while a full-screen flip does, as the next
    // test checks.
    EXPECT_EQ(state.presents_waiting_for_vblank, 0);
    EXPECT_FALSE(state.full_screen);

    const ScreenCapture shown = headless::read_screen(headless::ScreenPart::desktop, window_);
    ASSERT_EQ(shown.width, 320) << bits;
    ASSERT_EQ(shown.height, 240);
    EXPECT_EQ(shown.layout.bits_per_pixel, bits);
    const std::vector<std::uint32_t> primary_pixels = read_pixels(primary);
    int mismatches = 0;
    // Only primary_pixels.size() entries are compared. The asserts above fixed both sides at
    // 320x240.
    for (std::size_t i = 0; i < primary_pixels.size(); ++i)
      mismatches += shown.pixels[i] != primary_pixels[i];
    EXPECT_EQ(mismatches, 0) << bits;

    // Released inside the loop so the 16-bit pass makes a fresh primary. held_ is cleared so
    // TearDown does not release these a second time.
    for (auto it = held_.rbegin(); it != held_.rend(); ++it) (*it)->Release();
    held_.clear();
  }
}

TEST_F(DirectDrawSmokeTest, FullScreenOpensFlipsAndLeaves) {
  // The display mode is set through the older interface.
  ASSERT_EQ(dd1_->SetCooperativeLevel(window_, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DD_OK);
  ASSERT_EQ(dd1_->SetDisplayMode(200, 150, 16), DD_OK);
  sdl::ScreenState state = sdl::screen_state(window_);
  EXPECT_TRUE(state.full_screen);
  EXPECT_EQ(state.logical_width, 200);
  EXPECT_EQ(state.logical_height, 150);

  // One back buffer, reached below as the attached DDSCAPS_BACKBUFFER surface.
  DirectDrawSurface7* front =
      make(primary_desc(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX, 1));
  ASSERT_NE(front, nullptr);
  DDSCAPS2 caps{DDSCAPS_BACKBUFFER, 0, 0, 0};
  DirectDrawSurface7* back = nullptr;
  ASSERT_EQ(front->GetAttachedSurface(&caps, &back), DD_OK);
  // Kept in held_ so TearDown releases it, before front because of the reverse order.
  held_.push_back(back);
  fill(back, [](int x, int y) { return picture(x, y, 16); });
  ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);

  state = sdl::screen_state(window_);
  EXPECT_EQ(state.texture_format, sdl_pixelformat_rgb565);
  EXPECT_EQ(state.presents_waiting_for_vblank, 1);
  const ScreenCapture shown = headless::read_screen(headless::ScreenPart::front_buffer, window_);
  ASSERT_EQ(shown.width, 200);
  ASSERT_EQ(shown.height, 150);
  // After the flip the front surface holds the picture that was filled into back.
  EXPECT_EQ(shown.pixels, read_pixels(front));

  ASSERT_EQ(dd1_->SetCooperativeLevel(window_, DDSCL_NORMAL), DD_OK);
  state = sdl::screen_state(window_);
  EXPECT_FALSE(state.full_screen);
  // Leaving full screen drops the logical size and the front-buffer capture.
  EXPECT_EQ(state.logical_width, 0);
  EXPECT_TRUE(headless::read_screen(headless::ScreenPart::front_buffer, window_).pixels.empty());
}

// The cursor thread blits into the primary under the display's lock while the
// main thread presents: SDL hears only from the main thread, and neither
// thread waits for the other for good.
TEST_F(DirectDrawSmokeTest, ASecondThreadBlitsWhileTheMainThreadPresentsAThousandTimes) {
  ASSERT_EQ(dd_->SetCooperativeLevel(window_, DDSCL_NORMAL), DD_OK);
  DirectDrawSurface7* primary = make(primary_desc());
  DirectDrawSurface7* frame = make(offscreen(320, 240));
  DirectDrawSurface7* cursor = make(offscreen(16, 16));
  ASSERT_TRUE(primary && frame && cursor);
  fill(frame, [](int x, int y) { return std::uint32_t(x * y); });
  fill(cursor, [](int, int) { return 0xFFFFFFu; });
  std::mutex display_lock;
  std::atomic<bool> done{false};
  std::atomic<int> cursor_blits{0};
  std::thread cursor_thread([&] {
    int i = 0;
    while (!done) {
      std::lock_guard<std::mutex> lock(display_lock);
      // The modulo keeps the 16x16 rectangle inside 320x240. At most left is 299 and right 315,
      // top is 219 and bottom 235.
      RECT to = rect(i % 300, i % 220, i % 300 + 16, i % 220 + 16);
      if (primary->Blt(&to, cursor, nullptr, DDBLT_WAIT, nullptr) == DD_OK) ++cursor_blits;
      ++i;
    }
  });
  for (int i = 0; i < 1000; ++i) {
    HRESULT hr = DD_OK;
    {
      std::lock_guard<std::mutex> lock(display_lock);
      hr = primary->Blt(nullptr, frame, nullptr, DDBLT_WAIT, nullptr);
    }
    EXPECT_EQ(hr, DD_OK);
    // Stops at the first failed blit, so one failure is reported rather than up to a thousand.
    if (hr != DD_OK) break;
    // Pumped outside the lock, so the cursor thread can blit between frames.
    PumpMessages();
  }
  // The cursor thread tests done on each pass, so it ends before join returns.
  done = true;
  cursor_thread.join();
  PumpMessages();
  EXPECT_GT(cursor_blits.load(), 0);
  // At least one present is expected for each of the 1000 full-frame blits.
  EXPECT_GE(sdl::screen_state(window_).presents, 1000);
}

} // namespace

int main(int argc, char** argv) {
  // The backend is chosen before any test makes a window.
  platform::set_backend(platform::Backend::sdl);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
