// The bonus manager: the weight table and its draws, the combo and chain
// counters, the drops and their launch speeds, restarts.
#include <utility>
#include <vector>

#include "BonusFixture.h"
#include "logic/TimedBonusEffects.h"

namespace logic_test {
namespace {

using logic::BonusKind;
using Weights = std::vector<std::pair<BonusKind, float>>;

class GameBonusesTest : public BonusFixture {};

TEST_F(GameBonusesTest,
       WeightTableSkipsSequenceAccelerationAndNonPositiveWeightsButCountsThemInTheTotal) {
  start_field();
  bonuses().set_weights({{BonusKind::wild_ball, 2},
                         {BonusKind::sequence_acceleration, 5},
                         {BonusKind::slowing, 0},
                         {BonusKind::bomb, 2}});
  // Keys are cumulative shares over a total of 4, that is 2 + 0 + 2, with sequence acceleration
  // adding nothing. Wild ball ends at 2/4 = 0.5 and bomb at 4/4 = 1.0. The mapped values 1 and 5
  // are those two kinds as integers, and the zero-weight slowing gets no key.
  const logic::GameBonuses::WeightTable expected{{0.5f, 1}, {1.0f, 5}};
  EXPECT_EQ(bonuses().weights(), expected);

  bonuses().set_weights(
      {{BonusKind::wild_ball, 3}, {BonusKind::slowing, -1}, {BonusKind::bomb, 1}});
  ASSERT_EQ(bonuses().weights().size(), 2u);
  EXPECT_EQ(bonuses().weights().begin()->first, 1.0f);
  // Here the total is 3 - 1 + 1 = 3. The negative slowing weight lowers the total but gets no key,
  // so wild ball ends at 3/3 = 1.0 and bomb at 4/3.
  EXPECT_FLOAT_EQ(bonuses().weights().rbegin()->first, 4.0f / 3.0f);
}

// Each draw takes one rand(); the seed is chosen so that it gives `rand`.
TEST_F(GameBonusesTest, DrawTakesTheFirstKeyStrictlyAboveTheFractionElseTheLargest) {
  start_field();
  struct Case {
    Weights weights;
    unsigned rand;
    BonusKind expected;
  };
  const Weights half{
      {BonusKind::wild_ball, 2}, {BonusKind::sequence_acceleration, 5}, {BonusKind::bomb, 2}};
  const Weights shifted{{BonusKind::wild_ball, 3}, {BonusKind::slowing, -1}, {BonusKind::bomb, 1}};
  // The fraction is rand / 32767, as the replay in the next test computes it. With keys 0.5 and
  // 1.0, 16383 gives 0.49998 and stays under 0.5, while 16384 gives 0.50002. With keys 1.0 and
  // 4/3, 32766 stays under 1.0, but 32767 gives exactly 1.0, which is not strictly above the first
  // key.
  const Case cases[] = {
      {half, 0, BonusKind::wild_ball},    {half, 16383, BonusKind::wild_ball},
      {half, 16384, BonusKind::bomb},     {half, 32767, BonusKind::bomb},
      {shifted, 0, BonusKind::wild_ball}, {shifted, 32766, BonusKind::wild_ball},
      {shifted, 32767, BonusKind::bomb}, // only r = 1 reaches the key above 1
  };
  for (const Case& c : cases) {
    bonuses().set_weights(c.weights);
    // Re-seeding for each case makes the draw depend only on its own rand, not on draws made by
    // earlier cases or by start_field.
    seed(seed_for_first_rand(c.rand));
    EXPECT_EQ(bonuses().draw_kind(), c.expected) << "rand " << c.rand;
  }
}

TEST_F(GameBonusesTest, SeededDrawsFollowTheTableShares) {
  start_field();
  bonuses().set_weights({{BonusKind::slowing, 1}, {BonusKind::stop, 3}});
  seed(7);
  int stops = 0;
  const int n = 4000;
  // The comparison adds one for each stop that is drawn.
  for (int i = 0; i < n; ++i) stops += bonuses().draw_kind() == BonusKind::stop;
  // Replay the same generator against the table by hand.
  seed(7);
  int expected = 0;
  for (int i = 0; i < n; ++i)
    expected += static_cast<float>(platform::crt::rand()) * (1.0f / 32767.0f) >= 0.25f;
  EXPECT_EQ(stops, expected);
  // Beyond exact agreement, the share must sit near 3/4, the stop weight of 3 over the total of 4.
  EXPECT_NEAR(stops / static_cast<double>(n), 0.75, 0.03);
}

TEST_F(GameBonusesTest, AnEmptyTableDropsNothing) {
  start_field();
  // With no weights set, the draw reports empty_type. spawn_bonus then returns null and adds
  // nothing to the falling list.
  EXPECT_EQ(bonuses().draw_kind(), BonusKind::empty_type);
  EXPECT_EQ(bonuses().spawn_bonus({400, 300}), nullptr);
  EXPECT_TRUE(bonuses().falling().empty());
}

TEST_F(GameBonusesTest, BonusesOfOneFrameLaunchFasterEachAndTheNextFrameStartsAgain) {
  start_field();
  // Each further launch in the same frame is 50 faster than the one before: 30, 80, 130.
  const float expected[] = {30, 80, 130};
  for (float speed : expected) {
    const logic::BonusFall* b = bonuses().spawn_coin({400, 100});
    ASSERT_TRUE(b);
    EXPECT_NEAR(std::hypot(b->vx(), b->vy()), speed, 1e-3);
    EXPECT_LT(b->vy(), 0) << "launched upwards";
    // Staying within 45 degrees of straight up means the sideways speed never exceeds the upward
    // one. The small tolerance covers the exact 45-degree case.
    EXPECT_LE(std::fabs(b->vx()), -b->vy() + 1e-3f) << "within 45 degrees of straight up";
  }
  // One frame later the per-frame count has started again, so even a jewel launches at the base
  // speed of 30.
  step(*game);
  const logic::BonusFall* next = bonuses().spawn_jewel({400, 100});
  EXPECT_NEAR(std::hypot(next->vx(), next->vy()), 30, 1e-3);
}

TEST_F(GameBonusesTest, DropsAreAnnouncedAndCarryTheirKindAndName) {
  start_field();
  bonuses().set_weights({{BonusKind::stop, 1}});
  const logic::BonusFall* stop = bonuses().spawn_bonus({400, 100});
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->kind(), BonusKind::stop);
  EXPECT_EQ(stop->name(), "Stop");
  EXPECT_EQ(stop->layer(), logic::bonus_fall_layer);
  // Seeding after the stop drop keeps that drop's draw from using up the rand meant for the jewel.
  seed(seed_for_first_rand(2)); // grade 2 of 3
  const auto* jewel = dynamic_cast<const logic::BonusJewel*>(bonuses().spawn_jewel({400, 100}));
  ASSERT_TRUE(jewel);
  EXPECT_EQ(jewel->grade(), 2);
  EXPECT_EQ(jewel->name(), "3000");
  EXPECT_EQ(bonuses().spawn_coin({400, 100})->name(), "250");
  ASSERT_EQ(bonuses().falling().size(), 3u);
  int added = 0;
  // Each spawn must be announced exactly once, so three drops give three obj_added events.
  for (const RecordedEvent& e : recorder.events()) added += e.kind == RecordedEvent::obj_added;
  EXPECT_EQ(added, 3);
  for (const auto& b : bonuses().falling()) EXPECT_EQ(b->game(), game.get());
}

TEST_F(GameBonusesTest, ComboGrowsWithScoringShotsAndEndsWithAShotThatMissed) {
  start_field();
  // Shot 1 scores twice: the combo counts it once.
  bonuses().end_shot();
  EXPECT_TRUE(bonuses().count_consumption(true, true));
  EXPECT_FALSE(bonuses().count_consumption(true, true));
  bonuses().end_shot();
  EXPECT_TRUE(bonuses().count_consumption(true, true));
  EXPECT_EQ(bonuses().combo(), 2);
  EXPECT_EQ(bonuses().chain(), 3);
  bonuses().end_shot(); // shot 3 is fired and misses
  EXPECT_EQ(bonuses().combo(), 2);
  bonuses().end_shot(); // shot 4 is fired
  // Ending shot 4 finds that shot 3 scored nothing, so the combo falls to 0. A miss is only
  // noticed when the following shot ends.
  EXPECT_EQ(bonuses().combo(), 0);
  EXPECT_FALSE(bonuses().count_consumption(false, true)) << "not from a shot";
}

TEST_F(GameBonusesTest, ChainCountLastsWhileAConsumingJointIsStillClosing) {
  start_field();
  // Two chains whose facing ends are red, red | red: the joint will consume.
  line({2, 1, 1}, 300);
  logic::Sequence* front = line({1, 3}, 500);
  bonuses().count_consumption(false, true);
  step(*game);
  // The chain count survives the frame because the facing ends still match and the joint will
  // close into a removal.
  EXPECT_EQ(bonuses().chain(), 1);
  // Red, red | blue: nothing can join into a group.
  game->drop_sequence(front);
  line({3, 3}, 500);
  step(*game);
  EXPECT_EQ(bonuses().chain(), 0);
}

TEST_F(GameBonusesTest, RestartEndsEffectsAndTakesFallingBonusesOutButKeepsWeightsAndWords) {
  start_field();
  bonuses().set_weights({{BonusKind::coin, 1}});
  bonuses().offer_letter('B');
  bonuses().count_consumption(true, true);
  bonuses().add_timed(boost::shared_ptr<logic::BonusBase>(
      new logic::BonusSpeed(game.get(), logic::TimedBonusSlot::slowing, 10)));
  bonuses().spawn_coin({400, 100});
  // Clearing first leaves only the events that restart itself records.
  recorder.clear();
  bonuses().restart();
  EXPECT_EQ(bonuses().combo(), 0);
  EXPECT_EQ(bonuses().chain(), 0);
  EXPECT_FALSE(bonuses().is_slowing_active());
  // The timed list still has six slots after restart, and the slowing effect added above is no
  // longer active.
  EXPECT_EQ(bonuses().timed().size(), 6u);
  EXPECT_TRUE(bonuses().falling().empty());
  ASSERT_EQ(recorder.events().size(), 1u);
  // The single removal is the falling coin. The weight table and the lit letter B survive restart.
  EXPECT_EQ(recorder.events()[0].kind, RecordedEvent::obj_removed);
  EXPECT_EQ(bonuses().weights().size(), 1u);
  EXPECT_EQ(bonuses().lit_letters(), std::vector<char>{'B'});
}

} // namespace
} // namespace logic_test
