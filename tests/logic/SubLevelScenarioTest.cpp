// Whole sub-levels played headless from the start to a won and to a lost end,
// through the builder, with a scripted player.
#include "SubLevelFixture.h"

namespace {

namespace logic = vorsk::zv::logic;
using logic::GameActionType;
using logic_test::SubLevelFixture;

class SubLevelScenarioTest : public SubLevelFixture {
protected:
  // Chains seen on the main ways since the start.
  std::size_t main_way_chains(logic::Game& g) {
    std::size_t n = 0;
    for (const auto& s : g.sequences())
      if (g.is_main_way(s->way()) && !g.is_dropped(s.get())) ++n;
    return n;
  }
};

TEST_F(SubLevelScenarioTest, APlayedLevelIsWonWithTheLevelCompleteEffect) {
  logic::Game& g = start_game();
  ASSERT_TRUE(g.running());
  EXPECT_EQ(main_way_chains(g), 2u) << "every main way gets its first chain at once";
  const int lives = g.lives();

  int frame = 0;
  std::size_t most_chains = 0;
  for (; frame < 8000 && g.phase() == logic::playing; ++frame) {
    logic_test::scripted_input(g, frame);
    logic_test::step(g);
    ASSERT_EQ(logic_test::bad_position(g), "") << "frame " << frame;
    most_chains = std::max(most_chains, main_way_chains(g));
  }
  ASSERT_EQ(g.phase(), logic::completing) << "frame " << frame;
  EXPECT_GT(frame, 1000) << "a level of 60 balls takes a while";
  EXPECT_GT(most_chains, 2u) << "new chains roll in while the level is played";
  EXPECT_GT(recorder.count(GameActionType::shoot), 50u);
  EXPECT_GT(recorder.count(GameActionType::consuming_balls), 5u);
  EXPECT_GT(recorder.count(GameActionType::catch_bonus), 0u);

  // The chains roll back, the effect runs, and the mission completes.
  for (; frame < 12000 && !g.mission()->is_finished(); ++frame) {
    logic_test::scripted_input(g, frame);
    logic_test::step(g);
    ASSERT_EQ(logic_test::bad_position(g), "") << "frame " << frame;
    ASSERT_EQ(g.phase(), logic::completing) << "frame " << frame;
  }
  EXPECT_EQ(g.mission()->state(), logic::Mission::completed) << recorder.trace();
  EXPECT_EQ(g.phase(), logic::completing);
  EXPECT_EQ(recorder.count(GameActionType::level_complete_effect_start), 1u);
  EXPECT_GT(recorder.count(GameActionType::level_complete_effect), 0u);
  EXPECT_EQ(main_way_chains(g), 0u);
  EXPECT_EQ(g.lives(), lives);
  EXPECT_EQ(recorder.count(GameActionType::game_over), 0u);
}

TEST_F(SubLevelScenarioTest, ALevelNobodyPlaysLosesEveryLifeThenFails) {
  logic::Game& g = start_game();
  const int lives = g.lives();
  ASSERT_GT(lives, 1);
  int restarts = 0;
  int frame = 0;
  for (; frame < 40000 && !g.mission()->is_finished(); ++frame) {
    logic_test::step(g);
    ASSERT_EQ(logic_test::bad_position(g), "") << "frame " << frame;
    ASSERT_GE(g.lives(), 0);
    // The screen shows the life-lost screen, then plays the level again.
    if (recorder.count(GameActionType::roll_in_finished) > static_cast<std::size_t>(restarts)) {
      EXPECT_EQ(g.lives(), lives - 1 - restarts);
      g.restart();
      ++restarts;
      EXPECT_EQ(main_way_chains(g), 2u);
    }
  }
  EXPECT_EQ(g.mission()->state(), logic::Mission::failed);
  EXPECT_EQ(g.lives(), 0);
  EXPECT_EQ(restarts, lives - 1);
  EXPECT_EQ(recorder.count(GameActionType::restart), static_cast<std::size_t>(lives - 1));
  EXPECT_EQ(recorder.count(GameActionType::game_over), 1u);
  EXPECT_EQ(recorder.count(GameActionType::roll_in_finished), static_cast<std::size_t>(lives - 1));
}

// Winning while chains still stand past a finish must not cost a life each
// frame: the finish only counts while the level is being played.
TEST_F(SubLevelScenarioTest, WinningDuringALossCostsNoFurtherLife) {
  logic::Game& g = start_game();
  int frame = 0;
  while (g.phase() != logic::losing && frame++ < 20000) logic_test::step(g);
  ASSERT_EQ(g.phase(), logic::losing);
  const int lives = g.lives();

  g.add_mission_progress(100);
  for (frame = 0; frame < 3000 && !g.mission()->is_finished(); ++frame) {
    logic_test::step(g);
    ASSERT_EQ(g.lives(), lives) << "frame " << frame;
    ASSERT_EQ(g.phase(), logic::completing) << "frame " << frame;
  }
  EXPECT_EQ(g.mission()->state(), logic::Mission::completed);
  EXPECT_EQ(recorder.count(GameActionType::game_over), 0u);
  EXPECT_EQ(recorder.count(GameActionType::roll_in_finished), 0u);
}

TEST_F(SubLevelScenarioTest, CarriedStatsAndTheStoreAreInPlaceAfterTheStart) {
  data.carry_stats = true;
  data.stats.lives = 5;
  data.stats.coins = 2;
  data.stats.points = 1200;
  data.stats.letters = {'B', 'O'};
  logic::Game& g = start_game();
  EXPECT_EQ(g.lives(), 5);
  EXPECT_EQ(g.coins(), 2);
  EXPECT_EQ(g.points(), 1200);
  EXPECT_EQ(g.bonuses().lit_letters(), (std::vector<char>{'B', 'O'}));
  // storage 5: five balls from each end of the contour, one in the middle.
  std::size_t on_contour = 0, on_start_feed = 0;
  for (const auto& s : g.sequences()) {
    if (s->way() == g.contour().get()) on_contour += s->size();
    if (s->way() == g.start_feed_way().get()) on_start_feed += s->size();
  }
  EXPECT_EQ(on_contour, 10u);
  EXPECT_EQ(on_start_feed, 1u);
  ASSERT_TRUE(g.platform());
  EXPECT_EQ(g.platform()->rail_left(), 40);
  EXPECT_EQ(g.platform()->rail_right(), 760);
  EXPECT_EQ(g.platform()->position(), logic_test::Point(400, 560));
}

} // namespace
