#pragma once

// What every member of the filler family shares: triangle set-up and edge walk
// in 16.16 fixed point, texel fetch, modulation, the per-pixel decision, and the
// write and blend of each destination format. Each member is one instantiation
// of FillTriangleMember (SpanFillerMembers.h); every feature is a template
// argument, so no pixel loop tests a feature.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "framework/raster/SpanFiller.h"

namespace Kit::span {

enum class Format { Argb8888, Xrgb8888, Rgb565, Rgb555 };

// A SpanVertex read as eight int32 values.
enum Field { kX = 0, kY = 1, kA = 2, kR = 3, kG = 4, kB = 5, kU = 6, kV = 7, kFieldCount = 8 };

constexpr int64_t kOne48 = int64_t{1} << 48;

// The walk relies on 32-bit wrap-around and on 64-bit products that may wrap
// too; C++ only defines that on unsigned values.
inline int32_t Wrap32(int64_t value) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}
inline int32_t Add32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int64_t Mul64(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}
// delta x (2^48 / distance) >> 32: the change per whole unit of distance, 16.16.
inline int32_t Slope(int64_t delta, int64_t reciprocal) {
  return Wrap32(Mul64(delta, reciprocal) >> 32);
}
// value + slope x distance, the distance in 16.16.
inline int32_t Step(int32_t value, int32_t slope, int64_t distance) {
  return Add32(value, Wrap32(Mul64(slope, distance) >> 16));
}
// The first whole number at or above p (16.16); 64-bit so that it cannot wrap.
inline int64_t Ceil16(int64_t p) { return (p + 0xFFFF) >> 16; }

// Fixed-point drift can take an interpolated colour a little below 0 or above
// 255.x; read as unsigned, a slightly negative alpha would turn a nearly
// transparent pixel opaque.
inline uint32_t ClampChannel(int32_t value) {
  return value < 0 ? 0u : (value > 0xFFFFFF ? 0xFFFFFFu : static_cast<uint32_t>(value));
}

// (channel x factor) >> 8 for the three channels of 0x??RRGGBB at once; the
// two lanes of the first product cannot run into each other while factor <= 255.
inline uint32_t ScaleRgb(uint32_t rgb, uint32_t factor) {
  return ((((rgb & 0xFF00FFu) * factor) >> 8) & 0xFF00FFu) |
         ((((rgb & 0xFF00u) * factor) >> 8) & 0xFF00u);
}

inline uint32_t ModulateRgb(uint32_t rgb, uint32_t red, uint32_t green, uint32_t blue) {
  return (((((rgb >> 16) & 0xFF) * red) >> 8) << 16) | (((((rgb >> 8) & 0xFF) * green) >> 8) << 8) |
         (((rgb & 0xFF) * blue) >> 8);
}

// ---- destination formats ----
// Opaque(p, rgb, top): top is the byte XRGB8888 stores above the colour.
// BlendStraight: rgb not premultiplied; BlendPremultiplied: bilinear samples.

template <Format F>
struct Target;

// floor(2^32 / d) + 1 for d = 1..256: (x * entry) >> 32 equals x / d for every
// x below 2^17, which covers every numerator of the ARGB8888 blend; the error
// x / 2^32 stays below the gap 1 / d between x / d and the next whole number.
struct Reciprocals {
  uint64_t value[257];
  constexpr Reciprocals() : value() {
    for (uint64_t d = 1; d <= 256; ++d) value[d] = (uint64_t{1} << 32) / d + 1;
  }
};
inline constexpr Reciprocals kReciprocals{};

inline uint32_t DivideSmall(uint32_t x, uint32_t d) {
  return static_cast<uint32_t>((x * kReciprocals.value[d]) >> 32);
}

template <>
struct Target<Format::Argb8888> {
  using Pixel = uint32_t;

  static void Opaque(Pixel* p, uint32_t rgb, uint32_t) { *p = 0xFF000000u | rgb; }

  // Source over destination for non-premultiplied pixels, in 256ths; the
  // source terms arrive multiplied by their alpha and by 256.
  static void Over(Pixel* p, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) {
    const uint32_t d = *p;
    const uint32_t da = d >> 24;
    const uint32_t k = 256 - alpha;
    // Every blend has alpha below 240, so dn lies in 0..256.
    const uint32_t dn = 256 - (((256 - da) * k) >> 8);
    // A transparent colour over a transparent pixel: the pixel stays as it is.
    if (dn == 0) return;
    uint32_t r = ((((d >> 16) & 0xFF) * da) >> 8) * k + red;
    uint32_t g = ((((d >> 8) & 0xFF) * da) >> 8) * k + green;
    uint32_t b = (((d & 0xFF) * da) >> 8) * k + blue;
    r = DivideSmall(r, dn);
    g = DivideSmall(g, dn);
    b = DivideSmall(b, dn);
    *p = ((dn - 1) << 24) | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
  }

  static void BlendStraight(Pixel* p, uint32_t rgb, uint32_t alpha, uint32_t) {
    const uint32_t s = ScaleRgb(rgb, alpha);
    Over(p, s >> 8 & 0xFF00, s & 0xFF00, (s & 0xFF) << 8, alpha);
  }
  static void BlendPremultiplied(Pixel* p, uint32_t rgb, uint32_t alpha) {
    Over(p, rgb >> 8 & 0xFF00, rgb & 0xFF00, (rgb & 0xFF) << 8, alpha);
  }
  static void GouraudOpaque(Pixel* p, uint32_t rgb) { *p = 0xFF000000u | rgb; }
  // The product with alpha keeps part of each channel's fraction.
  static void GouraudBlend(Pixel* p, uint32_t r, uint32_t g, uint32_t b, uint32_t alpha) {
    Over(p, ((r * alpha) >> 24) << 8, (((g >> 8) * alpha) >> 16) << 8,
         (((b >> 16) * alpha) >> 8) << 8, alpha);
  }
};

template <>
struct Target<Format::Xrgb8888> {
  using Pixel = uint32_t;

  static void Opaque(Pixel* p, uint32_t rgb, uint32_t top) { *p = (top << 24) | rgb; }
  // Neither sum can exceed 255, so no channel carries into the next.
  static void BlendStraight(Pixel* p, uint32_t rgb, uint32_t alpha, uint32_t top) {
    *p = (top << 24) | (ScaleRgb(rgb, alpha) + ScaleRgb(*p, 255 - alpha));
  }
  static void BlendPremultiplied(Pixel* p, uint32_t rgb, uint32_t alpha) {
    *p = 0xFF000000u | (rgb + ScaleRgb(*p, 255 - alpha));
  }
  static void GouraudOpaque(Pixel* p, uint32_t rgb) { *p = 0xFF000000u | rgb; }
  static void GouraudBlend(Pixel* p, uint32_t r, uint32_t g, uint32_t b, uint32_t alpha) {
    BlendStraight(p, ((r >> 16) << 16) | ((g >> 16) << 8) | (b >> 16), alpha, 0);
  }
};

// 16-bit formats: red-and-blue mask, green mask and the packing of 0x??RRGGBB.
template <uint32_t RedBlueMask, uint32_t GreenMask, int RedShift, int GreenShift>
struct Target16 {
  using Pixel = uint16_t;

  static uint32_t Pack(uint32_t rgb) {
    return ((rgb >> RedShift) & (RedBlueMask & ~0x1Fu)) | ((rgb >> GreenShift) & GreenMask) |
           ((rgb >> 3) & 0x1F);
  }
  // Each destination field scaled by (255 - alpha) >> 3 in 32nds, then the
  // packed source added; red and blue share one multiplication.
  static void Blend(Pixel* p, uint32_t alpha, uint32_t source) {
    const uint32_t inverse = (255 - alpha) >> 3;
    const uint32_t d = *p;
    const uint32_t kept = ((((d & RedBlueMask) * inverse) >> 5) & RedBlueMask) |
                          ((((d & GreenMask) * inverse) >> 5) & GreenMask);
    *p = static_cast<Pixel>(kept + source);
  }
  static void Opaque(Pixel* p, uint32_t rgb, uint32_t) { *p = static_cast<Pixel>(Pack(rgb)); }
  static void BlendStraight(Pixel* p, uint32_t rgb, uint32_t alpha, uint32_t) {
    Blend(p, alpha, Pack(ScaleRgb(rgb, alpha)));
  }
  static void BlendPremultiplied(Pixel* p, uint32_t rgb, uint32_t alpha) {
    Blend(p, alpha, Pack(rgb));
  }
  static void GouraudOpaque(Pixel* p, uint32_t rgb) { Opaque(p, rgb, 0); }
  static void GouraudBlend(Pixel* p, uint32_t r, uint32_t g, uint32_t b, uint32_t alpha) {
    BlendStraight(p, ((r >> 16) << 16) | ((g >> 16) << 8) | (b >> 16), alpha, 0);
  }
};

template <>
struct Target<Format::Rgb565> : Target16<0xF81F, 0x7E0, 8, 5> {};
template <>
struct Target<Format::Rgb555> : Target16<0x7C1F, 0x3E0, 9, 6> {};

// ---- pixel stage of one member ----

template <Format F, bool Textured, bool TextureAlpha, bool PerVertex, bool Tint, bool Linear>
class Shader {
public:
  using Out = Target<F>;
  using Pixel = typename Out::Pixel;

  static constexpr bool k16Bit = F == Format::Rgb565 || F == Format::Rgb555;
  // Interpolated fields: [kFirst, kLast) of the vertex record.
  static constexpr int kFirst = PerVertex ? kA : kU;
  static constexpr int kLast = Textured ? kV + 1 : kB + 1;
  // The 32-bit members and the Gouraud members fold the tint into their own
  // copies of the vertex colours once; the 16-bit textured members multiply
  // tint and vertex colour per pixel.
  static constexpr bool kPrescaleTint = PerVertex && Tint && (!Textured || !k16Bit);
  static constexpr bool kModulated = PerVertex || Tint;

  Shader(const SpanTexture& texture, const SpanTint& tint)
      : mBits(texture.bits),
        mWidth(static_cast<uint32_t>(texture.width)),
        mCount(texture.count),
        mTintA(static_cast<uint32_t>(tint.a)),
        mTintR(static_cast<uint32_t>(tint.r)),
        mTintG(static_cast<uint32_t>(tint.g)),
        mTintB(static_cast<uint32_t>(tint.b)) {}

  static int64_t RowBytes(int32_t pitch) {
    return int64_t{pitch} & ~int64_t{static_cast<int64_t>(sizeof(Pixel)) - 1};
  }

  void Prepare(int32_t (&vertices)[3][kFieldCount]) const {
    if constexpr (kPrescaleTint) {
      for (auto& v : vertices) {
        v[kA] = static_cast<int32_t>((static_cast<uint32_t>(v[kA]) * mTintA) >> 8);
        v[kR] = static_cast<int32_t>((static_cast<uint32_t>(v[kR]) * mTintR) >> 8);
        v[kG] = static_cast<int32_t>((static_cast<uint32_t>(v[kG]) * mTintG) >> 8);
        v[kB] = static_cast<int32_t>((static_cast<uint32_t>(v[kB]) * mTintB) >> 8);
      }
    }
  }

  // Bilinear samples are taken half a texel back, between texel centres.
  void StartRow(int32_t* k) const {
    if constexpr (Textured && Linear) {
      k[kU] = Add32(k[kU], -0x8000);
      k[kV] = Add32(k[kV], -0x8000);
    }
  }

  void Shade(Pixel* p, const int32_t* k) const {
    if constexpr (!Textured) {
      const uint32_t a = ClampChannel(k[kA]);
      if (a > 0xF00000) {
        Out::GouraudOpaque(p, (ClampChannel(k[kR]) >> 16 << 16) | (ClampChannel(k[kG]) >> 16 << 8) |
                                  (ClampChannel(k[kB]) >> 16));
      } else if (a > 0x80000) {
        Out::GouraudBlend(p, ClampChannel(k[kR]), ClampChannel(k[kG]), ClampChannel(k[kB]),
                          a >> 16);
      }
    } else {
      uint32_t rgb;
      uint32_t alpha;
      if constexpr (Linear) {
        SampleBilinear(k[kU], k[kV], rgb, alpha);
      } else {
        const uint32_t index =
            (static_cast<uint32_t>(k[kV]) >> 16) * mWidth + (static_cast<uint32_t>(k[kU]) >> 16);
        const uint32_t texel = Texel(index);
        rgb = texel & 0xFFFFFF;
        alpha = texel >> 24;
      }
      if constexpr (TextureAlpha) {
        if (alpha <= 8) return;
      }
      if constexpr (!kModulated) {
        if constexpr (TextureAlpha) {
          if (alpha < 240) {
            Blend(p, rgb, alpha);
            return;
          }
        }
        Out::Opaque(p, rgb, alpha);
      } else {
        uint32_t ma, mr, mg, mb;
        Modulator(k, ma, mr, mg, mb);
        uint32_t c = ModulateRgb(rgb, mr, mg, mb);
        if constexpr (Linear) c = ScaleRgb(c, ma); // the sample stays premultiplied
        const uint32_t a = (ma * (TextureAlpha ? alpha : 255)) >> 8;
        if (a >= 240)
          Out::Opaque(p, c, 0);
        else
          Blend(p, c, a);
      }
    }
  }

  // n pixels from p on, k the attributes at the first, stepped by gradient.
  void ShadeSpan(Pixel* p, int32_t* k, const int32_t* gradient, int64_t n) const {
    for (; n > 0; --n, ++p) {
      Shade(p, k);
      for (int i = kFirst; i < kLast; ++i) k[i] = Add32(k[i], gradient[i]);
    }
  }

private:
  uint32_t Texel(uint32_t index) const { return index < mCount ? mBits[index] : 0; }

  static void Blend(Pixel* p, uint32_t rgb, uint32_t alpha) {
    if constexpr (Linear)
      Out::BlendPremultiplied(p, rgb, alpha);
    else
      Out::BlendStraight(p, rgb, alpha, 0xFF);
  }

  void Modulator(const int32_t* k, uint32_t& a, uint32_t& r, uint32_t& g, uint32_t& b) const {
    if constexpr (!PerVertex) {
      a = mTintA;
      r = mTintR;
      g = mTintG;
      b = mTintB;
    } else if constexpr (Tint && !kPrescaleTint) {
      a = (mTintA * ClampChannel(k[kA])) >> 24;
      r = (mTintR * ClampChannel(k[kR])) >> 24;
      g = (mTintG * ClampChannel(k[kG])) >> 24;
      b = (mTintB * ClampChannel(k[kB])) >> 24;
    } else {
      a = ClampChannel(k[kA]) >> 16;
      r = ClampChannel(k[kR]) >> 16;
      g = ClampChannel(k[kG]) >> 16;
      b = ClampChannel(k[kB]) >> 16;
    }
  }

  // Four texels around (u, v), each weight scaled by its texel's alpha: the
  // colour comes out premultiplied and fades toward transparent neighbours.
  // Neighbours are not clamped: beyond a row's end lies the next row.
  void SampleBilinear(int32_t u, int32_t v, uint32_t& rgb, uint32_t& alpha) const {
    const uint32_t fu = (static_cast<uint32_t>(u) & 0xFFFE) | 1;
    const uint32_t fv = (static_cast<uint32_t>(v) & 0xFFFE) | 1;
    const uint32_t gu = 0x10000 - fu;
    const uint32_t gv = 0x10000 - fv;
    const uint32_t index = static_cast<uint32_t>(v >> 16) * mWidth + static_cast<uint32_t>(u >> 16);
    const uint32_t t00 = Texel(index);
    const uint32_t t10 = Texel(index + 1);
    const uint32_t t01 = Texel(index + mWidth);
    const uint32_t t11 = Texel(index + mWidth + 1);
    const uint32_t w00 = (((gu * gv) >> 16) * (t00 >> 24)) >> 16;
    const uint32_t w10 = (((fu * gv) >> 16) * (t10 >> 24)) >> 16;
    const uint32_t w01 = (((gu * fv) >> 16) * (t01 >> 24)) >> 16;
    const uint32_t w11 = (((fu * fv) >> 16) * (t11 >> 24)) >> 16;
    // The weights add up to at most 255, so red and blue share one sum.
    const uint32_t redBlue = (t00 & 0xFF00FF) * w00 + (t10 & 0xFF00FF) * w10 +
                             (t01 & 0xFF00FF) * w01 + (t11 & 0xFF00FF) * w11;
    const uint32_t green =
        (t00 & 0xFF00) * w00 + (t10 & 0xFF00) * w10 + (t01 & 0xFF00) * w01 + (t11 & 0xFF00) * w11;
    rgb = ((redBlue >> 8) & 0xFF00FF) | ((green >> 8) & 0xFF00);
    alpha = w00 + w10 + w01 + w11;
  }

  const uint32_t* mBits;
  uint32_t mWidth;
  uint32_t mCount;
  uint32_t mTintA, mTintR, mTintG, mTintB;
};

// ---- set-up and edge walk ----

template <class S>
void WalkTriangle(const SpanVertex* input, uint8_t* dest, int32_t pitch, const S& shader) {
  constexpr int kFirst = S::kFirst;
  constexpr int kLast = S::kLast;
  using Pixel = typename S::Pixel;

  // Own copies: the caller's records stay unchanged (the driver reuses them).
  int32_t vertices[3][kFieldCount];
  static_assert(sizeof(vertices) == 3 * sizeof(SpanVertex),
                "a vertex record is eight int32 values");
  std::memcpy(vertices, input, sizeof(vertices));
  shader.Prepare(vertices);

  // Sorted by y; equal ys keep their order.
  const int32_t* top = vertices[0];
  const int32_t* mid = vertices[1];
  const int32_t* bottom = vertices[2];
  if (top[kY] > mid[kY]) std::swap(top, mid);
  if (mid[kY] > bottom[kY]) std::swap(mid, bottom);
  if (top[kY] > mid[kY]) std::swap(top, mid);

  const int64_t yTop = Ceil16(top[kY]);
  const int64_t yMid = Ceil16(mid[kY]);
  const int64_t yBottom = Ceil16(bottom[kY]);
  if (yTop == yBottom) return;

  // The long edge runs from top to bottom and carries every attribute; the
  // horizontal gradients are constant over the triangle.
  const int64_t longReciprocal = kOne48 / (int64_t{bottom[kY]} - top[kY]);
  const int32_t slopeX = Slope(int64_t{bottom[kX]} - top[kX], longReciprocal);
  const int64_t dyMid = int64_t{mid[kY]} - top[kY];
  const int32_t xAtMid = Step(top[kX], slopeX, dyMid);
  if (xAtMid == mid[kX]) return;

  const int64_t preStep = yTop * 65536 - top[kY];
  int32_t xLong = Step(top[kX], slopeX, preStep);
  const int64_t widthReciprocal = kOne48 / (int64_t{mid[kX]} - xAtMid);
  int32_t slope[kFieldCount] = {};
  int32_t atLong[kFieldCount] = {};
  int32_t gradient[kFieldCount] = {};
  for (int i = kFirst; i < kLast; ++i) {
    slope[i] = Slope(int64_t{bottom[i]} - top[i], longReciprocal);
    atLong[i] = Step(top[i], slope[i], preStep);
    gradient[i] = Slope(int64_t{mid[i]} - top[i] - (Mul64(slope[i], dyMid) >> 16), widthReciprocal);
  }
  const bool longIsLeft = xAtMid < mid[kX];

  // Slivers overflow the 32-bit slopes and wrap the edges far off; columns
  // stay within the vertices' span widened by half a pixel, which no
  // ordinary triangle reaches (its drift stays below half a pixel).
  const int64_t columnMin = Ceil16(int64_t{std::min({top[kX], mid[kX], bottom[kX]})} - 0x8000);
  const int64_t columnEnd = Ceil16(int64_t{std::max({top[kX], mid[kX], bottom[kX]})} + 0x8000);
  const int64_t rowBytes = S::RowBytes(pitch);

  auto drawRows = [&](int64_t yFrom, int64_t yTo, int32_t xShort, int32_t slopeShort) {
    for (int64_t y = yFrom; y < yTo; ++y) {
      const int32_t left = longIsLeft ? xLong : xShort;
      const int32_t right = longIsLeft ? xShort : xLong;
      const int64_t first = std::max(Ceil16(left), columnMin);
      const int64_t end = std::min(Ceil16(right), columnEnd);
      if (end > first) {
        // Attributes are measured from the long edge, whichever side it is on.
        int32_t k[kFieldCount] = {};
        const int64_t offset = first * 65536 - xLong;
        for (int i = kFirst; i < kLast; ++i) k[i] = Step(atLong[i], gradient[i], offset);
        shader.StartRow(k);
        shader.ShadeSpan(reinterpret_cast<Pixel*>(dest + y * rowBytes) + first, k, gradient,
                         end - first);
      }
      xLong = Add32(xLong, slopeX);
      xShort = Add32(xShort, slopeShort);
      for (int i = kFirst; i < kLast; ++i) atLong[i] = Add32(atLong[i], slope[i]);
    }
  };

  if (yMid > yTop) {
    const int32_t slopeShort = Slope(int64_t{mid[kX]} - top[kX], kOne48 / dyMid);
    drawRows(yTop, yMid, Step(top[kX], slopeShort, preStep), slopeShort);
  }
  if (yBottom > yMid) {
    const int32_t slopeShort =
        Slope(int64_t{bottom[kX]} - mid[kX], kOne48 / (int64_t{bottom[kY]} - mid[kY]));
    drawRows(yMid, yBottom, Step(mid[kX], slopeShort, yMid * 65536 - mid[kY]), slopeShort);
  }
}

} // namespace Kit::span
