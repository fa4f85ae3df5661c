#pragma once

// Which member of the filler family sits at which place of the table, and the
// groups of 32 the filler sources build.

#include <array>
#include <utility>

#include "framework/raster/SpanFillerCore.h"
#include "framework/raster/SpanFillerSimd.h"

namespace Kit::span {

template <Format F, bool Textured, bool TextureAlpha, bool PerVertex, bool Tint, bool Linear,
          bool Simd>
void FillTriangleMember(const SpanVertex* vertices, void* dest, int32_t pitch,
                        const SpanTexture& texture, const SpanTint& tint) {
  const typename ShaderFor<F, Textured, TextureAlpha, PerVertex, Tint, Linear, Simd>::Type shader(
      texture, tint);
  WalkTriangle(vertices, static_cast<uint8_t*>(dest), pitch, shader);
}

// The member of every untextured combination without per-vertex colours.
void FillNothing(const SpanVertex* vertices, void* dest, int32_t pitch, const SpanTexture& texture,
                 const SpanTint& tint);

// The member at one offset of a format's group of 32: textured 16, texture
// alpha 8, per-vertex colour 4, tint 2, linear 1. Simd: the SSE2 span loops
// where there are some.
template <Format F, int Offset, bool Simd>
constexpr TriangleFiller MemberAt() {
  constexpr bool textured = (Offset & 16) != 0;
  constexpr bool textureAlpha = (Offset & 8) != 0;
  constexpr bool perVertex = (Offset & 4) != 0;
  constexpr bool tint = (Offset & 2) != 0;
  constexpr bool linear = (Offset & 1) != 0;
  if constexpr (!textured && !perVertex)
    return &FillNothing;
  else if constexpr (!textured) // texture alpha and filtering mean nothing without a texture
    return &FillTriangleMember<F, false, false, true, tint, false, Simd>;
  else
    return &FillTriangleMember<F, true, textureAlpha, perVertex, tint, linear, Simd>;
}

using FillerGroup = std::array<TriangleFiller, 32>;

template <Format F, bool Simd, int... Offsets>
constexpr FillerGroup MakeFillerGroup(std::integer_sequence<int, Offsets...>) {
  return FillerGroup{{MemberAt<F, Offsets, Simd>()...}};
}

// The group the build draws with uses the SSE2 span loops wherever they are
// compiled; the scalar group stays at hand for comparison.
template <Format F, bool Simd = kSimdSpans>
constexpr FillerGroup MakeFillerGroup() {
  return MakeFillerGroup<F, Simd>(std::make_integer_sequence<int, 32>());
}

// One group per destination format, in table order.
extern const FillerGroup kArgb8888Fillers;
extern const FillerGroup kXrgb8888Fillers;
extern const FillerGroup kRgb565Fillers;
extern const FillerGroup kRgb555Fillers;

} // namespace Kit::span
