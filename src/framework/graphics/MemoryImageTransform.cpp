// The software image's rotated blit (bilinear, 16.16 fixed point, inverse
// mapping row by row), and the matrix and triangle blits that hand vertices
// to the triangle rasterizer.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/RotatedSpans.h"
#include "framework/graphics/SoftwarePixels.h"
#include "framework/graphics/DrawSoftwareTriangles.h"

namespace Kit {

using namespace software;
using namespace rotated;


// Turns the four corners of a srcRect-sized box about (rotCenterX, rotCenterY), which is measured
// from the box's top-left, then moves them by (x, y). It keeps the axis-aligned box around the
// corners and clips it to clipRect. For example, a 4x2 rect at angle 0 placed at (10, 5) gives the
// box (10, 5, 4, 2) before clipping.
bool MemoryImage::GetRotatedBounds(float x, float y, const Rect& srcRect, const Rect& clipRect,
                                   double angle, FRect& bounds, float rotCenterX,
                                   float rotCenterY) {
  const float c = static_cast<float>(std::cos(angle));
  const float s = static_cast<float>(std::sin(angle));
  const float w = static_cast<float>(srcRect.mWidth), h = static_cast<float>(srcRect.mHeight);
  const float corners[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
  float minX = 10000000.0f, minY = 10000000.0f, maxX = -10000000.0f, maxY = -10000000.0f;
  for (const auto& corner : corners) {
    const float dx = corner[0] - rotCenterX, dy = corner[1] - rotCenterY;
    const float cornerX = rotCenterX + (dy * s + dx * c) + x;
    const float cornerY = rotCenterY + (dy * c - dx * s) + y;
    minX = std::min(minX, cornerX);
    minY = std::min(minY, cornerY);
    maxX = std::max(maxX, cornerX);
    maxY = std::max(maxY, cornerY);
  }
  const FRect box =
      FRect(minX, minY, maxX - minX, maxY - minY)
          .Intersection(FRect(clipRect.mX, clipRect.mY, clipRect.mWidth, clipRect.mHeight));
  // The negated test rejects zero, negative and NaN sizes alike, so callers get true only for a
  // box with area.
  if (!(box.mWidth > 0.0 && box.mHeight > 0.0)) return false;
  bounds = box;
  return true;
}

// Draws at a fractional position by running the rotated path with angle 0 and centre (0, 0), so
// even an unrotated draw is bilinearly sampled.
void MemoryImage::BlitAtFloat(Image* image, float x, float y, const Rect& srcRect,
                              const Rect& clipRect, const Color& color, DrawMode drawMode) {
  BlitRotated(image, x, y, srcRect, clipRect, color, drawMode, 0.0, 0.0f, 0.0f);
}

void MemoryImage::BlitRotated(Image* image, float x, float y, const Rect& srcRect,
                              const Rect& clipRect, const Color& color, DrawMode drawMode,
                              double angle, float rotCenterX, float rotCenterY) {
  // Never write outside this image, whatever the clip rect says.
  const Rect clip = clipRect.Intersection(Rect(0, 0, mWidth, mHeight));
  FRect r;
  // An empty clipped box returns here, before the source is looked at and before BitsChanged.
  if (!GetRotatedBounds(x, y, srcRect, clip, angle, r, rotCenterX, rotCenterY)) return;
  // Only MemoryImage sources can be sampled; any other image draws nothing.
  auto* source = dynamic_cast<MemoryImage*>(image);
  if (source == nullptr) return;
  // The samples stay inside the source rect; a rect reaching out of the
  // source image draws nothing.
  const bool sourceInside = srcRect.mX >= 0 && srcRect.mY >= 0 &&
                            int64_t{srcRect.mX} + srcRect.mWidth <= source->mWidth &&
                            int64_t{srcRect.mY} + srcRect.mHeight <= source->mHeight;

  const double cs = std::cos(angle), sn = std::sin(angle);
  // These are the source steps per destination column in 16.16. Angle 0 gives du = 65536 and dv =
  // 0, one source pixel per column.
  const int32_t du = ToFixed(cs * 65536), dv = ToFixed(sn * 65536);
  // This is the box's first column relative to the rotation centre. Truncating r.mX matches the x0
  // that ForEachSpan starts each row from.
  const double U = double(static_cast<int32_t>(r.mX)) - rotCenterX - x;
  const bool additive = drawMode != DrawMode::Normal;
  // Additive modes draw with any colour. Normal mode draws only with white, and otherwise the blit
  // just marks the bits changed.
  const bool draws = sourceInside && (additive || color == Color::White);
  const int32_t pitch = source->mWidth;
  // This is the index of the source rect's top-left pixel. Take adds the row and column to it.
  const size_t origin = size_t(srcRect.mY) * pitch + size_t(srcRect.mX);
  const uint8_t* sat = SaturationTable();
  const uint32_t cA = uint32_t(color.mAlpha);
  // The tint channels are premultiplied by the tint alpha. For example, red 200 with alpha 128
  // gives 200 * 128 / 255 = 100.
  const uint32_t cR = uint32_t(color.mRed) * cA / 255, cG = uint32_t(color.mGreen) * cA / 255,
                 cB = uint32_t(color.mBlue) * cA / 255;
  const bool white = color == Color::White;

  if (draws) {
    WithSource(source, [&](auto src) {
      uint32_t* bits = GetBits();
      // Inverse-maps a row's column x0 to its source position. It turns (U, V) about the centre by
      // the same angle whose cosine and sine form du and dv.
      const auto start = [&](int32_t rowY, int32_t& u, int32_t& v) {
        const double V = double(rowY) - rotCenterY - y;
        u = ToFixed((cs * U - sn * V + rotCenterX) * 65536);
        v = ToFixed((sn * U + cs * V + rotCenterY) * 65536);
      };
      // Walks count destination pixels starting at column left. Each column advances the source
      // position by one (du, dv) step.
      const auto span = [&](int32_t rowY, int32_t left, int32_t u, int32_t v, int32_t count) {
        uint32_t* d = bits + size_t(rowY) * mWidth + left;
        for (int32_t col = 0; col < count; ++col, u += du, v += dv) {
          const Sample s = Take(src, origin, pitch, u, v);
          if (s.A == 0) continue;
          // The channel sums carry weights totalling at most 255, so shifting by 8 leaves values
          // already multiplied by the sample's alpha. For example, opaque red gives 255 * 255 >> 8
          // = 254.
          const uint32_t psR = s.red >> 8, psG = s.green >> 8, psB = s.blue >> 8;
          uint32_t& p = d[col];
          if (!additive) {
            // Near-opaque samples overwrite the pixel and make it fully opaque.
            if (s.A > 250) {
              p = Pack(255, psR, psG, psB);
            } else {
              const uint32_t dA = Alpha(p), keep = 256 - s.A;
              // dn is 256 minus the product of the two transparencies. With s.A = 128 over an
              // opaque pixel, dn = 256 and alpha 255 is stored. Over a transparent pixel, dn
              // equals s.A.
              const uint32_t dn = 256 - (((256 - dA) * keep) >> 8);
              // The destination colour is weighted by its own alpha and then by the source's
              // remaining transparency. The premultiplied source is added, and the total is
              // divided by dn to un-premultiply the result.
              p = Pack(dn - 1, ((((Red(p) * dA) >> 8) * keep) + psR * 256) / dn,
                       ((((Green(p) * dA) >> 8) * keep) + psG * 256) / dn,
                       ((((Blue(p) * dA) >> 8) * keep) + psB * 256) / dn);
            }
          } else if (white) {
            // The additive blend keeps the destination alpha and indexes the table with the sum of
            // two 8-bit values, at most 510.
            p = (p & 0xFF000000u) | (uint32_t(sat[Red(p) + psR]) << 16) |
                (uint32_t(sat[Green(p) + psG]) << 8) | sat[Blue(p) + psB];
          } else {
            // Each channel is scaled by the premultiplied tint. Red uses the 8-bit value shifted
            // by 8, and green and blue use the full sums shifted by 16, which gives about the same
            // scale.
            p = (p & 0xFF000000u) | (uint32_t(sat[Red(p) + ((psR * cR) >> 8)]) << 16) |
                (uint32_t(sat[Green(p) + ((s.green * cG) >> 16)]) << 8) |
                sat[Blue(p) + ((s.blue * cB) >> 16)];
          }
        }
      };
      ForEachSpan(r, du, dv, srcRect.mWidth, srcRect.mHeight, start, span);
    });
  }
  // This runs whenever the box is non-empty and the source is a MemoryImage, even if nothing was
  // drawn.
  BitsChanged();
}

void MemoryImage::BlitMatrix(Image* image, float x, float y, const Matrix3& matrix,
                             const Rect& clipRect, const Color& color, DrawMode drawMode,
                             const Rect& srcRect, bool linearBlend) {
  uint32_t* bits = GetBits();
  // Xrgb is chosen only for a forced image that has neither alpha nor transparency flags.
  const PixelFormat format =
      mForced && !mHasAlpha && !mHasTrans ? PixelFormat::Xrgb8888 : PixelFormat::Argb8888;
  BlitMatrixToBits(image, x, y, matrix, clipRect.Intersection(Rect(0, 0, mWidth, mHeight)), color,
                   drawMode, srcRect, bits, mWidth * 4, format, linearBlend);
  BitsChanged();
}

void MemoryImage::BlitMatrixToBits(Image* image, float x, float y, const Matrix3& matrix,
                                   const Rect& clipRect, const Color& color, DrawMode drawMode,
                                   const Rect& srcRect, void* bits, int32_t pitch,
                                   PixelFormat format, bool linearBlend) {
  auto* source = dynamic_cast<MemoryImage*>(image);
  if (source == nullptr) return;
  const float hw = srcRect.mWidth * 0.5f, hh = srcRect.mHeight * 0.5f;
  const float width = static_cast<float>(source->mWidth);
  const float height = static_cast<float>(source->mHeight);
  // The texture coordinates are normalised by the whole source image. A rect at x = 16 with width
  // 32 on a 64-wide source spans u from 0.25 to 0.75.
  const float uLeft = srcRect.mX / width, uRight = (srcRect.mX + srcRect.mWidth) / width;
  const float vTop = srcRect.mY / height, vBottom = (srcRect.mY + srcRect.mHeight) / height;
  // The rect is centred on the origin, so the matrix acts about its centre. The vertices run
  // top-left, top-right, bottom-left, bottom-right, with a white vertex colour.
  TriangleVertex strip[4] = {{-hw, -hh, uLeft, vTop, 0xFFFFFFFF},
                             {hw, -hh, uRight, vTop, 0xFFFFFFFF},
                             {-hw, hh, uLeft, vBottom, 0xFFFFFFFF},
                             {hw, hh, uRight, vBottom, 0xFFFFFFFF}};
  // The matrix turns and scales about the rect's centre; its translation
  // moves that centre relative to (x, y).
  for (TriangleVertex& vertex : strip) {
    const Vector3 p = matrix.TransformVector(vertex.x, vertex.y, 1.0f);
    vertex.x = p.x + x - 0.5f;
    // After the matrix, each vertex moves by (x, y) and then half a pixel up and left.
    vertex.y = p.y + y - 0.5f;
  }
  // The last argument 0 leaves per-vertex colour off, unlike the triangle path.
  DrawSoftwareTriangles(strip, 4, source, color, drawMode, clipRect, bits, pitch, format,
                        linearBlend ? 1 : 0, 0);
}

void MemoryImage::BlitTriangles(Image* image, const TriangleVertex* vertices, int32_t triangleCount,
                                const Rect& clipRect, const Color& color, DrawMode drawMode,
                                float tx, float ty, bool linearBlend) {
  uint32_t* bits = GetBits();
  const PixelFormat format =
      mForced && !mHasAlpha && !mHasTrans ? PixelFormat::Xrgb8888 : PixelFormat::Argb8888;
  BlitTrianglesToBits(image, vertices, triangleCount,
                      clipRect.Intersection(Rect(0, 0, mWidth, mHeight)), color, drawMode, bits,
                      mWidth * 4, format, tx, ty, linearBlend);
  BitsChanged();
}

void MemoryImage::BlitTrianglesToBits(Image* image, const TriangleVertex* vertices,
                                      int32_t triangleCount, const Rect& clipRect,
                                      const Color& color, DrawMode drawMode, void* bits,
                                      int32_t pitch, PixelFormat format, float tx, float ty,
                                      bool linearBlend) {
  auto* source = dynamic_cast<MemoryImage*>(image); // none: untextured triangles
  for (int32_t k = 0; k < triangleCount; ++k) {
    // vertices must hold 3 * triangleCount entries. A zero or negative count draws nothing. The
    // copy keeps the caller's vertices unchanged by the translation.
    TriangleVertex triangle[3] = {vertices[3 * k], vertices[3 * k + 1], vertices[3 * k + 2]};
    bool perVertexColor = false;
    for (TriangleVertex& vertex : triangle) {
      vertex.x += tx;
      vertex.y += ty;
      // Any nonzero vertex colour turns on per-vertex colour for this triangle alone. When all
      // three are zero, only the blit colour applies.
      perVertexColor = perVertexColor || vertex.color != 0;
    }
    // Each triangle is rasterised on its own, with a count of 3.
    DrawSoftwareTriangles(triangle, 3, source, color, drawMode, clipRect, bits, pitch, format,
                          linearBlend ? 1 : 0, perVertexColor ? 1 : 0);
  }
}

} // namespace Kit
