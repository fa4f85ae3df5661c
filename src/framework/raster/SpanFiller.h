#pragma once

#include <cstdint>

namespace Kit {

// One triangle vertex as the span fillers take it: every field 16.16 fixed
// point. Colour channels are 0..255 x 65536, u and v are texels x 65536 (a
// texel's centre lies at +0.5). Fields a filler does not use are not read.
struct SpanVertex {
  int32_t x;
  int32_t y;
  int32_t a;
  int32_t r;
  int32_t g;
  int32_t b;
  int32_t u;
  int32_t v;
};

// The texture: ARGB texels, row pitch = width. Every texel index is compared
// (unsigned) with count before it is read; an unreadable texel reads as 0.
struct SpanTexture {
  const uint32_t* bits;
  int32_t width;
  uint32_t count;
};

// The drawing colour, alpha first.
struct SpanTint {
  int32_t a;
  int32_t r;
  int32_t g;
  int32_t b;
};

// A member of the filler family: fills one triangle given as three consecutive
// records in any order and winding. Pixel centres lie on whole coordinates;
// left and top edges are inclusive, right and bottom edges exclusive. The
// records are left unchanged. Vertices must lie inside the destination.
using TriangleFiller = void (*)(const SpanVertex* vertices, void* dest, int32_t pitch,
                                const SpanTexture& texture, const SpanTint& tint);

} // namespace Kit
