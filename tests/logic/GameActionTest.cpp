/*
 * Checks the game-action channel from end to end. Each action code is built with the record class
 * its emitter uses, sent through emit_game_action to the harness recorder, then compared with the
 * entry that game_action_type_info returns for it. The recorder's callback is taken once and
 * reused for every code, so the recorder holds one action per code in ascending order, and later
 * checks index the actions by code. Further tests read a record back through record<T>(), check
 * the starting state of a points record, and pin what emitting does with no receiver and whether
 * anything keeps the action afterwards.
 */
#include "logic/GameAction.h"

#include <typeinfo>

#include <boost/function/function_base.hpp>

#include "LogicHarness.h"
#include "logic/Color.h"

namespace {

namespace logic = vorsk::zv::logic;
using logic::GameAction;
using logic::GameActionType;
using logic::make_game_action;

// One action of every code, built the way its emitter builds it.
boost::shared_ptr<GameAction> sample(int code) {
  // The int is cast straight to the enum, so each case label must be the code the type table
  // reports for that type. Any code without a case falls to the default branch, which builds an
  // action with no record.
  switch (static_cast<GameActionType>(code)) {
    case GameActionType::points:
      return make_game_action<logic::GameActionPoints>(GameActionType::points, 1.f, 2.f, 3, 40);
    case GameActionType::consuming_balls:
      return make_game_action<logic::GameActionConsumingBalls>(
          GameActionType::consuming_balls, std::vector<boost::shared_ptr<logic::Ball>>());
    case GameActionType::catch_bonus:
      return make_game_action<logic::GameActionCatchBonus>(GameActionType::catch_bonus, 1.f, 2.f,
                                                           std::string("Stop"));
    case GameActionType::sequence_roll_in_complete:
      // A null way pointer is enough here, because the tests only look at the record's class and
      // code, never its contents.
      return make_game_action<logic::GameActionSequenceRollInComplete>(
          GameActionType::sequence_roll_in_complete, static_cast<logic::Way*>(nullptr));
    case GameActionType::lightning:
      return make_game_action<logic::GameActionLightning>(GameActionType::lightning, 1.f, 2.f,
                                                          true);
    case GameActionType::intensify:
      return make_game_action<logic::GameActionIntensify>(GameActionType::intensify, 1.f, 2.f);
    case GameActionType::explosion:
      return make_game_action<logic::GameActionExplosion>(GameActionType::explosion, 1.f, 2.f,
                                                          false);
    case GameActionType::sequence_roll:
      return make_game_action<logic::GameActionSequenceRoll>(GameActionType::sequence_roll, 120.f);
    case GameActionType::letter_activate:
      return make_game_action<logic::GameActionLetterActivate>(GameActionType::letter_activate, 2);
    case GameActionType::level_complete_effect:
      return make_game_action<logic::GameActionLevelCompleteEffect>(
          GameActionType::level_complete_effect, 1, 2.f, 3.f, 1, 600);
    case GameActionType::level_complete_effect_start:
      return make_game_action<logic::GameActionLevelCompleteEffectStart>(
          GameActionType::level_complete_effect_start, 2.5f);
    case GameActionType::head_and_tail_destroing:
      return make_game_action<logic::GameActionHeadAndTailDestroing>(
          GameActionType::head_and_tail_destroing, 1.f, 2.f, 3.f, 4.f);
    case GameActionType::aiming_hit:
      return make_game_action<logic::GameActionAimingHit>(GameActionType::aiming_hit, 1);
    case GameActionType::teleportation:
      return make_game_action<logic::GameActionTeleportation>(GameActionType::teleportation, 0);
    case GameActionType::medal:
      return make_game_action<logic::GameActionMedal>(GameActionType::medal, 11, 2, 8);
    case GameActionType::medals_stats:
      return make_game_action<logic::GameActionMedalsStats>(
          GameActionType::medals_stats,
          static_cast<int>(logic::MedalsStatsEvent::gorvath_run_broken));
    // The codes reaching this branch produce record-less actions, which the next test expects to
    // be exactly the silent ones.
    default:
      return make_game_action(static_cast<GameActionType>(code));
  }
}

class GameActionTest : public logic_test::LogicHarness {};

TEST_F(GameActionTest, TheReceiverGetsEveryCodeWithItsRecordInsideTheCall) {
  const logic::GameActionCallback receiver = recorder.game_action_callback();
  // Each emission must add exactly one event before the next code is sent. The code streamed into
  // the failure message names the one that did not.
  for (int code = 0; code < logic::game_action_type_count; ++code) {
    const std::size_t before = recorder.events().size();
    logic::emit_game_action(receiver, sample(code));
    // Delivered synchronously: the recorder has it as soon as emit returns.
    ASSERT_EQ(recorder.events().size(), before + 1) << code;
  }
  // Indexing actions by code below relies on the first loop having emitted them in ascending
  // order, with nothing else recorded; the size check confirms that.
  const auto actions = recorder.actions();
  ASSERT_EQ(actions.size(), static_cast<std::size_t>(logic::game_action_type_count));
  for (int code = 0; code < logic::game_action_type_count; ++code) {
    const logic::GameActionTypeInfo* info = logic::game_action_type_info(code);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(static_cast<int>(info->type), code);
    EXPECT_EQ(actions[code]->type, code);
    // When the entry names a record class, the carried record's type_info must equal it. A
    // record-less entry requires the action's data to be empty.
    if (info->record) {
      ASSERT_TRUE(actions[code]->data) << info->name;
      EXPECT_EQ(typeid(*actions[code]->data), *info->record) << info->name;
    } else {
      EXPECT_FALSE(actions[code]->data) << info->name << " carries no record";
    }
  }
  // Out-of-range codes give null rather than an entry, so callers must check the pointer, as the
  // loop above does.
  EXPECT_EQ(logic::game_action_type_info(-1), nullptr);
  EXPECT_EQ(logic::game_action_type_info(23), nullptr);
}

TEST_F(GameActionTest, CodesWithoutRecordAreExactlyTheSevenSilentOnes) {
  std::vector<int> silent;
  for (int code = 0; code < logic::game_action_type_count; ++code)
    if (!logic::game_action_type_info(code)->record) silent.push_back(code);
  // The vector is compared element by element, so the codes must appear in ascending order, which
  // the upward loop guarantees.
  EXPECT_EQ(silent, (std::vector<int>{3, 4, 8, 10, 12, 13, 22}));
}

TEST_F(GameActionTest, RecordsAreReadThroughTheirClass) {
  const auto medal = sample(static_cast<int>(GameActionType::medal));
  // record<T>() gives a typed pointer only when the carried record is a T. Asking for another
  // class, as on the last line, yields null instead of a wrong cast.
  const auto* record = medal->record<logic::GameActionMedal>();
  ASSERT_NE(record, nullptr);
  // 11, 2 and 8 are the kind, grade and count that sample() passes to the medal factory.
  EXPECT_EQ(record->kind, 11);
  EXPECT_EQ(record->grade, 2);
  EXPECT_EQ(record->count, 8);
  EXPECT_EQ(medal->record<logic::GameActionPoints>(), nullptr);
}

TEST_F(GameActionTest, APointsRecordStartsWithEveryOptionalAbsent) {
  // The colour is passed as the integer value of Color::red, which the check below expects to be
  // 1.
  const logic::GameActionPoints p(5.f, 6.f, static_cast<int>(logic::Color::red), 100);
  for (const logic::GameActionOptional* o :
       {&p.combo, &p.chain, &p.indirect, &p.sniper_shot, &p.high_speed}) {
    // Each optional modifier pairs a presence flag with a value. Construction leaves all five
    // cleared, with the value at 0.
    EXPECT_FALSE(o->present);
    EXPECT_EQ(o->value, 0);
  }
  EXPECT_EQ(p.color, 1);
  EXPECT_EQ(p.points, 100);
}

TEST_F(GameActionTest, EmittingWithoutAReceiverFails) {
  // A default-constructed callback is empty. emit invokes it as it is, so boost::function raises
  // bad_function_call.
  const logic::GameActionCallback none;
  EXPECT_THROW(logic::emit_game_action(none, make_game_action(GameActionType::shoot)),
               boost::bad_function_call);
}

TEST_F(GameActionTest, TheEmitterKeepsNoReference) {
  boost::weak_ptr<GameAction> seen;
  // The receiver keeps only a weak pointer and so adds no owner of its own.
  const logic::GameActionCallback receiver = [&](boost::shared_ptr<GameAction> a) { seen = a; };
  logic::emit_game_action(receiver, make_game_action(GameActionType::restart));
  // Expired means the last shared owner was released by the time emit returned, so neither the
  // factory nor the emitter kept a copy.
  EXPECT_TRUE(seen.expired());
}

} // namespace
