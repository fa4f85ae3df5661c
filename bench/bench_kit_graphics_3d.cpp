// The 3D renderer over the software device, one core, 32-bit 800 x 600 draw
// surface. Upload of a 1024 x 768 image: into textures made for it (pixels
// changed), and with its textures made anew. A play-screen proxy frame drawn
// with 3D on: opaque 800 x 600 background, 150 rotated 32 x 32 balls, 60
// translucent and 20 additive 64 x 64 sprites, 4 filtered stretches of
// 128 x 128 to 256 x 192, then the scene's end (parts:31), and each part
// alone (1, 2, 4, 8, 16). Aim: the frame in 4 ms or less.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "BenchPictures.h"
#include "framework/app/AppBase.h"
#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/backend.h"
#include "platform/headless/desktop_control.h"
#include "platform/window.h"
#include "support/AppWithDisplay.h"
#include "support/DirectDraw.h"

namespace {

using namespace platform;
using namespace platform::ddraw;
using benchpictures::Content;
using benchpictures::Pixels;
using Kit::Color;
using Kit::DrawMode;
using Kit::Rect;

// Size of the draw surface that the window and the screen image cover. Places uses it to keep
// every picture wholly on the surface.
constexpr int kWidth = 800;
constexpr int kHeight = 600;

// Any failed setup step ends the whole bench process, so nothing is ever timed on a half-made
// display.
void Check(bool ok) {
  if (!ok) std::abort();
}

// A display with 3D on over an 800 x 600 draw surface, as the display sets
// it up, and the screen image over it.
struct Display3D {
  testsupport::AppWithDisplay host;
  window::Handle window = nullptr;
  std::unique_ptr<Kit::DDImage> screen;
  Kit::D3DInterface* renderer = nullptr;

  // The order matters: the headless backend and its 1024 x 768 desktop come first, then the
  // window. The DirectDraw objects get the window before the cooperative level is set. The
  // surfaces come next, then the screen image over the draw surface. 3D is switched on last.
  Display3D() {
    set_backend(Backend::headless);
    headless::set_desktop_mode(desktop::mode_xrgb8888(1024, 768, 60));
    window::WindowClass c;
    c.name = "Bench3D";
    c.procedure = window::def_window_proc;
    window::register_class(c);
    window = window::create_window(0, "Bench3D", "3D", window::ws_popup | window::ws_visible, 0, 0,
                                   kWidth, kHeight);
    Kit::DDInterface& d = host.display();
    // The creation function is looked up by name in the library's export table and called through
    // that pointer. Any result other than DD_OK aborts.
    const auto createEx =
        proc_cast<DirectDrawCreateExProc>(find_export(ddraw_exports(), "DirectDrawCreateEx"));
    Check(createEx(nullptr, reinterpret_cast<void**>(&d.mDD7), IID_IDirectDraw7, nullptr) == DD_OK);
    Check(d.mDD7->QueryInterface(IID_IDirectDraw, reinterpret_cast<void**>(&d.mDD)) == DD_OK);
    d.mHWnd = window;
    d.mDD->SetCooperativeLevel(window, DDSCL_NORMAL);
    DDSURFACEDESC2 primary = testsupport::primary_desc();
    Check(d.CreateSurface(&primary, &d.mPrimarySurface, nullptr) == DD_OK);
    // The draw surface is an 800 x 600 offscreen surface with the 3D-device capability. The screen
    // image attaches to it, so every Blit below lands on it.
    DDSURFACEDESC2 draw = testsupport::offscreen(
        kWidth, kHeight, nullptr, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY);
    Check(d.CreateSurface(&draw, &d.mDrawSurface, nullptr) == DD_OK);
    d.MakeSaturationTables();
    screen = std::make_unique<Kit::DDImage>(&d);
    screen->AttachSurface(d.mDrawSurface);
    renderer = d.mD3DInterface;
    // mIs3D is set only after Init succeeds; a failed Init aborts before it.
    Check(renderer->Init(&d));
    d.mIs3D = true;
  }
  ~Display3D() {
    // The renderer is cleaned up before the screen image that wraps its draw surface is released
    // and before the window is destroyed.
    renderer->Cleanup();
    screen.reset();
    window::destroy_window(window);
  }
};

// Made on first use and shared by every bench in this file. It is never deleted, so it lasts until
// the process ends.
Display3D& Screen() {
  static Display3D* display = new Display3D();
  return *display;
}

// The image registers with the shared display. A given seed gives the same pixels in every run.
std::unique_ptr<Kit::DDImage> Make(int width, int height, Content content, uint32_t seed) {
  std::vector<uint32_t> pixels = Pixels(width, height, content, seed);
  auto image = std::make_unique<Kit::DDImage>(&Screen().host.display());
  image->SetBits(pixels.data(), width, height, true);
  return image;
}

void BM_UploadChangedPixels(benchmark::State& state) {
  Display3D& s = Screen();
  auto image = Make(1024, 768, Content::Opaque, 1);
  // The textures are made once, before timing. Each timed call then loads changed pixels into
  // textures that already exist.
  s.renderer->PreDraw();
  Check(s.renderer->CreateImageTexture(image.get()));
  for (auto _ : state) {
    // Marking the bits changed makes the next CreateImageTexture load the pixels again, not reuse
    // the earlier upload.
    image->BitsChanged();
    s.renderer->CreateImageTexture(image.get());
  }
  // The textures are removed and the renderer flushed after timing, so later benches do not start
  // with this image's textures.
  s.renderer->RemoveTextures(image.get());
  s.renderer->Flush();
  // Each iteration counts 1024 x 768 = 786,432 pixels.
  state.SetItemsProcessed(state.iterations() * 1024 * 768);
}
BENCHMARK(BM_UploadChangedPixels)->Unit(benchmark::kMillisecond);

void BM_UploadNewTextures(benchmark::State& state) {
  Display3D& s = Screen();
  auto image = Make(1024, 768, Content::Opaque, 1);
  s.renderer->PreDraw();
  for (auto _ : state) {
    // The textures are removed before each creation, so every iteration times both making the
    // textures and loading the pixels. The first removal finds none to remove.
    s.renderer->RemoveTextures(image.get());
    s.renderer->CreateImageTexture(image.get());
  }
  s.renderer->RemoveTextures(image.get());
  s.renderer->Flush();
  state.SetItemsProcessed(state.iterations() * 1024 * 768);
}
BENCHMARK(BM_UploadNewTextures)->Unit(benchmark::kMillisecond);

struct Place {
  float x, y;
};

// Positions are uniform in [0, 800 - size] x [0, 600 - size]. For the 32-pixel balls that is x in
// [0, 768] and y in [0, 568]. The panels pass 256 for both axes although they are drawn 192 high.
std::vector<Place> Places(int count, int size, uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> x(0.0f, float(kWidth - size)),
      y(0.0f, float(kHeight - size));
  std::vector<Place> places;
  for (int i = 0; i < count; ++i) places.push_back({x(random), y(random)});
  return places;
}

// The parts of the frame: each alone, or (all) the whole frame.
enum Part { kBackground = 1, kBalls = 2, kSprites = 4, kGlows = 8, kStretches = 16, kAll = 31 };

// parts is a bit mask of Part values. 31 = 1 + 2 + 4 + 8 + 16 draws the whole frame. Any single
// bit draws only that part.
void BM_ProxyFrame(benchmark::State& state) {
  const int parts = int(state.range(0));
  Display3D& s = Screen();
  auto background = Make(kWidth, kHeight, Content::Opaque, 2);
  auto ball = Make(32, 32, Content::Ball, 3);
  auto translucent = Make(64, 64, Content::Translucent, 4);
  auto glow = Make(64, 64, Content::Ball, 5);
  auto panel = Make(128, 128, Content::Ball, 6);
  const std::vector<Place> balls = Places(150, 32, 7);
  const std::vector<Place> sprites = Places(60, 64, 8);
  const std::vector<Place> glows = Places(20, 64, 9);
  const std::vector<Place> panels = Places(4, 256, 10);
  const Rect clip(0, 0, kWidth, kHeight);
  Kit::DDImage& screen = *s.screen;
  Kit::D3DInterface& renderer = *s.renderer;
  int frame = 0;
  for (auto _ : state) {
    if (parts & kBackground)
      screen.Blit(background.get(), 0, 0, Rect(0, 0, kWidth, kHeight), Color::White,
                  DrawMode::Normal);
    // The angle starts from the frame number and grows by 0.37 before each ball. In frame 2 the
    // first ball turns 0.2 + 0.37 = 0.57 and the second 0.94, so every ball differs and every
    // frame changes.
    double angle = 0.1 * frame;
    if (parts & kBalls) {
      for (const Place& p : balls)
        screen.BlitRotated(ball.get(), p.x, p.y, Rect(0, 0, 32, 32), clip, Color::White,
                           DrawMode::Normal, angle += 0.37, 16.0f, 16.0f);
    }
    if (parts & kSprites) {
      for (const Place& p : sprites)
        screen.Blit(translucent.get(), int(p.x), int(p.y), Rect(0, 0, 64, 64), Color::White,
                    DrawMode::Normal);
    }
    if (parts & kGlows) {
      for (const Place& p : glows)
        screen.Blit(glow.get(), int(p.x), int(p.y), Rect(0, 0, 64, 64), Color(255, 200, 120, 255),
                    DrawMode::Additive);
    }
    if (parts & kStretches) {
      for (const Place& p : panels)
        screen.BlitStretched(panel.get(), Rect(int(p.x), int(p.y), 256, 192), Rect(0, 0, 128, 128),
                             clip, Color::White, DrawMode::Normal, false);
    }
    // The flush is inside the timed loop, so each frame's time includes it.
    renderer.Flush();
    ++frame;
  }
  // The iteration count as a rate becomes frames per second of measured time.
  state.counters["frames/s"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProxyFrame)
    ->ArgName("parts")
    ->Arg(kAll)
    ->Arg(kBackground)
    ->Arg(kBalls)
    ->Arg(kSprites)
    ->Arg(kGlows)
    ->Arg(kStretches)
    ->Unit(benchmark::kMillisecond);

} // namespace
