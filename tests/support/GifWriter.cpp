/*
 * Builds GIF files from parts: Header, GraphicControl or any Extension, Image and kTrailer, with
 * File joining them for a file of one frame. Image data takes three steps in order: Encode turns
 * colour indices into LZW codes, Pack joins the codes into bytes, and SubBlocks cuts the bytes
 * into length-prefixed blocks for Frame::data. Encode keeps a map from a prefix code and the next
 * index to a code. Each code it emits goes through Emitter, which tracks the code width and the
 * next free code so that the widths match what the decoder reads.
 */
#include "support/GifWriter.h"

#include <map>
#include <utility>

namespace testsupport::gif {

namespace {

// 12-bit codes address at most 4096 entries, so no code can be added from here on.
constexpr int kTableSize = 4096;

// Low byte first: 300 is written as 0x2C, 0x01.
void PutWord(std::string& out, uint16_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8));
}

// The n of a table flag (2^(n+1) entries) that holds count colours.
int TableBits(std::size_t count) {
  // For 5 colours: 2 < 5 gives n=1, 4 < 5 gives n=2, and 8 holds 5, so n is 2 and the table has 8
  // entries. Zero, one or two colours give n = 0.
  int n = 0;
  while ((std::size_t{2} << n) < count) ++n;
  return n;
}

std::string ColorTable(const std::vector<uint32_t>& colors) {
  std::string out;
  const std::size_t entries = std::size_t{2} << TableBits(colors.size());
  for (std::size_t i = 0; i < entries; ++i) {
    const uint32_t c = i < colors.size() ? colors[i] : 0;
    // Each 0xRRGGBB colour goes out as R, G, B. Entries past the given colours are zero.
    out.push_back(static_cast<char>(c >> 16));
    out.push_back(static_cast<char>(c >> 8));
    out.push_back(static_cast<char>(c));
  }
  return out;
}

// Keeps the code width and next free code exactly as the decoder will.
class Emitter {
public:
  // The clear code is 2^minCodeSize and the end code is one above it. New entries start two above
  // it.
  explicit Emitter(int minCodeSize) : mMinCodeSize(minCodeSize), mClear(1 << minCodeSize) {
    Reset();
  }
  void Emit(int value) {
    mCodes.push_back({value, mWidth});
    // The first code after a reset adds no entry. With minCodeSize 2, free starts at 6 and the
    // width at 3. The third code takes free to 8 = 2^3, so the fourth code is 4 bits wide.
    if (!mFirst) {
      ++mNextFree;
      if (mNextFree == (1 << mWidth) && mNextFree < kTableSize && mWidth < 12) ++mWidth;
    }
    mFirst = false;
  }
  void EmitClear() {
    // The clear code is written with the width in force before the reset.
    mCodes.push_back({mClear, mWidth});
    Reset();
  }
  int NextFree() const { return mNextFree; }
  int Clear() const { return mClear; }
  std::vector<Code>& Codes() { return mCodes; }

private:
  void Reset() {
    mWidth = mMinCodeSize + 1;
    mNextFree = mClear + 2;
    mFirst = true;
  }
  const int mMinCodeSize;
  const int mClear;
  int mWidth = 0;
  int mNextFree = 0;
  bool mFirst = true;
  std::vector<Code> mCodes;
};

} // namespace

LzwStream Encode(const std::vector<uint8_t>& indices, int minCodeSize, const LzwOptions& options) {
  Emitter emitter(minCodeSize);
  LzwStream stream;
  // The key is a prefix code and the next index. The value is that string's code and its length in
  // pixels, which `out` adds up.
  std::map<std::pair<int, uint8_t>, std::pair<int, std::size_t>> table; // -> code, length
  bool full = false;
  std::size_t out = 0;
  if (options.clearFirst) emitter.EmitClear();
  if (!indices.empty()) {
    int current = indices[0];
    std::size_t length = 1;
    for (std::size_t i = 1; i < indices.size(); ++i) {
      const uint8_t next = indices[i];
      auto found = table.find({current, next});
      if (found != table.end()) {
        current = found->second.first;
        length = found->second.second;
        continue;
      }
      emitter.Emit(current);
      out += length;
      if (emitter.NextFree() < kTableSize) {
        // The decoder makes this entry when it reads the next code.
        table[{current, next}] = {emitter.NextFree(), length + 1};
      } else if (options.clearWhenFull) {
        // The pending pair is not added. After the clear, codes start again at clear+2 with the
        // minimum width.
        emitter.EmitClear();
        table.clear();
      } else if (!full) {
        // Only the first time: encoding continues with no new entries.
        full = true;
        stream.pixelsBeforeFull = out;
      }
      current = next;
      length = 1;
    }
    // Flushes the run still pending at the end.
    emitter.Emit(current);
    out += length;
  }
  if (!full) stream.pixelsBeforeFull = out;
  // Clear() + 1 is the end code.
  if (options.endCode) emitter.Emit(emitter.Clear() + 1);
  stream.codes = std::move(emitter.Codes());
  return stream;
}

std::string Pack(const std::vector<Code>& codes) {
  std::string out;
  uint32_t bits = 0;
  int count = 0;
  for (const Code& code : codes) {
    // New bits go above those still pending. The width is at most 12 and at most 7 bits are left
    // over, so 19 bits fit. Codes 4 and 1 at width 3 give 4 | 1<<3 = 0x0C.
    bits |= static_cast<uint32_t>(code.value) << count;
    count += code.width;
    while (count >= 8) {
      out.push_back(static_cast<char>(bits & 0xFF));
      bits >>= 8;
      count -= 8;
    }
  }
  // The last partial byte is padded with zero bits.
  if (count > 0) out.push_back(static_cast<char>(bits & 0xFF));
  return out;
}

std::string SubBlocks(const std::string& data, std::size_t blockSize) {
  std::string out;
  // 300 bytes with blockSize 255 give a 255-byte block, a 45-byte block and the terminator. Empty
  // data gives the terminator alone.
  for (std::size_t at = 0; at < data.size(); at += blockSize) {
    const std::string block = data.substr(at, blockSize);
    out.push_back(static_cast<char>(block.size()));
    out += block;
  }
  out.push_back('\0');
  return out;
}

std::string Header(const std::vector<uint32_t>& colors, const char* signature, uint16_t screenWidth,
                   uint16_t screenHeight) {
  std::string out(signature);
  PutWord(out, screenWidth);
  PutWord(out, screenHeight);
  // 0x80 marks a global table, and the low bits give its TableBits size.
  out.push_back(static_cast<char>(colors.empty() ? 0 : 0x80 | TableBits(colors.size())));
  out.push_back('\0'); // background
  out.push_back('\0'); // aspect
  if (!colors.empty()) out += ColorTable(colors);
  return out;
}

std::string GraphicControl(int transparentIndex) {
  std::string data;
  // Bit 0 of the flags byte marks transparency. The index byte is 0 when there is none.
  data.push_back(static_cast<char>(transparentIndex >= 0 ? 0x01 : 0x00));
  PutWord(data, 0); // delay
  data.push_back(static_cast<char>(transparentIndex >= 0 ? transparentIndex : 0));
  return Extension(0xF9, data);
}

std::string Extension(uint8_t label, const std::string& data) {
  std::string out;
  out.push_back(0x21);
  out.push_back(static_cast<char>(label));
  return out + SubBlocks(data);
}

std::string Image(const Frame& frame) {
  std::string out;
  // 0x2C starts an image descriptor, placed at left 0 and top 0.
  out.push_back(0x2C);
  PutWord(out, 0);
  PutWord(out, 0);
  PutWord(out, frame.width);
  PutWord(out, frame.height);
  // 0x40 marks interlacing. 0x80 with TableBits marks a local table.
  uint8_t flags = frame.interlaced ? 0x40 : 0x00;
  if (!frame.localColors.empty()) flags |= 0x80 | TableBits(frame.localColors.size());
  out.push_back(static_cast<char>(flags));
  if (!frame.localColors.empty()) out += ColorTable(frame.localColors);
  out.push_back(static_cast<char>(frame.minCodeSize));
  return out + frame.data;
}

std::string File(const std::vector<uint32_t>& colors, Frame frame,
                 const std::vector<uint8_t>& indices, int transparentIndex) {
  // Header's defaults apply: "GIF89a" and a 1×1 screen, whatever the frame's size.
  std::string out = Header(colors);
  if (transparentIndex >= 0) out += GraphicControl(transparentIndex);
  // Encode runs with the default options: a clear first, a clear when the table is full, and an
  // end code.
  frame.data = SubBlocks(Pack(Encode(indices, frame.minCodeSize).codes));
  return out + Image(frame) + kTrailer;
}

} // namespace testsupport::gif
