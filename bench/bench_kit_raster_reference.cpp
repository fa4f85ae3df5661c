// The span fillers against a compositing library on the same buffers: each
// iteration draws a scene with our member, then the same scene with the
// library's matching operation (the order alternating), both from the same
// destination contents. Under a loaded machine only the ratio of the two is
// worth reading; pin the run to one core (taskset -c N).
//
// Scenes: one 800 x 600 frame stretched from a 320 x 240 texture, and 1,000
// 64 x 64 sprites rotated 30 degrees. Members: nearest copy (source), nearest
// alpha (over) and bilinear alpha (over). Our members are called through the
// filler table, as the driver calls them once a triangle is clipped.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "AgainstReference.h"
#include "framework/raster/SpanFiller.h"
#include "framework/raster/TriangleFillerTable.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kSpriteSize = 64;
constexpr int kSpriteCount = 1000;

struct Format {
  const char* name;
  Kit::PixelFormat ours;
  pixman_format_code_t reference;
  int bytes;
};

const Format kFormats[] = {
    {"argb8888", Kit::PixelFormat::Argb8888, PIXMAN_a8r8g8b8, 4},
    {"xrgb8888", Kit::PixelFormat::Xrgb8888, PIXMAN_x8r8g8b8, 4},
    {"rgb565", Kit::PixelFormat::Rgb565, PIXMAN_r5g6b5, 2},
    {"rgb555", Kit::PixelFormat::Rgb555, PIXMAN_x1r5g5b5, 2},
};

struct Member {
  const char* name;
  bool alpha;
  bool linear;
  pixman_op_t op;
  pixman_filter_t filter;
};

const Member kMembers[] = {
    {"nearest_copy", false, false, PIXMAN_OP_SRC, PIXMAN_FILTER_NEAREST},
    {"nearest_alpha", true, false, PIXMAN_OP_OVER, PIXMAN_FILTER_NEAREST},
    {"bilinear_alpha", true, true, PIXMAN_OP_OVER, PIXMAN_FILTER_BILINEAR},
};

// A texture in both forms: straight ARGB for our fillers, premultiplied for
// the library. Translucent textures mix every alpha at random, so groups of
// neighbouring texels are rarely all opaque or all transparent.
struct Texture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> straight;
  std::vector<uint32_t> premultiplied;
  pixman_image_t* image = nullptr;

  Texture(int w, int h, bool translucent, unsigned seed) : width(w), height(h) {
    std::mt19937 random(seed);
    for (int i = 0; i < w * h; ++i) {
      const uint32_t rgb = random() & 0xFFFFFF;
      const uint32_t a = translucent ? random() & 0xFF : 0xFF;
      straight.push_back((a << 24) | rgb);
      uint32_t p = a << 24;
      for (int shift = 0; shift < 24; shift += 8) p |= (((rgb >> shift) & 0xFF) * a / 255) << shift;
      premultiplied.push_back(p);
    }
    image = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, premultiplied.data(), w * 4);
  }
  ~Texture() { pixman_image_unref(image); }
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
};

// One quad: our two triangles and the library's transform and box.
struct Quad {
  Kit::SpanVertex corners[4]; // top left, top right, bottom left, bottom right
  pixman_transform_t transform;
  int boxX, boxY, boxWidth, boxHeight;
};

Kit::SpanVertex Corner(double x, double y, double u, double v) {
  return Kit::SpanVertex{
      static_cast<int32_t>(x * 65536), static_cast<int32_t>(y * 65536), 0, 0, 0, 0,
      static_cast<int32_t>(u * 65536), static_cast<int32_t>(v * 65536)};
}

// The library samples at pixel centres (x + 0.5, y + 0.5), ours at whole
// coordinates: our quads sit half a pixel up and left so both cover the same
// pixels from the same texels.
Quad Frame(const Texture& texture) {
  Quad quad;
  const double w = texture.width, h = texture.height;
  quad.corners[0] = Corner(-0.5, -0.5, 0, 0);
  quad.corners[1] = Corner(kWidth - 0.5, -0.5, w, 0);
  quad.corners[2] = Corner(-0.5, kHeight - 0.5, 0, h);
  quad.corners[3] = Corner(kWidth - 0.5, kHeight - 0.5, w, h);
  pixman_transform_init_scale(&quad.transform, pixman_double_to_fixed(w / kWidth),
                              pixman_double_to_fixed(h / kHeight));
  quad.boxX = 0, quad.boxY = 0, quad.boxWidth = kWidth, quad.boxHeight = kHeight;
  return quad;
}

Quad Sprite(double cx, double cy, double angle) {
  Quad quad;
  const double c = std::cos(angle), s = std::sin(angle), half = kSpriteSize / 2.0;
  const double texels[4][2] = {
      {0, 0}, {kSpriteSize, 0}, {0, kSpriteSize}, {kSpriteSize, kSpriteSize}};
  for (int i = 0; i < 4; ++i) {
    const double dx = texels[i][0] - half, dy = texels[i][1] - half;
    quad.corners[i] =
        Corner(cx - 0.5 + c * dx - s * dy, cy - 0.5 + s * dx + c * dy, texels[i][0], texels[i][1]);
  }
  // Destination to texture: rotate back about the centre.
  pixman_f_transform_t f;
  pixman_f_transform_init_identity(&f);
  pixman_f_transform_translate(&f, nullptr, -cx, -cy);
  pixman_f_transform_rotate(&f, nullptr, c, -s);
  pixman_f_transform_translate(&f, nullptr, half, half);
  pixman_transform_from_pixman_f_transform(&quad.transform, &f);
  const double extent = half * (std::fabs(c) + std::fabs(s));
  quad.boxX = static_cast<int>(std::floor(cx - extent));
  quad.boxY = static_cast<int>(std::floor(cy - extent));
  quad.boxWidth = static_cast<int>(std::ceil(cx + extent)) - quad.boxX;
  quad.boxHeight = static_cast<int>(std::ceil(cy + extent)) - quad.boxY;
  return quad;
}

struct Scene {
  const char* name;
  bool sprites;
};

const Scene kScenes[] = {{"frame", false}, {"sprites", true}};

struct Case {
  const Scene* scene;
  const Member* member;
  const Format* format;
};

void Run(benchmark::State& state, const Case& c) {
  Kit::InitTriangleFillerTable();
  const Format& format = *c.format;
  const Member& member = *c.member;
  const bool sprites = c.scene->sprites;

  const Texture texture(sprites ? kSpriteSize : 320, sprites ? kSpriteSize : 240, member.alpha, 5);
  std::vector<Quad> quads;
  double pixels = 0;
  if (sprites) {
    std::mt19937 random(9);
    std::uniform_real_distribution<double> x(45, kWidth - 45), y(45, kHeight - 45);
    for (int i = 0; i < kSpriteCount; ++i) quads.push_back(Sprite(x(random), y(random), M_PI / 6));
    pixels = double{kSpriteCount} * kSpriteSize * kSpriteSize;
  } else {
    quads.push_back(Frame(texture));
    pixels = double{kWidth} * kHeight;
  }

  // A half-transparent destination, restored before every drawing.
  const int pitch = kWidth * format.bytes;
  std::vector<uint8_t> initial(static_cast<size_t>(pitch) * kHeight);
  std::mt19937 random(11);
  for (uint8_t& b : initial) b = static_cast<uint8_t>(random());
  std::vector<uint8_t> dest(initial);
  pixman_image_t* target = pixman_image_create_bits(
      format.reference, kWidth, kHeight, reinterpret_cast<uint32_t*>(dest.data()), pitch);

  pixman_image_set_filter(texture.image, member.filter, nullptr, 0);
  pixman_image_set_repeat(texture.image, PIXMAN_REPEAT_NONE);

  const Kit::TriangleFiller filler = Kit::TriangleFillerTable[Kit::TriangleFillerIndex(
      format.ours, true, member.alpha, false, false, member.linear)];
  const Kit::SpanTexture spanTexture{texture.straight.data(), texture.width,
                                     static_cast<uint32_t>(texture.straight.size())};
  const Kit::SpanTint tint{255, 255, 255, 255};

  auto ours = [&] {
    for (const Quad& q : quads) {
      const Kit::SpanVertex first[3] = {q.corners[0], q.corners[1], q.corners[2]};
      const Kit::SpanVertex second[3] = {q.corners[1], q.corners[3], q.corners[2]};
      filler(first, dest.data(), pitch, spanTexture, tint);
      filler(second, dest.data(), pitch, spanTexture, tint);
    }
  };
  auto reference = [&] {
    for (const Quad& q : quads) {
      pixman_image_set_transform(texture.image, &q.transform);
      pixman_image_composite32(member.op, texture.image, nullptr, target, q.boxX, q.boxY, 0, 0,
                               q.boxX, q.boxY, q.boxWidth, q.boxHeight);
    }
  };
  using Clock = std::chrono::steady_clock;
  auto timed = [&](auto&& draw) {
    std::memcpy(dest.data(), initial.data(), dest.size());
    const auto start = Clock::now();
    draw();
    benchmark::ClobberMemory();
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  benchreference::RunAlternating(state, pixels, timed, ours, reference);
  pixman_image_unref(target);
}

const bool kRegistered = [] {
  static std::vector<Case> cases;
  for (const Scene& scene : kScenes)
    for (const Format& format : kFormats)
      for (const Member& member : kMembers) cases.push_back({&scene, &member, &format});
  for (const Case& c : cases)
    benchmark::RegisterBenchmark(
        (std::string("reference/") + c.scene->name + "/" + c.format->name + "/" + c.member->name)
            .c_str(),
        [&c](benchmark::State& state) { Run(state, c); })
        ->Unit(benchmark::kMillisecond);
  return true;
}();

} // namespace
