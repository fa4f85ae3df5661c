// The surface image's stretched blits: the DirectDraw blitter between two
// surfaces, nearest samples of the source's display pixels straight into the
// locked surface (one loop per draw mode, tint, source kind, depth and
// direction), or a filtered stretch composed into the surface row by row.

#include <algorithm>
#include <cstdint>

#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/RotatedSpans.h"
#include "framework/graphics/SoftwarePixels.h"

namespace Kit {

using namespace platform::ddraw;
using rotated::ToFixed;

namespace {

// One colour channel of the locked surface's format: its mask with the bits in place, the position
// of its lowest bit, and the display's saturating add table for that channel's width.
struct Channel {
  uint32_t mask;
  int32_t shift;
  const int32_t* table; // saturating sums
};

struct Terms {
  Channel c[3];
  uint32_t tint[3];   // the tint's channels times its alpha, / 255
  uint32_t tintAlpha; // clamped to 0..255, like the channels
};

uint32_t Clamp255(int32_t value) { return static_cast<uint32_t>(std::clamp(value, 0, 255)); }

// The channel masks come from the lock, while the shifts and tables come from the display, so both
// must describe the same format. The tint is premultiplied by its alpha: red 200 with alpha 128
// gives 200 * 128 / 255 = 100.
Terms MakeTerms(const DDSURFACEDESC& lock, const DDInterface& d, const Color& color) {
  const DDPIXELFORMAT& f = lock.ddpfPixelFormat;
  const uint32_t alpha = Clamp255(color.mAlpha);
  return Terms{{{f.dwRBitMask, d.mRedShift, d.mRedAddTable.data()},
                {f.dwGBitMask, d.mGreenShift, d.mGreenAddTable.data()},
                {f.dwBBitMask, d.mBlueShift, d.mBlueAddTable.data()}},
               {Clamp255(color.mRed) * alpha / 255, Clamp255(color.mGreen) * alpha / 255,
                Clamp255(color.mBlue) * alpha / 255},
               alpha};
}

// Normal mode picks White or Tinted and every other mode picks an additive loop, each by whether
// the colour is white.
enum class Loop { White, Tinted, AdditiveWhite, AdditiveTinted };

// Blends display value p into destination pixel d; false leaves d alone.
template <Loop kind>
[[gnu::always_inline]] inline bool Blend(uint32_t p, uint32_t& d, const Terms& t) {
  // The White and Tinted loops read the display value's top byte as its alpha. The additive loops
  // skip only a value of exactly 0.
  uint32_t out = 0;
  if (kind == Loop::White) {
    const uint32_t a = p >> 24;
    if (a == 0) return false;
    out = p;
    // The colour bits of p are added unscaled, and each destination channel keeps (256 - a) / 256
    // of itself. The mask after the shift drops the bits that slide into the channel below: with a
    // red mask 0xFF0000, d red 0x80 and a = 128 give 0x400000.
    for (const Channel& c : t.c) out += (((d & c.mask) * (256 - a)) >> 8) & c.mask;
  } else if (kind == Loop::Tinted) {
    // The pixel's alpha is scaled by the tint's alpha: 200 with a tint alpha of 128 gives 200 *
    // 128 / 255 = 100.
    const uint32_t a = (p >> 24) * t.tintAlpha / 255;
    if (a == 0) return false;
    for (int i = 0; i < 3; ++i) {
      const uint32_t m = t.c[i].mask;
      out += ((((p & m) * t.tint[i]) + ((d & m) * (256 - a))) >> 8) & m;
    }
  } else {
    if (p == 0) return false;
    for (int i = 0; i < 3; ++i) {
      const Channel& c = t.c[i];
      // Both sums stay within the table, which has 2 * max + 1 entries: two channel values add up
      // to at most 2 * max, and a tinted value is at most max * 255 / 256.
      const uint32_t sum =
          kind == Loop::AdditiveWhite
              ? ((d & c.mask) + (p & c.mask)) >> c.shift
              : ((((p & c.mask) >> c.shift) * t.tint[i]) >> 8) + ((d & c.mask) >> c.shift);
      // Channels are ORed back in place, because each table entry is clamped to the channel's own
      // maximum.
      out |= static_cast<uint32_t>(c.table[sum]) << c.shift;
    }
  }
  d = out;
  return true;
}

// Source column and row positions in 16.16 fixed point, and their steps per destination pixel.
// sourceWidth is the row length that src is indexed with.
struct Steps {
  Rect dest;
  int32_t uStart, vStart, du, dv;
  int32_t sourceWidth;
};

// Each destination pixel is widened to 32 bits and blended, then written back only when Blend
// changed it. A source part 2 pixels wide stretched over 4 steps u by 0x8000: 0, 0x8000, 0x10000,
// 0x18000, which reads columns 0, 0, 1, 1.
template <typename Pixel, Loop kind, bool mirrored, class Source>
void DrawRows(const DDSURFACEDESC& lock, const Steps& s, const Source& src, const Terms& t) {
  // lPitch is in bytes, so dividing it by the pixel size gives the stride in pixels.
  const int32_t stride = lock.lPitch / static_cast<int32_t>(sizeof(Pixel));
  // A mirrored draw starts at the right edge and walks left while u still climbs, so the source's
  // left side lands on the right.
  const int32_t firstColumn = mirrored ? s.dest.mX + s.dest.mWidth - 1 : s.dest.mX;
  for (int32_t row = 0; row < s.dest.mHeight; ++row) {
    const int32_t v = s.vStart + row * s.dv;
    const size_t line = size_t(v >> 16) * size_t(s.sourceWidth);
    Pixel* d =
        static_cast<Pixel*>(lock.lpSurface) + ptrdiff_t(s.dest.mY + row) * stride + firstColumn;
    int32_t u = s.uStart;
    for (int32_t i = 0; i < s.dest.mWidth; ++i) {
      uint32_t value = *d;
      if (Blend<kind>(src[line + size_t(u >> 16)], value, t)) *d = static_cast<Pixel>(value);
      u += s.du;
      d += mirrored ? -1 : 1;
    }
  }
}

// Turns the runtime loop kind into one of four instantiations, so the branches in Blend are
// settled at compile time.
template <typename Pixel, bool mirrored, class Source>
void DrawLoop(const DDSURFACEDESC& lock, const Steps& s, const Source& src, const Terms& t,
              Loop kind) {
  switch (kind) {
    case Loop::White:
      DrawRows<Pixel, Loop::White, mirrored>(lock, s, src, t);
      break;
    case Loop::Tinted:
      DrawRows<Pixel, Loop::Tinted, mirrored>(lock, s, src, t);
      break;
    case Loop::AdditiveWhite:
      DrawRows<Pixel, Loop::AdditiveWhite, mirrored>(lock, s, src, t);
      break;
    case Loop::AdditiveTinted:
      DrawRows<Pixel, Loop::AdditiveTinted, mirrored>(lock, s, src, t);
      break;
  }
}

// Whether the positions start + k * step, k = 0 .. count - 1, all fall on
// pixels 0 .. size - 1 without leaving int32.
bool StaysInside(int32_t start, int32_t step, int32_t count, int32_t size) {
  // The last position is worked out in 64 bits so the product cannot wrap. With start 0, step
  // 0x8000, count 4 and size 2, last is 0x18000, and 0x18000 >> 16 = 1 < 2, so the call returns
  // true.
  const int64_t last = int64_t{start} + int64_t{count - 1} * step;
  return start >= 0 && last <= INT32_MAX && (last >> 16) < size;
}

} // namespace

// Only the horizontal cut is mirrored: whatever the clip removes from the destination's right edge
// is removed from the source's left. With destination x 0 and width 100, a clip to width 80 and a
// 50-wide source, cutRight is 20 and the scale is 0.5. The source then starts 10 pixels in and is
// 50 + (80 - 100) * 0.5 = 40 wide.
bool DDImage::GetMirroredStretchRects(const Rect& srcRect, const Rect& clipRect,
                                      const Rect& destRect, FRect& srcOut, Rect& destOut) {
  const Rect d = destRect.Intersection(clipRect);
  const double scaleX = double(srcRect.mWidth) / destRect.mWidth;
  const double scaleY = double(srcRect.mHeight) / destRect.mHeight;
  const double cutRight = double(destRect.mX) + destRect.mWidth - d.mX - d.mWidth;
  srcOut = FRect(cutRight * scaleX + srcRect.mX, (double(d.mY) - destRect.mY) * scaleY + srcRect.mY,
                 srcRect.mWidth + (double(d.mWidth) - destRect.mWidth) * scaleX,
                 srcRect.mHeight + (double(d.mHeight) - destRect.mHeight) * scaleY);
  destOut = d;
  return srcOut.mWidth > 0 && srcOut.mHeight > 0;
}

void DDImage::BlitStretched(Image* image, const Rect& destRect, const Rect& srcRect,
                            const Rect& clipRect, const Color& color, DrawMode drawMode,
                            bool fastStretch) {
  UpdateTransparency();
  if (Is3DCase()) {
    mDisplay->mD3DInterface->BlitStretched(image, destRect, srcRect, clipRect, color, drawMode,
                                           fastStretch, false);
    return;
  }
  FRect s;
  Rect c;
  // The loops do not test bounds: never past the surface, whatever the clip.
  const Rect clip = clipRect.Intersection(Rect(0, 0, mWidth, mHeight));
  // When there is nothing left to draw, the call returns without touching the surface.
  if (!GetStretchRects(srcRect, clip, destRect, s, c)) return;

  if (fastStretch) {
    auto* surfaceSource = dynamic_cast<DDImage*>(image);
    // Only an opaque, untinted, normal-mode draw from another surface image goes to the hardware
    // blitter. Every other fast stretch is sampled in software.
    if (surfaceSource != nullptr && color == Color::White && drawMode == DrawMode::Normal &&
        !surfaceSource->mHasAlpha && surfaceSource->EnsureSurface() != nullptr) {
      const RECT to{c.mX, c.mY, c.mX + c.mWidth, c.mY + c.mHeight};
      const RECT from{ToFixed(s.mX), ToFixed(s.mY), ToFixed(s.mWidth + s.mX),
                      ToFixed(s.mHeight + s.mY)};
      if (HardwareBlit(surfaceSource, to, from)) FreeMemoryCopies();
      return;
    }
    auto* source = dynamic_cast<MemoryImage*>(image);
    // A source that is not a software image is not drawn.
    if (source == nullptr) {
      FreeMemoryCopiesBesideSurface();
      return;
    }
    StretchNearestOnSurface(source, c, s, color, drawMode, false);
    return;
  }

  // In these cases the surface image draws through its memory bits.
  if (mForceBitsDrawing || mHasAlpha || mHasTrans || mDisplay->mIs3D) {
    MemoryImage::BlitStretched(image, destRect, srcRect, clipRect, color, drawMode, false);
    return;
  }
  auto* source = dynamic_cast<MemoryImage*>(image);
  if (source != nullptr && source != this) {
    StretchFilteredOnSurface(source, c, s, color, drawMode);
  } else {
    // Onto itself (or from no software image): through a filtered copy.
    MemoryImage filtered(mApp);
    filtered.Create(c.mWidth, c.mHeight);
    filtered.BlitStretchedFiltered(image, Rect(0, 0, c.mWidth, c.mHeight), s, color, drawMode);
    // The tint and the mode apply once, here; any mode but normal adds.
    Blit(&filtered, c.mX, c.mY, Rect(0, 0, c.mWidth, c.mHeight), color,
         drawMode == DrawMode::Normal ? DrawMode::Normal : DrawMode::Additive);
  }
  FreeMemoryCopiesBesideSurface();
}

// There is no hardware path here: apart from the 3D case, a mirrored stretch always uses nearest
// samples, whatever fastStretch says.
void DDImage::BlitStretchedMirrored(Image* image, const Rect& destRect, const Rect& srcRect,
                                    const Rect& clipRect, const Color& color, DrawMode drawMode,
                                    bool fastStretch) {
  UpdateTransparency();
  if (Is3DCase()) {
    mDisplay->mD3DInterface->BlitStretched(image, destRect, srcRect, clipRect, color, drawMode,
                                           fastStretch, true);
    return;
  }
  FRect s;
  Rect c;
  const Rect clip = clipRect.Intersection(Rect(0, 0, mWidth, mHeight));
  if (!GetMirroredStretchRects(srcRect, clip, destRect, s, c)) return;
  auto* source = dynamic_cast<MemoryImage*>(image);
  if (source == nullptr) {
    FreeMemoryCopiesBesideSurface();
    return;
  }
  StretchNearestOnSurface(source, c, s, color, drawMode, true);
}

void DDImage::StretchNearestOnSurface(MemoryImage* source, const Rect& dest, const FRect& srcPart,
                                      const Color& color, DrawMode drawMode, bool mirrored) {
  source->UpdateTransparency();
  const uint32_t* pixels = source->GetDisplayPixels(mDisplay);
  const bool palettised = source->mColorTable != nullptr;
  // A palettised source without indices leaves before the surface is locked, so nothing needs
  // unlocking.
  if (palettised && source->mColorIndices == nullptr) return;
  const bool white = color == Color::White;
  const Loop kind = drawMode == DrawMode::Normal
                        ? (white ? Loop::White : Loop::Tinted)
                        : (white ? Loop::AdditiveWhite : Loop::AdditiveTinted);
  if (!LockSurface()) return;
  // The source part becomes 16.16 positions and steps: a part 40 wide over a destination 80 wide
  // steps 40 * 65536 / 80 = 32768, half a source pixel.
  Steps steps{dest,
              ToFixed(srcPart.mX * 65536),
              ToFixed(srcPart.mY * 65536),
              ToFixed(srcPart.mWidth * 65536 / dest.mWidth),
              ToFixed(srcPart.mHeight * 65536 / dest.mHeight),
              source->GetWidth()};
  const DWORD depth = mLockDescription.ddpfPixelFormat.dwRGBBitCount;
  if (depth != 16 && depth != 32) {
    UnlockSurface();
    FreeMemoryCopies();
    return;
  }
  // A source rect reaching out of the source image draws nothing.
  if (!StaysInside(steps.uStart, steps.du, dest.mWidth, source->GetWidth()) ||
      !StaysInside(steps.vStart, steps.dv, dest.mHeight, source->GetHeight())) {
    UnlockSurface();
    return;
  }
  const Terms t = MakeTerms(mLockDescription, *mDisplay, color);
  // Picks the pixel width and direction, so each source kind runs in one of eight loop shapes for
  // each of the four kinds.
  const auto draw = [&](const auto& src) {
    if (depth == 32 && mirrored)
      DrawLoop<uint32_t, true>(mLockDescription, steps, src, t, kind);
    else if (depth == 32)
      DrawLoop<uint32_t, false>(mLockDescription, steps, src, t, kind);
    else if (mirrored)
      DrawLoop<uint16_t, true>(mLockDescription, steps, src, t, kind);
    else
      DrawLoop<uint16_t, false>(mLockDescription, steps, src, t, kind);
  };
  // A palettised source reads through its colour indices into the display pixels, while any other
  // source reads the display pixels directly.
  if (palettised)
    draw(software::PaletteSource{source->mColorIndices, pixels});
  else
    draw(software::BitsSource{pixels});
  UnlockSurface();
  FreeMemoryCopies();
}

} // namespace Kit
