#pragma once

// The textured members that modulate nothing (copy and texture alpha, nearest
// and bilinear) four pixels at a time with SSE2, the baseline of x86-64. Every
// lane computes the integers of the scalar pixel stage in SpanFillerCore.h;
// other processors build the scalar stage alone.

#include <cstdint>
#include <cstring>

#include "framework/raster/SpanFillerCore.h"

// GORVATH_SCALAR_SPANS builds what a processor without SSE2 gets, so that
// path can be built and tested here too.
#if defined(__SSE2__) && !defined(GORVATH_SCALAR_SPANS)
#define KIT_SIMD_SPANS 1
#include <emmintrin.h>
#else
#define KIT_SIMD_SPANS 0
#endif

namespace Kit::span {

inline constexpr bool kSimdSpans = KIT_SIMD_SPANS != 0;

#if KIT_SIMD_SPANS

namespace simd {

inline __m128i Splat(uint32_t value) { return _mm_set1_epi32(static_cast<int32_t>(value)); }

inline __m128i Select(__m128i mask, __m128i yes, __m128i no) {
  return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

inline bool None(__m128i mask) { return _mm_movemask_ps(_mm_castsi128_ps(mask)) == 0; }
inline bool All(__m128i mask) { return _mm_movemask_ps(_mm_castsi128_ps(mask)) == 0xF; }

// The low 32 bits of a x b per lane, b the same in every lane.
inline __m128i MultiplyLow(__m128i a, __m128i b) {
  const __m128i even = _mm_mul_epu32(a, b);
  const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), b);
  return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                            _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}

// x / d for whole x below 2^17 and d in 1..256 by one float multiply. The
// reciprocal is (1 + 2^-21) / d rounded: above 1 / d, so a multiple of d
// never falls short of its quotient, and within 2^-20 of it, so an x / d
// just below the next whole number stays 0.875 / d below it, far more than
// the product's rounding. Truncation gives the quotient; a test tries every
// pair.
inline __m128 Reciprocal(__m128i d) {
  return _mm_div_ps(_mm_set1_ps(1.0f + 0x1p-21f), _mm_cvtepi32_ps(d));
}
inline __m128i Divide(__m128i x, __m128 reciprocal) {
  return _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(x), reciprocal));
}

// The low 16 bits of each lane in both of its halves.
inline __m128i Pair16(__m128i v) { return _mm_or_si128(v, _mm_slli_epi32(v, 16)); }

// ScaleRgb per lane, the factor (0..255) per lane too. The top byte is left
// over: every caller packs it away or overwrites it.
inline __m128i ScaleRgb(__m128i rgb, __m128i factor) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i f = Pair16(factor);
  const __m128i low =
      _mm_mullo_epi16(_mm_unpacklo_epi8(rgb, zero), _mm_unpacklo_epi32(f, f)); // pixels 0, 1
  const __m128i high = _mm_mullo_epi16(_mm_unpackhi_epi8(rgb, zero), _mm_unpackhi_epi32(f, f));
  return _mm_packus_epi16(_mm_srli_epi16(low, 8), _mm_srli_epi16(high, 8));
}

// One byte of each lane, moved to the bottom.
inline __m128i Byte(__m128i v, int shift) {
  return _mm_and_si128(_mm_srli_epi32(v, shift), Splat(0xFF));
}

// Lane products of factors whose upper halves are clear and whose product is
// below 2^16: a 16-bit multiply gives them exactly.
inline __m128i Multiply16(__m128i a, __m128i b) { return _mm_mullo_epi16(a, b); }

// ---- four destination pixels, one per 32-bit lane ----

template <Format F>
struct Lanes;

template <>
struct Lanes<Format::Argb8888> {
  using Pixel = uint32_t;

  static __m128i Load(const Pixel* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  }
  static void Store(Pixel* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

  static __m128i Opaque(__m128i rgb, __m128i) { return _mm_or_si128(rgb, Splat(0xFF000000u)); }
  static __m128i OpaqueTexel(__m128i texel) { return Opaque(texel, texel); }

  // Target<Argb8888>::Over, the source terms given x 256 as there. Lanes
  // with alpha 0 over a transparent pixel (dn 0) come out undefined: the
  // caller keeps the pixel for every alpha up to 8.
  static __m128i Over(__m128i d, __m128i red, __m128i green, __m128i blue, __m128i alpha) {
    const __m128i full = Splat(256);
    const __m128i da = _mm_srli_epi32(d, 24);
    const __m128i k = _mm_sub_epi32(full, alpha);
    // Factors up to 256 fit a signed 16-bit half, so madd multiplies exactly.
    const __m128i dn =
        _mm_sub_epi32(full, _mm_srli_epi32(_mm_madd_epi16(_mm_sub_epi32(full, da), k), 8));
    const __m128 reciprocal = Reciprocal(_mm_max_epi16(dn, Splat(1)));
    // No quotient exceeds 255 (each numerator is at most 255 dn), so the
    // scalar stage's mask of the low byte changes nothing.
    const auto channel = [&](int shift, __m128i source) {
      const __m128i kept = Multiply16(_mm_srli_epi32(Multiply16(Byte(d, shift), da), 8), k);
      return _mm_slli_epi32(Divide(_mm_add_epi32(kept, source), reciprocal), shift);
    };
    return _mm_or_si128(
        _mm_or_si128(_mm_slli_epi32(_mm_sub_epi32(dn, Splat(1)), 24), channel(16, red)),
        _mm_or_si128(channel(8, green), channel(0, blue)));
  }

  // ((channel x alpha) >> 8) x 256 is the product with its low byte cleared.
  static __m128i BlendStraight(__m128i d, __m128i rgb, __m128i alpha) {
    const auto scaled = [&](int shift) {
      return _mm_and_si128(Multiply16(Byte(rgb, shift), alpha), Splat(0xFF00));
    };
    return Over(d, scaled(16), scaled(8), scaled(0), alpha);
  }
  static __m128i BlendPremultiplied(__m128i d, __m128i rgb, __m128i alpha) {
    const __m128i high = Splat(0xFF00);
    return Over(d, _mm_and_si128(_mm_srli_epi32(rgb, 8), high), _mm_and_si128(rgb, high),
                _mm_and_si128(_mm_slli_epi32(rgb, 8), high), alpha);
  }
};

template <>
struct Lanes<Format::Xrgb8888> {
  using Pixel = uint32_t;

  static __m128i Load(const Pixel* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  }
  static void Store(Pixel* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

  static __m128i Opaque(__m128i rgb, __m128i top) {
    return _mm_or_si128(_mm_slli_epi32(top, 24), rgb);
  }
  // The texel's alpha is the byte stored above its colour.
  static __m128i OpaqueTexel(__m128i texel) { return texel; }
  // Both products in 16-bit lanes, two pixels a register, summed before
  // packing: no sum exceeds 255. The top byte is overwritten.
  static __m128i BlendStraight(__m128i d, __m128i rgb, __m128i alpha) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i f = Pair16(alpha);
    const auto half = [&](__m128i colour, __m128i destination, __m128i factor) {
      const __m128i kept = _mm_mullo_epi16(destination, _mm_sub_epi16(_mm_set1_epi16(255), factor));
      return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(colour, factor), 8),
                           _mm_srli_epi16(kept, 8));
    };
    const __m128i low =
        half(_mm_unpacklo_epi8(rgb, zero), _mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi32(f, f));
    const __m128i high =
        half(_mm_unpackhi_epi8(rgb, zero), _mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi32(f, f));
    return _mm_or_si128(Splat(0xFF000000u), _mm_packus_epi16(low, high));
  }
  static __m128i BlendPremultiplied(__m128i d, __m128i rgb, __m128i alpha) {
    return _mm_or_si128(Splat(0xFF000000u),
                        _mm_add_epi32(rgb, ScaleRgb(d, _mm_sub_epi32(Splat(255), alpha))));
  }
};

template <uint32_t RedBlueMask, uint32_t GreenMask, int RedShift, int GreenShift>
struct Lanes16 {
  using Pixel = uint16_t;

  static __m128i Load(const Pixel* p) {
    return _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                              _mm_setzero_si128());
  }
  static void Store(Pixel* p, __m128i v) {
    // Sign-extended from their low halves, the lanes pass the signed pack unchanged.
    const __m128i low = _mm_srai_epi32(_mm_slli_epi32(v, 16), 16);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packs_epi32(low, low));
  }

  static __m128i Pack(__m128i rgb) {
    return _mm_or_si128(
        _mm_or_si128(_mm_and_si128(_mm_srli_epi32(rgb, RedShift), Splat(RedBlueMask & ~0x1Fu)),
                     _mm_and_si128(_mm_srli_epi32(rgb, GreenShift), Splat(GreenMask))),
        _mm_and_si128(_mm_srli_epi32(rgb, 3), Splat(0x1F)));
  }
  // Target16::Blend. Red and blue times 31 reach 21 bits: the two halves of
  // the product are joined.
  static __m128i Blend(__m128i d, __m128i alpha, __m128i source) {
    const __m128i inverse = _mm_srli_epi32(_mm_sub_epi32(Splat(255), alpha), 3);
    const __m128i redBlue = _mm_and_si128(d, Splat(RedBlueMask));
    const __m128i redBlueProduct = _mm_or_si128(
        _mm_mullo_epi16(redBlue, inverse), _mm_slli_epi32(_mm_mulhi_epu16(redBlue, inverse), 16));
    const __m128i greenProduct = Multiply16(_mm_and_si128(d, Splat(GreenMask)), inverse);
    const __m128i kept =
        _mm_or_si128(_mm_and_si128(_mm_srli_epi32(redBlueProduct, 5), Splat(RedBlueMask)),
                     _mm_and_si128(_mm_srli_epi32(greenProduct, 5), Splat(GreenMask)));
    return _mm_add_epi32(kept, source);
  }

  static __m128i Opaque(__m128i rgb, __m128i) { return Pack(rgb); }
  // Packing drops the alpha byte.
  static __m128i OpaqueTexel(__m128i texel) { return Pack(texel); }
  static __m128i BlendStraight(__m128i d, __m128i rgb, __m128i alpha) {
    return Blend(d, alpha, Pack(ScaleRgb(rgb, alpha)));
  }
  static __m128i BlendPremultiplied(__m128i d, __m128i rgb, __m128i alpha) {
    return Blend(d, alpha, Pack(rgb));
  }
};

template <>
struct Lanes<Format::Rgb565> : Lanes16<0xF81F, 0x7E0, 8, 5> {};
template <>
struct Lanes<Format::Rgb555> : Lanes16<0x7C1F, 0x3E0, 9, 6> {};

// ---- texel fetch ----
//
// Inside: the span was shown to read only within the texture, with rows in
// 16 signed bits and a width below 2^15. Otherwise every index is compared
// with the count and an unreadable texel is 0, as in the scalar stage.

// row x width + column per lane, wrapping in 32 bits as the scalar stage does;
// inside, madd gives the product at once (a negative row's upper half meets
// the width's clear one).
template <bool Inside>
inline __m128i TexelIndex(__m128i row, __m128i column, const SpanTexture& texture) {
  const __m128i width = Splat(static_cast<uint32_t>(texture.width));
  const __m128i product = Inside ? _mm_madd_epi16(row, width) : MultiplyLow(row, width);
  return _mm_add_epi32(product, column);
}

template <bool Inside>
inline __m128i Gather(const SpanTexture& texture, __m128i index) {
  alignas(16) uint32_t i[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(i), index);
  const uint32_t* bits = texture.bits;
  const auto read = [&](uint32_t n) {
    if constexpr (Inside)
      return static_cast<int32_t>(bits[n]);
    else
      return static_cast<int32_t>(n < texture.count ? bits[n] : 0);
  };
  return _mm_setr_epi32(read(i[0]), read(i[1]), read(i[2]), read(i[3]));
}

template <bool Inside>
inline __m128i SampleNearest(const SpanTexture& texture, __m128i u, __m128i v) {
  return Gather<Inside>(texture,
                        TexelIndex<Inside>(_mm_srli_epi32(v, 16), _mm_srli_epi32(u, 16), texture));
}

// Lane k of the result: the first (low) or second texel of pair k.
inline void SplitPairs(__m128i p0, __m128i p1, __m128i p2, __m128i p3, __m128i& first,
                       __m128i& second) {
  const __m128i p01 = _mm_unpacklo_epi32(p0, p1);
  const __m128i p23 = _mm_unpacklo_epi32(p2, p3);
  first = _mm_unpacklo_epi64(p01, p23);
  second = _mm_unpackhi_epi64(p01, p23);
}

// Shader::SampleBilinear per lane. Every weight factor fits 16 bits, so the
// products shifted down by 16 are 16-bit high multiplies; colour sums stay
// below 2^16 (weights add up to at most 255) and run in 16-bit lanes.
template <bool Inside>
inline void SampleBilinear(const SpanTexture& texture, __m128i u, __m128i v, __m128i& rgb,
                           __m128i& alpha) {
  const __m128i one = Splat(1);
  const __m128i fraction = Splat(0xFFFE);
  const __m128i whole = Splat(0x10000);
  const __m128i fu = _mm_or_si128(_mm_and_si128(u, fraction), one);
  const __m128i fv = _mm_or_si128(_mm_and_si128(v, fraction), one);
  const __m128i gu = _mm_sub_epi32(whole, fu);
  const __m128i gv = _mm_sub_epi32(whole, fv);
  const __m128i index = TexelIndex<Inside>(_mm_srai_epi32(v, 16), _mm_srai_epi32(u, 16), texture);
  __m128i t00, t10, t01, t11;
  if constexpr (Inside) {
    // A pixel's two texels of a row lie side by side: one 64-bit load each.
    alignas(16) uint32_t i[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(i), index);
    const uint32_t* top = texture.bits;
    const uint32_t* below = top + static_cast<uint32_t>(texture.width);
    const auto pair = [](const uint32_t* at) {
      return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at));
    };
    SplitPairs(pair(top + i[0]), pair(top + i[1]), pair(top + i[2]), pair(top + i[3]), t00, t10);
    SplitPairs(pair(below + i[0]), pair(below + i[1]), pair(below + i[2]), pair(below + i[3]), t01,
               t11);
  } else {
    const __m128i below = _mm_add_epi32(index, Splat(static_cast<uint32_t>(texture.width)));
    t00 = Gather<false>(texture, index);
    t10 = Gather<false>(texture, _mm_add_epi32(index, one));
    t01 = Gather<false>(texture, below);
    t11 = Gather<false>(texture, _mm_add_epi32(below, one));
  }
  const __m128i w00 = _mm_mulhi_epu16(_mm_mulhi_epu16(gu, gv), _mm_srli_epi32(t00, 24));
  const __m128i w10 = _mm_mulhi_epu16(_mm_mulhi_epu16(fu, gv), _mm_srli_epi32(t10, 24));
  const __m128i w01 = _mm_mulhi_epu16(_mm_mulhi_epu16(gu, fv), _mm_srli_epi32(t01, 24));
  const __m128i w11 = _mm_mulhi_epu16(_mm_mulhi_epu16(fu, fv), _mm_srli_epi32(t11, 24));
  alpha = _mm_add_epi32(_mm_add_epi32(w00, w10), _mm_add_epi32(w01, w11));

  const __m128i zero = _mm_setzero_si128();
  __m128i low = zero;  // pixels 0 and 1, a channel per 16-bit lane
  __m128i high = zero; // pixels 2 and 3
  const auto add = [&](__m128i texel, __m128i weight) {
    const __m128i w = Pair16(weight);
    low = _mm_add_epi16(low,
                        _mm_mullo_epi16(_mm_unpacklo_epi8(texel, zero), _mm_unpacklo_epi32(w, w)));
    high = _mm_add_epi16(high,
                         _mm_mullo_epi16(_mm_unpackhi_epi8(texel, zero), _mm_unpackhi_epi32(w, w)));
  };
  add(t00, w00);
  add(t10, w10);
  add(t01, w01);
  add(t11, w11);
  rgb = _mm_and_si128(_mm_packus_epi16(_mm_srli_epi16(low, 8), _mm_srli_epi16(high, 8)),
                      Splat(0xFFFFFF));
}

// ---- one span ----

template <Format F, bool TextureAlpha, bool Linear>
class SpanLoop {
public:
  using Out = Lanes<F>;
  using Pixel = typename Out::Pixel;

  // n pixels from p on: u and v at the first (bilinear: half a texel back
  // already), du and dv per pixel.
  static void Fill(Pixel* p, int32_t u, int32_t v, int32_t du, int32_t dv, int64_t n,
                   const SpanTexture& shared) {
    // A copy of our own: no store to the destination can change it, so its
    // fields stay in registers.
    const SpanTexture texture = shared;
    const uint32_t su = static_cast<uint32_t>(du), sv = static_cast<uint32_t>(dv);
    __m128i us = _mm_add_epi32(
        Splat(static_cast<uint32_t>(u)),
        _mm_setr_epi32(0, du, static_cast<int32_t>(2 * su), static_cast<int32_t>(3 * su)));
    __m128i vs = _mm_add_epi32(
        Splat(static_cast<uint32_t>(v)),
        _mm_setr_epi32(0, dv, static_cast<int32_t>(2 * sv), static_cast<int32_t>(3 * sv)));
    const __m128i du4 = Splat(4 * su), dv4 = Splat(4 * sv);
    const int64_t whole = n & ~int64_t{3};
    // Groups of four wholly within the texture fetch unchecked; those before
    // and after, where the span enters and leaves it, check every texel.
    int64_t from = 0, to = whole;
    InsideRange(u, v, du, dv, texture, from, to);
    from = std::min((from + 3) & ~int64_t{3}, whole);
    to = std::max(std::min(to & ~int64_t{3}, whole), from);
    Run<false>(p, 0, from, us, vs, du4, dv4, texture);
    if (!Linear && dv == 0 && to > from) {
      // Along one texture row: the texels' places follow from u alone.
      const uint32_t row = static_cast<uint32_t>(v) >> 16;
      RunRow(p, from, to, static_cast<uint32_t>(u) + static_cast<uint32_t>(from) * su, su,
             texture.bits + row * static_cast<uint32_t>(texture.width));
      us = _mm_add_epi32(us, Splat(static_cast<uint32_t>(to - from) * su));
    } else {
      Run<true>(p, from, to, us, vs, du4, dv4, texture);
    }
    Run<false>(p, to, whole, us, vs, du4, dv4, texture);
    if (n > whole) {
      // The last one to three pixels through a buffer of four; the lanes
      // past the span read checked and are not written back.
      Pixel rest[4] = {};
      const int64_t left = n - whole;
      for (int64_t k = 0; k < left; ++k) rest[k] = p[whole + k];
      Put(rest, Fetch<false>(texture, us, vs));
      for (int64_t k = 0; k < left; ++k) p[whole + k] = rest[k];
    }
  }

  // Narrows [from, to) to the pixels whose every texel lies within the
  // texture's whole rows, with rows and width small enough for madd. Nearest
  // reads coordinates as unsigned, bilinear as signed and one texel further
  // right and down.
  static void InsideRange(int32_t u, int32_t v, int32_t du, int32_t dv, const SpanTexture& texture,
                          int64_t& from, int64_t& to) {
    const int64_t width = texture.width;
    const int64_t rows = width > 0 ? int64_t{texture.count} / width : 0;
    if (width > 0x7FFF || rows > 0x8000) {
      to = from;
      return;
    }
    const int64_t reach = Linear ? 1 : 0;
    const int64_t u0 = Linear ? int64_t{u} : int64_t{static_cast<uint32_t>(u)};
    const int64_t v0 = Linear ? int64_t{v} : int64_t{static_cast<uint32_t>(v)};
    Clip(u0, du, (width - reach) * 65536 - 1, from, to);
    Clip(v0, dv, (rows - reach) * 65536 - 1, from, to);
  }

private:
  static int64_t FloorDivide(int64_t a, int64_t b) { return a >= 0 ? a / b : -((b - 1 - a) / b); }

  // Narrows [from, to) to the t with 0 <= c + step x t <= high.
  static void Clip(int64_t c, int64_t step, int64_t high, int64_t& from, int64_t& to) {
    const auto within = [&](int64_t t) {
      const int64_t at = c + step * t;
      return at >= 0 && at <= high;
    };
    // Most spans lie within from end to end: no division then.
    if (from >= to || (within(from) && within(to - 1))) return;
    if (high < 0) {
      to = from;
    } else if (step == 0) {
      if (c < 0 || c > high) to = from;
    } else if (step > 0) {
      from = std::max(from, -FloorDivide(c, step)); // the first t with c + step t >= 0
      to = std::min(to, FloorDivide(high - c, step) + 1);
    } else {
      from = std::max(from, -FloorDivide(high - c, -step));
      to = std::min(to, FloorDivide(c, -step) + 1);
    }
    to = std::max(to, from);
  }

  // Nearest groups [begin, end) within one row of the texture, u at begin.
  static void RunRow(Pixel* p, int64_t begin, int64_t end, uint32_t u, uint32_t du,
                     const uint32_t* row) {
    for (int64_t i = begin; i < end; i += 4) {
      const uint32_t t0 = row[u >> 16];
      const uint32_t t1 = row[(u + du) >> 16];
      const uint32_t t2 = row[(u + 2 * du) >> 16];
      const uint32_t t3 = row[(u + 3 * du) >> 16];
      u += 4 * du;
      Sample s;
      s.colour = _mm_setr_epi32(static_cast<int32_t>(t0), static_cast<int32_t>(t1),
                                static_cast<int32_t>(t2), static_cast<int32_t>(t3));
      Put(p + i, s);
    }
  }

  // Groups [begin, end) of the span; us and vs end at the group after.
  template <bool InsideTexture>
  static void Run(Pixel* p, int64_t begin, int64_t end, __m128i& us, __m128i& vs, __m128i du4,
                  __m128i dv4, const SpanTexture& texture) {
    if (begin >= end) return;
    // The next four texels are fetched before these four are written, so
    // the fetch overlaps the blend instead of waiting behind it.
    Sample sample = Fetch<InsideTexture>(texture, us, vs);
    int64_t i = begin;
    for (; i < end - 4; i += 4) {
      us = _mm_add_epi32(us, du4);
      vs = _mm_add_epi32(vs, dv4);
      const Sample next = Fetch<InsideTexture>(texture, us, vs);
      Put(p + i, sample);
      sample = next;
    }
    Put(p + i, sample);
    us = _mm_add_epi32(us, du4);
    vs = _mm_add_epi32(vs, dv4);
  }

  // Four texels as fetched: nearest keeps them whole (colour), bilinear
  // gives the premultiplied colour and its alpha. Little is held from one
  // group to the next, so that it stays in registers.
  struct Sample {
    __m128i colour, alpha;
  };

  template <bool InsideTexture>
  static Sample Fetch(const SpanTexture& texture, __m128i u, __m128i v) {
    Sample s;
    if constexpr (Linear)
      SampleBilinear<InsideTexture>(texture, u, v, s.colour, s.alpha);
    else
      s.colour = SampleNearest<InsideTexture>(texture, u, v);
    return s;
  }

  static void Put(Pixel* p, const Sample& s) {
    __m128i rgb, alpha, solid;
    if constexpr (Linear) {
      rgb = s.colour;
      alpha = s.alpha;
      solid = Out::Opaque(rgb, alpha);
    } else {
      rgb = s.colour; // every blend ignores the alpha byte above the colour
      alpha = _mm_srli_epi32(s.colour, 24);
      solid = Out::OpaqueTexel(s.colour);
    }
    if constexpr (!TextureAlpha) {
      Out::Store(p, solid);
    } else {
      // Four pixels tested at once: all hidden, all opaque, or a mix.
      const __m128i shown = _mm_cmpgt_epi32(alpha, Splat(8));
      if (None(shown)) return;
      const __m128i opaque = _mm_cmpgt_epi32(alpha, Splat(239));
      if (All(opaque)) {
        Out::Store(p, solid);
        return;
      }
      const __m128i d = Out::Load(p);
      const __m128i blended = Linear ? Out::BlendPremultiplied(d, rgb, alpha)
                                     : Out::BlendStraight(d, rgb, alpha);
      Out::Store(p, Select(opaque, solid, Select(shown, blended, d)));
    }
  }

};

} // namespace simd

// The scalar shader with the span loop above in place of its pixel loop.
template <Format F, bool TextureAlpha, bool Linear>
class SimdShader : public Shader<F, true, TextureAlpha, false, false, Linear> {
public:
  using Base = Shader<F, true, TextureAlpha, false, false, Linear>;
  using Pixel = typename Base::Pixel;

  SimdShader(const SpanTexture& texture, const SpanTint& tint)
      : Base(texture, tint), mTexture(texture) {}

  void ShadeSpan(Pixel* p, int32_t* k, const int32_t* gradient, int64_t n) const {
    simd::SpanLoop<F, TextureAlpha, Linear>::Fill(p, k[kU], k[kV], gradient[kU], gradient[kV], n,
                                                  mTexture);
  }

private:
  SpanTexture mTexture;
};

#endif // KIT_SIMD_SPANS

// The shader of a member: the SSE2 span loop where it has one and Simd asks
// for it, else the scalar stage.
template <Format F, bool Textured, bool TextureAlpha, bool PerVertex, bool Tint, bool Linear,
          bool Simd>
struct ShaderFor {
  using Type = Shader<F, Textured, TextureAlpha, PerVertex, Tint, Linear>;
};

#if KIT_SIMD_SPANS
template <Format F, bool TextureAlpha, bool Linear>
struct ShaderFor<F, true, TextureAlpha, false, false, Linear, true> {
  using Type = SimdShader<F, TextureAlpha, Linear>;
};
#endif

} // namespace Kit::span
