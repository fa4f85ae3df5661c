// The software image's stretched blits: a nearest-sample kernel and a
// separable filtered one that averages when shrinking and interpolates when
// enlarging, one direction at a time.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SoftwarePixels.h"

namespace Kit {

using namespace software;

namespace {

// Accumulators of one cell of the filtered kernel's buffers.
struct Cell {
  uint32_t b = 0, g = 0, r = 0, a = 0;

  void Add(uint32_t weight, uint32_t pixel) {
    b += weight * Blue(pixel);
    g += weight * Green(pixel);
    r += weight * Red(pixel);
    a += weight * Alpha(pixel);
  }
  void Add(uint32_t weight, const Cell& other) {
    b += weight * other.b;
    g += weight * other.g;
    r += weight * other.r;
    a += weight * other.a;
  }
};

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

// Top 16 bits of an accumulator, a channel value.
uint32_t Top(uint32_t accumulator) { return std::min<uint32_t>(accumulator >> 16, 255); }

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
    // which pixel is sampled. Samples stay inside the source.
    double v = srcRect.mY;
    for (int32_t i = 0; i < destRect.mHeight; ++i, v += stepY) {
      const int32_t row = Clamp(Index(v), 0, lastRow);
      const uint32_t* line = src + size_t(row) * source->mWidth;
      uint32_t* d = bits + size_t(destRect.mY + i) * mWidth + destRect.mX;
      double u = srcRect.mX;
      for (int32_t j = 0; j < destRect.mWidth; ++j, u += stepX) {
        const uint32_t s = line[Clamp(Index(u), 0, lastCol)];
        if (Alpha(s) != 0) d[j] = Composite(s, d[j]);
      }
    }
  }
  BitsChanged();
}

void MemoryImage::BlitStretchedFiltered(Image* image, const Rect& destRect, const FRect& srcRect,
                                        const Color&, DrawMode) {
  auto* source = dynamic_cast<MemoryImage*>(image);
  if (source == nullptr) return;
  const int32_t srcW = source->mWidth, srcH = source->mHeight;

  // The window of source pixels that the visible part touches.
  const int64_t x0 = std::max<int64_t>(Index(std::floor(srcRect.mX)), 0);
  const int64_t y0 = std::max<int64_t>(Index(std::floor(srcRect.mY)), 0);
  int64_t cols = Index(std::ceil(srcRect.mX - std::floor(srcRect.mX) + srcRect.mWidth));
  int64_t rows = Index(std::ceil(srcRect.mY - std::floor(srcRect.mY) + srcRect.mHeight));
  cols = std::min<int64_t>(cols, srcW - x0);
  rows = std::min<int64_t>(rows, srcH - y0);
  if (cols <= 0 || rows <= 0) return;

  const int32_t dw = destRect.mWidth, dh = destRect.mHeight;
  const size_t stride = size_t(dw) + 4; // cell column c stands for destination column c - 1
  std::vector<Cell> pass1(size_t(rows) * stride);
  WithSource(source, [&](auto src) {
    const auto pixel = [&](int64_t x, int64_t y) { return src[size_t(y) * srcW + size_t(x)]; };
    if (dw <= srcRect.mWidth) {
      const double s = dw / srcRect.mWidth;
      const double base = s * (x0 - srcRect.mX) + 1;
      for (int64_t i = 0; i < cols; ++i) {
        const double p = base + i * s;
        const int64_t k0 = Index(p), k1 = Index(p + s);
        // Only a visible part that starts outside the source reaches past
        // the margins; what falls there is not drawn anyway.
        if (k0 < 0 || k1 >= int64_t(stride)) continue;
        for (int64_t r = 0; r < rows; ++r) {
          Cell* row = &pass1[size_t(r) * stride];
          const uint32_t value = pixel(x0 + i, y0 + r);
          if (k0 == k1) {
            row[k0].Add(uint32_t(s * 257), value);
          } else {
            row[k0].Add(uint32_t((k1 - p) * 257), value);
            row[k0 + 1].Add(uint32_t((p + s - k1) * 257), value);
          }
        }
      }
    } else {
      // A visible part narrower than one pixel samples its start.
      const double step = srcRect.mWidth >= 1 && dw > 1 ? (srcRect.mWidth - 1) / (dw - 1) : 0.0;
      for (int32_t c = 1; c <= dw; ++c) {
        const double x = srcRect.mX + (c - 1) * step;
        const int64_t ix = Index(x);
        const uint32_t w0 = Weight(1 - (x - ix), 257), w1 = 257 - w0;
        const int32_t left = Clamp(ix, 0, srcW - 1), right = Clamp(ix + 1, 0, srcW - 1);
        for (int64_t r = 0; r < rows; ++r) {
          Cell& cell = pass1[size_t(r) * stride + c];
          cell = Cell();
          cell.Add(w0, pixel(left, y0 + r));
          cell.Add(w1, pixel(right, y0 + r));
        }
      }
    }
  });

  std::vector<Cell> pass2((size_t(dh) + 4) * stride);
  if (dh <= srcRect.mHeight) {
    const double t = dh / srcRect.mHeight;
    const double base = (y0 - srcRect.mY) * t + 1;
    for (int64_t r = 0; r < rows; ++r) {
      const double p = base + r * t;
      const int64_t k0 = Index(std::floor(p)), k1 = Index(std::floor(p + t));
      if (k0 < 0 || k1 >= int64_t(dh) + 4) continue;
      const Cell* from = &pass1[size_t(r) * stride];
      Cell* to0 = &pass2[size_t(k0) * stride];
      Cell* to1 = &pass2[size_t(k1) * stride];
      if (k0 == k1) {
        const uint32_t w = uint32_t(t * 256);
        for (size_t c = 0; c < stride; ++c) to0[c].Add(w, from[c]);
      } else {
        const uint32_t w0 = uint32_t((k1 - p) * 256), w1 = uint32_t((p + t - k1) * 256);
        for (size_t c = 0; c < stride; ++c) {
          to0[c].Add(w0, from[c]);
          to1[c].Add(w1, from[c]);
        }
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
      const Cell* a = &pass1[size_t(upper) * stride];
      const Cell* b = &pass1[size_t(lower) * stride];
      Cell* to = &pass2[size_t(r) * stride];
      for (int32_t c = 1; c <= dw; ++c) {
        to[c] = Cell();
        to[c].Add(w0, a[c]);
        to[c].Add(w1, b[c]);
      }
    }
  }

  uint32_t* bits = GetBits();
  for (int32_t i = 0; i < dh; ++i) {
    const Cell* cells = &pass2[size_t(i + 1) * stride + 1];
    uint32_t* d = bits + size_t(destRect.mY + i) * mWidth + destRect.mX;
    for (int32_t j = 0; j < dw; ++j) {
      const Cell& cell = cells[j];
      const uint32_t a = Top(cell.a);
      if (a == 0) continue;
      uint32_t outA, l;
      CompositeWeights(a, Alpha(d[j]), outA, l);
      const uint32_t k = 256 - l;
      d[j] = Pack(outA, ((Top(cell.r) * l) >> 8) + ((Red(d[j]) * k) >> 8),
                  ((Top(cell.g) * l) >> 8) + ((Green(d[j]) * k) >> 8),
                  ((Top(cell.b) * l) >> 8) + ((Blue(d[j]) * k) >> 8));
    }
  }
  BitsChanged();
}

} // namespace Kit
