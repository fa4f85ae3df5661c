/*
 * Checks the bit-level Buffer through its public calls. Bits are packed starting at the least
 * significant bit, and multi-byte values are little-endian. A string is a 16-bit length followed
 * by its bytes. Reads past the end give zero without moving the read position. SetData, Clear and
 * SeekFront control the cursors.
 */
#include "framework/app/Buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// A buffer with no data gives an empty vector instead of building one from a null pointer.
std::vector<std::uint8_t> Bytes(const Kit::Buffer& b) {
  const std::uint8_t* p = b.GetData();
  return p ? std::vector<std::uint8_t>(p, p + b.GetDataLen()) : std::vector<std::uint8_t>();
}

TEST(Buffer, BitsThenUnalignedByte) {
  Kit::Buffer b;
  b.WriteBits(5, 3);
  b.WriteByte(0xFF);
  // 5 takes bits 0 to 2 (101), and 0xFF fills bits 3 to 10. That makes byte 0 11111101 = 0xFD and
  // byte 1 00000111 = 0x07.
  EXPECT_EQ(Bytes(b), (std::vector<std::uint8_t>{0xFD, 0x07}));

  EXPECT_EQ(b.ReadBits(3, false), 5u);
  EXPECT_FALSE(b.AtEnd());
  EXPECT_EQ(b.ReadByte(), 0xFF);
  EXPECT_TRUE(b.AtEnd()); // 11 bits written, 11 read
}

TEST(Buffer, SignExtension) {
  struct Case {
    std::vector<int> bits;
    bool isSigned;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {{1, 1, 1, 1}, true, 0xFFFFFFFFu},
      {{1, 1, 1, 0}, true, 7u},
      {{1, 1, 1, 1}, false, 15u},
      {{1, 0, 1, 1, 1, 1}, true, static_cast<std::uint32_t>(-3)},
  };
  for (const Case& c : cases) {
    Kit::Buffer b;
    // Bits are written one at a time from the lowest. {1,1,1,0} reads as 0111 = 7, with a clear
    // top bit, so signed stays 7. {1,0,1,1,1,1} is 111101 = 61, and as 6-bit signed that is 61 -
    // 64 = -3.
    for (int bit : c.bits) b.WriteBits(bit, 1);
    EXPECT_EQ(b.ReadBits(static_cast<int>(c.bits.size()), c.isSigned), c.expected);
  }
}

TEST(Buffer, LittleEndianLayout) {
  Kit::Buffer b;
  b.WriteLong(0x12345678);
  b.WriteBool(true);
  b.WriteString("abc");
  b.WriteString("");
  // The empty string still writes its two zero length bytes, and no string has a terminator.
  EXPECT_EQ(Bytes(b), (std::vector<std::uint8_t>{0x78, 0x56, 0x34, 0x12, 0x01, 0x03, 0x00, 'a', 'b',
                                                 'c', 0x00, 0x00}));
  EXPECT_EQ(b.ReadLong(), 0x12345678u);
  EXPECT_TRUE(b.ReadBool());
  EXPECT_EQ(b.ReadString(), "abc");
  EXPECT_EQ(b.ReadString(), "");
  EXPECT_TRUE(b.AtEnd());
}

// A demo-style record: header bits, then values that straddle byte borders.
TEST(Buffer, UnalignedRecordRoundTrip) {
  Kit::Buffer b;
  // 4 + 1 + 5 = 10 header bits, so the long that follows starts at bit 10 and straddles five
  // bytes.
  b.WriteBits(9, 4);
  b.WriteBits(0, 1);
  b.WriteBits(18, 5);
  b.WriteLong(0xCAFEBABE);
  b.WriteString("name");
  b.WriteBits(static_cast<std::uint32_t>(-3), 6);

  Kit::Buffer r;
  r.SetData(b.GetData(), b.GetDataLen());
  EXPECT_EQ(r.ReadBits(4, false), 9u);
  EXPECT_EQ(r.ReadBits(1, false), 0u);
  EXPECT_EQ(r.ReadBits(5, false), 18u);
  EXPECT_EQ(r.ReadLong(), 0xCAFEBABEu);
  EXPECT_EQ(r.ReadString(), "name");
  EXPECT_EQ(static_cast<int>(r.ReadBits(6, true)), -3);
}

TEST(Buffer, ReadingPastTheEndKeepsThePosition) {
  Kit::Buffer b;
  b.WriteByte(0x41);
  EXPECT_EQ(b.ReadByte(), 0x41);
  // Both reads fail, and each returns zero.
  EXPECT_EQ(b.ReadByte(), 0);
  EXPECT_EQ(b.ReadLong(), 0u);
  b.WriteByte(0x42);
  EXPECT_EQ(b.ReadByte(), 0x42); // the failed reads did not move past it
  // With only 8 bits written and read, nothing remains, so ReadBits gives zero as well.
  EXPECT_EQ(b.ReadBits(8, false), 0u);
}

TEST(Buffer, DamagedStringLengths) {
  Kit::Buffer negative;
  const std::uint8_t minusOne[] = {0xFF, 0xFF, 'x'};
  // The length bytes FF FF read as -1, which gives an empty string.
  negative.SetData(minusOne, 3);
  EXPECT_EQ(negative.ReadString(), "");

  // A length beyond the data reads zeros for what is missing.
  Kit::Buffer shortData;
  // Length 0x7F FF little-endian is 32767 = 0x7FFF, far beyond the single 'x' available.
  const std::uint8_t tooLong[] = {0xFF, 0x7F, 'x'};
  shortData.SetData(tooLong, 3);
  std::string s = shortData.ReadString();
  ASSERT_EQ(s.size(), 0x7FFFu);
  EXPECT_EQ(s[0], 'x');
  EXPECT_EQ(s[1], '\0');
}

TEST(Buffer, SetDataKeepsCursorsAndClearResets) {
  Kit::Buffer b;
  b.WriteBool(false);
  const std::uint8_t recorded[] = {0x01};
  // The replaced data is read from its start: the written false is gone and the recorded 0x01
  // reads as true.
  b.SetData(recorded, 1);
  EXPECT_TRUE(b.ReadBool()); // read cursor still at the start
  EXPECT_EQ(b.GetDataLen(), 1);

  // After Clear the buffer has no data pointer, and writing starts over at byte 0.
  b.Clear();
  EXPECT_EQ(b.GetData(), nullptr);
  EXPECT_EQ(b.GetDataLen(), 0);
  EXPECT_TRUE(b.AtEnd());
  b.WriteByte(7);
  EXPECT_EQ(Bytes(b), (std::vector<std::uint8_t>{7}));
}

TEST(Buffer, SeekFrontRereads) {
  Kit::Buffer b;
  b.WriteLong(42);
  EXPECT_EQ(b.ReadLong(), 42u);
  // SeekFront moves only the read position back; the data stays.
  b.SeekFront();
  EXPECT_EQ(b.ReadLong(), 42u);
}

} // namespace
