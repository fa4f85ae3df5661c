/*
 * Checks that Point2<float> arithmetic works per component, that normalizing gives unit length
 * even for very small inputs, and that the zero vector normalizes to NaN.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "vorsk/math/Point2.h"

using vorsk::math::Point2;

TEST(Point2, ArithmeticIsComponentWise) {
  const Point2<float> a(1.5f, -2.0f), b(0.5f, 4.0f);
  EXPECT_EQ(a + b, Point2<float>(2.0f, 2.0f));
  EXPECT_EQ(a - b, Point2<float>(1.0f, -6.0f));
  EXPECT_EQ(a * 2.0f, Point2<float>(3.0f, -4.0f));
  EXPECT_EQ(2.0f * a, a * 2.0f);
  Point2<float> c = a;
  c += b;
  c -= a;
  c *= 3.0f;
  EXPECT_EQ(c, b * 3.0f);
}

TEST(Point2, NormalizedHasLengthOne) {
  struct Case {
    Point2<float> in, out;
  };
  // (3,4) has length 5, so it scales to (0.6, 0.8). 1e-20 squared is 1e-40, below the smallest
  // normal float, yet the expected result is still 1/sqrt(2) in each component.
  const Case cases[] = {
      {{3.0f, 4.0f}, {0.6f, 0.8f}},
      {{0.0f, -2.0f}, {0.0f, -1.0f}},
      {{-5.0f, 0.0f}, {-1.0f, 0.0f}},
      {{1e-20f, 1e-20f}, {0.70710677f, 0.70710677f}}, // tiny vectors do not underflow
  };
  for (const Case& c : cases) {
    const Point2<float> n = c.in.normalized();
    EXPECT_FLOAT_EQ(n.x, c.out.x) << c.in.x << "," << c.in.y;
    EXPECT_FLOAT_EQ(n.y, c.out.y) << c.in.x << "," << c.in.y;
  }
}

// Zero length has no direction, and both components are expected to come back NaN.
TEST(Point2, NormalizingTheZeroVectorGivesNotANumber) {
  const Point2<float> n = normalized(Point2<float>());
  EXPECT_TRUE(std::isnan(n.x));
  EXPECT_TRUE(std::isnan(n.y));
}
