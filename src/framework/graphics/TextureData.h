#pragma once

#include <cstdint>
#include <vector>

#include "framework/graphics/Matrix3.h"
#include "framework/graphics/Rect.h"
#include "framework/raster/TriangleVertex.h"
#include "platform/d3d.h"
#include "platform/ddraw.h"

namespace Kit {

class MemoryImage;

// Texture format codes; gSupportedTextureFormats ORs them.
enum TextureFormatCode {
  TEXTURE_FORMAT_NONE = 0,
  TEXTURE_FORMAT_A8R8G8B8 = 1,
  TEXTURE_FORMAT_A4R4G4B4 = 2,
  TEXTURE_FORMAT_R5G6B5 = 4,
  TEXTURE_FORMAT_PALETTE8 = 8,
};

// Texture flags of an image (MemoryImage::mTextureFlags).
enum TextureFlag {
  TEXTURE_FLAG_POWER_OF_TWO = 1, // pieces sized to the next power of two
  TEXTURE_FLAG_SMALL_PIECES = 2, // every piece 64 x 64
  TEXTURE_FLAG_PREFER_4444 = 4,  // A4R4G4B4 for images that need alpha
  TEXTURE_FLAG_NO_565 = 8,       // opaque images keep A8R8G8B8
};

// One texture of an image, covering one cell of its grid.
struct TexturePiece {
  platform::ddraw::DirectDrawSurface7* mTexture = nullptr; // owned; null until made
  int32_t mWidth = 0;                                      // the texture's own size
  int32_t mHeight = 0;
};

// The renderer's textures of one image. The image holds the only pointer to
// it (MemoryImage::mTextureData); the renderer makes and deletes it. The
// image is cut into a grid of pieces of one stride, each a texture of a
// power-of-two size within the device's limits.
class TextureData {
public:
  TextureData() = default;
  ~TextureData();
  TextureData(const TextureData&) = delete;
  TextureData& operator=(const TextureData&) = delete;

  // Chooses the format, lays out and makes the pieces when the size, format
  // or flags changed, and uploads the pixels.
  void CreateTextures(MemoryImage* image, platform::d3d::Direct3DDevice7* device,
                      platform::ddraw::DirectDraw7* ddraw);
  void CreateTextureDimensions(MemoryImage* image);
  // Format, size, flags and change count stay.
  void ReleaseTextures();
  // The piece holding image pixel (x, y); width and height are cut to it and
  // the corners of that block are given in the piece's texture coordinates.
  platform::ddraw::DirectDrawSurface7* GetTexture(int32_t x, int32_t y, int32_t& width,
                                                  int32_t& height, float& uLeft, float& vTop,
                                                  float& uRight, float& vBottom);

  // Drawing of the pieces; the renderer has begun the scene and set the
  // blend and filter. color is packed 0xAARRGGBB.
  void Blit(platform::d3d::Direct3DDevice7* device, float x, float y, const Rect& srcRect,
            uint32_t color);
  void BlitMatrix(platform::d3d::Direct3DDevice7* device, const Matrix3& matrix,
                  const Rect& srcRect, uint32_t color, const Rect* clipRect, float x, float y,
                  bool centred);
  void BlitTriangles(platform::d3d::Direct3DDevice7* device, const TriangleVertex* vertices,
                     int32_t count, uint32_t color, float tx, float ty);

  std::vector<TexturePiece> mTextures;                    // row-major
  platform::ddraw::DirectDrawPalette* mPalette = nullptr; // owned; format 8 only
  int32_t mWidth = 0;                                     // the image's size at the last upload
  int32_t mHeight = 0;
  int32_t mTexPieceCols = 0;
  int32_t mTexPieceRows = 0;
  int32_t mTexPieceWidth = 64; // the stride of the pieces over the image
  int32_t mTexPieceHeight = 64;
  int32_t mBitsChangedCount = 0; // the image's change count at the last upload
  int32_t mTexMemSize = 0;       // bytes of the pieces, and 1024 for a palette
  float mMaxTotalU = 0.0f;       // the image's size measured in pieces
  float mMaxTotalV = 0.0f;
  int32_t mPixelFormat = TEXTURE_FORMAT_NONE; // of every piece; none: nothing usable
  uint32_t mImageFlags = 0;                   // the image's texture flags at the last upload

private:
  // False when the source rect leaves the uploaded image.
  bool Covers(const Rect& srcRect) const;
};

// The preferred piece size of each image dimension 0..1023, built on first
// use: the next power of two, unless that wastes more than 64 texels, in
// which case a smaller power of two whose last piece wastes little or is a
// power of two itself.
extern int32_t gTexturePieceSizeTable[1024];

// Adjusts a piece size in place to the device's limits (see the table).
void D3DTextureSize(int32_t& width, int32_t& height, bool powerOfTwo, uint32_t flags);
void D3DTexturePixelFormat(int32_t code, platform::ddraw::DDPIXELFORMAT& format);
// 0 for a format that is none of the four exactly.
int32_t D3DTextureFormatCode(const platform::ddraw::DDPIXELFORMAT& format);
// Enumeration callbacks: into gSupportedTextureFormats, or into the int the
// context points to.
platform::HRESULT EnumTextureFormatsCallback(platform::ddraw::DDPIXELFORMAT* format, void* context);
platform::HRESULT EnumTextureFormatsMaskCallback(platform::ddraw::DDPIXELFORMAT* format,
                                                 void* context);

// A managed texture surface; null when it cannot be made.
platform::ddraw::DirectDrawSurface7* CreateTextureSurface(platform::d3d::Direct3DDevice7* device,
                                                          platform::ddraw::DirectDraw7* ddraw,
                                                          int32_t width, int32_t height,
                                                          int32_t format);
// Fills one piece from the image block at (x, y); texels beyond the image
// are 0.
void CopyImageToTexture(platform::ddraw::DirectDrawSurface7* texture, MemoryImage* image, int32_t x,
                        int32_t y, int32_t pieceWidth, int32_t pieceHeight, int32_t format);
// Rebuilds the image's ARGB bits (already allocated) from its textures;
// false without a texture record or when a texture cannot be read.
bool CopyTexturesToBits(MemoryImage* image);

} // namespace Kit
