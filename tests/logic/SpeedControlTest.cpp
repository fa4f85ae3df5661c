// The speed rules: which one a chain obeys under each condition, and the
// limits each one sets.
#include <cmath>
#include <string>
#include <utility>

#include "GameFixture.h"
#include "logic/GameBonuses.h"
#include "logic/TimedBonusEffects.h"

namespace {

namespace logic = vorsk::zv::logic;
using logic::GameActionType;
using logic::SpeedRecord;
using logic_test::GameFixture;

constexpr int R = 1, G = 2, B = 3;

// Limits picks the speed record the tested chain starts with, through limits_of; Rear says whether
// a two-ball chain stands behind it at 300 and whether that chain's second colour is the green
// that build writes into the tested chain's first colour slot.
enum Limits { forward, roll_out, braking_fast, braking_slow, backward };
enum Rear { no_rear, matching_rear, other_rear };

// The defaults describe a playing chain of four balls with head and tail, a chain ahead at 800,
// nothing behind, no timed effects and forward limits; each case overrides only what differs.
struct RuleCase {
  const char* expected;
  int phase = logic::playing;
  bool head = true, tail = true;
  int balls = 4;
  Limits limits = forward;
  Rear rear = no_rear;
  bool chain_ahead = true;
  bool slowing = false, go_back = false, stop = false;
};

RuleCase rule(const char* expected) { return RuleCase{expected}; }
template <class F>
RuleCase rule(const char* expected, F change) {
  RuleCase c{expected};
  change(c);
  return c;
}

class SpeedControlTest : public GameFixture {
protected:
  // sequences_size is zeroed before start, and every chain a test inspects is added by the test
  // itself.
  void SetUp() override {
    GameFixture::SetUp();
    settings = logic_test::rolling_settings();
    settings.sequences_size = 0;
    start({settings});
  }

  // braking_fast and braking_slow both carry the roll-out max and braking acceleration and differ
  // only in current speed (100 against 30). In the first test the chain at 100 stays under RollOut
  // even with stop held, while the one at 30 falls to UsualMovement. forward breaks out of the
  // switch to reach the final return.
  SpeedRecord limits_of(Limits l) const {
    switch (l) {
      case roll_out:
        return settings.speed_roll_out;
      case braking_fast:
        return SpeedRecord(100, settings.speed_roll_out.max, settings.roll_out_braking);
      case braking_slow:
        return SpeedRecord(30, settings.speed_roll_out.max, settings.roll_out_braking);
      case backward:
        return settings.speed_backward;
      case forward:
        break;
    }
    return settings.speed_forward;
  }

  // The chain under test at y 500 (its colours end in green), with what the
  // case puts around it.
  logic::Sequence* build(const RuleCase& c) {
    // The rear chain's front stands at 300, behind the tested chain at 500, so removing the tested
    // chain's tail opens a gap whose colours either match or differ.
    if (c.rear != no_rear) chain({B, c.rear == matching_rear ? G : R}, 300);
    std::vector<int> colours(c.balls, B);
    colours.front() = G;
    logic::Sequence* s = chain(colours, 500, limits_of(c.limits));
    // Regions are made before the head or tail is taken, so the take_head and take_tail calls
    // below have something to remove.
    s->make_regions();
    if (!c.head) game->remove_obj(s->take_head());
    if (!c.tail) game->remove_obj(s->take_tail());
    if (c.chain_ahead) chain({R, R}, 800);
    // The phase and effects are set last, once every chain is in place.
    game->set_phase(c.phase);
    hold_effects(c.slowing, c.go_back, c.stop);
    return s;
  }

  // The timed speed effects in their slots, as caught bonuses leave them.
  void hold_effects(bool slowing, bool go_back, bool stop) {
    // Only flagged effects get a BonusSpeed in their slot; unflagged slots stay empty.
    const std::pair<bool, logic::TimedBonusSlot> effects[] = {
        {slowing, logic::TimedBonusSlot::slowing},
        {go_back, logic::TimedBonusSlot::go_back},
        {stop, logic::TimedBonusSlot::stop}};
    for (const auto& e : effects)
      if (e.first)
        game->bonuses().add_timed(
            boost::shared_ptr<logic::BonusBase>(new logic::BonusSpeed(game.get(), e.second, 10)));
  }

  logic::WaySettings settings;
};

// Several conditions hold at once in each case, and only the first rule in the control's order
// should answer. For example, tail gone with a matching rear plus all three effects gives
// SameColorConnection, while all three effects alone give BonusGoBack ahead of BonusStop and
// BonusSlowing.
TEST_F(SpeedControlTest, TheFirstRuleThatAppliesWins) {
  const RuleCase cases[] = {
      rule("RollIn",
           [](RuleCase& c) {
             c.phase = logic::losing;
             c.limits = roll_out;
             c.go_back = true;
           }),
      rule("RollIn",
           [](RuleCase& c) {
             c.phase = logic::completing;
             c.tail = false;
             c.rear = matching_rear;
           }),
      rule("RollOut",
           [](RuleCase& c) {
             c.limits = roll_out;
             c.tail = false;
             c.rear = matching_rear;
           }),
      rule("RollOut",
           [](RuleCase& c) {
             c.limits = braking_fast;
             c.stop = true;
           }),
      rule("UsualMovement", [](RuleCase& c) { c.limits = braking_slow; }),
      rule("SameColorConnection",
           [](RuleCase& c) {
             c.tail = false;
             c.rear = matching_rear;
             c.go_back = c.stop = c.slowing = true;
           }),
      rule("BonusStop",
           [](RuleCase& c) {
             c.tail = false;
             c.rear = other_rear;
             c.stop = true;
           }),
      rule("Idle",
           [](RuleCase& c) {
             c.tail = false;
             c.rear = other_rear;
           }),
      rule("BonusGoBack", [](RuleCase& c) { c.go_back = c.stop = c.slowing = true; }),
      rule("BonusStop",
           [](RuleCase& c) {
             // With nothing ahead and two balls, stop still outranks the small-chain rule; with
             // slowing only, SmallSeqs wins; three balls with slowing fall through to
             // BonusSlowing.
             c.stop = c.slowing = true;
             c.chain_ahead = false;
             c.balls = 2;
           }),
      rule("SmallSeqs",
           [](RuleCase& c) {
             c.chain_ahead = false;
             c.balls = 2;
             c.slowing = true;
           }),
      rule("BonusSlowing",
           [](RuleCase& c) {
             c.chain_ahead = false;
             c.balls = 3;
             c.slowing = true;
           }),
      rule("UsualMovement", [](RuleCase& c) { c.balls = 2; }),
      rule("SmallSeqs",
           [](RuleCase& c) {
             // A tailless chain already on backward limits keeps SmallSeqs. The same chain on
             // forward limits is Idle.
             c.tail = false;
             c.limits = backward;
             c.slowing = true;
           }),
      rule("Idle",
           [](RuleCase& c) {
             c.tail = false;
             c.slowing = true;
           }),
      rule("UsualMovement"),
  };
  for (const RuleCase& c : cases) {
    // A fresh game per case keeps chains and held effects of one case from reaching the next.
    game.reset(new logic::Game);
    start({settings});
    logic::Sequence* s = build(c);
    const logic::SpeedChanger* r = game->speed_control().rule_for(*s);
    ASSERT_NE(r, nullptr);
    // The pointer difference gives the failing case's index.
    EXPECT_EQ(std::string(r->name()), c.expected) << "case " << (&c - cases);
  }
}

TEST_F(SpeedControlTest, ChainsOffTheLevelWaysKeepTheirRecord) {
  // The gutter is never added to the level, so the control finds no rule for a chain on it, even
  // with all three effects held, and apply leaves its record as given.
  boost::shared_ptr<logic::Way> gutter = logic::make_straight_way({600, 0}, {600, 400});
  boost::shared_ptr<logic::Sequence> s(
      new logic::Sequence(game.get(), gutter.get(), SpeedRecord(0, 77, 33)));
  s->add_balls(
      2, 1, logic::WayPosition(0, 600, 200), -1, [] { return logic::Color::red; }, false);
  game->add_sequence(s);
  hold_effects(true, true, true);
  EXPECT_EQ(game->speed_control().rule_for(*s), nullptr);
  game->speed_control().apply(*s);
  EXPECT_EQ(s->speed(), SpeedRecord(0, 77, 33));
}

// The max and acceleration that apply should leave on the chain for the case.
struct LimitCase {
  RuleCase c;
  float max, acceleration;
};

// apply replaces only max and acceleration. In completing, roll-in acceleration is negated; in
// losing it is kept. Without a head in completing or go-back, or without a tail in losing, both
// drop to 0.
TEST_F(SpeedControlTest, EachRuleSetsItsLimitsAndLeavesTheSpeed) {
  const SpeedRecord& in = settings.speed_roll_in;
  const SpeedRecord& go_back = settings.speed_go_back;
  const LimitCase cases[] = {
      {rule("RollIn", [](RuleCase& c) { c.phase = logic::completing; }), in.max, -in.acceleration},
      {rule("RollIn",
            [](RuleCase& c) {
              c.phase = logic::completing;
              c.head = false;
            }),
       0, 0},
      {rule("RollIn", [](RuleCase& c) { c.phase = logic::losing; }), in.max, in.acceleration},
      {rule("RollIn",
            [](RuleCase& c) {
              c.phase = logic::losing;
              c.tail = false;
            }),
       0, 0},
      {rule("BonusGoBack", [](RuleCase& c) { c.go_back = true; }), settings.speed_bonus_go_back.max,
       settings.speed_bonus_go_back.acceleration},
      {rule("BonusGoBack",
            [](RuleCase& c) {
              c.go_back = true;
              c.head = false;
            }),
       0, 0},
      {rule("BonusStop", [](RuleCase& c) { c.stop = true; }), 0, 0},
      {rule("BonusSlowing", [](RuleCase& c) { c.slowing = true; }),
       settings.speed_bonus_slowing.max, settings.speed_bonus_slowing.acceleration},
      {rule("SameColorConnection",
            [](RuleCase& c) {
              c.tail = false;
              c.rear = matching_rear;
            }),
       go_back.max, go_back.acceleration},
      {rule("Idle", [](RuleCase& c) { c.tail = false; }), 0, 0},
  };
  for (const LimitCase& lc : cases) {
    game.reset(new logic::Game);
    start({settings});
    logic::Sequence* s = build(lc.c);
    // A marker speed that apply must keep, so the expected record can hold 12.
    s->speed().speed = 12;
    game->speed_control().apply(*s);
    EXPECT_EQ(s->speed(), SpeedRecord(12, lc.max, lc.acceleration)) << "case " << (&lc - cases);
  }
}

// At a connection count of 3 the go-back limits are expected to grow by 200 in max and shrink by
// 300 in acceleration. A count of 0 is raised to 1 and gives the plain go-back max.
TEST_F(SpeedControlTest, EachFurtherLinkOfAChainReactionPullsBackHarder) {
  logic::Sequence* s = build(rule("", [](RuleCase& c) {
    c.tail = false;
    c.rear = matching_rear;
  }));
  s->set_connection_count(3);
  game->speed_control().apply(*s);
  EXPECT_FLOAT_EQ(s->speed().max, settings.speed_go_back.max + 200);
  EXPECT_FLOAT_EQ(s->speed().acceleration, settings.speed_go_back.acceleration - 300);

  s->set_connection_count(0);
  game->speed_control().apply(*s);
  EXPECT_EQ(s->connection_count(), 1);
  EXPECT_FLOAT_EQ(s->speed().max, settings.speed_go_back.max);
}

TEST_F(SpeedControlTest, ChainsSlowDownNearTheFinish) {
  // Finish at y 900: distance to it from the front ball at y.
  const struct {
    float front_y;
    float max;
  } cases[] = {{300, 40}, {400, 40}, {800, 20}, {899, 6.5f}, {900, 5}, {950, 5}};
  for (const auto& c : cases) {
    game.reset(new logic::Game);
    start({settings});
    // Three balls: too long for the small-chain rule.
    logic::Sequence* s = chain({R, G, B}, c.front_y, settings.speed_forward);
    s->make_regions();
    game->speed_control().apply(*s);
    EXPECT_FLOAT_EQ(s->speed().max, c.max) << c.front_y;
  }
}

// The front stands `past` beyond 100. Braking acceleration is expected only when `past` exceeds
// path_roll_out, so 49 and 51 sit on either side of it. The roll-out max holds in both cases.
TEST_F(SpeedControlTest, RollOutBrakesOnlyPastItsPath) {
  for (const float past : {49.0f, 51.0f}) {
    game.reset(new logic::Game);
    start({settings});
    logic::Sequence* s = chain({R, G, B}, 100 + past, settings.speed_roll_out);
    s->make_regions();
    game->speed_control().apply(*s);
    EXPECT_EQ(s->speed().acceleration,
              past > settings.path_roll_out ? settings.roll_out_braking : 0.0f)
        << past;
    EXPECT_EQ(s->speed().max, settings.speed_roll_out.max);
  }
}

TEST_F(SpeedControlTest, AShortFrontChainDropsItsTailAndTheHeadBehindItThenRollsBack) {
  logic::Sequence* rear = chain({R, G, G}, 300, settings.speed_forward);
  rear->make_regions();
  logic::Sequence* front = chain({B, R}, 500, settings.speed_forward);
  front->make_regions();
  // Positions and pointers are taken before apply, which removes both objects.
  const logic_test::Point head = rear->head()->position();
  const logic_test::Point tail = front->tail()->position();
  const logic::Obj* head_obj = rear->head().get();
  const logic::Obj* tail_obj = front->tail().get();
  // Cleared so that only apply's events are counted.
  recorder.clear();

  game->speed_control().apply(*front);

  EXPECT_FALSE(front->tail());
  EXPECT_FALSE(rear->head());
  // Four events in all: the first two are the removed tail and head, and the single head-and-tail
  // action carries the head's position in x1,y1 and the tail's in x2,y2.
  ASSERT_EQ(recorder.events().size(), 4u) << recorder.trace();
  // The tail goes first, then the head.
  EXPECT_EQ(recorder.events()[0].raw, tail_obj);
  EXPECT_EQ(recorder.events()[1].raw, head_obj);
  const auto destroyed = recorder.actions_of(GameActionType::head_and_tail_destroing);
  ASSERT_EQ(destroyed.size(), 1u);
  const auto* r = destroyed[0]->record<logic::GameActionHeadAndTailDestroing>();
  EXPECT_EQ(logic_test::Point(r->x1, r->y1), head);
  EXPECT_EQ(logic_test::Point(r->x2, r->y2), tail);
  // After the removal the front chain holds the backward limits.
  EXPECT_TRUE(front->speed().same_limits(settings.speed_backward));
  // It keeps rolling back without its tail (the colours at the gap differ).
  EXPECT_EQ(std::string(game->speed_control().rule_for(*front)->name()), "SmallSeqs");
}

TEST_F(SpeedControlTest, AShortFrontChainWhoseRearNeighbourHasNoHeadOnlyRollsBack) {
  // The rear chain gets no make_regions call, so it has no head to take. The front chain keeps its
  // tail and records no action, yet still takes backward limits.
  chain({R, G, B}, 300, settings.speed_forward);
  logic::Sequence* front = chain({B, R}, 500, settings.speed_forward);
  front->make_regions();
  recorder.clear();
  game->speed_control().apply(*front);
  EXPECT_TRUE(front->tail());
  EXPECT_EQ(recorder.count(GameActionType::head_and_tail_destroing), 0u);
  EXPECT_TRUE(front->speed().same_limits(settings.speed_backward));
}

} // namespace
