// The level-complete effect: explosions walk back from each way's
// complete-effect position to where its leading ball stood, the last one pays
// for the path left to the finish, and the effect ends after the last way.
#include <vector>

#include "BonusFixture.h"
#include "logic/LevelCompleteEffect.h"
#include "logic/Tunables.h"

namespace logic_test {
namespace {

using logic::GameActionType;

class LevelCompleteEffectTest : public BonusFixture {
protected:
  std::vector<const logic::GameActionLevelCompleteEffect*> explosions() const {
    std::vector<const logic::GameActionLevelCompleteEffect*> out;
    for (const auto& a : recorder.actions_of(GameActionType::level_complete_effect))
      out.push_back(a->record<logic::GameActionLevelCompleteEffect>());
    return out;
  }
  // The mission reaches 100: the game starts the effect in its completing phase.
  void complete_mission() { game->add_mission_progress(100); }
};

TEST_F(LevelCompleteEffectTest, PointsForThePathLeftComeInStepsOfFifty) {
  struct Case {
    float path, expected;
  };
  const Case cases[] = {{300, 600}, {290, 550},           {24.9f, 50}, {24.4f, 0},
                        {0, 0},     {logic::infinity, 0}, {-10, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(logic::level_complete_points(c.path, 2), c.expected) << c.path;
}

// The lead stands at x = 400, 300 path units before the complete-effect
// position at 700: a walk of 3 s in steps of 20 every 0.2 s.
TEST_F(LevelCompleteEffectTest, TheWalkGoesBackFromTheEffectPositionToTheLeadAndPays) {
  start_field();
  line({1, 2}, 400);
  step(*game, 1, 0.01f);
  EXPECT_EQ(bonuses().lead_positions().front().point(), Point(400, main_y));
  complete_mission();
  step(*game, 1, 0.01f);
  // Once started the lead stays where it was, wherever the chains go.
  for (const auto& s : game->sequences()) game->drop_sequence(s.get());
  const auto starts = recorder.actions_of(GameActionType::level_complete_effect_start);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_FLOAT_EQ(starts[0]->record<logic::GameActionLevelCompleteEffectStart>()->duration, 3);

  for (int i = 0; i < 200 && explosions().size() < 16; ++i) step(*game, 1, 0.2f);
  const auto e = explosions();
  ASSERT_EQ(e.size(), 16u);
  for (int k = 0; k < 15; ++k) {
    EXPECT_NEAR(e[k]->x, 700 - 20 * k, 1e-3);
    EXPECT_EQ(e[k]->final, 0);
    EXPECT_EQ(e[k]->layer, 7);
  }
  EXPECT_EQ(e[15]->final, 1);
  EXPECT_FLOAT_EQ(e[15]->x, 400);
  // 350 units from the lead to the finish at 750, 2 points each.
  EXPECT_EQ(e[15]->points, 700);
  EXPECT_EQ(game->points(), 700);
  EXPECT_FALSE(bonuses().is_level_complete_effect_over());
  EXPECT_FALSE(game->mission()->is_finished());
  const float last = game->time();
  EXPECT_FLOAT_EQ(bonuses().effect_end_time(), last + 1.5f);
  step(*game, 1, 1.0f);
  EXPECT_FALSE(game->mission()->is_finished());
  step(*game, 1, 0.6f);
  EXPECT_TRUE(bonuses().is_level_complete_effect_over());
  EXPECT_TRUE(game->mission()->is_finished());
}

TEST_F(LevelCompleteEffectTest, AWayWithoutChainsWalksToItsRollInAndAWayAlreadyPastFinishesAtOnce) {
  Options o;
  o.ways = 2;
  start_field(o);
  // Way 1 holds a chain whose front stands at the complete-effect position.
  line({1, 1}, 700, 1);
  step(*game, 1, 0.01f);
  complete_mission();
  step(*game, 1, 0.01f); // starts
  step(*game, 1, 0.2f);  // first step: way 1 finishes with no explosion before
  auto e = explosions();
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0]->final, 1) << "ways are walked from the last";
  EXPECT_FLOAT_EQ(e[0]->x, 700);
  EXPECT_EQ(e[0]->points, 100);
  EXPECT_EQ(e[1]->final, 0);
  EXPECT_FLOAT_EQ(e[1]->x, 700);
  EXPECT_EQ(bonuses().effect_end_time(), logic::infinity);
  // Way 0 has no chain: from 700 back to its roll-in at 100.
  for (int i = 0; i < 200 && bonuses().effect_end_time() == logic::infinity; ++i)
    step(*game, 1, 0.2f);
  e = explosions();
  EXPECT_EQ(e.back()->final, 1);
  EXPECT_FLOAT_EQ(e.back()->x, 100);
  EXPECT_EQ(e.back()->points, 1300);
  EXPECT_EQ(e.size(), 2u + 30u);
}

TEST_F(LevelCompleteEffectTest, LongFramesStepOncePerFrameAndRestartForgetsTheEffect) {
  start_field();
  complete_mission();
  step(*game, 1, 0.01f);
  step(*game, 1, 1.0f);
  EXPECT_EQ(explosions().size(), 1u);
  const float expected_next = game->time() + 0.2f;
  EXPECT_FLOAT_EQ(bonuses().next_explosion_time(), expected_next);
  bonuses().restart();
  EXPECT_FALSE(bonuses().is_level_complete_effect_started());
  EXPECT_EQ(bonuses().next_explosion_time(), logic::infinity);
  EXPECT_EQ(bonuses().effect_end_time(), logic::infinity);
}

TEST_F(LevelCompleteEffectTest, AWayWithoutAFinishPaysNothing) {
  ways = {main_way_at(main_y, 700)};
  start_field();
  // A way file without a finish mark has an infinite path to its finish.
  std::vector<logic::WayPoint> points = way(0)->points();
  const auto at = [](float x) { return logic::WayPosition(x < 400 ? 0 : 1, x, main_y); };
  boost::shared_ptr<logic::Way> open(
      new logic::Way(logic::WayFile(points, at(100), logic::WayPosition(), at(700))));
  EXPECT_EQ(logic::level_complete_points(open->distance_to_finish(at(400)), 2), 0);
}

} // namespace
} // namespace logic_test
