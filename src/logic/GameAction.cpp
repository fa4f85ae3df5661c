/*
 * Gives the action records their constructors and keeps the code table that maps each
 * GameActionType to its name and record class. An emitter builds a record, wraps it in a
 * GameAction through make_game_action, and passes it to emit_game_action, which calls the receiver
 * at once. A receiver can look a code up through game_action_type_info to learn which record class
 * the action's data holds, or null for the codes that carry no record.
 */
#include "logic/GameAction.h"

#include <utility>

namespace vorsk::zv::logic {

// Defined here and virtual, so every record class is polymorphic; GameAction::record depends on
// that for its dynamic_cast to the concrete record.
GameActionData::~GameActionData() = default;

// Keeps the code as given, without checking it against the enum; only game_action_type_info
// rejects a code outside the table.
GameAction::GameAction(int type_, const boost::shared_ptr<GameActionData>& data_)
    : data(data_), type(type_) {}

// The enum form stores the same integer code, so an action built either way compares and
// dispatches alike.
GameAction::GameAction(GameActionType type_, const boost::shared_ptr<GameActionData>& data_)
    : data(data_), type(static_cast<int>(type_)) {}

void emit_game_action(const GameActionCallback& receiver,
                      const boost::shared_ptr<GameAction>& action) {
  receiver(action);
}

boost::shared_ptr<GameAction> make_game_action(GameActionType type) {
  // The data handle is left empty, which matches the null record entries of the table, such as
  // restart or game_over.
  return boost::shared_ptr<GameAction>(new GameAction(type, boost::shared_ptr<GameActionData>()));
}

GameActionPoints::GameActionPoints(float x_, float y_, int color_, int points_)
    : x(x_), y(y_), color(color_), points(points_) {}

GameActionConsumingBalls::GameActionConsumingBalls(std::vector<boost::shared_ptr<Ball>> balls_)
    : balls(std::move(balls_)) {}

GameActionCatchBonus::GameActionCatchBonus(float x_, float y_, std::string name_)
    : x(x_), y(y_), name(std::move(name_)) {}

GameActionSequenceRollInComplete::GameActionSequenceRollInComplete(Way* way_) : way(way_) {}

GameActionLightning::GameActionLightning(float x_, float y_, bool intensive_)
    : x(x_), y(y_), intensive(intensive_) {}

GameActionIntensify::GameActionIntensify(float x_, float y_) : x(x_), y(y_) {}

GameActionExplosion::GameActionExplosion(float x_, float y_, bool intensive_)
    : x(x_), y(y_), intensive(intensive_) {}

GameActionSequenceRoll::GameActionSequenceRoll(float speed_) : speed(speed_) {}

GameActionLetterActivate::GameActionLetterActivate(int index_) : index(index_) {}

GameActionLevelCompleteEffect::GameActionLevelCompleteEffect(int layer_, float x_, float y_,
                                                             int final_, int points_)
    : layer(layer_), x(x_), y(y_), final(final_), points(points_) {}

GameActionLevelCompleteEffectStart::GameActionLevelCompleteEffectStart(float duration_)
    : duration(duration_) {}

GameActionHeadAndTailDestroing::GameActionHeadAndTailDestroing(float x1_, float y1_, float x2_,
                                                               float y2_)
    : x1(x1_), y1(y1_), x2(x2_), y2(y2_) {}

GameActionAimingHit::GameActionAimingHit(int intensive_) : intensive(intensive_) {}

GameActionTeleportation::GameActionTeleportation(int portal_) : portal(portal_) {}

GameActionMedal::GameActionMedal(int kind_, int grade_, int count_)
    : kind(kind_), grade(grade_), count(count_) {}

GameActionMedalsStats::GameActionMedalsStats(int event_) : event(event_) {}

namespace {

// Stringifies the enumerator, so each entry's name is the code's own spelling, for example
// "catch_bonus".
#define ACTION(code, record) \
  { GameActionType::code, #code, record }
// Indexed directly by code in game_action_type_info, so the entries must stay in enum order with
// one for each of the 23 codes; a null record marks the codes whose action carries no data.
const GameActionTypeInfo type_table[game_action_type_count] = {
    ACTION(points, &typeid(GameActionPoints)),
    ACTION(consuming_balls, &typeid(GameActionConsumingBalls)),
    ACTION(catch_bonus, &typeid(GameActionCatchBonus)),
    ACTION(restart, nullptr),
    ACTION(roll_in_finished, nullptr),
    ACTION(sequence_roll_in_complete, &typeid(GameActionSequenceRollInComplete)),
    ACTION(lightning, &typeid(GameActionLightning)),
    ACTION(intensify, &typeid(GameActionIntensify)),
    ACTION(ball_free_hit, nullptr),
    ACTION(explosion, &typeid(GameActionExplosion)),
    ACTION(sequences_connection, nullptr),
    ACTION(sequence_roll, &typeid(GameActionSequenceRoll)),
    ACTION(shoot, nullptr),
    ACTION(word_complete, nullptr),
    ACTION(letter_activate, &typeid(GameActionLetterActivate)),
    ACTION(level_complete_effect, &typeid(GameActionLevelCompleteEffect)),
    ACTION(level_complete_effect_start, &typeid(GameActionLevelCompleteEffectStart)),
    ACTION(head_and_tail_destroing, &typeid(GameActionHeadAndTailDestroing)),
    ACTION(aiming_hit, &typeid(GameActionAimingHit)),
    ACTION(teleportation, &typeid(GameActionTeleportation)),
    ACTION(medal, &typeid(GameActionMedal)),
    ACTION(medals_stats, &typeid(GameActionMedalsStats)),
    ACTION(game_over, nullptr),
};
#undef ACTION

} // namespace

const GameActionTypeInfo* game_action_type_info(int type) {
  // Example: code 5 returns the sequence_roll_in_complete entry, while -1 or 23 return null rather
  // than reading past the table.
  if (type < 0 || type >= game_action_type_count) return nullptr;
  return &type_table[type];
}

} // namespace vorsk::zv::logic
