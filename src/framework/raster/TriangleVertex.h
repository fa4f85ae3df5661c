#pragma once

#include <cstdint>

namespace Kit {

// A vertex of textured triangles: position in destination pixels, texture
// position as fractions of the texture's size, colour 0xAARRGGBB.
struct TriangleVertex {
  float x = 0.0f;
  float y = 0.0f;
  float u = 0.0f;
  float v = 0.0f;
  uint32_t color = 0;
};

static_assert(sizeof(TriangleVertex) == 20, "vertex arrays are laid out as five 32-bit fields");

} // namespace Kit
