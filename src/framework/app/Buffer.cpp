/*
 * A bit-addressed byte store for reading and writing packed values. Writes append at a write bit
 * position and reads consume from a separate read position. The storage grows on demand,
 * zero-filled, and writes only OR bits in, so they rely on the bits beneath being zero. Multi-byte
 * values go least significant byte first, and mDataBitSize keeps the highest bit position written.
 */
#include "framework/app/Buffer.h"

#include <algorithm>

namespace Kit {

Buffer::Buffer() = default;
Buffer::~Buffer() = default;

void Buffer::Cover(std::int64_t pos) {
  // Makes sure the byte holding bit pos exists. For example, bit 17 needs 3 bytes.
  std::size_t need = static_cast<std::size_t>(pos / 8 + 1);
  if (mData.size() < need) mData.resize(need, 0);
}

void Buffer::Advanced() { mDataBitSize = std::max(mDataBitSize, mWriteBitPos); }

void Buffer::WriteByte(std::uint8_t byte) {
  // For example, at bit 3 the byte's low 5 bits fill the top of the current byte and its high 3
  // bits start the next one.
  int shift = static_cast<int>(mWriteBitPos % 8);
  Cover(mWriteBitPos);
  mData[mWriteBitPos / 8] |= static_cast<std::uint8_t>(byte << shift);
  if (shift != 0) {
    Cover(mWriteBitPos + 8);
    mData[mWriteBitPos / 8 + 1] |= static_cast<std::uint8_t>(byte >> (8 - shift));
  }
  mWriteBitPos += 8;
  Advanced();
}

void Buffer::WriteBits(std::uint32_t value, int count) {
  for (int i = 0; i < count; ++i) {
    Cover(mWriteBitPos);
    // Bits go least significant first; positions past 32 write zeros.
    if (i < 32 && (value >> i) & 1)
      mData[mWriteBitPos / 8] |= static_cast<std::uint8_t>(1u << (mWriteBitPos % 8));
    ++mWriteBitPos;
  }
  Advanced();
}

void Buffer::WriteBool(bool flag) { WriteByte(flag ? 1 : 0); }

void Buffer::WriteLong(std::uint32_t value) {
  for (int i = 0; i < 4; ++i) WriteByte(static_cast<std::uint8_t>(value >> (8 * i)));
}

void Buffer::WriteString(const std::string& text) {
  // A two-byte length, low byte first, then the raw bytes.
  std::uint32_t length = static_cast<std::uint32_t>(text.size());
  WriteByte(static_cast<std::uint8_t>(length));
  WriteByte(static_cast<std::uint8_t>(length >> 8));
  for (char c : text) WriteByte(static_cast<std::uint8_t>(c));
}

void Buffer::WriteBytes(const std::uint8_t* bytes, int length) {
  for (int i = 0; i < length; ++i) WriteByte(bytes[i]);
}

void Buffer::SetData(const std::uint8_t* bytes, int length) {
  if (length < 0 || !bytes) length = 0;
  // Replaces the data and sets the size, but leaves both positions where they were.
  mData.assign(bytes, bytes + length);
  mDataBitSize = static_cast<std::int64_t>(length) * 8;
}

std::uint8_t Buffer::ReadByte() {
  // A byte that is not fully present reads as 0. For example, at bit 3 of a 1-byte buffer, (3+7)/8
  // = 1 ≥ 1.
  if (static_cast<std::uint64_t>((mReadBitPos + 7) / 8) >= mData.size()) return 0;
  std::int64_t index = mReadBitPos / 8;
  int shift = static_cast<int>(mReadBitPos % 8);
  std::uint8_t byte = static_cast<std::uint8_t>(mData[index] >> shift);
  if (shift != 0) byte |= static_cast<std::uint8_t>(mData[index + 1] << (8 - shift));
  mReadBitPos += 8;
  return byte;
}

std::uint32_t Buffer::ReadBits(int count, bool isSigned) {
  std::uint32_t result = 0;
  bool last = false;
  for (int i = 0; i < count; ++i) {
    if (static_cast<std::uint64_t>(mReadBitPos / 8) >= mData.size()) break;
    last = BitAt(mReadBitPos);
    if (last && i < 32) result |= 1u << i;
    ++mReadBitPos;
  }
  // Sign-extends from the last bit read. For example, 4 bits read as 1,0,1,1 give 13, which
  // becomes -3 when signed.
  if (isSigned && last && count < 32) result |= ~0u << count;
  return result;
}

bool Buffer::ReadBool() { return ReadByte() != 0; }

std::uint32_t Buffer::ReadLong() {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(ReadByte()) << (8 * i);
  return value;
}

std::string Buffer::ReadString() {
  std::uint16_t raw = ReadByte();
  raw |= static_cast<std::uint16_t>(ReadByte() << 8);
  // Read as signed, so lengths of 0x8000 and above give an empty string.
  std::int16_t length = static_cast<std::int16_t>(raw);
  std::string text;
  if (length <= 0) return text;
  // A damaged length past the data reads zeros; allocate only what the data still holds.
  std::int64_t remaining = std::max<std::int64_t>(0, (mDataBitSize - mReadBitPos) / 8);
  text.reserve(static_cast<std::size_t>(std::min<std::int64_t>(length, remaining)));
  for (int i = 0; i < length; ++i) text.push_back(static_cast<char>(ReadByte()));
  return text;
}

void Buffer::ReadBytes(std::uint8_t* destination, int length) {
  for (int i = 0; i < length; ++i) destination[i] = ReadByte();
}

void Buffer::Clear() {
  mData.clear();
  mDataBitSize = 0;
  // Both positions return to the start, along with the data and its size.
  mReadBitPos = 0;
  mWriteBitPos = 0;
}

} // namespace Kit
