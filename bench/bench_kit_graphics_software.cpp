// Drawing rate of the software image's kernels, one core, 32-bit images: a
// whole 800 x 600 image and 200 sprites of 64 x 64 onto an opaque 800 x 600
// image, in Mpixel/s of pixels drawn (for rotations: the pixels the turned
// image covers).
// Aims: opaque copy >= 1,000; translucent sprites onto an opaque image >= 400;
// rotated bilinear at 30 degrees >= 100.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "BenchPictures.h"
#include "framework/graphics/MemoryImage.h"

namespace {

using benchpictures::App;
using benchpictures::Content;
using benchpictures::Pixels;
using Kit::Color;
using Kit::DrawMode;
using Kit::MemoryImage;
using Kit::Rect;

// The same scene sizes as the reference bench, so the rates of the two can be compared.
constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kSprite = 64;
constexpr int kSprites = 200;
const Rect kScreen(0, 0, kWidth, kHeight);

void Paint(MemoryImage& image, int width, int height, Content content, uint32_t seed) {
  std::vector<uint32_t> pixels = Pixels(width, height, content, seed);
  image.SetBits(pixels.data(), width, height, true);
}

struct Place {
  float x, y;
};

// Seed 7 gives the same 200 positions on every call, in [0, 736] x [0, 536], so every sprite fits
// inside the destination.
std::vector<Place> SpritePlaces() {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> x(0.0f, kWidth - kSprite), y(0.0f, kHeight - kSprite);
  std::vector<Place> places;
  for (int i = 0; i < kSprites; ++i) places.push_back({x(random), y(random)});
  return places;
}

// Runs draw once per iteration on an opaque destination (or a translucent
// one), counting pixels drawn per call.
void Run(benchmark::State& state, bool opaqueDest, double pixelsPerCall,
         const std::function<void(MemoryImage&)>& draw) {
  App();
  MemoryImage dest;
  Paint(dest, kWidth, kHeight, opaqueDest ? Content::Opaque : Content::Translucent, 1);
  for (auto _ : state) {
    draw(dest);
    benchmark::DoNotOptimize(dest.mBits);
    benchmark::ClobberMemory();
  }
  // Divided by the measured time, this gives Mpixel/s. A full copy is 480,000 pixels per call, so
  // 1,000 calls in 0.4 s read 1,200.
  state.counters["Mpixel/s"] = benchmark::Counter(pixelsPerCall * double(state.iterations()) / 1e6,
                                                  benchmark::Counter::kIsRate);
}

struct Sources {
  MemoryImage full, opaque, translucent, ball;
  // Seeds 2 to 5 give each source its own fixed pixels. The full, translucent and ball seeds are
  // those the reference bench uses.
  Sources() {
    App();
    Paint(full, kWidth, kHeight, Content::Opaque, 2);
    Paint(opaque, kSprite, kSprite, Content::Opaque, 3);
    Paint(translucent, kSprite, kSprite, Content::Translucent, 4);
    Paint(ball, kSprite, kSprite, Content::Ball, 5);
  }
};

Sources& Src() {
  static Sources* sources = new Sources();
  return *sources;
}

constexpr double kFull = double(kWidth) * kHeight;
constexpr double kAllSprites = double(kSprites) * kSprite * kSprite;
constexpr double kThirtyDegrees = 3.14159265358979323846 / 6;

// The places are made on the first call and kept. Truncation to int puts each sprite on whole
// pixels.
void Sprites(MemoryImage& dest, MemoryImage& sprite, DrawMode mode, const Color& color) {
  static const std::vector<Place> places = SpritePlaces();
  for (const Place& p : places)
    dest.Blit(&sprite, int(p.x), int(p.y), Rect(0, 0, kSprite, kSprite), color, mode);
}

// Each sprite turns about its centre, (32, 32), and is clipped to the whole destination.
void Rotated(MemoryImage& dest, MemoryImage& sprite, DrawMode mode) {
  static const std::vector<Place> places = SpritePlaces();
  for (const Place& p : places)
    dest.BlitRotated(&sprite, p.x, p.y, Rect(0, 0, kSprite, kSprite), kScreen, Color::White, mode,
                     kThirtyDegrees, kSprite / 2.0f, kSprite / 2.0f);
}

// Pixels one rotated blit of an opaque width x height image at 30 degrees
// about its centre writes, placed at (x, y) on a clear 800 x 600 image.
double Covered(int width, int height, float x, float y) {
  // The source is opaque, so every written pixel has alpha 255 and is non-zero. Counting non-zero
  // pixels on a canvas that starts clear gives the pixels written. At (100, 100) a turned 64 x 64
  // sprite stays wholly on the canvas.
  App();
  MemoryImage source, canvas;
  Paint(source, width, height, Content::Opaque, 9);
  canvas.Create(kWidth, kHeight);
  canvas.BlitRotated(&source, x, y, Rect(0, 0, width, height), kScreen, Color::White,
                     DrawMode::Normal, kThirtyDegrees, width / 2.0f, height / 2.0f);
  const uint32_t* bits = canvas.GetBits();
  double count = 0;
  for (int i = 0; i < kWidth * kHeight; ++i) count += bits[i] != 0;
  return count;
}

// Runs during static initialisation, before main. Covered therefore draws here, and App() inside
// it makes the application first.
const bool kRegistered = [] {
  struct Case {
    std::string name;
    bool opaqueDest;
    double pixels;
    std::function<void(MemoryImage&)> draw;
  };
  const Color tint(255, 160, 80, 200);
  // A sprite at (100, 100) is never clipped, so one measured coverage times 200 stands for all the
  // sprites.
  const double kRotatedSprites = kSprites * Covered(kSprite, kSprite, 100.0f, 100.0f);
  const std::vector<Case> cases = {
      {"copy/opaque/full", true, kFull,
       [](MemoryImage& d) { d.Blit(&Src().full, 0, 0, kScreen, Color::White, DrawMode::Normal); }},
      {"copy/opaque/sprites", true, kAllSprites,
       [](MemoryImage& d) { Sprites(d, Src().opaque, DrawMode::Normal, Color::White); }},
      {"blend/translucent/sprites", true, kAllSprites,
       [](MemoryImage& d) { Sprites(d, Src().translucent, DrawMode::Normal, Color::White); }},
      {"blend/ball/sprites", true, kAllSprites,
       [](MemoryImage& d) { Sprites(d, Src().ball, DrawMode::Normal, Color::White); }},
      {"composite/ball/sprites_onto_translucent", false, kAllSprites,
       [](MemoryImage& d) { Sprites(d, Src().ball, DrawMode::Normal, Color::White); }},
      {"composite/tinted/sprites", true, kAllSprites,
       [tint](MemoryImage& d) { Sprites(d, Src().ball, DrawMode::Normal, tint); }},
      {"additive/ball/sprites", true, kAllSprites,
       [](MemoryImage& d) { Sprites(d, Src().ball, DrawMode::Additive, Color::White); }},
      {"additive/tinted/sprites", true, kAllSprites,
       [tint](MemoryImage& d) { Sprites(d, Src().ball, DrawMode::Additive, tint); }},
      {"additive/opaque/full", true, kFull,
       [](MemoryImage& d) {
         d.Blit(&Src().full, 0, 0, kScreen, Color::White, DrawMode::Additive);
       }},
      {"fill/opaque/full", true, kFull,
       [](MemoryImage& d) { d.FillRect(kScreen, Color(10, 20, 30, 255), DrawMode::Normal); }},
      {"fill/translucent/full", true, kFull,
       [](MemoryImage& d) { d.FillRect(kScreen, Color(10, 20, 30, 128), DrawMode::Normal); }},
      {"fill/translucent/full_onto_translucent", false, kFull,
       [](MemoryImage& d) { d.FillRect(kScreen, Color(10, 20, 30, 128), DrawMode::Normal); }},
      {"rotated30/ball/sprites", true, kRotatedSprites,
       [](MemoryImage& d) { Rotated(d, Src().ball, DrawMode::Normal); }},
      {"rotated30/opaque/sprites", true, kRotatedSprites,
       [](MemoryImage& d) { Rotated(d, Src().opaque, DrawMode::Normal); }},
      {"rotated30/ball/sprites_additive", true, kRotatedSprites,
       [](MemoryImage& d) { Rotated(d, Src().ball, DrawMode::Additive); }},
      {"rotated30/opaque/full_clipped", true, Covered(kWidth, kHeight, 0.0f, 0.0f),
       [](MemoryImage& d) {
         d.BlitRotated(&Src().full, 0.0f, 0.0f, kScreen, kScreen, Color::White, DrawMode::Normal,
                       kThirtyDegrees, kWidth / 2.0f, kHeight / 2.0f);
       }},
      {"stretch_nearest/ball/64_to_96", true, kSprites * 96.0 * 96.0,
       [](MemoryImage& d) {
         // Each stretch case keeps its own copy of the places. The seed is the same, so the
         // positions match Sprites.
         static const std::vector<Place> places = SpritePlaces();
         for (const Place& p : places)
           d.BlitStretched(&Src().ball, Rect(int(p.x), int(p.y), 96, 96),
                           Rect(0, 0, kSprite, kSprite), kScreen, Color::White, DrawMode::Normal,
                           true);
       }},
      {"stretch_filtered/ball/64_to_96", true, kSprites * 96.0 * 96.0,
       [](MemoryImage& d) {
         static const std::vector<Place> places = SpritePlaces();
         for (const Place& p : places)
           d.BlitStretched(&Src().ball, Rect(int(p.x), int(p.y), 96, 96),
                           Rect(0, 0, kSprite, kSprite), kScreen, Color::White, DrawMode::Normal,
                           false);
       }},
      {"stretch_filtered/opaque/full_to_half", true, kFull / 4,
       [](MemoryImage& d) {
         // 800 x 600 shrunk to 400 x 300 draws 120,000 pixels, the kFull / 4 counted above.
         d.BlitStretched(&Src().full, Rect(0, 0, kWidth / 2, kHeight / 2), kScreen, kScreen,
                         Color::White, DrawMode::Normal, false);
       }},
      {"stretch_nearest/opaque/full_to_half", true, kFull / 4,
       [](MemoryImage& d) {
         d.BlitStretched(&Src().full, Rect(0, 0, kWidth / 2, kHeight / 2), kScreen, kScreen,
                         Color::White, DrawMode::Normal, true);
       }},
  };
  for (const Case& c : cases) {
    // The lambda captures the Case by value because the cases vector is destroyed when this
    // initialiser returns.
    benchmark::RegisterBenchmark(c.name.c_str(), [c](benchmark::State& state) {
      Run(state, c.opaqueDest, c.pixels, c.draw);
    })->Unit(benchmark::kMillisecond);
  }
  return true;
}();

} // namespace
