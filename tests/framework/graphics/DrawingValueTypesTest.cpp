#include <gtest/gtest.h>

#include <vector>

#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"

namespace {

using Kit::Color;
using Kit::Rect;

::testing::AssertionResult IsColor(const Color& c, int r, int g, int b, int a) {
  if (c.mRed == r && c.mGreen == g && c.mBlue == b && c.mAlpha == a)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << c.mRed << ", " << c.mGreen << ", " << c.mBlue << ", " << c.mAlpha << ")";
}

TEST(Color, Construction) {
  EXPECT_TRUE(IsColor(Color(), 0, 0, 0, 255));
  EXPECT_TRUE(IsColor(Color(0u), 0, 0, 0, 255));
  EXPECT_TRUE(IsColor(Color(0x80FF0000u), 255, 0, 0, 128));
  EXPECT_TRUE(IsColor(Color(0x01000000u), 0, 0, 0, 1));
  EXPECT_TRUE(IsColor(Color(0x00123456u), 0x12, 0x34, 0x56, 255));
  EXPECT_TRUE(IsColor(Color(1, 2, 3), 1, 2, 3, 255));
  EXPECT_TRUE(IsColor(Color(1, 2, 3, 4), 1, 2, 3, 4));
  EXPECT_TRUE(IsColor(Color::FromRGB(1, 2, 3), 1, 2, 3, 255));
  EXPECT_TRUE(IsColor(Color::White, 255, 255, 255, 255));
}

TEST(Color, CopiesKeepAlphaTheOpaqueFormDropsIt) {
  const Color translucent(10, 20, 30, 40);
  const Color copy(translucent);
  EXPECT_TRUE(IsColor(copy, 10, 20, 30, 40));
  Color assigned;
  assigned = translucent;
  EXPECT_TRUE(IsColor(assigned, 10, 20, 30, 40));
  const std::vector<Color> kept{translucent, Color(0, 0, 0, 0)};
  EXPECT_TRUE(IsColor(kept[0], 10, 20, 30, 40));
  EXPECT_TRUE(IsColor(kept[1], 0, 0, 0, 0));

  EXPECT_TRUE(IsColor(Color::Opaque(translucent), 10, 20, 30, 255));
  EXPECT_TRUE(IsColor(Color::Opaque(Color(0, 0, 0, 0)), 0, 0, 0, 255));
}

TEST(Color, PackingAndEquality) {
  EXPECT_EQ(0x80FF0000u, Color(255, 0, 0, 128).ToInt());
  EXPECT_EQ(0xFF123456u, Color(0x00123456u).ToInt());
  EXPECT_EQ(0x01000100u, Color(0, 0, 256, 1).ToInt()); // no masking
  EXPECT_NE(Color(1, 2, 3, 4), Color(1, 2, 3, 5));
  EXPECT_EQ(Color(1, 2, 3, 4), Color(1, 2, 3, 4));
  EXPECT_NE(Color::White, Color(255, 255, 255, 254));
}

TEST(Rect, Intersection) {
  struct Case {
    Rect a, b, expected;
  };
  const Case cases[] = {
      {Rect(0, 0, 10, 10), Rect(10, 0, 5, 5), Rect(10, 0, 0, 5)}, // touching: empty, kept in place
      {Rect(0, 0, 10, 10), Rect(11, 0, 5, 5), Rect(0, 0, 0, 0)},
      {Rect(5, 5, 10, 10), Rect(0, 0, 8, 20), Rect(5, 5, 3, 10)},
      {Rect(-5, -5, 10, 10), Rect(0, 0, 100, 100), Rect(0, 0, 5, 5)},
      {Rect(0, 0, 10, 10), Rect(2, 3, 4, 5), Rect(2, 3, 4, 5)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, c.a.Intersection(c.b));
    EXPECT_EQ(c.expected, c.b.Intersection(c.a));
  }
}

} // namespace
