#pragma once

#include <cstdint>

namespace Kit {

// Destination pixel formats of the software triangle rasterizer. Any other code
// is drawn as ARGB8888.
enum class PixelFormat : int32_t {
  Argb8888 = 0x8888,
  Xrgb8888 = 0x888,
  Rgb565 = 0x565,
  Rgb555 = 0x555,
};

} // namespace Kit
