/*
 * Checks SpeedRecord's step against hand-worked cases, its limit copying, scaling and addition,
 * and its use of the configured friction. It also checks that WaySettings::scale scales distances
 * and speed records but leaves counts and times alone.
 */
#include "logic/SpeedRecord.h"
#include "logic/WaySettings.h"

#include <gtest/gtest.h>

#include "LogicHarness.h"

namespace vorsk::zv::logic {
namespace {

struct StepCase {
  SpeedRecord before;
  float dt;
  float speed_after;
  // Distance is the trapezoid (speed before + speed after) / 2 × dt; for example (600 + 587) / 2 ×
  // 0.1 = 59.35, or (-50 − 67) / 2 × 0.1 = -5.85.
  float covered;
};

// Friction 130 throughout, the game's default.
const StepCase step_cases[] = {
    {{600, 600, 0}, 0.1f, 587, 59.35f},    // friction alone
    {{0, 100, 300}, 0.1f, 30, 1.5f},       // from rest
    {{100, 100, 300}, 0.1f, 100, 10},      // pushed past the limit: clamped
    {{-50, 100, -300}, 0.1f, -67, -5.85f}, // backwards, same rules
    {{150, 100, 300}, 0.1f, 137, 14.35f},  // above the limit, pushing on: only braked
    {{150, 100, -300}, 0.1f, 107, 12.85f}, // above the limit, pushed back: not clamped
    {{10, 0, 0}, 0.1f, 0, 0.5f},           // friction stops at zero, never reverses
    {{0, 0, 0}, 0.1f, 0, 0},
    {{-5, 100, 0}, 0.1f, 0, -0.25f},
    {{50, 100, 100}, 0.1f, 47, 4.85f}, // acceleration below friction cannot keep the speed
};

TEST(SpeedRecordTest, StepAppliesFrictionThenAccelerationWithinTheLimit) {
  for (const StepCase& c : step_cases) {
    SpeedRecord r = c.before;
    // Friction comes off first, towards zero, and then acceleration is added and clamped. {100,
    // 100, 300} goes 100 → 87 → 117 → 100, while {150, 100, 300} stays at 137 because pushing on
    // above the limit adds nothing.
    const float covered = r.step(c.dt, 130);
    SCOPED_TRACE(testing::Message() << "from {" << c.before.speed << ", " << c.before.max << ", "
                                    << c.before.acceleration << "}");
    EXPECT_NEAR(r.speed, c.speed_after, 1e-4);
    EXPECT_NEAR(covered, c.covered, 1e-4);
    // Step changes only the speed: max and acceleration come out as they went in.
    EXPECT_EQ(r.max, c.before.max);
    EXPECT_EQ(r.acceleration, c.before.acceleration);
  }
}

TEST(SpeedRecordTest, LimitsAreTakenWithoutTheSpeed) {
  SpeedRecord r{40, 100, 10};
  const SpeedRecord other{-7, 200, -30};
  EXPECT_FALSE(r.same_limits(other));
  r.set_limits(other);
  EXPECT_EQ(r, (SpeedRecord{40, 200, -30}));
  EXPECT_TRUE(r.same_limits(other));

  // Scale multiplies all three fields, so 40/200/-30 becomes 20/100/-15. The + adds field by
  // field: 20 − 7 = 13, 100 + 200 = 300 and −15 − 30 = −45.
  r.scale(0.5f);
  EXPECT_EQ(r, (SpeedRecord{20, 100, -15}));
  EXPECT_EQ(r + other, (SpeedRecord{13, 300, -45}));
}

TEST(SpeedRecordTest, StepReadsTheConfiguredFriction) {
  logic_test::reset_configuration();
  SpeedRecord standard{600, 600, 0};
  // Without a friction argument, step reads speed/@k_friction. The default 130 takes 13 off over
  // 0.1 s, while a friction of 50 takes only 5, giving 595.
  standard.step(0.1f);
  EXPECT_FLOAT_EQ(standard.speed, 587);

  logic_test::set_tunable<float>("speed/@k_friction", 50);
  SpeedRecord light{600, 600, 0};
  light.step(0.1f);
  EXPECT_FLOAT_EQ(light.speed, 595);
  // Reset again so that later tests see the default friction.
  logic_test::reset_configuration();
}

TEST(SpeedRecordTest, WaySettingsScaleDistancesAndSpeedsOnly) {
  WaySettings s;
  s.sequences_size = 40;
  s.sequences_uniformity = 3;
  s.sequences_dtime = 2;
  s.bonus_increment_for_seqs = 0.5f;
  s.path_roll_out = 256;
  s.path_for_next_sequence = 128;
  s.roll_out_braking = 64;
  SpeedRecord* records[] = {&s.speed_roll_out,      &s.speed_roll_in,       &s.speed_forward,
                            &s.speed_backward,      &s.speed_go_back,       &s.speed_bonus_slowing,
                            &s.speed_bonus_go_back, &s.speed_gorvath_region};
  for (SpeedRecord* r : records) *r = SpeedRecord{32, 64, -128};

  // 0.78125 is 25/32, so 256, 128 and 64 become 200, 100 and 50, and {32, 64, -128} becomes {25,
  // 50, -100}.
  s.scale(0.78125f);
  EXPECT_EQ(s.path_roll_out, 200);
  EXPECT_EQ(s.path_for_next_sequence, 100);
  EXPECT_EQ(s.roll_out_braking, 50);
  for (SpeedRecord* r : records) EXPECT_EQ(*r, (SpeedRecord{25, 50, -100}));
  EXPECT_EQ(s.sequences_size, 40);
  EXPECT_EQ(s.sequences_uniformity, 3);
  EXPECT_EQ(s.sequences_dtime, 2);
  EXPECT_EQ(s.bonus_increment_for_seqs, 0.5f);
}

} // namespace
} // namespace vorsk::zv::logic
