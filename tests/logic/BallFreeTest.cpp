// Shots in flight, end to end: fired from the platform, flying up into a
// chain on a straight way, and what the contact does.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ShotFixture.h"
#include "logic/FindBalls.h"
#include "logic/LogicClasses.h"
#include "logic/Medals.h"
#include "logic/MedalsStats.h"
#include "logic/PowerBalls.h"
#include "logic/Tunables.h"

namespace logic_test {
namespace {

using logic::GameActionType;
constexpr int R = 1, G = 2, B = 3, Y = 4, W = 9;

class BallFreeTest : public ShotFixture {};

TEST_F(BallFreeTest, LoneBallIsKnockedOutAndTheShotLandsInItsSlot) {
  start_field();
  logic::Sequence* s = line({B, R, G, B, Y, R}, 400); // x 275 .. 400, the hit blue at 350
  boost::shared_ptr<logic::Ball> knocked;
  for (const auto& b : s->balls())
    if (b->position().x == 350) knocked = b;
  ASSERT_TRUE(knocked && knocked->color() == B);
  const boost::shared_ptr<logic::Ball> fired = shoot(R, 350);
  ASSERT_EQ(live_shots(), 1u);

  // Until contact the shot flies straight up.
  step(*game, 5);
  EXPECT_FLOAT_EQ(fired->position().x, 350);
  EXPECT_LT(fired->position().y, platform_y - 20);

  bool saw_knock_out = false;
  for (int i = 0; i < 40; ++i) {
    step(*game);
    for (const auto& f : game->shots())
      if (!game->is_dropped(f.get()) && f->ball == knocked) {
        saw_knock_out = true;
        EXPECT_EQ(f->generation, 1);
        EXPECT_EQ(f->exclusions.size(), 3u);
      }
  }
  EXPECT_TRUE(saw_knock_out);
  // A placeholder held the slot until the shot landed in it.
  std::size_t placeholders_added = 0, placeholders_removed = 0;
  for (const RecordedEvent& e : recorder.events()) {
    if (e.object_type.find("BallEmpty") == std::string::npos) continue;
    if (e.kind == RecordedEvent::obj_added) ++placeholders_added;
    if (e.kind == RecordedEvent::obj_removed) ++placeholders_removed;
  }
  EXPECT_EQ(placeholders_added, 1u);
  EXPECT_EQ(placeholders_removed, 1u);
  step(*game, 30);

  // The red shot took the blue ball's place; nothing was consumed.
  EXPECT_EQ(colours_of(*s), (std::vector<int>{B, R, G, R, Y, R}));
  EXPECT_EQ(fired->sequence(), s);
  EXPECT_FLOAT_EQ(fired->position().x, 350);
  EXPECT_FLOAT_EQ(fired->position().y, way_y);
  EXPECT_EQ(scorings(), 0u);
  // The blue ball flew off to the rim and rests there.
  EXPECT_TRUE(on_rim(*knocked));
  EXPECT_FLOAT_EQ(knocked->position().y, rim_y);
  EXPECT_EQ(live_shots(), 0u);
  EXPECT_EQ(actions_among({GameActionType::shoot, GameActionType::ball_free_hit}),
            (std::vector<int>{12, 8}));
}

TEST_F(BallFreeTest, MatchingRunIsConsumedOnContactWithPointsMissionAndActionsInOrder) {
  start_field();
  line({B, R, R, G, B, G}, 450); // R at 350 and 375
  shoot(R, 375);
  step(*game, 20);

  EXPECT_EQ(live_shots(), 0u);
  // The chain split where the reds left.
  std::vector<std::vector<int>> parts;
  for (logic::Sequence* c : chains_on(0)) parts.push_back(colours_of(*c));
  EXPECT_EQ(parts, (std::vector<std::vector<int>>{{B}, {G, B, G}}));
  // A first scoring shot: 3 balls, no combo and no chain multiplier.
  EXPECT_EQ(game->points(), 300);
  EXPECT_FLOAT_EQ(game->mission_progress(), 3 * (100.001f / 1000));
  EXPECT_EQ(actions_among({GameActionType::shoot, GameActionType::ball_free_hit,
                           GameActionType::points, GameActionType::consuming_balls}),
            (std::vector<int>{12, 8, 0, 1}));
  const auto consumed = recorder.actions_of(GameActionType::consuming_balls);
  ASSERT_FALSE(consumed.empty());
  const auto* record = consumed[0]->record<logic::GameActionConsumingBalls>();
  ASSERT_EQ(record->balls.size(), 3u);
  for (const auto& b : record->balls) EXPECT_EQ(b->color(), R);
}

TEST_F(BallFreeTest, WildShotTakesTheOtherColouredRunOnItsLoneSide) {
  start_field();
  line({G, R, R, B, B, G, R, B}, 475); // G 300, R 325 350, B 375 400, then G R B
  shoot(W, 350);
  step(*game, 20);
  std::vector<std::vector<int>> parts;
  for (logic::Sequence* c : chains_on(0)) parts.push_back(colours_of(*c));
  EXPECT_EQ(parts, (std::vector<std::vector<int>>{{G}, {G, R, B}}));
  EXPECT_EQ(game->points(), 500);
}

TEST_F(BallFreeTest, WithoutConsumeOnContactAMatchingHitIsInsertedAndTheLandingConsumes) {
  set_tunable<bool>("ball_free/@consume_when_collide", false);
  start_field();
  logic::Sequence* s = line({B, R, R, R, G, R}, 425); // B 300, R 325 350 375, G 400, R 425
  boost::shared_ptr<logic::Ball> knocked;
  for (const auto& b : s->balls())
    if (b->position().x == 375) knocked = b;
  shoot(R, 375);
  step(*game, 60);
  // The red that was hit flew off to the rim; the shot landed in its slot
  // and took the two reds behind it with it.
  EXPECT_TRUE(on_rim(*knocked));
  std::vector<std::vector<int>> parts;
  for (logic::Sequence* c : chains_on(0)) parts.push_back(colours_of(*c));
  EXPECT_EQ(parts, (std::vector<std::vector<int>>{{B}, {G, R}}));
  EXPECT_EQ(game->points(), 300);
  EXPECT_EQ(scorings(), 1u);
}

TEST_F(BallFreeTest, MissedShotRollsOnTheRimTowardItsNearerEnd) {
  const struct {
    float x;
    float acceleration;
  } cases[] = {{200, -100}, {400, 100}, {600, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    game.reset(new logic::Game);
    start_field(shot_settings(), logic::SpeedRecord(0, 50, 100));
    line({G}, 100);
    const boost::shared_ptr<logic::Ball> fired = shoot(G, c.x);
    step(*game, 40);
    ASSERT_TRUE(on_rim(*fired)) << fired->position().x << "," << fired->position().y << " "
                                << (void*)fired->sequence();
    const logic::Sequence& chain = *fired->sequence();
    EXPECT_EQ(chain.size(), 1u);
    EXPECT_EQ(chain.speed().max, 50);
    EXPECT_EQ(chain.speed().acceleration, c.acceleration);
    EXPECT_EQ(live_shots(), 0u);
  }
}

TEST_F(BallFreeTest, ShotThatMissesTheRimIsTurnedToTheEndNearerItsFlight) {
  start_field();
  // Beyond the rim's right end, flying up and a little right: the line never
  // meets the rim, so the shot turns to the end it leans toward.
  boost::shared_ptr<logic::Ball> b(new logic::Ball(Point(900, 500), 3000, logic::BallType(0, G)));
  game->add_obj(b);
  const Point up_right = Point(0.2f, -1).normalized();
  logic::BallFree f(game.get(), b, logic::SpeedRecord(600, 600, 0), up_right, true, 0, {}, {});
  EXPECT_EQ(f.target.point(), Point(800, rim_y));
  EXPECT_FLOAT_EQ(f.direction.x, (Point(800, rim_y) - Point(900, 500)).normalized().x);
  f.release_ball();
  f.game = nullptr;
}

TEST_F(BallFreeTest, BombExplodesOnFirstContactAndClearsItsCircle) {
  start_field();
  line({R, G, B, Y, R, G, B, Y, R, G, B, Y, R, G, B, Y, R}, 650); // x 250 .. 650
  game->move_platform(500);
  game->platform()->load_special(static_cast<int>(logic::BallKind::bomb));
  game->fire();
  step(*game, 20);
  EXPECT_EQ(live_shots(), 0u);
  ASSERT_EQ(recorder.count(GameActionType::explosion), 1u);
  EXPECT_EQ(recorder.count(GameActionType::ball_free_hit), 0u);
  const auto* boom =
      recorder.actions_of(GameActionType::explosion)[0]->record<logic::GameActionExplosion>();
  // Every ball within 100 of the bomb went; the rest stay.
  for (logic::Sequence* c : chains_on(0))
    for (const auto& b : c->balls()) {
      const Point d = b->position() - Point(boom->x, boom->y);
      EXPECT_GT(d.x * d.x + d.y * d.y, 100.0f * 100.0f);
    }
  EXPECT_EQ(game->points() % 100, 0);
  EXPECT_GE(game->points(), 700);
}

TEST_F(BallFreeTest, BombThatMissesExplodesAtTheRim) {
  start_field();
  game->move_platform(600);
  game->platform()->load_special(static_cast<int>(logic::BallKind::bomb));
  game->fire();
  step(*game, 40);
  ASSERT_EQ(recorder.count(GameActionType::explosion), 1u);
  EXPECT_TRUE(rim_chains().empty());
  EXPECT_EQ(live_shots(), 0u);
}

TEST_F(BallFreeTest, EjectionGrazesPastANeighbourInTheWay) {
  logic::Ball prev(Point(-25, 0), -1, logic::BallType(0, R));
  logic::Ball next(Point(25, 0), -1, logic::BallType(0, R));
  const Point c(0, 0);
  // Straight up is free: the neighbours stand beside it.
  EXPECT_EQ(logic::BallFree::ejection_direction(c, Point(0, -1), &prev, &next, 20), Point(0, -1));
  // Toward a neighbour: the tangent past it nearest the impact direction.
  const Point out = logic::BallFree::ejection_direction(c, Point(1, 0), &prev, &next, 20);
  EXPECT_NEAR(std::hypot(out.x, out.y), 1, 1e-5);
  EXPECT_NEAR(out.x, 0.6f, 1e-4);
  EXPECT_NEAR(std::fabs(out.y), 0.8f, 1e-4);
}

TEST_F(BallFreeTest, NeighbourCloserThanTheGrazeRadiusLeavesAFiniteDirection) {
  // On a tight bend a neighbour can stand nearer than 1.6r: no tangent exists.
  logic::Ball near(Point(15, 0), -1, logic::BallType(0, R));
  const Point out =
      logic::BallFree::ejection_direction(Point(0, 0), Point(1, 0), nullptr, &near, 20);
  EXPECT_TRUE(std::isfinite(out.x) && std::isfinite(out.y));
  EXPECT_EQ(out, Point(1, 0));
}

TEST_F(BallFreeTest, ShotTouchingARimChainRollsRoundItAndJoinsIt) {
  start_field();
  line({R, G}, 150);
  logic::Sequence* gutter = chain_on(rim.get(), {G, G}, 400, rim_y); // x 375, 400
  const boost::shared_ptr<logic::Ball> fired = shoot(R, 400);
  bool rode = false;
  for (int i = 0; i < 60 && live_shots() > 0; ++i) {
    step(*game);
    for (const auto& f : game->shots())
      if (!game->is_dropped(f.get()) && f->riding) {
        rode = true;
        // Rolling round the anchor: always touching it.
        EXPECT_NEAR(std::hypot(f->ball->position().x - 400, f->ball->position().y - rim_y), 25,
                    1e-3);
      }
  }
  EXPECT_TRUE(rode);
  EXPECT_EQ(live_shots(), 0u);
  // It joined at the front, 2r + 0.1 beyond the ball it rode on.
  EXPECT_EQ(fired->sequence(), gutter);
  EXPECT_EQ(colours_of(*gutter), (std::vector<int>{G, G, R}));
  EXPECT_NEAR(fired->position().x, 425.1f, 1e-3);
  EXPECT_FLOAT_EQ(fired->position().y, rim_y);
  EXPECT_EQ(recorder.count(GameActionType::ball_free_hit), 1u);
  EXPECT_EQ(game->points(), 0);
}

TEST_F(BallFreeTest, PlaceholderCarriedThroughAPortalLandsItsShotAtItsNextStep) {
  start_field();
  logic::Sequence* s = line({B, R, G, B, Y, R}, 400); // the blue at 350
  const boost::shared_ptr<logic::Ball> fired = shoot(R, 350);
  step(*game, 12); // in touch, not yet resolved
  step(*game, 1, 0.001f);
  ASSERT_EQ(live_shots(), 2u); // the shot and the knocked-out blue
  logic::BallFree& shot = *game->shots().front();
  ASSERT_TRUE(shot.inserting);
  const boost::shared_ptr<logic::BallEmpty> slot = shot.placeholder.lock();
  ASSERT_TRUE(slot);
  EXPECT_GT(fired->position().y, way_y + 5);

  slot->on_portal();
  // Not in the middle of the chain's move: at the shot's own step.
  EXPECT_EQ(fired->sequence(), nullptr);
  step(*game, 1, 0.001f);
  EXPECT_EQ(fired->sequence(), s);
  EXPECT_EQ(fired->position(), Point(350, way_y));
  EXPECT_EQ(colours_of(*s), (std::vector<int>{B, R, G, R, Y, R}));
}

TEST_F(BallFreeTest, AShotDueToLandAtItsNextStepStillLandsThereAfterASaveAndLoad) {
  logic::register_logic_classes();
  start_field();
  line({B, R, G, B, Y, R}, 400); // the blue at 350
  shoot(R, 350);
  step(*game, 12);
  step(*game, 1, 0.001f);
  logic::BallFree& shot = *game->shots().front();
  ASSERT_TRUE(shot.inserting);
  shot.placeholder.lock()->on_portal();
  MemoryOut out;
  game->save(out.stream());

  logic::Game copy;
  restore_field(copy, out.bytes());
  ASSERT_EQ(copy.shots().size(), 2u);
  const boost::shared_ptr<logic::Ball> fired = copy.shots().front()->ball;
  ASSERT_TRUE(fired);
  EXPECT_TRUE(copy.shots().front()->arrival_due());
  step(copy, 1, 0.001f);
  ASSERT_TRUE(fired->sequence());
  EXPECT_EQ(fired->position(), Point(350, way_y));
  EXPECT_EQ(colours_of(*fired->sequence()), (std::vector<int>{B, R, G, R, Y, R}));
}

// Bodies written before the landing flag existed read as they always did:
// nothing past them is taken, and no landing is due.
TEST_F(BallFreeTest, AnOlderShotBodyLoadsWithoutALandingDue) {
  logic::register_logic_classes();
  start_field();
  logic::BallFree shot(
      game.get(),
      boost::shared_ptr<logic::Ball>(new logic::Ball({350, 500}, 1000, logic::BallType(0, R))),
      logic::SpeedRecord(300, 300, 0), {0, -1}, true, 3, {}, {});
  shot.roll_remaining = 0.25f;
  shot.arrive_soon();
  const std::string body = saved_body(shot);
  ASSERT_EQ(body[0], 5);
  ASSERT_EQ(body.back(), 1) << "the flag closes the body";

  struct Case {
    std::string bytes;
    bool due;
  };
  const Case cases[] = {
      {body, true},
      {std::string(1, '\x04') + body.substr(1, body.size() - 2), false},
  };
  for (const Case& c : cases) {
    logic::BallFree back;
    MemoryIn in(c.bytes);
    back.load(in.stream());
    EXPECT_TRUE(in.stream().good()) << "version " << int(c.bytes[0]);
    EXPECT_EQ(in.remaining(), 0u) << "version " << int(c.bytes[0]);
    EXPECT_EQ(back.arrival_due(), c.due) << "version " << int(c.bytes[0]);
    EXPECT_EQ(back.generation, 3);
    EXPECT_EQ(back.roll_remaining, 0.25f);
    ASSERT_TRUE(back.ball);
    EXPECT_EQ(back.ball->color(), R);
  }
}

TEST_F(BallFreeTest, ShotWhoseSlotVanishesDisappearsWithIt) {
  start_field();
  logic::Sequence* s = line({B, R, G, B, Y, R}, 400);
  const boost::shared_ptr<logic::Ball> fired = shoot(R, 350);
  step(*game, 12);
  step(*game, 1, 0.001f);
  logic::BallFree& shot = *game->shots().front();
  ASSERT_TRUE(shot.inserting);
  const boost::weak_ptr<logic::BallEmpty> slot = shot.placeholder;
  // A bomb elsewhere takes the slot with it.
  logic::FindBallsInCircle_WithOutEntryWay q(game.get(), Point(350, way_y), 5);
  q.run();
  q.consume();
  EXPECT_TRUE(slot.expired());
  EXPECT_TRUE(game->is_dropped(&shot));
  step(*game);
  EXPECT_EQ(fired->sequence(), nullptr);
  EXPECT_EQ(colours_of(*s), (std::vector<int>{B, R, G}));
}

TEST_F(BallFreeTest, ShotTouchingTwoBallsResolvesAgainstTheShallowerContact) {
  start_field();
  logic::Sequence* s = line({R, G, B, R}, 425); // G at 375, B at 400
  logic::Ball* green = s->neighbour(*s->front_ball(), -2);
  logic::Ball* blue = s->neighbour(*s->front_ball(), -1);
  boost::shared_ptr<logic::Ball> b(new logic::Ball(Point(385, 318), 3000, logic::BallType(0, Y)));
  game->add_obj(b);
  boost::shared_ptr<logic::BallFree> shot(new logic::BallFree(
      game.get(), b, logic::SpeedRecord(600, 600, 0), Point(0, -1), true, 0, {}, {}));
  game->add_shot(shot);
  // Overlaps: green about 4.4, blue about 1.6.
  game->gather_contacts();
  ASSERT_EQ(shot->candidates.size(), 2u);
  EXPECT_EQ(shot->candidates.begin()->second.lock().get(), blue);
  shot->resolve();
  EXPECT_TRUE(shot->inserting);
  EXPECT_EQ(blue->sequence(), nullptr);
  EXPECT_EQ(green->sequence(), s);
  EXPECT_EQ(colours_of(*s), (std::vector<int>{R, G, 0, R}));
}

TEST_F(BallFreeTest, ShotLandingBetweenTwoOfItsColourIsASniperShot) {
  start_field();
  line({G, R, B, R, G, B}, 425); // the blue at 350 between two reds
  shoot(R, 350);
  step(*game, 30);
  std::vector<std::vector<int>> parts;
  for (logic::Sequence* c : chains_on(0)) parts.push_back(colours_of(*c));
  EXPECT_EQ(parts, (std::vector<std::vector<int>>{{G}, {G, B}}));
  const auto points = recorder.actions_of(GameActionType::points);
  ASSERT_EQ(points.size(), 1u);
  EXPECT_TRUE(points[0]->record<logic::GameActionPoints>()->sniper_shot.present);
  EXPECT_EQ(game->medals_stats()->sniper_red, 1);
  EXPECT_EQ(game->medals_stats()->jewels, 1);
  const auto medals = recorder.actions_of(GameActionType::medal);
  ASSERT_EQ(medals.size(), 1u);
  EXPECT_EQ(medals[0]->record<logic::GameActionMedal>()->kind,
            static_cast<int>(logic::MedalKind::sniper_shot_red));
}

} // namespace
} // namespace logic_test
