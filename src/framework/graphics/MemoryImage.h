#pragma once

#include <cstdint>

namespace Kit {

// The software image: 32-bit ARGB pixels in memory (alpha in the top byte, not
// premultiplied, row pitch = width). For now it holds what the triangle
// rasterizer reads of a texture: the size, the bits and the transparency flags.
class MemoryImage {
public:
  MemoryImage();
  virtual ~MemoryImage();

  MemoryImage(const MemoryImage&) = delete;
  MemoryImage& operator=(const MemoryImage&) = delete;

  int32_t GetWidth() const { return mWidth; }
  int32_t GetHeight() const { return mHeight; }

  // Notes that the pixels changed: the transparency flags must be recomputed.
  virtual void BitsChanged();
  // Recomputes mHasTrans and mHasAlpha when they are stale and not forced.
  virtual void UpdateTransparency();
  // Replaces size and pixels with a copy of width x height values.
  virtual void SetBits(const uint32_t* pixels, int32_t width, int32_t height,
                       bool updateTransparency);
  // New size; the pixels (all 0) are allocated by the next GetBits.
  virtual void Create(int32_t width, int32_t height);
  // The ARGB pixels, allocated as transparent black when missing.
  virtual uint32_t* GetBits();
  // Forces the two flags; they are never recomputed afterwards.
  virtual void SetTransparency(bool hasTransparent, bool hasTranslucent);

  int32_t mWidth = 0;
  int32_t mHeight = 0;
  uint32_t* mBits = nullptr; // width x height pixels, then one end word
  int32_t mChangeCount = 0;
  bool mForced = false;
  bool mHasTrans = false; // some pixel has alpha 0
  bool mHasAlpha = false; // some pixel has an alpha strictly between 0 and 255
  bool mTransDirty = false;

private:
  uint32_t PixelCount() const;
  void FreeBits();
};

} // namespace Kit
