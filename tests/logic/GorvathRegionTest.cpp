// The creature's head and tail riding the ends of their chain.
#include <cmath>

#include <gtest/gtest.h>

#include "ShotFixture.h"
#include "logic/GorvathRegion.h"
#include "logic/MedalsStats.h"

namespace logic_test {
namespace {

using logic::GameActionType;
constexpr int R = 1, G = 2, B = 3;

class GorvathRegionTest : public ShotFixture {
protected:
  void SetUp() override {
    ShotFixture::SetUp();
    logic::WaySettings w = shot_settings();
    w.speed_gorvath_region = logic::SpeedRecord(0, 100, 300);
    start_field(w);
  }

  logic::Sequence* creature(const std::vector<int>& colours, float front_x) {
    logic::Sequence* s = line(colours, front_x);
    s->make_regions();
    return s;
  }
};

TEST_F(GorvathRegionTest, HeadAndTailRideBeyondTheEndBalls) {
  logic::Sequence* s = creature({R, G, B, R}, 400); // x 325 .. 400
  step(*game);
  const logic::GorvathRegion& head = *s->head();
  const logic::GorvathRegion& tail = *s->tail();
  EXPECT_TRUE(head.is_latched());
  EXPECT_TRUE(tail.is_latched());
  EXPECT_NEAR(head.position().x, 400 + 15.5f, 1e-3);
  EXPECT_NEAR(tail.position().x, 325 - 15.5f, 1e-3);
  EXPECT_FLOAT_EQ(head.position().y, way_y);
  // Drawn just above the balls of their segment (layer 0).
  EXPECT_EQ(head.layer(), 1);
  // Drift limits from the way: the head drifts backwards, the tail forwards.
  EXPECT_EQ(s->head()->speed().max, 100);
  EXPECT_EQ(s->head()->speed().acceleration, -300);
  EXPECT_EQ(s->tail()->speed().acceleration, 300);
}

TEST_F(GorvathRegionTest, RegionTurnsNoFasterThanItsRateAllows) {
  logic::Sequence* s = creature({R, G, B}, 400);
  logic::GorvathRegion& head = *s->head();
  const float target = head.angle(); // facing along the way
  head.set_angle(target + 1.0f);
  step(*game);
  // A latched head moves 15.5 units each step: 0.62 radians at most.
  EXPECT_NEAR(head.angle(), target + 1.0f - 0.62f, 1e-4);
  step(*game);
  EXPECT_FLOAT_EQ(head.angle(), target);
}

TEST_F(GorvathRegionTest, HeadDriftsBackAndLatchesOntoTheNewFrontBall) {
  logic::Sequence* s = creature({R, G, B, B, B}, 400); // B at 350 .. 400
  step(*game);
  // The front group goes without touching the regions.
  logic::BallVector removed;
  s->consume_from(s->neighbour(*s->front_ball(), -2), 3, removed);
  ASSERT_EQ(colours_of(*s), (std::vector<int>{R, G}));
  logic::GorvathRegion& head = *s->head();
  EXPECT_FALSE(head.is_latched());
  float last_x = head.position().x;
  int frames = 0;
  for (; frames < 60 && !head.is_latched(); ++frames) {
    step(*game);
    EXPECT_LE(head.position().x, last_x);
    last_x = head.position().x;
  }
  ASSERT_TRUE(head.is_latched());
  EXPECT_GT(frames, 3);
  step(*game);
  EXPECT_NEAR(head.position().x, s->front_ball()->position().x + 15.5f, 1e-3);
}

TEST_F(GorvathRegionTest, BallKnockedOutOfACreatureCountsAKnockOnIt) {
  logic::Sequence* s = creature({B, G, B, G, R, G}, 500); // the red at 475
  step(*game);
  shoot(G, 475);
  // The red flies off to the rim, where its knock is counted.
  step(*game, 60);
  const auto medals = recorder.actions_of(GameActionType::medal);
  ASSERT_EQ(medals.size(), 1u);
  const auto* m = medals[0]->record<logic::GameActionMedal>();
  EXPECT_EQ(m->kind, static_cast<int>(logic::MedalKind::knock_gorvath_red));
  EXPECT_EQ(m->grade, 0);
  EXPECT_EQ(m->count, 1);
  ASSERT_EQ(game->medals_stats()->pairs.size(), 1u);
  EXPECT_EQ(game->medals_stats()->pairs[0].head.lock(), s->head());

  // Removing the head takes its record with it.
  game->remove_obj(s->take_head());
  EXPECT_TRUE(game->medals_stats()->pairs.empty());
}

// A way that jumps through portal 3 at x = 400 to a second stretch lower down.
class GorvathPortalTest : public GameFixture {};

TEST_F(GorvathPortalTest, HeadReachingThroughAPortalReportsIt) {
  std::vector<logic::WayPoint> points(4);
  const float xy[4][2] = {{0, 300}, {400, 300}, {500, 450}, {900, 450}};
  for (int i = 0; i < 4; ++i) {
    points[i].x = xy[i][0];
    points[i].y = xy[i][1];
    points[i].layer = 0;
    points[i].hittable = true;
  }
  points[1].portal = 3;
  const logic::WayPosition roll_in(0, 100, 300), finish(2, 850, 450);
  boost::shared_ptr<logic::Way> w(new logic::Way(logic::WayFile(points, roll_in, finish, finish)));
  logic::WaySettings settings = still_settings();
  settings.speed_forward = logic::SpeedRecord(0, 1000, 0);
  start({settings}, 1000, {w});

  boost::shared_ptr<logic::Sequence> s(
      new logic::Sequence(game.get(), w.get(), logic::SpeedRecord()));
  s->add_balls(
      3, 1, logic::WayPosition(0, 395, 300), -1, [] { return logic::Color::red; }, false);
  game->add_sequence(s);
  s->make_regions();
  recorder.clear();
  step(*game);
  const auto jumps = recorder.actions_of(logic::GameActionType::teleportation);
  ASSERT_FALSE(jumps.empty());
  EXPECT_EQ(jumps[0]->record<logic::GameActionTeleportation>()->portal, 3);
  // The head stands on the lower stretch beyond the portal.
  EXPECT_FLOAT_EQ(s->head()->position().y, 450);
}

} // namespace
} // namespace logic_test
