// The software image's rotated blit (bilinear, 16.16 fixed point, inverse
// mapping row by row), and the matrix and triangle blits that hand vertices
// to the triangle rasterizer.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SoftwarePixels.h"
#include "framework/graphics/DrawSoftwareTriangles.h"

namespace Kit {

using namespace software;

namespace {

constexpr int64_t kOne = 0x10000;

// Truncation toward zero, held inside int32 so that far-off positions stay
// defined; NaN gives 0.
int32_t ToFixed(double value) {
  if (!(value == value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// Narrows the columns [first, last] of a row to those whose samples, and
// their right or lower neighbours, lie inside a source extent of n pixels;
// false when the row has none. p is the 16.16 position at column 0, d its
// step per column. The lower margin of a negative step differs between u and
// v. Divisions truncate toward zero.
bool NarrowSpan(int64_t p, int64_t d, int64_t n, bool isU, int64_t& first, int64_t& last) {
  if (d < 0) {
    if (p < 0) return false;
    first = std::max(first, (n * kOne - p - 0x27FFF) / d);
    last = std::min(last, isU ? (0x7FFF - p) / d : -(p / d));
  } else if (d > 0) {
    if (p >= (n - 1) * kOne) return false;
    first = std::max(first, (kOne - p) / d);
    last = std::min(last, (n * kOne - p - 0x17FFF) / d);
  } else {
    if (p < 0 || p >= n * kOne - kOne) return false;
  }
  return true;
}

// The four neighbours weighed bilinearly, each weight including the
// neighbour's alpha, so transparent neighbours add nothing. A is the sum of
// the weights; red, green and blue are the sums of channel x weight.
struct Sample {
  uint32_t A, red, green, blue;
};

template <class Source>
Sample Take(const Source& src, size_t origin, int32_t pitch, int32_t u, int32_t v) {
  const size_t at = origin + size_t(v >> 16) * pitch + size_t(u >> 16);
  const uint32_t p[4] = {src[at], src[at + 1], src[at + pitch], src[at + pitch + 1]};
  // Odd fractions: no weight is ever 0 or 65536.
  const uint32_t fx = (uint32_t(u) & 0xFFFE) + 1, fy = (uint32_t(v) & 0xFFFE) + 1;
  const uint32_t gx = 65536 - fx, gy = 65536 - fy;
  const uint32_t w[4] = {
      (((gx * gy) >> 16) * Alpha(p[0])) >> 16, (((fx * gy) >> 16) * Alpha(p[1])) >> 16,
      (((gx * fy) >> 16) * Alpha(p[2])) >> 16, (((fx * fy) >> 16) * Alpha(p[3])) >> 16};
  // The weights add up to at most 255, so red and blue sum side by side in
  // one word: each half stays below 65536.
  uint32_t redBlue = 0, green = 0;
  for (int i = 0; i < 4; ++i) {
    redBlue += (p[i] & 0xFF00FF) * w[i];
    green += (p[i] & 0xFF00) * w[i];
  }
  return Sample{w[0] + w[1] + w[2] + w[3], redBlue >> 16, green >> 8, redBlue & 0xFFFF};
}

} // namespace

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
  if (!(box.mWidth > 0.0 && box.mHeight > 0.0)) return false;
  bounds = box;
  return true;
}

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
  if (!GetRotatedBounds(x, y, srcRect, clip, angle, r, rotCenterX, rotCenterY)) return;
  auto* source = dynamic_cast<MemoryImage*>(image);
  if (source == nullptr) return;
  // The samples stay inside the source rect; a rect reaching out of the
  // source image draws nothing.
  const bool sourceInside = srcRect.mX >= 0 && srcRect.mY >= 0 &&
                            int64_t{srcRect.mX} + srcRect.mWidth <= source->mWidth &&
                            int64_t{srcRect.mY} + srcRect.mHeight <= source->mHeight;

  const double cs = std::cos(angle), sn = std::sin(angle);
  const int32_t du = ToFixed(cs * 65536), dv = ToFixed(sn * 65536);
  const int32_t x0 = static_cast<int32_t>(r.mX), y0 = static_cast<int32_t>(r.mY);
  const int64_t lastColumn = static_cast<int64_t>(r.mWidth - 1);
  const bool additive = drawMode != DrawMode::Normal;
  const bool draws = sourceInside && (additive || color == Color::White);
  const int32_t pitch = source->mWidth;
  const size_t origin = size_t(srcRect.mY) * pitch + size_t(srcRect.mX);
  const uint8_t* sat = SaturationTable();
  const uint32_t cA = uint32_t(color.mAlpha);
  const uint32_t cR = uint32_t(color.mRed) * cA / 255, cG = uint32_t(color.mGreen) * cA / 255,
                 cB = uint32_t(color.mBlue) * cA / 255;
  const bool white = color == Color::White;

  if (draws) {
    WithSource(source, [&](auto src) {
      uint32_t* bits = GetBits();
      for (int32_t i = 0; i < r.mHeight; ++i) {
        const int32_t rowY = y0 + i;
        const double U = double(x0) - rotCenterX - x, V = double(rowY) - rotCenterY - y;
        int32_t u = ToFixed((cs * U - sn * V + rotCenterX) * 65536);
        int32_t v = ToFixed((sn * U + cs * V + rotCenterY) * 65536);
        int64_t first = 0, last = lastColumn;
        if (!NarrowSpan(u, du, srcRect.mWidth, true, first, last)) continue;
        if (!NarrowSpan(v, dv, srcRect.mHeight, false, first, last)) continue;
        if (first > last) continue;
        u = static_cast<int32_t>(u + first * du);
        v = static_cast<int32_t>(v + first * dv);
        uint32_t* d = bits + size_t(rowY) * mWidth + x0;
        for (int64_t col = first; col <= last; ++col, u += du, v += dv) {
          const Sample s = Take(src, origin, pitch, u, v);
          if (s.A == 0) continue;
          const uint32_t psR = s.red >> 8, psG = s.green >> 8, psB = s.blue >> 8;
          uint32_t& p = d[col];
          if (!additive) {
            if (s.A > 250) {
              p = Pack(255, psR, psG, psB);
            } else {
              const uint32_t dA = Alpha(p), keep = 256 - s.A;
              const uint32_t dn = 256 - (((256 - dA) * keep) >> 8);
              p = Pack(dn - 1, ((((Red(p) * dA) >> 8) * keep) + psR * 256) / dn,
                       ((((Green(p) * dA) >> 8) * keep) + psG * 256) / dn,
                       ((((Blue(p) * dA) >> 8) * keep) + psB * 256) / dn);
            }
          } else if (white) {
            p = (p & 0xFF000000u) | (uint32_t(sat[Red(p) + psR]) << 16) |
                (uint32_t(sat[Green(p) + psG]) << 8) | sat[Blue(p) + psB];
          } else {
            p = (p & 0xFF000000u) | (uint32_t(sat[Red(p) + ((psR * cR) >> 8)]) << 16) |
                (uint32_t(sat[Green(p) + ((s.green * cG) >> 16)]) << 8) |
                sat[Blue(p) + ((s.blue * cB) >> 16)];
          }
        }
      }
    });
  }
  BitsChanged();
}

void MemoryImage::BlitMatrix(Image* image, float x, float y, const Matrix3& matrix,
                             const Rect& clipRect, const Color& color, DrawMode drawMode,
                             const Rect& srcRect, bool linearBlend) {
  uint32_t* bits = GetBits();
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
  const float uLeft = srcRect.mX / width, uRight = (srcRect.mX + srcRect.mWidth) / width;
  const float vTop = srcRect.mY / height, vBottom = (srcRect.mY + srcRect.mHeight) / height;
  TriangleVertex strip[4] = {{-hw, -hh, uLeft, vTop, 0xFFFFFFFF},
                             {hw, -hh, uRight, vTop, 0xFFFFFFFF},
                             {-hw, hh, uLeft, vBottom, 0xFFFFFFFF},
                             {hw, hh, uRight, vBottom, 0xFFFFFFFF}};
  // The matrix turns and scales about the rect's centre; its translation
  // moves that centre relative to (x, y).
  for (TriangleVertex& vertex : strip) {
    const Vector3 p = matrix.TransformVector(vertex.x, vertex.y, 1.0f);
    vertex.x = p.x + x - 0.5f;
    vertex.y = p.y + y - 0.5f;
  }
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
    TriangleVertex triangle[3] = {vertices[3 * k], vertices[3 * k + 1], vertices[3 * k + 2]};
    bool perVertexColor = false;
    for (TriangleVertex& vertex : triangle) {
      vertex.x += tx;
      vertex.y += ty;
      perVertexColor = perVertexColor || vertex.color != 0;
    }
    DrawSoftwareTriangles(triangle, 3, source, color, drawMode, clipRect, bits, pitch, format,
                          linearBlend ? 1 : 0, perVertexColor ? 1 : 0);
  }
}

} // namespace Kit
