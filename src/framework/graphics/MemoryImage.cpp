#include "framework/graphics/MemoryImage.h"

#include <algorithm>

namespace Kit {

namespace {

// Written after the last pixel; a kernel that overruns its row shows up there.
constexpr uint32_t kEndWord = 0x4beefade;

} // namespace

MemoryImage::MemoryImage() = default;

MemoryImage::~MemoryImage() { FreeBits(); }

uint32_t MemoryImage::PixelCount() const {
  if (mWidth <= 0 || mHeight <= 0) return 0;
  return static_cast<uint32_t>(mWidth) * static_cast<uint32_t>(mHeight);
}

void MemoryImage::FreeBits() {
  delete[] mBits;
  mBits = nullptr;
}

void MemoryImage::BitsChanged() {
  mChangeCount += 1;
  mTransDirty = true;
}

void MemoryImage::UpdateTransparency() {
  if (!mTransDirty || mForced) return;
  mHasAlpha = false;
  if (mBits != nullptr) {
    mHasTrans = false;
    const uint32_t* end = mBits + PixelCount();
    for (const uint32_t* p = mBits; p != end; ++p) {
      const uint32_t alpha = *p >> 24;
      if (alpha == 0)
        mHasTrans = true;
      else if (alpha != 255)
        mHasAlpha = true;
    }
  } else {
    mHasTrans = true;
  }
  mTransDirty = false;
}

void MemoryImage::SetBits(const uint32_t* pixels, int32_t width, int32_t height,
                          bool updateTransparency) {
  FreeBits();
  mWidth = width;
  mHeight = height;
  const uint32_t count = PixelCount();
  mBits = new uint32_t[count + 1];
  std::copy(pixels, pixels + count, mBits);
  mBits[count] = kEndWord;
  BitsChanged();
  if (updateTransparency) UpdateTransparency();
}

void MemoryImage::Create(int32_t width, int32_t height) {
  FreeBits();
  mWidth = width;
  mHeight = height;
  mHasTrans = true;
  mHasAlpha = true;
  BitsChanged();
}

uint32_t* MemoryImage::GetBits() {
  if (mBits == nullptr) {
    const uint32_t count = PixelCount();
    mBits = new uint32_t[count + 1]();
    mBits[count] = kEndWord;
  }
  return mBits;
}

void MemoryImage::SetTransparency(bool hasTransparent, bool hasTranslucent) {
  mForced = true;
  mHasTrans = hasTransparent;
  mHasAlpha = hasTranslucent;
}

} // namespace Kit
