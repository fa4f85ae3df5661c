// Scoring a removal: points with the combo, chain, indirect and high-speed
// rules, mission progress, drops, jewels, medals and the actions in order.
#include <gtest/gtest.h>

#include "ShotFixture.h"
#include "logic/FallingBonus.h"
#include "logic/GameBonuses.h"
#include "logic/MedalsStats.h"

namespace logic_test {
namespace {

using logic::GameActionType;
constexpr int R = 1, G = 2, B = 3, Wh = 8;

class GameConsumptionTest : public ShotFixture {
protected:
  void SetUp() override {
    ShotFixture::SetUp();
    start_field();
  }

  // Loose balls of the colours around (x, y), as a remover hands them over.
  logic::BallVector balls(const std::vector<int>& colours, float y = way_y, float x = 300) {
    logic::BallVector out;
    for (int c : colours) {
      // Each ball stands 25 to the right of the previous one, so three balls starting at x = 300
      // sit at 300, 325 and 350.
      out.emplace_back(new logic::Ball(Point(x, y), -1, logic::BallType(0, c)));
      x += 25;
    }
    return out;
  }

  static logic::ConsumeInfo by_shot(logic::BallVector& b, logic::Way* way) {
    logic::ConsumeInfo info;
    info.balls = &b;
    // These four flags make a player's shot: the removal scores, advances the mission and counts
    // toward combo and chain. Tests then clear single flags to vary the case.
    info.advance_mission = info.by_player = info.award_points = info.from_shot = true;
    info.way = way;
    return info;
  }

  // A scoring shot, as the platform ends it before the next one.
  void scoring_shot() {
    logic::BallVector b = balls({G, G, G});
    game->consume_balls(by_shot(b, way(0)));
    // Ending the shot after its removal makes the next consumption count as a new shot in the same
    // run, which builds the combo.
    game->bonuses().end_shot();
  }

  int points_of(const logic::ConsumeInfo& info) {
    const int before = game->points();
    game->consume_balls(info);
    // Points are read as a difference, so the score left by earlier cases does not matter.
    return game->points() - before;
  }

  std::size_t falling_of_type(const char* name) const {
    std::size_t n = 0;
    for (const RecordedEvent& e : recorder.events())
      if (e.kind == RecordedEvent::obj_added && e.object_type.find(name) != std::string::npos) ++n;
    return n;
  }
};

TEST_F(GameConsumptionTest, PointsFollowCombosChainsIndirectShotsAndSpeed) {
  // Three balls give 300, which is 100 each. A second scoring shot gives (300 + 100) * 2 = 800,
  // and one bounce doubles that to 1600. High speed adds 60, making 1660. A join of four after two
  // scoring shots gives 400 * 3. A bomb not fired by the player gets 100 per ball with nothing
  // added.
  const struct {
    const char* name;
    int scoring_shots_before;
    int n;
    bool from_shot, by_player;
    int indirect;
    bool high_speed;
    int points;
  } cases[] = {
      {"first scoring shot", 0, 3, true, true, 0, false, 300},
      {"second in a row", 1, 3, true, true, 0, false, (300 + 100) * 2},
      {"second, one bounce", 1, 3, true, true, 1, false, 1600},
      {"second, one bounce, fast", 1, 3, true, true, 1, true, 1660},
      {"a join after two scoring shots", 2, 4, false, true, 0, false, 400 * 3},
      {"a bomb", 0, 5, false, false, 0, false, 500},
  };
  for (const auto& c : cases) {
    // Restarting the bonuses before each case resets combo and chain, so only that case's own
    // scoring shots count.
    SCOPED_TRACE(c.name);
    game->bonuses().restart();
    for (int i = 0; i < c.scoring_shots_before; ++i) scoring_shot();
    logic::BallVector b = balls(std::vector<int>(c.n, B));
    logic::ConsumeInfo info = by_shot(b, way(0));
    info.from_shot = c.from_shot;
    info.by_player = c.by_player;
    info.indirect = c.indirect;
    info.high_speed = c.high_speed;
    EXPECT_EQ(points_of(info), c.points);
  }
}

TEST_F(GameConsumptionTest, StorageDiscardOnlyShowsTheRemoval) {
  logic::BallVector b = balls({R, G});
  logic::ConsumeInfo info;
  info.balls = &b;
  // With every flag at its default, the removal is only shown: it gives no score, no mission
  // progress and only the consuming_balls action.
  game->consume_balls(info);
  EXPECT_EQ(game->points(), 0);
  EXPECT_EQ(game->mission_progress(), 0);
  EXPECT_EQ(recorder.action_types(),
            std::vector<int>{static_cast<int>(GameActionType::consuming_balls)});
}

TEST_F(GameConsumptionTest, DestroyedCreatureAndSniperShotGiveJewelsMedalsAndActionsInOrder) {
  logic::BallVector b = balls({R, R, G});
  logic::ConsumeInfo info = by_shot(b, way(0));
  info.gorvath_destroyed = true;
  info.sniper_shot = true;
  game->consume_balls(info);
  // Codes come in emission order. The two 20s are the medals, the creature medal first and then
  // the sniper medal, as the records read below confirm.
  EXPECT_EQ(actions_among({GameActionType::medals_stats, GameActionType::medal,
                           GameActionType::points, GameActionType::consuming_balls}),
            (std::vector<int>{21, 20, 0, 20, 1}));
  const auto medals = recorder.actions_of(GameActionType::medal);
  const auto* destroyed = medals[0]->record<logic::GameActionMedal>();
  EXPECT_EQ(destroyed->kind, static_cast<int>(logic::MedalKind::gorvaths_destroying_sublevel));
  EXPECT_EQ(destroyed->count, 1);
  const auto* sniper = medals[1]->record<logic::GameActionMedal>();
  EXPECT_EQ(sniper->kind, static_cast<int>(logic::MedalKind::sniper_shot_red));
  EXPECT_EQ(sniper->count, 1);
  // One jewel for the creature and one for the sniper shot.
  EXPECT_EQ(game->medals_stats()->jewels, 2);
  EXPECT_EQ(falling_of_type("BonusJewel"), 2u);
  const auto* record =
      recorder.actions_of(GameActionType::points)[0]->record<logic::GameActionPoints>();
  EXPECT_TRUE(record->sniper_shot.present);
  // Colour and x come from the middle ball of the three, the second red ball at x = 325.
  EXPECT_EQ(record->color, R);
  EXPECT_EQ(record->x, 325); // the middle ball
}

TEST_F(GameConsumptionTest, ColourMedalNeedsMoreThanHalfOfTheGroup) {
  // Four of six red is more than half and earns the red medal. Three of six is exactly half and
  // earns none. A medal's count is the whole group size, white balls included.
  const struct {
    std::vector<int> colours;
    int kind; // -1: none
  } cases[] = {
      {{R, R, Wh, Wh, R, R}, static_cast<int>(logic::MedalKind::consume_red)},
      {{R, R, R, Wh, Wh, Wh}, -1},
      {{Wh, Wh, Wh, Wh, Wh, Wh, Wh, Wh}, static_cast<int>(logic::MedalKind::consume_white)},
      {{R, R, R}, -1}, // below the norm
  };
  for (const auto& c : cases) {
    // Clearing for each case keeps medals from earlier cases out of actions_of.
    recorder.clear();
    logic::BallVector b = balls(c.colours);
    game->consume_balls(by_shot(b, way(0)));
    const auto medals = recorder.actions_of(GameActionType::medal);
    if (c.kind < 0) {
      EXPECT_TRUE(medals.empty());
      continue;
    }
    ASSERT_EQ(medals.size(), 1u);
    EXPECT_EQ(medals[0]->record<logic::GameActionMedal>()->kind, c.kind);
    EXPECT_EQ(medals[0]->record<logic::GameActionMedal>()->count,
              static_cast<int>(c.colours.size()));
  }
}

TEST_F(GameConsumptionTest, DropCountersFireOnlyAboveThePlatformLine) {
  game->bonuses().set_weights({{logic::BonusKind::slowing, 1.0f}});
  logic::RandomCounter& counter = game->bonus_counter();
  const struct {
    float y;
    std::size_t drops;
  } cases[] = {{way_y, 1}, {platform_y, 0}, {platform_y + 10, 0}};
  for (const auto& c : cases) {
    recorder.clear();
    // The counter is put into the same state before each case, so only the height of the removal
    // differs between cases.
    counter.count = 0;
    counter.target = 2;
    logic::BallVector b = balls({G, G, G}, c.y);
    game->consume_balls(by_shot(b, way(0)));
    std::size_t added = 0;
    for (const RecordedEvent& e : recorder.events())
      if (e.kind == RecordedEvent::obj_added) ++added;
    // A removal on the way above the platform line adds a slowing drop. At the platform line or
    // below it, nothing is added.
    EXPECT_EQ(added, c.drops) << c.y;
    // Fired either way: the count starts again.
    EXPECT_EQ(counter.count, 0);
  }
}

} // namespace
} // namespace logic_test
