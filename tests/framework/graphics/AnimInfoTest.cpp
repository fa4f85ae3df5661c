// The frame count, frame map, per-frame delays and total time that Compute
// derives from an animation description.

#include <gtest/gtest.h>

#include <vector>

#include "framework/graphics/AnimInfo.h"

namespace {

using Kit::AnimInfo;
using Kit::AnimType;

// An untouched AnimInfo: no animation type, one frame of delay 1 and both arrays empty, which is
// the state each Compute case below starts from apart from the fields it sets.
TEST(AnimInfo, StartsAsOneFrameOfDelayOne) {
  const AnimInfo anim;
  EXPECT_EQ(AnimType::None, anim.mAnimType);
  EXPECT_EQ(1, anim.mFrameDelay);
  EXPECT_EQ(1, anim.mFrameCount);
  EXPECT_TRUE(anim.mPerFrameDelay.empty());
  EXPECT_TRUE(anim.mFrameMap.empty());
}

TEST(AnimInfo, Compute) {
  // Each case fills the fields Compute reads (type, frame delay, and the arrays as set before),
  // passes cels, begin and end delays, and lists what Compute must leave behind.
  struct Case {
    const char* name;
    AnimType type;
    int32_t frameDelay;
    std::vector<int32_t> delays, map; // as set before
    int32_t cels, begin, end;
    int32_t frameCount;
    std::vector<int32_t> expectedDelays, expectedMap;
    int32_t total;
  };
  // Worked example, ping-pong over 4 cels: forward 0..3 then back through 2 and 1 gives 6 frames,
  // and with delay 1 the total is 6. With explicit delays {-2, 3} and frame delay 5, the list
  // grows to 3 entries and the non-positive one takes 5: 5 + 3 + 5 = 13.
  const Case cases[] = {
      {"plain loop", AnimType::Loop, 3, {}, {}, 4, 0, 0, 4, {}, {}, 12},
      {"no cels is one frame", AnimType::Loop, 3, {}, {}, 0, 0, 0, 1, {}, {}, 3},
      {"a negative cel count is one frame", AnimType::Once, 2, {}, {}, -5, 0, 0, 1, {}, {}, 2},
      {"frame delay 0 becomes 1", AnimType::Loop, 0, {}, {}, 5, 0, 0, 5, {}, {}, 5},
      {"frame delay below 0 becomes 1", AnimType::Loop, -4, {}, {}, 2, 0, 0, 2, {}, {}, 2},
      {"ping-pong over 4 cels",
       AnimType::PingPong,
       1,
       {},
       {},
       4,
       0,
       0,
       6,
       {},
       {0, 1, 2, 3, 2, 1},
       6},
      {"ping-pong over 2 cels", AnimType::PingPong, 1, {}, {}, 2, 0, 0, 2, {}, {0, 1}, 2},
      {"ping-pong over 1 cel has no map", AnimType::PingPong, 1, {}, {}, 1, 0, 0, 1, {}, {}, 1},
      {"ping-pong replaces a map set before",
       AnimType::PingPong,
       1,
       {},
       {7, 7},
       3,
       0,
       0,
       4,
       {},
       {0, 1, 2, 1},
       4},
      {"begin delay", AnimType::Loop, 2, {}, {}, 3, 5, 0, 3, {5, 2, 2}, {}, 9},
      {"begin and end delays", AnimType::Loop, 2, {}, {}, 3, 5, 7, 3, {5, 2, 7}, {}, 14},
      {"end delay alone", AnimType::Loop, 2, {}, {}, 3, 0, 7, 3, {2, 2, 7}, {}, 11},
      {"an explicit map decides the frame count",
       AnimType::Loop,
       1,
       {},
       {0, 2, 1, 2, 0},
       3,
       0,
       0,
       5,
       {},
       {0, 2, 1, 2, 0},
       5},
      {"explicit delays are cut to the frames, and 0 takes the frame delay",
       AnimType::Loop,
       1,
       {4, 0, 6, 9},
       {},
       3,
       0,
       0,
       3,
       {4, 1, 6},
       {},
       11},
      {"explicit delays are grown to the frames",
       AnimType::Loop,
       5,
       {-2, 3},
       {},
       3,
       0,
       0,
       3,
       {5, 3, 5},
       {},
       13},
      {"ping-pong with an end delay on its last frame",
       AnimType::PingPong,
       1,
       {},
       {},
       3,
       0,
       4,
       4,
       {1, 1, 1, 4},
       {0, 1, 2, 1},
       7},
  };
  // A fresh AnimInfo per case, so no array written by one case reaches the next; the case name is
  // streamed into each failure.
  for (const Case& c : cases) {
    AnimInfo anim;
    anim.mAnimType = c.type;
    anim.mFrameDelay = c.frameDelay;
    anim.mPerFrameDelay = c.delays;
    anim.mFrameMap = c.map;
    anim.Compute(c.cels, c.begin, c.end);
    EXPECT_EQ(c.frameCount, anim.mFrameCount) << c.name;
    EXPECT_EQ(c.expectedDelays, anim.mPerFrameDelay) << c.name;
    EXPECT_EQ(c.expectedMap, anim.mFrameMap) << c.name;
    EXPECT_EQ(c.total, anim.mTotalAnimTime) << c.name;
    // Whatever frame delay went in, 0 and negative ones included, Compute leaves it at least 1.
    EXPECT_GE(anim.mFrameDelay, 1) << c.name;
  }
}

// Computing again starts from the arrays as they are.
TEST(AnimInfo, ComputingAgainKeepsWhatTheFirstComputeWrote) {
  AnimInfo anim;
  anim.mFrameDelay = 2;
  // First pass: three frames of delay 2 with a begin delay of 5 give {5, 2, 2}, total 9.
  anim.Compute(3, 5, 0);
  // Second pass with no begin delay: the first entry keeps its 5 and only the new fourth frame
  // gets delay 2, so 5 + 2 + 2 + 2 = 11.
  anim.Compute(4, 0, 0);
  EXPECT_EQ((std::vector<int32_t>{5, 2, 2, 2}), anim.mPerFrameDelay);
  EXPECT_EQ(11, anim.mTotalAnimTime);
}

} // namespace
