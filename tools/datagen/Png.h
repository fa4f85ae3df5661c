#pragma once
// PNG bytes that depend on nothing but the pixels: 8-bit RGBA, zlib level 6,
// rows unfiltered, no time or text chunks.
#include <cstdint>
#include <vector>

namespace datagen {

class Canvas;

std::vector<uint8_t> encode_png(const Canvas& canvas);

} // namespace datagen
