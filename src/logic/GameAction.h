#pragma once
// Game actions: the one-way events by which the logic tells the screen that
// something worth showing or hearing happened. The Game hands each one to its
// bound receiver inside the call that caused it; nothing is queued.
#include <string>
#include <typeinfo>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

namespace vorsk::zv::logic {

class Ball;
class Way;

// The fixed codes; the receiver's dispatch table has exactly these entries.
enum class GameActionType : int {
  points = 0,
  consuming_balls = 1,
  catch_bonus = 2,
  restart = 3,
  roll_in_finished = 4,
  sequence_roll_in_complete = 5,
  lightning = 6,
  intensify = 7,
  ball_free_hit = 8,
  explosion = 9,
  sequences_connection = 10,
  sequence_roll = 11,
  shoot = 12,
  word_complete = 13,
  letter_activate = 14,
  level_complete_effect = 15,
  level_complete_effect_start = 16,
  head_and_tail_destroing = 17,
  aiming_hit = 18,
  teleportation = 19,
  medal = 20,
  medals_stats = 21,
  game_over = 22,
};
constexpr int game_action_type_count = 23;

// What a medals-stats action reports.
enum class MedalsStatsEvent : int {
  gorvath_destroyed = 0,  // a consumption emptied a chain carrying a head and a tail
  gorvath_run_broken = 1, // a head met a tail: the run of destroyed gorvaths restarts
  bonus_caught = 2,
  bonus_missed = 3,
};

// Base of the records; plain data written once by the emitter.
class GameActionData {
public:
  virtual ~GameActionData();
};

class GameAction {
public:
  GameAction(int type, const boost::shared_ptr<GameActionData>& data);
  GameAction(GameActionType type, const boost::shared_ptr<GameActionData>& data);

  // The record as the class the type code names; null for another class or
  // for the codes without a record.
  template <class Record>
  const Record* record() const {
    return dynamic_cast<const Record*>(data.get());
  }

  boost::shared_ptr<GameActionData> data; // empty for the codes without a record
  int type;
};

using GameActionCallback = boost::function<void(boost::shared_ptr<GameAction>)>;

// Hands the action to the receiver. An empty receiver raises
// boost::bad_function_call: a game is always wired before it runs.
void emit_game_action(const GameActionCallback& receiver,
                      const boost::shared_ptr<GameAction>& action);

// An optional value of the points record: a present flag and a number.
struct GameActionOptional {
  bool present = false;
  int value = 0;
};

class GameActionPoints : public GameActionData {
public:
  GameActionPoints() = default;
  GameActionPoints(float x, float y, int color, int points);
  float x = 0, y = 0; // middle ball of the consumed group
  int color = 0;      // Color of the group
  int points = 0;
  GameActionOptional combo;       // the combo count, when the consumption raised it above 1
  GameActionOptional chain;       // the chain count, when above 1
  GameActionOptional indirect;    // the indirect multiplier + 1, when the multiplier is above 0
  GameActionOptional sniper_shot; // flag only
  GameActionOptional high_speed;  // flag only
};

class GameActionConsumingBalls : public GameActionData {
public:
  explicit GameActionConsumingBalls(std::vector<boost::shared_ptr<Ball>> balls);
  std::vector<boost::shared_ptr<Ball>> balls;
};

class GameActionCatchBonus : public GameActionData {
public:
  GameActionCatchBonus(float x, float y, std::string name);
  float x, y;
  std::string name; // display text of the bonus
};

class GameActionSequenceRollInComplete : public GameActionData {
public:
  explicit GameActionSequenceRollInComplete(Way* way);
  Way* way;
};

class GameActionLightning : public GameActionData {
public:
  GameActionLightning(float x, float y, bool intensive);
  float x, y;
  bool intensive;
};

class GameActionIntensify : public GameActionData {
public:
  GameActionIntensify(float x, float y);
  float x, y;
};

class GameActionExplosion : public GameActionData {
public:
  GameActionExplosion(float x, float y, bool intensive);
  float x, y;
  bool intensive;
};

class GameActionSequenceRoll : public GameActionData {
public:
  explicit GameActionSequenceRoll(float speed);
  float speed;
};

class GameActionLetterActivate : public GameActionData {
public:
  explicit GameActionLetterActivate(int index);
  int index; // position in the bonus word, from 0
};

class GameActionLevelCompleteEffect : public GameActionData {
public:
  GameActionLevelCompleteEffect(int layer, float x, float y, int final, int points);
  int layer;
  float x, y;
  int final;  // 1 for the last explosion of a way
  int points; // 0 unless final
};

class GameActionLevelCompleteEffectStart : public GameActionData {
public:
  explicit GameActionLevelCompleteEffectStart(float duration);
  float duration;
};

class GameActionHeadAndTailDestroing : public GameActionData {
public:
  GameActionHeadAndTailDestroing(float x1, float y1, float x2, float y2);
  float x1, y1; // head region
  float x2, y2; // tail region
};

class GameActionAimingHit : public GameActionData {
public:
  explicit GameActionAimingHit(int intensive);
  int intensive;
};

class GameActionTeleportation : public GameActionData {
public:
  explicit GameActionTeleportation(int portal);
  int portal;
};

class GameActionMedal : public GameActionData {
public:
  GameActionMedal(int kind, int grade, int count);
  int kind, grade;
  int count; // the value that reached the grade
};

class GameActionMedalsStats : public GameActionData {
public:
  explicit GameActionMedalsStats(int event);
  int event; // MedalsStatsEvent
};

// The table of codes: name and record class (null for the codes without one).
struct GameActionTypeInfo {
  GameActionType type;
  const char* name;
  const std::type_info* record;
};
// Null for a code outside 0..22.
const GameActionTypeInfo* game_action_type_info(int type);

// Builds the record from the arguments and the action around it.
template <class Record, class... Args>
boost::shared_ptr<GameAction> make_game_action(GameActionType type, Args&&... args) {
  return boost::shared_ptr<GameAction>(new GameAction(
      type, boost::shared_ptr<GameActionData>(new Record(static_cast<Args&&>(args)...))));
}
// An action without a record.
boost::shared_ptr<GameAction> make_game_action(GameActionType type);

} // namespace vorsk::zv::logic
