// The software image's fills, lines and integer-position blits. Callers pass
// coordinates already clipped; each kernel still keeps to its images' pixels,
// so a careless call cannot write or read outside them.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SoftwarePixels.h"
#include "framework/graphics/SoftwareRows.h"

namespace Kit {

using namespace software;

namespace {

// The part of rect inside a width x height image.
Rect InsideImage(const Rect& rect, int32_t width, int32_t height) {
  // Negative sizes count as 0, so an image without pixels gives an empty rect and the row loops of
  // the fills run zero times.
  return rect.Intersection(Rect(0, 0, std::max(width, 0), std::max(height, 0)));
}

// Truncation toward zero, as the line rules count in whole pixels.
int32_t Trunc(double value) {
  // NaN is the one value unequal to itself, so it becomes 0. Values beyond the int32_t range
  // saturate rather than being cast, since that cast would be undefined. For example, -1.7 gives
  // -1 and 2.9 gives 2.
  if (!(value == value)) return 0;
  if (value >= 2147483647.0) return 2147483647;
  if (value <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int32_t>(value);
}

// A Bresenham walk on floating-point end points, both plotted. The normal
// line starts its error with the start's sub-pixel position, the additive one
// without it. The walk ends once it leaves the end points' bounding box.
template <class Plot>
void WalkLine(double x1, double y1, double x2, double y2, bool subPixelStart, Plot plot) {
  // Worked example, a normal line from (0,0) to (4,2): dx is 4, dy 2, twoD 4, twoDD -4 and the
  // starting error 0. The walk plots (0,0), (1,0), (2,1), (3,1) and (4,2), then stops when x
  // reaches 5.
  double dx = x2 - x1, dy = y2 - y1;
  const double minX = std::min(x1, x2), maxX = std::max(x1, x2);
  const double minY = std::min(y1, y2), maxY = std::max(y1, y2);
  const auto outside = [&](int32_t x, int32_t y) {
    return x < minX || y < minY || x > maxX || y > maxY;
  };
  // The longer axis advances one pixel per step; equal lengths go to the y-major branch below.
  if (std::fabs(dx) > std::fabs(dy)) {
    double xs = x1, ys = y1, xe = x2;
    // The ends are swapped so the walk always heads toward larger x; the direction along the other
    // axis is kept in ystep.
    if (dx < 0) {
      xs = x2;
      ys = y2;
      xe = x1;
      dx = -dx;
      dy = -dy;
    }
    int32_t ystep = 1;
    if (dy < 0) {
      ystep = -1;
      dy = -dy;
    }
    plot(Trunc(xs), Trunc(ys));
    // The first pixel is plotted above, so the loop starts one column on.
    int32_t x = Trunc(xs + 1), y = Trunc(ys);
    const int32_t twoD = Trunc(2 * dy), twoDD = Trunc(2 * (dy - dx));
    int32_t err =
        subPixelStart ? Trunc((ys - Trunc(ys)) * twoD + Trunc(2 * dy - dx)) : Trunc(2 * dy - dx);
    while (x <= xe) {
      if (err > 0) {
        y += ystep;
        err += twoDD;
        // Only a step along the shorter axis can leave the box; the loop bound holds the longer
        // axis.
        if (outside(x, y)) return;
      } else {
        err += twoD;
      }
      plot(x, y);
      x += 1;
    }
  } else {
    // Mirror of the branch above with x and y exchanged: the walk always heads toward larger y.
    double xs = x1, ys = y1, ye = y2;
    if (dy < 0) {
      xs = x2;
      ys = y2;
      ye = y1;
      dx = -dx;
      dy = -dy;
    }
    int32_t xstep = 1;
    if (dx < 0) {
      xstep = -1;
      dx = -dx;
    }
    plot(Trunc(xs), Trunc(ys));
    int32_t y = Trunc(ys + 1), x = Trunc(xs);
    const int32_t twoD = Trunc(2 * dx), twoDD = Trunc(2 * (dx - dy));
    int32_t err =
        subPixelStart ? Trunc((xs - Trunc(xs)) * twoD + Trunc(2 * dx - dy)) : Trunc(2 * dx - dy);
    while (y <= ye) {
      if (err > 0) {
        x += xstep;
        err += twoDD;
        if (outside(x, y)) return;
      } else {
        err += twoD;
      }
      plot(x, y);
      y += 1;
    }
  }
}

// The source rect of a blit placed at (x, y), cut to both images. The cut
// changes nothing for a call that stays inside them.
struct BlitArea {
  int32_t destX, destY, srcX, srcY, width, height;
};

// The sums run in int64_t, so positions near the int32_t limits cannot overflow before the cut.
BlitArea ClipBlit(int32_t x, int32_t y, const Rect& srcRect, const Image& source,
                  const Image& dest) {
  int64_t sx = srcRect.mX, sy = srcRect.mY, w = srcRect.mWidth, h = srcRect.mHeight;
  int64_t dx = x, dy = y;
  // A negative coordinate on either side moves both origins forward by the same amount and shrinks
  // the size. For example, x -3 with source rect (0,0,10,5) gives dest x 0, source x 3 and width
  // 7.
  const auto cut = [](int64_t& from, int64_t& other, int64_t& size) {
    if (from < 0) {
      other -= from;
      size += from;
      from = 0;
    }
  };
  cut(sx, dx, w);
  cut(sy, dy, h);
  cut(dx, sx, w);
  cut(dy, sy, h);
  // The size is then capped by what is left of each image. In the example above, with both images
  // 8 wide, 8 - 3 leaves a width of 5.
  w = std::min({w, int64_t{source.mWidth} - sx, int64_t{dest.mWidth} - dx});
  h = std::min({h, int64_t{source.mHeight} - sy, int64_t{dest.mHeight} - dy});
  // An area with nothing left is all zeros, so the row loops draw nothing.
  if (w <= 0 || h <= 0) return BlitArea{0, 0, 0, 0, 0, 0};
  return BlitArea{static_cast<int32_t>(dx), static_cast<int32_t>(dy), static_cast<int32_t>(sx),
                  static_cast<int32_t>(sy), static_cast<int32_t>(w),  static_cast<int32_t>(h)};
}

// An opaque run as it is. Copied onto itself, a run is read value by value
// between the writes.
void CopyRun(uint32_t* d, const BitsSource& src, size_t from, int32_t n) {
  const uint32_t* s = src.bits + from;
  const uintptr_t a = reinterpret_cast<uintptr_t>(d), b = reinterpret_cast<uintptr_t>(s);
  const uintptr_t bytes = uintptr_t(n) * sizeof(uint32_t);
  // memcpy is used only when the two byte ranges do not meet, the one case it is defined for;
  // otherwise the forward loop copies.
  if (a + bytes <= b || b + bytes <= a) {
    std::memcpy(d, s, bytes);
    return;
  }
  for (int32_t m = 0; m < n; ++m) d[m] = s[m];
}

// Draws the rows of a blit area, draw(d, dStride, s, sStride, rows): all at
// once from the bits, a palettised source's one by one through its values.
template <class Draw>
void AreaRows(const BitsSource& src, uint32_t* d, ptrdiff_t dStride, size_t from, ptrdiff_t sStride,
              int32_t width, int32_t height, Draw draw) {
  (void)width;
  // The bits are one block, so the callback gets the whole area at once with both strides; the
  // callback carries the width in its own capture.
  draw(d, dStride, src.bits + from, sStride, height);
}

template <class Draw>
void AreaRows(const PaletteSource& src, uint32_t* d, ptrdiff_t dStride, size_t from,
              ptrdiff_t sStride, int32_t width, int32_t height, Draw draw) {
  // Each source row is turned into values and drawn as a single row, which is why both strides are
  // 0.
  for (int32_t j = 0; j < height; ++j)
    draw(d + j * dStride, 0, RowOf(src, from + size_t(j * sStride), width), 0, 1);
}

void CopyRun(uint32_t* d, const PaletteSource& src, size_t from, int32_t n) {
  // A palettised source has no contiguous ARGB words to copy, so its values are fetched one at a
  // time.
  for (int32_t m = 0; m < n; ++m) d[m] = src[from + size_t(m)];
}

} // namespace

void MemoryImage::FillRect(const Rect& rect, const Color& color, DrawMode) {
  // GetBits comes first, so a palettised image, or one with released bits, becomes plain ARGB
  // before anything is written. The draw mode is not used.
  uint32_t* bits = GetBits();
  const Rect r = InsideImage(rect, mWidth, mHeight);
  const uint32_t s = color.ToInt();
  const uint32_t a = Alpha(s);
  for (int32_t y = r.mY; y < r.mY + r.mHeight; ++y) {
    uint32_t* row = bits + static_cast<size_t>(y) * mWidth + r.mX;
    // An opaque colour is simply stored; a translucent one is composited over each pixel.
    if (a == 255)
      std::fill(row, row + r.mWidth, s);
    else if (a != 0)
      CompositeFillRow(row, s, r.mWidth);
    // Alpha 0 changes no pixel (the composite would divide by zero where the
    // destination is transparent too).
  }
  BitsChanged();
}

void MemoryImage::ClearRect(const Rect& rect) {
  uint32_t* bits = GetBits();
  const Rect r = InsideImage(rect, mWidth, mHeight);
  for (int32_t y = r.mY; y < r.mY + r.mHeight; ++y) {
    uint32_t* row = bits + static_cast<size_t>(y) * mWidth + r.mX;
    // Zero is transparent black, whatever the pixel held.
    std::fill(row, row + r.mWidth, 0u);
  }
  BitsChanged();
}

void MemoryImage::DrawLine(double startX, double startY, double endX, double endY,
                           const Color& color, DrawMode drawMode) {
  // A horizontal line becomes a fill one pixel high; for example, (2.5,3) to (7.9,3) gives the
  // rect at x 2 with width 6. Vertical lines below likewise become fills one pixel wide. Both
  // paths get BitsChanged through FillRect.
  if (startY == endY) {
    const int32_t left = Trunc(std::min(startX, endX));
    FillRect(Rect(left, Trunc(startY), Trunc(std::max(startX, endX)) - left + 1,
                  Trunc(endY - startY + 1)),
             color, drawMode);
    return;
  }
  if (startX == endX) {
    const int32_t top = Trunc(std::min(startY, endY));
    FillRect(
        Rect(Trunc(startX), top, Trunc(endX - startX + 1), Trunc(std::max(startY, endY)) - top + 1),
        color, drawMode);
    return;
  }
  // The line kernels do not call BitsChanged themselves, so it is called here. Any other draw mode
  // plots nothing.
  if (drawMode == DrawMode::Normal)
    DrawLineNormal(startX, startY, endX, endY, color);
  else if (drawMode == DrawMode::Additive)
    DrawLineAdditive(startX, startY, endX, endY, color);
  BitsChanged();
}

void MemoryImage::DrawLineNormal(double startX, double startY, double endX, double endY,
                                 const Color& color) {
  uint32_t* bits = GetBits();
  const int32_t width = mWidth, height = mHeight;
  const uint32_t a = static_cast<uint32_t>(color.mAlpha);
  const uint32_t r = static_cast<uint32_t>(color.mRed), g = static_cast<uint32_t>(color.mGreen),
                 b = static_cast<uint32_t>(color.mBlue);
  if (a == 255) {
    // Each channel is scaled by 255/256 with rounding, so 128 becomes 127, and the pixel is
    // opaque.
    const uint32_t pixel =
        Pack(255, (r * 255 + 127) >> 8, (g * 255 + 127) >> 8, (b * 255 + 127) >> 8);
    WalkLine(startX, startY, endX, endY, true, [&](int32_t x, int32_t y) {
      // WalkLine does not clip, so every plotted point is checked against the image.
      if (x >= 0 && y >= 0 && x < width && y < height) bits[size_t(y) * width + x] = pixel;
    });
    return;
  }
  // Source channels are weighted by alpha and destination channels by 256 - alpha, and the result
  // is opaque. For alpha 128, red 200 over red 50: cr is 100, the kept part (50*128+127)>>8 is 25,
  // and the result is 125.
  const auto scaled = [&](uint32_t c) { return ((((c * a + 128) >> 8)) * 255 + 127) >> 8; };
  const uint32_t cr = scaled(r), cg = scaled(g), cb = scaled(b);
  const uint32_t keep = 256 - a;
  WalkLine(startX, startY, endX, endY, true, [&](int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint32_t& d = bits[size_t(y) * width + x];
    d = Pack(255, ((Red(d) * keep + 127) >> 8) + cr, ((Green(d) * keep + 127) >> 8) + cg,
             ((Blue(d) * keep + 127) >> 8) + cb);
  });
}

void MemoryImage::DrawLineAdditive(double startX, double startY, double endX, double endY,
                                   const Color& color) {
  uint32_t* bits = GetBits();
  const uint8_t* sat = SaturationTable();
  const int32_t width = mWidth, height = mHeight;
  const uint32_t a = static_cast<uint32_t>(color.mAlpha);
  // Channels are weighted by alpha with truncation, so red 200 at alpha 128 adds 100. Each sum
  // with the destination channel goes through the saturation table, and the pixel comes out
  // opaque.
  const uint32_t cr = uint32_t(color.mRed) * a / 255, cg = uint32_t(color.mGreen) * a / 255,
                 cb = uint32_t(color.mBlue) * a / 255;
  WalkLine(startX, startY, endX, endY, false, [&](int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint32_t& d = bits[size_t(y) * width + x];
    d = Pack(255, sat[Red(d) + cr], sat[Green(d) + cg], sat[Blue(d) + cb]);
  });
}

void MemoryImage::Blit(Image* image, int32_t x, int32_t y, const Rect& srcRect, const Color& color,
                       DrawMode drawMode) {
  // Modes other than Normal and Additive draw nothing.
  if (drawMode == DrawMode::Normal)
    BlitNormal(image, x, y, srcRect, color);
  else if (drawMode == DrawMode::Additive)
    BlitAdditive(image, x, y, srcRect, color);
}

void MemoryImage::BlitNormal(Image* image, int32_t x, int32_t y, const Rect& srcRect,
                             const Color& color) {
  // Only software images can be read; any other source leaves this image unchanged and skips
  // BitsChanged.
  auto* source = dynamic_cast<MemoryImage*>(image);
  if (source == nullptr) return;
  const BlitArea area = ClipBlit(x, y, srcRect, *source, *this);
  const int32_t srcWidth = source->mWidth;
  // The destination's flags are read as they stand: a stale "opaque" keeps
  // the fast run path.
  const bool composite = mHasAlpha || mHasTrans || color != Color::White;
  // Alpha runs are fetched only for the run path, and fetching them also brings the source's
  // transparency flags up to date.
  const uint8_t* runs = composite ? nullptr : source->GetAlphaRuns();
  // The lambda is generic: the overloads of AreaRows and CopyRun, and RowOf, pick the bits path or
  // the palette path for whichever source kind WithSource hands over.
  WithSource(source, [&](auto src) {
    uint32_t* bits = GetBits();
    uint32_t* origin = bits + size_t(area.destY) * mWidth + area.destX;
    const size_t from = size_t(area.srcY) * srcWidth + area.srcX;
    if (composite) {
      AreaRows(
          src, origin, mWidth, from, srcWidth, area.width, area.height,
          [&](uint32_t* d, ptrdiff_t dStride, const uint32_t* s, ptrdiff_t sStride, int32_t rows) {
            // A white colour composites untinted; any other colour tints every source value.
            if (color == Color::White)
              CompositeRows(d, dStride, s, sStride, area.width, rows);
            else
              CompositeTintedRows(d, dStride, s, sStride, area.width, rows, color);
          });
      return;
    }
    // Each run in the source row is handled whole, by the alpha of its first pixel: opaque runs
    // are copied, transparent ones skipped and translucent ones blended. A run is cut to the area,
    // so a run of 5 starting 2 pixels before the area's right edge draws 2.
    for (int32_t j = 0; j < area.height; ++j) {
      uint32_t* d = bits + size_t(area.destY + j) * mWidth + area.destX;
      const size_t s0 = size_t(area.srcY + j) * srcWidth + area.srcX;
      int32_t i = 0;
      while (i < area.width) {
        const int32_t n = std::min<int32_t>(runs[s0 + i], area.width - i);
        const uint32_t first = Alpha(src[s0 + i]);
        if (first == 255)
          CopyRun(d + i, src, s0 + i, n);
        else if (first != 0)
          BlendRunRow(d + i, RowOf(src, s0 + i, n), n);
        i += n;
      }
    }
  });
  BitsChanged();
}

void MemoryImage::BlitAdditive(Image* image, int32_t x, int32_t y, const Rect& srcRect,
                               const Color& color) {
  auto* source = dynamic_cast<MemoryImage*>(image);
  if (source == nullptr) return;
  const BlitArea area = ClipBlit(x, y, srcRect, *source, *this);
  const int32_t srcWidth = source->mWidth;
  // The source's flag is read as it stands, not recomputed.
  const bool hasAlpha = source->mHasAlpha;
  const uint8_t* sat = SaturationTable();
  WithSource(source, [&](auto src) {
    uint32_t* bits = GetBits();
    AreaRows(
        src, bits + size_t(area.destY) * mWidth + area.destX, mWidth,
        size_t(area.srcY) * srcWidth + area.srcX, srcWidth, area.width, area.height,
        [&](uint32_t* d, ptrdiff_t dStride, const uint32_t* s, ptrdiff_t sStride, int32_t rows) {
          AdditiveRows(d, dStride, s, sStride, area.width, rows, hasAlpha, color, sat);
        });
  });
  BitsChanged();
}

} // namespace Kit
