// By hand, in a real window (under a virtual X display: xvfb-run): a frame
// drawn the widget manager's way with opaque and colour-keyed images, and a
// cursor that a second thread moves round a circle between frames, as the
// application's cursor thread does. Grabs of the window go to the folder given.
//
//   display_frame_view <folder> [frames] [16|32]
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/app/AppBase.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "platform/backend.h"
#include "platform/headless/screen.h"
#include "platform/time.h"
#include "platform/window.h"

namespace {

namespace pw = platform::window;

// The window size; the background image fills it exactly and Background's gradient divides by it.
constexpr int kWidth = 320, kHeight = 240;

// Drains every pending window message without blocking, so the window keeps painting between
// frames.
void Pump() {
  pw::Message msg;
  while (pw::peek_message(&msg, nullptr, 0, 0, pw::pm_remove)) pw::dispatch_message(msg);
}

// Fills a width × height ARGB buffer from the pixel function and hands it to a DDImage; only when
// surface is true does it also call CreateSurface.
std::unique_ptr<Kit::DDImage> MakeImage(Kit::DDInterface& display, int width, int height,
                                        uint32_t (*pixel)(int, int), bool surface) {
  std::vector<uint32_t> pixels(size_t(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels[size_t(y) * width + x] = pixel(x, y);
  auto image = std::make_unique<Kit::DDImage>(&display);
  image->SetBits(pixels.data(), width, height, true);
  if (surface) image->CreateSurface();
  return image;
}

uint32_t Background(int x, int y) {
  const uint32_t r = uint32_t(x * 255 / kWidth), g = uint32_t(y * 255 / kHeight);
  // Adds 40 to blue on alternate 16-pixel squares: (20, 5) gives 20/16 + 5/16 = 1, so blue is 120.
  const uint32_t check = ((x / 16 + y / 16) % 2) * 40;
  return 0xFF000000u | r << 16 | g << 8 | (80 + check);
}
uint32_t Panel(int x, int y) {
  // A 2-pixel white border on all four sides of the 80 × 40 panel (columns and rows 0, 1 and
  // beyond 77 or 37) around an opaque dark fill.
  return (x < 2 || y < 2 || x > 77 || y > 37) ? 0xFFFFFFFFu : 0xFF203040u;
}
// A ring: see-through outside and inside.
uint32_t Ring(int x, int y) {
  // Opaque where the squared distance from (24, 24) lies strictly between 144 and 576, alpha zero
  // elsewhere.
  const int dx = x - 24, dy = y - 24, d = dx * dx + dy * dy;
  return d < 24 * 24 && d > 12 * 12 ? 0xFFE0C020u : 0x00000000u;
}
// An arrow with a black outline, its tip at the centre of the 32 x 32 image.
uint32_t Arrow(int x, int y) {
  const int ax = x - 16, ay = y - 16;
  // Only points in the triangle at and below the tip with ax <= ay <= 14 are drawn; everything
  // else has alpha zero.
  if (ax < 0 || ay < 0 || ax > ay || ay > 14) return 0;
  return (ax == 0 || ax == ay || ay == 14) ? 0xFF000000u : 0xFFFFFFFFu;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: display_frame_view <folder> [frames] [16|32]\n");
    return 2;
  }
  const std::string folder = argv[1];
  // atoi gives 0 for a non-numeric argument, so no frames are drawn.
  const int frames = argc > 2 ? std::atoi(argv[2]) : 180;
  // Only the literal "16" changes the depth; it is set before the backend is chosen.
  if (argc > 3 && std::string(argv[3]) == "16") setenv("GORVATH_DESKTOP_DEPTH", "16", 1);
  const char* backend = std::getenv("GORVATH_PLATFORM");
  platform::set_backend_by_name(backend != nullptr ? backend : "sdl");

  pw::WindowClass c;
  c.procedure = [](pw::Handle w, std::uint32_t m, pw::WParam wp, pw::LParam lp) {
    return pw::def_window_proc(w, m, wp, lp);
  };
  c.name = "DisplayFrameView";
  pw::register_class(c);
  const pw::Handle window =
      pw::create_window(0, c.name, "Gorvath display", pw::ws_popup, 40, 30, kWidth, kHeight);
  pw::show_window(window, pw::sw_show);
  // Pumps once so the window is shown before the display is initialised on it.
  Pump();

  int status = 0;
  {
    Kit::AppBase app;
    app.mWidth = kWidth;
    app.mHeight = kHeight;
    app.mDDInterface = new Kit::DDInterface(&app);
    Kit::DDInterface& display = *app.mDDInterface;
    const int32_t result = display.Init(window, true);
    std::printf("Init: %s %s; %d bits, %d Hz\n", Kit::DDInterface::ResultName(result).c_str(),
                display.mErrorString.c_str(), display.mBitsPerPixel, display.mRefreshRate);
    if (result != Kit::DDInterface::RESULT_OK) return 1;

    auto background = MakeImage(display, kWidth, kHeight, Background, true);
    auto panel = MakeImage(display, 80, 40, Panel, false);
    // The same ring twice, one with a surface and one without, drawn side by side so both appear
    // in each grab.
    auto ringBlitter = MakeImage(display, 48, 48, Ring, true);
    auto ringKernel = MakeImage(display, 48, 48, Ring, false);
    auto cursor = MakeImage(display, 32, 32, Arrow, false);
    display.SetCursorImage(cursor.get());

    std::atomic<bool> stop{false};
    // Moves the cursor every 10 ms round an ellipse of 100 by 80 pixels about (160, 120); a step
    // of 0.05 radians takes about 126 steps, roughly 1.3 s, per lap, while the main thread draws
    // on the same display.
    std::thread cursorThread([&] {
      for (int i = 0; !stop; ++i) {
        const double angle = i * 0.05;
        display.SetCursorPos(kWidth / 2 + int(std::lround(100 * std::cos(angle))),
                             kHeight / 2 + int(std::lround(80 * std::sin(angle))));
        platform::time::sleep_ms(10);
      }
    });
    int failed = 0;
    for (int frame = 0; frame < frames; ++frame) {
      Kit::DDImage* screen = display.GetScreenImage();
      // The screen is locked for drawing and unlocked before Redraw; the Graphics lives in its own
      // scope so it ends before UnlockSurface.
      screen->LockSurface();
      {
        Kit::Graphics g(screen);
        g.DrawImage(background.get(), 0, 0);
        // The panel slides one pixel per frame and wraps after 200 frames, x from 20 to 219.
        g.DrawImage(panel.get(), 20 + frame % 200, 20);
        g.DrawImage(ringBlitter.get(), 60, 140);
        g.DrawImage(ringKernel.get(), 200, 140);
      }
      screen->UnlockSurface();
      // Each false return from Redraw counts as one failed present.
      failed += !display.Redraw(nullptr);
      Pump();
      platform::time::sleep_ms(12);
      // Grabs at frames 30, 90, 150 and so on.
      if (frame % 60 == 30) {
        const std::string path = folder + "/frame" + std::to_string(frame) + ".png";
        const bool written = platform::headless::write_screen_png(
            path, platform::headless::ScreenPart::client_area, window);
        std::printf("%s %s (cursor at %d, %d)\n", written ? "wrote" : "could not write",
                    path.c_str(), display.mCursorDrawnX.load(), display.mCursorDrawnY.load());
      }
    }
    // The cursor thread uses the display, so it is stopped and joined before any teardown.
    stop = true;
    cursorThread.join();
    Pump();
    std::printf("%d frames, %d failed presents\n", frames, failed);
    status = failed == 0 ? 0 : 1;
    // The cursor image is cleared before the cursor is freed, and all images are released while
    // the display still exists.
    display.SetCursorImage(nullptr);
    cursor.reset();
    ringKernel.reset();
    ringBlitter.reset();
    panel.reset();
    background.reset();
  }
  pw::destroy_window(window);
  return status;
}
