#pragma once
// A two-dimensional point or vector (y grows downwards in the play field).
#include <cmath>

namespace vorsk::math {

template <class T>
struct Point2 {
  T x{};
  T y{};

  constexpr Point2() = default;
  constexpr Point2(T x_, T y_) : x(x_), y(y_) {}

  constexpr Point2 operator+(const Point2& o) const { return Point2(x + o.x, y + o.y); }
  constexpr Point2 operator-(const Point2& o) const { return Point2(x - o.x, y - o.y); }
  constexpr Point2 operator*(T s) const { return Point2(x * s, y * s); }
  constexpr Point2 operator-() const { return Point2(-x, -y); }

  Point2& operator+=(const Point2& o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  Point2& operator-=(const Point2& o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  Point2& operator*=(T s) {
    x *= s;
    y *= s;
    return *this;
  }

  constexpr bool operator==(const Point2& o) const { return x == o.x && y == o.y; }
  constexpr bool operator!=(const Point2& o) const { return !(*this == o); }

  // Scaled to length 1. The length and its reciprocal are kept in extended
  // precision so the stored components round once. A zero vector gives
  // not-a-number components: callers must not normalise one.
  Point2 normalized() const {
    const long double length = std::sqrt((long double)x * x + (long double)y * y);
    const long double factor = 1.0L / length;
    return Point2(T(x * factor), T(y * factor));
  }
};

template <class T>
constexpr Point2<T> operator*(T s, const Point2<T>& p) {
  return p * s;
}

template <class T>
Point2<T> normalized(const Point2<T>& p) {
  return p.normalized();
}

} // namespace vorsk::math
