/*
 * Two plain value types for whole-pixel coordinates and extents, zero by default and compared
 * member by member; neither checks the sign or range of its components.
 */
#pragma once
// Whole-pixel points and sizes of controls and spots.
#include <cstdint>

namespace vorsk::app {

struct Point {
  int32_t x = 0;
  int32_t y = 0;
  constexpr bool operator==(const Point& o) const { return x == o.x && y == o.y; }
  constexpr bool operator!=(const Point& o) const { return !(*this == o); }
};

struct Size {
  int32_t width = 0;
  int32_t height = 0;
  constexpr bool operator==(const Size& o) const { return width == o.width && height == o.height; }
  constexpr bool operator!=(const Size& o) const { return !(*this == o); }
};

} // namespace vorsk::app
