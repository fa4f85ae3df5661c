/*
 * Tests the colour helpers. It checks colors_match over every pair of codes 0 to 9, and the round
 * trip between codes and level-file words, where any other spelling is rejected. It also checks
 * that random_color, after the C runtime generator is seeded, picks from colors_in_play by
 * remainder, and throws std::logic_error when nothing is in play. colors_in_play() is assigned
 * through a returned reference, so a test that fills it clears it again before it ends.
 */
#include "logic/Color.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "platform/crt.h"

namespace {

using vorsk::zv::logic::Color;
using vorsk::zv::logic::color_from_name;
using vorsk::zv::logic::color_name;
using vorsk::zv::logic::colors_in_play;
using vorsk::zv::logic::colors_match;
using vorsk::zv::logic::random_color;

TEST(ColorTest, MatchingRuleOverEveryPair) {
  // Codes 0 through 9 cover empty, the eight real colours and wild, matching the word list in the
  // next test.
  for (int a = 0; a <= 9; ++a) {
    for (int b = 0; b <= 9; ++b) {
      bool expected;
      if (a == 0 || b == 0)
        expected = false; // empty matches nothing, not even empty
      else if (a == 9 || b == 9)
        expected = true; // wild matches every other colour
      else
        expected = a == b;
      EXPECT_EQ(colors_match(Color(a), Color(b)), expected) << a << " with " << b;
    }
  }
}

TEST(ColorTest, LevelFileWordsRoundTripAndOthersAreRejected) {
  const char* words[] = {"empty", "red",  "green",  "blue",  "yellow",
                         "black", "grey", "purple", "white", "wild"};
  for (int i = 0; i < 10; ++i) {
    EXPECT_STREQ(color_name(Color(i)), words[i]);
    Color c = Color::empty;
    ASSERT_TRUE(color_from_name(words[i], c)) << words[i];
    EXPECT_EQ(static_cast<int>(c), i);
  }
  Color c = Color::blue;
  for (const char* bad : {"Red", "gray", "", "red ", "orange"}) {
    EXPECT_FALSE(color_from_name(bad, c)) << bad;
    // A failed parse leaves the output colour as it was.
    EXPECT_EQ(c, Color::blue) << "left unchanged by " << bad;
  }
  // A code past wild has no name and gives a null pointer.
  EXPECT_EQ(color_name(Color(10)), nullptr);
}

TEST(ColorTest, RandomColorDrawsByRemainderFromTheColoursInPlay) {
  colors_in_play() = {Color::red, Color::green, Color::blue, Color::yellow};
  platform::crt::srand(1); // draws 41, 18467, 6334, 26500: remainders 1, 3, 2, 0
  // Each remainder indexes colors_in_play in its stored order, so remainder 1 gives green.
  EXPECT_EQ(random_color(), Color::green);
  EXPECT_EQ(random_color(), Color::yellow);
  EXPECT_EQ(random_color(), Color::blue);
  EXPECT_EQ(random_color(), Color::red);
  colors_in_play().clear();
}

TEST(ColorTest, RandomColorWithoutColoursIsALogicError) {
  colors_in_play().clear();
  EXPECT_THROW(random_color(), std::logic_error);
}

} // namespace
