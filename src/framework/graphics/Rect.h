#pragma once

#include <algorithm>
#include <cstdint>

namespace Kit {

// Covers columns x .. x + width - 1 and rows y .. y + height - 1.
struct Rect {
  int32_t mX = 0;
  int32_t mY = 0;
  int32_t mWidth = 0;
  int32_t mHeight = 0;

  constexpr Rect() = default;
  constexpr Rect(int32_t x, int32_t y, int32_t width, int32_t height)
      : mX(x), mY(y), mWidth(width), mHeight(height) {}

  // Touching rectangles give an empty rectangle on the shared edge; only a
  // negative overlap gives all zeros.
  constexpr Rect Intersection(const Rect& other) const {
    const int64_t left = std::max<int64_t>(mX, other.mX);
    const int64_t right = std::min<int64_t>(int64_t{mX} + mWidth, int64_t{other.mX} + other.mWidth);
    const int64_t top = std::max<int64_t>(mY, other.mY);
    const int64_t bottom =
        std::min<int64_t>(int64_t{mY} + mHeight, int64_t{other.mY} + other.mHeight);
    if (right < left || bottom < top) return Rect();
    return Rect(static_cast<int32_t>(left), static_cast<int32_t>(top),
                static_cast<int32_t>(right - left), static_cast<int32_t>(bottom - top));
  }

  constexpr bool operator==(const Rect& other) const {
    return mX == other.mX && mY == other.mY && mWidth == other.mWidth && mHeight == other.mHeight;
  }
  constexpr bool operator!=(const Rect& other) const { return !(*this == other); }
};

} // namespace Kit
