/*
 * Tests RandomCounter, whose fields in brace order are count, target, min and max. advance adds to
 * count, and once count reaches target it returns true, sets count to 0 and takes a new target.
 * redraw zeroes count and draws a target between min and max. save writes a zero byte and the four
 * floats, and load reads them back.
 */
#include "logic/RandomCounter.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "LogicHarness.h"

namespace {

using logic_test::MemoryIn;
using logic_test::MemoryOut;
using vorsk::zv::logic::RandomCounter;

class RandomCounterTest : public logic_test::LogicHarness {};

TEST_F(RandomCounterTest, RedrawTakesTheTargetFromTheRange) {
  // Seeded with 1, the first draw is 41, so the target is 10 + 10 * 41 / 32767, just above 10.
  RandomCounter c{5, 0, 10, 20};
  logic_test::seed(1); // first draw 41
  c.redraw();
  EXPECT_EQ(c.count, 0.0f);
  EXPECT_EQ(c.target, 10.0f + 10.0f * 41.0f / 32767.0f);
  EXPECT_GE(c.target, 10.0f);
  EXPECT_LE(c.target, 20.0f);
}

TEST_F(RandomCounterTest, FiresOnReachingTheTargetAndDropsTheExcess) {
  // Count 4.5 reaches 3 and fires. Count restarts at 0, and with min and max both 3 the new target
  // is 3.
  RandomCounter c{0, 3, 3, 3};
  EXPECT_FALSE(c.advance(1));
  EXPECT_FALSE(c.advance(1.5f));
  EXPECT_EQ(c.count, 2.5f);
  EXPECT_TRUE(c.advance(2)); // 4.5: the 1.5 beyond the target is not carried
  EXPECT_EQ(c.count, 0.0f);
  EXPECT_EQ(c.target, 3.0f);
  EXPECT_FALSE(c.advance(2.999f));
  EXPECT_TRUE(c.advance(0.001f));
}

TEST_F(RandomCounterTest, FiresEveryCallAtTargetZeroAndOnUnorderedCounts) {
  // A target of 0 is reached by advance(0), so it fires on every call; a NaN step also fires and
  // resets count.
  RandomCounter zero{}; // all zero: the state of a cleared game
  EXPECT_TRUE(zero.advance(0));
  EXPECT_TRUE(zero.advance(0));
  RandomCounter c{0, 5, 5, 5};
  EXPECT_TRUE(c.advance(std::numeric_limits<float>::quiet_NaN()));
  EXPECT_EQ(c.count, 0.0f);
}

TEST_F(RandomCounterTest, StreamFormIsVersionByteAndFourFloats) {
  // Seventeen bytes: a zero byte, then four raw floats. -0 and infinity come back exact.
  RandomCounter c{1.25f, -0.0f, 3.5f, std::numeric_limits<float>::infinity()};
  MemoryOut out;
  c.save(out.stream());
  const std::string bytes = out.bytes();
  ASSERT_EQ(bytes.size(), 17u);
  EXPECT_EQ(bytes[0], '\0');
  float first;
  std::memcpy(&first, bytes.data() + 1, 4);
  EXPECT_EQ(first, 1.25f);

  MemoryIn in(bytes);
  RandomCounter back{9, 9, 9, 9};
  back.load(in.stream());
  EXPECT_EQ(back.count, 1.25f);
  EXPECT_TRUE(back.target == 0.0f && std::signbit(back.target));
  EXPECT_EQ(back.min, 3.5f);
  EXPECT_EQ(back.max, std::numeric_limits<float>::infinity());
  EXPECT_EQ(in.remaining(), 0u);
}

} // namespace
