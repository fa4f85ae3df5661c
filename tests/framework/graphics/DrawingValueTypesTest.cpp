/*
 * Tests for the Color, Rect and Matrix3 value types. Color cases cover building from channels or
 * from a packed value whose top byte is alpha, copying, forcing alpha opaque, packing back and
 * comparing. Rect cases check that intersection is symmetric and how it places empty results.
 * Matrix3 cases cover how successive steps compose, row-by-column multiplication into its own
 * operand, and mapping points and vectors. IsColor checks all four channels at once. Each matrix
 * case applies its steps to a fresh matrix through a lambda and then maps one point.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/graphics/Matrix3.h"
#include "framework/graphics/Rect.h"

namespace {

using Kit::Color;
using Kit::Rect;

::testing::AssertionResult IsColor(const Color& c, int r, int g, int b, int a) {
  // Returning an AssertionResult lets EXPECT_TRUE print the channels actually found, not just
  // "false".
  if (c.mRed == r && c.mGreen == g && c.mBlue == b && c.mAlpha == a)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << c.mRed << ", " << c.mGreen << ", " << c.mBlue << ", " << c.mAlpha << ")";
}

TEST(Color, Construction) {
  EXPECT_TRUE(IsColor(Color(), 0, 0, 0, 255));
  EXPECT_TRUE(IsColor(Color(0u), 0, 0, 0, 255));
  // The packed layout is AARRGGBB, so 0x80FF0000 gives alpha 0x80 = 128 and red 0xFF.
  EXPECT_TRUE(IsColor(Color(0x80FF0000u), 255, 0, 0, 128));
  EXPECT_TRUE(IsColor(Color(0x01000000u), 0, 0, 0, 1));
  // A zero alpha byte reads as opaque, so 0x00123456 gets alpha 255, while any nonzero top byte is
  // kept, as 0x01 stays 1 above.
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
  // The zero-alpha element shows that copying keeps alpha 0, unlike packed construction, where a
  // zero top byte becomes 255.
  const std::vector<Color> kept{translucent, Color(0, 0, 0, 0)};
  EXPECT_TRUE(IsColor(kept[0], 10, 20, 30, 40));
  EXPECT_TRUE(IsColor(kept[1], 0, 0, 0, 0));

  // Opaque keeps red, green and blue and sets alpha to 255, even from a fully transparent colour.
  EXPECT_TRUE(IsColor(Color::Opaque(translucent), 10, 20, 30, 255));
  EXPECT_TRUE(IsColor(Color::Opaque(Color(0, 0, 0, 0)), 0, 0, 0, 255));
}

TEST(Color, PackingAndEquality) {
  EXPECT_EQ(0x80FF0000u, Color(255, 0, 0, 128).ToInt());
  // ToInt writes back the alpha the constructor chose, so the packed 0x00123456 comes out as
  // 0xFF123456.
  EXPECT_EQ(0xFF123456u, Color(0x00123456u).ToInt());
  // Blue 256 is 0x100, so it reaches into the green byte: alpha 0x01, red 0x00, green 0x01, blue
  // 0x00.
  EXPECT_EQ(0x01000100u, Color(0, 0, 256, 1).ToInt()); // no masking
  EXPECT_NE(Color(1, 2, 3, 4), Color(1, 2, 3, 5));
  EXPECT_EQ(Color(1, 2, 3, 4), Color(1, 2, 3, 4));
  // Equality includes alpha, so a difference of one in alpha alone is enough to make the colours
  // unequal.
  EXPECT_NE(Color::White, Color(255, 255, 255, 254));
}

TEST(Rect, Intersection) {
  struct Case {
    Rect a, b, expected;
  };
  // Each case is checked in both argument orders. Traced example: (5,5,10,10) and (0,0,8,20) share
  // x 5..8 and y 5..15, giving (5,5,3,10). A gap of one pixel yields an all-zero rect, while rects
  // that only touch keep the shared edge's position with zero width.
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

using Kit::Matrix3;

// The result depends on float sine and cosine, so the cases compare with a tolerance of 1e-5
// rather than exactly.
const float kHalfPi = static_cast<float>(M_PI / 2);

// Each call applies its step to the output of what the matrix already does. Translate (1,1) then
// scale (2,3) maps (1,1) to (2,2) and then to (4,6), while the reverse order gives (2,3) and then
// (3,4).
TEST(Matrix3, StepsApplyAfterWhatTheMatrixAlreadyDoes) {
  struct Case {
    const char* name;
    std::function<void(Matrix3&)> steps;
    float x, y;     // a point
    float toX, toY; // where it lands
  };
  const Case cases[] = {
      {"identity", [](Matrix3&) {}, 3, 4, 3, 4},
      {"translate", [](Matrix3& m) { Kit::Matrix3Translate(m, 5, 7); }, 0, 0, 5, 7},
      {"quarter turn: x axis to -y", [](Matrix3& m) { Kit::Matrix3Rotate(m, kHalfPi); }, 1, 0, 0,
       -1},
      {"quarter turn: y axis to +x", [](Matrix3& m) { Kit::Matrix3Rotate(m, kHalfPi); }, 0, 1, 1,
       0},
      {"rotate, then translate: the translation is not rotated",
       [](Matrix3& m) {
         // The point is rotated first, which leaves (0,0) in place, and is then moved to (5,7).
         Kit::Matrix3Rotate(m, kHalfPi);
         Kit::Matrix3Translate(m, 5, 7);
       },
       0, 0, 5, 7},
      {"translate, then rotate: the translation turns with the point",
       [](Matrix3& m) {
         // The translation moves (0,0) to (10,0) first, and the quarter turn applied afterwards
         // carries that to (0,-10).
         Kit::Matrix3Translate(m, 10, 0);
         Kit::Matrix3Rotate(m, kHalfPi);
       },
       0, 0, 0, -10},
      {"scale, then translate",
       [](Matrix3& m) {
         Kit::Matrix3Scale(m, 2, 3);
         Kit::Matrix3Translate(m, 1, 1);
       },
       1, 1, 3, 4},
      {"translate, then scale",
       [](Matrix3& m) {
         Kit::Matrix3Translate(m, 1, 1);
         Kit::Matrix3Scale(m, 2, 3);
       },
       1, 1, 4, 6},
  };
  for (const Case& c : cases) {
    // A default Matrix3 acts as the identity, as the empty "identity" case confirms with (3,4)
    // mapping to itself.
    Matrix3 m;
    c.steps(m);
    const Kit::Vector2 p = m.TransformPoint(c.x, c.y);
    EXPECT_NEAR(c.toX, p.x, 1e-5) << c.name;
    EXPECT_NEAR(c.toY, p.y, 1e-5) << c.name;
  }
}

TEST(Matrix3, MultiplyIsRowsByColumnsAndMayReceiveItsOperand) {
  Matrix3 a;
  Matrix3 b;
  float value = 1;
  // Cells are filled row by row: a gets 1 to 9 and b gets 10 to 18.
  for (auto& row : a.m)
    for (float& cell : row) cell = value++;
  for (auto& row : b.m)
    for (float& cell : row) cell = value++;
  // a = [1 2 3; 4 5 6; 7 8 9], b = [10 11 12; 13 14 15; 16 17 18]
  const float expected[3][3] = {{84, 90, 96}, {201, 216, 231}, {318, 342, 366}};
  // The product is assigned back into its left operand. Every expected cell uses the original a,
  // e.g. the top-left is 1*10 + 2*13 + 3*16 = 84.
  a = a.Multiply(b);
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) EXPECT_EQ(expected[row][col], a.m[row][col]);

  // b times the column (1,0,2): x = 10 + 2*12 = 34, y = 13 + 2*15 = 43, z = 16 + 2*18 = 52.
  const Kit::Vector3 v = b.TransformVector(1, 0, 2);
  EXPECT_EQ(34, v.x);
  EXPECT_EQ(43, v.y);
  EXPECT_EQ(52, v.z);

  // LoadIdentity overwrites the product, so the point then passes through unchanged.
  a.LoadIdentity();
  const Kit::Vector2 p = a.TransformPoint(-3, 9);
  EXPECT_EQ(-3, p.x);
  EXPECT_EQ(9, p.y);
}

// The third row takes no part in mapping a point: there is no division by w.
TEST(Matrix3, PointsIgnoreTheThirdRow) {
  Matrix3 m;
  m.m[2][0] = 5;
  m.m[2][2] = 9;
  // m[0][2] acts as the x translation: x = 1*2 + 0*3 + 1 = 3. The two third-row cells set above
  // leave y at 3.
  m.m[0][2] = 1;
  const Kit::Vector2 p = m.TransformPoint(2, 3);
  EXPECT_EQ(3, p.x);
  EXPECT_EQ(3, p.y);
}

} // namespace
