// Uncompressed 32-bit true-colour TGA without a colour map, with eight alpha
// bits and the top-left origin; the only kind the data set holds. Every other
// kind is refused rather than read as garbage.
#include <cstdlib>

#include "framework/imagelib/ImageFiles.h"
#include "framework/imagelib/ImageLib.h"

namespace ImageLib {

namespace {

constexpr int kHeaderSize = 18;
constexpr uint8_t kNoColorMap = 0;
constexpr uint8_t kUncompressedTrueColor = 2;
constexpr uint8_t kDepth = 32;
constexpr uint8_t kTopLeftWithAlpha = 0x28;

// Bytes from the current position to the end, or -1 when the stream cannot tell.
long BytesLeft(std::FILE* file) {
  const long here = std::ftell(file);
  if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return -1;
  const long end = std::ftell(file);
  if (end < 0 || std::fseek(file, here, SEEK_SET) != 0) return -1;
  return end - here;
}

} // namespace

std::unique_ptr<Image> ReadTga(std::FILE* file) {
  uint8_t header[kHeaderSize];
  if (std::fread(header, 1, kHeaderSize, file) != kHeaderSize) return nullptr;
  if (header[16] != kDepth || header[17] != kTopLeftWithAlpha) return nullptr;
  if (header[1] != kNoColorMap || header[2] != kUncompressedTrueColor) return nullptr;
  const uint32_t width = header[12] | (header[13] << 8);
  const uint32_t height = header[14] | (header[15] << 8);
  if (!SizeAllowed(width, height)) return nullptr;

  // The image ID sits between the header and the pixels.
  const uint8_t idLength = header[0];
  if (idLength != 0 && std::fseek(file, idLength, SEEK_CUR) != 0) return nullptr;
  const long needed = static_cast<long>(width) * static_cast<long>(height) * 4;
  if (BytesLeft(file) < needed) return nullptr;

  uint32_t* bits = AllocateBits(width, height);
  if (bits == nullptr) return nullptr;
  std::unique_ptr<Image> image = AdoptBits(bits, width, height);
  if (std::fread(bits, 1, static_cast<std::size_t>(needed), file) !=
      static_cast<std::size_t>(needed))
    return nullptr;
  // Each pixel is stored blue, green, red, alpha: little-endian 0xAARRGGBB.
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(bits);
  const std::size_t count = static_cast<std::size_t>(width) * height;
  for (std::size_t i = 0; i < count; ++i, bytes += 4)
    bits[i] = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
              (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
  return image;
}

std::unique_ptr<Image> ReadTga(const std::string& fileName) { return ReadNamed(fileName, ReadTga); }

} // namespace ImageLib
