// Random strips, with slivers, huge, infinite and NaN coordinates, drawn into a
// canvas whose pixels outside the clip rectangle form a guard band: nothing
// may land there. Run under AddressSanitizer and UndefinedBehaviorSanitizer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "framework/graphics/DrawSoftwareTriangles.h"
#include "framework/raster/SpanFiller.h"
#include "framework/raster/TriangleFillerTable.h"

namespace {

using Kit::TriangleVertex;

// Every canvas byte starts as this value, so any byte outside the clip that differs from it after
// drawing was written by the draw call.
constexpr uint8_t kGuard = 0xA5;

// All helpers draw from the one seeded std::mt19937, so a seed always yields the same sequence of
// formats, clips and vertices, and an extra call anywhere shifts every later value.
class Fuzzer {
public:
  explicit Fuzzer(unsigned seed) : mRandom(seed) {}

  int Int(int low, int high) { return std::uniform_int_distribution<int>(low, high)(mRandom); }
  float Real(float low, float high) {
    return std::uniform_real_distribution<float>(low, high)(mRandom);
  }
  // True when a uniform draw in 0..99 is below percent, so Chance(0) is never true and Chance(100)
  // always is.
  bool Chance(int percent) { return Int(0, 99) < percent; }
  uint32_t Bits() { return static_cast<uint32_t>(mRandom()); }

  float Wild() {
    const float values[] = {1e5f,
                            -3e6f,
                            1e9f,
                            -1e30f,
                            std::numeric_limits<float>::max(),
                            -std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::denorm_min()};
    // Picks one of the ten values uniformly: coordinates far outside the canvas, the largest
    // finite floats, both infinities, a quiet NaN and the smallest denormal.
    return values[Int(0, 9)];
  }

  // Ordinary, on a bound, a sliver off the previous vertex, or wild.
  TriangleVertex Vertex(const std::vector<TriangleVertex>& strip, const Kit::Rect& clip, int width,
                        int height) {
    TriangleVertex v;
    // Kinds 0..3 give an ordinary vertex (40%), 4 one on the clip bounds (10%), 5..7 a sliver
    // (30%) and 8..9 a wild one (20%); an empty strip always takes the ordinary branch because the
    // sliver branch reads strip.back().
    const int kind = Int(0, 9);
    if (kind <= 3 || strip.empty()) {
      v.x = Real(-20.0f, width + 20.0f);
      v.y = Real(-20.0f, height + 20.0f);
      if (Chance(40)) // a hair off a row of pixel centres
        v.y = std::round(v.y) + Real(-3e-4f, 3e-4f);
    } else if (kind == 4) {
      // x lands on the first or last clip column and y within 0.001 of the first or last clip row;
      // with a zero-width clip the last column is mX - 1, one pixel outside it.
      v.x = static_cast<float>(Chance(50) ? clip.mX : clip.mX + clip.mWidth - 1);
      v.y = static_cast<float>(Chance(50) ? clip.mY : clip.mY + clip.mHeight - 1) +
            Real(-0.001f, 0.001f);
    } else if (kind <= 7) {
      const TriangleVertex& previous = strip.back();
      v.x = previous.x + Real(-40.0f, 40.0f);
      // y stays within 3e-4 of the previous vertex's rounded row, so the edge between them is
      // nearly horizontal; the swap in 30% of cases puts that near-integer value in x instead.
      v.y = std::round(previous.y) + Real(-3e-4f, 3e-4f);
      if (Chance(30)) std::swap(v.x, v.y);
    } else {
      v.x = Chance(50) ? Wild() : Real(-20.0f, width + 20.0f);
      v.y = Chance(50) ? Wild() : Real(-20.0f, height + 20.0f);
    }
    // Texture coordinates are wild in 15% of cases, so NaN and infinite u and v also reach the
    // interpolation.
    v.u = Chance(85) ? Real(-2.0f, 3.0f) : Wild();
    v.v = Chance(85) ? Real(-2.0f, 3.0f) : Wild();
    v.color = Bits();
    return v;
  }

private:
  std::mt19937 mRandom;
};

// The last two entries are raw values cast to PixelFormat rather than named formats; the check
// below treats every format but Rgb565 and Rgb555 as 4 bytes per pixel.
const Kit::PixelFormat kFormats[] = {
    Kit::PixelFormat::Argb8888,       Kit::PixelFormat::Xrgb8888,
    Kit::PixelFormat::Rgb565,         Kit::PixelFormat::Rgb555,
    static_cast<Kit::PixelFormat>(0), static_cast<Kit::PixelFormat>(0x1234)};

TEST(TriangleFuzz, NothingLandsOutsideTheClipRectangle) {
  Kit::InitTriangleFillerTable();
  constexpr int kWidth = 48, kHeight = 40;
  // A fixed seed lets the round number in a failure message reproduce the same strip.
  Fuzzer fuzz(20261212);
  for (int round = 0; round < 10000; ++round) {
    const Kit::PixelFormat format = kFormats[fuzz.Int(0, 5)];
    const int bytesPerPixel =
        format == Kit::PixelFormat::Rgb565 || format == Kit::PixelFormat::Rgb555 ? 2 : 4;
    // Adds 0..3 spare pixels to each row; e.g. 3 extra at 4 bytes gives a pitch of 204, and bytes
    // 192..203 of every row lie past kWidth and so act as guard band too.
    const int pitch = (kWidth + fuzz.Int(0, 3)) * bytesPerPixel;
    std::vector<uint8_t> canvas(static_cast<size_t>(pitch) * kHeight, kGuard);

    const int x = fuzz.Int(0, kWidth - 1), y = fuzz.Int(0, kHeight - 1);
    // Width is 0..kWidth - x and height 0..kHeight - y, so the clip always lies within the canvas
    // and may be empty; x = 47 allows a width of 0 or 1.
    const Kit::Rect clip(x, y, fuzz.Int(0, kWidth - x), fuzz.Int(0, kHeight - y));

    std::vector<uint32_t> texels;
    Kit::TriangleTexture texture;
    const bool textured = fuzz.Chance(60);
    if (textured) {
      texture.width = fuzz.Int(1, 6);
      texture.height = fuzz.Int(1, 6);
      // All texels are pushed before data() is taken, since push_back can reallocate; texels must
      // outlive the draw call because texture.bits points into it.
      for (int i = 0; i < texture.width * texture.height; ++i) texels.push_back(fuzz.Bits());
      texture.bits = texels.data();
      texture.hasTransparent = fuzz.Chance(50);
      texture.hasTranslucent = fuzz.Chance(50);
    }
    const Kit::Color color = fuzz.Chance(30) ? Kit::Color::White
                                             : Kit::Color(fuzz.Int(0, 255), fuzz.Int(0, 255),
                                                          fuzz.Int(0, 255), fuzz.Int(0, 255));
    std::vector<TriangleVertex> strip;
    // Between 3 and 8 vertices, that is 1 to 6 triangles in the strip.
    const int count = fuzz.Int(3, 8);
    while (static_cast<int>(strip.size()) < count)
      strip.push_back(fuzz.Vertex(strip, clip, kWidth, kHeight));

    Kit::DrawTriangleStrip(strip.data(), count, textured ? &texture : nullptr, color,
                           Kit::DrawMode::Normal, clip, canvas.data(), pitch, format,
                           static_cast<uint8_t>(fuzz.Int(0, 1)),
                           static_cast<uint8_t>(fuzz.Chance(60)));

    // Walks every byte including the pitch padding; padding bytes give pixel >= kWidth and are
    // never inside.
    for (int row = 0; row < kHeight; ++row) {
      for (int column = 0; column < pitch; ++column) {
        const int pixel = column / bytesPerPixel;
        const bool inside = pixel < kWidth && pixel >= clip.mX && pixel < clip.mX + clip.mWidth &&
                            row >= clip.mY && row < clip.mY + clip.mHeight;
        if (inside) continue;
        // ASSERT stops the test at the first stray byte, so the message names one pixel, the round
        // and the clip.
        ASSERT_EQ(kGuard, canvas[static_cast<size_t>(row) * pitch + column])
            << "round " << round << ": pixel (" << pixel << ", " << row << ") outside clip ("
            << clip.mX << ", " << clip.mY << ", " << clip.mWidth << ", " << clip.mHeight << ")";
      }
    }
  }
}

// Fillers called directly, on slivers whose slopes overflow: every write stays
// within the vertices' box (columns widened by half a pixel).
TEST(TriangleFuzz, FillersStayWithinTheirVertices) {
  Kit::InitTriangleFillerTable();
  constexpr int kSize = 32;
  Fuzzer fuzz(77);
  const uint32_t texels[9] = {0xFFFFFFFF, 0x80FF0000, 0x00000000, 0x20FFFFFF, 0xFF00FF00,
                              0xC0123456, 0xFF0000FF, 0x09ABCDEF, 0xF0F0F0F0};
  const Kit::SpanTexture texture{texels, 3, 9};
  for (int round = 0; round < 8000; ++round) {
    // Entries from 64 upward are treated as 2-byte pixels, lower ones as 4-byte.
    const int index = fuzz.Int(0, Kit::kTriangleFillerCount - 1);
    const int bytesPerPixel = index >= 64 ? 2 : 4;
    std::vector<uint8_t> canvas(static_cast<size_t>(kSize) * kSize * bytesPerPixel, kGuard);
    Kit::SpanVertex v[3];
    // Base position in 16.16 fixed point, 8..24 pixels, so the ±7-pixel offsets keep vertices
    // inside the 32-pixel canvas: 8 - 7 = 1 and 24 + 7 = 31.
    const int32_t baseX = fuzz.Int(8, kSize - 8) << 16, baseY = fuzz.Int(8, kSize - 8) << 16;
    for (Kit::SpanVertex& s : v) {
      // A few 1/65536 high and up to 7 pixels wide, or an ordinary small triangle.
      const bool sliver = fuzz.Chance(70);
      s.x = baseX + fuzz.Int(-7 * 65536, 7 * 65536);
      // Each vertex chooses independently; a sliver vertex lies within 3/65536 of baseY, so an
      // all-sliver triangle is up to 14 pixels wide but at most 6/65536 high.
      s.y = baseY + (sliver ? fuzz.Int(-3, 3) : fuzz.Int(-7 * 65536, 7 * 65536));
      s.a = fuzz.Int(0, 255) << 16;
      s.r = fuzz.Int(0, 255) << 16;
      s.g = fuzz.Int(0, 255) << 16;
      s.b = fuzz.Int(0, 255) << 16;
      // u and v span ±4.0 in 16.16, past the texture's edges on both sides.
      s.u = fuzz.Int(-0x40000, 0x40000);
      s.v = fuzz.Int(-0x40000, 0x40000);
    }
    const Kit::SpanTint tint{fuzz.Int(0, 255), fuzz.Int(0, 255), fuzz.Int(0, 255),
                             fuzz.Int(0, 255)};
    // The pitch is kSize * bytesPerPixel, with no padding.
    Kit::TriangleFillerTable[index](v, canvas.data(), kSize * bytesPerPixel, texture, tint);

    int32_t minX = v[0].x, maxX = v[0].x, minY = v[0].y, maxY = v[0].y;
    for (const Kit::SpanVertex& s : v) {
      minX = std::min(minX, s.x);
      maxX = std::max(maxX, s.x);
      minY = std::min(minY, s.y);
      maxY = std::max(maxY, s.y);
    }
    // Columns are widened by half a pixel each side and rounded up, right exclusive: minX 5.25
    // (0x54000) gives (0x4C000 + 0xFFFF) >> 16 = 5, maxX 9.75 (0x9C000) gives (0xA4000 + 0xFFFF)
    // >> 16 = 11, allowing columns 5..10.
    const int left = (minX - 0x8000 + 0xFFFF) >> 16, right = (maxX + 0x8000 + 0xFFFF) >> 16;
    // Rows run from ceil(minY) to ceil(maxY) exclusive: y from 0xA0000 to 0xA0003 allows row 10
    // only, and three vertices all at exactly 0xA0000 give top = bottom = 10 and allow no row at
    // all.
    const int top = (minY + 0xFFFF) >> 16, bottom = (maxY + 0xFFFF) >> 16;
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        if (x >= left && x < right && y >= top && y < bottom) continue;
        const uint8_t* p = &canvas[(static_cast<size_t>(y) * kSize + x) * bytesPerPixel];
        for (int b = 0; b < bytesPerPixel; ++b)
          ASSERT_EQ(kGuard, p[b]) << "round " << round << ", entry " << index << ", pixel (" << x
                                  << ", " << y << ")";
      }
    }
  }
}

} // namespace
