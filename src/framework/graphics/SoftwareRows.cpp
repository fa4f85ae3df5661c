#include "framework/graphics/SoftwareRows.h"

#include <atomic>
#include <vector>

#include "framework/graphics/SoftwarePixels.h"

namespace Kit {
namespace software {

namespace {

std::atomic<bool> gSimdRows{KIT_SIMD_ROWS != 0};

// Whether the SSE2 form may run on these rows: it reads four values before it
// writes four pixels, while a row drawn onto itself must read what the
// pixels before it wrote, as the scalar form does.
bool Apart(const uint32_t* d, const uint32_t* s, int32_t n) {
  const uintptr_t a = reinterpret_cast<uintptr_t>(d), b = reinterpret_cast<uintptr_t>(s);
  const uintptr_t bytes = uintptr_t(n > 0 ? n : 0) * sizeof(uint32_t);
  return a + bytes <= b || b + bytes <= a;
}

[[maybe_unused]] bool Simd(const uint32_t* d, const uint32_t* s, int32_t n) {
  return gSimdRows.load(std::memory_order_relaxed) && Apart(d, s, n);
}

[[maybe_unused]] bool InByte(int32_t value) { return value >= 0 && value <= 255; }
[[maybe_unused]] bool TintInBytes(const Color& c) {
  return InByte(c.mRed) && InByte(c.mGreen) && InByte(c.mBlue) && InByte(c.mAlpha);
}

// ---- one pixel: the reference arithmetic ----

uint32_t TintedPixel(uint32_t s, uint32_t d, uint32_t cR, uint32_t cG, uint32_t cB, uint32_t cA) {
  const uint32_t a = Alpha(s) * cA / 255;
  if (a == 0) return d;
  uint32_t outA, l;
  CompositeWeights(a, Alpha(d), outA, l);
  const uint32_t k = 256 - l;
  return Pack(outA, ((Red(s) * l * cR) + ((Red(d) * k) << 8)) >> 16,
              (((Green(s) * l * cG) >> 8) + Green(d) * k) >> 8,
              ((Blue(s) * l * cB) >> 16) + ((Blue(d) * k) >> 8));
}

uint32_t BlendRunPixel(uint32_t s, uint32_t d) {
  const uint32_t a = Alpha(s), keep = 256 - a;
  return Pack(255, (Red(s) * a + Red(d) * keep) >> 8, (Green(s) * a + Green(d) * keep) >> 8,
              ((Blue(s) * a) >> 8) + ((Blue(d) * keep) >> 8));
}

struct Additive {
  bool useAlpha, white;
  uint32_t cR, cG, cB;
  const uint8_t* sat;

  uint32_t operator()(uint32_t s, uint32_t p) const {
    const uint32_t sA = Alpha(s);
    uint32_t r, g, b;
    if (white && useAlpha) {
      r = (Red(s) * sA) >> 8;
      g = (Green(s) * sA) >> 8;
      b = (Blue(s) * sA) >> 8;
    } else if (white) {
      r = Red(s);
      g = Green(s);
      b = Blue(s);
    } else if (useAlpha) {
      r = (Red(s) * cR * sA) >> 16;
      g = (Green(s) * cG * sA) >> 16;
      b = (((Blue(s) * cB) >> 8) * sA) >> 8;
    } else {
      r = (Red(s) * cR) >> 8;
      g = (Green(s) * cG) >> 8;
      b = (Blue(s) * cB) >> 8;
    }
    return (p & 0xFF000000u) | (uint32_t(sat[Red(p) + r]) << 16) |
           (uint32_t(sat[Green(p) + g]) << 8) | sat[Blue(p) + b];
  }
};

Additive MakeAdditive(bool useAlpha, const Color& tint, const uint8_t* sat) {
  const uint32_t cA = uint32_t(tint.mAlpha);
  return Additive{useAlpha,
                  tint == Color::White,
                  uint32_t(tint.mRed) * cA / 255,
                  uint32_t(tint.mGreen) * cA / 255,
                  uint32_t(tint.mBlue) * cA / 255,
                  sat};
}

uint32_t FilteredPixel(uint32_t s, uint32_t d) {
  const uint32_t a = Alpha(s);
  if (a == 0) return d;
  uint32_t outA, l;
  CompositeWeights(a, Alpha(d), outA, l);
  const uint32_t k = 256 - l;
  return Pack(outA, ((Red(s) * l) >> 8) + ((Red(d) * k) >> 8),
              ((Green(s) * l) >> 8) + ((Green(d) * k) >> 8),
              ((Blue(s) * l) >> 8) + ((Blue(d) * k) >> 8));
}

// ---- scalar rows: pixel by pixel, left to right, so that a row drawn onto
// itself reads what the pixels before it wrote ----

void CompositeScalar(uint32_t* d, const uint32_t* s, int32_t n) {
  for (int32_t i = 0; i < n; ++i)
    if (Alpha(s[i]) != 0) d[i] = Composite(s[i], d[i]);
}

void TintedScalar(uint32_t* d, const uint32_t* s, int32_t n, const Color& tint) {
  const uint32_t cR = uint32_t(tint.mRed), cG = uint32_t(tint.mGreen), cB = uint32_t(tint.mBlue),
                 cA = uint32_t(tint.mAlpha);
  for (int32_t i = 0; i < n; ++i) d[i] = TintedPixel(s[i], d[i], cR, cG, cB, cA);
}

void FillScalar(uint32_t* d, uint32_t value, int32_t n) {
  for (int32_t i = 0; i < n; ++i) d[i] = Composite(value, d[i]);
}

void BlendRunScalar(uint32_t* d, const uint32_t* s, int32_t n) {
  for (int32_t i = 0; i < n; ++i) d[i] = BlendRunPixel(s[i], d[i]);
}

void AdditiveScalar(uint32_t* d, const uint32_t* s, int32_t n, const Additive& add) {
  for (int32_t i = 0; i < n; ++i) d[i] = add(s[i], d[i]);
}

void FilteredScalar(uint32_t* d, const uint32_t* s, int32_t n) {
  for (int32_t i = 0; i < n; ++i) d[i] = FilteredPixel(s[i], d[i]);
}

#if KIT_SIMD_ROWS

// ---- SSE2: four pixels, one per 32-bit lane; channels in 16-bit lanes, two
// pixels a register, for the products ----

[[gnu::always_inline]] inline __m128i Splat(uint32_t value) {
  return _mm_set1_epi32(static_cast<int32_t>(value));
}
[[gnu::always_inline]] inline __m128i Load(const uint32_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
[[gnu::always_inline]] inline void Store(uint32_t* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
[[gnu::always_inline]] inline __m128i Select(__m128i mask, __m128i yes, __m128i no) {
  return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}
[[gnu::always_inline]] inline int Mask(__m128i lanes) {
  return _mm_movemask_ps(_mm_castsi128_ps(lanes));
}

// x / 255 for x up to 65534 (all our products of two bytes).
[[gnu::always_inline]] inline __m128i Div255(__m128i x) {
  return _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(x, Splat(1)), _mm_srli_epi32(x, 8)), 8);
}

// CompositeWeights for four lanes (a > 0 where the result is used). Products
// of two bytes are below 2^16, so the 16-bit multiply gives them exactly. The
// quotient a x 255 / outA is at most 255, so float division misses a whole
// number by less than 255 x 2^-24, below the 1 / outA gap that a quotient
// short of a whole number keeps: truncation gives the integer quotient.
[[gnu::always_inline]] inline void Weights(__m128i a, __m128i dA, __m128i& outA, __m128i& l) {
  const __m128i full = Splat(255);
  // An opaque source or an opaque destination gives outA 255 and l = a.
  if (Mask(_mm_or_si128(_mm_cmpeq_epi32(dA, full), _mm_cmpeq_epi32(a, full))) == 0xF) {
    outA = full;
    l = a;
    return;
  }
  outA = _mm_add_epi32(dA, Div255(_mm_mullo_epi16(_mm_sub_epi32(full, dA), a)));
  const __m128 numerator = _mm_cvtepi32_ps(_mm_mullo_epi16(a, full));
  const __m128 denominator = _mm_cvtepi32_ps(_mm_max_epi16(outA, Splat(1)));
  l = _mm_cvttps_epi32(_mm_div_ps(numerator, denominator));
}

// Per-pixel weights (lanes of 0..256) spread over the 16-bit channel lanes of
// pixels 0, 1 (low) and 2, 3 (high).
[[gnu::always_inline]] inline void Spread(__m128i w, __m128i& low, __m128i& high) {
  const __m128i w16 = _mm_packs_epi32(w, w);
  const __m128i pairs = _mm_unpacklo_epi16(w16, w16);
  low = _mm_unpacklo_epi32(pairs, pairs);
  high = _mm_unpackhi_epi32(pairs, pairs);
}

// Blue is the lowest channel lane of each pixel.
[[gnu::always_inline]] inline __m128i BlueLanes() {
  return _mm_set_epi16(0, 0, 0, -1, 0, 0, 0, -1);
}

// The sum masks: channels whose two terms are truncated before they are
// added keep only the terms' high bytes, ((ts >> 8) + (td >> 8)) being
// ((ts & 0xFF00) + (td & 0xFF00)) >> 8; the others add whole terms.
[[gnu::always_inline]] inline __m128i BlueHalves() {
  return _mm_set_epi16(-1, -1, -1, int16_t(0xFF00), -1, -1, -1, int16_t(0xFF00));
}
[[gnu::always_inline]] inline __m128i AllHalves() { return _mm_set1_epi16(int16_t(0xFF00)); }

// (ts + td) >> 8 per channel, the terms masked as above.
[[gnu::always_inline]] inline __m128i Sum(__m128i ts, __m128i td, __m128i halves) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_and_si128(ts, halves), _mm_and_si128(td, halves)), 8);
}

// The channels of s weighed l (or given as terms already) and of d weighed
// 256 - l, summed as split says; alpha := outA.
template <class SourceTerms>
[[gnu::always_inline]] inline __m128i Mix(__m128i d, __m128i l, __m128i outA, __m128i split,
                                          SourceTerms terms) {
  const __m128i zero = _mm_setzero_si128();
  __m128i lLow, lHigh;
  Spread(l, lLow, lHigh);
  const __m128i kLow = _mm_sub_epi16(_mm_set1_epi16(256), lLow);
  const __m128i kHigh = _mm_sub_epi16(_mm_set1_epi16(256), lHigh);
  const __m128i low =
      Sum(terms(false, lLow), _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), kLow), split);
  const __m128i high =
      Sum(terms(true, lHigh), _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), kHigh), split);
  return _mm_or_si128(_mm_and_si128(_mm_packus_epi16(low, high), Splat(0x00FFFFFF)),
                      _mm_slli_epi32(outA, 24));
}

// Source channels times the spread weight.
[[gnu::always_inline]] inline auto PlainTerms(__m128i s) {
  return [s](bool high, __m128i w) {
    const __m128i zero = _mm_setzero_si128();
    return _mm_mullo_epi16(high ? _mm_unpackhi_epi8(s, zero) : _mm_unpacklo_epi8(s, zero), w);
  };
}

[[gnu::always_inline]] inline __m128i Composite4(__m128i s, __m128i d, __m128i split) {
  __m128i outA, l;
  Weights(_mm_srli_epi32(s, 24), _mm_srli_epi32(d, 24), outA, l);
  return Mix(d, l, outA, split, PlainTerms(s));
}

// Opaque source values: outA 255, l 255 and k 1. Then (c x 255 + d) >> 8 is
// c less one where d < c, and (c x 255) >> 8 + (d >> 8) is c less one where
// c > 0: byte compares, whatever the destination's alpha. splitBytes marks
// the channels that add truncated halves.
[[gnu::always_inline]] inline __m128i CompositeOpaque(__m128i s, __m128i d, __m128i splitBytes) {
  const __m128i above = _mm_subs_epu8(s, d); // zero unless c > d
  const __m128i test = Select(splitBytes, s, above);
  const __m128i less =
      _mm_andnot_si128(_mm_cmpeq_epi8(test, _mm_setzero_si128()), _mm_set1_epi8(1));
  return _mm_or_si128(_mm_sub_epi8(s, less), Splat(0xFF000000u));
}

template <bool AllSplit>
void CompositeSimd(uint32_t* d, const uint32_t* s, int32_t n) {
  const __m128i split = AllSplit ? AllHalves() : BlueHalves();
  const __m128i splitBytes = AllSplit ? _mm_set1_epi8(-1) : Splat(0xFF);
  const __m128i full = Splat(255);
  int32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i sv = Load(s + i);
    const __m128i alpha = _mm_srli_epi32(sv, 24);
    const __m128i clear = _mm_cmpeq_epi32(alpha, _mm_setzero_si128());
    const int none = Mask(clear);
    if (none == 0xF) continue;
    const __m128i dv = Load(d + i);
    if (Mask(_mm_cmpeq_epi32(alpha, full)) == 0xF) {
      Store(d + i, CompositeOpaque(sv, dv, splitBytes));
      continue;
    }
    Store(d + i, Select(clear, dv, Composite4(sv, dv, split)));
  }
  if (AllSplit)
    FilteredScalar(d + i, s + i, n - i);
  else
    CompositeScalar(d + i, s + i, n - i);
}

void TintedSimd(uint32_t* d, const uint32_t* s, int32_t n, const Color& tint) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i tintAlpha = Splat(uint32_t(tint.mAlpha));
  const __m128i channels =
      _mm_set_epi16(0, int16_t(tint.mRed), int16_t(tint.mGreen), int16_t(tint.mBlue), 0,
                    int16_t(tint.mRed), int16_t(tint.mGreen), int16_t(tint.mBlue));
  const __m128i split = BlueHalves();
  int32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i sv = Load(s + i);
    const __m128i a = Div255(_mm_mullo_epi16(_mm_srli_epi32(sv, 24), tintAlpha));
    const __m128i clear = _mm_cmpeq_epi32(a, zero);
    if (Mask(clear) == 0xF) continue;
    const __m128i dv = Load(d + i);
    __m128i outA, l;
    Weights(a, _mm_srli_epi32(dv, 24), outA, l);
    // (s x c x l) >> 8 as the high half of (s x c) x (l << 8); the red and
    // green of the reference fold to (that + d x k) >> 8, blue adds halves.
    const auto terms = [&](bool high, __m128i w) {
      const __m128i sc = _mm_mullo_epi16(
          high ? _mm_unpackhi_epi8(sv, zero) : _mm_unpacklo_epi8(sv, zero), channels);
      return _mm_mulhi_epu16(sc, _mm_slli_epi16(w, 8));
    };
    Store(d + i, Select(clear, dv, Mix(dv, l, outA, split, terms)));
  }
  TintedScalar(d + i, s + i, n - i, tint);
}

void FillSimd(uint32_t* d, uint32_t value, int32_t n) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i sv = Splat(value);
  const __m128i split = BlueHalves();
  // Onto opaque pixels the fill weighs its own alpha everywhere: its terms
  // are the same for every pixel.
  const uint32_t a = value >> 24;
  const __m128i terms = _mm_mullo_epi16(_mm_unpacklo_epi8(sv, zero), _mm_set1_epi16(int16_t(a)));
  const __m128i keep = _mm_set1_epi16(int16_t(256 - a));
  const __m128i opaque = Splat(0xFF000000u);
  int32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i dv = Load(d + i);
    if (Mask(_mm_cmpeq_epi32(_mm_srli_epi32(dv, 24), Splat(255))) == 0xF) {
      const __m128i low = Sum(terms, _mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), keep), split);
      const __m128i high = Sum(terms, _mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), keep), split);
      Store(d + i, _mm_or_si128(_mm_packus_epi16(low, high), opaque));
    } else {
      Store(d + i, Composite4(sv, dv, split));
    }
  }
  FillScalar(d + i, value, n - i);
}

void BlendRunSimd(uint32_t* d, const uint32_t* s, int32_t n) {
  const __m128i split = BlueHalves();
  int32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i sv = Load(s + i);
    Store(d + i, Mix(Load(d + i), _mm_srli_epi32(sv, 24), Splat(255), split, PlainTerms(sv)));
  }
  BlendRunScalar(d + i, s + i, n - i);
}

template <bool White, bool UseAlpha>
void AdditiveSimd(uint32_t* d, const uint32_t* s, int32_t n, const Additive& add) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i rgb = Splat(0x00FFFFFF);
  const __m128i channels = _mm_set_epi16(0, int16_t(add.cR), int16_t(add.cG), int16_t(add.cB), 0,
                                         int16_t(add.cR), int16_t(add.cG), int16_t(add.cB));
  const __m128i blue = BlueLanes();
  // The amounts added to two pixels' channels (16-bit lanes).
  const auto amounts = [&](__m128i s16) {
    // Each pixel's alpha in its four channel lanes.
    const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3)),
                                              _MM_SHUFFLE(3, 3, 3, 3));
    if (White) return _mm_srli_epi16(_mm_mullo_epi16(s16, alpha), 8);
    const __m128i sc = _mm_mullo_epi16(s16, channels);
    if (!UseAlpha) return _mm_srli_epi16(sc, 8);
    // Red and green: (s x c x sA) >> 16; blue: (((s x c) >> 8) x sA) >> 8.
    return Select(blue, _mm_srli_epi16(_mm_mullo_epi16(_mm_srli_epi16(sc, 8), alpha), 8),
                  _mm_mulhi_epu16(sc, alpha));
  };
  int32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i sv = Load(s + i);
    __m128i added;
    if (White && !UseAlpha) {
      added = sv;
    } else if (White) {
      const __m128i alpha = _mm_srli_epi32(sv, 24);
      if (Mask(_mm_cmpeq_epi32(alpha, zero)) == 0xF) continue;
      if (Mask(_mm_cmpeq_epi32(alpha, Splat(255))) == 0xF) {
        // (c x 255) >> 8 is c less one where c > 0.
        added = _mm_sub_epi8(sv, _mm_andnot_si128(_mm_cmpeq_epi8(sv, zero), _mm_set1_epi8(1)));
      } else {
        added = _mm_packus_epi16(amounts(_mm_unpacklo_epi8(sv, zero)),
                                 amounts(_mm_unpackhi_epi8(sv, zero)));
      }
    } else {
      added = _mm_packus_epi16(amounts(_mm_unpacklo_epi8(sv, zero)),
                               amounts(_mm_unpackhi_epi8(sv, zero)));
    }
    // The saturation table's min(sum, 255) is the saturating byte add.
    Store(d + i, _mm_adds_epu8(Load(d + i), _mm_and_si128(added, rgb)));
  }
  AdditiveScalar(d + i, s + i, n - i, add);
}

#endif

} // namespace

const uint32_t* RowOf(const PaletteSource& source, size_t offset, int32_t n) {
  thread_local std::vector<uint32_t> row;
  if (row.size() < size_t(n)) row.resize(size_t(n));
  for (int32_t i = 0; i < n; ++i) row[size_t(i)] = source[offset + size_t(i)];
  return row.data();
}

bool HasSimdRows() { return KIT_SIMD_ROWS != 0; }
bool SimdRows() { return KIT_SIMD_ROWS != 0 && gSimdRows.load(std::memory_order_relaxed); }
void SetSimdRows(bool on) { gSimdRows.store(on && KIT_SIMD_ROWS != 0, std::memory_order_relaxed); }

namespace {

// Runs row(d, s) on each of rows rows, the SSE2 form (simd) where it may run.
template <class Simd, class Scalar>
void EachRow(uint32_t* d, ptrdiff_t dStride, const uint32_t* s, ptrdiff_t sStride, int32_t n,
             int32_t rows, bool useSimd, Simd simd, Scalar scalar) {
  for (int32_t r = 0; r < rows; ++r, d += dStride, s += sStride) {
    if (useSimd && Apart(d, s, n))
      simd(d, s);
    else
      scalar(d, s);
  }
}

} // namespace

void CompositeRows(uint32_t* d, ptrdiff_t dStride, const uint32_t* s, ptrdiff_t sStride, int32_t n,
                   int32_t rows) {
  const auto scalar = [n](uint32_t* dr, const uint32_t* sr) { CompositeScalar(dr, sr, n); };
#if KIT_SIMD_ROWS
  EachRow(
      d, dStride, s, sStride, n, rows, SimdRows(),
      [n](uint32_t* dr, const uint32_t* sr) { CompositeSimd<false>(dr, sr, n); }, scalar);
#else
  EachRow(d, dStride, s, sStride, n, rows, false, scalar, scalar);
#endif
}

void CompositeRow(uint32_t* d, const uint32_t* s, int32_t n) { CompositeRows(d, 0, s, 0, n, 1); }

void CompositeTintedRows(uint32_t* d, ptrdiff_t dStride, const uint32_t* s, ptrdiff_t sStride,
                         int32_t n, int32_t rows, const Color& tint) {
  const auto scalar = [n, &tint](uint32_t* dr, const uint32_t* sr) {
    TintedScalar(dr, sr, n, tint);
  };
#if KIT_SIMD_ROWS
  EachRow(
      d, dStride, s, sStride, n, rows, SimdRows() && TintInBytes(tint),
      [n, &tint](uint32_t* dr, const uint32_t* sr) { TintedSimd(dr, sr, n, tint); }, scalar);
#else
  EachRow(d, dStride, s, sStride, n, rows, false, scalar, scalar);
#endif
}

void CompositeTintedRow(uint32_t* d, const uint32_t* s, int32_t n, const Color& tint) {
  CompositeTintedRows(d, 0, s, 0, n, 1, tint);
}

void CompositeFillRow(uint32_t* d, uint32_t value, int32_t n) {
#if KIT_SIMD_ROWS
  if (gSimdRows.load(std::memory_order_relaxed)) return FillSimd(d, value, n);
#endif
  FillScalar(d, value, n);
}

void BlendRunRow(uint32_t* d, const uint32_t* s, int32_t n) {
#if KIT_SIMD_ROWS
  if (Simd(d, s, n)) return BlendRunSimd(d, s, n);
#endif
  BlendRunScalar(d, s, n);
}

void AdditiveRows(uint32_t* d, ptrdiff_t dStride, const uint32_t* s, ptrdiff_t sStride, int32_t n,
                  int32_t rows, bool useAlpha, const Color& tint, const uint8_t* sat) {
  const Additive add = MakeAdditive(useAlpha, tint, sat);
  const auto scalar = [n, &add](uint32_t* dr, const uint32_t* sr) {
    AdditiveScalar(dr, sr, n, add);
  };
#if KIT_SIMD_ROWS
  const bool simd = SimdRows() && TintInBytes(tint);
  const auto run = [&](auto kernel) {
    EachRow(
        d, dStride, s, sStride, n, rows, simd,
        [&](uint32_t* dr, const uint32_t* sr) { kernel(dr, sr, n, add); }, scalar);
  };
  if (add.white && add.useAlpha)
    run(AdditiveSimd<true, true>);
  else if (add.white)
    run(AdditiveSimd<true, false>);
  else if (add.useAlpha)
    run(AdditiveSimd<false, true>);
  else
    run(AdditiveSimd<false, false>);
#else
  EachRow(d, dStride, s, sStride, n, rows, false, scalar, scalar);
#endif
}

void AdditiveRow(uint32_t* d, const uint32_t* s, int32_t n, bool useAlpha, const Color& tint,
                 const uint8_t* sat) {
  AdditiveRows(d, 0, s, 0, n, 1, useAlpha, tint, sat);
}

void FilteredComposeRow(uint32_t* d, const uint32_t* s, int32_t n) {
#if KIT_SIMD_ROWS
  if (Simd(d, s, n)) return CompositeSimd<true>(d, s, n);
#endif
  FilteredScalar(d, s, n);
}

} // namespace software
} // namespace Kit
