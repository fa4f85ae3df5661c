// The driver: strip order, clipping into fans, conversion to 16.16, choice of
// the table entry. Spy fillers stand in the table and record every call.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "framework/graphics/DrawSoftwareTriangles.h"
#include "framework/raster/ClipPolygon.h"
#include "framework/raster/TriangleFillerTable.h"

namespace {

using Kit::Color;
using Kit::DrawMode;
using Kit::PixelFormat;
using Kit::Rect;
using Kit::SpanVertex;
using Kit::TriangleTexture;
using Kit::TriangleVertex;

// Records one filler call: which table slot ran, a copy of the three vertices, and the texture and
// tint it was given.
struct Call {
  int index;
  SpanVertex vertices[3];
  Kit::SpanTexture texture;
  Kit::SpanTint tint;
};

// The fillers are plain function pointers with no context argument, so the spies record into this
// global. It is cleared in SetUp and before each case.
std::vector<Call> gCalls;

// There is one instantiation per table slot, so each record carries the index of the entry the
// driver picked. The three vertices are copied out of the driver's array.
template <int Index>
void Spy(const SpanVertex* vertices, void*, int32_t, const Kit::SpanTexture& texture,
         const Kit::SpanTint& tint) {
  gCalls.push_back(Call{Index, {vertices[0], vertices[1], vertices[2]}, texture, tint});
}

// A fold expression writes Spy<I> into every slot from 0 to kTriangleFillerCount - 1.
template <int... I>
void InstallSpies(std::integer_sequence<int, I...>) {
  ((Kit::TriangleFillerTable[I] = &Spy<I>), ...);
}

// SetUp swaps every table entry for a spy. TearDown refills the table with
// InitTriangleFillerTable, so later tests get the real fillers back.
class TriangleDriver : public ::testing::Test {
protected:
  void SetUp() override {
    InstallSpies(std::make_integer_sequence<int, Kit::kTriangleFillerCount>());
    gCalls.clear();
  }
  void TearDown() override { Kit::InitTriangleFillerTable(); }

  // Defaults: white, ARGB8888, no linear flag or per-vertex flag, and the full 100 x 100 canvas as
  // the clip. The pitch is 100 pixels * 4 bytes = 400.
  void Draw(const std::vector<TriangleVertex>& vertices, const TriangleTexture* texture = nullptr,
            const Color& color = Color::White, PixelFormat format = PixelFormat::Argb8888,
            uint8_t linear = 0, uint8_t perVertex = 0, Rect clip = Rect(0, 0, 100, 100)) {
    Kit::DrawTriangleStrip(vertices.data(), static_cast<int32_t>(vertices.size()), texture, color,
                           DrawMode::Normal, clip, mCanvas, 100 * 4, format, linear, perVertex);
  }

  // Starts all zero. Only the last test writes to it, once the real fillers are back in the table.
  uint32_t mCanvas[100 * 100] = {};
};

TriangleVertex At(float x, float y) { return TriangleVertex{x, y, 0.0f, 0.0f, 0}; }

// Vertices 10 pixels apart in x; a span vertex tells its source by x.
std::vector<TriangleVertex> Strip(int count) {
  // Vertex i sits at x = 10 + 10i, with y alternating between 10 and 30, so the triangles are not
  // degenerate.
  std::vector<TriangleVertex> strip;
  for (int i = 0; i < count; ++i)
    strip.push_back(At(10.0f + 10.0f * i, i % 2 == 0 ? 10.0f : 30.0f));
  return strip;
}

std::vector<int> SourcesOf(const Call& call) {
  std::vector<int> sources;
  // Turns 16.16 x back into a source index: 30 << 16 gives 30 pixels, then (30 - 10) / 10 = 2.
  for (const SpanVertex& v : call.vertices) sources.push_back((v.x / 65536 - 10) / 10);
  return sources;
}

// Even-numbered triangles take vertices k, k+1, k+2; odd ones swap their last two. Two vertices
// make no triangle.
TEST_F(TriangleDriver, StripTrianglesAlternateTheirLastTwoVertices) {
  const std::vector<std::vector<std::vector<int>>> expected = {
      {},
      {{0, 1, 2}},
      {{0, 1, 2}, {1, 3, 2}},
      {{0, 1, 2}, {1, 3, 2}, {2, 3, 4}},
  };
  for (int count = 2; count <= 5; ++count) {
    gCalls.clear();
    Draw(Strip(count));
    std::vector<std::vector<int>> got;
    for (const Call& call : gCalls) got.push_back(SourcesOf(call));
    EXPECT_EQ(expected[count - 2], got) << count << " vertices";
  }
}

// Vertex 4 belongs only to the third triangle of a five-vertex strip, so only that triangle is
// lost.
TEST_F(TriangleDriver, TriangleWithANonFinitePositionIsSkipped) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (const std::pair<float, float>& bad :
       {std::pair{nan, 30.0f}, {50.0f, nan}, {inf, 30.0f}, {50.0f, -inf}}) {
    gCalls.clear();
    std::vector<TriangleVertex> strip = Strip(5);
    strip[4].x = bad.first;
    strip[4].y = bad.second;
    Draw(strip);
    EXPECT_EQ(2u, gCalls.size()); // triangles 0 and 1; (2, 3, 4) is dropped
  }
}

// The clip of -10..40 holds every vertex, so this triangle reaches the filler unclipped.
TEST_F(TriangleDriver, VerticesBecomeSixteenSixteen) {
  const uint32_t texels[8 * 4] = {};
  const TriangleTexture texture{texels, 8, 4, false, false};
  std::vector<TriangleVertex> triangle = {{-1.7f, 2.5f, 0.5f, 0.25f, 0x80402010},
                                          {20.25f, 3.0f, 1.0f, 0.0f, 0xFF000000},
                                          {4.0f, 30.0f, -0.125f, 2.0f, 0x00FFFFFF}};
  Draw(triangle, &texture, Color(10, 20, 30, 40), PixelFormat::Argb8888, 0, 1,
       Rect(-10, -10, 50, 50));
  ASSERT_EQ(1u, gCalls.size());
  const Call& call = gCalls[0];
  // x and y are multiplied by 65536 and truncated: -1.7 gives -111411.2, which becomes -111411.
  // Colour bytes are split as a, r, g, b and shifted by 16. u and v are scaled by the texture
  // size: 0.5 * 8 = 4 and -0.125 * 8 = -1.
  const SpanVertex expected[3] = {
      {-111411, 163840, 0x80 << 16, 0x40 << 16, 0x20 << 16, 0x10 << 16, 262144,
       65536}, // x toward zero
      {1327104, 196608, 0xFF << 16, 0, 0, 0, 524288, 0},
      {262144, 1966080, 0, 0xFF << 16, 0xFF << 16, 0xFF << 16, -65536, 524288},
  };
  for (int i = 0; i < 3; ++i) {
    const SpanVertex& got = call.vertices[i];
    const SpanVertex& want = expected[i];
    EXPECT_EQ(
        std::vector<int32_t>({want.x, want.y, want.a, want.r, want.g, want.b, want.u, want.v}),
        std::vector<int32_t>({got.x, got.y, got.a, got.r, got.g, got.b, got.u, got.v}))
        << "vertex " << i;
  }
  // The texel pointer passes through untouched. count is width * height = 8 * 4 = 32, and the tint
  // takes the draw colour's channels.
  EXPECT_EQ(texels, call.texture.bits);
  EXPECT_EQ(8, call.texture.width);
  EXPECT_EQ(32u, call.texture.count);
  EXPECT_EQ(40, call.tint.a);
  EXPECT_EQ(10, call.tint.r);
  EXPECT_EQ(20, call.tint.g);
  EXPECT_EQ(30, call.tint.b);
}

TEST_F(TriangleDriver, FormatAndOptionsSelectTheEntry) {
  const uint32_t texels[4] = {};
  const TriangleTexture opaque{texels, 2, 2, false, false};
  const TriangleTexture withHoles{texels, 2, 2, true, false};
  const TriangleTexture translucent{texels, 2, 2, false, true};
  struct Case {
    const char* name;
    PixelFormat format;
    const TriangleTexture* texture;
    Color color;
    uint8_t linear, perVertex;
    int expected;
  };
  // Code 0 and an unknown code both pick the same slot as ARGB8888. Setting the linear byte on the
  // untextured XRGB8888 case moves it from slot 36 to 37.
  const Case cases[] = {
      {"ARGB8888", PixelFormat::Argb8888, nullptr, Color::White, 0, 1, 4},
      {"code 0 draws as ARGB8888", static_cast<PixelFormat>(0), nullptr, Color::White, 0, 1, 4},
      {"an unknown code draws as ARGB8888", static_cast<PixelFormat>(0x1234), nullptr, Color::White,
       0, 1, 4},
      {"XRGB8888", PixelFormat::Xrgb8888, nullptr, Color::White, 0, 1, 36},
      {"RGB565", PixelFormat::Rgb565, nullptr, Color::White, 0, 1, 68},
      {"RGB555", PixelFormat::Rgb555, nullptr, Color::White, 0, 1, 100},
      {"a colour alone does not fill", PixelFormat::Argb8888, nullptr, Color(10, 20, 30), 0, 0, 2},
      {"alpha 254 tints", PixelFormat::Argb8888, nullptr, Color(255, 255, 255, 254), 0, 1, 6},
      {"linear without a texture", PixelFormat::Xrgb8888, nullptr, Color::White, 1, 1, 37},
      {"opaque texture", PixelFormat::Argb8888, &opaque, Color::White, 0, 0, 16},
      {"opaque texture, linear, blends", PixelFormat::Argb8888, &opaque, Color::White, 1, 0, 25},
      {"transparent texels", PixelFormat::Argb8888, &withHoles, Color::White, 0, 0, 24},
      {"translucent texels", PixelFormat::Rgb555, &translucent, Color(1, 2, 3), 0, 1, 126},
      {"any non-zero linear byte", PixelFormat::Argb8888, &opaque, Color::White, 7, 1, 29},
  };
  for (const Case& c : cases) {
    gCalls.clear();
    // Three vertices make exactly one triangle, so exactly one call is expected.
    Draw(Strip(3), c.texture, c.color, c.format, c.linear, c.perVertex);
    ASSERT_EQ(1u, gCalls.size()) << c.name;
    EXPECT_EQ(c.expected, gCalls[0].index) << c.name;
  }
}

// A triangle cut to n corners becomes n - 2 fan triangles. Cut by all four bounds it has 7 corners
// and gives 5 triangles; covering the clip leaves the square and gives 2.
TEST_F(TriangleDriver, ClippedPolygonIsDrawnAsAFanAroundItsFirstVertex) {
  struct Case {
    const char* name;
    std::vector<TriangleVertex> triangle;
    size_t calls;
  };
  const Case cases[] = {
      {"inside", {At(1, 1), At(8, 2), At(3, 9)}, 1},
      {"outside", {At(-20, 1), At(-8, 2), At(-3, 9)}, 0},
      {"cut by one bound", {At(-4, 2), At(6, 2), At(6, 8)}, 2},
      {"covering the rectangle", {At(-50, -50), At(100, -50), At(-50, 100)}, 2},
      {"cut by all four bounds", {At(5, -6), At(16, 8), At(-6, 12)}, 5},
  };
  // A width of 11 makes pixel 10 the last column and row, which is why the bounds below stop at 10
  // << 16.
  const Rect clip(0, 0, 11, 11);
  for (const Case& c : cases) {
    gCalls.clear();
    Draw(c.triangle, nullptr, Color(200, 100, 50, 128), PixelFormat::Argb8888, 0, 1, clip);
    ASSERT_EQ(c.calls, gCalls.size()) << c.name;
    for (size_t i = 0; i < gCalls.size(); ++i) {
      const SpanVertex* v = gCalls[i].vertices;
      // Every triangle shares the first call's vertex 0. Each triangle's second vertex is the
      // previous one's third, which is how a fan steps around the polygon.
      EXPECT_EQ(0, std::memcmp(&v[0], &gCalls[0].vertices[0], sizeof(SpanVertex))) << c.name;
      if (i > 0) {
        EXPECT_EQ(0, std::memcmp(&v[1], &gCalls[i - 1].vertices[2], sizeof(SpanVertex))) << c.name;
      }
      for (const SpanVertex* s = v; s != v + 3; ++s) {
        EXPECT_GE(s->x, 0) << c.name;
        EXPECT_LE(s->x, 10 << 16) << c.name;
        EXPECT_GE(s->y, 0) << c.name;
        EXPECT_LE(s->y, 10 << 16) << c.name;
      }
    }
  }
}

TEST_F(TriangleDriver, EmptyTableOrEmptyClipDrawsNothing) {
  // The real fillers replace the spies here, so any pixel they write would show up in mCanvas.
  Kit::InitTriangleFillerTable();
  const std::vector<TriangleVertex> triangle = {
      {0, 0, 0, 0, 0xFFFFFFFF}, {90, 0, 0, 0, 0xFFFFFFFF}, {0, 90, 0, 0, 0xFFFFFFFF}};
  // A clip of zero width and one of negative height must both draw nothing.
  Draw(triangle, nullptr, Color::White, PixelFormat::Argb8888, 0, 1, Rect(10, 10, 0, 50));
  Draw(triangle, nullptr, Color::White, PixelFormat::Argb8888, 0, 1, Rect(10, 10, 50, -3));
  // With every entry null, the driver must skip the draw rather than call through a null entry.
  for (Kit::TriangleFiller& entry : Kit::TriangleFillerTable) entry = nullptr;
  Draw(triangle, nullptr, Color::White, PixelFormat::Argb8888, 0, 1);
  for (uint32_t pixel : mCanvas) ASSERT_EQ(0u, pixel);
  // And with the table filled and a real clip rectangle, it draws.
  Kit::InitTriangleFillerTable();
  Draw(triangle, nullptr, Color::White, PixelFormat::Argb8888, 0, 1);
  // Pixel (0, 0) is a vertex of the triangle, and it is filled with opaque white.
  EXPECT_EQ(0xFFFFFFFFu, mCanvas[0]);
}

} // namespace
