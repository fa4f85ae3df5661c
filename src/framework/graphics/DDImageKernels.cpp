/*
 * Draws into a locked DirectDraw surface of 16 or 32 bits per pixel in software: rectangle fills,
 * lines and image blits, each either alpha-blended or added with saturation. Each public method
 * locks the surface and builds per-channel terms from the lock's pixel format and the display's
 * bit counts, shifts and add tables. It then runs a loop chosen by depth and unlocks again. Blits
 * from memory images walk per-pixel run tables so that the blend case is settled once per run. A
 * surface source without alpha may go through the hardware Blt instead.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/SoftwareRows.h"

namespace Kit {

using namespace platform::ddraw;

namespace {

// One channel of the locked surface.
struct Channel {
  // The channel's bits inside one surface pixel; used both to extract a destination channel in
  // place and to mask each blended term.
  uint32_t mask;
  int32_t bits;
  // Moves the masked channel down to channel units and back; the additive paths work in channel
  // units, the blending paths in place.
  int32_t shift;
  // Looked up with a destination channel plus an addend, both in channel units; the entry, shifted
  // by shift, becomes the output channel.
  const int32_t* sat;
};

struct Channels {
  Channel c[3];
};

// Pairs the lock's masks with the display's bit counts, shifts and tables, in the order red,
// green, blue that ColorChannel's index also follows.
Channels ChannelsOf(const DDSURFACEDESC& lock, const DDInterface& d) {
  const DDPIXELFORMAT& f = lock.ddpfPixelFormat;
  return Channels{{{f.dwRBitMask, d.mRedBits, d.mRedShift, d.mRedAddTable.data()},
                   {f.dwGBitMask, d.mGreenBits, d.mGreenShift, d.mGreenAddTable.data()},
                   {f.dwBBitMask, d.mBlueBits, d.mBlueShift, d.mBlueAddTable.data()}}};
}

// 0 is red, 1 is green and any other index is blue.
uint32_t ColorChannel(const Color& color, int i) {
  return static_cast<uint32_t>(i == 0 ? color.mRed : i == 1 ? color.mGreen : color.mBlue);
}

bool IsWhite(const Color& color) { return color == Color::White; }

template <typename Pixel>
Pixel* PixelAt(const DDSURFACEDESC& lock, int32_t x, int32_t y) {
  // lPitch is in bytes, so it is divided by the pixel size to index typed pixels; a 1280-byte
  // pitch gives 640 uint16_t per row.
  const int32_t stride = lock.lPitch / static_cast<int32_t>(sizeof(Pixel));
  return static_cast<Pixel*>(lock.lpSurface) + static_cast<ptrdiff_t>(y) * stride + x;
}

// Per-channel terms of a fill, computed once per call.
struct FillTerms {
  // Alpha 255 writes value over the destination without reading it.
  bool opaque;
  uint32_t value; // P, or S when translucent
  // The destination's share out of 256; alpha 128 keeps 128/256 of each channel.
  uint32_t keep;  // 256 - a
  // Set for 32-bit surfaces; the 16-bit formulas add rounding terms that the 32-bit ones leave
  // out.
  bool wide;
};

// Scales each 8-bit channel into its mask by multiplying by the mask and dropping 8 bits. In the
// 16-bit translucent case with mask 0xF800, a = 128 and c = 255: (128*255+128)>>8 = 128, +1 = 129,
// 129*0xF800>>8 = 0x7CF8, masked to 0x7800, half of the 5-bit range.
FillTerms MakeFillTerms(const Channels& ch, const Color& color, bool wide) {
  const uint32_t a = static_cast<uint32_t>(color.mAlpha);
  FillTerms t{a == 255, 0, 256 - a, wide};
  for (int i = 0; i < 3; ++i) {
    const uint32_t m = ch.c[i].mask;
    const uint32_t c = ColorChannel(color, i);
    if (t.opaque)
      t.value |= ((wide ? c * m : (c + 1) * m) >> 8) & m;
    else if (wide)
      t.value += (((((a * c + 127) >> 8) + 1) * m) >> 8) & m;
    else
      t.value += (((((a * c + 128) >> 8) + 1) * m) >> 8) & m;
  }
  return t;
}

// Adds the kept part of each destination channel to the precomputed S. For 16 bits the mask is
// added before the shift as a bias: red 0xF800 with keep 128 gives (0x7C0000+0xF800)>>8 = 0x7CF8,
// masked to 0x7800.
uint32_t FillKept(const Channels& ch, const FillTerms& t, uint32_t d) {
  uint32_t out = t.value;
  for (const Channel& c : ch.c)
    out += (((d & c.mask) * t.keep + (t.wide ? 0 : c.mask)) >> 8) & c.mask;
  return out;
}

struct AddTerms {
  uint32_t add[3];
};

// Premultiplies each channel by alpha over 255, then drops to the surface's channel width; a = 255
// and c = 255 on a 5-bit channel give 255>>3 = 31.
AddTerms MakeAddTerms(const Channels& ch, const Color& color) {
  AddTerms t{};
  const uint32_t a = static_cast<uint32_t>(color.mAlpha);
  for (int i = 0; i < 3; ++i) t.add[i] = (a * ColorChannel(color, i) / 255) >> (8 - ch.c[i].bits);
  return t;
}

// Moves each destination channel to channel units, adds the term, saturates through the table and
// ORs it back into place; no channel can spill into its neighbour.
uint32_t AddPixel(const Channels& ch, const AddTerms& t, uint32_t d) {
  uint32_t out = 0;
  for (int i = 0; i < 3; ++i) {
    const Channel& c = ch.c[i];
    out |= static_cast<uint32_t>(c.sat[((d & c.mask) >> c.shift) + t.add[i]]) << c.shift;
  }
  return out;
}

// Line plot terms: the opaque value, or S and the kept factor.
struct LineTerms {
  bool opaque;
  uint32_t value;
  uint32_t keep;
};

// Like the fill terms but rounds to nearest by adding half the mask before the shift, and uses
// (a*c+128)>>8 for the premultiplied colour.
LineTerms MakeLineTerms(const Channels& ch, const Color& color) {
  const uint32_t a = static_cast<uint32_t>(color.mAlpha);
  LineTerms t{a == 255, 0, 256 - a};
  for (int i = 0; i < 3; ++i) {
    const uint32_t m = ch.c[i].mask;
    const uint32_t c = ColorChannel(color, i);
    if (t.opaque)
      t.value |= ((c * m + (m >> 1)) >> 8) & m;
    else
      t.value += ((((a * c + 128) >> 8) * m + (m >> 1)) >> 8) & m;
  }
  return t;
}

uint32_t LinePixel(const Channels& ch, const LineTerms& t, uint32_t d) {
  // Opaque lines overwrite the pixel; d is only read when blending.
  if (t.opaque) return t.value;
  uint32_t out = t.value;
  for (const Channel& c : ch.c) out += (((d & c.mask) * t.keep + (c.mask >> 1)) >> 8) & c.mask;
  return out;
}

// Chooses how the walk's error term and first major step use the start's fraction: Minor offsets
// by the minor coordinate's fraction, StartX by x's fraction whichever axis is major, None by
// neither.
enum class SubPixel { Minor, StartX, None };

// Floating-point Bresenham, always walking up the major axis; it stops where
// a minor step would leave the end points' box.
template <typename Plot>
void WalkLine(double x1, double y1, double x2, double y2, SubPixel subPixel, Plot plot) {
  const double minX = std::min(x1, x2), maxX = std::max(x1, x2);
  const double minY = std::min(y1, y2), maxY = std::max(y1, y2);
  double dx = x2 - x1, dy = y2 - y1;
  const bool xMajor = std::fabs(dx) > std::fabs(dy);
  double startX = x1, startY = y1, endMajor = xMajor ? x2 : y2;
  double& dMajor = xMajor ? dx : dy;
  double& dMinor = xMajor ? dy : dx;
  // The walk always runs toward larger major values, so a backward line is flipped end for end.
  // dMajor and dMinor are references, so negating dx and dy flips them too.
  if (dMajor < 0) {
    startX = x2;
    startY = y2;
    endMajor = xMajor ? x1 : y1;
    dx = -dx;
    dy = -dy;
  }
  // From (0,0) to (4,2): x is major, n = 2, m = 4, incE = 4, incNE = -4 and e starts at 0. This
  // plots (0,0),(1,0),(2,1),(3,1),(4,2): the minor step is taken whenever e is positive.
  const int32_t step = dMinor >= 0 ? 1 : -1;
  const double n = std::fabs(dMinor), m = dMajor;
  // The start pixel is plotted before the loop at the truncated start point, which the loop then
  // skips by starting at the next major value.
  plot(static_cast<int32_t>(startX), static_cast<int32_t>(startY));

  const double startMajor = xMajor ? startX : startY;
  const double startMinor = xMajor ? startY : startX;
  const int32_t incE = static_cast<int32_t>(2 * n);
  const int32_t incNE = static_cast<int32_t>(2 * (n - m));
  double fraction = 0;
  if (subPixel == SubPixel::Minor) fraction = startMinor - std::trunc(startMinor);
  if (subPixel == SubPixel::StartX) fraction = startX - std::trunc(startX);
  // The usual 2n - m start, offset by the sub-pixel fraction times incE; it is truncated to an
  // integer after the offset.
  int32_t e = static_cast<int32_t>(static_cast<int32_t>(2 * n - m) + fraction * incE);
  // The two forms differ for negative starts: -0.5 gives (int)(0.5) = 0 with None but
  // (int)(-0.5)+1 = 1 otherwise.
  int32_t major = subPixel == SubPixel::None ? static_cast<int32_t>(startMajor + 1)
                                             : static_cast<int32_t>(startMajor) + 1;
  int32_t minor = static_cast<int32_t>(startMinor);
  const double minMajor = xMajor ? minX : minY, maxMajor = xMajor ? maxX : maxY;
  const double minMinor = xMajor ? minY : minX, maxMinor = xMajor ? maxY : maxX;
  // endMajor is inclusive, so a line whose major end is a whole number plots that end.
  for (; major <= endMajor; ++major) {
    if (e > 0) {
      minor += step;
      e += incNE;
      if (major < minMajor || major > maxMajor || minor < minMinor || minor > maxMinor) return;
    } else {
      e += incE;
    }
    if (xMajor)
      plot(major, minor);
    else
      plot(minor, major);
  }
}

// The source's display pixel for source position i.
struct SourcePixels {
  const uint32_t* pixels;
  const uint8_t* indices;

  uint32_t operator[](size_t i) const {
    return indices != nullptr ? pixels[indices[i]] : pixels[i];
  }
};

SourcePixels DisplayPixelsOf(MemoryImage* source, const DDInterface& display) {
  const uint32_t* pixels = source->GetDisplayPixels(&display);
  // Indices are used only when the source has a colour table, so GetDisplayPixels must then return
  // that table in display form.
  return SourcePixels{pixels, source->mColorTable != nullptr ? source->mColorIndices : nullptr};
}

} // namespace

// Returns false without drawing when the image is hardware-only or the lock fails. The rect is not
// clipped, so it must lie inside the surface.
bool DDImage::FillRectOnSurface(const Rect& rect, const Color& color) {
  if (mHardwareOnly || !LockSurface()) return false;
  const Channels ch = ChannelsOf(mLockDescription, *mDisplay);
  const bool wide = mLockDescription.ddpfPixelFormat.dwRGBBitCount == 32;
  const FillTerms t = MakeFillTerms(ch, color, wide);
  // The null pointer only carries the pixel type into the generic lambda, so one body serves both
  // depths.
  const auto fill = [&](auto* type) {
    using Pixel = std::remove_pointer_t<decltype(type)>;
    for (int32_t y = rect.mY; y < rect.mY + rect.mHeight; ++y) {
      Pixel* p = PixelAt<Pixel>(mLockDescription, rect.mX, y);
      for (int32_t i = 0; i < rect.mWidth; ++i)
        p[i] = static_cast<Pixel>(t.opaque ? t.value : FillKept(ch, t, p[i]));
    }
  };
  // Any depth other than 32 is written as 16-bit pixels.
  if (wide)
    fill(static_cast<uint32_t*>(nullptr));
  else
    fill(static_cast<uint16_t*>(nullptr));
  UnlockSurface();
  return true;
}

// Adds the colour, premultiplied by its alpha, to every pixel of the rect, each channel saturating
// on its own; no clipping is done.
bool DDImage::FillRectAdditiveOnSurface(const Rect& rect, const Color& color) {
  if (mHardwareOnly || !LockSurface()) return false;
  const Channels ch = ChannelsOf(mLockDescription, *mDisplay);
  const AddTerms t = MakeAddTerms(ch, color);
  const auto fill = [&](auto* type) {
    using Pixel = std::remove_pointer_t<decltype(type)>;
    for (int32_t y = rect.mY; y < rect.mY + rect.mHeight; ++y) {
      Pixel* p = PixelAt<Pixel>(mLockDescription, rect.mX, y);
      for (int32_t i = 0; i < rect.mWidth; ++i) p[i] = static_cast<Pixel>(AddPixel(ch, t, p[i]));
    }
  };
  if (mLockDescription.ddpfPixelFormat.dwRGBBitCount == 32)
    fill(static_cast<uint32_t*>(nullptr));
  else
    fill(static_cast<uint16_t*>(nullptr));
  UnlockSurface();
  return true;
}

// Draws a blended or opaque line through WalkLine, with no bounds test on the plotted pixels.
bool DDImage::DrawLineOnSurface(double startX, double startY, double endX, double endY,
                                const Color& color) {
  if (mHardwareOnly || !LockSurface()) return false;
  const Channels ch = ChannelsOf(mLockDescription, *mDisplay);
  const LineTerms t = MakeLineTerms(ch, color);
  if (mLockDescription.ddpfPixelFormat.dwRGBBitCount == 32) {
    // On 32-bit surfaces a translucent line takes its error offset from x's fraction, while an
    // opaque one takes it from the minor coordinate's fraction.
    WalkLine(startX, startY, endX, endY, t.opaque ? SubPixel::Minor : SubPixel::StartX,
             [&](int32_t x, int32_t y) {
               uint32_t* p = PixelAt<uint32_t>(mLockDescription, x, y);
               *p = LinePixel(ch, t, *p);
             });
  } else {
    WalkLine(startX, startY, endX, endY, SubPixel::Minor, [&](int32_t x, int32_t y) {
      uint16_t* p = PixelAt<uint16_t>(mLockDescription, x, y);
      *p = static_cast<uint16_t>(LinePixel(ch, t, *p));
    });
  }
  UnlockSurface();
  return true;
}

// Adds the colour along the line; 32-bit surfaces walk with no sub-pixel offset, while 16-bit ones
// use the minor fraction.
bool DDImage::DrawLineAdditiveOnSurface(double startX, double startY, double endX, double endY,
                                        const Color& color) {
  if (mHardwareOnly || !LockSurface()) return false;
  const Channels ch = ChannelsOf(mLockDescription, *mDisplay);
  const AddTerms t = MakeAddTerms(ch, color);
  if (mLockDescription.ddpfPixelFormat.dwRGBBitCount == 32) {
    WalkLine(startX, startY, endX, endY, SubPixel::None, [&](int32_t x, int32_t y) {
      uint32_t* p = PixelAt<uint32_t>(mLockDescription, x, y);
      *p = AddPixel(ch, t, *p);
    });
  } else {
    WalkLine(startX, startY, endX, endY, SubPixel::Minor, [&](int32_t x, int32_t y) {
      uint16_t* p = PixelAt<uint16_t>(mLockDescription, x, y);
      *p = static_cast<uint16_t>(AddPixel(ch, t, *p));
    });
  }
  UnlockSurface();
  return true;
}

// Turns the source rect into a RECT with exclusive right and bottom edges and places a same-sized
// destination at (x, y); the result of the blit is dropped.
void DDImage::HardwareBlit(DDImage* source, int32_t x, int32_t y, const Rect& srcRect) {
  const RECT part{srcRect.mX, srcRect.mY, srcRect.mX + srcRect.mWidth,
                  srcRect.mY + srcRect.mHeight};
  HardwareBlit(source, RECT{x, y, x + srcRect.mWidth, y + srcRect.mHeight}, part);
}

bool DDImage::HardwareBlit(DDImage* source, const RECT& destination, const RECT& sourceRect) {
  // Both surfaces are created if needed; either failing returns false before anything is unlocked.
  DirectDrawSurface* target = EnsureSurface();
  DirectDrawSurface* from = source->EnsureSurface();
  if (target == nullptr || from == nullptr) return false;
  // A surface held locked by this image is released around the Blt and locked again afterwards, so
  // callers may blit while holding a lock.
  if (mLockDepth > 0) mSurface->Unlock(nullptr);
  RECT to = destination, part = sourceRect;
  DDBLTFX fx;
  // DirectDraw expects the effects struct zeroed with dwSize set, even when no effect is used.
  std::memset(&fx, 0, sizeof fx);
  fx.dwSize = sizeof fx;
  // Transparent sources blit with their source colour key; DDBLT_WAIT waits while the blitter is
  // busy.
  const DWORD flags = DDBLT_WAIT | (source->mHasTrans ? DDBLT_KEYSRC : 0);
  target->Blt(&to, from, &part, flags, &fx);
  if (mLockDepth > 0 &&
      mSurface->Lock(nullptr, &mLockDescription, DDLOCK_WAIT, nullptr) != platform::DD_OK) {
    mLockDepth = 0;
    std::memset(&mLockDescription, 0, sizeof mLockDescription);
  }
  return true;
}

// Alpha-blends an optionally tinted source onto the locked surface. Each run's case comes from its
// first pixel's alpha and is applied to the whole run, so runs[i] must only cover pixels that
// share that case. No clipping is done.
template <typename Pixel>
void DDImage::BlitRuns(MemoryImage* source, int32_t x, int32_t y, const Rect& srcRect,
                       const Color& color, bool mirrored) {
  const Channels ch = ChannelsOf(mLockDescription, *mDisplay);
  const SourcePixels pixels = DisplayPixelsOf(source, *mDisplay);
  const uint8_t* runs = source->GetAlphaRuns();
  const bool white = IsWhite(color);
  const uint32_t colorAlpha = static_cast<uint32_t>(color.mAlpha);
  uint32_t k[3];
  // The tint premultiplied by its alpha; red 255 at alpha 128 gives 128.
  for (int i = 0; i < 3; ++i) k[i] = ColorChannel(color, i) * colorAlpha / 255;
  // The masks as plain values and one loop per run class: the class, the
  // tint and the direction are settled once per run, not per pixel.
  const uint32_t mr = ch.c[0].mask, mg = ch.c[1].mask, mb = ch.c[2].mask;
  const auto kept = [mr, mg, mb](uint32_t d, uint32_t keep) {
    return ((((d & mr) * keep) >> 8) & mr) + ((((d & mg) * keep) >> 8) & mg) +
           ((((d & mb) * keep) >> 8) & mb);
  };
  const int32_t sourceWidth = source->GetWidth();
  const ptrdiff_t step = mirrored ? -1 : 1;
  for (int32_t row = 0; row < srcRect.mHeight; ++row) {
    Pixel* out = PixelAt<Pixel>(mLockDescription, x, y + row);
    const size_t base = static_cast<size_t>(srcRect.mY + row) * sourceWidth + srcRect.mX;
    int32_t col = 0;
    while (col < srcRect.mWidth) {
      const size_t i = base + col;
      // A run is cut to the columns left in the source rect and is at least 1, so a zero entry
      // still advances by one pixel.
      const int32_t run = std::max<int32_t>(1, std::min<int32_t>(runs[i], srcRect.mWidth - col));
      // Display pixels carry alpha in their top 8 bits; the 16-bit store drops them with the cast.
      const uint32_t alpha = pixels[i] >> 24;
      // Mirrored rows fill from the right edge and step left, so source column col lands at width
      // - 1 - col.
      Pixel* d = out + (mirrored ? srcRect.mWidth - 1 - col : col);
      if (alpha == 0) {
        // See-through: the surface stays.
      } else if (white && alpha == 255) {
        for (int32_t j = 0; j < run; ++j, d += step) *d = static_cast<Pixel>(pixels[i + j]);
      } else if (white) {
        for (int32_t j = 0; j < run; ++j, d += step) {
          const uint32_t p = pixels[i + j];
          *d = static_cast<Pixel>(p + kept(*d, 256 - (p >> 24)));
        }
      } else if (alpha == 255 && colorAlpha == 255) {
        for (int32_t j = 0; j < run; ++j, d += step) {
          const uint32_t p = pixels[i + j];
          *d =
              static_cast<Pixel>(((((p & mr) * k[0]) >> 8) & mr) + ((((p & mg) * k[1]) >> 8) & mg) +
                                 ((((p & mb) * k[2]) >> 8) & mb));
        }
      } else {
        for (int32_t j = 0; j < run; ++j, d += step) {
          const uint32_t p = pixels[i + j];
          // Source and tint alpha combine: source alpha 255 under tint alpha 128 gives 255*128/255
          // = 128, keeping half the destination.
          const uint32_t keep = 256 - (p >> 24) * colorAlpha / 255;
          const uint32_t dv = *d;
          *d = static_cast<Pixel>(((((dv & mr) * keep + (p & mr) * k[0]) >> 8) & mr) +
                                  ((((dv & mg) * keep + (p & mg) * k[1]) >> 8) & mg) +
                                  ((((dv & mb) * keep + (p & mb) * k[2]) >> 8) & mb));
        }
      }
      col += run;
    }
  }
}

// Adds an optionally tinted source onto the locked surface, each channel saturating through its
// table. Colour runs decide per run whether its first pixel is black, and a black start skips the
// whole run.
template <typename Pixel>
void DDImage::BlitAdditiveRuns(MemoryImage* source, int32_t x, int32_t y, const Rect& srcRect,
                               const Color& color, bool mirrored) {
  const Channels ch = ChannelsOf(mLockDescription, *mDisplay);
  const SourcePixels pixels = DisplayPixelsOf(source, *mDisplay);
  const uint8_t* runs = source->GetColorRuns(mDisplay);
  const bool white = IsWhite(color);
  uint32_t k[3];
  for (int i = 0; i < 3; ++i)
    k[i] = ColorChannel(color, i) * static_cast<uint32_t>(color.mAlpha) / 255;
  // Channels as plain values and one loop per tint: nothing is decided per
  // pixel.
  const Channel r = ch.c[0], g = ch.c[1], b = ch.c[2];
  const auto add = [](const Channel& c, uint32_t sum) {
    return static_cast<uint32_t>(c.sat[sum]) << c.shift;
  };
  const int32_t sourceWidth = source->GetWidth();
  const ptrdiff_t step = mirrored ? -1 : 1;
  for (int32_t row = 0; row < srcRect.mHeight; ++row) {
    Pixel* out = PixelAt<Pixel>(mLockDescription, x, y + row);
    const size_t base = static_cast<size_t>(srcRect.mY + row) * sourceWidth + srcRect.mX;
    int32_t col = 0;
    while (col < srcRect.mWidth) {
      const size_t i = base + col;
      const int32_t run = std::max<int32_t>(1, std::min<int32_t>(runs[i], srcRect.mWidth - col));
      Pixel* d = out + (mirrored ? srcRect.mWidth - 1 - col : col);
      if ((pixels[i] & 0xFFFFFF) == 0) {
        // Black adds nothing.
      } else if (white) {
        // Untinted: the source and destination channels are added in channel units, so the display
        // pixels must share the surface's channel layout.
        for (int32_t j = 0; j < run; ++j, d += step) {
          const uint32_t p = pixels[i + j], dv = *d;
          *d = static_cast<Pixel>(add(r, ((dv & r.mask) + (p & r.mask)) >> r.shift) |
                                  add(g, ((dv & g.mask) + (p & g.mask)) >> g.shift) |
                                  add(b, ((dv & b.mask) + (p & b.mask)) >> b.shift));
        }
      } else {
        // The source channel is scaled by the premultiplied tint over 256 before the add.
        const auto tinted = [](const Channel& c, uint32_t d, uint32_t p, uint32_t k) {
          return ((d & c.mask) >> c.shift) + ((((p & c.mask) >> c.shift) * k) >> 8);
        };
        for (int32_t j = 0; j < run; ++j, d += step) {
          const uint32_t p = pixels[i + j], dv = *d;
          *d = static_cast<Pixel>(add(r, tinted(r, dv, p, k[0])) | add(g, tinted(g, dv, p, k[1])) |
                                  add(b, tinted(b, dv, p, k[2])));
        }
      }
      col += run;
    }
  }
}

// Picks one of three paths: a direct blend from a volatile source's ARGB bits, a hardware Blt
// between surfaces, or a locked software copy or run blit. Returns false when the source is not a
// MemoryImage, has no pixels, or the surface cannot be locked.
bool DDImage::BlitOnSurface(Image* image, int32_t x, int32_t y, const Rect& srcRect,
                            const Color& color) {
  auto* source = dynamic_cast<MemoryImage*>(image);
  if (source == nullptr) return false;
  source->UpdateTransparency();
  auto* surfaceSource = dynamic_cast<DDImage*>(source);
  const bool sourceHasSurface = surfaceSource != nullptr && surfaceSource->mSurface != nullptr;
  const bool white = IsWhite(color);

  // Only an untinted volatile source without its own surface takes this path. It reads the 8-bit
  // ARGB values directly instead of display pixels, and uses no run tables.
  if (source->mVolatile && !sourceHasSurface && !mHardwareOnly && white) {
    // Blend from the ARGB bits (or the colour table through the indices).
    const bool palettised = source->mColorTable != nullptr;
    const uint32_t* bits = palettised ? nullptr : source->GetBits();
    if (!palettised && bits == nullptr) return false;
    if (!LockSurface()) return false;
    const Channels ch = ChannelsOf(mLockDescription, *mDisplay);
    const bool wide = mLockDescription.ddpfPixelFormat.dwRGBBitCount == 32;
    const int32_t sourceWidth = source->GetWidth();
    const auto blend = [&](auto* type) {
      using Pixel = std::remove_pointer_t<decltype(type)>;
      for (int32_t row = 0; row < srcRect.mHeight; ++row) {
        Pixel* out = PixelAt<Pixel>(mLockDescription, x, y + row);
        const size_t base = static_cast<size_t>(srcRect.mY + row) * sourceWidth + srcRect.mX;
        for (int32_t j = 0; j < srcRect.mWidth; ++j) {
          const uint32_t p =
              palettised ? source->mColorTable[source->mColorIndices[base + j]] : bits[base + j];
          const uint32_t a = p >> 24;
          const uint32_t d = out[j];
          uint32_t value = 0;
          for (int n = 0; n < 3; ++n) {
            const uint32_t m = ch.c[n].mask;
            // n = 0, 1, 2 pick the ARGB bytes at bits 16, 8 and 0: red, green, blue.
            const uint32_t c = (p >> (16 - 8 * n)) & 0xFF;
            // 32-bit drops the low bits before scaling into the mask, while 16-bit scales first
            // and shifts last to keep precision. Adding half the mask on the next line rounds to
            // nearest.
            const uint32_t added = wide ? ((c * a) >> 8) * m : (c * a * m) >> 8;
            value += (((d & m) * (256 - a) + added + (m >> 1)) >> 8) & m;
          }
          out[j] = static_cast<Pixel>(value);
        }
      }
    };
    if (wide)
      blend(static_cast<uint32_t*>(nullptr));
    else
      blend(static_cast<uint16_t*>(nullptr));
    UnlockSurface();
    return true;
  }

  // Uses the hardware Blt for opaque untinted surface sources, except when the source lies in
  // video memory and this image does not.
  if (!source->mHasAlpha && white && sourceHasSurface &&
      !(!mInVideoMemory && surfaceSource->mInVideoMemory)) {
    HardwareBlit(surfaceSource, x, y, srcRect);
    return true;
  }

  if (mHardwareOnly || !LockSurface()) return false;
  const bool wide = mLockDescription.ddpfPixelFormat.dwRGBBitCount == 32;
  // An opaque untinted source is copied pixel by pixel; keyed sources skip pixels whose alpha byte
  // is 0.
  if (!source->mHasAlpha && white) {
    const SourcePixels pixels = DisplayPixelsOf(source, *mDisplay);
    const bool keyed = source->mHasTrans;
    const int32_t sourceWidth = source->GetWidth();
    const auto copy = [&](auto* type) {
      using Pixel = std::remove_pointer_t<decltype(type)>;
      for (int32_t row = 0; row < srcRect.mHeight; ++row) {
        Pixel* out = PixelAt<Pixel>(mLockDescription, x, y + row);
        const size_t base = static_cast<size_t>(srcRect.mY + row) * sourceWidth + srcRect.mX;
        for (int32_t j = 0; j < srcRect.mWidth; ++j) {
          const uint32_t p = pixels[base + j];
          if (!keyed || (p >> 24) != 0) out[j] = static_cast<Pixel>(p);
        }
      }
    };
    if (wide)
      copy(static_cast<uint32_t*>(nullptr));
    else
      copy(static_cast<uint16_t*>(nullptr));
  } else if (wide) {
    BlitRuns<uint32_t>(source, x, y, srcRect, color, false);
  } else {
    BlitRuns<uint16_t>(source, x, y, srcRect, color, false);
  }
  UnlockSurface();
  return true;
}

// Returns without drawing when the image is hardware-only, and frees the memory copies only after
// a successful lock and unlock.
void DDImage::StretchFilteredOnSurface(MemoryImage* source, const Rect& dest, const FRect& srcPart,
                                       const Color& color, DrawMode drawMode) {
  // What the run blits would draw from a filtered copy of the part: each
  // row composed over transparent black, in display pixels, then per pixel
  // what its run class would get (alpha 0 or black: nothing). The lock comes
  // once the source is read, as it came after the copy was made.
  if (mHardwareOnly) return;
  const bool additive = drawMode != DrawMode::Normal;
  const bool white = IsWhite(color);
  const uint32_t colorAlpha = static_cast<uint32_t>(color.mAlpha);
  uint32_t k[3];
  for (int i = 0; i < 3; ++i) k[i] = ColorChannel(color, i) * colorAlpha / 255;
  // FilterStretched gets the lock callback and is expected to call it once it has read the source.
  // If it never does, the lock is taken after it returns so the unlock below stays paired.
  bool tried = false, locked = false;
  // The row buffer is reused across calls on the same thread; a negative width sizes it to zero.
  thread_local std::vector<uint32_t> values;
  values.resize(size_t(std::max(dest.mWidth, 0)));
  const auto lock = [&] {
    tried = true;
    locked = LockSurface();
  };
  const auto draw = [&](auto* type, int32_t row) {
    using Pixel = std::remove_pointer_t<decltype(type)>;
    const Channels ch = ChannelsOf(mLockDescription, *mDisplay);
    const uint32_t mr = ch.c[0].mask, mg = ch.c[1].mask, mb = ch.c[2].mask;
    const auto kept = [mr, mg, mb](uint32_t d, uint32_t keep) {
      return ((((d & mr) * keep) >> 8) & mr) + ((((d & mg) * keep) >> 8) & mg) +
             ((((d & mb) * keep) >> 8) & mb);
    };
    const auto sum = [](const Channel& c, uint32_t value) {
      return static_cast<uint32_t>(c.sat[value]) << c.shift;
    };
    Pixel* out = PixelAt<Pixel>(mLockDescription, dest.mX, dest.mY + row);
    for (int32_t j = 0; j < dest.mWidth; ++j) {
      const uint32_t p = values[size_t(j)];
      const uint32_t alpha = p >> 24, dv = out[j];
      if (additive) {
        if ((p & 0xFFFFFF) == 0) continue;
        const Channel &r = ch.c[0], &g = ch.c[1], &b = ch.c[2];
        if (white) {
          out[j] = static_cast<Pixel>(sum(r, ((dv & r.mask) + (p & r.mask)) >> r.shift) |
                                      sum(g, ((dv & g.mask) + (p & g.mask)) >> g.shift) |
                                      sum(b, ((dv & b.mask) + (p & b.mask)) >> b.shift));
        } else {
          const auto tinted = [&](const Channel& c, uint32_t kc) {
            return sum(c, ((dv & c.mask) >> c.shift) + ((((p & c.mask) >> c.shift) * kc) >> 8));
          };
          out[j] = static_cast<Pixel>(tinted(r, k[0]) | tinted(g, k[1]) | tinted(b, k[2]));
        }
      } else if (alpha == 0) {
        continue;
      } else if (white && alpha == 255) {
        out[j] = static_cast<Pixel>(p);
      } else if (white) {
        out[j] = static_cast<Pixel>(p + kept(dv, 256 - alpha));
      } else if (alpha == 255 && colorAlpha == 255) {
        out[j] =
            static_cast<Pixel>(((((p & mr) * k[0]) >> 8) & mr) + ((((p & mg) * k[1]) >> 8) & mg) +
                               ((((p & mb) * k[2]) >> 8) & mb));
      } else {
        const uint32_t keep = 256 - alpha * colorAlpha / 255;
        out[j] = static_cast<Pixel>(((((dv & mr) * keep + (p & mr) * k[0]) >> 8) & mr) +
                                    ((((dv & mg) * keep + (p & mg) * k[1]) >> 8) & mg) +
                                    ((((dv & mb) * keep + (p & mb) * k[2]) >> 8) & mb));
      }
    }
  };
  MemoryImage::FilterStretched(source, dest.mWidth, dest.mHeight, srcPart, lock,
                               [&](int32_t row, const uint32_t* tops) {
                                 // Rows arriving before a successful lock, or after a failed one,
                                 // are dropped.
                                 if (!locked) return;
                                 // Each row is composed over transparent black, then converted to
                                 // display pixels before the per-pixel cases run.
                                 std::fill(values.begin(), values.end(), 0u);
                                 software::FilteredComposeRow(values.data(), tops, dest.mWidth);
                                 for (uint32_t& v : values) v = ToDisplayPixel(v, *mDisplay);
                                 if (mLockDescription.ddpfPixelFormat.dwRGBBitCount == 32)
                                   draw(static_cast<uint32_t*>(nullptr), row);
                                 else
                                   draw(static_cast<uint16_t*>(nullptr), row);
                               });
  if (!tried) lock();
  if (!locked) return;
  UnlockSurface();
  FreeMemoryCopies();
}

// Locks once and dispatches on additive and depth; mirroring reverses each destination row.
// Returns false for a non-MemoryImage source, a hardware-only image or a failed lock.
bool DDImage::BlitRunsOnSurface(Image* image, int32_t x, int32_t y, const Rect& srcRect,
                                const Color& color, bool additive, bool mirrored) {
  auto* source = dynamic_cast<MemoryImage*>(image);
  if (source == nullptr || mHardwareOnly) return false;
  source->UpdateTransparency();
  if (!LockSurface()) return false;
  const bool wide = mLockDescription.ddpfPixelFormat.dwRGBBitCount == 32;
  if (additive && wide)
    BlitAdditiveRuns<uint32_t>(source, x, y, srcRect, color, mirrored);
  else if (additive)
    BlitAdditiveRuns<uint16_t>(source, x, y, srcRect, color, mirrored);
  else if (wide)
    BlitRuns<uint32_t>(source, x, y, srcRect, color, mirrored);
  else
    BlitRuns<uint16_t>(source, x, y, srcRect, color, mirrored);
  UnlockSurface();
  return true;
}

// The three wrappers differ only in the additive and mirrored flags passed on.
bool DDImage::BlitAdditiveOnSurface(Image* image, int32_t x, int32_t y, const Rect& srcRect,
                                    const Color& color) {
  return BlitRunsOnSurface(image, x, y, srcRect, color, true, false);
}

bool DDImage::BlitMirroredOnSurface(Image* image, int32_t x, int32_t y, const Rect& srcRect,
                                    const Color& color) {
  return BlitRunsOnSurface(image, x, y, srcRect, color, false, true);
}

bool DDImage::BlitMirroredAdditiveOnSurface(Image* image, int32_t x, int32_t y, const Rect& srcRect,
                                            const Color& color) {
  return BlitRunsOnSurface(image, x, y, srcRect, color, true, true);
}

} // namespace Kit
