// Which pixels the shared edge walk covers: the fill rule, meshes that must
// cover every pixel exactly once, and textures copied pixel for pixel.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "framework/graphics/DrawSoftwareTriangles.h"
#include "framework/raster/SpanFiller.h"
#include "framework/raster/TriangleFillerTable.h"

namespace {

using Kit::SpanTexture;
using Kit::SpanTint;
using Kit::SpanVertex;
using Kit::TriangleVertex;

constexpr int kOpaqueGouraud = 4; // ARGB8888, per-vertex colour

struct Point {
  double x, y;
};

std::vector<std::string> FillMask(const std::array<Point, 3>& corners, int width, int height) {
  std::vector<uint32_t> canvas(width * height, 0);
  SpanVertex v[3];
  for (int i = 0; i < 3; ++i) {
    // Corners go into 16.16 fixed point, e.g. 0.5 becomes 32,768.
    v[i] = SpanVertex{static_cast<int32_t>(corners[i].x * 65536),
                      static_cast<int32_t>(corners[i].y * 65536),
                      0xFF0000,
                      0xFF0000,
                      0xFF0000,
                      0xFF0000,
                      0,
                      0};
  }
  // The row pitch is width × 4 bytes, one uint32_t per pixel; with an empty texture and tint, a
  // pixel counts as covered when it is no longer 0.
  Kit::TriangleFillerTable[kOpaqueGouraud](v, canvas.data(), width * 4, SpanTexture{}, SpanTint{});
  std::vector<std::string> mask(height, std::string(width, '.'));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (canvas[y * width + x] != 0) mask[y][x] = '#';
  return mask;
}

struct FillCase {
  const char* name;
  std::array<Point, 3> corners;
  std::vector<std::string> expected;
};

TEST(SpanFillerCoverage, FillRuleTakesLeftAndTopEdgesOnly) {
  Kit::InitTriangleFillerTable();
  const std::vector<std::string> empty(6, "........");
  // In the first case pixel centres (x + 0.5, y + 0.5) are inside while x + y + 1 < 4, so row 0
  // has x = 0 to 3, four pixels, then 3, 2, 1.
  const FillCase cases[] = {
      {"right triangle in whole pixels covers 4 + 3 + 2 + 1",
       {{{0, 0}, {4, 0}, {0, 4}}},
       {"####....", "###.....", "##......", "#.......", "........", "........"}},
      {"edges between centres round inward",
       {{{0.5, 0.5}, {4.5, 0.5}, {0.5, 4.5}}},
       {"........", ".###....", ".##.....", ".#......", "........", "........"}},
      {"centres on the left edge are drawn, those on the right edge not",
       {{{1, 0}, {3, 0}, {3, 4}}},
       {".##.....", "..#.....", "..#.....", "........", "........", "........"}},
      {"three vertices on one row", {{{0, 2}, {5, 2}, {7, 2}}}, empty},
      {"top and bottom between two row centres", {{{1, 3.2}, {6, 3.5}, {2, 3.9}}}, empty},
      {"middle vertex on the long edge", {{{0, 0}, {2, 2}, {4, 4}}}, empty},
  };
  for (const FillCase& c : cases) {
    std::array<Point, 3> corners = c.corners;
    const auto before = [](Point a, Point b) { return a.x < b.x || (a.x == b.x && a.y < b.y); };
    // Sorting by the same order next_permutation uses starts at the first permutation, so the loop
    // visits all 6 orders of the three corners.
    std::sort(corners.begin(), corners.end(), before);
    // Every order and winding of the corners fills the same pixels.
    do {
      EXPECT_EQ(c.expected, FillMask(corners, 8, 6)) << c.name;
    } while (std::next_permutation(corners.begin(), corners.end(), before));
  }
}

// A mesh over [0, 32] x [0, 32] whose inner vertices are jittered off the
// pixel grid and whose cells are split along random diagonals.
std::vector<std::array<TriangleVertex, 3>> JitteredMesh(unsigned seed) {
  constexpr int kCells = 8;
  constexpr float kCell = 4.0f;
  std::mt19937 random(seed);
  // Neighbouring inner vertices stay at least 4 − 2 × 1.7 = 0.6 apart, so they never cross along a
  // row or column.
  std::uniform_real_distribution<float> jitter(-1.7f, 1.7f);
  TriangleVertex grid[kCells + 1][kCells + 1];
  for (int j = 0; j <= kCells; ++j) {
    for (int i = 0; i <= kCells; ++i) {
      TriangleVertex& v = grid[j][i];
      // Border vertices are not jittered, so the mesh's outline is exactly 0 to 32 on both axes.
      v.x = i * kCell + (i > 0 && i < kCells ? jitter(random) : 0.0f);
      v.y = j * kCell + (j > 0 && j < kCells ? jitter(random) : 0.0f);
      v.color = 0xFFFFFFFF;
    }
  }
  std::vector<std::array<TriangleVertex, 3>> triangles;
  for (int j = 0; j < kCells; ++j) {
    for (int i = 0; i < kCells; ++i) {
      const TriangleVertex &a = grid[j][i], &b = grid[j][i + 1], &c = grid[j + 1][i],
                           &d = grid[j + 1][i + 1];
      // Each cell is split along one of its two diagonals at random, into two triangles that share
      // that diagonal.
      if (random() & 1) {
        triangles.push_back({a, b, d});
        triangles.push_back({a, d, c});
      } else {
        triangles.push_back({a, b, c});
        triangles.push_back({b, d, c});
      }
    }
  }
  return triangles;
}

TEST(SpanFillerCoverage, JitteredMeshCoversEveryPixelOnce) {
  Kit::InitTriangleFillerTable();
  constexpr int kSize = 40;
  struct MeshCase {
    const char* name;
    Kit::Rect clip;
    int left, top, right, bottom; // the pixels covered once; all others none
  };
  // The clip rectangle's last column and row are never drawn.
  const MeshCase cases[] = {
      {"whole mesh", Kit::Rect(0, 0, kSize, kSize), 0, 0, 32, 32},
      {"clipped inside", Kit::Rect(5, 7, 20, 18), 5, 7, 24, 24},
      {"clipped across the far corner", Kit::Rect(13, 2, 27, 37), 13, 2, 32, 32},
  };
  for (unsigned seed = 1; seed <= 4; ++seed) {
    const auto mesh = JitteredMesh(seed);
    for (const MeshCase& c : cases) {
      // The canvas is cleared after each triangle, so a pixel that two triangles cover counts
      // twice.
      std::vector<uint32_t> canvas(kSize * kSize, 0);
      std::vector<int> covered(kSize * kSize, 0);
      for (const auto& triangle : mesh) {
        Kit::DrawTriangleStrip(triangle.data(), 3, nullptr, Kit::Color::White,
                               Kit::DrawMode::Normal, c.clip, canvas.data(), kSize * 4,
                               Kit::PixelFormat::Argb8888, 0, 1);
        for (int i = 0; i < kSize * kSize; ++i) {
          covered[i] += canvas[i] != 0;
          canvas[i] = 0;
        }
      }
      for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
          // The clip Rect(5, 7, 20, 18) ends at 25, and without its last column and row that gives
          // pixels 5 to 23 across; a clip past the mesh stops at 32.
          const int expected = x >= c.left && x < c.right && y >= c.top && y < c.bottom ? 1 : 0;
          ASSERT_EQ(expected, covered[y * kSize + x])
              << c.name << ", seed " << seed << ", pixel (" << x << ", " << y << ")";
        }
      }
    }
  }
}

TEST(SpanFillerCoverage, IdentityMappedTextureIsCopiedExactly) {
  Kit::InitTriangleFillerTable();
  constexpr int kWidth = 13, kHeight = 9, kLeft = 4, kTop = 3, kCanvas = 24;
  std::mt19937 random(7);
  std::vector<uint32_t> texels(kWidth * kHeight);
  for (uint32_t& t : texels) t = 0xFF000000u | (random() & 0xFFFFFF);
  const Kit::TriangleTexture texture{texels.data(), kWidth, kHeight, false, false};
  // Texel centres on pixel centres: the quad's edges lie half a pixel out.
  const float x0 = kLeft - 0.5f, y0 = kTop - 0.5f, x1 = x0 + kWidth, y1 = y0 + kHeight;
  // In strip order the four corners make two triangles over the quad; the third and fourth values
  // run 0 to 1 along with x and y.
  const TriangleVertex strip[4] = {
      {x0, y0, 0, 0, 0}, {x1, y0, 1, 0, 0}, {x0, y1, 0, 1, 0}, {x1, y1, 1, 1, 0}};

  struct FormatCase {
    Kit::PixelFormat format;
    uint32_t (*expected)(uint32_t texel);
  };
  const FormatCase formats[] = {
      {Kit::PixelFormat::Argb8888, [](uint32_t t) { return t; }},
      {Kit::PixelFormat::Xrgb8888, [](uint32_t t) { return t; }},
      {Kit::PixelFormat::Rgb565,
       [](uint32_t t) { return ((t >> 8) & 0xF800) | ((t >> 5) & 0x7E0) | ((t >> 3) & 0x1F); }},
      {Kit::PixelFormat::Rgb555,
       [](uint32_t t) { return ((t >> 9) & 0x7C00) | ((t >> 6) & 0x3E0) | ((t >> 3) & 0x1F); }},
  };
  for (const FormatCase& f : formats) {
    const bool is16 = f.format == Kit::PixelFormat::Rgb565 || f.format == Kit::PixelFormat::Rgb555;
    // Pixels outside the quad must keep this background untouched.
    const uint32_t background = is16 ? 0xABCD : 0x12345678;
    std::vector<uint32_t> canvas32(kCanvas * kCanvas, background);
    // The 16-bit canvas holds the background truncated to 0xABCD, the same value the outside
    // pixels are compared against.
    std::vector<uint16_t> canvas16(kCanvas * kCanvas, static_cast<uint16_t>(background));
    void* dest = is16 ? static_cast<void*>(canvas16.data()) : static_cast<void*>(canvas32.data());
    Kit::DrawTriangleStrip(strip, 4, &texture, Kit::Color::White, Kit::DrawMode::Normal,
                           Kit::Rect(0, 0, kCanvas, kCanvas), dest, kCanvas * (is16 ? 2 : 4),
                           f.format, 0, 0);
    for (int y = 0; y < kCanvas; ++y) {
      for (int x = 0; x < kCanvas; ++x) {
        const bool inside = x >= kLeft && x < kLeft + kWidth && y >= kTop && y < kTop + kHeight;
        const uint32_t want =
            inside ? f.expected(texels[(y - kTop) * kWidth + (x - kLeft)]) : background;
        const uint32_t got = is16 ? canvas16[y * kCanvas + x] : canvas32[y * kCanvas + x];
        ASSERT_EQ(want, got) << "format 0x" << std::hex << static_cast<int>(f.format) << std::dec
                             << ", pixel (" << x << ", " << y << ")";
      }
    }
  }
}

} // namespace
