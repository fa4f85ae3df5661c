// The surface image's rotated blit: an inverse mapping in 16.16 fixed point,
// narrowed per row so that every bilinear sample lies inside the source rect,
// drawn straight into the locked 16- or 32-bit surface by one loop per draw
// mode, tint, source kind and depth.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/RotatedSpans.h"
#include "framework/graphics/SoftwarePixels.h"

namespace Kit {

using namespace platform::ddraw;
using namespace rotated;

namespace {

struct Channel {
  uint32_t mask;
  int32_t bits;
  int32_t shift;
  const int32_t* table; // saturating sums
};

// What a loop needs besides the source: the surface's channels and the tint,
// clamped to 0..255 so that no sum leaves the saturation tables.
struct Terms {
  Channel red, green, blue;
  uint32_t tintRed, tintGreen, tintBlue, tintAlpha; // the tint as given
  uint32_t addRed, addGreen, addBlue;               // premultiplied by its alpha
};

uint32_t Clamp255(int32_t value) { return static_cast<uint32_t>(std::clamp(value, 0, 255)); }

Terms MakeTerms(const DDSURFACEDESC& lock, const DDInterface& d, const Color& color) {
  const DDPIXELFORMAT& f = lock.ddpfPixelFormat;
  Terms t{{f.dwRBitMask, d.mRedBits, d.mRedShift, d.mRedAddTable.data()},
          {f.dwGBitMask, d.mGreenBits, d.mGreenShift, d.mGreenAddTable.data()},
          {f.dwBBitMask, d.mBlueBits, d.mBlueShift, d.mBlueAddTable.data()},
          Clamp255(color.mRed),
          Clamp255(color.mGreen),
          Clamp255(color.mBlue),
          Clamp255(color.mAlpha),
          0,
          0,
          0};
  t.addRed = t.tintRed * t.tintAlpha / 255;
  t.addGreen = t.tintGreen * t.tintAlpha / 255;
  t.addBlue = t.tintBlue * t.tintAlpha / 255;
  return t;
}

enum class Loop { White, Tinted, Additive };

// One destination pixel from the bilinear sample at (u, v). With xrgb the
// channels are known to be XRGB8888's and compile to constants.
template <Loop kind, bool xrgb, class Source>
[[gnu::always_inline]] inline uint32_t Blend(const Source& src, size_t origin, int32_t pitch,
                                             int32_t u, int32_t v, uint32_t d, const Terms& t) {
  const Sample s = Take<kind == Loop::Tinted>(src, origin, pitch, u, v, t.tintAlpha);
  const Channel red = xrgb ? Channel{0xFF0000, 8, 16, t.red.table} : t.red;
  const Channel green = xrgb ? Channel{0xFF00, 8, 8, t.green.table} : t.green;
  const Channel blue = xrgb ? Channel{0xFF, 8, 0, t.blue.table} : t.blue;
  // The channel sums with each channel in its ARGB place.
  const uint32_t sr = s.red << 16, sg = s.green << 8, sb = s.blue;
  if (kind == Loop::Additive) {
    const uint32_t r = (((sr >> (32 - red.bits)) * t.addRed) >> 8) + ((d & red.mask) >> red.shift);
    const uint32_t g = ((sg * t.addGreen) >> (32 - green.bits)) + ((d & green.mask) >> green.shift);
    const uint32_t b = ((sb * t.addBlue) >> (24 - blue.bits)) + ((d & blue.mask) >> blue.shift);
    return (static_cast<uint32_t>(red.table[r]) << red.shift) |
           (static_cast<uint32_t>(green.table[g]) << green.shift) |
           (static_cast<uint32_t>(blue.table[b]) << blue.shift);
  }
  uint32_t r, g, b;
  if (kind == Loop::White) {
    r = (sr >> (32 - red.bits)) << red.shift;
    g = (sg >> (24 - green.bits)) << green.shift;
    b = (sb >> (16 - blue.bits)) << blue.shift;
  } else {
    r = (((sr >> 8) * (t.tintRed + 1)) >> (32 - red.bits)) << red.shift;
    g = (((sg >> 8) * (t.tintGreen + 1)) >> (24 - green.bits)) << green.shift;
    b = (((sb >> 8) * (t.tintBlue + 1)) >> (16 - blue.bits)) << blue.shift;
  }
  const uint32_t inv = 256 - s.A;
  return (r + ((((d & red.mask) * inv) >> 8) & red.mask)) |
         (g + ((((d & green.mask) * inv) >> 8) & green.mask)) |
         (b + ((((d & blue.mask) * inv) >> 8) & blue.mask));
}

struct Walk {
  FRect bounds;
  int32_t du, dv;
  Rect srcRect;
  int32_t pitch; // of the source's pixel or index array
  size_t origin; // the source rect's top-left element
  double cs, sn; // of the angle
  double a, b;   // cos and sin times the box's left edge from the pivot
  float centerX, centerY, y;
};

template <typename Pixel, Loop kind, bool xrgb, class Source>
void DrawRows(const DDSURFACEDESC& lock, const Walk& w, const Source& src, const Terms& terms) {
  // Local copies: the pixel stores could alias the callers' values, which
  // would then be read again for every pixel.
  const Terms t = terms;
  const int32_t du = w.du, dv = w.dv, pitch = w.pitch;
  const size_t origin = w.origin;
  auto* surface = static_cast<Pixel*>(lock.lpSurface);
  const int32_t stride = lock.lPitch / static_cast<int32_t>(sizeof(Pixel));
  const auto start = [&](int32_t rowY, int32_t& u, int32_t& v) {
    const double dy = double(rowY) - w.centerY - w.y;
    u = ToFixed((w.a - w.sn * dy + w.centerX) * 65536);
    v = ToFixed((w.cs * dy + w.centerY + w.b) * 65536);
  };
  ForEachSpan(w.bounds, w.du, w.dv, w.srcRect.mWidth, w.srcRect.mHeight, start,
              [&](int32_t rowY, int32_t left, int32_t u, int32_t v, int32_t count) {
                Pixel* d = surface + ptrdiff_t(rowY) * stride + left;
                for (int32_t i = 0; i < count; ++i, u += du, v += dv)
                  d[i] = static_cast<Pixel>(Blend<kind, xrgb>(src, origin, pitch, u, v, d[i], t));
              });
}

template <typename Pixel, bool xrgb, class Source>
void DrawLoop(const DDSURFACEDESC& lock, const Walk& w, const Source& src, const Terms& t,
              Loop kind) {
  switch (kind) {
    case Loop::White:
      DrawRows<Pixel, Loop::White, xrgb>(lock, w, src, t);
      break;
    case Loop::Tinted:
      DrawRows<Pixel, Loop::Tinted, xrgb>(lock, w, src, t);
      break;
    case Loop::Additive:
      DrawRows<Pixel, Loop::Additive, xrgb>(lock, w, src, t);
      break;
  }
}

bool IsXrgb8888(const Terms& t) {
  const auto is = [](const Channel& c, uint32_t mask, int32_t shift) {
    return c.mask == mask && c.bits == 8 && c.shift == shift;
  };
  return is(t.red, 0xFF0000, 16) && is(t.green, 0xFF00, 8) && is(t.blue, 0xFF, 0);
}

} // namespace

void DDImage::FreeMemoryCopiesBesideSurface() {
  // Without a surface the memory copies are the only image.
  if (mSurface != nullptr) FreeMemoryCopies();
}

void DDImage::BlitRotated(Image* image, float x, float y, const Rect& srcRect, const Rect& clipRect,
                          const Color& color, DrawMode drawMode, double angle, float rotCenterX,
                          float rotCenterY) {
  if (mHardwareOnly) return;
  UpdateTransparency();
  if (Is3DCase()) {
    mDisplay->mD3DInterface->BlitRotated(image, x, y, clipRect, color, drawMode, angle, rotCenterX,
                                         rotCenterY, srcRect);
    return;
  }
  if (mForceBitsDrawing || mHasAlpha || (mHasTrans && !mKeyFromFirstPixel) || mDisplay->mIs3D) {
    MemoryImage::BlitRotated(image, x, y, srcRect, clipRect, color, drawMode, angle, rotCenterX,
                             rotCenterY);
    return;
  }
  Walk w{};
  // The loops do not test bounds: never past the surface, whatever the clip.
  const Rect clip = clipRect.Intersection(Rect(0, 0, mWidth, mHeight));
  if (!GetRotatedBounds(x, y, srcRect, clip, angle, w.bounds, rotCenterX, rotCenterY)) return;
  auto* source = dynamic_cast<MemoryImage*>(image);
  if (source == nullptr) {
    FreeMemoryCopiesBesideSurface();
    return;
  }
  source->UpdateTransparency();
  // Samples stay inside the source rect; one that leaves the image draws
  // nothing.
  if (srcRect.mX < 0 || srcRect.mY < 0 ||
      int64_t{srcRect.mX} + srcRect.mWidth > source->GetWidth() ||
      int64_t{srcRect.mY} + srcRect.mHeight > source->GetHeight())
    return;
  const bool palettised = source->mColorTable != nullptr && source->mColorIndices != nullptr;
  const uint32_t* bits = palettised ? nullptr : source->GetBits();
  if (!palettised && bits == nullptr) return;

  w.cs = std::cos(angle);
  w.sn = std::sin(angle);
  w.du = ToFixed(w.cs * 65536);
  w.dv = ToFixed(w.sn * 65536);
  w.srcRect = srcRect;
  w.pitch = source->GetWidth();
  w.origin = size_t(srcRect.mY) * w.pitch + size_t(srcRect.mX);
  const double dx0 = double(static_cast<int32_t>(w.bounds.mX)) - rotCenterX - x;
  w.a = w.cs * dx0;
  w.b = w.sn * dx0;
  w.centerX = rotCenterX;
  w.centerY = rotCenterY;
  w.y = y;

  if (!LockSurface()) return;
  const DWORD depth = mLockDescription.ddpfPixelFormat.dwRGBBitCount;
  if (depth == 16 || depth == 32) {
    const Terms t = MakeTerms(mLockDescription, *mDisplay, color);
    const Loop kind = drawMode != DrawMode::Normal ? Loop::Additive
                      : color == Color::White      ? Loop::White
                                                   : Loop::Tinted;
    const auto draw = [&](const auto& src) {
      if (depth == 32 && IsXrgb8888(t))
        DrawLoop<uint32_t, true>(mLockDescription, w, src, t, kind);
      else if (depth == 32)
        DrawLoop<uint32_t, false>(mLockDescription, w, src, t, kind);
      else
        DrawLoop<uint16_t, false>(mLockDescription, w, src, t, kind);
    };
    if (palettised)
      draw(software::PaletteSource{source->mColorIndices, source->mColorTable});
    else
      draw(software::BitsSource{bits});
  }
  UnlockSurface();
  FreeMemoryCopies();
}

} // namespace Kit
