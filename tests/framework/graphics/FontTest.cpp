// The font base: metrics from its four fields, and widths that fall back on
// the string width.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/graphics/Font.h"
#include "support/FixedWidthFont.h"

namespace {

class BareFont : public Kit::Font {
public:
  Kit::Font* Duplicate() override { return new BareFont(*this); }
};

TEST(Font, MetricsComeFromTheFields) {
  BareFont font;
  font.mAscent = 15;
  font.mAscentPadding = 3;
  font.mHeight = 20;
  font.mLineSpacingOffset = -2;
  EXPECT_EQ(15, font.GetAscent());
  EXPECT_EQ(3, font.GetAscentPadding());
  EXPECT_EQ(5, font.GetDescent());
  EXPECT_EQ(20, font.GetHeight());
  EXPECT_EQ(-2, font.GetLineSpacingOffset());
  EXPECT_EQ(18, font.GetLineSpacing());
}

// A font that measures nothing itself measures every character as 0.
TEST(Font, TheBaseMeasuresNothing) {
  BareFont font;
  EXPECT_EQ(0, font.StringWidth("abc"));
  EXPECT_EQ(0, font.CharWidth('a'));
  EXPECT_EQ(0, font.CharWidthKerned('a', 'b'));
}

TEST(Font, CharacterWidthsAreStringWidthsAndTheBaseIgnoresThePreviousCharacter) {
  test::FixedWidthFont font(7);
  EXPECT_EQ(21, font.StringWidth("abc"));
  EXPECT_EQ(7, font.CharWidth('x'));
  for (char previous : {'\0', 'a', 'x', ' '}) EXPECT_EQ(7, font.CharWidthKerned('x', previous));

  std::unique_ptr<Kit::Font> copy(font.Duplicate());
  EXPECT_EQ(7, copy->CharWidth('x'));
  EXPECT_EQ(font.GetLineSpacing(), copy->GetLineSpacing());
}

} // namespace
