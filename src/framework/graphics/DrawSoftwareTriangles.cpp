/*
 * Rasterizes a triangle strip in software into a caller's pixel buffer. Each triangle of the strip
 * is taken with alternating vertex order, skipped if any position is not finite, clipped to the
 * clip rectangle, converted to 16.16 fixed-point span vertices and drawn as a fan. One filler,
 * chosen from TriangleFillerTable by pixel format, texturing, texture alpha, per-vertex color,
 * tint and linear filtering, draws every triangle of the call.
 */
#include "framework/graphics/DrawSoftwareTriangles.h"

#include <cmath>
#include <limits>

#include "framework/raster/ClipPolygon.h"
#include "framework/raster/SpanFiller.h"
#include "framework/raster/TriangleFillerTable.h"

namespace Kit {

namespace {

// Truncated toward zero and saturated: wild coordinates must not reach the
// fixed-point walk as undefined conversions. NaN gives 0.
int32_t ToFixed(double value) {
  if (!(value == value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

double Clamp(double value, double low, double high) {
  return value < low ? low : (value > high ? high : value);
}

bool HasFinitePosition(const TriangleVertex& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

} // namespace

void DrawTriangleStrip(const TriangleVertex* vertices, int32_t count,
                       const TriangleTexture* texture, const Color& color, DrawMode,
                       const Rect& clip, void* dest, int32_t pitch, PixelFormat format,
                       uint8_t linear, uint8_t perVertexColor) {
  // A strip of n vertices gives n - 2 triangles, so below 3 there are none.
  if (count < 3) return;
  const bool textured = texture != nullptr;
  // Linear filtering counts as needing texture alpha, as do textures with translucent or
  // transparent texels; untextured draws never have it.
  const bool textureAlpha =
      textured && (texture->hasTranslucent || texture->hasTransparent || linear != 0);
  const bool tinted = color != Color::White;
  const TriangleFiller filler = TriangleFillerTable[TriangleFillerIndex(
      format, textured, textureAlpha, perVertexColor != 0, tinted, linear != 0)];
  // Combinations with no filler in the table draw nothing.
  if (filler == nullptr) return;

  const SpanTint tint{color.mAlpha, color.mRed, color.mGreen, color.mBlue};
  SpanTexture spanTexture{nullptr, 0, 0};
  double textureWidth = 0.0;
  double textureHeight = 0.0;
  if (textured) {
    // Negative sizes count as 0 for the texel count given to the span texture.
    const uint32_t width = texture->width > 0 ? static_cast<uint32_t>(texture->width) : 0;
    const uint32_t height = texture->height > 0 ? static_cast<uint32_t>(texture->height) : 0;
    spanTexture = SpanTexture{texture->bits, texture->width, width * height};
    textureWidth = texture->width;
    textureHeight = texture->height;
  }

  const float left = static_cast<float>(clip.mX);
  const float top = static_cast<float>(clip.mY);
  // Right and bottom are the last pixels inside, summed in 64 bits so large values cannot
  // overflow: x 10 with width 20 gives 29.
  const float right = static_cast<float>(int64_t{clip.mX} + clip.mWidth - 1);
  const float bottom = static_cast<float>(int64_t{clip.mY} + clip.mHeight - 1);
  // Clipped vertices can land outside a bound: by a float ulp normally, by
  // far when huge coordinates cancel. Held within 1/64 px of the bounds they
  // keep every filled pixel inside the rectangle and leave ordinary
  // triangles exactly as they were.
  constexpr double kSlack = 1.0 / 64.0;

  for (int32_t k = 0; k + 2 < count; ++k) {
    // Odd triangles swap their last two vertices so that every triangle keeps the winding of the
    // first: k = 0 uses 0, 1, 2 and k = 1 uses 1, 3, 2.
    const int odd = k & 1;
    const TriangleVertex* triangle[3] = {&vertices[k], &vertices[k + 1 + odd],
                                         &vertices[k + 2 - odd]};
    // A triangle with any NaN or infinite position is skipped while the rest of the strip is still
    // drawn.
    if (!HasFinitePosition(*triangle[0]) || !HasFinitePosition(*triangle[1]) ||
        !HasFinitePosition(*triangle[2]))
      continue;
    const TriangleVertex* polygon[kClipListSize];
    const int n = ClipPolygonToRect(triangle, polygon, left, right, top, bottom);
    // Fewer than three clipped vertices means nothing of the triangle lies inside the rectangle.
    if (n < 3) continue;

    SpanVertex span[kClipListSize];
    for (int i = 0; i < n; ++i) {
      const TriangleVertex& v = *polygon[i];
      SpanVertex& s = span[i];
      s = SpanVertex{};
      // Positions become 16.16 fixed point: x = 12.5 gives 819200.
      s.x = ToFixed(Clamp(v.x, left - kSlack, right + kSlack) * 65536.0);
      s.y = ToFixed(Clamp(v.y, top - kSlack, bottom + kSlack) * 65536.0);
      if (perVertexColor != 0) {
        // Vertex color is packed with alpha in the top byte, then red, green and blue; each
        // channel becomes 16.16 as well, so an alpha of 0x80 gives 0x800000.
        s.a = static_cast<int32_t>((v.color >> 24) << 16);
        s.r = static_cast<int32_t>(((v.color >> 16) & 0xFF) << 16);
        s.g = static_cast<int32_t>(((v.color >> 8) & 0xFF) << 16);
        s.b = static_cast<int32_t>((v.color & 0xFF) << 16);
      }
      if (textured) {
        // u and v are fractions of the texture scaled to texels: u = 0.5 on a 256-wide texture
        // gives 128, or 8388608 in 16.16.
        s.u = ToFixed(textureWidth * v.u * 65536.0);
        s.v = ToFixed(textureHeight * v.v * 65536.0);
      }
    }

    // The polygon is drawn as the fan (0, j - 1, j).
    SpanVertex fan[3] = {span[0], span[1], span[2]};
    filler(fan, dest, pitch, spanTexture, tint);
    // A clipped pentagon is drawn as the fans (0, 1, 2), (0, 2, 3) and (0, 3, 4).
    for (int j = 3; j < n; ++j) {
      fan[1] = span[j - 1];
      fan[2] = span[j];
      filler(fan, dest, pitch, spanTexture, tint);
    }
  }
}

} // namespace Kit
