// The software image's kernels against a compositing library doing the same
// work: each iteration draws a scene with our kernel, then the same scene
// with the library's matching operation (the order alternating), both from
// the same destination contents, and prints both rates and their ratio
// (ours / library, above 1: ours is faster), from processor time. Under a
// loaded machine only the ratio is worth reading; pin the run to one core
// (taskset -c N).
//
// Scenes as in bench_kit_graphics_software: an 800 x 600 destination, opaque
// or translucent, 200 sprites of 64 x 64 (or stretched to 96 x 96), or the
// whole image. The library gets premultiplied copies of the same pixels.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "AgainstReference.h"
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

// Scene sizes match the software bench: an 800 x 600 destination and 200 sprites of 64 x 64.
constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kSprite = 64;
constexpr int kSprites = 200;
const Rect kScreen(0, 0, kWidth, kHeight);

// The vector is taken by value, so the caller's straight-alpha pixels stay untouched. Each colour
// channel becomes round(c * a / 255) through (c * a + 127) / 255. For c = 200 and a = 128: 25,727
// / 255 gives 100. Alpha 255 leaves c unchanged, and alpha 0 zeroes every channel.
std::vector<uint32_t> Premultiplied(std::vector<uint32_t> pixels) {
  for (uint32_t& p : pixels) {
    const uint32_t a = p >> 24;
    uint32_t out = a << 24;
    for (int shift = 0; shift < 24; shift += 8)
      out |= ((((p >> shift) & 0xFF) * a + 127) / 255) << shift;
    p = out;
  }
  return pixels;
}

// One picture in both forms.
struct Picture {
  int width, height;
  MemoryImage image;
  std::vector<uint32_t> premultiplied;
  pixman_image_t* reference;

  Picture(int w, int h, Content content, uint32_t seed) : width(w), height(h) {
    // App() is called first because images register with the application.
    App();
    const std::vector<uint32_t> pixels = Pixels(w, h, content, seed);
    image.SetBits(pixels.data(), w, h, true);
    premultiplied = Premultiplied(pixels);
    // The library image draws from the premultiplied vector's own buffer, with a stride of w * 4
    // bytes. Copying is deleted so that buffer keeps its owner.
    reference = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, premultiplied.data(), w * 4);
  }
  ~Picture() { pixman_image_unref(reference); }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
};

// Seeds 2, 4 and 5 match the software bench's full, translucent and ball pictures, so both benches
// draw the same pixels.
struct Sources {
  Picture full{kWidth, kHeight, Content::Opaque, 2};
  Picture translucent{kSprite, kSprite, Content::Translucent, 4};
  Picture ball{kSprite, kSprite, Content::Ball, 5};
};

// Built on first use and never deleted. The kernels and registration reach it from any bench.
Sources& Src() {
  static Sources* sources = new Sources();
  return *sources;
}

struct Place {
  int x, y;
};

// Made once with seed 7, as in the software bench. The floats fall in [0, 736] x [0, 536] and are
// truncated to ints, so both benches place sprites at the same pixels.
const std::vector<Place>& Places() {
  static const std::vector<Place> places = [] {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> x(0.0f, kWidth - kSprite), y(0.0f, kHeight - kSprite);
    std::vector<Place> made;
    for (int i = 0; i < kSprites; ++i) made.push_back({int(x(random)), int(y(random))});
    return made;
  }();
  return places;
}

// The destination in both forms, restored before every drawing.
struct Target {
  // straight is the destination's own contents and premultiplied is their library form. drawn is
  // the buffer the library image draws into, so it alone changes.
  std::vector<uint32_t> straight, premultiplied, drawn;
  MemoryImage image;
  pixman_image_t* reference;

  explicit Target(bool opaque) {
    App();
    straight = Pixels(kWidth, kHeight, opaque ? Content::Opaque : Content::Translucent, 1);
    premultiplied = Premultiplied(straight);
    drawn = premultiplied;
    // The library image wraps drawn. Copying premultiplied back into drawn restores the library's
    // destination without making a new image.
    reference =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, drawn.data(), kWidth * 4);
  }
  ~Target() { pixman_image_unref(reference); }
  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;

  // Our image gets the straight pixels again through SetBits. The library's buffer is copied back:
  // 800 * 600 * 4 = 1,920,000 bytes.
  void Reset() {
    image.SetBits(straight.data(), kWidth, kHeight, true);
    std::memcpy(drawn.data(), premultiplied.data(), drawn.size() * 4);
  }
};

// Library colour channels are 16-bit, so callers scale 8-bit values by 257, which maps 255 to
// 65535. With component alpha set, each colour channel of the fill multiplies its own channel of
// the source, which makes the fill a tint mask.
pixman_image_t* Solid(uint16_t r, uint16_t g, uint16_t b, uint16_t a, bool componentAlpha) {
  const pixman_color_t colour = {r, g, b, a};
  pixman_image_t* solid = pixman_image_create_solid_fill(&colour);
  if (componentAlpha) pixman_image_set_component_alpha(solid, 1);
  return solid;
}

// Each sprite is drawn whole, from source and mask origin (0, 0) to its place.
void Sprites(pixman_op_t op, pixman_image_t* sprite, pixman_image_t* mask, pixman_image_t* dest) {
  for (const Place& p : Places())
    pixman_image_composite32(op, sprite, mask, dest, 0, 0, 0, 0, p.x, p.y, kSprite, kSprite);
}

// The library transform maps destination coordinates to source coordinates, so the scale is source
// over destination. From 64 to 96 that is 64 / 96, about 0.667. The transform is cleared
// afterwards because the source image is shared with other kernels.
void Stretch(pixman_op_t op, pixman_image_t* source, int sw, int sh, pixman_image_t* dest, int x,
             int y, int dw, int dh) {
  pixman_f_transform f;
  pixman_transform_t t;
  pixman_f_transform_init_scale(&f, double(sw) / dw, double(sh) / dh);
  pixman_transform_from_pixman_f_transform(&t, &f);
  pixman_image_set_transform(source, &t);
  pixman_image_composite32(op, source, nullptr, dest, 0, 0, 0, 0, x, y, dw, dh);
  pixman_image_set_transform(source, nullptr);
}

// pixels is the count drawn per call. It turns both timings into Mpixel/s.
struct Kernel {
  std::string name;
  bool opaqueDest;
  double pixels;
  std::function<void(MemoryImage&)> ours;
  std::function<void(pixman_image_t*)> reference;
};

// Processor time of this thread: other programs sharing the core barely move it.
double ThreadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Src() builds the shared pictures before anything is timed. The target is reset before each timed
// draw, outside the measured span. ClobberMemory comes before the second clock read, so the draw's
// writes fall inside it.
void Run(benchmark::State& state, const Kernel& kernel) {
  Src();
  Target target(kernel.opaqueDest);
  auto timed = [&](auto&& draw) {
    target.Reset();
    const double start = ThreadSeconds();
    draw();
    benchmark::ClobberMemory();
    return ThreadSeconds() - start;
  };
  const auto ours = [&] { kernel.ours(target.image); };
  const auto reference = [&] { kernel.reference(target.reference); };
  benchreference::RunAlternating(state, kernel.pixels, timed, ours, reference);
}

// 800 x 600 = 480,000 pixels. The sprites cover 200 x 4,096 = 819,200, and stretched to 96 x 96
// they cover 200 x 9,216 = 1,843,200.
constexpr double kFull = double(kWidth) * kHeight;
constexpr double kAllSprites = double(kSprites) * kSprite * kSprite;
constexpr double kStretchedSprites = double(kSprites) * 96 * 96;

void OurSprites(MemoryImage& d, MemoryImage& sprite, DrawMode mode, const Color& color) {
  for (const Place& p : Places())
    d.Blit(&sprite, p.x, p.y, Rect(0, 0, kSprite, kSprite), color, mode);
}

void OurStretches(MemoryImage& d, bool fast) {
  for (const Place& p : Places())
    d.BlitStretched(&Src().ball.image, Rect(p.x, p.y, 96, 96), Rect(0, 0, kSprite, kSprite),
                    kScreen, Color::White, DrawMode::Normal, fast);
}

void ReferenceStretches(pixman_image_t* d, pixman_filter_t filter) {
  pixman_image_t* ball = Src().ball.reference;
  // The filter is set on the shared ball picture and put back to nearest afterwards, so other
  // kernels sample it that way.
  pixman_image_set_filter(ball, filter, nullptr, 0);
  for (const Place& p : Places())
    Stretch(PIXMAN_OP_OVER, ball, kSprite, kSprite, d, p.x, p.y, 96, 96);
  pixman_image_set_filter(ball, PIXMAN_FILTER_NEAREST, nullptr, 0);
}

void ReferenceHalf(pixman_image_t* d, pixman_filter_t filter) {
  pixman_image_t* full = Src().full.reference;
  pixman_image_set_filter(full, filter, nullptr, 0);
  // Pad repeat makes samples past the image's edge take the edge pixels, not transparent ones.
  // Source replaces the destination, and 800 x 600 into 400 x 300 is a scale of 2.
  pixman_image_set_repeat(full, PIXMAN_REPEAT_PAD);
  Stretch(PIXMAN_OP_SRC, full, kWidth, kHeight, d, 0, 0, kWidth / 2, kHeight / 2);
  pixman_image_set_repeat(full, PIXMAN_REPEAT_NONE);
  pixman_image_set_filter(full, PIXMAN_FILTER_NEAREST, nullptr, 0);
}

// Benches are registered during static initialisation. The kernels, tint and fills are static
// because each registered lambda keeps a reference to its Kernel, which must outlive main's run.
const bool kRegistered = [] {
  static const Color tint(255, 160, 80, 200);
  // The mask carries the same (255, 160, 80, 200) as our tint, scaled to 16 bits, with component
  // alpha so each channel is tinted separately.
  static pixman_image_t* tintMask = Solid(0xFFFF, 160 * 257, 80 * 257, 200 * 257, true);
  // Premultiplied (10, 20, 30) at alpha 128.
  static pixman_image_t* translucentFill = Solid(5 * 257, 10 * 257, 15 * 257, 128 * 257, false);
  static const std::vector<Kernel> kernels = {
      {"copy/opaque/full", true, kFull,
       [](MemoryImage& d) {
         d.Blit(&Src().full.image, 0, 0, kScreen, Color::White, DrawMode::Normal);
       },
       [](pixman_image_t* d) {
         pixman_image_composite32(PIXMAN_OP_SRC, Src().full.reference, nullptr, d, 0, 0, 0, 0, 0, 0,
                                  kWidth, kHeight);
       }},
      {"blend/translucent/sprites", true, kAllSprites,
       [](MemoryImage& d) {
         OurSprites(d, Src().translucent.image, DrawMode::Normal, Color::White);
       },
       [](pixman_image_t* d) { Sprites(PIXMAN_OP_OVER, Src().translucent.reference, nullptr, d); }},
      {"blend/ball/sprites", true, kAllSprites,
       [](MemoryImage& d) { OurSprites(d, Src().ball.image, DrawMode::Normal, Color::White); },
       [](pixman_image_t* d) { Sprites(PIXMAN_OP_OVER, Src().ball.reference, nullptr, d); }},
      {"composite/ball/sprites_onto_translucent", false, kAllSprites,
       [](MemoryImage& d) { OurSprites(d, Src().ball.image, DrawMode::Normal, Color::White); },
       [](pixman_image_t* d) { Sprites(PIXMAN_OP_OVER, Src().ball.reference, nullptr, d); }},
      {"composite/tinted/sprites", true, kAllSprites,
       [](MemoryImage& d) { OurSprites(d, Src().ball.image, DrawMode::Normal, tint); },
       [](pixman_image_t* d) { Sprites(PIXMAN_OP_OVER, Src().ball.reference, tintMask, d); }},
      {"additive/ball/sprites", true, kAllSprites,
       [](MemoryImage& d) { OurSprites(d, Src().ball.image, DrawMode::Additive, Color::White); },
       [](pixman_image_t* d) { Sprites(PIXMAN_OP_ADD, Src().ball.reference, nullptr, d); }},
      {"additive/tinted/sprites", true, kAllSprites,
       [](MemoryImage& d) { OurSprites(d, Src().ball.image, DrawMode::Additive, tint); },
       [](pixman_image_t* d) { Sprites(PIXMAN_OP_ADD, Src().ball.reference, tintMask, d); }},
      {"additive/opaque/full", true, kFull,
       [](MemoryImage& d) {
         d.Blit(&Src().full.image, 0, 0, kScreen, Color::White, DrawMode::Additive);
       },
       [](pixman_image_t* d) {
         pixman_image_composite32(PIXMAN_OP_ADD, Src().full.reference, nullptr, d, 0, 0, 0, 0, 0, 0,
                                  kWidth, kHeight);
       }},
      {"fill/translucent/full", true, kFull,
       [](MemoryImage& d) { d.FillRect(kScreen, Color(10, 20, 30, 128), DrawMode::Normal); },
       [](pixman_image_t* d) {
         pixman_image_composite32(PIXMAN_OP_OVER, translucentFill, nullptr, d, 0, 0, 0, 0, 0, 0,
                                  kWidth, kHeight);
       }},
      {"fill/translucent/full_onto_translucent", false, kFull,
       [](MemoryImage& d) { d.FillRect(kScreen, Color(10, 20, 30, 128), DrawMode::Normal); },
       [](pixman_image_t* d) {
         pixman_image_composite32(PIXMAN_OP_OVER, translucentFill, nullptr, d, 0, 0, 0, 0, 0, 0,
                                  kWidth, kHeight);
       }},
      {"stretch_nearest/ball/64_to_96", true, kStretchedSprites,
       [](MemoryImage& d) { OurStretches(d, true); },
       [](pixman_image_t* d) { ReferenceStretches(d, PIXMAN_FILTER_NEAREST); }},
      {"stretch_filtered/ball/64_to_96", true, kStretchedSprites,
       [](MemoryImage& d) { OurStretches(d, false); },
       [](pixman_image_t* d) { ReferenceStretches(d, PIXMAN_FILTER_BILINEAR); }},
      {"stretch_filtered/opaque/full_to_half", true, kFull / 4,
       [](MemoryImage& d) {
         d.BlitStretched(&Src().full.image, Rect(0, 0, kWidth / 2, kHeight / 2), kScreen, kScreen,
                         Color::White, DrawMode::Normal, false);
       },
       [](pixman_image_t* d) { ReferenceHalf(d, PIXMAN_FILTER_BILINEAR); }},
      {"stretch_nearest/opaque/full_to_half", true, kFull / 4,
       [](MemoryImage& d) {
         d.BlitStretched(&Src().full.image, Rect(0, 0, kWidth / 2, kHeight / 2), kScreen, kScreen,
                         Color::White, DrawMode::Normal, true);
       },
       [](pixman_image_t* d) { ReferenceHalf(d, PIXMAN_FILTER_NEAREST); }},
  };
  // Every name gets the software_reference/ prefix, so these benches stay apart from the software
  // bench's same-named cases.
  for (const Kernel& k : kernels)
    benchmark::RegisterBenchmark(("software_reference/" + k.name).c_str(),
                                 [&k](benchmark::State& state) { Run(state, k); })
        ->Unit(benchmark::kMillisecond);
  return true;
}();

} // namespace
