#include <gtest/gtest.h>

#include "platform/d3d/Raster.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace platform::d3d;

namespace {

struct Layout {
  const char* name;
  int bits;
  std::uint32_t red, green, blue;
};

const Layout k_layouts[] = {
    {"xrgb8888", 32, 0xFF0000, 0xFF00, 0xFF},
    {"rgb565", 16, 0xF800, 0x07E0, 0x001F},
    {"xrgb1555", 16, 0x7C00, 0x03E0, 0x001F},
    {"xbgr8888", 32, 0xFF, 0xFF00, 0xFF0000},
};

// A texture in the two layouts the rasterizer reads: rows of texels alone,
// and the same inside a ring that repeats the edge.
struct Texture {
  std::vector<std::uint32_t> plain;
  std::vector<std::uint32_t> ringed;
  Texels plain_texels;
  Texels ringed_texels;
};

Texture make_texture(std::mt19937& random, int width, int height) {
  Texture t;
  // Alphas of 0 and 255 in runs, so that vector lanes see all-clear,
  // all-opaque and mixed groups.
  const int style = int(random() % 3);
  for (int i = 0; i < width * height; ++i) {
    std::uint32_t alpha = random() & 0xFF;
    if (style == 1) alpha = (i / 5) % 3 == 0 ? 0 : (i / 5) % 3 == 1 ? 255 : alpha;
    if (style == 2) alpha = 255;
    t.plain.push_back(alpha << 24 | (random() & 0xFFFFFF));
  }
  const int stride = width + 2;
  t.ringed.resize(std::size_t(stride) * std::size_t(height + 2));
  for (int y = -1; y <= height; ++y)
    for (int x = -1; x <= width; ++x)
      t.ringed[std::size_t((y + 1) * stride + x + 1)] =
          t.plain[std::size_t(std::clamp(y, 0, height - 1) * width + std::clamp(x, 0, width - 1))];
  t.plain_texels = Texels{t.plain.data(), width, height, width, false};
  t.ringed_texels = Texels{t.ringed.data() + stride + 1, width, height, stride, true};
  return t;
}

struct Target {
  Layout layout;
  int width = 0, height = 0;
  std::int32_t pitch = 0;
  std::vector<std::uint8_t> bytes;

  RenderTarget view() {
    return RenderTarget{bytes.data(), pitch,      width,        height,
                        layout.bits,  layout.red, layout.green, layout.blue};
  }
};

Factor any_factor(std::mt19937& random) { return Factor(random() % 4); }

std::uint32_t any_color(std::mt19937& random) {
  switch (random() % 4) {
    case 0:
      return 0xFFFFFFFFu;
    case 1:
      return 0xFF000000u | (random() & 0xFFFFFF);
    default:
      return std::uint32_t(random());
  }
}

// One random drawing: its state, its texture and its primitives, drawn
// the same way into any copy of the target.
struct Case {
  Pipeline pipeline;
  bool textured = false;
  std::vector<RasterVertex> triangles;
  std::vector<RasterVertex> lines;
};

Case make_case(std::mt19937& random, const Target& target, int tw, int th) {
  Case c;
  Pipeline& p = c.pipeline;
  p.blend = random() % 4 != 0;
  // The states the game draws with come up most.
  switch (random() % 4) {
    case 0:
      p.src = Factor::src_alpha, p.dst = Factor::inv_src_alpha;
      break;
    case 1:
      p.src = Factor::src_alpha, p.dst = Factor::one;
      break;
    default:
      p.src = any_factor(random), p.dst = any_factor(random);
  }
  p.alpha_modulate = random() % 2 != 0;
  p.linear_min = random() % 2 != 0;
  p.linear_mag = random() % 2 != 0;
  c.textured = random() % 8 != 0;
  p.clip_left = int(random() % 8) - 2;
  p.clip_top = int(random() % 8) - 2;
  p.clip_right = target.width - int(random() % 8) + 2;
  p.clip_bottom = target.height - int(random() % 8) + 2;

  std::uniform_real_distribution<double> x(-20, target.width + 20), y(-20, target.height + 20),
      uv(-0.6, 1.6);
  const std::uint32_t flat = any_color(random);
  const bool gouraud = random() % 4 == 0;
  auto vertex = [&](double vx, double vy, double u, double v) {
    return RasterVertex{vx, vy, u, v, gouraud ? any_color(random) : flat};
  };
  for (int k = 0; k < 6; ++k) {
    if (random() % 2) {
      // A quad as the renderer sends it: texel centres on pixel centres,
      // one texel a pixel or scaled, at whole or fractional places.
      const double scale = random() % 2 ? 1.0 : 0.5 + double(random() % 8) / 4;
      const double left = std::floor(x(random)) - 0.5 + (random() % 3 == 0 ? 0.25 : 0.0);
      const double top = std::floor(y(random)) - 0.5;
      const double w = tw * scale, h = th * scale;
      const RasterVertex a = vertex(left, top, 0, 0), b = vertex(left + w, top, 1, 0),
                         d = vertex(left, top + h, 0, 1), e = vertex(left + w, top + h, 1, 1);
      c.triangles.insert(c.triangles.end(), {a, b, d, b, e, d});
    } else {
      for (int i = 0; i < 3; ++i)
        c.triangles.push_back(vertex(x(random), y(random), uv(random), uv(random)));
    }
  }
  for (int k = 0; k < 4; ++k)
    c.lines.push_back(vertex(x(random), y(random), uv(random), uv(random)));
  return c;
}

void draw(const Case& c, Target& target, const Texels* texels) {
  Pipeline p = c.pipeline;
  p.texture = c.textured ? texels : nullptr;
  const RenderTarget t = target.view();
  for (std::size_t i = 0; i + 2 < c.triangles.size(); i += 3)
    fill_triangle(t, p, c.triangles[i], c.triangles[i + 1], c.triangles[i + 2]);
  for (std::size_t i = 0; i + 1 < c.lines.size(); i += 2)
    draw_line(t, p, c.lines[i], c.lines[i + 1]);
}

// The first differing pixel, or "".
std::string first_difference(const Target& a, const Target& b) {
  const int bytes = a.layout.bits / 8;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width * bytes; ++x) {
      const std::size_t at = std::size_t(y) * std::size_t(a.pitch) + std::size_t(x);
      if (a.bytes[at] != b.bytes[at]) {
        char text[96];
        std::snprintf(text, sizeof text, "pixel (%d, %d) byte %d: %02x against %02x", x / bytes, y,
                      x % bytes, a.bytes[at], b.bytes[at]);
        return text;
      }
    }
  return "";
}

struct VectorSpans {
  explicit VectorSpans(bool on) { use_vector_spans(on); }
  ~VectorSpans() { use_vector_spans(true); }
};

// Random triangles and lines in random states, formats and textures: the
// vector loops over a ringed texture, and the plain loops over a ringed and
// over a plain one, leave every byte of the target the same.
TEST(Raster, VectorAndPlainSpansDrawTheSameBytes) {
  std::mt19937 random(20261213);
  int cases = 0, changed = 0;
  for (const Layout& layout : k_layouts) {
    for (int round = 0; round < 150; ++round, ++cases) {
      Target base;
      base.layout = layout;
      base.width = 40 + int(random() % 60);
      base.height = 30 + int(random() % 40);
      // Odd pitches too: rows need not be aligned.
      base.pitch = base.width * layout.bits / 8 + int(random() % 3) * 4 + 4;
      base.bytes.resize(std::size_t(base.pitch) * std::size_t(base.height));
      for (auto& b : base.bytes) b = std::uint8_t(random());
      const int tw = 1 + int(random() % 48), th = 1 + int(random() % 48);
      const Texture texture = make_texture(random, tw, th);
      const Case c = make_case(random, base, tw, th);

      Target vector = base, ringed = base, plain = base;
      {
        VectorSpans on(true);
        draw(c, vector, &texture.ringed_texels);
      }
      {
        VectorSpans off(false);
        draw(c, ringed, &texture.ringed_texels);
        draw(c, plain, &texture.plain_texels);
      }
      const std::string where = std::string(layout.name) + " case " + std::to_string(round);
      ASSERT_EQ(first_difference(plain, ringed), "") << where << ", ringed texture";
      ASSERT_EQ(first_difference(plain, vector), "") << where << ", vector spans";
      changed += first_difference(plain, base).empty() ? 0 : 1;
    }
  }
  // Most cases draw something: the comparison is not of untouched targets.
  EXPECT_GT(changed, cases * 3 / 4);
}

// Where there are vector units, the switch reaches them.
TEST(Raster, VectorSpansCanBeTurnedOff) {
  {
    VectorSpans off(false);
    EXPECT_FALSE(vector_spans());
  }
#if defined(__SSE2__) && !defined(GORVATH_SCALAR_SPANS)
  EXPECT_TRUE(vector_spans());
#endif
}

} // namespace
