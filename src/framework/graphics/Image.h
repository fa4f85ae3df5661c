#pragma once

#include <cstdint>

#include "framework/graphics/Color.h"
#include "framework/graphics/DrawMode.h"
#include "framework/graphics/Matrix3.h"
#include "framework/graphics/Rect.h"
#include "framework/raster/TriangleVertex.h"

namespace Kit {

class AnimInfo;

// A corner of a polygon in whole pixels.
struct Point {
  int32_t mX = 0;
  int32_t mY = 0;
};

// One row piece of a filled shape: columns x .. x + width - 1 of row y.
struct Span {
  int32_t mY = 0;
  int32_t mX = 0;
  int32_t mWidth = 0;
};

// The abstract image: a size, a grid of cels and an optional animation, and
// the drawing operations a drawing context forwards to once it has translated
// and clipped a call. The base draws nothing; concrete images supply pixels.
class Image {
public:
  Image();
  Image(const Image& other);
  Image& operator=(const Image&) = delete;
  virtual ~Image();

  // Images alive in the process (any thread), for tests that look for leaks.
  static int32_t GetLiveCount();

  int32_t GetWidth() const { return mWidth; }
  int32_t GetHeight() const { return mHeight; }
  // A grid with no rows or columns has cels of no size.
  int32_t GetCelWidth() const;
  int32_t GetCelHeight() const;
  // Cels are numbered across a row first, then down.
  Rect GetCelRect(int32_t cel) const;

  // Takes the source's cel grid (not its size) and a copy of its animation,
  // or none when it has none.
  void CopyAttributes(const Image* source);

  // Coordinates arrive translated. Blit and BlitMirrored get a position and
  // source rect their caller has already clipped; every other blit clips to
  // the clip rect itself.
  virtual bool TryFillPolygon(const Point* points, int32_t count, const Rect& clipRect,
                              const Color& color, DrawMode drawMode, int32_t tx, int32_t ty,
                              bool reserved);
  virtual void FillRect(const Rect& rect, const Color& color, DrawMode drawMode);
  // The outline of the (w + 1) x (h + 1) box from (x, y) to (x + w, y + h).
  virtual void DrawRect(const Rect& rect, const Color& color, DrawMode drawMode);
  virtual void ClearRect(const Rect& rect);
  virtual void DrawLine(double startX, double startY, double endX, double endY, const Color& color,
                        DrawMode drawMode);
  virtual void FillSpans(const Span* spans, int32_t count, const Color& color, DrawMode drawMode);
  virtual void Blit(Image* image, int32_t x, int32_t y, const Rect& srcRect, const Color& color,
                    DrawMode drawMode);
  virtual void BlitAtFloat(Image* image, float x, float y, const Rect& srcRect,
                           const Rect& clipRect, const Color& color, DrawMode drawMode);
  // The centre is relative to the source rect's top-left corner.
  virtual void BlitRotated(Image* image, float x, float y, const Rect& srcRect,
                           const Rect& clipRect, const Color& color, DrawMode drawMode,
                           double angle, float rotCenterX, float rotCenterY);
  virtual void BlitStretched(Image* image, const Rect& destRect, const Rect& srcRect,
                             const Rect& clipRect, const Color& color, DrawMode drawMode,
                             bool fastStretch);
  virtual void BlitMatrix(Image* image, float x, float y, const Matrix3& matrix,
                          const Rect& clipRect, const Color& color, DrawMode drawMode,
                          const Rect& srcRect, bool linearBlend);
  virtual void BlitTriangles(Image* image, const TriangleVertex* vertices, int32_t triangleCount,
                             const Rect& clipRect, const Color& color, DrawMode drawMode, float tx,
                             float ty, bool linearBlend);
  virtual void BlitMirrored(Image* image, int32_t x, int32_t y, const Rect& srcRect,
                            const Color& color, DrawMode drawMode);
  virtual void BlitStretchedMirrored(Image* image, const Rect& destRect, const Rect& srcRect,
                                     const Rect& clipRect, const Color& color, DrawMode drawMode,
                                     bool fastStretch);

  int32_t mWidth = 0;
  int32_t mHeight = 0;
  int32_t mNumRows = 1;
  int32_t mNumCols = 1;
  AnimInfo* mAnimInfo = nullptr; // owned
};

} // namespace Kit
