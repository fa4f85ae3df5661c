// The first image of a GIF file, with our own LZW decoder.
#include <cstring>
#include <vector>

#include "framework/imagelib/ImageFiles.h"
#include "framework/imagelib/ImageLib.h"

namespace ImageLib {

namespace {

// Twelve-bit codes give 4096 table entries; the stack has one more slot for the extra byte pushed
// when a code equals the next free entry.
constexpr int kTableSize = 4096;
constexpr int kStackSize = kTableSize + 1;
constexpr int kMaxCodeWidth = 12;
// Beyond 8 the clear code would index past the tables.
constexpr int kMaxMinCodeSize = 8;
// Indices without a colour-table entry show as opaque black.
constexpr uint32_t kMissingColor = 0xFF000000;

constexpr uint8_t kExtension = 0x21;
constexpr uint8_t kImageDescriptor = 0x2C;
constexpr uint8_t kTrailer = 0x3B;
constexpr uint8_t kGraphicControl = 0xF9;

// A short read counts as failure, so callers stop at a truncated file.
bool ReadBytes(std::FILE* file, uint8_t* bytes, std::size_t count) {
  return std::fread(bytes, 1, count, file) == count;
}

// Little-endian 16-bit value: bytes 0x40, 0x01 give 320.
uint32_t Word(const uint8_t* bytes) { return bytes[0] | (bytes[1] << 8); }

// A colour table of 2^(n+1) entries, n from the packed flags.
bool ReadColorTable(std::FILE* file, uint8_t flags, uint32_t* map) {
  // The low three bits n give 2 << n entries: 0 gives 2 and 7 gives 256, the most that rgb and the
  // maps hold.
  const int count = 2 << (flags & 0x07);
  uint8_t rgb[256 * 3];
  if (!ReadBytes(file, rgb, static_cast<std::size_t>(count) * 3)) return false;
  for (int i = 0; i < count; ++i)
    map[i] = 0xFF000000u | (rgb[i * 3] << 16) | (rgb[i * 3 + 1] << 8) | rgb[i * 3 + 2];
  return true;
}

// Reads sub-blocks up to and including the terminator, keeping the first
// `keep` data bytes; false when the file ends first.
bool ReadSubBlocks(std::FILE* file, uint8_t* kept, int keep, int* keptCount) {
  *keptCount = 0;
  // Sub-block lengths are one byte, so 255 always suffices; a zero length ends the chain.
  uint8_t block[255];
  for (;;) {
    uint8_t length = 0;
    if (!ReadBytes(file, &length, 1)) return false;
    if (length == 0) return true;
    if (!ReadBytes(file, block, length)) return false;
    for (int i = 0; i < length && *keptCount < keep; ++i) kept[(*keptCount)++] = block[i];
  }
}

// Turns the image's code stream into colour-table indices, one at a time.
class LzwDecoder {
public:
  // For a minimum code size of 8, clear is 256, end 257 and the first free code 258.
  LzwDecoder(std::FILE* file, int minCodeSize)
      : mFile(file),
        mMinCodeSize(minCodeSize),
        mClear(1 << minCodeSize),
        mEnd(mClear + 1),
        mPrefix(kTableSize, 0),
        mSuffix(kTableSize, 0),
        mStack(kStackSize) {
    // Codes below clear are roots standing for their own index.
    for (int code = 0; code < mClear; ++code) mSuffix[code] = static_cast<uint8_t>(code);
    Reset();
  }

  // The next index, or -1 once decoding has stopped.
  int NextIndex() {
    // Strings are pushed last byte first while walking the prefix chain, so popping yields them in
    // order.
    if (mTop == 0 && !DecodeCode()) return -1;
    return mStack[--mTop];
  }

private:
  void Reset() {
    // Each clear restores the starting width (9 bits for a minimum of 8) and empties the table;
    // mPrevious -1 makes the next code a fresh root.
    mCodeWidth = mMinCodeSize + 1;
    mNextFree = mClear + 2;
    mPrevious = -1;
  }

  bool Push(uint8_t byte) {
    if (mTop == kStackSize) return false;
    mStack[mTop++] = byte;
    return true;
  }

  // Fills the stack from the next code; false when decoding stops.
  bool DecodeCode() {
    if (mStopped) return false;
    for (;;) {
      int code = 0;
      // A code past the next free entry cannot be decoded; the end code or an exhausted stream
      // ends the image.
      if (!ReadCode(&code) || code > mNextFree || code == mEnd) return Stop();
      if (code == mClear) {
        Reset();
        continue;
      }
      // The first code after a clear only emits its root and adds no entry.
      if (mPrevious < 0) {
        Push(mSuffix[code]);
        mPrevious = code;
        mFirstByte = static_cast<uint8_t>(code);
        return true;
      }
      const int incoming = code;
      // A code equal to the next free entry is the previous string plus that string's first byte,
      // so that byte is pushed first and the previous code is walked.
      if (code == mNextFree) {
        Push(mFirstByte);
        code = mPrevious;
      }
      while (code >= mClear) {
        // A code that refers to itself (reachable only from damaged data)
        // would push forever.
        if (!Push(mSuffix[code])) return Stop();
        code = mPrefix[code];
      }
      // The byte left after the walk is the string's first byte; pushed last, it also completes
      // the new entry of the previous string plus this byte.
      mFirstByte = mSuffix[code];
      if (mNextFree >= kTableSize) return Stop();
      if (!Push(mFirstByte)) return Stop();
      mPrefix[mNextFree] = static_cast<int16_t>(mPrevious);
      mSuffix[mNextFree] = mFirstByte;
      ++mNextFree;
      // The width grows when the next free code reaches 2^width, e.g. at 512 from 9 to 10 bits,
      // never beyond 12.
      if (mNextFree == (1 << mCodeWidth) && mNextFree < kTableSize && mCodeWidth < kMaxCodeWidth)
        ++mCodeWidth;
      mPrevious = incoming;
      return true;
    }
  }

  bool Stop() {
    mStopped = true;
    mTop = 0;
    return false;
  }

  bool ReadCode(int* code) {
    // Codes are packed least significant bit first and may span sub-blocks; at most width + 7 bits
    // wait in mBits, within 32.
    while (mBitCount < mCodeWidth) {
      if (mBlockLeft == 0) {
        uint8_t length = 0;
        // A zero length is the data terminator, so the stream ends there.
        if (!ReadBytes(mFile, &length, 1) || length == 0) return false;
        mBlockLeft = static_cast<int>(std::fread(mBlock, 1, length, mFile));
        mBlockPos = 0;
        if (mBlockLeft == 0) return false;
      }
      mBits |= static_cast<uint32_t>(mBlock[mBlockPos++]) << mBitCount;
      mBitCount += 8;
      --mBlockLeft;
    }
    *code = static_cast<int>(mBits & ((1u << mCodeWidth) - 1));
    mBits >>= mCodeWidth;
    mBitCount -= mCodeWidth;
    return true;
  }

  std::FILE* mFile;
  const int mMinCodeSize;
  const int mClear;
  const int mEnd;
  int mNextFree = 0;
  int mCodeWidth = 0;
  int mPrevious = -1;
  uint8_t mFirstByte = 0;
  bool mStopped = false;

  std::vector<int16_t> mPrefix;
  std::vector<uint8_t> mSuffix;
  std::vector<uint8_t> mStack;
  int mTop = 0;

  uint32_t mBits = 0;
  int mBitCount = 0;
  uint8_t mBlock[255];
  int mBlockLeft = 0;
  int mBlockPos = 0;
};

// Rows in the order the file gives them: straight down, or the four passes
// of an interlaced image.
class RowOrder {
public:
  RowOrder(uint32_t height, bool interlaced) : mHeight(height), mInterlaced(interlaced) {}

  uint32_t Next() {
    const uint32_t row = mRow;
    if (!mInterlaced) {
      ++mRow;
      return row;
    }
    // Passes start at rows 0, 4, 2, 1 stepping 8, 8, 4, 2; a height of 10 yields 0, 8, 4, 2, 6, 1,
    // 3, 5, 7, 9.
    static const uint32_t kStart[] = {0, 4, 2, 1};
    static const uint32_t kStep[] = {8, 8, 4, 2};
    mRow += kStep[mPass];
    while (mRow >= mHeight && mPass < 3) mRow = kStart[++mPass];
    return row;
  }

private:
  const uint32_t mHeight;
  const bool mInterlaced;
  uint32_t mRow = 0;
  int mPass = 0;
};

// Decodes straight into the zeroed raster; rows not reached stay transparent.
void DecodeImage(std::FILE* file, uint32_t* bits, uint32_t width, uint32_t height, bool interlaced,
                 const uint32_t* map, int transparent) {
  uint8_t minCodeSize = 0;
  // A minimum code size over 8 is refused, leaving the raster fully transparent.
  if (!ReadBytes(file, &minCodeSize, 1) || minCodeSize > kMaxMinCodeSize) return;
  LzwDecoder decoder(file, minCodeSize);
  RowOrder rows(height, interlaced);
  for (uint32_t done = 0; done < height; ++done) {
    uint32_t* pixel = bits + static_cast<std::size_t>(rows.Next()) * width;
    for (uint32_t x = 0; x < width; ++x) {
      const int index = decoder.NextIndex();
      if (index < 0) return;
      // Roots stay below clear, at most 256, so every index fits the 256-entry map; the
      // transparent index becomes 0.
      pixel[x] = index == transparent ? 0 : map[index];
    }
  }
}

} // namespace

std::unique_ptr<Image> ReadGif(std::FILE* file) {
  uint8_t signature[6];
  if (!ReadBytes(file, signature, 6)) return nullptr;
  // Only the first five signature bytes are compared.
  if (std::memcmp(signature, "GIF87", 5) != 0 && std::memcmp(signature, "GIF89", 5) != 0)
    return nullptr;
  uint8_t screen[7];
  if (!ReadBytes(file, screen, 7)) return nullptr;
  uint32_t globalMap[256];
  for (uint32_t& color : globalMap) color = kMissingColor;
  // Bit 7 of the packed screen flags says a global table follows, sized by the low three bits.
  const bool hasGlobal = (screen[4] & 0x80) != 0;
  if (hasGlobal && !ReadColorTable(file, screen[4], globalMap)) return nullptr;

  int transparent = -1;
  for (;;) {
    uint8_t introducer = 0;
    // The trailer or end of file before any image descriptor gives no image.
    if (!ReadBytes(file, &introducer, 1) || introducer == kTrailer) return nullptr;
    if (introducer == kExtension) {
      uint8_t label = 0;
      if (!ReadBytes(file, &label, 1)) return nullptr;
      uint8_t data[4];
      int count = 0;
      if (!ReadSubBlocks(file, data, label == kGraphicControl ? 4 : 0, &count)) return nullptr;
      // Bit 0 of the graphic control's first byte enables transparency and its fourth byte is the
      // index; the last such block before the image wins.
      if (label == kGraphicControl && count == 4 && (data[0] & 0x01) != 0) transparent = data[3];
      continue;
    }
    // Any other byte is skipped one at a time.
    if (introducer != kImageDescriptor) continue;

    uint8_t descriptor[9];
    if (!ReadBytes(file, descriptor, 9)) return nullptr;
    // Descriptor bytes 4 to 7 hold width and height; byte 8 holds the local-table flag (0x80),
    // interlace flag (0x40) and table size.
    const uint32_t width = Word(descriptor + 4);
    const uint32_t height = Word(descriptor + 6);
    const uint8_t flags = descriptor[8];
    if (!SizeAllowed(width, height)) return nullptr;
    uint32_t map[256];
    std::memcpy(map, globalMap, sizeof map);
    // A local table replaces the global one, and entries it does not define fall back to the
    // missing colour.
    if ((flags & 0x80) != 0) {
      for (uint32_t& color : map) color = kMissingColor;
      if (!ReadColorTable(file, flags, map)) return nullptr;
    }
    uint32_t* bits = AllocateBits(width, height);
    if (bits == nullptr) return nullptr;
    // Adopted before decoding, so a stream that ends early still returns an image.
    std::unique_ptr<Image> image = AdoptBits(bits, width, height);
    DecodeImage(file, bits, width, height, (flags & 0x40) != 0, map, transparent);
    return image;
  }
}

std::unique_ptr<Image> ReadGif(const std::string& fileName) { return ReadNamed(fileName, ReadGif); }

} // namespace ImageLib
