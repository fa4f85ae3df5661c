/*
 * Tests that frames drawn through the DirectDraw device reach the headless screen, and that a PNG
 * written from each screen capture matches the drawn pixels widened to eight bits per channel.
 * Windowed tests blit onto the primary and read the desktop or a window's client area. Full-screen
 * tests flip a front buffer and pace flips on the virtual clock. Other tests cover clipping, blits
 * from other threads that show only at the next pump, and a presented frame that stays until the
 * next present. The fixture builds the window and the two device interfaces, tracks surfaces in
 * held_, and on teardown checks that no DirectDraw object is left alive.
 */
#include <gtest/gtest.h>

#include "platform/ddraw.h"
#include "platform/desktop.h"
#include "platform/headless/clock_control.h"
#include "platform/headless/ddraw_control.h"
#include "platform/headless/desktop_control.h"
#include "platform/headless/faults.h"
#include "platform/headless/screen.h"
#include "platform/headless/window_control.h"
#include "platform/window.h"
#include "support/DirectDraw.h"
#include "support/WindowPump.h"
#include "support/TempDir.h"

#include <png.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

using namespace platform;
using namespace platform::ddraw;
using namespace testsupport;
namespace pw = platform::window;

namespace {

constexpr const char* k_class = "DirectDrawScreenTest";

// A shown window whose client area lies at (x, y) on the desktop.
pw::Handle make_window(std::uint32_t style, int x, int y, int width, int height) {
  // r starts as the wanted client rectangle and adjust_window_rect grows it to the outer rectangle
  // for this style, so creating the window at r.left, r.top puts the client origin at (x, y).
  pw::Rect r{x, y, x + width, y + height};
  pw::adjust_window_rect(&r, style, false);
  const pw::Handle w =
      pw::create_window(0, k_class, "screen", style, r.left, r.top, r.width(), r.height());
  pw::show_window(w, pw::sw_show);
  // Pumping lets the messages from showing the window be handled before the test draws into it.
  PumpMessages();
  return w;
}

// A PNG as 0xAARRGGBB values; empty when it cannot be read.
std::vector<std::uint32_t> read_png(const std::string& path, int* width, int* height) {
  // The simplified libpng reader needs the struct zeroed and its version set before begin_read.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  // BGRA stores each pixel as the bytes B, G, R, A, so on a little-endian host each four-byte
  // pixel reads as one 0xAARRGGBB value.
  image.format = PNG_FORMAT_BGRA;
  std::vector<std::uint32_t> pixels(std::size_t(image.width) * image.height);
  // A row stride of 0 means rows packed at the image width. On failure width and height stay as
  // the caller set them, so the callers' size asserts fail before they index the result.
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
  *width = int(image.width);
  *height = int(image.height);
  return pixels;
}

// Each channel's bits repeated down to eight, as a viewer shows them.
std::uint32_t reference_argb(std::uint32_t p, int bits) {
  // At 32 bits the unused top byte is dropped and alpha is forced opaque.
  if (bits == 32) return 0xFF000000u | (p & 0xFFFFFFu);
  // RGB565 example: p = 0x0841 gives r = 1, g = 2, b = 1, widening to 8, 8, 8, so the result is
  // 0xFF080808. p = 0xFFFF widens to 0xFFFFFFFF.
  const std::uint32_t r = (p >> 11) & 0x1F, g = (p >> 5) & 0x3F, b = p & 0x1F;
  return 0xFF000000u | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

class DirectDrawScreenTest : public ::testing::Test {
protected:
  // Headless windows, desktop mode, screen and injected faults are reset, so each test starts from
  // a blank desktop with no frame presented.
  void SetUp() override {
    headless::reset_windows();
    headless::reset_desktop_mode();
    headless::reset_screen();
    faults::clear();
    pw::WindowClass c;
    c.procedure = PlainWindowProc;
    c.name = k_class;
    ASSERT_NE(pw::register_class(c), 0);
    window_ = make_window(pw::ws_popup, 0, 0, 200, 150);
    ASSERT_NE(window_, nullptr);
    // The device is made through the exported DirectDrawCreateEx, and dd1_ is queried from it.
    // Tests use dd1_ for clippers, display modes and full-screen cooperative levels.
    const auto create =
        proc_cast<DirectDrawCreateExProc>(find_export(ddraw_exports(), "DirectDrawCreateEx"));
    ASSERT_EQ(create(nullptr, reinterpret_cast<void**>(&dd_), IID_IDirectDraw7, nullptr), DD_OK);
    ASSERT_EQ(dd_->QueryInterface(IID_IDirectDraw, reinterpret_cast<void**>(&dd1_)), DD_OK);
  }

  void TearDown() override {
    // Held surfaces are released newest first and the two interfaces last. The live-object check
    // then fails if a test left any surface, clipper or device unreleased.
    for (auto it = held_.rbegin(); it != held_.rend(); ++it) (*it)->Release();
    dd1_->Release();
    dd_->Release();
    headless::reset_windows();
    headless::reset_desktop_mode();
    EXPECT_EQ(headless::ddraw_live_objects().total(), 0);
  }

  // d is a copy, so CreateSurface can write into it without touching the caller's description. A
  // failed create records a test failure and returns null without tracking it.
  DirectDrawSurface7* make(DDSURFACEDESC2 d) {
    DirectDrawSurface7* s = nullptr;
    EXPECT_EQ(dd_->CreateSurface(&d, &s, nullptr), DD_OK);
    if (s) held_.push_back(s);
    return s;
  }

  // A clipper set to the test window, which the primary keeps.
  void clip_to_window(DirectDrawSurface7* primary) {
    DirectDrawClipper* clipper = nullptr;
    ASSERT_EQ(dd1_->CreateClipper(0, &clipper, nullptr), DD_OK);
    ASSERT_EQ(clipper->SetHWnd(0, window_), DD_OK);
    ASSERT_EQ(primary->SetClipper(clipper), DD_OK);
    // Dropping this reference right after SetClipper leaves the primary as the clipper's holder,
    // so the clipper goes when the primary is released.
    clipper->Release();
  }

  // A picture no two neighbouring pixels share.
  static std::uint32_t picture(int x, int y, int bits) {
    // The value is masked to 24 bits for XRGB8888 or 16 bits for RGB565, so it is a valid pixel at
    // either depth.
    const std::uint32_t v = std::uint32_t(x * 2654435761u ^ y * 40503u);
    return bits == 32 ? (v & 0xFFFFFF) : (v & 0xFFFF);
  }

  pw::Handle window_ = nullptr;
  DirectDraw7* dd_ = nullptr;
  DirectDraw* dd1_ = nullptr;
  std::vector<DirectDrawSurface7*> held_;
};

TEST_F(DirectDrawScreenTest, AWindowedFrameAppearsOnTheDesktopAndItsPngMatchesThePrimary) {
  TempDir dir;
  // Both desktop depths run in one test. The surfaces are released at the end of each pass, so the
  // second pass builds its primary in the new mode.
  for (int bits : {32, 16}) {
    headless::set_desktop_mode(bits == 32 ? desktop::mode_xrgb8888(320, 240, 60)
                                          : desktop::mode_rgb565(320, 240, 60));
    ASSERT_EQ(dd_->SetCooperativeLevel(window_, DDSCL_NORMAL), DD_OK);
    DirectDrawSurface7* primary = make(primary_desc());
    DirectDrawSurface7* draw = make(offscreen(64, 48));
    fill(draw, [&](int x, int y) { return picture(x, y, bits); });
    RECT from = rect(0, 0, 64, 48), to = rect(10, 20, 74, 68);
    ASSERT_EQ(primary->Blt(&to, draw, &from, DDBLT_WAIT, nullptr), DD_OK);

    const ScreenCapture screen = headless::read_screen(headless::ScreenPart::desktop);
    ASSERT_EQ(screen.width, 320) << bits;
    ASSERT_EQ(screen.height, 240);
    EXPECT_EQ(screen.layout.bits_per_pixel, bits);
    int mismatches = 0;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) mismatches += screen.at(10 + x, 20 + y) != picture(x, y, bits);
    EXPECT_EQ(mismatches, 0) << bits;
    // The destination's right and bottom edges are exclusive. (9, 20) is just left of it and (74,
    // 67) is just right of its last row, so both stay black.
    EXPECT_EQ(screen.at(9, 20), 0u);
    EXPECT_EQ(screen.at(74, 67), 0u);

    const std::string png = dir.file("desktop" + std::to_string(bits) + ".png");
    ASSERT_TRUE(headless::write_screen_png(png, headless::ScreenPart::desktop));
    int width = 0, height = 0;
    const std::vector<std::uint32_t> written = read_png(png, &width, &height);
    ASSERT_EQ(width, 320);
    ASSERT_EQ(height, 240);
    int w = 0;
    // Written and shown are compared index by index, which needs the windowed primary to share the
    // desktop's 320x240 layout.
    const std::vector<std::uint32_t> shown = read_pixels(primary, &w);
    mismatches = 0;
    for (std::size_t i = 0; i < shown.size(); ++i)
      mismatches += written[i] != reference_argb(shown[i], bits);
    EXPECT_EQ(mismatches, 0) << bits;

    for (auto* s : held_) s->Release();
    held_.clear();
  }
}

// The windowed present: the draw surface blitted onto the primary at the
// window's client origin, through a clipper set to the window. The window has
// a caption, so its client area is not its outer rectangle.
TEST_F(DirectDrawScreenTest, AFrameAtTheWindowOriginFillsTheClientAreaAndItsPngMatches) {
  TempDir dir;
  for (int bits : {32, 16}) {
    // The screen is cleared each pass, so the client capture cannot still hold the previous
    // depth's frame.
    headless::reset_screen();
    headless::set_desktop_mode(bits == 32 ? desktop::mode_xrgb8888(320, 240, 60)
                                          : desktop::mode_rgb565(320, 240, 60));
    // window_ is replaced by a captioned window whose client area sits at (40, 30), and
    // clip_to_window and the captures use this new window.
    window_ = make_window(pw::ws_caption | pw::ws_sysmenu, 40, 30, 100, 80);
    ASSERT_EQ(dd_->SetCooperativeLevel(window_, DDSCL_NORMAL), DD_OK);
    DirectDrawSurface7* primary = make(primary_desc());
    clip_to_window(primary);
    DirectDrawSurface7* draw = make(offscreen(100, 80));
    fill(draw, [&](int x, int y) { return picture(x, y, bits); });
    // The destination is the client rectangle in desktop coordinates, 100x80 like draw, so the
    // null source rectangle copies the whole surface with no stretch.
    RECT to = rect(40, 30, 140, 110);
    ASSERT_EQ(primary->Blt(&to, draw, nullptr, DDBLT_WAIT, nullptr), DD_OK);

    const ScreenCapture client = headless::read_screen(headless::ScreenPart::client_area, window_);
    ASSERT_EQ(client.width, 100) << bits;
    ASSERT_EQ(client.height, 80);
    int w = 0;
    const std::vector<std::uint32_t> drawn = read_pixels(draw, &w);
    EXPECT_EQ(client.pixels, drawn) << bits;
    const ScreenCapture desktop = headless::read_screen(headless::ScreenPart::desktop);
    EXPECT_EQ(desktop.at(40, 30), drawn[0]);
    // (39, 30) lies in the window frame left of the client area and (140, 109) just right of its
    // last row. Neither is painted by the blit.
    EXPECT_EQ(desktop.at(39, 30), 0u);
    EXPECT_EQ(desktop.at(140, 109), 0u);

    const std::string png = dir.file("client" + std::to_string(bits) + ".png");
    ASSERT_TRUE(headless::write_screen_png(png, headless::ScreenPart::client_area, window_));
    int width = 0, height = 0;
    const std::vector<std::uint32_t> written = read_png(png, &width, &height);
    ASSERT_EQ(width, 100);
    ASSERT_EQ(height, 80);
    int mismatches = 0;
    for (std::size_t i = 0; i < drawn.size(); ++i)
      mismatches += written[i] != reference_argb(drawn[i], bits);
    EXPECT_EQ(mismatches, 0) << bits;

    for (auto* s : held_) s->Release();
    held_.clear();
  }
}

// A window the user dragged to hang off the desktop: only its part on the
// desktop changes, and a clipped blit never reaches outside the client area.
TEST_F(DirectDrawScreenTest, TheClipperCutsBlitsToTheClientAreaOnTheDesktop) {
  headless::set_desktop_mode(desktop::mode_xrgb8888(320, 240, 60));
  window_ = make_window(pw::ws_popup, 0, 0, 100, 80);
  // After the move the client area spans x from -20 to 80 and y from 200 to 280. Only an 80x40
  // part of it lies on the 320x240 desktop.
  headless::move_window_by_user(window_, -20, 200);
  PumpMessages();
  ASSERT_EQ(dd_->SetCooperativeLevel(window_, DDSCL_NORMAL), DD_OK);
  DirectDrawSurface7* primary = make(primary_desc());
  DirectDrawSurface7* draw = make(offscreen(100, 80));
  fill(draw, [&](int x, int y) { return picture(x, y, 32); });
  RECT to = rect(-20, 200, 80, 280);
  // Without a clipper the overhang is a bad rectangle.
  EXPECT_EQ(primary->Blt(&to, draw, nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
  clip_to_window(primary);
  ASSERT_EQ(primary->Blt(&to, draw, nullptr, DDBLT_WAIT, nullptr), DD_OK);

  const ScreenCapture client = headless::read_screen(headless::ScreenPart::client_area, window_);
  ASSERT_EQ(client.width, 80);
  ASSERT_EQ(client.height, 40);
  int mismatches = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 80; ++x) mismatches += client.at(x, y) != picture(20 + x, y, 32);
  EXPECT_EQ(mismatches, 0);

  // A whole-desktop blit through the clipper changes the client area only.
  DirectDrawSurface7* white = make(offscreen(320, 240));
  fill(white, [](int, int) { return 0xFFFFFFu; });
  // A null destination rectangle means the whole primary. The clipper then limits the blit to the
  // visible client part, x 0 to 79 and y 200 to 239.
  ASSERT_EQ(primary->Blt(nullptr, white, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  const ScreenCapture desktop = headless::read_screen(headless::ScreenPart::desktop);
  EXPECT_EQ(desktop.at(0, 200), 0xFFFFFFu);
  EXPECT_EQ(desktop.at(79, 239), 0xFFFFFFu);
  EXPECT_EQ(desktop.at(80, 239), 0u);
  // (80, 239) lies just right of the client area and (0, 199) just above it, so both stay black.
  EXPECT_EQ(desktop.at(0, 199), 0u);
}

TEST_F(DirectDrawScreenTest, AFlippedFrameIsTheFrontBufferOnScreenUntilFullScreenEnds) {
  TempDir dir;
  for (int bits : {16, 32}) {
    headless::reset_screen();
    // Exclusive full screen is set through dd1_ so that SetDisplayMode can switch to 200x150 at
    // this pass's depth.
    ASSERT_EQ(dd1_->SetCooperativeLevel(window_, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DD_OK);
    ASSERT_EQ(dd1_->SetDisplayMode(200, 150, DWORD(bits)), DD_OK);
    DirectDrawSurface7* front =
        make(primary_desc(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX, 1));
    DDSCAPS2 caps{DDSCAPS_BACKBUFFER, 0, 0, 0};
    DirectDrawSurface7* back = nullptr;
    ASSERT_EQ(front->GetAttachedSurface(&caps, &back), DD_OK);
    // GetAttachedSurface adds a reference to the back buffer, so it is tracked in held_ and
    // released with the others.
    held_.push_back(back);
    fill(back, [&](int x, int y) { return picture(x, y, bits); });
    // No front-buffer frame exists before the first flip.
    EXPECT_TRUE(headless::read_screen(headless::ScreenPart::front_buffer).pixels.empty());
    ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);

    const ScreenCapture screen = headless::read_screen(headless::ScreenPart::front_buffer);
    ASSERT_EQ(screen.width, 200);
    EXPECT_EQ(screen.layout.bits_per_pixel, bits);
    int w = 0;
    const std::vector<std::uint32_t> shown = read_pixels(front, &w);
    // After the flip the front holds what was drawn into the back, and the capture must equal it
    // exactly.
    EXPECT_EQ(screen.pixels, shown);

    const std::string png = dir.file("front.png");
    ASSERT_TRUE(headless::write_screen_png(png, headless::ScreenPart::front_buffer));
    int width = 0, height = 0;
    const std::vector<std::uint32_t> written = read_png(png, &width, &height);
    ASSERT_EQ(written.size(), shown.size());
    int mismatches = 0;
    for (std::size_t i = 0; i < shown.size(); ++i)
      mismatches += written[i] != reference_argb(shown[i], bits);
    EXPECT_EQ(mismatches, 0) << bits;

    // Leaving exclusive mode removes the front-buffer frame, so the capture is empty and writing
    // its PNG fails.
    ASSERT_EQ(dd1_->SetCooperativeLevel(window_, DDSCL_NORMAL), DD_OK);
    EXPECT_TRUE(headless::read_screen(headless::ScreenPart::front_buffer).pixels.empty());
    EXPECT_FALSE(
        headless::write_screen_png(dir.file("none.png"), headless::ScreenPart::front_buffer));
    for (auto* s : held_) s->Release();
    held_.clear();
  }
}

// A loop that paces itself by flips sees time pass: each flip waits for the
// next refresh of the virtual clock, as a real one waits for the blank.
TEST_F(DirectDrawScreenTest, AFlipWaitsForTheNextVerticalBlankOnTheVirtualClock) {
  ASSERT_EQ(dd1_->SetCooperativeLevel(window_, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DD_OK);
  ASSERT_EQ(dd1_->SetDisplayMode(200, 150, 32), DD_OK);
  DirectDrawSurface7* front =
      make(primary_desc(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX, 1));
  const int hz = platform::desktop::current_mode().refresh_hz;
  // The refresh period is in nanoseconds, with 60 Hz used when the mode reports none. At 60 Hz it
  // is 16,666,666 ns.
  const std::uint64_t period = 1000000000ull / std::uint64_t(hz > 0 ? hz : 60);
  // The clock is set 5 ms past blank 100, so the flip waits until blank 101.
  headless::set_virtual_clock_ns(100 * period + 5'000'000);
  ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  EXPECT_EQ(headless::virtual_clock_ns(), 101 * period);
  // Right at a blank, the next one.
  ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  EXPECT_EQ(headless::virtual_clock_ns(), 102 * period);
  // Normal mode is restored before TearDown releases the flipping chain.
  ASSERT_EQ(dd1_->SetCooperativeLevel(window_, DDSCL_NORMAL), DD_OK);
}

TEST_F(DirectDrawScreenTest, AFrameBlittedOffTheMainThreadShowsAtTheNextPump) {
  ASSERT_EQ(dd_->SetCooperativeLevel(window_, DDSCL_NORMAL), DD_OK);
  DirectDrawSurface7* primary = make(primary_desc());
  DirectDrawSurface7* dot = make(offscreen(1, 1));
  fill(dot, [](int, int) { return 0xABCDEFu; });
  // The thread is joined before any pump, so the check that follows sees the screen before the
  // main thread has run.
  std::thread([&] {
    RECT to = rect(5, 5, 6, 6);
    EXPECT_EQ(primary->Blt(&to, dot, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  }).join();
  // The blit from another thread has not reached the screen yet, so the desktop capture is still
  // empty.
  EXPECT_TRUE(headless::read_screen(headless::ScreenPart::desktop).pixels.empty());
  PumpMessages();
  const ScreenCapture screen = headless::read_screen(headless::ScreenPart::desktop);
  ASSERT_FALSE(screen.pixels.empty());
  EXPECT_EQ(screen.at(5, 5), 0xABCDEFu);
  // The pump showed the frame on the main thread, so no present is counted off it.
  EXPECT_EQ(headless::present_counts().off_main_thread, 0);
}

// What the screen shows changes only when a frame is presented, however the
// memory behind it changes meanwhile, and presenting on the main thread
// copies no frame: it is read where the device keeps it.
TEST_F(DirectDrawScreenTest, TheScreenKeepsThePresentedFrameUntilTheNextIsPresented) {
  ASSERT_EQ(dd_->SetCooperativeLevel(window_, DDSCL_NORMAL), DD_OK);
  DirectDrawSurface7* primary = make(primary_desc());
  DirectDrawSurface7* shown = make(offscreen(1, 1));
  DirectDrawSurface7* later = make(offscreen(1, 1));
  fill(shown, [](int, int) { return 0x111111u; });
  fill(later, [](int, int) { return 0x222222u; });
  // A second device's primary is the same desktop.
  DirectDraw7* other = nullptr;
  const auto create =
      proc_cast<DirectDrawCreateExProc>(find_export(ddraw_exports(), "DirectDrawCreateEx"));
  ASSERT_EQ(create(nullptr, reinterpret_cast<void**>(&other), IID_IDirectDraw7, nullptr), DD_OK);
  ASSERT_EQ(other->SetCooperativeLevel(window_, DDSCL_NORMAL), DD_OK);
  DDSURFACEDESC2 desc = primary_desc();
  DirectDrawSurface7* other_primary = nullptr;
  ASSERT_EQ(other->CreateSurface(&desc, &other_primary, nullptr), DD_OK);
  RECT at = rect(5, 5, 6, 6);
  // Each present blits one pixel to (5, 5) on the given primary.
  auto present = [&](DirectDrawSurface7* onto, DirectDrawSurface7* dot) {
    ASSERT_EQ(onto->Blt(&at, dot, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  };
  auto on_screen = [] { return headless::read_screen(headless::ScreenPart::desktop).at(5, 5); };

  // Each case changes something after the frame with 0x111111 is shown. It checks that the change
  // does not show before the pump, and what shows after it.
  struct Case {
    const char* how;
    std::function<void()> change;
    std::uint32_t after_pump; // what the main thread's next pump pass shows
  };
  // Writing the primary through a lock presents nothing and stays hidden. A blit from another
  // thread is queued and shows at the pump. The third case presents through the other primary
  // while a lock is out, so the frame kept is 0x111111.
  const Case cases[] = {
      {"the primary locked and written", [&] { fill(primary, [](int, int) { return 0x222222u; }); },
       0x111111u},
      {"a blit off the main thread", [&] { std::thread([&] { present(primary, later); }).join(); },
       0x222222u},
      // Presented while a lock is out, the frame is kept before the lock's
      // writes land.
      {"written through a lock taken before another primary presents",
       [&] {
         DDSURFACEDESC2 d{};
         d.dwSize = sizeof d;
         ASSERT_EQ(primary->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
         present(other_primary, shown);
         // Row 5 starts 5 * lPitch bytes into the locked memory, and the offset 5 * 4 treats each
         // pixel as four bytes wide.
         auto* row = static_cast<std::uint8_t*>(d.lpSurface) + 5 * std::ptrdiff_t(d.lPitch);
         const std::uint32_t value = 0x222222u;
         std::memcpy(row + 5 * 4, &value, 4);
         ASSERT_EQ(primary->Unlock(nullptr), DD_OK);
       },
       0x111111u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // A snapshot of the copy count is taken first. Three presents on the main thread must leave it
    // unchanged, because the frame is read where the device keeps it.
    const int copied = headless::present_counts().copied;
    for (int i = 0; i < 3; ++i) present(primary, shown);
    EXPECT_EQ(headless::present_counts().copied, copied);
    EXPECT_EQ(on_screen(), 0x111111u);
    c.change();
    EXPECT_EQ(on_screen(), 0x111111u);
    PumpMessages();
    EXPECT_EQ(on_screen(), c.after_pump);
  }

  // The frame outlives the surfaces it was presented from.
  present(primary, shown);
  // Everything the frame came from is released here, and held_ is cleared so TearDown does not
  // release those surfaces again.
  other_primary->Release();
  other->Release();
  for (auto* s : held_) s->Release();
  held_.clear();
  EXPECT_EQ(on_screen(), 0x111111u);
}

// The cursor thread blits into the primary under the display's lock while the
// main thread presents: nothing reaches the screen off the main thread, and
// neither waits for the other for good.
TEST_F(DirectDrawScreenTest, ASecondThreadBlitsWhileTheMainThreadPresentsAThousandTimes) {
  ASSERT_EQ(dd_->SetCooperativeLevel(window_, DDSCL_NORMAL), DD_OK);
  DirectDrawSurface7* primary = make(primary_desc());
  DirectDrawSurface7* frame = make(offscreen(200, 150));
  DirectDrawSurface7* cursor = make(offscreen(16, 16));
  fill(frame, [](int x, int y) { return std::uint32_t(x * y); });
  fill(cursor, [](int, int) { return 0xFFFFFFu; });
  // display_lock keeps the cursor thread's blits apart from the main thread's frame blits.
  // PumpMessages runs outside the lock, so a pump can overlap a cursor blit.
  std::mutex display_lock;
  std::atomic<bool> done{false};
  std::atomic<int> cursor_blits{0};
  std::thread cursor_thread([&] {
    int i = 0;
    while (!done) {
      std::lock_guard<std::mutex> lock(display_lock);
      // The cursor rectangle walks i mod 180 and i mod 130, so it ends at most at 195 by 145 and
      // stays inside the 200x150 window.
      RECT to = rect(i % 180, i % 130, i % 180 + 16, i % 130 + 16);
      // Only cursor blits that succeed are counted, and a failed one simply moves on to the next
      // position.
      if (primary->Blt(&to, cursor, nullptr, DDBLT_WAIT, nullptr) == DD_OK) ++cursor_blits;
      ++i;
    }
  });
  for (int i = 0; i < 1000; ++i) {
    {
      std::lock_guard<std::mutex> lock(display_lock);
      RECT to = rect(0, 0, 200, 150);
      ASSERT_EQ(primary->Blt(&to, frame, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    }
    PumpMessages();
  }
  // The stop flag is set and the thread is joined before the final pump, so no cursor blit is
  // still queued when the counts are read.
  done = true;
  cursor_thread.join();
  PumpMessages();
  EXPECT_GT(cursor_blits.load(), 0);
  const headless::PresentCounts counts = headless::present_counts();
  // Each of the 1000 main-thread presents must have been shown at least once, and nothing may have
  // been shown from the cursor thread.
  EXPECT_GE(counts.shown, 1000);
  EXPECT_EQ(counts.off_main_thread, 0);
}

} // namespace
