#pragma once
// The software image's pixel loops, one row at a time: blits, fills, additive
// drawing and the last step of the stretches. Each row has a scalar form,
// the reference and what other processors run, and an SSE2 form (the
// baseline of x86-64) that gives the same bits four pixels at a time.

#include <cstddef>
#include <cstdint>

#include "framework/graphics/Color.h"

// GORVATH_SCALAR_SPANS builds what a processor without SSE2 gets.
#if defined(__SSE2__) && !defined(GORVATH_SCALAR_SPANS)
#define KIT_SIMD_ROWS 1
#include <emmintrin.h>
#else
#define KIT_SIMD_ROWS 0
#endif

namespace Kit {
namespace software {

// Whether this build has the SSE2 rows.
bool HasSimdRows();
// Whether the rows run their SSE2 form. On by default where built; tests turn
// it off to draw the same calls through the scalar form.
bool SimdRows();
void SetSimdRows(bool on);

// Every source value s[i] with alpha > 0 composed over d[i] (the normal
// composite); alpha 0 leaves the pixel.
void CompositeRow(uint32_t* d, const uint32_t* s, int32_t n);
// The same tinted: alpha sA x cA / 255 and channels times the tint's.
void CompositeTintedRow(uint32_t* d, const uint32_t* s, int32_t n, const Color& tint);
// Both over rows rows, each stride values after the one before.
void CompositeRows(uint32_t* d, ptrdiff_t dStride, const uint32_t* s, ptrdiff_t sStride, int32_t n,
                   int32_t rows);
void CompositeTintedRows(uint32_t* d, ptrdiff_t dStride, const uint32_t* s, ptrdiff_t sStride,
                         int32_t n, int32_t rows, const Color& tint);
// value (alpha > 0) composed over every pixel.
void CompositeFillRow(uint32_t* d, uint32_t value, int32_t n);
// A translucent run onto an opaque destination: each value weighs its own
// alpha and the pixels stay opaque.
void BlendRunRow(uint32_t* d, const uint32_t* s, int32_t n);
// Additive: the source (scaled by its alpha when useAlpha, by the tint's
// channels times its alpha unless white) added with saturation; the
// destination's alpha stays. sat is the application's saturation table.
void AdditiveRow(uint32_t* d, const uint32_t* s, int32_t n, bool useAlpha, const Color& tint,
                 const uint8_t* sat);
void AdditiveRows(uint32_t* d, ptrdiff_t dStride, const uint32_t* s, ptrdiff_t sStride, int32_t n,
                  int32_t rows, bool useAlpha, const Color& tint, const uint8_t* sat);
// The filtered stretch's compose: like CompositeRow, but every channel adds
// its two truncated halves.
void FilteredComposeRow(uint32_t* d, const uint32_t* s, int32_t n);

} // namespace software
} // namespace Kit
