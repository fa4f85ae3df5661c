// Arbitrary bytes through the TGA reader.
#include "ImageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return FuzzImageReader(data, size, ImageLib::ReadTga);
}
