#pragma once

#include <cstdint>
#include <functional>

#include "framework/graphics/FRect.h"
#include "framework/graphics/Image.h"
#include "framework/raster/PixelFormat.h"

namespace Kit {

class AppBase;
class NativeDisplay;
class TextureData;

// The software image: 32-bit ARGB pixels in memory (alpha in the top byte, not
// premultiplied, row pitch = width, one end word 0x4beefade after the last
// pixel), plus copies derived on demand and dropped whenever the pixels
// change. The pixels live in one or more forms: the ARGB bits, a 256-entry
// colour table with one index per pixel, display pixels alone (bits released
// in 2D) or the renderer's texture alone (bits released in 3D). A fresh image
// has none until its first GetBits.
//
// Every image registers with its application from construction to
// destruction, so that the application can walk all of them when the display
// is lost or re-created. One thread at a time may use an image.
class MemoryImage : public Image {
public:
  // The global application's image.
  MemoryImage();
  explicit MemoryImage(AppBase* app);
  // Deep copy of every form and cache except the textures, which are never
  // shared. An image holding no pixels at all is read (and left as it was).
  MemoryImage(const MemoryImage& other);
  MemoryImage& operator=(const MemoryImage&) = delete;
  ~MemoryImage() override;

  // Drawing into the ARGB bits; each kernel ends with BitsChanged. A
  // palettised image, or one whose bits were released, becomes a plain ARGB
  // image when drawn into.
  void FillRect(const Rect& rect, const Color& color, DrawMode drawMode) override;
  void ClearRect(const Rect& rect) override;
  void DrawLine(double startX, double startY, double endX, double endY, const Color& color,
                DrawMode drawMode) override;
  void Blit(Image* image, int32_t x, int32_t y, const Rect& srcRect, const Color& color,
            DrawMode drawMode) override;
  void BlitAtFloat(Image* image, float x, float y, const Rect& srcRect, const Rect& clipRect,
                   const Color& color, DrawMode drawMode) override;
  void BlitRotated(Image* image, float x, float y, const Rect& srcRect, const Rect& clipRect,
                   const Color& color, DrawMode drawMode, double angle, float rotCenterX,
                   float rotCenterY) override;
  void BlitStretched(Image* image, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                     const Color& color, DrawMode drawMode, bool fastStretch) override;
  void BlitMatrix(Image* image, float x, float y, const Matrix3& matrix, const Rect& clipRect,
                  const Color& color, DrawMode drawMode, const Rect& srcRect,
                  bool linearBlend) override;
  void BlitTriangles(Image* image, const TriangleVertex* vertices, int32_t triangleCount,
                     const Rect& clipRect, const Color& color, DrawMode drawMode, float tx,
                     float ty, bool linearBlend) override;

  // The image in the display's channel layout, premultiplied by alpha, alpha
  // kept in the top byte: 256 entries (one per colour-table entry) for a
  // palettised image, width x height otherwise. Built when missing.
  virtual uint32_t* GetDisplayPixels(const NativeDisplay* display);
  // One byte per pixel: the distance to the end of the pixel's run in its row
  // (capped at 255), runs being alpha 0, alpha 255 or anything between. The
  // transparency flags are brought up to date on every call.
  virtual uint8_t* GetAlphaRuns();
  // The same with runs of display pixels that are black or not.
  virtual uint8_t* GetColorRuns(const NativeDisplay* display);
  // Drops the ARGB copy once display pixels (2D) or a texture (3D) hold the
  // image; remembered, so that Restore asks again.
  virtual void ReleaseBits();
  // Frees display pixels and both run tables, keeping a pixel source.
  virtual void FreeSoftwareCaches();
  virtual void FreeTextures();
  virtual void FreeAllCaches();
  // Re-applies a pending palette conversion and bit release, after the
  // display was re-created.
  virtual void Restore();
  // Counts the change, marks the transparency flags stale and drops the three
  // software caches; textures notice the change count themselves.
  virtual void BitsChanged();
  // Recomputes mHasTrans and mHasAlpha when they are stale and not forced.
  virtual void UpdateTransparency();
  // Frees display pixels and colour runs (which depend on the display),
  // keeping a pixel source; the alpha runs stay.
  virtual void FreeDisplayPixels();
  // Every pixel transparent black.
  virtual void Clear();
  // Whether an image of that size may be made: at most 16384 a side and
  // 16777216 pixels, the limits of the image loaders (a side of 0 or less
  // makes an empty image).
  static bool SizeAllowed(int64_t width, int64_t height);

  // Replaces size and pixels with a copy of width x height values. Every way
  // of giving an image its size throws std::length_error for a size beyond
  // SizeAllowed, before anything changes or is allocated.
  virtual void SetBits(const uint32_t* pixels, int32_t width, int32_t height,
                       bool updateTransparency);
  // As SetBits, but takes the raster over instead of copying it: width x
  // height pixels from malloc (best with a word to spare after them, where the
  // end word goes; otherwise the block grows by one word).
  void TakeBits(uint32_t* pixels, int32_t width, int32_t height, bool updateTransparency);
  // New size; the pixels (all 0) are allocated by the next GetBits.
  virtual void Create(int32_t width, int32_t height);
  // The ARGB pixels, rebuilt from whatever form holds the image; without any
  // the image reads as transparent black.
  virtual uint32_t* GetBits();
  // Forces the two flags; they are never recomputed afterwards.
  virtual void SetTransparency(bool hasTransparent, bool hasTranslucent);
  virtual void SetBlendFromBits(bool blendFromBits);
  // Colour table and indices instead of bits, when the image has at most 256
  // distinct values; otherwise false and the bits stay.
  virtual bool ConvertToPalette();

  // Kernels behind the slots above, also used by derived images.
  void DrawLineNormal(double startX, double startY, double endX, double endY, const Color& color);
  void DrawLineAdditive(double startX, double startY, double endX, double endY, const Color& color);
  void BlitNormal(Image* image, int32_t x, int32_t y, const Rect& srcRect, const Color& color);
  void BlitAdditive(Image* image, int32_t x, int32_t y, const Rect& srcRect, const Color& color);

  // The part of the clip rect that the source rect, turned by angle about the
  // pivot (relative to the source rect) and placed at (x, y), may cover.
  static bool GetRotatedBounds(float x, float y, const Rect& srcRect, const Rect& clipRect,
                               double angle, FRect& bounds, float rotCenterX, float rotCenterY);
  // Draw into any pixel memory (pitch in bytes) without BitsChanged; the
  // surface image runs them on its locked surface.
  void BlitMatrixToBits(Image* image, float x, float y, const Matrix3& matrix, const Rect& clipRect,
                        const Color& color, DrawMode drawMode, const Rect& srcRect, void* bits,
                        int32_t pitch, PixelFormat format, bool linearBlend);
  void BlitTrianglesToBits(Image* image, const TriangleVertex* vertices, int32_t triangleCount,
                           const Rect& clipRect, const Color& color, DrawMode drawMode, void* bits,
                           int32_t pitch, PixelFormat format, float tx, float ty, bool linearBlend);

  // The destination rect clipped, and the fractional part of the source rect
  // that still shows; false when nothing shows.
  static bool GetStretchRects(const Rect& srcRect, const Rect& clipRect, const Rect& destRect,
                              FRect& srcOut, Rect& destOut);
  void BlitStretchedNearest(Image* image, const Rect& destRect, const FRect& srcRect,
                            const Color& color, DrawMode drawMode);
  void BlitStretchedFiltered(Image* image, const Rect& destRect, const FRect& srcRect,
                             const Color& color, DrawMode drawMode);
  // The filtered kernel without its compose, for a width x height
  // destination: begin() once the source is open for reading, then
  // row(i, values) for each destination row i that some source row reaches
  // (the other rows are all alpha 0). False, and no call, when the source is
  // not a software image or none of it shows.
  static bool FilterStretched(Image* image, int32_t width, int32_t height, const FRect& srcRect,
                              const std::function<void()>& begin,
                              const std::function<void(int32_t, const uint32_t*)>& row);

  uint32_t* mBits = nullptr;           // width x height pixels, then the end word; malloc's
  int32_t mChangeCount = 0;            // the renderer compares it with its texture's
  TextureData* mTextureData = nullptr; // owned by the renderer
  uint32_t mTextureFlags = 0;          // read by the renderer
  uint32_t* mColorTable = nullptr;     // 256 ARGB entries of a palettised image
  uint8_t* mColorIndices = nullptr;    // width x height indices into mColorTable
  bool mForced = false;                // the two flags below were set, not scanned
  bool mHasTrans = false;              // some pixel has alpha 0
  bool mHasAlpha = false;              // some pixel has an alpha strictly between 0 and 255
  bool mVolatile = false;
  bool mReleaseBitsWanted = false;
  bool mPaletteWanted = false;
  uint32_t* mNativeAlpha = nullptr; // display pixels
  uint8_t* mRLAlpha = nullptr;      // alpha runs
  uint8_t* mRLAdditive = nullptr;   // colour runs
  bool mTransDirty = false;         // mHasTrans and mHasAlpha must be recomputed
  AppBase* mApp = nullptr;          // registered with; not owned

protected:
  size_t PixelCount() const;
  // width x height zeroed pixels and the end word.
  uint32_t* AllocateBits();
  // mBits given back to the C allocator.
  void FreeBits();
  // Lets go of the raster and its colour table before a new raster of that
  // size; a size beyond the limits is refused first.
  void ResetRaster(int32_t width, int32_t height);

private:
  const uint8_t* SaturationTable() const;
};

// An ARGB value in the display's channel layout, premultiplied by alpha,
// alpha kept in the top byte.
uint32_t ToDisplayPixel(uint32_t argb, const NativeDisplay& display);

// Gives every pixel an index into a table of the distinct values, in order of
// first appearance; false at the 257th distinct value. Table entries beyond
// the values found are not written.
bool BuildColorTable(const uint32_t* pixels, int32_t width, int32_t height, uint8_t* indices,
                     uint32_t* table);

} // namespace Kit
