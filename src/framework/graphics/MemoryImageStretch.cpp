// The software image's stretched blits: a nearest-sample kernel and a
// separable filtered one that averages when shrinking and interpolates when
// enlarging, one direction at a time. Both work out their sample positions
// and weights once per call and then draw row by row from buffers kept per
// thread, so that a call allocates nothing in proportion to the picture.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SoftwarePixels.h"
#include "framework/graphics/SoftwareRows.h"

namespace Kit {

using namespace software;

namespace {

int32_t Clamp(int64_t value, int32_t low, int32_t high) {
  return static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(value, low), high));
}

// A whole-pixel index from a fractional position; NaN and far-off values
// become something a clamp can take.
int64_t Index(double value) {
  if (!(value == value)) return 0;
  return static_cast<int64_t>(std::max(-1e15, std::min(value, 1e15)));
}

// An interpolation weight out of full; a position left of the window's
// first pixel would otherwise ask for more than all of it.
uint32_t Weight(double fraction, uint32_t full) {
  return static_cast<uint32_t>(Clamp(Index(fraction * full), 0, static_cast<int32_t>(full)));
}

// One weight on one source column or row.
struct Tap {
  int32_t index;
  uint32_t weight;
};

// Taps grouped by what they add up to (a destination column or row): those
// of output o are taps[first[o]] up to (not including) taps[first[o + 1]].
// maxSum is the largest sum of one output's weights.
struct TapTable {
  std::vector<Tap> taps;
  std::vector<int32_t> first;
  uint32_t maxSum = 0;
};

// Buffers of the stretches, kept per thread from call to call: the filtered
// kernel's taps, one row of its vertical pass and one row of results; the
// nearest kernel's columns and one row of samples.
struct Scratch {
  std::vector<std::pair<int32_t, Tap>> loose;
  std::vector<int32_t> cursor;
  std::vector<uint32_t> weightSums;
  TapTable columns, rows;
  std::vector<uint32_t> sums;
#if KIT_SIMD_ROWS
  // A register in a struct, as containers drop the vector type's attributes.
  struct Lanes {
    __m128i v;
  };
  std::vector<size_t> rowBases;
  std::vector<Lanes> rowWeights;
  std::vector<Lanes> split;
  std::vector<Lanes> columnWeights;
#endif
  std::vector<uint32_t> tops;
  std::vector<int32_t> nearest;
  std::vector<uint32_t> samples;
};

Scratch& ThreadScratch() {
  thread_local Scratch scratch;
  return scratch;
}

// Groups the loose (output, tap) pairs by output, in the order they came.
void Group(Scratch& scratch, int32_t outputs, TapTable& table) {
  table.first.assign(size_t(outputs) + 1, 0);
  for (const auto& entry : scratch.loose) ++table.first[size_t(entry.first) + 1];
  for (int32_t o = 0; o < outputs; ++o) table.first[size_t(o) + 1] += table.first[size_t(o)];
  scratch.cursor.assign(table.first.begin(), table.first.end() - 1);
  table.taps.resize(scratch.loose.size());
  std::vector<uint32_t>& sums = scratch.weightSums;
  sums.assign(size_t(outputs), 0);
  table.maxSum = 0;
  for (const auto& entry : scratch.loose) {
    table.taps[size_t(scratch.cursor[size_t(entry.first)]++)] = entry.second;
    uint32_t& sum = sums[size_t(entry.first)];
    sum += entry.second.weight;
    table.maxSum = std::max(table.maxSum, sum);
  }
  scratch.loose.clear();
}

// Collects the tap of cell (output + 1); the margin cells are never drawn and
// a weight of 0 adds nothing.
void Loose(Scratch& scratch, int64_t cell, int64_t cells, int64_t index, uint32_t weight) {
  if (cell < 1 || cell > cells || weight == 0) return;
  scratch.loose.push_back({int32_t(cell - 1), Tap{int32_t(index), weight}});
}
} // namespace

bool MemoryImage::GetStretchRects(const Rect& srcRect, const Rect& clipRect, const Rect& destRect,
                                  FRect& srcOut, Rect& destOut) {
  const Rect d = destRect.Intersection(clipRect);
  const double scaleX = double(srcRect.mWidth) / destRect.mWidth;
  const double scaleY = double(srcRect.mHeight) / destRect.mHeight;
  srcOut =
      FRect((d.mX - destRect.mX) * scaleX + srcRect.mX, (d.mY - destRect.mY) * scaleY + srcRect.mY,
            srcRect.mWidth + (d.mWidth - destRect.mWidth) * scaleX,
            srcRect.mHeight + (d.mHeight - destRect.mHeight) * scaleY);
  destOut = d;
  return srcOut.mWidth > 0 && srcOut.mHeight > 0;
}

void MemoryImage::BlitStretched(Image* image, const Rect& destRect, const Rect& srcRect,
                                const Rect& clipRect, const Color& color, DrawMode drawMode,
                                bool fastStretch) {
  FRect s;
  Rect d;
  // Never write outside this image, whatever the clip rect says.
  const Rect clip = clipRect.Intersection(Rect(0, 0, mWidth, mHeight));
  if (!GetStretchRects(srcRect, clip, destRect, s, d)) return;
  if (fastStretch)
    BlitStretchedNearest(image, d, s, color, drawMode);
  else
    BlitStretchedFiltered(image, d, s, color, drawMode);
}

void MemoryImage::BlitStretchedNearest(Image* image, const Rect& destRect, const FRect& srcRect,
                                       const Color& color, DrawMode) {
  auto* source = dynamic_cast<MemoryImage*>(image);
  if (source != nullptr && color == Color::White && source->mWidth > 0 && source->mHeight > 0) {
    const uint32_t* src = source->GetBits();
    uint32_t* bits = GetBits();
    const double stepX = srcRect.mWidth / destRect.mWidth;
    const double stepY = srcRect.mHeight / destRect.mHeight;
    const int32_t lastCol = source->mWidth - 1, lastRow = source->mHeight - 1;
    // The steps are accumulated, not multiplied: their rounding is part of
    // which pixel is sampled. Samples stay inside the source. Every row
    // samples the same columns.
    Scratch& scratch = ThreadScratch();
    std::vector<int32_t>& columns = scratch.nearest;
    columns.resize(size_t(std::max(destRect.mWidth, 0)));
    double u = srcRect.mX;
    for (int32_t j = 0; j < destRect.mWidth; ++j, u += stepX)
      columns[size_t(j)] = Clamp(Index(u), 0, lastCol);
    std::vector<uint32_t>& samples = scratch.samples;
    samples.resize(columns.size());
    // Drawn onto itself, the image is read pixel by pixel between the writes.
    const bool gathered = source != this;
    int32_t sampledRow = -1;
    double v = srcRect.mY;
    for (int32_t i = 0; i < destRect.mHeight; ++i, v += stepY) {
      const int32_t row = Clamp(Index(v), 0, lastRow);
      const uint32_t* line = src + size_t(row) * source->mWidth;
      uint32_t* d = bits + size_t(destRect.mY + i) * mWidth + destRect.mX;
      if (!gathered) {
        for (int32_t j = 0; j < destRect.mWidth; ++j) {
          const uint32_t s = line[columns[size_t(j)]];
          if (Alpha(s) != 0) d[j] = Composite(s, d[j]);
        }
        continue;
      }
      if (row != sampledRow) {
        for (int32_t j = 0; j < destRect.mWidth; ++j) samples[size_t(j)] = line[columns[size_t(j)]];
        sampledRow = row;
      }
      CompositeRow(d, samples.data(), destRect.mWidth);
    }
  }
  BitsChanged();
}

namespace {

// The filtered kernel's two passes as tap tables, worked out with the same
// floating-point steps as the passes over whole buffers of cells took: every
// weight, and so every integer sum, is the one those gave. Column taps index
// from the first source column read (firstColumn); row taps are source rows.
void FilterTaps(const FRect& srcRect, int64_t x0, int64_t y0, int64_t cols, int64_t rows,
                int32_t dw, int32_t dh, int32_t srcW, Scratch& scratch, int32_t& firstColumn,
                int32_t& columnCount) {
  if (dw <= srcRect.mWidth) {
    const double s = dw / srcRect.mWidth;
    const double base = s * (x0 - srcRect.mX) + 1;
    const int64_t stride = int64_t(dw) + 4;
    for (int64_t i = 0; i < cols; ++i) {
      const double p = base + i * s;
      const int64_t k0 = Index(p), k1 = Index(p + s);
      if (k0 < 0 || k1 >= stride) continue;
      if (k0 == k1) {
        Loose(scratch, k0, dw, i, uint32_t(s * 257));
      } else {
        Loose(scratch, k0, dw, i, uint32_t((k1 - p) * 257));
        Loose(scratch, k0 + 1, dw, i, uint32_t((p + s - k1) * 257));
      }
    }
    firstColumn = int32_t(x0);
    columnCount = int32_t(cols);
  } else {
    // A visible part narrower than one pixel samples its start.
    const double step = srcRect.mWidth >= 1 && dw > 1 ? (srcRect.mWidth - 1) / (dw - 1) : 0.0;
    int32_t low = srcW, high = -1;
    for (int32_t c = 1; c <= dw; ++c) {
      const double x = srcRect.mX + (c - 1) * step;
      const int64_t ix = Index(x);
      const uint32_t w0 = Weight(1 - (x - ix), 257), w1 = 257 - w0;
      const int32_t left = Clamp(ix, 0, srcW - 1), right = Clamp(ix + 1, 0, srcW - 1);
      Loose(scratch, c, dw, left, w0);
      Loose(scratch, c, dw, right, w1);
      low = std::min(low, left);
      high = std::max(high, right);
    }
    for (auto& entry : scratch.loose) entry.second.index -= low;
    firstColumn = low;
    columnCount = high - low + 1;
  }
  Group(scratch, dw, scratch.columns);

  if (dh <= srcRect.mHeight) {
    const double t = dh / srcRect.mHeight;
    const double base = (y0 - srcRect.mY) * t + 1;
    for (int64_t r = 0; r < rows; ++r) {
      const double p = base + r * t;
      const int64_t k0 = Index(std::floor(p)), k1 = Index(std::floor(p + t));
      if (k0 < 0 || k1 >= int64_t(dh) + 4) continue;
      if (k0 == k1) {
        Loose(scratch, k0, dh, y0 + r, uint32_t(t * 256));
      } else {
        Loose(scratch, k0, dh, y0 + r, uint32_t((k1 - p) * 256));
        Loose(scratch, k1, dh, y0 + r, uint32_t((p + t - k1) * 256));
      }
    }
  } else {
    const double step = srcRect.mHeight >= 1 && dh > 1 ? (srcRect.mHeight - 1) / (dh - 1) : 0.0;
    const double start = srcRect.mY - Index(srcRect.mY);
    for (int32_t r = 1; r <= dh; ++r) {
      const double y = start + (r - 1) * step;
      const int64_t iy = Index(y);
      const uint32_t w0 = Weight(1 - (y - iy), 256), w1 = 256 - w0;
      const int32_t upper = Clamp(iy, 0, int32_t(rows - 1));
      const int32_t lower = Clamp(iy + 1, 0, int32_t(rows - 1));
      Loose(scratch, r, dh, y0 + upper, w0);
      Loose(scratch, r, dh, y0 + lower, w1);
    }
  }
  Group(scratch, dh, scratch.rows);
}

// One destination row of filtered values (alpha 0 where nothing reaches):
// the row's source rows summed by their weights, column by column, then the
// columns by theirs. Integer sums do not care in which order they are taken,
// so this gives what the two passes over buffers gave; the top 16 bits of
// each sum are the value.
template <class Source>
void FilterRowScalar(const Source& src, size_t srcW, const Tap* rowTaps, int32_t rowTapCount,
                     int32_t firstColumn, int32_t columnCount, const TapTable& columns,
                     uint32_t* sums, uint32_t* tops, int32_t dw) {
  std::fill(sums, sums + size_t(columnCount) * 4, 0u);
  for (int32_t t = 0; t < rowTapCount; ++t) {
    const size_t base = size_t(rowTaps[t].index) * srcW + size_t(firstColumn);
    const uint32_t w = rowTaps[t].weight;
    for (int32_t c = 0; c < columnCount; ++c) {
      const uint32_t p = src[base + size_t(c)];
      uint32_t* sum = sums + size_t(c) * 4;
      sum[0] += w * Blue(p);
      sum[1] += w * Green(p);
      sum[2] += w * Red(p);
      sum[3] += w * Alpha(p);
    }
  }
  for (int32_t j = 0; j < dw; ++j) {
    uint32_t acc[4] = {0, 0, 0, 0};
    for (int32_t t = columns.first[size_t(j)]; t < columns.first[size_t(j) + 1]; ++t) {
      const Tap& tap = columns.taps[size_t(t)];
      const uint32_t* sum = sums + size_t(tap.index) * 4;
      for (int ch = 0; ch < 4; ++ch) acc[ch] += tap.weight * sum[ch];
    }
    const auto top = [](uint32_t value) { return std::min<uint32_t>(value >> 16, 255); };
    tops[j] = Pack(top(acc[3]), top(acc[2]), top(acc[1]), top(acc[0]));
  }
}

#if KIT_SIMD_ROWS

__m128i LoadPixels2(const BitsSource& src, size_t at) {
  return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src.bits + at));
}
__m128i LoadPixels2(const PaletteSource& src, size_t at) {
  return _mm_unpacklo_epi32(_mm_cvtsi32_si128(int32_t(src[at])),
                            _mm_cvtsi32_si128(int32_t(src[at + 1])));
}
__m128i LoadPixels4(const BitsSource& src, size_t at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(src.bits + at));
}
__m128i LoadPixels4(const PaletteSource& src, size_t at) {
  return _mm_unpacklo_epi64(LoadPixels2(src, at), LoadPixels2(src, at + 2));
}

// FilterRowScalar in 16-bit lanes. With the row weights summing to at most
// 256, a column's sum V is at most 65280; it is kept as its high and low
// bytes (V >> 8, V & 255), so that with the column weights summing to at
// most 257 both weighted sums H and L stay below 2^16. The value is then
// (256 H + L) >> 16 = (H + (L >> 8)) >> 8.
template <class Source>
void FilterRowSimd(const Source& src, size_t srcW, const Tap* rowTaps, int32_t rowTapCount,
                   int32_t firstColumn, int32_t columnCount, const TapTable& columns,
                   Scratch& scratch, uint32_t* tops, int32_t dw) {
  const __m128i zero = _mm_setzero_si128();
  std::vector<size_t>& bases = scratch.rowBases;
  std::vector<Scratch::Lanes>& weights = scratch.rowWeights;
  bases.resize(size_t(rowTapCount));
  weights.resize(size_t(rowTapCount));
  for (int32_t t = 0; t < rowTapCount; ++t) {
    bases[size_t(t)] = size_t(rowTaps[t].index) * srcW + size_t(firstColumn);
    weights[size_t(t)].v = _mm_set1_epi16(int16_t(rowTaps[t].weight));
  }
  std::vector<Scratch::Lanes>& sums = scratch.split;
  sums.resize(size_t(columnCount) + 3);
  const __m128i lowByte = _mm_set1_epi16(0xFF);
  const auto keep = [&](int32_t c, __m128i sum) {
    const __m128i high = _mm_srli_epi16(sum, 8), low = _mm_and_si128(sum, lowByte);
    sums[size_t(c)].v = _mm_unpacklo_epi64(high, low);
    sums[size_t(c) + 1].v = _mm_unpackhi_epi64(high, low);
  };
  int32_t c = 0;
  const auto add = [&](__m128i& low, __m128i& high, __m128i pixels, __m128i w) {
    low = _mm_add_epi16(low, _mm_mullo_epi16(_mm_unpacklo_epi8(pixels, zero), w));
    high = _mm_add_epi16(high, _mm_mullo_epi16(_mm_unpackhi_epi8(pixels, zero), w));
  };
  if (rowTapCount == 2) {
    // Enlarging always, and halving, mix two rows.
    const size_t base0 = bases[0], base1 = bases[1];
    const __m128i w0 = weights[0].v, w1 = weights[1].v;
    for (; c + 4 <= columnCount; c += 4) {
      __m128i low = zero, high = zero;
      add(low, high, LoadPixels4(src, base0 + size_t(c)), w0);
      add(low, high, LoadPixels4(src, base1 + size_t(c)), w1);
      keep(c, low);
      keep(c + 2, high);
    }
  }
  for (; c + 4 <= columnCount; c += 4) {
    __m128i low = zero, high = zero;
    for (int32_t t = 0; t < rowTapCount; ++t)
      add(low, high, LoadPixels4(src, bases[size_t(t)] + size_t(c)), weights[size_t(t)].v);
    keep(c, low);
    keep(c + 2, high);
  }
  // The last columns one at a time (the lanes beyond them stay 0).
  for (; c < columnCount; c += 2) {
    __m128i sum = zero;
    for (int32_t t = 0; t < rowTapCount; ++t) {
      const size_t at = bases[size_t(t)] + size_t(c);
      const __m128i pixels =
          c + 1 < columnCount ? LoadPixels2(src, at) : _mm_cvtsi32_si128(int32_t(src[at]));
      sum = _mm_add_epi16(sum,
                          _mm_mullo_epi16(_mm_unpacklo_epi8(pixels, zero), weights[size_t(t)].v));
    }
    keep(c, sum);
  }

  const Scratch::Lanes* columnWeights = scratch.columnWeights.data();
  const Tap* columnTaps = columns.taps.data();
  const int32_t* first = columns.first.data();
  const auto value = [&](__m128i acc) {
    const __m128i total = _mm_add_epi16(acc, _mm_srli_si128(_mm_srli_epi16(acc, 8), 8));
    const __m128i top = _mm_srli_epi16(total, 8);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(top, top)));
  };
  const auto twoTaps = [&](int32_t t) {
    return _mm_add_epi16(
        _mm_mullo_epi16(sums[size_t(columnTaps[t].index)].v, columnWeights[t].v),
        _mm_mullo_epi16(sums[size_t(columnTaps[t + 1].index)].v, columnWeights[t + 1].v));
  };
  int32_t j = 0;
  // Pairs of outputs with two taps each (all of them when enlarging).
  for (; j + 2 <= dw && first[j + 1] - first[j] == 2 && first[j + 2] - first[j + 1] == 2; j += 2) {
    const __m128i acc0 = twoTaps(first[j]), acc1 = twoTaps(first[j + 1]);
    const __m128i high = _mm_unpacklo_epi64(acc0, acc1), low = _mm_unpackhi_epi64(acc0, acc1);
    const __m128i top = _mm_srli_epi16(_mm_add_epi16(high, _mm_srli_epi16(low, 8)), 8);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(tops + j), _mm_packus_epi16(top, top));
  }
  for (; j < dw; ++j) {
    __m128i acc = zero;
    for (int32_t t = first[j]; t < first[j + 1]; ++t)
      acc = _mm_add_epi16(acc,
                          _mm_mullo_epi16(sums[size_t(columnTaps[t].index)].v, columnWeights[t].v));
    tops[j] = value(acc);
  }
}

#endif

} // namespace

bool MemoryImage::FilterStretched(Image* image, int32_t width, int32_t height, const FRect& srcRect,
                                  const std::function<void()>& begin,
                                  const std::function<void(int32_t, const uint32_t*)>& row) {
  auto* source = dynamic_cast<MemoryImage*>(image);
  if (source == nullptr) return false;
  const int32_t srcW = source->mWidth, srcH = source->mHeight;

  // The window of source pixels that the visible part touches.
  const int64_t x0 = std::max<int64_t>(Index(std::floor(srcRect.mX)), 0);
  const int64_t y0 = std::max<int64_t>(Index(std::floor(srcRect.mY)), 0);
  int64_t cols = Index(std::ceil(srcRect.mX - std::floor(srcRect.mX) + srcRect.mWidth));
  int64_t rows = Index(std::ceil(srcRect.mY - std::floor(srcRect.mY) + srcRect.mHeight));
  cols = std::min<int64_t>(cols, srcW - x0);
  rows = std::min<int64_t>(rows, srcH - y0);
  if (cols <= 0 || rows <= 0) return false;

  const int32_t dw = width, dh = height;
  Scratch& scratch = ThreadScratch();
  int32_t firstColumn = 0, columnCount = 0;
  FilterTaps(srcRect, x0, y0, cols, rows, dw, dh, srcW, scratch, firstColumn, columnCount);
  const TapTable& columns = scratch.columns;
  const TapTable& rowTable = scratch.rows;
  scratch.tops.resize(size_t(std::max(dw, 0)));
  uint32_t* tops = scratch.tops.data();
#if KIT_SIMD_ROWS
  const bool simd = SimdRows() && columns.maxSum <= 257 && rowTable.maxSum <= 256;
  if (simd) {
    scratch.columnWeights.resize(columns.taps.size());
    for (size_t t = 0; t < columns.taps.size(); ++t)
      scratch.columnWeights[t].v = _mm_set1_epi16(int16_t(columns.taps[t].weight));
  }
#endif
  WithSource(source, [&](auto src) {
    begin();
    for (int32_t i = 0; i < dh; ++i) {
      const int32_t from = rowTable.first[size_t(i)], to = rowTable.first[size_t(i) + 1];
      // No source row reaches this one: every value has alpha 0.
      if (from == to) continue;
      const Tap* rowTaps = rowTable.taps.data() + from;
#if KIT_SIMD_ROWS
      if (simd) {
        FilterRowSimd(src, size_t(srcW), rowTaps, to - from, firstColumn, columnCount, columns,
                      scratch, tops, dw);
      } else
#endif
      {
        scratch.sums.resize(size_t(columnCount) * 4);
        FilterRowScalar(src, size_t(srcW), rowTaps, to - from, firstColumn, columnCount, columns,
                        scratch.sums.data(), tops, dw);
      }
      row(i, tops);
    }
  });
  return true;
}

void MemoryImage::BlitStretchedFiltered(Image* image, const Rect& destRect, const FRect& srcRect,
                                        const Color&, DrawMode) {
  auto* source = dynamic_cast<MemoryImage*>(image);
  if (source == nullptr) return;
  // Drawn onto itself, the image is read from a copy: all of the source is
  // read before any pixel is written.
  std::unique_ptr<MemoryImage> copy;
  if (source == this) {
    std::vector<uint32_t> values(size_t(mWidth) * size_t(mHeight));
    WithSource(this, [&](auto src) {
      for (size_t i = 0; i < values.size(); ++i) values[i] = src[i];
    });
    copy = std::make_unique<MemoryImage>(mApp);
    copy->SetBits(values.data(), mWidth, mHeight, false);
    source = copy.get();
  }
  uint32_t* bits = nullptr;
  const bool shown = FilterStretched(
      source, destRect.mWidth, destRect.mHeight, srcRect, [&] { bits = GetBits(); },
      [&](int32_t i, const uint32_t* values) {
        FilteredComposeRow(bits + size_t(destRect.mY + i) * mWidth + destRect.mX, values,
                           destRect.mWidth);
      });
  if (shown) BitsChanged();
}

} // namespace Kit
