// The platform on its rail: moving, loading, firing and its cool-down,
// lightning and aiming-hit shots, and special balls from bonuses.
#include <gtest/gtest.h>

#include "ShotFixture.h"
#include "logic/PowerBalls.h"

namespace logic_test {
namespace {

using logic::BallKind;
using logic::GameActionType;
constexpr int R = 1, G = 2, B = 3, Y = 4;

// Fixture with shortcuts to the game's platform and to loading a special ball by its BallKind.
class PlatformTest : public ShotFixture {
protected:
  logic::Platform& platform() { return *game->platform(); }
  void load_special(BallKind kind) { platform().load_special(static_cast<int>(kind)); }
};

TEST_F(PlatformTest, MovesAlongItsRailOnly) {
  start_field();
  // The rail runs from x 100 to 300 at platform_y, and the platform starts at its middle, 200.
  // move_platform clamps, so 50 gives 100 and 1000 gives 300.
  platform().set_position(platform_y, 100, 300);
  EXPECT_EQ(platform().position(), Point(200, platform_y));
  const struct { float x, expected; } cases[] = {{50, 100}, {1000, 300}, {250, 250}, {100, 100}};
  for (const auto& c : cases) {
    game->move_platform(c.x);
    EXPECT_EQ(platform().position(), Point(c.expected, platform_y)) << c.x;
  }
}

TEST_F(PlatformTest, LoadedBallRidesAboveTheCentreAndFollows) {
  start_field();
  // The loaded ball sits 20 above the platform centre on layer 3000 and follows each move.
  load(R);
  game->move_platform(123);
  EXPECT_EQ(platform().loaded()->position(), Point(123, platform_y - 20));
  EXPECT_EQ(platform().loaded()->layer(), 3000);
}

TEST_F(PlatformTest, SecondShotWaitsForTheCoolDown) {
  start_field();
  line({R, G}, 150); // keeps green on the field, so the store leaves it alone
  // The first shot sets the next fire time to 0.5 s. After 9 frames (0.297 s) fire keeps the ball
  // and records no second shoot; 7 more frames pass 0.5 s and it fires.
  shoot(G, 600);
  EXPECT_FLOAT_EQ(platform().next_fire_time(), 0.5f);
  step(*game, 9); // 0.297 s
  load(G);
  game->fire();
  EXPECT_TRUE(platform().loaded());
  EXPECT_EQ(recorder.count(GameActionType::shoot), 1u);
  step(*game, 7); // past 0.5 s
  game->fire();
  EXPECT_FALSE(platform().loaded());
  EXPECT_EQ(recorder.count(GameActionType::shoot), 2u);
}

TEST_F(PlatformTest, NoFireOnceTheGameIsNoLongerPlayed) {
  start_field();
  load(R);
  // Out of the playing phase, fire records nothing.
  game->set_phase(logic::losing);
  game->fire();
  EXPECT_EQ(recorder.count(GameActionType::shoot), 0u);
  // The next update takes the ball away.
  const boost::weak_ptr<logic::Ball> ball = platform().loaded();
  platform().update(logic_test::frame_dt);
  EXPECT_FALSE(platform().loaded());
  EXPECT_TRUE(ball.expired());
}

// Centre 400 gives a rectangle from x 325 to 475 and 20 either side of the rail. Both edges count,
// while half a unit beyond in x or y does not.
TEST_F(PlatformTest, CatchingRectangleIncludesItsEdges) {
  start_field();
  game->move_platform(400);
  const struct {
    Point p;
    bool inside;
  } cases[] = {{{475, platform_y + 20}, true},
               {{325, platform_y - 20}, true},
               {{475.5f, platform_y}, false},
               {{400, platform_y + 20.5f}, false}};
  for (const auto& c : cases)
    EXPECT_EQ(platform().contains(c.p), c.inside) << c.p.x << "," << c.p.y;
}

// Balls lie 25 apart from x 275 to 475, with the platform at 350. The plain strip takes 325 and
// 350 but not 375, and the doubled strip takes 300 to 375 but not 400, so the lower edge is in and
// the upper edge out. Each removed ball scores 100: two give 200, four give 400.
TEST_F(PlatformTest, LightningClearsItsStripAboveThePlatform) {
  const struct {
    bool intensified;
    std::vector<std::vector<int>> left;
  } cases[] = {
      // Width 50 at x 350: balls at 325 and 350 go.
      {false, {{R, G}, {R, G, Y, B, Y}}},
      // Width 100: 300 .. 375 go.
      {true, {{R}, {G, Y, B, Y}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.intensified);
    // A fresh game for each case, so the first strike's removals and points do not carry over.
    game.reset(new logic::Game);
    start_field();
    line({R, G, B, Y, R, G, Y, B, Y}, 475); // x 275 .. 475
    game->move_platform(350);
    load_special(BallKind::lightning);
    // A second lightning on the loaded lightning intensifies it instead of replacing it.
    if (c.intensified) load_special(BallKind::lightning);
    game->fire();
    EXPECT_FALSE(platform().loaded());
    ASSERT_EQ(recorder.count(GameActionType::lightning), 1u);
    const auto* strike =
        recorder.actions_of(GameActionType::lightning)[0]->record<logic::GameActionLightning>();
    EXPECT_EQ(strike->intensive, c.intensified);
    EXPECT_EQ(strike->x, 350);
    std::vector<std::vector<int>> parts;
    for (logic::Sequence* s : chains_on(0)) parts.push_back(colours_of(*s));
    EXPECT_EQ(parts, c.left);
    // Not the player's removal: plain points, no multipliers.
    EXPECT_EQ(game->points(), c.intensified ? 400 : 200);
  }
}

TEST_F(PlatformTest, LightningFiresEvenWhenItFindsNothing) {
  start_field();
  // At x 10 no ball is in the strip, yet the shot is spent and the 0.5 s cool-down starts.
  game->move_platform(10);
  load_special(BallKind::lightning);
  game->fire();
  EXPECT_FALSE(platform().loaded());
  EXPECT_EQ(recorder.count(GameActionType::lightning), 1u);
  EXPECT_FLOAT_EQ(platform().next_fire_time(), 0.5f);
}

TEST_F(PlatformTest, AimingHitNeedsChainBallsInItsCircle) {
  start_field();
  line({R, G, B, Y, R}, 400); // x 300 .. 400
  load_special(BallKind::aiming_hit);

  recorder.set_aim_point(Point(100, 100));
  // With no chain ball in reach, the ball stays loaded, no action is recorded and the cool-down
  // does not start.
  game->fire();
  EXPECT_TRUE(platform().loaded());
  EXPECT_EQ(recorder.count(GameActionType::aiming_hit), 0u);
  EXPECT_EQ(platform().next_fire_time(), 0);

  // Radius 100 round (350, 395): the three middle balls.
  recorder.set_aim_point(Point(350, 395));
  game->fire();
  EXPECT_FALSE(platform().loaded());
  EXPECT_EQ(recorder.count(GameActionType::aiming_hit), 1u);
  std::vector<std::vector<int>> parts;
  for (logic::Sequence* s : chains_on(0)) parts.push_back(colours_of(*s));
  EXPECT_EQ(parts, (std::vector<std::vector<int>>{{R}, {R}}));
  // Three balls at 100 points each.
  EXPECT_EQ(game->points(), 300);
}

TEST_F(PlatformTest, SpecialBallOfTheLoadedKindIntensifiesAnotherReplaces) {
  start_field();
  // A special ball replaces a plain one, which is destroyed. The same kind again intensifies the
  // loaded ball in place, widening lightning from 50 to 100 with one intensify action; another
  // kind replaces it.
  load(R);
  const boost::weak_ptr<logic::Ball> plain = platform().loaded();
  load_special(BallKind::lightning);
  EXPECT_TRUE(plain.expired());
  auto* lightning = dynamic_cast<logic::BallLightning*>(platform().loaded().get());
  ASSERT_TRUE(lightning);
  EXPECT_EQ(lightning->width(), 50);
  load_special(BallKind::lightning);
  EXPECT_EQ(platform().loaded().get(), lightning);
  EXPECT_EQ(lightning->width(), 100);
  EXPECT_EQ(recorder.count(GameActionType::intensify), 1u);
  load_special(BallKind::bomb);
  EXPECT_TRUE(dynamic_cast<logic::BallBomb*>(platform().loaded().get()));
}

TEST_F(PlatformTest, NothingLoadsBeforeTheShootingBlockEnds) {
  start_field();
  // A store ball on the rim, right above the platform.
  chain_on(rim.get(), {G}, 400, rim_y);
  line({G}, 100);
  game->move_platform(400);
  // With the store ball still above the platform there is no current ball, and change_ball loads
  // nothing.
  EXPECT_EQ(platform().current_ball(), nullptr);
  game->change_ball();
  EXPECT_FALSE(platform().loaded());
}

} // namespace
} // namespace logic_test
