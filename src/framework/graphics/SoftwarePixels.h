#pragma once
// Pixel arithmetic and source access shared by the software image's kernels.
// Pixels are 0xAARRGGBB, not premultiplied; divisions truncate.

#include <cstdint>

#include "framework/graphics/Image.h"
#include "framework/graphics/MemoryImage.h"

namespace Kit {
namespace software {

inline uint32_t Alpha(uint32_t p) { return p >> 24; }
inline uint32_t Red(uint32_t p) { return (p >> 16) & 0xFF; }
inline uint32_t Green(uint32_t p) { return (p >> 8) & 0xFF; }
inline uint32_t Blue(uint32_t p) { return p & 0xFF; }
inline uint32_t Pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// Output alpha and source weight l (0..255) of a source alpha a > 0 over a
// destination alpha dA. The two common cases need no division and give the
// same numbers: an opaque source (outA 255, l 255) and an opaque destination
// (outA 255, l a).
inline void CompositeWeights(uint32_t a, uint32_t dA, uint32_t& outA, uint32_t& l) {
  if (a == 255) {
    outA = 255;
    l = 255;
  } else if (dA == 255) {
    outA = 255;
    l = a;
  } else {
    outA = dA + (255 - dA) * a / 255;
    l = a * 255 / outA;
  }
}

// The normal composite of source s (alpha > 0) over d. Blue adds two truncated
// halves; red and green truncate once.
inline uint32_t Composite(uint32_t s, uint32_t d) {
  uint32_t outA, l;
  CompositeWeights(Alpha(s), Alpha(d), outA, l);
  const uint32_t k = 256 - l;
  return Pack(outA, (Red(s) * l + Red(d) * k) >> 8, (Green(s) * l + Green(d) * k) >> 8,
              ((Blue(s) * l) >> 8) + ((Blue(d) * k) >> 8));
}

// The source values of a blit: ARGB bits, or a palettised image's colour
// table through its indices (read without converting the image).
struct BitsSource {
  const uint32_t* bits;
  uint32_t operator[](size_t i) const { return bits[i]; }
};

struct PaletteSource {
  const uint8_t* indices;
  const uint32_t* table;
  uint32_t operator[](size_t i) const { return table[indices[i]]; }
};

// n values from offset on as one array: the bits themselves, or a palettised
// source's values looked up into a buffer of the thread's, good until the
// next call.
inline const uint32_t* RowOf(const BitsSource& source, size_t offset, int32_t) {
  return source.bits + offset;
}
const uint32_t* RowOf(const PaletteSource& source, size_t offset, int32_t n);

// Runs body with the reader of the source's values.
template <class Body>
void WithSource(MemoryImage* source, Body body) {
  if (source->mColorTable != nullptr && source->mColorIndices != nullptr)
    body(PaletteSource{source->mColorIndices, source->mColorTable});
  else
    body(BitsSource{source->GetBits()});
}

} // namespace software
} // namespace Kit
