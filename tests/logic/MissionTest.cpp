/*
 * Tests Mission, which turns counted balls into a percentage capped at 100 and carries a running,
 * completed or failed state. add_progress counts balls at rate() percent each, add_raw_progress
 * adds percent directly, and reset_progress clears only the percentage. The state changes only
 * through complete and fail. Save and load carry progress and rate bit for bit and leave no owner.
 */
#include "logic/Mission.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "LogicHarness.h"

namespace {

using logic_test::MemoryIn;
using vorsk::zv::logic::Game;
using vorsk::zv::logic::Mission;

// Fifty balls must land on exactly 100, not a rounding step below it, and further balls keep it at
// 100.
TEST(MissionTest, TheNthCountedBallReachesExactly100) {
  Mission m(50);
  for (int i = 0; i < 49; ++i) m.add_progress(1);
  EXPECT_LT(m.progress(), 100.0f);
  m.add_progress(1);
  EXPECT_EQ(m.progress(), 100.0f);
  m.add_progress(5);
  EXPECT_EQ(m.progress(), 100.0f);
  EXPECT_FALSE(m.is_finished()); // only the Game completes it
}

// Sizes such as 3, 7 and 33 give rates that a float holds inexactly, yet the n-th ball must still
// give exactly 100.
TEST(MissionTest, ReachingTheGoalHoldsForCommonSizes) {
  for (int n : {1, 3, 7, 10, 33, 50, 99, 100, 150, 300}) {
    Mission m(n);
    for (int i = 0; i < n - 1; ++i) m.add_progress(1);
    EXPECT_LT(m.progress(), 100.0f) << n;
    m.add_progress(1);
    EXPECT_EQ(m.progress(), 100.0f) << n;
  }
}

// With zero balls the rate is infinite, so one ball overshoots and is cut back to 100.
TEST(MissionTest, ZeroBallsCompleteOnTheFirst) {
  Mission m(0);
  EXPECT_EQ(m.rate(), std::numeric_limits<float>::infinity());
  m.add_progress(1);
  EXPECT_EQ(m.progress(), 100.0f);
}

// Raw percent may go negative (30 - 10 - 50 = -30), but adding NaN ends at 100.
TEST(MissionTest, RawProgressHasNoLowerLimitButStopsAt100) {
  Mission m(10);
  m.add_raw_progress(30);
  m.add_raw_progress(-10);
  EXPECT_EQ(m.progress(), 20.0f);
  m.add_raw_progress(-50);
  EXPECT_EQ(m.progress(), -30.0f);
  m.add_raw_progress(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(m.progress(), 100.0f);
  m.reset_progress();
  EXPECT_EQ(m.progress(), 0.0f);
}

// A completed mission stays finished after reset_progress, and a default mission is failed with
// rate 0.
TEST(MissionTest, StatesOnlyLeaveRunning) {
  Mission m(10);
  EXPECT_EQ(m.state(), Mission::running);
  m.complete();
  EXPECT_EQ(m.state(), Mission::completed);
  EXPECT_TRUE(m.is_finished());
  m.reset_progress();
  EXPECT_TRUE(m.is_finished());
  Mission f(10);
  f.fail();
  EXPECT_EQ(f.state(), Mission::failed);
  // What a factory makes before loading.
  Mission blank;
  EXPECT_EQ(blank.state(), Mission::failed);
  EXPECT_EQ(blank.rate(), 0.0f);
}

TEST(MissionTest, SaveAndLoadAreBitIdenticalAndLeaveNoOwner) {
  Mission m(7);
  m.add_progress(3);
  // Only its address is used, as a non-null owner; nothing reads it as a Game.
  static int game_storage;
  m.set_owner(reinterpret_cast<Game*>(&game_storage));
  const std::string bytes = logic_test::saved_body(m);
  // One zero byte and twelve more. Progress and rate are then compared with memcmp, so any changed
  // bit fails.
  ASSERT_EQ(bytes.size(), 13u);
  EXPECT_EQ(bytes[0], '\0');

  Mission back;
  back.set_owner(reinterpret_cast<Game*>(&game_storage));
  MemoryIn in(bytes);
  back.load(in.stream());
  EXPECT_EQ(in.remaining(), 0u);
  EXPECT_EQ(back.owner(), nullptr);
  EXPECT_EQ(back.state(), Mission::running);
  const float p = back.progress(), r = back.rate(), p0 = m.progress(), r0 = m.rate();
  EXPECT_EQ(std::memcmp(&p, &p0, 4), 0);
  EXPECT_EQ(std::memcmp(&r, &r0, 4), 0);
}

TEST(MissionTest, ATruncatedSaveFailsTheStream) {
  Mission m(7);
  // Six of the thirteen bytes are not enough, and load throws.
  const std::string bytes = logic_test::saved_body(m).substr(0, 6);
  Mission back;
  MemoryIn in(bytes);
  EXPECT_ANY_THROW(back.load(in.stream()));
}

} // namespace
