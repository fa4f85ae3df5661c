#pragma once

#include <cstdint>

#include "framework/graphics/MemoryImage.h"
#include "platform/ddraw.h"

namespace Kit {

class DDInterface;

// A software image that may also hold itself in a DirectDraw surface in the
// display's pixel format. The surface is made when a surface draw or upload
// needs it and dropped whenever the ARGB bits change; after a draw on the
// surface the surface alone holds the image, and the bits are read back from
// it on demand (opaque, channel low bits zero).
class DDImage : public MemoryImage {
public:
  explicit DDImage(DDInterface* display);
  ~DDImage() override;
  DDImage(const DDImage&) = delete;
  DDImage& operator=(const DDImage&) = delete;

  // Each drawing slot goes to the 3D renderer (this is the display's draw
  // surface and 3D is on), to the bits (the image's pixels carry alpha, or 3D
  // is on), or to the surface kernels. Modes other than normal and additive
  // draw nothing.
  bool TryFillPolygon(const Point* points, int32_t count, const Rect& clipRect, const Color& color,
                      DrawMode drawMode, int32_t tx, int32_t ty, bool reserved) override;
  void FillRect(const Rect& rect, const Color& color, DrawMode drawMode) override;
  void DrawLine(double startX, double startY, double endX, double endY, const Color& color,
                DrawMode drawMode) override;
  void Blit(Image* image, int32_t x, int32_t y, const Rect& srcRect, const Color& color,
            DrawMode drawMode) override;
  void BlitAtFloat(Image* image, float x, float y, const Rect& srcRect, const Rect& clipRect,
                   const Color& color, DrawMode drawMode) override;
  // A 16-bit surface that is neither 565 nor 555 has no filler: nothing drawn.
  void BlitMatrix(Image* image, float x, float y, const Matrix3& matrix, const Rect& clipRect,
                  const Color& color, DrawMode drawMode, const Rect& srcRect,
                  bool linearBlend) override;
  void BlitTriangles(Image* image, const TriangleVertex* vertices, int32_t triangleCount,
                     const Rect& clipRect, const Color& color, DrawMode drawMode, float tx,
                     float ty, bool linearBlend) override;
  void BlitMirrored(Image* image, int32_t x, int32_t y, const Rect& srcRect, const Color& color,
                    DrawMode drawMode) override;
  // Bilinear straight into the locked surface; every sample and its three
  // neighbours lie inside the source rect.
  void BlitRotated(Image* image, float x, float y, const Rect& srcRect, const Rect& clipRect,
                   const Color& color, DrawMode drawMode, double angle, float rotCenterX,
                   float rotCenterY) override;
  // Fast: the blitter between two surfaces, else nearest samples into the
  // locked surface. Otherwise filtered through a temporary image, tinted once
  // when that is blitted.
  void BlitStretched(Image* image, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                     const Color& color, DrawMode drawMode, bool fastStretch) override;
  // Nearest samples only, each row written right to left.
  void BlitStretchedMirrored(Image* image, const Rect& destRect, const Rect& srcRect,
                             const Rect& clipRect, const Color& color, DrawMode drawMode,
                             bool fastStretch) override;
  // The clipped destination and the source part that shows in it; what the
  // clip cuts off the destination's right comes off the source's left.
  static bool GetMirroredStretchRects(const Rect& srcRect, const Rect& clipRect,
                                      const Rect& destRect, FRect& srcOut, Rect& destOut);

  void ReleaseBits() override;
  void FreeAllCaches() override;
  void Restore() override;
  void BitsChanged() override;
  // Frozen while a surface exists: the flags describe what was uploaded.
  void UpdateTransparency() override;
  void FreeDisplayPixels() override;
  void Create(int32_t width, int32_t height) override;
  uint32_t* GetBits() override;
  bool ConvertToPalette() override;

  virtual void SetSurfaceInVideoMemory(bool inVideoMemory);
  virtual void ApplyColorKey();
  // Kernels on the locked surface, 16 bits (any masks) or 32 bits; callers
  // clip. The result means nothing.
  virtual bool FillRectOnSurface(const Rect& rect, const Color& color);
  virtual bool FillRectAdditiveOnSurface(const Rect& rect, const Color& color);
  virtual bool BlitOnSurface(Image* image, int32_t x, int32_t y, const Rect& srcRect,
                             const Color& color);
  virtual bool BlitAdditiveOnSurface(Image* image, int32_t x, int32_t y, const Rect& srcRect,
                                     const Color& color);
  virtual bool DrawLineOnSurface(double startX, double startY, double endX, double endY,
                                 const Color& color);
  virtual bool DrawLineAdditiveOnSurface(double startX, double startY, double endX, double endY,
                                         const Color& color);
  virtual bool BlitMirroredOnSurface(Image* image, int32_t x, int32_t y, const Rect& srcRect,
                                     const Color& color);
  virtual bool BlitMirroredAdditiveOnSurface(Image* image, int32_t x, int32_t y,
                                             const Rect& srcRect, const Color& color);
  // Nested: only the outermost call locks and fills mLockDescription.
  virtual bool LockSurface();
  virtual bool UnlockSurface();
  // Adopts a surface of the display (adds a reference).
  virtual void AttachSurface(platform::ddraw::DirectDrawSurface* surface);

  // Makes the surface and uploads the image, with a colour key that no
  // visible pixel has; translucent images get none.
  bool CreateSurface();
  void ReleaseSurface();
  platform::ddraw::DirectDrawSurface* EnsureSurface();
  // After a draw on the surface, which is then the only copy.
  void FreeMemoryCopies();

  DDInterface* mDisplay;
  platform::ddraw::DirectDrawSurface* mSurface = nullptr; // one reference owned
  bool mSurfaceAttached = false;
  bool mHardwareOnly = false; // never locked for software drawing or read back
  bool mInVideoMemory = false;
  bool mKeyFromFirstPixel = false;
  bool mSurfaceRequested = false;
  bool mForceBitsDrawing = false;
  int32_t mLockDepth = 0;
  platform::ddraw::DDSURFACEDESC mLockDescription{};

  // The 3D renderer draws on this image instead of the kernels.
  bool Is3DCase() const;

protected:
  // The DirectDraw copy, unlocking around it; a failed re-lock leaves the
  // image unlocked rather than holding a stale address.
  void HardwareBlit(DDImage* source, int32_t x, int32_t y, const Rect& srcRect);
  // The same between any two rectangles (the blitter stretches); false when
  // either image has no surface, and nothing was drawn.
  bool HardwareBlit(DDImage* source, const platform::ddraw::RECT& destination,
                    const platform::ddraw::RECT& sourceRect);

private:
  // The rasterizer's format code of the locked surface; false when it has
  // none.
  bool LockedFormat(PixelFormat& format) const;
  // Nearest samples of the source's display pixels into the locked surface.
  void StretchNearestOnSurface(MemoryImage* source, const Rect& dest, const FRect& srcPart,
                               const Color& color, DrawMode drawMode, bool mirrored);
  // The filtered stretch straight into the locked surface, tinted and in the
  // mode once, as blitting a filtered copy of the source part would draw it.
  void StretchFilteredOnSurface(MemoryImage* source, const Rect& dest, const FRect& srcPart,
                                const Color& color, DrawMode drawMode);
  // FreeMemoryCopies, but only when a surface holds the image.
  void FreeMemoryCopiesBesideSurface();
  template <typename Pixel>
  void BlitRuns(MemoryImage* source, int32_t x, int32_t y, const Rect& srcRect, const Color& color,
                bool mirrored);
  template <typename Pixel>
  void BlitAdditiveRuns(MemoryImage* source, int32_t x, int32_t y, const Rect& srcRect,
                        const Color& color, bool mirrored);
  // The run blits that have no hardware path: additive and/or mirrored.
  bool BlitRunsOnSurface(Image* image, int32_t x, int32_t y, const Rect& srcRect,
                         const Color& color, bool additive, bool mirrored);
  uint32_t ToSurfacePixel(uint32_t argb) const;
  void SetSourceKey(uint32_t key);
  void Upload16(const uint32_t* bits);
  void Upload32(const uint32_t* bits);
};

} // namespace Kit
