#pragma once

namespace Kit {

// A rectangle in fractional pixels.
struct FRect {
  double mX = 0.0;
  double mY = 0.0;
  double mWidth = 0.0;
  double mHeight = 0.0;

  constexpr FRect() = default;
  constexpr FRect(double x, double y, double width, double height)
      : mX(x), mY(y), mWidth(width), mHeight(height) {}

  // A negative overlap gives all zeros; touching rectangles keep their edge
  // with a width or height of 0.
  constexpr FRect Intersection(const FRect& other) const {
    const double left = mX > other.mX ? mX : other.mX;
    const double right =
        mX + mWidth < other.mX + other.mWidth ? mX + mWidth : other.mX + other.mWidth;
    const double top = mY > other.mY ? mY : other.mY;
    const double bottom =
        mY + mHeight < other.mY + other.mHeight ? mY + mHeight : other.mY + other.mHeight;
    if (right - left < 0.0 || bottom - top < 0.0) return FRect();
    return FRect(left, top, right - left, bottom - top);
  }

  constexpr bool operator==(const FRect& other) const {
    return mX == other.mX && mY == other.mY && mWidth == other.mWidth && mHeight == other.mHeight;
  }
  constexpr bool operator!=(const FRect& other) const { return !(*this == other); }
};

} // namespace Kit
