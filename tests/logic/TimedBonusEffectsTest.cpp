// Timed bonus effects: end on time, prolonged by a second catch, pull-in
// steering, the waiting intensifier.
#include <string>
#include "BonusFixture.h"

#include "logic/BallKind.h"
#include "logic/SpeedControl.h"
#include "logic/TimedBonusEffects.h"

namespace logic_test {
namespace {

using logic::BonusKind;
using logic::TimedBonusSlot;

// Each step is one frame whose time delta is set directly, so effect end times land on exact
// numbers.
class TimedBonusEffectsTest : public BonusFixture {
protected:
  // Caught at once: dropped onto the platform and handled by one frame.
  void catch_now(BonusKind kind) {
    // Spawned at the platform's x at rail height, so the single zero-time frame below catches it
    // without moving game time.
    bonuses().spawn_kind(kind, {platform().position().x, rail_y});
    step(*game, 1, 0);
  }
  // Advances game time to t in one frame.
  void run_to(float t) { step(*game, 1, t - game->time()); }
  // The speed rule a tailed chain of four, set on the main way now, would
  // follow; the chain goes again at once.
  std::string rule_now() {
    // The chain is built, given regions, asked for its rule and dropped again, so the field is
    // left as it was. "none" is returned when no rule applies.
    logic::Sequence* s = line({1, 2, 3, 4}, 500, 0, logic::SpeedRecord(0, 7, 7));
    s->make_regions();
    const logic::SpeedChanger* rule = game->speed_control().rule_for(*s);
    game->drop_sequence(s);
    return rule ? rule->name() : "none";
  }
  float end_of(TimedBonusSlot slot) {
    // -1 means the slot is empty, or it holds neither a BonusSpeed nor a BonusPullInApplier.
    const auto& e = bonuses().timed()[static_cast<int>(slot)];
    if (auto* speed = dynamic_cast<logic::BonusSpeed*>(e.get())) return speed->end_time();
    if (auto* pull = dynamic_cast<logic::BonusPullInApplier*>(e.get())) return pull->end_time();
    return -1;
  }
};

TEST_F(TimedBonusEffectsTest, SpeedEffectsEndOnTimeAndASecondCatchProlongsThem) {
  start_field();
  run_to(5);
  catch_now(BonusKind::slowing);
  // Caught at 5, a ten-second slowing ends at 15. The second catch at 8 adds ten to that end, not
  // to the catch time, giving 25.
  EXPECT_FLOAT_EQ(end_of(TimedBonusSlot::slowing), 15);
  run_to(8);
  catch_now(BonusKind::slowing);
  EXPECT_FLOAT_EQ(end_of(TimedBonusSlot::slowing), 25);
  EXPECT_EQ(rule_now(), "BonusSlowing") << "the speed rules see it";
  // Just before 25 the slowing is still on, and just after it is off.
  run_to(24.5f);
  EXPECT_TRUE(bonuses().is_slowing_active());
  run_to(25.5f);
  EXPECT_FALSE(bonuses().is_slowing_active());
  EXPECT_EQ(rule_now(), "UsualMovement");
}

TEST_F(TimedBonusEffectsTest, PullInLastsThirtySecondsAndIsProlongedFromItsEnd) {
  start_field();
  catch_now(BonusKind::pull_in);
  run_to(20);
  catch_now(BonusKind::pull_in);
  // The first catch at 0 ends at 30. The catch at 20 adds 30 to that end, giving 60 rather than
  // 50.
  EXPECT_FLOAT_EQ(end_of(TimedBonusSlot::pull_in), 60);
  run_to(59.5f);
  EXPECT_TRUE(bonuses().is_active(TimedBonusSlot::pull_in));
  run_to(60.5f);
  EXPECT_FALSE(bonuses().is_active(TimedBonusSlot::pull_in));
}

TEST_F(TimedBonusEffectsTest, PullInSteersBonusesAboveThePlatformOnly) {
  start_field();
  catch_now(BonusKind::pull_in);
  logic::BonusFall* above = bonuses().spawn_kind(BonusKind::coin, {100, 400});
  logic::BonusFall* below = bonuses().spawn_kind(BonusKind::coin, {100, rail_y + 10});
  above->set_velocity(0, 0);
  below->set_velocity(0, 0);
  step(*game, 1, 0.1f);
  // Only the bonus above the rail is steered towards the platform's x. The one below the rail
  // keeps zero horizontal speed.
  EXPECT_GT(above->vx(), 0) << "towards the platform at x = 400";
  EXPECT_FLOAT_EQ(below->vx(), 0);
  EXPECT_GT(above->vy(), 0) << "falls as before";
}

TEST_F(TimedBonusEffectsTest, PullInAccelerationBringsTheBonusOverThePlatformAndIsLimited) {
  struct Case {
    Point p;
    float vx, vy;
    Point q;
    float expected;
  };
  // Falling 150 with g = 30 from rest takes √10 s: 2 × 100 / 10 = 20.
  const Case cases[] = {
      {{300, 400}, 0, 0, {400, 550}, 20},
      {{300, 400}, 31.622776f, 0, {400, 550}, 0}, // already drifting there
      {{0, 540}, 0, 0, {800, 550}, 200},          // would need far more
      {{800, 540}, 0, 0, {0, 550}, -200},
      {{300, 560}, 0, 0, {400, 550}, 0}, // below the platform
  };
  // The last argument is gravity, 30. A bonus already drifting at 100/√10 ≈ 31.62 reaches x = 400
  // by itself, so it needs no acceleration. The far cases would need more than 200 and come out at
  // ±200. A bonus below the target height gets none.
  for (const Case& c : cases)
    EXPECT_NEAR(logic::pull_in_acceleration(c.p, c.vx, c.vy, c.q, 30), c.expected, 1e-2)
        << c.p.x << "," << c.p.y;
}

TEST_F(TimedBonusEffectsTest, AnIntensifierWaitsUntilItCanProlongAnEffect) {
  start_field();
  catch_now(BonusKind::intensifier);
  ASSERT_TRUE(bonuses().is_intensifier_active()) << "nothing to strengthen yet";
  run_to(3);
  catch_now(BonusKind::slowing);
  // The next frame the waiting intensifier prolongs the slowing and ends.
  step(*game, 1, 0);
  // The slowing caught at 3 ended at 13. The intensifier, waiting since 0, adds one more
  // ten-second duration on the next frame.
  EXPECT_FLOAT_EQ(end_of(TimedBonusSlot::slowing), 23);
  EXPECT_FALSE(bonuses().is_intensifier_active());
}

TEST_F(TimedBonusEffectsTest, AnIntensifierCaughtWhileAnEffectRunsActsAtOnce) {
  start_field();
  catch_now(BonusKind::slowing);
  catch_now(BonusKind::intensifier);
  // A slowing caught at 0 ends at 10. The intensifier adds ten more on the same frame and is not
  // left active.
  EXPECT_FLOAT_EQ(end_of(TimedBonusSlot::slowing), 20);
  EXPECT_FALSE(bonuses().is_intensifier_active());
}

TEST_F(TimedBonusEffectsTest, ASecondWaitingIntensifierChangesNothing) {
  start_field();
  catch_now(BonusKind::intensifier);
  const auto first = bonuses().timed()[4];
  catch_now(BonusKind::intensifier);
  // The second intensifier leaves slot 4 holding the very same object.
  EXPECT_EQ(bonuses().timed()[4], first);
}

TEST_F(TimedBonusEffectsTest, AnIntensifierStrengthensALoadedSpecialBall) {
  start_field();
  platform().load_special(static_cast<int>(logic::BallKind::bomb));
  catch_now(BonusKind::intensifier);
  EXPECT_FALSE(bonuses().is_intensifier_active());
  // With a special ball loaded, the intensifier is spent on it at once, reported by exactly one
  // intensify callback.
  EXPECT_EQ(recorder.count(logic::GameActionType::intensify), 1u);
}

TEST_F(TimedBonusEffectsTest, LosingALifeEndsEveryEffect) {
  start_field();
  catch_now(BonusKind::go_back);
  catch_now(BonusKind::pull_in);
  bonuses().clear_timed();
  // clear_timed empties every slot but keeps all six of them.
  for (const auto& slot : bonuses().timed()) EXPECT_FALSE(slot);
  EXPECT_EQ(bonuses().timed().size(), 6u);
}

TEST_F(TimedBonusEffectsTest, SavedBodiesCarrySlotDurationAndEnd) {
  start_field();
  run_to(15.5f);
  logic::BonusSpeed speed(game.get(), TimedBonusSlot::go_back, 10);
  const std::string bytes = saved_body(speed);
  const std::string expected("\x00\x00\x01\x00\x00\x00\x00\x00\x20\x41\x00\x00\xcc\x41", 14);
  EXPECT_EQ(bytes, expected);
  logic::BonusSpeed back;
  EXPECT_EQ(back.slot(), 6);
  MemoryIn in(bytes);
  back.load(in.stream());
  // A default-constructed body reports slot 6. Loading the saved bytes sets slot 1, duration 10
  // and the end 15.5 + 10 = 25.5.
  EXPECT_EQ(back.slot(), 1);
  EXPECT_FLOAT_EQ(back.duration(), 10);
  EXPECT_FLOAT_EQ(back.end_time(), 25.5f);
}

} // namespace
} // namespace logic_test
