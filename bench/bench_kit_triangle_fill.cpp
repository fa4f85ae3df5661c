// Fill rate of the software triangle rasterizer per destination format and
// filler member, on three scenes: one full-screen quad, 1,000 rotated 64 x 64
// sprites partly clipped, and 100,000 small triangles.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "framework/graphics/DrawSoftwareTriangles.h"
#include "framework/raster/ClipPolygon.h"
#include "framework/raster/TriangleFillerTable.h"

namespace {

using Kit::TriangleVertex;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

struct Scene {
  std::string name;
  std::vector<std::vector<TriangleVertex>> strips;
  double pixels = 0.0; // covered area after clipping
  size_t triangles = 0;
};

// Clips the triangle to the drawable rectangle and sums the cross products of successive vertices
// (the shoelace formula); for example, (0,0), (10,0), (0,10) gives 0 + 100 + 0, so 50. If clipping
// leaves no vertices, n is 0, the loop never runs, and the area is 0.
double ClippedArea(const TriangleVertex* a, const TriangleVertex* b, const TriangleVertex* c) {
  const TriangleVertex* triangle[3] = {a, b, c};
  const TriangleVertex* polygon[Kit::kClipListSize];
  const int n =
      Kit::ClipPolygonToRect(triangle, polygon, 0.0f, kWidth - 1.0f, 0.0f, kHeight - 1.0f);
  double area = 0.0;
  for (int i = 0; i < n; ++i) {
    const TriangleVertex* p = polygon[i];
    const TriangleVertex* q = polygon[(i + 1) % n];
    area += double(p->x) * q->y - double(q->x) * p->y;
  }
  return std::fabs(area) / 2.0;
}

// A strip of m vertices holds m - 2 triangles. Writing the bound as k + 2 < size keeps the
// unsigned count from wrapping on strips shorter than three.
void Measure(Scene& scene) {
  for (const auto& strip : scene.strips) {
    for (size_t k = 0; k + 2 < strip.size(); ++k) {
      scene.pixels += ClippedArea(&strip[k], &strip[k + 1], &strip[k + 2]);
      scene.triangles += 1;
    }
  }
}

uint32_t Shade(std::mt19937& random) { return 0xFF000000u | (random() & 0xFFFFFF); }

// The clip rectangle ends at kWidth - 1 and kHeight - 1, so this quad measures 1023 x 767 =
// 784,641 pixels, not 1024 x 768.
Scene FullQuad() {
  Scene scene{"quad", {}};
  scene.strips.push_back({{0, 0, 0, 0, 0xFFFF0000},
                          {kWidth, 0, 1, 0, 0xFF00FF00},
                          {0, kHeight, 0, 1, 0xFF0000FF},
                          {kWidth, kHeight, 1, 1, 0xFFFFFFFF}});
  Measure(scene);
  return scene;
}

// Centres reach 40 pixels past every edge, so some sprites are clipped. With angle 0, c is 32 and
// s is 0, and the corners form an axis-aligned 64 x 64 square.
Scene Sprites() {
  Scene scene{"sprites", {}};
  std::mt19937 random(1);
  std::uniform_real_distribution<float> x(-40.0f, kWidth + 40.0f), y(-40.0f, kHeight + 40.0f),
      angle(0.0f, 6.2832f);
  for (int i = 0; i < 1000; ++i) {
    const float cx = x(random), cy = y(random), a = angle(random);
    const float c = std::cos(a) * 32.0f, s = std::sin(a) * 32.0f;
    scene.strips.push_back({{cx - c + s, cy - s - c, 0, 0, Shade(random)},
                            {cx + c + s, cy + s - c, 1, 0, Shade(random)},
                            {cx - c - s, cy - s + c, 0, 1, Shade(random)},
                            {cx + c - s, cy + s + c, 1, 1, Shade(random)}});
  }
  Measure(scene);
  return scene;
}

// Each triangle's origin stays at least 8 pixels from the right and bottom edges, and its legs are
// at most 8 pixels long, so none is clipped.
Scene SmallTriangles() {
  Scene scene{"small", {}};
  std::mt19937 random(2);
  std::uniform_real_distribution<float> x(0.0f, kWidth - 8.0f), y(0.0f, kHeight - 8.0f),
      d(0.0f, 8.0f), t(0.0f, 1.0f);
  for (int i = 0; i < 100000; ++i) {
    const float x0 = x(random), y0 = y(random);
    scene.strips.push_back(
        {{x0, y0, t(random), t(random), Shade(random)},
         {x0 + d(random), y0 + d(random) / 4, t(random), t(random), Shade(random)},
         {x0 + d(random) / 4, y0 + d(random), t(random), t(random), Shade(random)}});
  }
  Measure(scene);
  return scene;
}

struct Member {
  const char* name;
  bool textured, translucent, linear, perVertex;
  Kit::Color color;
};

const Member kMembers[] = {
    {"gouraud", false, false, false, true, Kit::Color::White},
    {"nearest_copy", true, false, false, false, Kit::Color::White},
    {"nearest_alpha", true, true, false, false, Kit::Color::White},
    {"bilinear_alpha", true, true, true, false, Kit::Color::White},
    {"bilinear_tinted", true, true, true, false, Kit::Color(255, 200, 120, 200)},
};

struct Format {
  const char* name;
  Kit::PixelFormat code;
  int bytes;
};

const Format kFormats[] = {
    {"argb8888", Kit::PixelFormat::Argb8888, 4},
    {"xrgb8888", Kit::PixelFormat::Xrgb8888, 4},
    {"rgb565", Kit::PixelFormat::Rgb565, 2},
    {"rgb555", Kit::PixelFormat::Rgb555, 2},
};

void Fill(benchmark::State& state, const Scene& scene, const Member& member, const Format& format) {
  Kit::InitTriangleFillerTable();
  // The destination is filled with 0x80 once and is not reset, so each iteration draws over the
  // previous one.
  std::vector<uint8_t> dest(static_cast<size_t>(kWidth) * kHeight * format.bytes, 0x80);
  std::vector<uint32_t> texels(64 * 64);
  std::mt19937 random(3);
  // Translucent texels have bit 30 set, so alpha ranges from 0x40 to 0xFF; opaque texels have
  // alpha 0xFF.
  for (uint32_t& t : texels)
    t = member.translucent ? (random() | 0x40000000u) : (random() | 0xFF000000u);
  const Kit::TriangleTexture texture{texels.data(), 64, 64, false, member.translucent};
  const Kit::Rect clip(0, 0, kWidth, kHeight);
  for (auto _ : state) {
    for (const auto& strip : scene.strips) {
      Kit::DrawTriangleStrip(strip.data(), static_cast<int32_t>(strip.size()),
                             member.textured ? &texture : nullptr, member.color,
                             Kit::DrawMode::Normal, clip, dest.data(), kWidth * format.bytes,
                             format.code, member.linear, member.perVertex);
    }
    benchmark::DoNotOptimize(dest.data());
    benchmark::ClobberMemory();
  }
  // kIsRate divides by elapsed time: Mpixel/s uses the clipped area, and triangles/s uses the
  // triangle count.
  const double iterations = static_cast<double>(state.iterations());
  state.counters["Mpixel/s"] =
      benchmark::Counter(scene.pixels * iterations / 1e6, benchmark::Counter::kIsRate);
  state.counters["triangles/s"] = benchmark::Counter(
      static_cast<double>(scene.triangles) * iterations, benchmark::Counter::kIsRate);
}

const bool kRegistered = [] {
  // The scenes are static so that the references the benchmarks capture stay valid after this
  // lambda returns; they are built, and measured, once during static initialisation.
  static const Scene scenes[] = {FullQuad(), Sprites(), SmallTriangles()};
  for (const Scene& scene : scenes)
    for (const Format& format : kFormats)
      for (const Member& member : kMembers)
        benchmark::RegisterBenchmark(
            ("fill/" + scene.name + "/" + format.name + "/" + member.name).c_str(),
            [&scene, &member, &format](benchmark::State& state) {
              Fill(state, scene, member, format);
            })
            ->Unit(benchmark::kMillisecond);
  return true;
}();

} // namespace
