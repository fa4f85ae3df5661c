#pragma once

#include <cstdint>

namespace Kit {

// The screen's pixel format; all zero until the display is initialised.
class NativeDisplay {
public:
  virtual ~NativeDisplay() = default;

  int32_t mBitsPerPixel = 0; // 16 or 32 once initialised
  uint32_t mRedMask = 0;
  uint32_t mGreenMask = 0;
  uint32_t mBlueMask = 0;
  // Width of each channel in bits.
  int32_t mRedBits = 0;
  int32_t mGreenBits = 0;
  int32_t mBlueBits = 0;
  // Index of the lowest set bit of each mask.
  int32_t mRedShift = 0;
  int32_t mGreenShift = 0;
  int32_t mBlueShift = 0;
};

} // namespace Kit
