/*
 * Routes each drawing call to one of three places: the 3D interface when this image is the
 * display's draw surface with 3D on, MemoryImage's routines on the ARGB bits, or kernels that
 * write the locked DirectDraw surface. After a surface draw, FreeMemoryCopies drops the memory
 * copies so the surface alone holds the image. CreateSurface makes a surface of the image's size,
 * locks it and uploads the bits through Upload16 or Upload32, which convert pixels with
 * ToSurfacePixel and pick a source colour key. LockSurface and UnlockSurface nest through
 * mLockDepth, and the kernels, uploads and GetBits all read mLockDescription. GetBits rebuilds
 * ARGB bits from the surface, while BitsChanged, ReleaseSurface and the destructor unlock and
 * release it.
 */
#include "framework/graphics/DDImage.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/app/AppBase.h"
#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/ScopedCriticalSection.h"

namespace Kit {

using namespace platform::ddraw;

namespace {

// Nulls the pointer as well, so later nullptr checks see the array as gone and a second call
// deletes nothing.
template <typename T>
void Free(T*& array) {
  delete[] array;
  array = nullptr;
}

// The lowest value of 0..size-1 whose bit is clear; `size` when none is.
uint32_t FirstFree(const std::vector<uint32_t>& words) {
  // Word i covers values i*32 to i*32+31. Example: words {0xFFFFFFFF, 0x00000007} skip word 0,
  // then find bit 3 clear in word 1, giving 35.
  for (size_t i = 0; i < words.size(); ++i) {
    if (words[i] != 0xFFFFFFFFu) {
      uint32_t bit = 0;
      while (words[i] & (1u << bit)) ++bit;
      return static_cast<uint32_t>(i * 32 + bit);
    }
  }
  return static_cast<uint32_t>(words.size() * 32);
}

} // namespace

// The registration is undone by RemoveDDImage in the destructor.
DDImage::DDImage(DDInterface* display) : MemoryImage(display->mApp), mDisplay(display) {
  mDisplay->AddDDImage(this);
}

DDImage::~DDImage() {
  if (mSurface != nullptr) {
    // A lock still held is undone before the reference is dropped.
    if (mLockDepth > 0) mSurface->Unlock(nullptr);
    mSurface->Release();
    mSurface = nullptr;
  }
  mDisplay->RemoveDDImage(this);
}

bool DDImage::Is3DCase() const {
  // Only the display's own draw surface, and only with 3D on. Every other image, including one
  // with no surface, takes the software paths.
  return mDisplay->mIs3D && mSurface != nullptr && mSurface == mDisplay->mDrawSurface;
}

uint32_t DDImage::ToSurfacePixel(uint32_t p) const {
  const DDInterface& d = *mDisplay;
  const DDPIXELFORMAT& f = mLockDescription.ddpfPixelFormat;
  // Keeps the top bits of each 8-bit channel, shifts them into place and masks them with the last
  // lock's masks; alpha is dropped. Example (565 with shifts 11, 5, 0): 0xFFFF8040 gives red
  // 0xF800, green 0x400 and blue 0x08, so 0xFC08.
  return (((p >> (24 - d.mRedBits)) << d.mRedShift) & f.dwRBitMask) |
         (((p >> (16 - d.mGreenBits)) << d.mGreenShift) & f.dwGBitMask) |
         (((p >> (8 - d.mBlueBits)) << d.mBlueShift) & f.dwBBitMask);
}

namespace {

bool KnownMode(DrawMode mode) { return mode == DrawMode::Normal || mode == DrawMode::Additive; }

} // namespace

bool DDImage::TryFillPolygon(const Point* points, int32_t count, const Rect& clipRect,
                             const Color& color, DrawMode drawMode, int32_t tx, int32_t ty,
                             bool /*reserved*/) {
  if (!Is3DCase()) return false;
  // Returning false outside the 3D case tells the caller that nothing was filled; the last
  // argument is ignored.
  mDisplay->mD3DInterface->FillPolygon(points, count, &clipRect, color, drawMode, tx, ty);
  return true;
}

void DDImage::FillRect(const Rect& rect, const Color& color, DrawMode drawMode) {
  if (Is3DCase()) {
    mDisplay->mD3DInterface->FillRect(rect, color, drawMode);
    return;
  }
  if (!KnownMode(drawMode)) return;
  // This only refreshes the flags while no surface exists, because the flags are frozen once one
  // is made.
  UpdateTransparency();
  // Alpha, or transparency that is not a first-pixel key, has to be blended per pixel on the bits.
  // With 3D on, an image other than the draw surface also stays in bits.
  if (mForceBitsDrawing || mHasAlpha || (mHasTrans && !mKeyFromFirstPixel) || mDisplay->mIs3D) {
    MemoryImage::FillRect(rect, color, drawMode);
    return;
  }
  const bool drawn = drawMode == DrawMode::Normal ? FillRectOnSurface(rect, color)
                                                  : FillRectAdditiveOnSurface(rect, color);
  // The surface is the image only once it was drawn on.
  if (drawn) FreeMemoryCopies();
}

void DDImage::DrawLine(double startX, double startY, double endX, double endY, const Color& color,
                       DrawMode drawMode) {
  if (Is3DCase()) {
    mDisplay->mD3DInterface->DrawLine(startX, startY, endX, endY, color, drawMode);
    return;
  }
  // Unlike FillRect, any transparency here sends the line to the bits, even one keyed by the first
  // pixel.
  if (!KnownMode(drawMode)) return;
  // The flags as they stand: no transparency update first.
  if (mForceBitsDrawing || mHasAlpha || mHasTrans || mDisplay->mIs3D) {
    MemoryImage::DrawLine(startX, startY, endX, endY, color, drawMode);
    return;
  }
  const auto trunc = [](double v) { return static_cast<int32_t>(v); };
  // A horizontal line becomes a rect one pixel high drawn through FillRect, which does its own
  // routing. Example: x 2.7 to 10.2 at y 5 gives Rect(2, 5, 9, 1).
  if (startY == endY) {
    const double left = std::min(startX, endX), right = std::max(startX, endX);
    FillRect(
        Rect(trunc(left), trunc(startY), trunc(right) - trunc(left) + 1, trunc(endY - startY + 1)),
        color, drawMode);
    return;
  }
  // A vertical line becomes a rect one pixel wide in the same way.
  if (startX == endX) {
    const double top = std::min(startY, endY), bottom = std::max(startY, endY);
    FillRect(
        Rect(trunc(startX), trunc(top), trunc(endX - startX + 1), trunc(bottom) - trunc(top) + 1),
        color, drawMode);
    return;
  }
  // The transparency update is needed only on the diagonal path, because the rect paths run
  // through FillRect, which updates it itself.
  UpdateTransparency();
  const bool drawn = drawMode == DrawMode::Normal
                         ? DrawLineOnSurface(startX, startY, endX, endY, color)
                         : DrawLineAdditiveOnSurface(startX, startY, endX, endY, color);
  // The surface is the image only once it was drawn on.
  if (drawn) FreeMemoryCopies();
}

void DDImage::Blit(Image* image, int32_t x, int32_t y, const Rect& srcRect, const Color& color,
                   DrawMode drawMode) {
  UpdateTransparency();
  if (Is3DCase()) {
    auto* source = dynamic_cast<DDImage*>(image);
    // The DirectDraw blitter is used only for a plain, untinted copy from a surface without alpha.
    // Every other case goes to the 3D blit.
    if (source != nullptr && source->mSurface != nullptr && drawMode == DrawMode::Normal &&
        color == Color::White && !source->mHasAlpha) {
      HardwareBlit(source, x, y, srcRect);
    } else {
      mDisplay->mD3DInterface->Blit(image, static_cast<float>(x), static_cast<float>(y), srcRect,
                                    color, drawMode, false);
    }
    return;
  }
  if (!KnownMode(drawMode)) return;
  // The cursor-area images stay on the surface path even when 3D is on.
  const bool cursorArea =
      this == mDisplay->mOldCursorAreaImage || this == mDisplay->mNewCursorAreaImage;
  if (mForceBitsDrawing || mHasAlpha || (mHasTrans && !mKeyFromFirstPixel) ||
      (mDisplay->mIs3D && !cursorArea)) {
    if (drawMode == DrawMode::Normal)
      BlitNormal(image, x, y, srcRect, color);
    else
      BlitAdditive(image, x, y, srcRect, color);
    return;
  }
  const bool drawn = drawMode == DrawMode::Normal
                         ? BlitOnSurface(image, x, y, srcRect, color)
                         : BlitAdditiveOnSurface(image, x, y, srcRect, color);
  // The surface is the image only once it was drawn on.
  if (drawn) FreeMemoryCopies();
}

void DDImage::BlitAtFloat(Image* image, float x, float y, const Rect& srcRect, const Rect& clipRect,
                          const Color& color, DrawMode drawMode) {
  // Outside the 3D case this is a rotation by an angle of 0.
  if (!Is3DCase()) {
    BlitRotated(image, x, y, srcRect, clipRect, color, drawMode, 0.0, 0.0f, 0.0f);
    return;
  }
  // The clip is compared with the whole image at (x, y), not with srcRect. Fully shown uses the
  // plain blit; partly shown uses the clipped float blit; a zero width or height draws nothing.
  // Example: a 50 x 40 image at (90, 0) with a clip of (0, 0, 100, 100) shows 10 x 40 and takes
  // the clipped blit.
  const FRect shown = FRect(clipRect.mX, clipRect.mY, clipRect.mWidth, clipRect.mHeight)
                          .Intersection(FRect(x, y, image->GetWidth(), image->GetHeight()));
  if (shown.mWidth == image->GetWidth() && shown.mHeight == image->GetHeight())
    mDisplay->mD3DInterface->Blit(image, x, y, srcRect, color, drawMode, true);
  else if (shown.mWidth != 0 && shown.mHeight != 0)
    mDisplay->mD3DInterface->BlitAtFloat(image, x, y, srcRect, clipRect, color, drawMode);
}

bool DDImage::LockedFormat(PixelFormat& format) const {
  const DDPIXELFORMAT& f = mLockDescription.ddpfPixelFormat;
  // A 32-bit surface counts as Xrgb8888 without its masks being checked. A 16-bit surface needs
  // blue in the low 5 bits, so BGR layouts give false.
  if (f.dwRGBBitCount == 32) {
    format = PixelFormat::Xrgb8888;
    return true;
  }
  if (f.dwRGBBitCount != 16 || f.dwBBitMask != 0x001F) return false;
  if (f.dwRBitMask == 0xF800 && f.dwGBitMask == 0x07E0) {
    format = PixelFormat::Rgb565;
    return true;
  }
  if (f.dwRBitMask == 0x7C00 && f.dwGBitMask == 0x03E0) {
    format = PixelFormat::Rgb555;
    return true;
  }
  return false;
}

void DDImage::BlitMatrix(Image* image, float x, float y, const Matrix3& matrix,
                         const Rect& clipRect, const Color& color, DrawMode drawMode,
                         const Rect& srcRect, bool linearBlend) {
  if (Is3DCase()) {
    mDisplay->mD3DInterface->BlitMatrix(image, &clipRect, color, drawMode, srcRect, matrix,
                                        linearBlend, x, y, true);
    return;
  }
  // The surface is made first, so that the lock finds the uploaded image to draw over.
  EnsureSurface();
  if (!LockSurface()) return;
  PixelFormat format;
  if (LockedFormat(format))
    BlitMatrixToBits(image, x, y, matrix, clipRect, color, drawMode, srcRect,
                     mLockDescription.lpSurface, mLockDescription.lPitch, format, linearBlend);
  UnlockSurface();
  // This runs even when the format was unknown; the surface still holds the uploaded image.
  FreeMemoryCopies();
}

void DDImage::BlitTriangles(Image* image, const TriangleVertex* vertices, int32_t triangleCount,
                            const Rect& clipRect, const Color& color, DrawMode drawMode, float tx,
                            float ty, bool linearBlend) {
  if (Is3DCase()) {
    mDisplay->mD3DInterface->BlitTriangles(vertices, triangleCount, color, drawMode, image, tx, ty,
                                           linearBlend);
    return;
  }
  EnsureSurface();
  if (!LockSurface()) return;
  PixelFormat format;
  if (LockedFormat(format))
    BlitTrianglesToBits(image, vertices, triangleCount, clipRect, color, drawMode,
                        mLockDescription.lpSurface, mLockDescription.lPitch, format, tx, ty,
                        linearBlend);
  UnlockSurface();
  FreeMemoryCopies();
}

void DDImage::BlitMirrored(Image* image, int32_t x, int32_t y, const Rect& srcRect,
                           const Color& color, DrawMode drawMode) {
  UpdateTransparency();
  if (Is3DCase()) {
    mDisplay->mD3DInterface->BlitMirrored(image, static_cast<float>(x), static_cast<float>(y),
                                          srcRect, color, drawMode, false);
    return;
  }
  if (!KnownMode(drawMode)) return;
  const bool drawn = drawMode == DrawMode::Normal
                         ? BlitMirroredOnSurface(image, x, y, srcRect, color)
                         : BlitMirroredAdditiveOnSurface(image, x, y, srcRect, color);
  // The surface is the image only once it was drawn on.
  if (drawn) FreeMemoryCopies();
}

void DDImage::SetSourceKey(uint32_t key) {
  // The low and high values are equal, so exactly one surface value is transparent.
  DDCOLORKEY colorKey{key, key};
  mSurface->SetColorKey(DDCKEY_SRCBLT, &colorKey);
}

void DDImage::Upload16(const uint32_t* bits) {
  const size_t count = PixelCount();
  std::vector<uint16_t> converted(count);
  uint32_t key = 0;
  bool keyFound = false;
  // The tentative key is the converted value of the first pixel that is not fully opaque.
  for (size_t i = 0; i < count; ++i) {
    converted[i] = static_cast<uint16_t>(ToSurfacePixel(bits[i]));
    if (!keyFound && (bits[i] >> 24) < 255) {
      key = converted[i];
      keyFound = true;
    }
  }
  if (!mHasTrans) {
    // Nothing to key.
  } else if (mKeyFromFirstPixel) {
    // A first-pixel key makes every pixel that converts to the same value as pixel 0 transparent.
    key = count > 0 ? converted[0] : 0;
  } else {
    bool collides = false;
    // Conversion can merge colours. Example: translucent 0x80FF0000 and opaque 0xFFF80000 both
    // become 0xF800 in 565, so that key would hide a visible pixel.
    for (size_t i = 0; i < count && !collides; ++i)
      collides = (bits[i] >> 24) == 255 && converted[i] == key;
    if (collides) {
      // There are 2048 words of 32 bits, one bit for each 16-bit value. It marks every pixel whose
      // alpha is not zero, which includes translucent ones.
      std::vector<uint32_t> used(2048, 0);
      for (size_t i = 0; i < count; ++i)
        if ((bits[i] >> 24) != 0) used[converted[i] >> 5] |= 1u << (converted[i] & 31);
      // The lowest free value of the highest block of 32 that has one.
      for (uint32_t word = 0; word < 2048; ++word) {
        if (used[word] == 0xFFFFFFFFu) continue;
        uint32_t bit = 0;
        while (used[word] & (1u << bit)) ++bit;
        key = word * 32 + bit;
      }
    }
    // Every pixel that is not fully opaque is overwritten with the key.
    for (size_t i = 0; i < count; ++i)
      if ((bits[i] >> 24) != 255) converted[i] = static_cast<uint16_t>(key);
  }
  auto* row = static_cast<uint8_t*>(mLockDescription.lpSurface);
  // Rows sit lPitch bytes apart, which may be more than mWidth * 2, so each row is copied
  // separately.
  for (int32_t y = 0; y < mHeight; ++y, row += mLockDescription.lPitch)
    std::memcpy(row, &converted[static_cast<size_t>(y) * mWidth], mWidth * sizeof(uint16_t));
  if (mHasTrans) SetSourceKey(key);
}

void DDImage::Upload32(const uint32_t* bits) {
  const size_t count = PixelCount();
  uint32_t key = 0;
  // In the 32-bit case the tentative key is the raw ARGB value with its alpha byte, not a
  // converted one.
  for (size_t i = 0; i < count; ++i) {
    if ((bits[i] >> 24) < 255) {
      key = bits[i];
      break;
    }
  }
  if (mHasTrans && mKeyFromFirstPixel) {
    key = count > 0 ? ToSurfacePixel(bits[0]) : 0;
  } else if (mHasTrans) {
    bool collides = false;
    for (size_t i = 0; i < count && !collides; ++i)
      collides = (bits[i] >> 24) == 255 && (bits[i] & 0xFFFFFF) == key;
    if (collides) {
      // 2 MB, held only while searching.
      std::vector<uint32_t> used(1u << 19, 0);
      for (uint32_t i = 0; i < count; ++i) {
        if ((bits[i] >> 24) == 0) continue;
        const uint32_t rgb = bits[i] & 0xFFFFFF;
        used[rgb >> 5] |= 1u << (rgb & 31);
      }
      key = FirstFree(used);
    }
  }
  const bool keyed = mHasTrans && !mKeyFromFirstPixel;
  auto* row = static_cast<uint8_t*>(mLockDescription.lpSurface);
  for (int32_t y = 0; y < mHeight; ++y, row += mLockDescription.lPitch) {
    auto* out = reinterpret_cast<uint32_t*>(row);
    const uint32_t* in = bits + static_cast<size_t>(y) * mWidth;
    for (int32_t x = 0; x < mWidth; ++x)
      out[x] = keyed && (in[x] >> 24) != 255 ? key : ToSurfacePixel(in[x]);
  }
  if (mHasTrans) SetSourceKey(key);
}

bool DDImage::CreateSurface() {
  if (mSurface != nullptr) return true;
  UpdateTransparency();
  // An image with alpha never gets a surface; its callers keep drawing on the bits.
  if (mHasAlpha) return false;
  // Recorded so that Restore can make the surface again.
  mSurfaceRequested = true;
  // GetBits is called so that the upload has the ARGB bits to read.
  if (mColorTable != nullptr) GetBits();

  DDSURFACEDESC2 desc;
  std::memset(&desc, 0, sizeof desc);
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
  desc.dwWidth = static_cast<DWORD>(mWidth);
  desc.dwHeight = static_cast<DWORD>(mHeight);
  desc.ddsCaps.dwCaps = mInVideoMemory ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY;

  // The display's critical section is held through creation and upload.
  ScopedCriticalSection lock(&mDisplay->mCritSect);
  if (mDisplay->CreateSurface(&desc, &mSurface, nullptr) < 0) {
    mSurface = nullptr;
    return false;
  }
  // When the lock fails, the new surface is kept but false is returned.
  if (!LockSurface()) return false;
  const DWORD depth = mLockDescription.ddpfPixelFormat.dwRGBBitCount;
  if (depth == 16) {
    if (mBits != nullptr)
      Upload16(mBits);
    else if (mHasTrans)
      SetSourceKey(0);
  } else if (depth == 32) {
    if (mBits != nullptr) Upload32(mBits);
  } else {
    // Depths other than 16 and 32 are unlocked and reported as false; mSurface stays set.
    UnlockSurface();
    return false;
  }
  UnlockSurface();
  return true;
}

void DDImage::ReleaseSurface() {
  if (mSurface == nullptr) return;
  // When no memory copy is left, the surface is read back first so the image survives the release.
  if (mBits == nullptr && mColorTable == nullptr && mTextureData == nullptr) GetBits();
  if (mLockDepth > 0) mSurface->Unlock(nullptr);
  mLockDepth = 0;
  mSurface->Release();
  mSurface = nullptr;
}

DirectDrawSurface* DDImage::EnsureSurface() {
  // This can still return nullptr if creation failed, for example for an image with alpha.
  if (mSurface == nullptr) CreateSurface();
  return mSurface;
}

void DDImage::FreeMemoryCopies() {
  FreeBits();
  Free(mNativeAlpha);
  Free(mRLAdditive);
  Free(mRLAlpha);
  Free(mColorTable);
  Free(mColorIndices);
}

bool DDImage::LockSurface() {
  // The 3D case is never locked, because the 3D renderer draws there.
  if (Is3DCase()) return false;
  if (mLockDepth == 0) {
    // Only the outermost lock clears and refills the description. A failed lock leaves mLockDepth
    // unchanged.
    std::memset(&mLockDescription, 0, sizeof mLockDescription);
    mLockDescription.dwSize = sizeof mLockDescription;
    if (EnsureSurface() == nullptr) return false;
    if (mSurface->Lock(nullptr, &mLockDescription, DDLOCK_WAIT, nullptr) != platform::DD_OK)
      return false;
  }
  ++mLockDepth;
  return true;
}

bool DDImage::UnlockSurface() {
  if (Is3DCase()) return false;
  // An extra unlock is harmless and reports success.
  if (mLockDepth <= 0) return true;
  if (--mLockDepth == 0) mSurface->Unlock(nullptr);
  return true;
}

void DDImage::AttachSurface(DirectDrawSurface* surface) {
  // This flag makes ReleaseBits, FreeAllCaches and FreeDisplayPixels do nothing for the adopted
  // surface.
  mSurfaceAttached = true;
  mSurface = surface;
  mSurface->AddRef();
  DDSURFACEDESC desc;
  std::memset(&desc, 0, sizeof desc);
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_HEIGHT | DDSD_WIDTH;
  mSurface->GetSurfaceDesc(&desc);
  mWidth = static_cast<int32_t>(desc.dwWidth);
  mHeight = static_cast<int32_t>(desc.dwHeight);
  // The adopted surface may be locked and read back.
  mHardwareOnly = false;
}

void DDImage::SetSurfaceInVideoMemory(bool inVideoMemory) {
  if (mInVideoMemory == inVideoMemory) return;
  mInVideoMemory = inVideoMemory;
  // The pixels are read back before the surface goes, and the next EnsureSurface makes it in the
  // new memory.
  GetBits();
  ReleaseSurface();
}

void DDImage::ApplyColorKey() {
  // This applies only to first-pixel-keyed images whose surface exists or can be made.
  if (!CreateSurface() || mHardwareOnly || !mHasTrans || !mKeyFromFirstPixel) return;
  if (mDisplay->mPrimarySurface == nullptr) return;
  DDSURFACEDESC primary;
  std::memset(&primary, 0, sizeof primary);
  primary.dwSize = sizeof primary;
  primary.dwFlags = DDSD_PIXELFORMAT | DDSD_WIDTH | DDSD_HEIGHT;
  if (mDisplay->mPrimarySurface->GetSurfaceDesc(&primary) != platform::DD_OK) return;
  const DWORD depth = primary.ddpfPixelFormat.dwRGBBitCount;
  if (depth != 16 && depth != 24 && depth != 32) return;
  if (!LockSurface()) return;
  const void* first = mLockDescription.lpSurface;
  // The key is the first pixel of this image's surface, 16 or 32 bits wide according to the
  // primary surface's depth.
  const uint32_t key =
      depth == 16 ? *static_cast<const uint16_t*>(first) : *static_cast<const uint32_t*>(first);
  SetSourceKey(key);
  UnlockSurface();
}

void DDImage::ReleaseBits() {
  if (mSurfaceAttached) return;
  mReleaseBitsWanted = true;
  UpdateTransparency();
  // With 3D acceleration the surface is read back and dropped, and MemoryImage does the release.
  if (mApp != nullptr && mApp->Is3DAccelerated()) {
    if (mSurface != nullptr) {
      GetBits();
      ReleaseSurface();
    }
    MemoryImage::ReleaseBits();
  } else if (mSurfaceRequested && CreateSurface()) {
    FreeBits();
    Free(mColorIndices);
    Free(mColorTable);
  } else {
    MemoryImage::ReleaseBits();
  }
}

void DDImage::FreeAllCaches() {
  if (mSurfaceAttached) return;
  FreeSoftwareCaches();
  FreeTextures();
  ReleaseSurface();
}

void DDImage::Restore() {
  // The states that were asked for are replayed in this order: palette first, then releasing the
  // bits, then the surface.
  if (mPaletteWanted) ConvertToPalette();
  if (mReleaseBitsWanted) ReleaseBits();
  if (mSurfaceRequested) CreateSurface();
}

void DDImage::BitsChanged() {
  MemoryImage::BitsChanged();
  // The surface now holds old pixels, so it is dropped; the next surface use uploads the new bits.
  if (mSurface != nullptr) {
    if (mLockDepth > 0) mSurface->Unlock(nullptr);
    mLockDepth = 0;
    mSurface->Release();
    mSurface = nullptr;
  }
}

void DDImage::UpdateTransparency() {
  if (mSurface != nullptr) return;
  MemoryImage::UpdateTransparency();
}

void DDImage::FreeDisplayPixels() {
  if (mSurfaceAttached) return;
  // A memory copy is made before the surface is released, so the image is not lost.
  if (mBits == nullptr && mColorIndices == nullptr) GetBits();
  Free(mNativeAlpha);
  Free(mRLAdditive);
  ReleaseSurface();
}

void DDImage::Create(int32_t width, int32_t height) {
  // Indices of the old size would be read past their end at the new one.
  ResetRaster(width, height);
  BitsChanged();
}

uint32_t* DDImage::GetBits() {
  if (mBits != nullptr) return mBits;
  // With no surface, MemoryImage supplies the bits.
  if (mSurface == nullptr) return MemoryImage::GetBits();
  // A hardware-only image, or a failed lock, gives nullptr.
  if (mHardwareOnly || !LockSurface()) return nullptr;
  const DDInterface& d = *mDisplay;
  uint32_t* bits = AllocateBits();
  const bool wide = mLockDescription.ddpfPixelFormat.dwRGBBitCount == 32;
  const auto* row = static_cast<const uint8_t*>(mLockDescription.lpSurface);
  for (int32_t y = 0; y < mHeight; ++y, row += mLockDescription.lPitch) {
    uint32_t* out = bits + static_cast<size_t>(y) * mWidth;
    for (int32_t x = 0; x < mWidth; ++x) {
      const uint32_t s = wide ? reinterpret_cast<const uint32_t*>(row)[x]
                              : reinterpret_cast<const uint16_t*>(row)[x];
      // Each field moves to the top of its byte with the low bits zero, and bits from other fields
      // end up above 8 and are masked off. Example (565): 0xFC08 gives 0xF8, 0x80 and 0x40, so
      // 0xFFF88040.
      const uint32_t r = ((s >> d.mRedShift) << (8 - d.mRedBits)) & 0xFF;
      const uint32_t g = ((s >> d.mGreenShift) << (8 - d.mGreenBits)) & 0xFF;
      const uint32_t b = ((s >> d.mBlueShift) << (8 - d.mBlueBits)) & 0xFF;
      out[x] = 0xFF000000u | r << 16 | g << 8 | b;
    }
  }
  mBits = bits;
  UnlockSurface();
  return mBits;
}

bool DDImage::ConvertToPalette() {
  const bool converted = MemoryImage::ConvertToPalette();
  // A converted image drops its surface, which no longer matches the image.
  if (converted && mSurface != nullptr) ReleaseSurface();
  return converted;
}

} // namespace Kit
