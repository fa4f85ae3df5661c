// The SSE2 span loops against the scalar pixel stage: the same pixels for
// random triangles, textures and destinations, and the exact division of the
// ARGB8888 blend for every numerator and divisor it can meet.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "framework/raster/SpanFillerMembers.h"
#include "framework/raster/TriangleFillerTable.h"

namespace {

using Kit::SpanTexture;
using Kit::SpanTint;
using Kit::SpanVertex;
using Kit::span::FillerGroup;
using Kit::span::Format;
using Kit::span::MakeFillerGroup;

#if KIT_SIMD_SPANS
// Numerators of the blend stay below 2^17 (254 x 256 kept plus 255 x 256
// added); the divisor runs over 1..256.
TEST(SpanFillerSimd, ReciprocalDivisionIsExactOverTheBlendsRange) {
  namespace simd = Kit::span::simd;
  for (int d = 1; d <= 256; ++d) {
    const __m128 reciprocal = simd::Reciprocal(_mm_set1_epi32(d));
    for (int x = 0; x < (1 << 17); x += 4) {
      alignas(16) int32_t q[4];
      _mm_store_si128(reinterpret_cast<__m128i*>(q),
                      simd::Divide(_mm_setr_epi32(x, x + 1, x + 2, x + 3), reciprocal));
      for (int i = 0; i < 4; ++i)
        if (q[i] != (x + i) / d) FAIL() << (x + i) << " / " << d << " gave " << q[i];
    }
  }
}
#endif

// The texture's texels in blocks of 2 x 2 of one kind, so that groups of
// four pixels are often all hidden or all opaque; the thresholds of the pixel
// rules (alpha 8 / 9 and 239 / 240) come up often.
std::vector<uint32_t> Texels(std::mt19937& random, int width, int height) {
  std::vector<uint32_t> texels(static_cast<size_t>(width) * height);
  const uint32_t thresholds[] = {0, 8, 9, 239, 240, 255};
  const uint32_t salt = random();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The block's kind from a hash of its place.
      const uint32_t place = static_cast<uint32_t>((y / 2) * 7919 + x / 2) ^ salt;
      const int kind = static_cast<int>((place * 2654435761u) >> 30);
      uint32_t alpha = 0;
      if (kind == 0) alpha = (place >> 7) % 9;
      if (kind == 1) alpha = 240 + (place >> 7) % 16;
      if (kind == 2) alpha = random() & 0xFF;
      if (kind == 3) alpha = thresholds[random() % 6];
      texels[static_cast<size_t>(y) * width + x] = (alpha << 24) | (random() & 0xFFFFFF);
    }
  }
  return texels;
}

struct Shape {
  int width, height;
};

TEST(SpanFillerSimd, SimdAndScalarMembersFillTheSamePixels) {
  if (!Kit::span::kSimdSpans) GTEST_SKIP() << "built without the SSE2 span loops";
  Kit::InitTriangleFillerTable();
  const FillerGroup scalar[4] = {
      MakeFillerGroup<Format::Argb8888, false>(), MakeFillerGroup<Format::Xrgb8888, false>(),
      MakeFillerGroup<Format::Rgb565, false>(), MakeFillerGroup<Format::Rgb555, false>()};
  // Tiny, square, a sprite's size, and a row wider than 2^16 texels (its row
  // products wrap past 32 bits).
  const Shape shapes[] = {{1, 1}, {3, 2}, {5, 7}, {8, 8}, {64, 64}, {70001, 1}};
  constexpr int kWidth = 72, kHeight = 40;
  std::mt19937 random(4242);
  std::vector<std::vector<uint32_t>> textures[6]; // a few of each shape
  for (int i = 0; i < 6; ++i)
    for (int k = 0; k < 4; ++k)
      textures[i].push_back(Texels(random, shapes[i].width, shapes[i].height));
  const auto real = [&](double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
  };
  for (int round = 0; round < 4000; ++round) {
    const int group = static_cast<int>(random() % 4);
    const int offset = 16 + static_cast<int>(random() % 16); // the textured members
    const int index = group * 32 + offset;
    const int kind = static_cast<int>(random() % 6);
    const Shape shape = shapes[kind];
    const std::vector<uint32_t>& texels = textures[kind][random() % 4];
    // Now and then a count short of the texels, so that a read near the end fails.
    const uint32_t count = static_cast<uint32_t>(texels.size()) - (random() % 5 == 0 ? 1 : 0);
    const SpanTexture texture{texels.data(), shape.width, count};
    const SpanTint tint{
        static_cast<int32_t>(random() & 0xFF), static_cast<int32_t>(random() & 0xFF),
        static_cast<int32_t>(random() & 0xFF), static_cast<int32_t>(random() & 0xFF)};

    // The texture mapped onto the triangle (spans mostly inside), a stretch
    // beyond its edges, coordinates anywhere in 32 bits (lanes that wrap), or
    // one texture row stretched over the whole triangle, as a blit along the
    // rows reads (mostly inside, now and then beside the texture).
    const int mapping = static_cast<int>(random() % 4);
    const int32_t row = static_cast<int32_t>(real(-0.25, 1.25) * shape.height * 65536);
    SpanVertex v[3];
    for (SpanVertex& s : v) {
      s.x = static_cast<int32_t>(real(0, kWidth - 1) * 65536);
      s.y = static_cast<int32_t>(real(0, kHeight - 1) * 65536);
      s.a = static_cast<int32_t>(random() & 0xFF) << 16;
      s.r = static_cast<int32_t>(random() & 0xFF) << 16;
      s.g = static_cast<int32_t>(random() & 0xFF) << 16;
      s.b = static_cast<int32_t>(random() & 0xFF) << 16;
      const double w = std::min(shape.width, 64), h = shape.height;
      if (mapping == 0) {
        s.u = static_cast<int32_t>(real(0, w) * 65536);
        s.v = static_cast<int32_t>(real(0, h) * 65536);
      } else if (mapping == 1) {
        s.u = static_cast<int32_t>(real(-2 * w, 3 * w) * 65536);
        s.v = static_cast<int32_t>(real(-2 * h, 3 * h) * 65536);
      } else if (mapping == 2) {
        s.u = static_cast<int32_t>(random());
        s.v = static_cast<int32_t>(random());
      } else {
        s.u = static_cast<int32_t>(real(-0.25 * w, 1.25 * w) * 65536);
        s.v = row;
      }
    }

    const int bytes = group >= 2 ? 2 : 4;
    std::vector<uint8_t> simd(static_cast<size_t>(kWidth) * kHeight * bytes);
    for (uint8_t& b : simd) b = static_cast<uint8_t>(random());
    std::vector<uint8_t> reference(simd);
    Kit::TriangleFillerTable[index](v, simd.data(), kWidth * bytes, texture, tint);
    scalar[group][offset](v, reference.data(), kWidth * bytes, texture, tint);
    for (size_t i = 0; i < simd.size(); ++i) {
      const size_t pixel = i / bytes;
      ASSERT_EQ(reference[i], simd[i])
          << "round " << round << ", entry " << index << ", texture " << shape.width << " x "
          << shape.height << ", mapping " << mapping << ", pixel (" << pixel % kWidth << ", "
          << pixel / kWidth << ")";
    }
  }
}

} // namespace
