#pragma once
// GIF files built byte by byte for the decoder's tests, with a small LZW
// encoder that follows the decoder's table and code-width rules.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport::gif {

// One code of the compressed stream and the width it is written with.
struct Code {
  int value;
  int width;
};

struct LzwOptions {
  bool clearFirst = true;
  // Without it the encoder runs on past a full table, where a decoder stops.
  bool clearWhenFull = true;
  bool endCode = true;
};

struct LzwStream {
  std::vector<Code> codes;
  // Pixels a decoder gets out before the table is full (all of them when the
  // encoder clears in time).
  std::size_t pixelsBeforeFull = 0;
};

LzwStream Encode(const std::vector<uint8_t>& indices, int minCodeSize,
                 const LzwOptions& options = {});

// Codes packed least significant bit first.
std::string Pack(const std::vector<Code>& codes);
// Data cut into sub-blocks of at most blockSize bytes, then the terminator.
std::string SubBlocks(const std::string& data, std::size_t blockSize = 255);

// Signature, logical screen and, when colors is not empty, the global table.
// colors are 0xRRGGBB; the table is padded with black to a power of two.
std::string Header(const std::vector<uint32_t>& colors, const char* signature = "GIF89a",
                   uint16_t screenWidth = 1, uint16_t screenHeight = 1);
// Graphic control extension; transparent index flagged when >= 0.
std::string GraphicControl(int transparentIndex);
// An extension of any label with the given data.
std::string Extension(uint8_t label, const std::string& data);

struct Frame {
  uint16_t width = 1;
  uint16_t height = 1;
  bool interlaced = false;
  std::vector<uint32_t> localColors; // local table when not empty
  int minCodeSize = 8;
  std::string data; // the code stream, already cut into sub-blocks
};
// Image descriptor, local table, minimum code size and data.
std::string Image(const Frame& frame);

// A whole file: global table, optional transparency, one image whose indices
// (in file order) are encoded with the frame's minimum code size, trailer.
std::string File(const std::vector<uint32_t>& colors, Frame frame,
                 const std::vector<uint8_t>& indices, int transparentIndex = -1);

constexpr char kTrailer = 0x3B;

} // namespace testsupport::gif
