// The lift system is driven directly here, without the store's upkeep.
// The lift and its door: a column of ordered colours rises under the opened
// door, hands its balls over front to back, and the door closes behind the
// lowered lift.
#include <vector>

#include "BonusFixture.h"
#include "logic/LiftSystem.h"
#include "logic/Sequence.h"
#include "logic/Way.h"

namespace logic_test {
namespace {

using logic::Color;

class LiftTest : public BonusFixture {
protected:
  // Storage 5 puts the lift way's foot at 12.5 × 22 + 600 = 875 and its top
  // at the contour's middle, (400, 500).
  void SetUp() override {
    BonusFixture::SetUp();
    Options o;
    o.storage = 5;
    o.contour = true;
    start_field(o);
    for (const auto& s : game->sequences()) game->drop_sequence(s.get());
    step(*game, 1, 0);
  }
  logic::LiftSystem& lift() { return game->lift_system(); }
  // Balls handed over at the top arrive on the start feed way, one chain each.
  std::vector<int> delivered() const {
    std::vector<int> out;
    for (const auto& s : game->sequences())
      if (!game->is_dropped(s.get()) && s->way() == game->start_feed_way().get())
        for (const auto& b : s->balls()) out.push_back(b->color());
    return out;
  }
};

TEST_F(LiftTest, TheLiftWayRunsFromBelowTheFieldToTheContoursMiddle) {
  const logic::Way& w = *game->lift_way();
  EXPECT_EQ(w.start_position().point(), Point(400, 875));
  EXPECT_EQ(w.end_position().point(), Point(400, 500));
  EXPECT_EQ(lift().lift()->top(), Point(400, 500));
  EXPECT_FLOAT_EQ(lift().lift()->rest_y(), 500 + 12.5f + 7);
  EXPECT_FLOAT_EQ(lift().door()->position().y, 500 + 12.5f + 3.5f);
  EXPECT_EQ(lift().door()->state(), logic::Door::fully_closed);
  EXPECT_FLOAT_EQ(lift().door()->closed_fraction(), 1);
  EXPECT_FALSE(lift().busy());
}

TEST_F(LiftTest, ALaunchStacksTheColumnUnderTheFieldFirstColourOnTop) {
  lift().launch({Color::red, Color::green, Color::blue, Color::yellow, Color::red});
  EXPECT_FLOAT_EQ(lift().lift()->position().y, 725);
  ASSERT_EQ(lift().ball_count(), 5);
  EXPECT_EQ(lift().first_ball()->position(), Point(400, 612.5f));
  EXPECT_EQ(lift().first_ball()->color(), static_cast<int>(Color::red));
  const logic::Sequence& column = *lift().first_ball()->sequence();
  EXPECT_EQ(colours_of(column), (std::vector<int>{1, 4, 3, 2, 1}));
  EXPECT_TRUE(lift().busy());
  EXPECT_EQ(lift().door()->state(), logic::Door::opening);
}

TEST_F(LiftTest, TheColumnRisesHandsItsBallsOverFrontToBackAndTheDoorClosesBehindTheLift) {
  lift().launch({Color::red, Color::green, Color::blue});
  lift().update(0.032f);
  EXPECT_TRUE(lift().door()->is_open()) << "fully open within one step";
  EXPECT_NEAR(lift().lift()->position().y, 675 - 1.6f, 1e-3) << "1.6 units per step";
  std::vector<int> seen;
  int frames = 0;
  while (lift().lift()->state() == logic::Lift::raising && frames++ < 10000) {
    lift().update(0.032f);
    EXPECT_TRUE(lift().door()->is_open() || lift().lift()->state() != logic::Lift::raising);
    for (int c : delivered())
      if (seen.empty() || seen.back() != c) seen.push_back(c);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(lift().ball_count(), 0);
  EXPECT_EQ(lift().first_ball(), nullptr);
  EXPECT_FLOAT_EQ(lift().lift()->position().y, 500 + 12.5f);
  EXPECT_TRUE(lift().busy());
  // Lowering: the door starts closing once the lift is below the door.
  while (lift().busy() && frames++ < 10000) lift().update(0.032f);
  EXPECT_EQ(lift().lift()->state(), logic::Lift::idle);
  EXPECT_TRUE(lift().door()->is_closed());
  EXPECT_FLOAT_EQ(lift().door()->closed_fraction(), 1);
}

TEST_F(LiftTest, TheColumnWaitsUnderAClosedDoor) {
  lift().door()->reset();
  lift().lift()->launch({Color::red, Color::green});
  for (int i = 0; i < 200; ++i) lift().lift()->update(0.032f);
  // The top of the stack stops at the line under the door.
  EXPECT_FLOAT_EQ(lift().lift()->position().y, lift().lift()->rest_y() + 50);
  EXPECT_EQ(lift().ball_count(), 2);
  EXPECT_NEAR(lift().first_ball()->position().y, lift().lift()->rest_y() + 12.5f, 1e-3);
}

TEST_F(LiftTest, ResetFreesTheSystemAndAGoneColumnEndsTheRaise) {
  lift().launch({Color::red});
  lift().reset();
  EXPECT_FALSE(lift().busy());
  EXPECT_EQ(lift().ball_count(), 0);

  lift().launch({Color::red, Color::blue});
  for (const auto& s : game->sequences()) game->drop_sequence(s.get());
  lift().update(0.032f);
  EXPECT_EQ(lift().lift()->state(), logic::Lift::lowering);
}

} // namespace
} // namespace logic_test
