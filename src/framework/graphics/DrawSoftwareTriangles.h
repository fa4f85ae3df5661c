#pragma once

#include <cstdint>

#include "framework/graphics/Color.h"
#include "framework/graphics/DrawMode.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/Rect.h"
#include "framework/raster/PixelFormat.h"
#include "framework/raster/TriangleVertex.h"

namespace Kit {

// A texture as the driver reads it: ARGB bits, row pitch = width, and whether
// some texel is transparent or translucent.
struct TriangleTexture {
  const uint32_t* bits = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  bool hasTransparent = false;
  bool hasTranslucent = false;
};

// Draws vertices read as a triangle strip (odd triangles with their last two
// vertices swapped) into dest, each triangle clipped to clip, converted to
// 16.16 and filled by the member of TriangleFillerTable that format and the
// options select. texture null: untextured. The draw mode is not read. The
// clip rectangle's last column and row are never drawn; nothing outside it is.
// Not re-entrant (it shares the clipper's vertex pool).
void DrawTriangleStrip(const TriangleVertex* vertices, int32_t count,
                       const TriangleTexture* texture, const Color& color, DrawMode mode,
                       const Rect& clip, void* dest, int32_t pitch, PixelFormat format,
                       uint8_t linear, uint8_t perVertexColor);

// The same with a software image as the texture (or none): its transparency
// flags are brought up to date first, even when there is nothing to draw.
inline void DrawSoftwareTriangles(const TriangleVertex* vertices, int32_t count,
                                  MemoryImage* texture, const Color& color, DrawMode mode,
                                  const Rect& clip, void* dest, int32_t pitch, PixelFormat format,
                                  uint8_t linear, uint8_t perVertexColor) {
  TriangleTexture source;
  if (texture != nullptr) {
    texture->UpdateTransparency();
    if (count >= 3) source.bits = texture->GetBits();
    source.width = texture->mWidth;
    source.height = texture->mHeight;
    source.hasTransparent = texture->mHasTrans;
    source.hasTranslucent = texture->mHasAlpha;
  }
  DrawTriangleStrip(vertices, count, texture != nullptr ? &source : nullptr, color, mode, clip,
                    dest, pitch, format, linear, perVertexColor);
}

} // namespace Kit
