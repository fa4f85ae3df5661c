#include "platform/d3d/Raster.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <type_traits>

// GORVATH_SCALAR_SPANS builds what a processor without SSE2 gets.
#if defined(__SSE2__) && !defined(GORVATH_SCALAR_SPANS)
#define VECTOR_SPANS 1
#include <emmintrin.h>
#else
#define VECTOR_SPANS 0
#endif

namespace platform::d3d {

namespace {

std::atomic<bool> vector_spans_on{true};

// The one rounding rule: a colour channel made of 8-bit products is their
// sum / 255 rounded to the nearest integer, saturated at 255. So texture ×
// diffuse is a × b / 255 rounded, and a blend is (src × src factor + dst ×
// dst factor) / 255 rounded, each channel once.
inline int div255(int x) {
  const int t = x + 128;
  return (t + (t >> 8)) >> 8; // exact for 0 <= x <= 255 × 255
}
inline int mul8(int a, int b) { return div255(a * b); }

inline int clamp8(std::int64_t v) { return int(std::clamp<std::int64_t>(v >> 16, 0, 255)); }

// One colour channel of a target: read by bit replication, written by
// truncation.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  int bits = 0;

  static Channel of(std::uint32_t m) {
    Channel c;
    c.mask = m;
    if (!m) return c;
    while (!(m & 1)) {
      m >>= 1;
      ++c.shift;
    }
    while (m & 1) {
      m >>= 1;
      ++c.bits;
    }
    return c;
  }
  int read(std::uint32_t p) const {
    const int v = int((p & mask) >> shift);
    return (v << (8 - bits)) | (v >> (2 * bits - 8));
  }
  std::uint32_t write(int v8) const { return (std::uint32_t(v8) >> (8 - bits)) << shift; }
};

struct Span;
using SpanFn = void (*)(Span&);

struct Span {
  std::uint8_t* row = nullptr;
  int x = 0;
  int count = 0;
  // Texel coordinates and colour channels, × 65536.
  std::int64_t u = 0, v = 0, du = 0, dv = 0;
  std::int64_t a = 0, r = 0, g = 0, b = 0;
  std::int64_t da = 0, dr = 0, dg = 0, db = 0;
  const Texels* tex = nullptr;
  // Generic blend: factor = k + s × alpha.
  int src_k = 255, src_s = 0, dst_k = 0, dst_s = 0;
  Channel cr, cg, cb;
  // The plain loop for the same state, for what a vector loop leaves.
  SpanFn rest = nullptr;
};

// --- targets ---------------------------------------------------------------

struct DstXrgb {
  using Pixel = std::uint32_t;
  static void read(const Span&, Pixel p, int& r, int& g, int& b) {
    r = int((p >> 16) & 0xFF);
    g = int((p >> 8) & 0xFF);
    b = int(p & 0xFF);
  }
  static Pixel write(const Span&, int r, int g, int b) {
    return Pixel((r << 16) | (g << 8) | b);
  }
};

struct Dst565 {
  using Pixel = std::uint16_t;
  static void read(const Span&, Pixel p, int& r, int& g, int& b) {
    const int r5 = p >> 11, g6 = (p >> 5) & 0x3F, b5 = p & 0x1F;
    r = r5 << 3 | r5 >> 2;
    g = g6 << 2 | g6 >> 4;
    b = b5 << 3 | b5 >> 2;
  }
  static Pixel write(const Span&, int r, int g, int b) {
    return Pixel((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
  }
};

template <class P>
struct DstMasked {
  using Pixel = P;
  static void read(const Span& s, Pixel p, int& r, int& g, int& b) {
    r = s.cr.read(p);
    g = s.cg.read(p);
    b = s.cb.read(p);
  }
  static Pixel write(const Span& s, int r, int g, int b) {
    return Pixel(s.cr.write(r) | s.cg.write(g) | s.cb.write(b));
  }
};

// --- texture fetch ---------------------------------------------------------

struct SrcNone {
  static std::uint32_t fetch(const Span&) { return 0xFFFFFFFFu; }
  static void step(Span&) {}
};

inline int clamp_index(std::int64_t fixed, int size) {
  return int(std::clamp<std::int64_t>(fixed >> 16, 0, size - 1));
}

struct SrcPoint {
  static std::uint32_t fetch(const Span& s) {
    const Texels& t = *s.tex;
    return t.argb[std::ptrdiff_t(clamp_index(s.v, t.height)) * t.stride +
                  clamp_index(s.u, t.width)];
  }
  static void step(Span& s) {
    s.u += s.du;
    s.v += s.dv;
  }
};

inline std::uint32_t lerp_argb(std::uint32_t p, std::uint32_t q, int f) {
  const std::uint32_t rb = (((p & 0x00FF00FFu) * std::uint32_t(256 - f) +
                             (q & 0x00FF00FFu) * std::uint32_t(f)) >> 8) & 0x00FF00FFu;
  const std::uint32_t ag = ((((p >> 8) & 0x00FF00FFu) * std::uint32_t(256 - f) +
                             ((q >> 8) & 0x00FF00FFu) * std::uint32_t(f))) & 0xFF00FF00u;
  return rb | ag;
}

struct SrcLinear {
  // The 2 × 2 texels around the sample point, half a texel up and left of
  // it; clamped at the edges.
  static std::uint32_t fetch(const Span& s) {
    const Texels& t = *s.tex;
    const std::int64_t u = s.u - 32768, v = s.v - 32768;
    const int fx = int((u >> 8) & 0xFF), fy = int((v >> 8) & 0xFF);
    const int x0 = clamp_index(u, t.width), x1 = clamp_index(u + 65536, t.width);
    const int y0 = clamp_index(v, t.height), y1 = clamp_index(v + 65536, t.height);
    const std::uint32_t* r0 = t.argb + std::ptrdiff_t(y0) * t.stride;
    const std::uint32_t* r1 = t.argb + std::ptrdiff_t(y1) * t.stride;
    return lerp_argb(lerp_argb(r0[x0], r0[x1], fx), lerp_argb(r1[x0], r1[x1], fx), fy);
  }
  static void step(Span& s) { SrcPoint::step(s); }
};

// The same samples for spans whose every sample lies inside the texture
// (checked once per span): no clamping, 32-bit steps.
struct SrcPointInside {
  static std::uint32_t fetch(const Span& s) {
    const Texels& t = *s.tex;
    return t.argb[std::ptrdiff_t(std::int32_t(s.v) >> 16) * t.stride + (std::int32_t(s.u) >> 16)];
  }
  static void step(Span& s) { SrcPoint::step(s); }
};

struct SrcLinearInside {
  static std::uint32_t fetch(const Span& s) {
    const Texels& t = *s.tex;
    const std::int32_t u = std::int32_t(s.u) - 32768, v = std::int32_t(s.v) - 32768;
    const int fx = (u >> 8) & 0xFF, fy = (v >> 8) & 0xFF;
    const std::uint32_t* r0 = t.argb + std::ptrdiff_t(v >> 16) * t.stride + (u >> 16);
    const std::uint32_t* r1 = fy ? r0 + t.stride : r0;
    const int dx = fx ? 1 : 0;
    return lerp_argb(lerp_argb(r0[0], r0[dx], fx), lerp_argb(r1[0], r1[dx], fx), fy);
  }
  static void step(Span& s) { SrcPoint::step(s); }
};

// --- stage 0: texture × diffuse ----------------------------------------------

// The diffuse colour is white and opaque: the texel as it is.
struct ShadeWhite {
  static void apply(const Span&, std::uint32_t t, int& a, int& r, int& g, int& b) {
    a = int(t >> 24);
    r = int((t >> 16) & 0xFF);
    g = int((t >> 8) & 0xFF);
    b = int(t & 0xFF);
  }
  static void step(Span&) {}
};

// One diffuse colour over the primitive (its alpha already 255 when the
// alpha comes from the texture alone).
struct ShadeFlat {
  static void apply(const Span& s, std::uint32_t t, int& a, int& r, int& g, int& b) {
    a = mul8(int(t >> 24), int(s.a >> 16));
    r = mul8(int((t >> 16) & 0xFF), int(s.r >> 16));
    g = mul8(int((t >> 8) & 0xFF), int(s.g >> 16));
    b = mul8(int(t & 0xFF), int(s.b >> 16));
  }
  static void step(Span&) {}
};

struct ShadeGouraud {
  static void apply(const Span& s, std::uint32_t t, int& a, int& r, int& g, int& b) {
    a = mul8(int(t >> 24), clamp8(s.a));
    r = mul8(int((t >> 16) & 0xFF), clamp8(s.r));
    g = mul8(int((t >> 8) & 0xFF), clamp8(s.g));
    b = mul8(int(t & 0xFF), clamp8(s.b));
  }
  static void step(Span& s) {
    s.a += s.da;
    s.r += s.dr;
    s.g += s.dg;
    s.b += s.db;
  }
};

// --- blending ----------------------------------------------------------------

struct BlendReplace {
  template <class Dst>
  static void put(const Span& s, typename Dst::Pixel& p, int, int r, int g, int b) {
    p = Dst::write(s, r, g, b);
  }
};

// SRCALPHA, INVSRCALPHA: opaque texels are written, clear ones skipped.
struct BlendAlpha {
  template <class Dst>
  static void put(const Span& s, typename Dst::Pixel& p, int a, int r, int g, int b) {
    if (a == 255) {
      p = Dst::write(s, r, g, b);
    } else if (a != 0) {
      int dr, dg, db;
      Dst::read(s, p, dr, dg, db);
      const int k = 255 - a;
      p = Dst::write(s, div255(r * a + dr * k), div255(g * a + dg * k), div255(b * a + db * k));
    }
  }
};

// Any pair of ZERO, ONE, SRCALPHA, INVSRCALPHA; sums saturate.
struct BlendGeneric {
  template <class Dst>
  static void put(const Span& s, typename Dst::Pixel& p, int a, int r, int g, int b) {
    int dr, dg, db;
    Dst::read(s, p, dr, dg, db);
    const int fs = s.src_k + s.src_s * a, fd = s.dst_k + s.dst_s * a;
    // Factor sums reach 510, past div255's range.
    p = Dst::write(s, std::min(255, (r * fs + dr * fd + 127) / 255),
                   std::min(255, (g * fs + dg * fd + 127) / 255),
                   std::min(255, (b * fs + db * fd + 127) / 255));
  }
};

// s × a + d × (255 − a), / 255 rounded, on the two channels at bits 0-7
// and 16-23 at once (div255 in each 16-bit lane).
inline std::uint32_t mix_pair(std::uint32_t s, std::uint32_t d, std::uint32_t a) {
  const std::uint32_t t = s * a + d * (255 - a) + 0x00800080u;
  return ((t + ((t >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

// XRGB targets with the texel as it is (white diffuse): whole pixels at a
// time, SRCALPHA / INVSRCALPHA or no blending.
template <class Src, bool Blend>
void span_xrgb_white(Span& s) {
  auto* p = reinterpret_cast<std::uint32_t*>(s.row) + s.x;
  for (int i = 0; i < s.count; ++i) {
    const std::uint32_t t = Src::fetch(s);
    Src::step(s);
    const std::uint32_t a = t >> 24;
    if (!Blend || a == 255) {
      p[i] = t & 0x00FFFFFFu;
    } else if (a != 0) {
      const std::uint32_t d = p[i];
      p[i] = mix_pair(t & 0x00FF00FFu, d & 0x00FF00FFu, a) |
             (mix_pair((t >> 8) & 0xFFu, (d >> 8) & 0xFFu, a) << 8);
    }
  }
}

inline void put_xrgb(std::uint32_t& p, std::uint32_t t) {
  const std::uint32_t a = t >> 24;
  if (a == 255) {
    p = t & 0x00FFFFFFu;
  } else if (a != 0) {
    const std::uint32_t d = p;
    p = mix_pair(t & 0x00FF00FFu, d & 0x00FF00FFu, a) |
        (mix_pair((t >> 8) & 0xFFu, (d >> 8) & 0xFFu, a) << 8);
  }
}

// The same into RGB565: the target read by bit replication, written by
// truncation.
inline void put_565(std::uint16_t& p, std::uint32_t t) {
  const std::uint32_t a = t >> 24;
  if (a == 255) {
    p = std::uint16_t(((t >> 8) & 0xF800u) | ((t >> 5) & 0x07E0u) | ((t >> 3) & 0x001Fu));
  } else if (a != 0) {
    const std::uint32_t d = p;
    const std::uint32_t r5 = d >> 11, g6 = (d >> 5) & 0x3F, b5 = d & 0x1F;
    const std::uint32_t rb = ((r5 << 3 | r5 >> 2) << 16) | (b5 << 3 | b5 >> 2);
    const std::uint32_t g = g6 << 2 | g6 >> 4;
    const std::uint32_t mixed_rb = mix_pair(t & 0x00FF00FFu, rb, a);
    const std::uint32_t mixed_g = mix_pair((t >> 8) & 0xFFu, g, a);
    p = std::uint16_t(((mixed_rb >> 8) & 0xF800u) | ((mixed_g << 3) & 0x07E0u) |
                      ((mixed_rb >> 3) & 0x001Fu));
  }
}

template <bool Blend>
void span_565_white_point(Span& s) {
  std::uint16_t* p = reinterpret_cast<std::uint16_t*>(s.row) + s.x;
  std::uint16_t* const end = p + s.count;
  const std::uint32_t* argb = s.tex->argb;
  const std::ptrdiff_t width = s.tex->stride;
  std::int32_t u = std::int32_t(s.u), v = std::int32_t(s.v);
  const std::int32_t du = std::int32_t(s.du), dv = std::int32_t(s.dv);
  for (; p != end; ++p, u += du, v += dv) {
    std::uint32_t t = argb[std::ptrdiff_t(v >> 16) * width + (u >> 16)];
    if (!Blend) t |= 0xFF000000u;
    put_565(*p, t);
  }
}

// The point-sampled case of span_xrgb_white for spans inside the texture,
// with the stepping kept in registers; a span along one texel row reads
// from that row alone.
template <bool Blend>
void span_xrgb_white_point(Span& s) {
  std::uint32_t* p = reinterpret_cast<std::uint32_t*>(s.row) + s.x;
  std::uint32_t* const end = p + s.count;
  const std::uint32_t* argb = s.tex->argb;
  const std::ptrdiff_t width = s.tex->stride;
  std::int32_t u = std::int32_t(s.u), v = std::int32_t(s.v);
  const std::int32_t du = std::int32_t(s.du), dv = std::int32_t(s.dv);
  if (dv == 0) {
    const std::uint32_t* row = argb + std::ptrdiff_t(v >> 16) * width;
    for (; p != end; ++p, u += du) {
      const std::uint32_t t = row[u >> 16];
      if (Blend)
        put_xrgb(*p, t);
      else
        *p = t & 0x00FFFFFFu;
    }
    return;
  }
  for (; p != end; ++p, u += du, v += dv) {
    const std::uint32_t t = argb[std::ptrdiff_t(v >> 16) * width + (u >> 16)];
    if (Blend)
      put_xrgb(*p, t);
    else
      *p = t & 0x00FFFFFFu;
  }
}

// --- vector spans ----------------------------------------------------------
//
// XRGB and RGB565 targets, four pixels at a time with SSE2 (the x86-64
// baseline). Every lane computes the integers of the plain loops above,
// which stay the reference and the path elsewhere; the last count % 4
// pixels of a span go through the plain loop for its state.

#if VECTOR_SPANS

namespace vec {

// The compiler's own measure leaves the per-pixel parts as calls.
#define VEC_INLINE __attribute__((always_inline)) inline

VEC_INLINE __m128i splat(std::uint32_t v) { return _mm_set1_epi32(int(v)); }

// div255 of each 16-bit lane: exact for 0 <= x <= 255 × 255.
VEC_INLINE __m128i div255(__m128i x) {
  const __m128i t = _mm_add_epi16(x, _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// Each pixel's alpha in the four 16-bit lanes of its channels.
VEC_INLINE __m128i alpha_lanes(__m128i px16) {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(px16, 0xFF), 0xFF);
}

// Two pixels' weights (32-bit lanes 0, 1 or 2, 3 of w) in the four 16-bit
// lanes of each pixel.
VEC_INLINE __m128i weights_lo(__m128i w) {
  const __m128i w16 = _mm_packs_epi32(w, w);
  return _mm_unpacklo_epi32(_mm_unpacklo_epi16(w16, w16), _mm_unpacklo_epi16(w16, w16));
}
VEC_INLINE __m128i weights_hi(__m128i w) {
  const __m128i w16 = _mm_packs_epi32(w, w);
  const __m128i pairs = _mm_unpacklo_epi16(w16, w16);
  return _mm_unpackhi_epi32(pairs, pairs);
}

// lerp_argb on 16-bit lanes: (p × (256 − f) + q × f) >> 8, which stays
// below 65536.
VEC_INLINE __m128i lerp16(__m128i p, __m128i q, __m128i f) {
  const __m128i g = _mm_sub_epi16(_mm_set1_epi16(256), f);
  return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(p, g), _mm_mullo_epi16(q, f)), 8);
}

// Point samples inside the texture. `Row`: the span runs along one texel
// row; `Run`: one texel per pixel as well, so four texels are one load.
// The whole texel of a 16.16 coordinate. Coordinates step as unsigned, so
// that steps past a span's end wrap instead of overflowing.
VEC_INLINE std::ptrdiff_t whole(std::uint32_t fixed) { return std::int32_t(fixed) >> 16; }

template <bool Row, bool Run>
struct FetchPoint {
  const std::uint32_t* argb;
  std::ptrdiff_t stride;
  std::uint32_t u, v, du, dv;
  VEC_INLINE explicit FetchPoint(const Span& s)
      : argb(s.tex->argb),
        stride(s.tex->stride),
        u(std::uint32_t(s.u)),
        v(std::uint32_t(s.v)),
        du(std::uint32_t(s.du)),
        dv(std::uint32_t(s.dv)) {
    if (Row) argb += whole(v) * stride;
  }
  VEC_INLINE __m128i next() {
    if (Run) {
      const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(argb + whole(u)));
      u += 4 * 65536;
      return t;
    }
    std::uint32_t t[4];
    for (int k = 0; k < 4; ++k) {
      t[k] = Row ? argb[whole(u)] : argb[whole(v) * stride + whole(u)];
      u += du;
      if (!Row) v += dv;
    }
    return _mm_setr_epi32(int(t[0]), int(t[1]), int(t[2]), int(t[3]));
  }
};

// Bilinear samples of a bordered texture, inside it: the 2 × 2 footprint
// is always there to read, and a zero weight leaves lerp16 exact. Each row
// of a footprint is one 8-byte load.
struct FetchLinear {
  const std::uint32_t* argb;
  std::ptrdiff_t stride;
  std::uint32_t u, v, du, dv;
  __m128i us, vs, step_u, step_v;
  VEC_INLINE explicit FetchLinear(const Span& s)
      : argb(s.tex->argb),
        stride(s.tex->stride),
        u(std::uint32_t(s.u) - 32768),
        v(std::uint32_t(s.v) - 32768),
        du(std::uint32_t(s.du)),
        dv(std::uint32_t(s.dv)) {
    us = _mm_setr_epi32(int(u), int(u + du), int(u + 2 * du), int(u + 3 * du));
    vs = _mm_setr_epi32(int(v), int(v + dv), int(v + 2 * dv), int(v + 3 * dv));
    step_u = _mm_set1_epi32(int(4 * du));
    step_v = _mm_set1_epi32(int(4 * dv));
  }
  VEC_INLINE __m128i next() {
    const std::uint32_t* r[4];
    for (int k = 0; k < 4; ++k) {
      r[k] = argb + whole(v) * stride + whole(u);
      u += du;
      v += dv;
    }
    const __m128i wx = _mm_and_si128(_mm_srli_epi32(us, 8), splat(0xFF));
    const __m128i wy = _mm_and_si128(_mm_srli_epi32(vs, 8), splat(0xFF));
    us = _mm_add_epi32(us, step_u);
    vs = _mm_add_epi32(vs, step_v);
    auto pair = [](const std::uint32_t* p) {
      return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    };
    // [left, right] of pixels 0, 1 and of 2, 3 into lefts and rights.
    auto split = [](__m128i p0, __m128i p1, __m128i p2, __m128i p3, __m128i* left, __m128i* right) {
      const __m128 a = _mm_castsi128_ps(_mm_unpacklo_epi64(p0, p1));
      const __m128 b = _mm_castsi128_ps(_mm_unpacklo_epi64(p2, p3));
      *left = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
      *right = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
    };
    __m128i a, b, c, d;
    split(pair(r[0]), pair(r[1]), pair(r[2]), pair(r[3]), &a, &b);
    split(pair(r[0] + stride), pair(r[1] + stride), pair(r[2] + stride), pair(r[3] + stride), &c,
          &d);
    const __m128i zero = _mm_setzero_si128();
    const __m128i wxl = weights_lo(wx), wxh = weights_hi(wx);
    const __m128i wyl = weights_lo(wy), wyh = weights_hi(wy);
    const __m128i lo =
        lerp16(lerp16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), wxl),
               lerp16(_mm_unpacklo_epi8(c, zero), _mm_unpacklo_epi8(d, zero), wxl), wyl);
    const __m128i hi =
        lerp16(lerp16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), wxh),
               lerp16(_mm_unpackhi_epi8(c, zero), _mm_unpackhi_epi8(d, zero), wxh), wyh);
    return _mm_packus_epi16(lo, hi);
  }
};

// The texel as it is.
struct TintWhite {
  VEC_INLINE explicit TintWhite(const Span&) {}
  VEC_INLINE __m128i apply(__m128i t) const { return t; }
};

// × one diffuse colour, mul8 on each channel.
struct TintFlat {
  __m128i factor;
  VEC_INLINE explicit TintFlat(const Span& s)
      : factor(_mm_setr_epi16(short(s.b >> 16), short(s.g >> 16), short(s.r >> 16),
                              short(s.a >> 16), short(s.b >> 16), short(s.g >> 16),
                              short(s.r >> 16), short(s.a >> 16))) {}
  VEC_INLINE __m128i apply(__m128i t) const {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = div255(_mm_mullo_epi16(_mm_unpacklo_epi8(t, zero), factor));
    const __m128i hi = div255(_mm_mullo_epi16(_mm_unpackhi_epi8(t, zero), factor));
    return _mm_packus_epi16(lo, hi);
  }
};

VEC_INLINE __m128i load4(const std::uint32_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
VEC_INLINE void store4(std::uint32_t* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// c × a + d × (255 − a), / 255 rounded, per channel of four pixels; the
// alpha byte is left to the caller.
VEC_INLINE __m128i mix(__m128i c, __m128i d) {
  const __m128i zero = _mm_setzero_si128();
  auto half = [](__m128i s16, __m128i d16) {
    const __m128i a = alpha_lanes(s16);
    const __m128i k = _mm_sub_epi16(_mm_set1_epi16(255), a);
    return div255(_mm_add_epi16(_mm_mullo_epi16(s16, a), _mm_mullo_epi16(d16, k)));
  };
  return _mm_packus_epi16(half(_mm_unpacklo_epi8(c, zero), _mm_unpacklo_epi8(d, zero)),
                          half(_mm_unpackhi_epi8(c, zero), _mm_unpackhi_epi8(d, zero)));
}

// (c × a + 127) / 255 per channel: what SRCALPHA, ONE adds.
VEC_INLINE __m128i add_share(__m128i c) {
  const __m128i zero = _mm_setzero_si128();
  auto half = [](__m128i c16) {
    const __m128i y = _mm_add_epi16(_mm_mullo_epi16(c16, alpha_lanes(c16)), _mm_set1_epi16(127));
    // y / 255 for y < 65536.
    return _mm_srli_epi16(_mm_mulhi_epu16(y, _mm_set1_epi16(short(0x8081))), 7);
  };
  return _mm_packus_epi16(half(_mm_unpacklo_epi8(c, zero)), half(_mm_unpackhi_epi8(c, zero)));
}

VEC_INLINE int lanes(__m128i mask) { return _mm_movemask_ps(_mm_castsi128_ps(mask)); }

// The pixels of a target layout: four loaded as 0x00RRGGBB, four stored
// from that.
struct Xrgb {
  using Pixel = std::uint32_t;
  VEC_INLINE static __m128i load(const Pixel* p) { return load4(p); }
  VEC_INLINE static void store(Pixel* p, __m128i c) {
    store4(p, _mm_and_si128(c, splat(0x00FFFFFFu)));
  }
  // Clear lanes keep the pixel as it was, its top byte too.
  VEC_INLINE static void store(Pixel* p, __m128i c, __m128i keep) {
    const __m128i d = load4(p);
    store4(p, _mm_or_si128(_mm_and_si128(keep, d),
                           _mm_andnot_si128(keep, _mm_and_si128(c, splat(0x00FFFFFFu)))));
  }
};

// RGB565: read by bit replication, written by truncation.
struct Rgb565 {
  using Pixel = std::uint16_t;
  VEC_INLINE static __m128i raw(const Pixel* p) {
    return _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                              _mm_setzero_si128());
  }
  VEC_INLINE static __m128i load(const Pixel* p) {
    const __m128i d = raw(p);
    const __m128i r5 = _mm_srli_epi32(d, 11);
    const __m128i g6 = _mm_and_si128(_mm_srli_epi32(d, 5), splat(0x3F));
    const __m128i b5 = _mm_and_si128(d, splat(0x1F));
    const __m128i r = _mm_or_si128(_mm_slli_epi32(r5, 3), _mm_srli_epi32(r5, 2));
    const __m128i g = _mm_or_si128(_mm_slli_epi32(g6, 2), _mm_srli_epi32(g6, 4));
    const __m128i b = _mm_or_si128(_mm_slli_epi32(b5, 3), _mm_srli_epi32(b5, 2));
    return _mm_or_si128(_mm_or_si128(_mm_slli_epi32(r, 16), _mm_slli_epi32(g, 8)), b);
  }
  VEC_INLINE static __m128i pack(__m128i c) {
    const __m128i v = _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_srli_epi32(c, 8), splat(0xF800)),
                                                _mm_and_si128(_mm_srli_epi32(c, 5), splat(0x07E0))),
                                   _mm_and_si128(_mm_srli_epi32(c, 3), splat(0x001F)));
    // Sign-extended, so that the signed pack keeps all 16 bits.
    const __m128i wide = _mm_srai_epi32(_mm_slli_epi32(v, 16), 16);
    return _mm_packs_epi32(wide, wide);
  }
  VEC_INLINE static void store(Pixel* p, __m128i c) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), pack(c));
  }
  // A clear lane's mix is the pixel read, and truncation gives back the
  // bits that replication widened: nothing to keep apart.
  VEC_INLINE static void store(Pixel* p, __m128i c, __m128i) { store(p, c); }
};

// ONE, ZERO: the colour.
template <class Dst>
struct PutReplace {
  using Pixel = typename Dst::Pixel;
  VEC_INLINE static void put(Pixel* p, __m128i c) { Dst::store(p, c); }
};

// SRCALPHA, INVSRCALPHA: four opaque lanes are stored, four clear ones
// skipped; a clear lane keeps its pixel whole.
template <class Dst>
struct PutAlpha {
  using Pixel = typename Dst::Pixel;
  VEC_INLINE static void put(Pixel* p, __m128i c) {
    const __m128i alpha = _mm_srli_epi32(c, 24);
    if (lanes(_mm_cmpeq_epi32(alpha, splat(255))) == 0xF) {
      Dst::store(p, c);
      return;
    }
    const __m128i clear = _mm_cmpeq_epi32(alpha, _mm_setzero_si128());
    if (lanes(clear) == 0xF) return;
    Dst::store(p, mix(c, Dst::load(p)), clear);
  }
};

// SRCALPHA, ONE: d + (c × a + 127) / 255, saturated; every pixel written.
template <class Dst>
struct PutAddAlpha {
  using Pixel = typename Dst::Pixel;
  VEC_INLINE static void put(Pixel* p, __m128i c) {
    Dst::store(p, _mm_adds_epu8(Dst::load(p), add_share(c)));
  }
};

// ONE, ONE: d + c, saturated.
template <class Dst>
struct PutAdd {
  using Pixel = typename Dst::Pixel;
  VEC_INLINE static void put(Pixel* p, __m128i c) { Dst::store(p, _mm_adds_epu8(Dst::load(p), c)); }
};

template <class Fetch, class Tint, class Put>
void span_vector(Span& s) {
  auto* p = reinterpret_cast<typename Put::Pixel*>(s.row) + s.x;
  const int whole = s.count & ~3;
  Fetch fetch(s);
  const Tint tint(s);
  for (int i = 0; i < whole; i += 4) Put::put(p + i, tint.apply(fetch.next()));
  if (whole == s.count) return;
  // The caller sets every field a span loop changes before each span.
  s.x += whole;
  s.count -= whole;
  s.u += s.du * whole;
  s.v += s.dv * whole;
  s.rest(s);
}

// Point samples: the loop for the span's direction through the texture.
template <class Tint, class Put>
void span_vector_point(Span& s) {
  if (s.dv != 0)
    span_vector<FetchPoint<false, false>, Tint, Put>(s);
  else if (s.du == 65536)
    span_vector<FetchPoint<true, true>, Tint, Put>(s);
  else
    span_vector<FetchPoint<true, false>, Tint, Put>(s);
}

enum class PutKind { replace, alpha, add_alpha, add };

template <class Tint, class Put>
SpanFn pick(bool linear) {
  return linear ? &span_vector<FetchLinear, Tint, Put> : &span_vector_point<Tint, Put>;
}

template <class Tint, class Dst>
SpanFn pick(bool linear, PutKind put) {
  switch (put) {
    case PutKind::replace:
      return pick<Tint, PutReplace<Dst>>(linear);
    case PutKind::alpha:
      return pick<Tint, PutAlpha<Dst>>(linear);
    case PutKind::add_alpha:
      return pick<Tint, PutAddAlpha<Dst>>(linear);
    default:
      return pick<Tint, PutAdd<Dst>>(linear);
  }
}

template <class Tint>
SpanFn pick(bool linear, PutKind put, bool rgb565) {
  return rgb565 ? pick<Tint, Rgb565>(linear, put) : pick<Tint, Xrgb>(linear, put);
}

#undef VEC_INLINE

} // namespace vec

#endif

template <class Dst, class Src, class Shade, class Blend>
void span(Span& s) {
  auto* p = reinterpret_cast<typename Dst::Pixel*>(s.row) + s.x;
  for (int i = 0; i < s.count; ++i) {
    int a, r, g, b;
    Shade::apply(s, Src::fetch(s), a, r, g, b);
    Blend::template put<Dst>(s, p[i], a, r, g, b);
    Src::step(s);
    Shade::step(s);
  }
}

enum class DstKind { xrgb, rgb565, masked16, masked32 };
enum class SrcKind { none, point, point_inside, linear, linear_inside };
enum class ShadeKind { white, flat, gouraud };
enum class BlendKind { replace, alpha, generic };

template <class D, class S, class Sh>
SpanFn pick(BlendKind b) {
  if constexpr (std::is_same_v<D, DstXrgb> && std::is_same_v<Sh, ShadeWhite> &&
                std::is_same_v<S, SrcPointInside>) {
    if (b == BlendKind::replace) return &span_xrgb_white_point<false>;
    if (b == BlendKind::alpha) return &span_xrgb_white_point<true>;
  }
  if constexpr (std::is_same_v<D, Dst565> && std::is_same_v<Sh, ShadeWhite> &&
                std::is_same_v<S, SrcPointInside>) {
    if (b == BlendKind::replace) return &span_565_white_point<false>;
    if (b == BlendKind::alpha) return &span_565_white_point<true>;
  }
  if constexpr (std::is_same_v<D, DstXrgb> && std::is_same_v<Sh, ShadeWhite>) {
    if (b == BlendKind::replace) return &span_xrgb_white<S, false>;
    if (b == BlendKind::alpha) return &span_xrgb_white<S, true>;
  }
  switch (b) {
    case BlendKind::replace:
      return &span<D, S, Sh, BlendReplace>;
    case BlendKind::alpha:
      return &span<D, S, Sh, BlendAlpha>;
    default:
      return &span<D, S, Sh, BlendGeneric>;
  }
}

template <class D, class S>
SpanFn pick(ShadeKind sh, BlendKind b) {
  switch (sh) {
    case ShadeKind::white:
      return pick<D, S, ShadeWhite>(b);
    case ShadeKind::flat:
      return pick<D, S, ShadeFlat>(b);
    default:
      return pick<D, S, ShadeGouraud>(b);
  }
}

template <class D>
SpanFn pick(SrcKind s, ShadeKind sh, BlendKind b) {
  switch (s) {
    case SrcKind::none:
      return pick<D, SrcNone>(sh, b);
    case SrcKind::point:
      return pick<D, SrcPoint>(sh, b);
    case SrcKind::point_inside:
      return pick<D, SrcPointInside>(sh, b);
    case SrcKind::linear:
      return pick<D, SrcLinear>(sh, b);
    default:
      return pick<D, SrcLinearInside>(sh, b);
  }
}

SpanFn pick(DstKind d, SrcKind s, ShadeKind sh, BlendKind b) {
  switch (d) {
    case DstKind::xrgb:
      return pick<DstXrgb>(s, sh, b);
    case DstKind::rgb565:
      return pick<Dst565>(s, sh, b);
    case DstKind::masked16:
      return pick<DstMasked<std::uint16_t>>(s, sh, b);
    default:
      return pick<DstMasked<std::uint32_t>>(s, sh, b);
  }
}

void factor_terms(Factor f, int* k, int* s) {
  switch (f) {
    case Factor::zero:
      *k = 0, *s = 0;
      break;
    case Factor::one:
      *k = 255, *s = 0;
      break;
    case Factor::src_alpha:
      *k = 0, *s = 1;
      break;
    case Factor::inv_src_alpha:
      *k = 255, *s = -1;
      break;
  }
}

bool channel_ok(std::uint32_t mask) {
  const Channel c = Channel::of(mask);
  return c.bits >= 4 && c.bits <= 8 && (mask >> c.shift) == (1u << c.bits) - 1;
}

// Values far outside any texture or target, pulled in so that fixed point
// cannot overflow.
constexpr double k_fixed_limit = 1e12;

// Rounds half away from zero, as llround does, without the library call
// that dominated the set-up of short rows: the fraction left by truncation
// is exact.
inline std::int64_t fixed(double v) {
  const double x = std::clamp(v * 65536.0, -k_fixed_limit, k_fixed_limit);
  if (__builtin_expect(x != x, 0)) return std::llround(x);
  std::int64_t t = std::int64_t(x);
  const double f = x - double(t);
  if (f >= 0.5)
    ++t;
  else if (f <= -0.5)
    --t;
  return t;
}

struct Setup {
  SpanFn fn = nullptr;
  // For spans whose samples all lie inside the texture.
  SpanFn inside = nullptr;
  bool linear = false;
  Span base;
};

// Whether every sample of the span, with its filter's footprint, lies
// inside the texture.
// A bordered texture lets samples reach one texel further out on each side.
bool samples_inside(const Span& s, bool linear) {
  const std::int64_t w = std::int64_t(s.tex->width) << 16, h = std::int64_t(s.tex->height) << 16;
  const std::int64_t last_u = s.u + s.du * (s.count - 1), last_v = s.v + s.dv * (s.count - 1);
  const std::int64_t lo_u = std::min(s.u, last_u), hi_u = std::max(s.u, last_u);
  const std::int64_t lo_v = std::min(s.v, last_v), hi_v = std::max(s.v, last_v);
  const std::int64_t one = 65536, half = 32768;
  if (s.tex->bordered) {
    if (!linear) return lo_u >= -one && hi_u < w + one && lo_v >= -one && hi_v < h + one;
    return lo_u - half >= -one && hi_u - half < w && lo_v - half >= -one && hi_v - half < h;
  }
  if (!linear) return lo_u >= 0 && hi_u < w && lo_v >= 0 && hi_v < h;
  return lo_u - half >= 0 && hi_u + half < w && lo_v - half >= 0 && hi_v + half < h;
}

void run(const Setup& setup, Span& s) {
  if (setup.inside && samples_inside(s, setup.linear))
    setup.inside(s);
  else
    setup.fn(s);
}

// The span loop and the constant parts of a span for one primitive.
bool prepare(const RenderTarget& t, const Pipeline& p, bool flat, std::uint32_t flat_color,
             bool linear, Setup* out) {
  if (!drawable(t)) return false;
  DstKind dk = DstKind::masked32;
  if (t.bits_per_pixel == 16 && t.red == 0xF800 && t.green == 0x07E0 && t.blue == 0x001F)
    dk = DstKind::rgb565;
  else if (t.bits_per_pixel == 16)
    dk = DstKind::masked16;
  else if (t.red == 0xFF0000 && t.green == 0xFF00 && t.blue == 0xFF)
    dk = DstKind::xrgb;
  const SrcKind sk = !p.texture ? SrcKind::none : linear ? SrcKind::linear : SrcKind::point;
  const bool alpha_from_diffuse = p.alpha_modulate || !p.texture;
  ShadeKind shk = ShadeKind::gouraud;
  if (flat) {
    const std::uint32_t effective = alpha_from_diffuse ? flat_color : (flat_color | 0xFF000000u);
    shk = effective == 0xFFFFFFFFu ? ShadeKind::white : ShadeKind::flat;
  }
  BlendKind bk = BlendKind::generic;
  Factor src = p.blend ? p.src : Factor::one, dst = p.blend ? p.dst : Factor::zero;
  if (src == Factor::one && dst == Factor::zero)
    bk = BlendKind::replace;
  else if (src == Factor::src_alpha && dst == Factor::inv_src_alpha)
    bk = BlendKind::alpha;
  out->fn = pick(dk, sk, shk, bk);
  out->linear = sk == SrcKind::linear;
  Span& s = out->base;
  if (p.texture) {
    out->inside = pick(dk, sk == SrcKind::linear ? SrcKind::linear_inside : SrcKind::point_inside,
                       shk, bk);
#if VECTOR_SPANS
    // Bilinear vector loops read the whole footprint, which a border keeps
    // inside the texels.
    const bool fits = !out->linear || p.texture->bordered;
    const bool rgb565 = dk == DstKind::rgb565;
    if (vector_spans() && fits && (dk == DstKind::xrgb || rgb565) && shk != ShadeKind::gouraud) {
      int put = -1;
      if (bk == BlendKind::replace)
        put = int(vec::PutKind::replace);
      else if (bk == BlendKind::alpha)
        put = int(vec::PutKind::alpha);
      else if (src == Factor::src_alpha && dst == Factor::one)
        put = int(vec::PutKind::add_alpha);
      else if (src == Factor::one && dst == Factor::one)
        put = int(vec::PutKind::add);
      if (put >= 0) {
        s.rest = out->inside;
        const auto kind = vec::PutKind(put);
        out->inside = shk == ShadeKind::white
                          ? vec::pick<vec::TintWhite>(out->linear, kind, rgb565)
                          : vec::pick<vec::TintFlat>(out->linear, kind, rgb565);
      }
    }
#endif
  }
  s.tex = p.texture;
  factor_terms(src, &s.src_k, &s.src_s);
  factor_terms(dst, &s.dst_k, &s.dst_s);
  s.cr = Channel::of(t.red);
  s.cg = Channel::of(t.green);
  s.cb = Channel::of(t.blue);
  return true;
}

double channel(std::uint32_t c, int shift) { return double((c >> shift) & 0xFF); }

bool finite(const RasterVertex& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.u) && std::isfinite(v.v);
}

// x of the edge from p to q (p above q) on row y; the same two points give
// the same answer in every triangle that shares them.
double edge_x(const RasterVertex& p, const RasterVertex& q, double y) {
  return p.x + (y - p.y) * (q.x - p.x) / (q.y - p.y);
}

int first_at_or_after(double v, int lo, int hi) {
  if (v <= lo) return lo;
  if (v >= hi) return hi;
  // ceil, for a v strictly between two ints.
  const int c = int(v);
  return double(c) < v ? c + 1 : c;
}

} // namespace

void use_vector_spans(bool on) { vector_spans_on = on; }

bool vector_spans() { return VECTOR_SPANS && vector_spans_on; }

bool drawable(const RenderTarget& t) {
  if (!t.bits || t.width <= 0 || t.height <= 0) return false;
  if (t.bits_per_pixel != 16 && t.bits_per_pixel != 32) return false;
  return channel_ok(t.red) && channel_ok(t.green) && channel_ok(t.blue);
}

void fill_triangle(const RenderTarget& t, const Pipeline& p, const RasterVertex& a,
                   const RasterVertex& b, const RasterVertex& c) {
  if (!finite(a) || !finite(b) || !finite(c)) return;
  const int left = std::max(p.clip_left, 0), right = std::min(p.clip_right, t.width);
  const int top = std::max(p.clip_top, 0), bottom = std::min(p.clip_bottom, t.height);
  if (left >= right || top >= bottom) return;

  const double area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
  if (!(std::fabs(area) > 0) || !std::isfinite(area)) return;

  // Plane equations of the attributes: value = v0 + dx × (x − a.x) + dy × (y − a.y).
  const double tw = p.texture ? p.texture->width : 0, th = p.texture ? p.texture->height : 0;
  const double ex1 = b.x - a.x, ey1 = b.y - a.y, ex2 = c.x - a.x, ey2 = c.y - a.y;
  auto gradient = [&](double va, double vb, double vc, double* dx, double* dy) {
    const double d1 = vb - va, d2 = vc - va;
    *dx = (d1 * ey2 - d2 * ey1) / area;
    *dy = (d2 * ex1 - d1 * ex2) / area;
  };
  double dudx, dudy, dvdx, dvdy;
  gradient(a.u * tw, b.u * tw, c.u * tw, &dudx, &dudy);
  gradient(a.v * th, b.v * th, c.v * th, &dvdx, &dvdy);
  const bool flat = a.color == b.color && b.color == c.color;
  const bool alpha_from_diffuse = p.alpha_modulate || !p.texture;
  double grads[4][2] = {};
  const int shifts[4] = {24, 16, 8, 0};
  for (int k = 0; k < 4; ++k) {
    if (k == 0 && !alpha_from_diffuse) continue; // alpha stays 255
    gradient(channel(a.color, shifts[k]), channel(b.color, shifts[k]), channel(c.color, shifts[k]),
             &grads[k][0], &grads[k][1]);
  }
  // Texels per pixel decide minification.
  const double scale = std::max({std::fabs(dudx), std::fabs(dudy), std::fabs(dvdx), std::fabs(dvdy)});
  const bool linear = scale > 1.0 ? p.linear_min : p.linear_mag;

  Setup setup;
  if (!prepare(t, p, flat, a.color, linear, &setup)) return;
  {
    // What stays the same from row to row.
    Span& s = setup.base;
    if (p.texture) {
      s.du = fixed(dudx);
      s.dv = fixed(dvdx);
    }
    if (flat) {
      s.a = std::int64_t(alpha_from_diffuse ? (a.color >> 24) : 255) << 16;
      s.r = std::int64_t((a.color >> 16) & 0xFF) << 16;
      s.g = std::int64_t((a.color >> 8) & 0xFF) << 16;
      s.b = std::int64_t(a.color & 0xFF) << 16;
    } else {
      std::int64_t* steps[4] = {&s.da, &s.dr, &s.dg, &s.db};
      for (int k = alpha_from_diffuse ? 0 : 1; k < 4; ++k) *steps[k] = fixed(grads[k][0]);
    }
  }

  const RasterVertex* v[3] = {&a, &b, &c};
  std::sort(v, v + 3, [](const RasterVertex* l, const RasterVertex* r) {
    return l->y < r->y || (l->y == r->y && l->x < r->x);
  });
  const int y_first = first_at_or_after(v[0]->y, top, bottom);
  const int y_end = first_at_or_after(v[2]->y, top, bottom);
  for (int y = y_first; y < y_end; ++y) {
    const double yc = y;
    const double x_long = edge_x(*v[0], *v[2], yc);
    const double x_short = yc < v[1]->y ? edge_x(*v[0], *v[1], yc) : edge_x(*v[1], *v[2], yc);
    const int x0 = first_at_or_after(std::min(x_long, x_short), left, right);
    const int x1 = first_at_or_after(std::max(x_long, x_short), left, right);
    if (x0 >= x1) continue;
    // Span loops change only the place, the texel coordinates and the
    // colour, all set here again: one span serves every row.
    Span& s = setup.base;
    s.row = t.bits + std::ptrdiff_t(y) * t.pitch;
    s.x = x0;
    s.count = x1 - x0;
    const double ox = x0 - a.x, oy = yc - a.y;
    if (p.texture) {
      s.u = fixed(a.u * tw + dudx * ox + dudy * oy);
      s.v = fixed(a.v * th + dvdx * ox + dvdy * oy);
    }
    if (!flat) {
      std::int64_t* values[4] = {&s.a, &s.r, &s.g, &s.b};
      for (int k = 0; k < 4; ++k) {
        if (k == 0 && !alpha_from_diffuse) {
          s.a = 255 << 16;
          continue;
        }
        *values[k] = fixed(channel(a.color, shifts[k]) + grads[k][0] * ox + grads[k][1] * oy);
      }
    }
    run(setup, s);
  }
}

void draw_line(const RenderTarget& t, const Pipeline& p, const RasterVertex& a,
               const RasterVertex& b) {
  if (!finite(a) || !finite(b)) return;
  const int left = std::max(p.clip_left, 0), right = std::min(p.clip_right, t.width);
  const int top = std::max(p.clip_top, 0), bottom = std::min(p.clip_bottom, t.height);
  if (left >= right || top >= bottom) return;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const bool x_major = std::fabs(dx) >= std::fabs(dy);
  const double from = x_major ? a.x : a.y, to = x_major ? b.x : b.y;
  if (!(from != to)) return;
  const double length = to - from;
  // Round half up; the end's pixel is not lit.
  const double first = std::floor(from + 0.5), end = std::floor(to + 0.5);
  const double lo_bound = x_major ? left : top, hi_bound = (x_major ? right : bottom) - 1;
  const int dir = length > 0 ? 1 : -1;
  double c_begin = first, c_last = end - dir;
  if ((c_last - c_begin) * dir < 0) return;
  // Only the part of the line inside the clip box is walked.
  if (dir > 0) {
    c_begin = std::max(c_begin, lo_bound);
    c_last = std::min(c_last, hi_bound);
    if (c_begin > c_last) return;
  } else {
    c_begin = std::min(c_begin, hi_bound);
    c_last = std::max(c_last, lo_bound);
    if (c_begin < c_last) return;
  }

  const bool flat = a.color == b.color;
  const double tw = p.texture ? p.texture->width : 0, th = p.texture ? p.texture->height : 0;
  Setup setup;
  if (!prepare(t, p, flat, a.color, p.linear_mag, &setup)) return;
  const bool alpha_from_diffuse = p.alpha_modulate || !p.texture;
  const int count = int(std::fabs(c_last - c_begin)) + 1;
  for (int i = 0; i < count; ++i) {
    const double c = c_begin + double(i) * dir;
    const double f = std::clamp((c - from) / length, 0.0, 1.0);
    const double minor = x_major ? a.y + f * dy : a.x + f * dx;
    const double m = std::floor(minor + 0.5);
    const double px = x_major ? c : m, py = x_major ? m : c;
    if (px < left || px >= right || py < top || py >= bottom) continue;
    Span s = setup.base;
    s.row = t.bits + std::ptrdiff_t(py) * t.pitch;
    s.x = int(px);
    s.count = 1;
    if (p.texture) {
      s.u = fixed((a.u + f * (b.u - a.u)) * tw);
      s.v = fixed((a.v + f * (b.v - a.v)) * th);
    }
    const int shifts[4] = {24, 16, 8, 0};
    std::int64_t* values[4] = {&s.a, &s.r, &s.g, &s.b};
    for (int k = 0; k < 4; ++k) {
      const double va = channel(a.color, shifts[k]), vb = channel(b.color, shifts[k]);
      *values[k] = (k == 0 && !alpha_from_diffuse) ? (255 << 16) : fixed(va + f * (vb - va));
    }
    setup.fn(s);
  }
}

void fill_box(const RenderTarget& t, int left, int top, int right, int bottom,
              std::uint32_t argb) {
  if (!drawable(t)) return;
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, t.width);
  bottom = std::min(bottom, t.height);
  if (left >= right || top >= bottom) return;
  const Channel r = Channel::of(t.red), g = Channel::of(t.green), b = Channel::of(t.blue);
  const std::uint32_t pixel = r.write(int((argb >> 16) & 0xFF)) |
                              g.write(int((argb >> 8) & 0xFF)) | b.write(int(argb & 0xFF));
  for (int y = top; y < bottom; ++y) {
    std::uint8_t* row = t.bits + std::ptrdiff_t(y) * t.pitch;
    if (t.bits_per_pixel == 32)
      std::fill_n(reinterpret_cast<std::uint32_t*>(row) + left, right - left, pixel);
    else
      std::fill_n(reinterpret_cast<std::uint16_t*>(row) + left, right - left,
                  std::uint16_t(pixel));
  }
}

} // namespace platform::d3d
