#pragma once
// A growable byte array with bit-granular write and read cursors. Demo files
// and the records they capture are written through it, so its layout is a
// file format: bit p lives in byte p / 8 at bit p % 8 from the least
// significant end, and multi-byte values are little-endian.
#include <cstdint>
#include <string>
#include <vector>

namespace Kit {

class Buffer {
public:
  Buffer();
  virtual ~Buffer();

  void WriteByte(std::uint8_t byte);
  // The low `count` bits of the value, lowest first.
  void WriteBits(std::uint32_t value, int count);
  void WriteBool(bool flag);
  void WriteLong(std::uint32_t value);
  // A 16-bit length, then the characters; keep strings below 32768 characters.
  void WriteString(const std::string& text);
  void WriteBytes(const std::uint8_t* bytes, int length);
  // Replaces the data; the cursors stay where they are.
  void SetData(const std::uint8_t* bytes, int length);

  // Past the end: 0, and the cursor stays.
  std::uint8_t ReadByte();
  std::uint32_t ReadBits(int count, bool isSigned);
  bool ReadBool();
  std::uint32_t ReadLong();
  std::string ReadString();
  void ReadBytes(std::uint8_t* destination, int length);

  bool AtEnd() const { return mReadBitPos >= mDataBitSize; }
  // Bits between the read cursor and the end of the data.
  std::int64_t BitsLeft() const { return mDataBitSize > mReadBitPos ? mDataBitSize - mReadBitPos : 0; }
  std::int64_t GetReadBitPos() const { return mReadBitPos; }
  void SetReadBitPos(std::int64_t pos) { mReadBitPos = pos; }
  int GetDataLen() const { return static_cast<int>((mDataBitSize + 7) / 8); }
  const std::uint8_t* GetData() const { return mData.empty() ? nullptr : mData.data(); }
  void SeekFront() { mReadBitPos = 0; }
  void Clear();

private:
  bool BitAt(std::int64_t pos) const { return (mData[pos / 8] >> (pos % 8)) & 1; }
  // Grows the data so that the bit at `pos` exists.
  void Cover(std::int64_t pos);
  void Advanced();

  std::vector<std::uint8_t> mData;
  // Bit counts are 64-bit so that a large file handed to SetData cannot overflow them.
  std::int64_t mDataBitSize = 0;
  std::int64_t mReadBitPos = 0;
  std::int64_t mWriteBitPos = 0;
};

} // namespace Kit
