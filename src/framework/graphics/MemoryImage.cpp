/*
 * Holds an image's pixels in whichever of several forms is current and converts between them on
 * demand: 32-bit ARGB bits followed by one end word, a 256-entry colour table with one byte index
 * per pixel, display pixels premultiplied into a NativeDisplay's channel fields, or the
 * application's textures. GetBits rebuilds ARGB from the palette, the display pixels or a texture,
 * in that order, so the other forms can be freed while one remains. Display pixels and the two run
 * tables are caches derived from the pixels; BitsChanged drops them and marks transparency for a
 * rescan, so it has to follow any write to the bits. Restore reapplies a requested palette
 * conversion and bit release.
 */
#include "framework/graphics/MemoryImage.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/app/AppBase.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/NativeDisplay.h"
#include "framework/graphics/TextureData.h"
#include "framework/imagelib/ImageLib.h"

namespace Kit {

namespace {

// Written after the last pixel; a kernel that overruns its row shows up there.
constexpr uint32_t kEndWord = 0x4beefade;
// Palette size: every colour index fits in one byte.
constexpr int kTableSize = 256;

// Thrown before anything is allocated: a wrong size would otherwise ask for
// gigabytes, or wrap and leave a buffer smaller than the image.
void RefuseBeyondLimits(int64_t width, int64_t height) {
  if (MemoryImage::SizeAllowed(width, height)) return;
  throw std::length_error("Image of " + std::to_string(width) + " x " + std::to_string(height) +
                          " pixels is beyond the limits (" + std::to_string(ImageLib::kMaxSide) +
                          " a side, " + std::to_string(ImageLib::kMaxPixels) + " pixels)");
}

template <class T>
T* CopyOf(const T* source, size_t count) {
  // A missing cache stays missing in the copy rather than becoming an empty array.
  if (source == nullptr) return nullptr;
  T* copy = new T[count];
  std::copy(source, source + count, copy);
  return copy;
}

template <class T>
void Free(T*& array) {
  delete[] array;
  array = nullptr;
}

// The channel's 8 bits at bit position, premultiplied by alpha + 1, moved into
// the display's field for it.
uint32_t DisplayChannel(uint32_t argb, int position, uint32_t k, uint32_t mask, int bits,
                        int shift) {
  // With alpha 255, k is 256 and the channel is unchanged; with alpha 127 and channel 0x80, k is
  // 128 and the result is 0x40. At position 16 the product peaks at 0xFF000000, so it still fits
  // in 32 bits.
  const uint32_t premultiplied = ((argb & (0xFFu << position)) * k) >> 8;
  const int down = position + 8 - bits;
  // Keeps the top bits of the channel: red at position 16 into a 5-bit field gives down = 19,
  // leaving bits 23..19 at 4..0; a field wider than 8 bits can give a negative down, which shifts
  // left instead.
  const uint32_t top = down >= 0 ? premultiplied >> down : premultiplied << -down;
  return (top << shift) & mask;
}


// The inverse: un-premultiplied, the field's top bit moved to bit 7.
uint32_t FromDisplayChannel(uint32_t value, uint32_t alpha, uint32_t mask, int bits, int shift) {
  // Divides by alpha + 1 to undo the premultiplication, then moves the field so its top bit lands
  // on bit 7: an 8-bit field at shift 16 goes up to bits 24..31 and down by 24 to 0..7.
  const uint32_t field = (((value & mask) * 256) / (alpha + 1)) & mask;
  const int down = shift + bits;
  const uint32_t moved = field << 8;
  return (down < 32 ? moved >> down : 0) & 0xFF;
}

uint32_t FromDisplayPixel(uint32_t value, const NativeDisplay& display) {
  // The alpha byte is stored unpremultiplied in the top byte of a display pixel, so it is read
  // back as is.
  const uint32_t alpha = value >> 24;
  return (alpha << 24) |
         (FromDisplayChannel(value, alpha, display.mRedMask, display.mRedBits, display.mRedShift)
          << 16) |
         (FromDisplayChannel(value, alpha, display.mGreenMask, display.mGreenBits,
                             display.mGreenShift)
          << 8) |
         FromDisplayChannel(value, alpha, display.mBlueMask, display.mBlueBits, display.mBlueShift);
}

const NativeDisplay* GlobalDisplay() {
  // Null when no application exists; callers that need a display then skip their conversion.
  return gApplication != nullptr ? gApplication->mDDInterface : nullptr;
}

// Run bytes of one row from the class of each pixel: the distance to the last
// pixel of the pixel's run, capped at 255.
template <class ClassOf>
void BuildRuns(uint8_t* runs, int32_t width, int32_t height, ClassOf classOf) {
  // Each row is scanned right to left with its own run, so runs never cross rows and each value
  // counts the pixel itself plus the same-class pixels to its right: classes 0 0 1 give 2 1 1. In
  // a run of 300, the leftmost 46 pixels read 255.
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = runs + static_cast<size_t>(y) * width;
    const size_t base = static_cast<size_t>(y) * width;
    uint32_t length = 0;
    int previous = -1;
    for (int32_t x = width - 1; x >= 0; --x) {
      const int current = classOf(base + x);
      length = current == previous ? length + 1 : 1;
      previous = current;
      row[x] = static_cast<uint8_t>(std::min<uint32_t>(length, 255));
    }
  }
}

int AlphaClass(uint32_t pixel) {
  const uint32_t alpha = pixel >> 24;
  // Class 0 is fully transparent, 1 fully opaque, 2 partly see-through.
  return alpha == 0 ? 0 : (alpha == 255 ? 1 : 2);
}

} // namespace

// Alpha 0 gives k = 1, which for fields of 8 bits or fewer shifts every channel to zero, so a
// fully transparent pixel keeps only its alpha byte.
uint32_t ToDisplayPixel(uint32_t argb, const NativeDisplay& display) {
  const uint32_t alpha = argb >> 24;
  const uint32_t k = alpha + 1;
  return DisplayChannel(argb, 16, k, display.mRedMask, display.mRedBits, display.mRedShift) |
         DisplayChannel(argb, 8, k, display.mGreenMask, display.mGreenBits, display.mGreenShift) |
         DisplayChannel(argb, 0, k, display.mBlueMask, display.mBlueBits, display.mBlueShift) |
         (alpha << 24);
}

// Registers with the global application, if there is one.
MemoryImage::MemoryImage() : MemoryImage(gApplication) {}

// Each registration is paired with the unregister in the destructor.
MemoryImage::MemoryImage(AppBase* app) : mApp(app) {
  if (mApp != nullptr) mApp->RegisterImage(this);
}

MemoryImage::MemoryImage(const MemoryImage& other)
    : Image(other),
      mChangeCount(other.mChangeCount),
      mTextureFlags(other.mTextureFlags),
      mForced(other.mForced),
      mHasTrans(other.mHasTrans),
      mHasAlpha(other.mHasAlpha),
      mVolatile(other.mVolatile),
      mReleaseBitsWanted(other.mReleaseBitsWanted),
      mPaletteWanted(other.mPaletteWanted),
      mTransDirty(other.mTransDirty),
      mApp(other.mApp) {
  const size_t count = PixelCount();
  // Copies count + 1 words so the end word comes along with the pixels.
  const auto copy_bits = [count](const uint32_t* source) {
    auto* copy = static_cast<uint32_t*>(std::malloc((count + 1) * sizeof(uint32_t)));
    if (copy == nullptr) throw std::bad_alloc();
    std::copy(source, source + count + 1, copy);
    return copy;
  };
  if (other.mBits != nullptr) {
    mBits = copy_bits(other.mBits);
  } else if (other.mColorTable == nullptr) {
    // Materialised for the copy, then given up again so that the other image
    // is left in the form it had.
    MemoryImage& source = const_cast<MemoryImage&>(other);
    const uint32_t* bits = source.GetBits();
    if (bits != nullptr) mBits = copy_bits(bits);
    source.FreeBits();
  }
  mColorTable = CopyOf(other.mColorTable, kTableSize);
  mColorIndices = CopyOf(other.mColorIndices, count);
  // Display pixels of a palettised image hold one entry per table slot, not per pixel, so the copy
  // length follows the table.
  mNativeAlpha =
      CopyOf(other.mNativeAlpha, other.mColorTable != nullptr ? size_t{kTableSize} : count);
  mRLAlpha = CopyOf(other.mRLAlpha, count);
  mRLAdditive = CopyOf(other.mRLAdditive, count);
  if (mApp != nullptr) mApp->RegisterImage(this);
}

MemoryImage::~MemoryImage() {
  // The application also drops the textures, which the renderer owns.
  if (mApp != nullptr) mApp->UnregisterImage(this);
  FreeBits();
  Free(mNativeAlpha);
  Free(mRLAlpha);
  Free(mRLAdditive);
  Free(mColorIndices);
  Free(mColorTable);
}

// Sides and area are compared as 64-bit values, so two large 32-bit sides cannot overflow the
// product.
bool MemoryImage::SizeAllowed(int64_t width, int64_t height) {
  // A side of 0 or less makes an empty image.
  return width <= ImageLib::kMaxSide && height <= ImageLib::kMaxSide &&
         std::max<int64_t>(width, 0) * std::max<int64_t>(height, 0) <= ImageLib::kMaxPixels;
}

size_t MemoryImage::PixelCount() const {
  if (mWidth <= 0 || mHeight <= 0) return 0;
  return static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight);
}

uint32_t* MemoryImage::AllocateBits() {
  // Also for a size set without ResetRaster (a derived image's surface).
  RefuseBeyondLimits(mWidth, mHeight);
  const size_t count = PixelCount();
  // One word more than the pixels for the end word; calloc leaves every pixel transparent black,
  // and an empty image still gets that single word.
  auto* bits = static_cast<uint32_t*>(std::calloc(count + 1, sizeof(uint32_t)));
  if (bits == nullptr) throw std::bad_alloc();
  bits[count] = kEndWord;
  return bits;
}

void MemoryImage::FreeBits() {
  std::free(mBits);
  mBits = nullptr;
}

const uint8_t* MemoryImage::SaturationTable() const {
  // Built once on first use: entry i is min(i, 255), so the sum of two bytes saturates, e.g. 200 +
  // 100 reads entry 300, which is 255.
  static const auto* fallback = [] {
    static uint8_t table[512];
    for (int i = 0; i < 512; ++i) table[i] = static_cast<uint8_t>(i < 256 ? i : 255);
    return table;
  }();
  return mApp != nullptr ? mApp->mSaturationTable : fallback;
}

uint32_t* MemoryImage::GetDisplayPixels(const NativeDisplay* display) {
  // The cache is returned whatever display is passed in; only the first call's display shapes it,
  // and that call needs a non-null display.
  if (mNativeAlpha != nullptr) return mNativeAlpha;
  UpdateTransparency();
  const bool palettised = mColorTable != nullptr;
  const uint32_t* source = palettised ? mColorTable : GetBits();
  // A palettised image converts only its 256 table entries; its indices then select display pixels
  // as well.
  const size_t count = palettised ? size_t{kTableSize} : PixelCount();
  uint32_t* pixels = new uint32_t[count];
  for (size_t i = 0; i < count; ++i) pixels[i] = ToDisplayPixel(source[i], *display);
  mNativeAlpha = pixels;
  return mNativeAlpha;
}

uint8_t* MemoryImage::GetAlphaRuns() {
  UpdateTransparency();
  if (mRLAlpha != nullptr) return mRLAlpha;
  uint8_t* runs = new uint8_t[PixelCount()];
  // Palette pixels are classed through their table entry.
  if (mColorTable != nullptr) {
    const uint32_t* table = mColorTable;
    const uint8_t* indices = mColorIndices;
    BuildRuns(runs, mWidth, mHeight, [&](size_t i) { return AlphaClass(table[indices[i]]); });
  } else {
    // Display pixels keep the alpha in their top byte.
    const uint32_t* pixels = mNativeAlpha != nullptr ? mNativeAlpha : GetBits();
    BuildRuns(runs, mWidth, mHeight, [&](size_t i) { return AlphaClass(pixels[i]); });
  }
  mRLAlpha = runs;
  return mRLAlpha;
}

uint8_t* MemoryImage::GetColorRuns(const NativeDisplay* display) {
  // Class 0 means every colour bit below the alpha byte is zero after premultiplication, so black
  // pixels and transparent ones whose channels premultiply to zero fall together; anything else is
  // class 1.
  if (mRLAdditive != nullptr) return mRLAdditive;
  const uint32_t* pixels = GetDisplayPixels(display);
  uint8_t* runs = new uint8_t[PixelCount()];
  if (mColorTable != nullptr) {
    const uint8_t* indices = mColorIndices;
    BuildRuns(runs, mWidth, mHeight,
              [&](size_t i) { return (pixels[indices[i]] & 0xFFFFFF) == 0 ? 0 : 1; });
  } else {
    BuildRuns(runs, mWidth, mHeight, [&](size_t i) { return (pixels[i] & 0xFFFFFF) == 0 ? 0 : 1; });
  }
  mRLAdditive = runs;
  return mRLAdditive;
}

void MemoryImage::ReleaseBits() {
  // Recorded first so Restore can repeat the release even when it is skipped here.
  mReleaseBitsWanted = true;
  if (mApp != nullptr && mApp->Is3DAccelerated()) {
    // Only a texture may hold the image instead of the bits.
    if (mTextureData == nullptr) return;
  } else {
    if (mBits == nullptr && mColorIndices == nullptr) return;
    const NativeDisplay* display = GlobalDisplay();
    if (display == nullptr) return;
    // The display pixels are built before the bits go, so GetBits can rebuild the bits from them
    // later; without a display nothing is freed.
    GetDisplayPixels(display);
  }
  FreeBits();
  // The palette is kept unless a texture holds the image, since without a texture it is a source
  // GetBits rebuilds from.
  if (mTextureData != nullptr) {
    Free(mColorIndices);
    Free(mColorTable);
  }
}

void MemoryImage::FreeSoftwareCaches() {
  // A source form is ensured first: an image held only in display pixels is converted back to bits
  // before they are freed.
  if (mBits == nullptr && mColorIndices == nullptr) GetBits();
  Free(mNativeAlpha);
  Free(mRLAdditive);
  Free(mRLAlpha);
}

void MemoryImage::FreeTextures() {
  if (mApp != nullptr) mApp->RemoveImageTextures(this);
}

void MemoryImage::FreeAllCaches() {
  FreeSoftwareCaches();
  FreeTextures();
}

void MemoryImage::Restore() {
  // Palette first, so a release then acts on the palette form.
  if (mPaletteWanted) ConvertToPalette();
  if (mReleaseBitsWanted) ReleaseBits();
}

void MemoryImage::BitsChanged() {
  // Only the software caches are dropped; textures stay as they are.
  mChangeCount += 1;
  mTransDirty = true;
  Free(mNativeAlpha);
  Free(mRLAlpha);
  Free(mRLAdditive);
}

void MemoryImage::UpdateTransparency() {
  // After SetTransparency the flags are left as set.
  if (!mTransDirty || mForced) return;
  mHasAlpha = false;
  const uint32_t* values = nullptr;
  size_t count = 0;
  if (mBits != nullptr) {
    values = mBits;
    count = PixelCount();
  } else if (mColorTable != nullptr) {
    values = mColorTable;
    count = kTableSize;
  }
  if (values != nullptr) {
    mHasTrans = false;
    for (const uint32_t* p = values; p != values + count; ++p) {
      const uint32_t alpha = *p >> 24;
      if (alpha == 0)
        mHasTrans = true;
      else if (alpha != 255)
        mHasAlpha = true;
    }
  } else {
    // With neither bits nor a table the contents are unknown and the image is taken as having
    // transparent pixels.
    mHasTrans = true;
  }
  mTransDirty = false;
}

void MemoryImage::FreeDisplayPixels() {
  // Like FreeSoftwareCaches, but the alpha runs stay: display pixels keep alpha unchanged, so runs
  // built from them still hold.
  if (mBits == nullptr && mColorIndices == nullptr) GetBits();
  Free(mNativeAlpha);
  Free(mRLAdditive);
}

void MemoryImage::Clear() {
  uint32_t* bits = GetBits();
  if (bits == nullptr) return;
  // Zero is transparent black in ARGB.
  std::fill(bits, bits + PixelCount(), 0u);
  BitsChanged();
}

void MemoryImage::ResetRaster(int32_t width, int32_t height) {
  // Checked before anything is freed, so a refused size leaves the image as it was; callers follow
  // with BitsChanged themselves.
  RefuseBeyondLimits(width, height);
  Free(mColorIndices);
  Free(mColorTable);
  FreeBits();
  mWidth = width;
  mHeight = height;
}

void MemoryImage::SetBits(const uint32_t* pixels, int32_t width, int32_t height,
                          bool updateTransparency) {
  // pixels must hold width × height values; the old forms are dropped first.
  ResetRaster(width, height);
  // Every pixel is copied over, so the buffer is not cleared first.
  const size_t count = PixelCount();
  mBits = static_cast<uint32_t*>(std::malloc((count + 1) * sizeof(uint32_t)));
  if (mBits == nullptr) throw std::bad_alloc();
  std::copy(pixels, pixels + count, mBits);
  mBits[count] = kEndWord;
  BitsChanged();
  if (updateTransparency) UpdateTransparency();
}

void MemoryImage::TakeBits(uint32_t* pixels, int32_t width, int32_t height,
                           bool updateTransparency) {
  // The block must come from the malloc family, since it is later freed, measured and grown with
  // those calls. A refused size frees it here before ResetRaster throws.
  if (!SizeAllowed(width, height)) std::free(pixels);
  ResetRaster(width, height);
  const size_t count = PixelCount();
  if (pixels == nullptr) {
    // A null block gives a zeroed buffer of the new size.
    mBits = AllocateBits();
    BitsChanged();
    return;
  }
  // Kept where it is when the block has room for the end word (realloc may
  // move even then).
  const size_t bytes = (count + 1) * sizeof(uint32_t);
  if (malloc_usable_size(pixels) < bytes) {
    auto* grown = static_cast<uint32_t*>(std::realloc(pixels, bytes));
    // On failure the block is freed and the image keeps its new size with no bits.
    if (grown == nullptr) {
      std::free(pixels);
      throw std::bad_alloc();
    }
    pixels = grown;
  }
  mBits = pixels;
  mBits[count] = kEndWord;
  BitsChanged();
  if (updateTransparency) UpdateTransparency();
}

void MemoryImage::Create(int32_t width, int32_t height) {
  // No bits are allocated here; the first GetBits allocates them.
  ResetRaster(width, height);
  mHasTrans = true;
  mHasAlpha = true;
  BitsChanged();
}

uint32_t* MemoryImage::GetBits() {
  // Sources are tried in order: palette, display pixels (which need a display), textures, and
  // otherwise all pixels zero.
  if (mBits != nullptr) return mBits;
  mBits = AllocateBits();
  const size_t count = PixelCount();
  if (mColorTable != nullptr) {
    // The palette form is given up; the run tables describe the same pixels.
    for (size_t i = 0; i < count; ++i) mBits[i] = mColorTable[mColorIndices[i]];
    Free(mColorIndices);
    Free(mColorTable);
    // The display pixels go too: they followed the table's 256 entries, not the new per-pixel
    // layout.
    Free(mNativeAlpha);
    return mBits;
  }
  const NativeDisplay* display = GlobalDisplay();
  if (mNativeAlpha != nullptr && display != nullptr) {
    for (size_t i = 0; i < count; ++i) mBits[i] = FromDisplayPixel(mNativeAlpha[i], *display);
    // The display pixels are kept since they still match the bits.
    return mBits;
  }
  if (mTextureData != nullptr && CopyTexturesToBits(this)) return mBits;
  std::fill(mBits, mBits + count, 0u);
  return mBits;
}

void MemoryImage::SetTransparency(bool hasTransparent, bool hasTranslucent) {
  // mForced is never cleared in this file, so UpdateTransparency leaves these values alone from
  // now on.
  mForced = true;
  mHasTrans = hasTransparent;
  mHasAlpha = hasTranslucent;
}

void MemoryImage::SetBlendFromBits(bool blendFromBits) { mVolatile = blendFromBits; }

bool MemoryImage::ConvertToPalette() {
  UpdateTransparency();
  if (mColorTable != nullptr) return true;
  const uint32_t* bits = GetBits();
  if (bits == nullptr) return false;
  mColorIndices = new uint8_t[PixelCount()];
  // Entries the image does not use repeat entry 0 (its first pixel), so the
  // transparency scan over all 256 reads only values the image holds.
  mColorTable = new uint32_t[kTableSize];
  std::fill(mColorTable, mColorTable + kTableSize, PixelCount() > 0 ? bits[0] : 0u);
  // On success the bits and the per-pixel display pixels go, and mPaletteWanted lets Restore
  // convert again; on failure (more than 256 colours) the bits stay and the wish is dropped.
  if (BuildColorTable(bits, mWidth, mHeight, mColorIndices, mColorTable)) {
    FreeBits();
    Free(mNativeAlpha);
    mPaletteWanted = true;
    return true;
  }
  Free(mColorIndices);
  Free(mColorTable);
  mPaletteWanted = false;
  return false;
}

bool BuildColorTable(const uint32_t* pixels, int32_t width, int32_t height, uint8_t* indices,
                     uint32_t* table) {
  // An empty image succeeds and writes nothing.
  const int64_t n = width > 0 && height > 0 ? int64_t{width} * height : 0;
  if (n < 1) return true;
  // Known values in ascending order, each with its table position.
  struct Known {
    uint32_t value;
    uint8_t position;
  };
  std::vector<Known> known;
  known.reserve(kTableSize);
  table[0] = pixels[0];
  indices[0] = 0;
  known.push_back({pixels[0], 0});
  for (int64_t i = 1; i < n; ++i) {
    const uint32_t value = pixels[i];
    const auto found = std::lower_bound(known.begin(), known.end(), value,
                                        [](const Known& k, uint32_t v) { return k.value < v; });
    if (found != known.end() && found->value == value) {
      indices[i] = found->position;
      continue;
    }
    const size_t count = known.size();
    // A 257th distinct value fails the build, leaving table and indices partly written.
    if (count == kTableSize) return false;
    table[count] = value;
    known.insert(found, {value, static_cast<uint8_t>(count)});
    indices[i] = static_cast<uint8_t>(count);
  }
  return true;
}

} // namespace Kit
