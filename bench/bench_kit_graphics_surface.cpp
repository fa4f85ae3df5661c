// Drawing rate of the surface image's kernels on one core, into the 800 x 600
// screen image of a headless display on an XRGB8888 desktop, held locked as
// for a frame: in Mpixel/s of pixels drawn (for rotations: the pixels the
// turned images cover), and the time of a play-screen proxy frame.
// Aims: plain copy >= 1,000; translucent runs >= 400; rotated bilinear
// >= 100; the proxy frame (opaque background, 150 rotated 32 x 32 balls, 60
// translucent and 20 additive 64 x 64 sprites, 4 filtered stretches of a
// 128 x 96 panel to 200 x 150, then Redraw) <= 4 ms.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "framework/app/AppBase.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "platform/backend.h"
#include "platform/ddraw.h"
#include "platform/headless/desktop_control.h"
#include "platform/window.h"

namespace {

using namespace platform;
using namespace platform::ddraw;
using Kit::Color;
using Kit::DDImage;
using Kit::DrawMode;
using Kit::MemoryImage;
using Kit::Rect;

constexpr int kWidth = 800;
constexpr int kHeight = 600;
const Rect kScreen(0, 0, kWidth, kHeight);
constexpr double kPi = 3.14159265358979323846;

void Check(bool ok) {
  if (!ok) std::abort();
}

// The application and its display, initialised for an 800 x 600 window on a
// headless XRGB8888 desktop as the game starts it; the application outlives
// every image.
struct World {
  std::unique_ptr<Kit::AppBase> app;

  World() {
    set_backend(Backend::headless);
    headless::set_desktop_mode(desktop::mode_xrgb8888(1024, 768, 60));
    window::WindowClass c;
    c.procedure = [](window::Handle w, std::uint32_t m, window::WParam wp, window::LParam lp) {
      return window::def_window_proc(w, m, wp, lp);
    };
    c.name = "SurfaceBench";
    window::register_class(c);
    const window::Handle handle =
        window::create_window(0, c.name, "bench", window::ws_popup, 0, 0, kWidth, kHeight);
    window::show_window(handle, window::sw_show);
    window::Message msg;
    while (window::peek_message(&msg, nullptr, 0, 0, window::pm_remove))
      window::dispatch_message(msg);
    app = std::make_unique<Kit::AppBase>();
    app->mWidth = kWidth;
    app->mHeight = kHeight;
    app->mDDInterface = new Kit::DDInterface(app.get());
    Check(display().Init(handle, true) == Kit::DDInterface::RESULT_OK);
  }

  Kit::DDInterface& display() { return *app->mDDInterface; }
};

World& TheWorld() {
  static World* world = new World();
  return *world;
}

enum class Content { Opaque, Translucent, Ball, Glow, White };

// Opaque: random colours. Translucent: every alpha between 1 and 254. Ball:
// an opaque disc with a translucent rim and transparent corners. Glow: alpha
// falling smoothly from the centre to 0 at the rim.
std::vector<uint32_t> Pixels(int width, int height, Content content, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint32_t> pixels(size_t(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double r = std::hypot(x - width / 2.0 + 0.5, y - height / 2.0 + 0.5) / (width / 2.0);
      uint32_t alpha = 255;
      if (content == Content::Translucent) alpha = 1 + random() % 254;
      if (content == Content::Ball)
        alpha = r < 0.85 ? 255 : (r < 1.0 ? uint32_t((1.0 - r) / 0.15 * 254) + 1 : 0);
      if (content == Content::Glow) alpha = r < 1.0 ? uint32_t((1.0 - r) * 255) : 0;
      const uint32_t rgb = content == Content::White ? 0xFFFFFF : random() & 0xFFFFFF;
      pixels[size_t(y) * width + x] = alpha << 24 | rgb;
    }
  }
  return pixels;
}

// Images as the application loads them: surface images, which get a surface
// when opaque or colour-keyed and stay in memory when translucent.
std::unique_ptr<DDImage> Loaded(int width, int height, Content content, uint32_t seed) {
  auto image = std::make_unique<DDImage>(&TheWorld().display());
  const std::vector<uint32_t> pixels = Pixels(width, height, content, seed);
  image->SetBits(pixels.data(), width, height, true);
  image->CreateSurface();
  return image;
}

std::unique_ptr<MemoryImage> Software(int width, int height, Content content, uint32_t seed) {
  auto image = std::make_unique<MemoryImage>(TheWorld().app.get());
  const std::vector<uint32_t> pixels = Pixels(width, height, content, seed);
  image->SetBits(pixels.data(), width, height, true);
  return image;
}

// The display's screen image, over its draw surface.
DDImage* Screen() { return TheWorld().display().GetScreenImage(); }

struct Place {
  float x, y;
  double angle;
};

std::vector<Place> Places(int count, int size, uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> x(0.0f, float(kWidth - size)),
      y(0.0f, float(kHeight - size));
  std::uniform_real_distribution<double> angle(0.0, 2 * kPi);
  std::vector<Place> places;
  for (int i = 0; i < count; ++i) places.push_back({x(random), y(random), angle(random)});
  return places;
}

// Pixels an image turned by 30 degrees about its centre covers at the
// places: an opaque white one drawn onto black, counted place by place.
double Covered(int size, const std::vector<Place>& places) {
  auto source = Software(size, size, Content::White, 1);
  DDImage* screen = Screen();
  screen->FillRect(kScreen, Color(0, 0, 0, 255), DrawMode::Normal);
  double count = 0;
  for (const Place& p : places) {
    screen->BlitRotated(source.get(), p.x, p.y, Rect(0, 0, size, size), kScreen, Color::White,
                        DrawMode::Normal, kPi / 6, size / 2.0f, size / 2.0f);
    Check(screen->LockSurface());
    const auto& lock = screen->mLockDescription;
    for (int y = 0; y < kHeight; ++y) {
      auto* row =
          reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lock.lpSurface) + y * lock.lPitch);
      for (int x = 0; x < kWidth; ++x) {
        count += row[x] != 0;
        row[x] = 0;
      }
    }
    screen->UnlockSurface();
  }
  return count;
}

// Runs draw once per iteration onto the locked screen image, counting the
// pixels drawn per call.
void Run(benchmark::State& state, double pixelsPerCall, const std::function<void(DDImage&)>& draw) {
  DDImage* screen = Screen();
  screen->FillRect(kScreen, Color(40, 60, 80, 255), DrawMode::Normal);
  Check(screen->LockSurface());
  for (auto _ : state) {
    draw(*screen);
    benchmark::ClobberMemory();
  }
  screen->UnlockSurface();
  state.counters["Mpixel/s"] = benchmark::Counter(pixelsPerCall * double(state.iterations()) / 1e6,
                                                  benchmark::Counter::kIsRate);
}

constexpr int kSprite = 64;
constexpr int kSprites = 200;
constexpr double kFull = double(kWidth) * kHeight;
constexpr double kAllSprites = double(kSprites) * kSprite * kSprite;

void Sprites(DDImage& screen, Kit::Image& sprite, DrawMode mode) {
  static const std::vector<Place> places = Places(kSprites, kSprite, 7);
  for (const Place& p : places)
    screen.Blit(&sprite, int(p.x), int(p.y), Rect(0, 0, kSprite, kSprite), Color::White, mode);
}

// The play-screen proxy frame, drawn the widget manager's way: one lock for
// the whole frame.
struct Frame {
  std::unique_ptr<DDImage> background = Loaded(kWidth, kHeight, Content::Opaque, 11);
  std::unique_ptr<DDImage> ball = Loaded(32, 32, Content::Ball, 12);
  std::unique_ptr<DDImage> glow = Loaded(kSprite, kSprite, Content::Glow, 13);
  std::unique_ptr<DDImage> spark = Loaded(kSprite, kSprite, Content::Ball, 14);
  std::unique_ptr<DDImage> panel = Loaded(128, 96, Content::Opaque, 15);
  std::vector<Place> balls = Places(150, 32, 21);
  std::vector<Place> glows = Places(60, kSprite, 22);
  std::vector<Place> sparks = Places(20, kSprite, 23);
  std::vector<Place> panels = Places(4, 200, 24);

  void Draw(DDImage& screen) {
    Check(screen.LockSurface());
    screen.Blit(background.get(), 0, 0, kScreen, Color::White, DrawMode::Normal);
    for (const Place& p : balls)
      screen.BlitRotated(ball.get(), p.x, p.y, Rect(0, 0, 32, 32), kScreen, Color::White,
                         DrawMode::Normal, p.angle, 16.0f, 16.0f);
    for (const Place& p : glows)
      screen.Blit(glow.get(), int(p.x), int(p.y), Rect(0, 0, kSprite, kSprite), Color::White,
                  DrawMode::Normal);
    for (const Place& p : sparks)
      screen.Blit(spark.get(), int(p.x), int(p.y), Rect(0, 0, kSprite, kSprite), Color::White,
                  DrawMode::Additive);
    for (const Place& p : panels)
      screen.BlitStretched(panel.get(), Rect(int(p.x), int(p.y), 200, 150), Rect(0, 0, 128, 96),
                           kScreen, Color::White, DrawMode::Normal, false);
    screen.UnlockSurface();
  }
};

// Built at the first run, not while static objects are still being made.
struct Sources {
  std::unique_ptr<MemoryImage> fullSoftware = Software(kWidth, kHeight, Content::Opaque, 2);
  std::unique_ptr<DDImage> fullLoaded = Loaded(kWidth, kHeight, Content::Opaque, 2);
  std::unique_ptr<MemoryImage> opaque = Software(kSprite, kSprite, Content::Opaque, 3);
  std::unique_ptr<MemoryImage> translucent = Software(kSprite, kSprite, Content::Translucent, 4);
  std::unique_ptr<MemoryImage> ball = Software(kSprite, kSprite, Content::Ball, 5);
  std::unique_ptr<MemoryImage> glow = Software(kSprite, kSprite, Content::Glow, 6);
  std::vector<Place> turned = Places(kSprites, kSprite, 8);
  double rotatedPixels = Covered(kSprite, turned);
};

Sources& Src() {
  static Sources* sources = new Sources();
  return *sources;
}

const bool kRegistered = [] {
  struct Case {
    std::string name;
    std::function<double()> pixels;
    std::function<void(DDImage&)> draw;
  };
  const auto full = [] { return kFull; };
  const auto sprites = [] { return kAllSprites; };
  const auto rotated = [] { return Src().rotatedPixels; };
  const auto stretched = [] { return kSprites * 96.0 * 96.0; };
  const std::vector<Case> cases = {
      {"copy/display_pixels/full", full,
       [](DDImage& s) {
         s.Blit(Src().fullSoftware.get(), 0, 0, kScreen, Color::White, DrawMode::Normal);
       }},
      {"copy/blitter/full", full,
       [](DDImage& s) {
         s.Blit(Src().fullLoaded.get(), 0, 0, kScreen, Color::White, DrawMode::Normal);
       }},
      {"copy/display_pixels/sprites", sprites,
       [](DDImage& s) { Sprites(s, *Src().opaque, DrawMode::Normal); }},
      {"runs/translucent/sprites", sprites,
       [](DDImage& s) { Sprites(s, *Src().translucent, DrawMode::Normal); }},
      {"runs/glow/sprites", sprites, [](DDImage& s) { Sprites(s, *Src().glow, DrawMode::Normal); }},
      {"runs/ball/sprites", sprites, [](DDImage& s) { Sprites(s, *Src().ball, DrawMode::Normal); }},
      {"runs/additive_ball/sprites", sprites,
       [](DDImage& s) { Sprites(s, *Src().ball, DrawMode::Additive); }},
      {"rotated30/ball/sprites", rotated,
       [](DDImage& s) {
         for (const Place& p : Src().turned)
           s.BlitRotated(Src().ball.get(), p.x, p.y, Rect(0, 0, kSprite, kSprite), kScreen,
                         Color::White, DrawMode::Normal, kPi / 6, 32.0f, 32.0f);
       }},
      {"rotated30/opaque/sprites", rotated,
       [](DDImage& s) {
         for (const Place& p : Src().turned)
           s.BlitRotated(Src().opaque.get(), p.x, p.y, Rect(0, 0, kSprite, kSprite), kScreen,
                         Color::White, DrawMode::Normal, kPi / 6, 32.0f, 32.0f);
       }},
      {"rotated30/ball/sprites_additive", rotated,
       [](DDImage& s) {
         for (const Place& p : Src().turned)
           s.BlitRotated(Src().ball.get(), p.x, p.y, Rect(0, 0, kSprite, kSprite), kScreen,
                         Color::White, DrawMode::Additive, kPi / 6, 32.0f, 32.0f);
       }},
      {"stretch_nearest/ball/64_to_96", stretched,
       [](DDImage& s) {
         for (const Place& p : Src().turned)
           s.BlitStretched(Src().ball.get(), Rect(int(p.x), int(p.y), 96, 96),
                           Rect(0, 0, kSprite, kSprite), kScreen, Color::White, DrawMode::Normal,
                           true);
       }},
      {"stretch_filtered/opaque/64_to_96", stretched,
       [](DDImage& s) {
         for (const Place& p : Src().turned)
           s.BlitStretched(Src().opaque.get(), Rect(int(p.x), int(p.y), 96, 96),
                           Rect(0, 0, kSprite, kSprite), kScreen, Color::White, DrawMode::Normal,
                           false);
       }},
  };
  for (const Case& c : cases) {
    benchmark::RegisterBenchmark(c.name.c_str(), [c](benchmark::State& state) {
      Src(); // its images are made before the screen is locked
      Run(state, c.pixels(), c.draw);
    })->Unit(benchmark::kMillisecond);
  }
  for (const bool present : {false, true}) {
    const char* name = present ? "frame/play_screen_proxy" : "frame/play_screen_proxy_unpresented";
    benchmark::RegisterBenchmark(name, [present](benchmark::State& state) {
      Frame frame;
      DDImage* screen = Screen();
      for (auto _ : state) {
        frame.Draw(*screen);
        if (present) Check(TheWorld().display().Redraw(nullptr));
        benchmark::ClobberMemory();
      }
    })->Unit(benchmark::kMillisecond);
  }
  return true;
}();

} // namespace
