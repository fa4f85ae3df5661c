#pragma once
// The walk shared by the rotated blits of the software and the surface image:
// destination rows of the turned rectangle's box, each narrowed to the
// columns whose bilinear samples lie inside the source rect, and the
// alpha-weighted bilinear sample itself. Positions are 16.16 fixed point
// relative to the source rect's top-left pixel.

#include <algorithm>
#include <cstdint>

#include "framework/graphics/FRect.h"

namespace Kit {
namespace rotated {

constexpr int64_t kOne = 0x10000;

// Truncation toward zero, held inside int32 so that far-off positions stay
// defined; NaN gives 0.
inline int32_t ToFixed(double value) {
  if (!(value == value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// Narrows the columns [first, last] of a row to those whose samples, and
// their right or lower neighbours, lie inside a source extent of n pixels;
// false when the row has none. p is the 16.16 position at column 0, d its
// step per column. The lower margin of a negative step differs between u and
// v. Divisions truncate toward zero.
inline bool NarrowSpan(int64_t p, int64_t d, int64_t n, bool isU, int64_t& first, int64_t& last) {
  if (d < 0) {
    if (p < 0) return false;
    first = std::max(first, (n * kOne - p - 0x27FFF) / d);
    last = std::min(last, isU ? (0x7FFF - p) / d : -(p / d));
  } else if (d > 0) {
    if (p >= (n - 1) * kOne) return false;
    first = std::max(first, (kOne - p) / d);
    last = std::min(last, (n * kOne - p - 0x17FFF) / d);
  } else {
    if (p < 0 || p >= n * kOne - kOne) return false;
  }
  return true;
}

// Visits every row of the box r whose span keeps a sample:
// visit(row y, first column x, u, v, count), u and v being the position of
// that first column. start(row y, u, v) gives the position of column x0 of
// the row; each blit keeps its own floating-point order for it. Rows number
// ceil(height), columns trunc(width - 1) + 1.
template <class Start, class Visit>
void ForEachSpan(const FRect& r, int32_t du, int32_t dv, int32_t sourceWidth, int32_t sourceHeight,
                 Start start, Visit visit) {
  const int32_t x0 = static_cast<int32_t>(r.mX), y0 = static_cast<int32_t>(r.mY);
  const int64_t lastColumn = static_cast<int64_t>(r.mWidth - 1);
  for (int32_t i = 0; i < r.mHeight; ++i) {
    const int32_t rowY = y0 + i;
    int32_t u = 0, v = 0;
    start(rowY, u, v);
    int64_t first = 0, last = lastColumn;
    if (!NarrowSpan(u, du, sourceWidth, true, first, last)) continue;
    if (!NarrowSpan(v, dv, sourceHeight, false, first, last)) continue;
    if (first > last) continue;
    visit(rowY, static_cast<int32_t>(x0 + first), static_cast<int32_t>(u + first * du),
          static_cast<int32_t>(v + first * dv), static_cast<int32_t>(last - first + 1));
  }
}

// The four neighbours weighed bilinearly, each weight including the
// neighbour's alpha (and, when tinted, the tint's alpha), so transparent
// neighbours add nothing. A is the sum of the weights (at most 255); red,
// green and blue are the sums of 8-bit channel x weight (each below 65536).
struct Sample {
  uint32_t A, red, green, blue;
};

// Inlined into every pixel loop: a call per pixel costs more than the sample.
template <bool Tinted = false, class Source>
[[gnu::always_inline]] inline Sample Take(const Source& src, size_t origin, int32_t pitch,
                                          int32_t u, int32_t v, uint32_t tintAlpha = 255) {
  const size_t at = origin + size_t(v >> 16) * pitch + size_t(u >> 16);
  const uint32_t p00 = src[at], p10 = src[at + 1];
  const uint32_t p01 = src[at + pitch], p11 = src[at + pitch + 1];
  // Odd fractions: no weight is ever 0 or 65536.
  const uint32_t fx = (uint32_t(u) & 0xFFFE) + 1, fy = (uint32_t(v) & 0xFFFE) + 1;
  const uint32_t gx = 65536 - fx, gy = 65536 - fy;
  // Plain scalars, no arrays: vectorised halves spilled through the stack
  // cost more than the arithmetic.
  uint32_t w00 = (((gx * gy) >> 16) * (p00 >> 24)) >> 16;
  uint32_t w10 = (((fx * gy) >> 16) * (p10 >> 24)) >> 16;
  uint32_t w01 = (((gx * fy) >> 16) * (p01 >> 24)) >> 16;
  uint32_t w11 = (((fx * fy) >> 16) * (p11 >> 24)) >> 16;
  if (Tinted) {
    w00 = (w00 * tintAlpha) >> 8;
    w10 = (w10 * tintAlpha) >> 8;
    w01 = (w01 * tintAlpha) >> 8;
    w11 = (w11 * tintAlpha) >> 8;
  }
  // The weights add up to at most 255, so red and blue sum side by side in
  // one word: each half stays below 65536.
  const uint32_t redBlue = (p00 & 0xFF00FF) * w00 + (p10 & 0xFF00FF) * w10 +
                           (p01 & 0xFF00FF) * w01 + (p11 & 0xFF00FF) * w11;
  const uint32_t green =
      (p00 & 0xFF00) * w00 + (p10 & 0xFF00) * w10 + (p01 & 0xFF00) * w01 + (p11 & 0xFF00) * w11;
  return Sample{w00 + w10 + w01 + w11, redBlue >> 16, green >> 8, redBlue & 0xFFFF};
}

} // namespace rotated
} // namespace Kit
