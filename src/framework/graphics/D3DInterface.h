#pragma once

#include <cstdint>
#include <set>

#include "framework/graphics/Color.h"
#include "framework/graphics/DrawMode.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/Matrix3.h"
#include "framework/graphics/Rect.h"

namespace Kit {

class MemoryImage;

// The display's 3D renderer. It keeps the texture records of the images it
// drew; their images hold them (MemoryImage::mTextureData).
class D3DInterface {
public:
  D3DInterface();
  // Drops the texture record of every image that still has one.
  virtual ~D3DInterface();
  D3DInterface(const D3DInterface&) = delete;
  D3DInterface& operator=(const D3DInterface&) = delete;

  // Deletes the image's texture record; an image without one is left alone.
  void RemoveTextures(MemoryImage* image);

  // Ends an open scene, so that what it drew is on the surface before GDI
  // writes there. No scene is opened yet, so there is nothing to end.
  virtual void Flush() {}

  // Drawing on the screen image while 3D is on. They need the device, which
  // this renderer does not make yet: until then they draw nothing.
  virtual void FillPolygon(const Point* points, int32_t count, const Rect* clipRect,
                           const Color& color, DrawMode drawMode, int32_t tx, int32_t ty);
  virtual void FillRect(const Rect& rect, const Color& color, DrawMode drawMode);
  virtual void DrawLine(double x1, double y1, double x2, double y2, const Color& color,
                        DrawMode drawMode);
  virtual void Blit(Image* image, float x, float y, const Rect& srcRect, const Color& color,
                    DrawMode drawMode, bool linear);
  virtual void BlitAtFloat(Image* image, float x, float y, const Rect& srcRect,
                           const Rect& clipRect, const Color& color, DrawMode drawMode);
  virtual void BlitMirrored(Image* image, float x, float y, const Rect& srcRect, const Color& color,
                            DrawMode drawMode, bool linear);
  virtual void BlitStretched(Image* image, const Rect& destRect, const Rect& srcRect,
                             const Rect& clipRect, const Color& color, DrawMode drawMode,
                             bool fastStretch, bool mirror);
  virtual void BlitRotated(Image* image, float x, float y, const Rect& clipRect, const Color& color,
                           DrawMode drawMode, double angle, float centerX, float centerY,
                           const Rect& srcRect);
  virtual void BlitMatrix(Image* image, const Rect* clipRect, const Color& color, DrawMode drawMode,
                          const Rect& srcRect, const Matrix3& matrix, bool linear, float x, float y,
                          bool centred);
  virtual void BlitTriangles(const TriangleVertex* vertices, int32_t count, const Color& color,
                             DrawMode drawMode, Image* image, float tx, float ty, bool linear);

  std::set<MemoryImage*> mTexturedImages; // every image whose texture record this renderer holds
};

} // namespace Kit
