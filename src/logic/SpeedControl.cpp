/*
 * Builds nine speed rules in a fixed priority order and, for each non-empty chain on a main way,
 * lets the first rule whose applies() holds set that chain's max and acceleration through
 * set_limits. The rules read the game phase, the active bonuses, the way's settings and the
 * neighbouring chains. SmallSeqs also removes a chain's tail together with the rear neighbour's
 * head. Saving writes a single byte; loading reads it and rebuilds the rules around the new game,
 * because a rule holds nothing but the game pointer.
 */
#include "logic/SpeedControl.h"

#include <algorithm>
#include <cmath>

#include "logic/Ball.h"
#include "logic/Game.h"
#include "logic/GameAction.h"
#include "logic/GameBonuses.h"
#include "logic/GorvathRegion.h"
#include "logic/Sequence.h"
#include "logic/Tunables.h"
#include "logic/Way.h"
#include "vorsk/Stream.h"

namespace vorsk::zv::logic {

SpeedChanger::~SpeedChanger() = default;

namespace speed_changer {
namespace {

const WaySettings& settings(Game& game, Sequence& s) { return game.way_settings(s.way()); }

// Limits built from a max and an acceleration; set(s, 0, 0) gives a chain zero limits.
void set(Sequence& s, float max, float acceleration) {
  s.speed().set_limits(SpeedRecord(0, max, acceleration));
}

} // namespace

// True only for a non-empty chain without a tail whose rear neighbour is non-empty and whose
// front-most colour matches this chain's rear-most colour.
bool pulls_back(Game& game, Sequence& s) {
  if (s.tail() || s.empty()) return false;
  Sequence* rear = game.rear_neighbour(&s);
  return rear && !rear->empty() && Sequence::ends_match(*rear, s);
}

// Applies to every chain while the game is losing or completing.
bool RollIn::applies(Sequence&) { return game_->phase() == losing || game_->phase() == completing; }

void RollIn::apply(Sequence& s) {
  const SpeedRecord& roll_in = settings(*game_, s).speed_roll_in;
  // When completing, the chain holding the head gets the roll-in max with the acceleration
  // negated. When losing, the chain holding the tail gets the roll-in limits unchanged. Every
  // other chain gets zero limits.
  if (game_->phase() == completing) {
    if (s.head())
      set(s, roll_in.max, -roll_in.acceleration);
    else
      set(s, 0, 0);
  } else {
    if (s.tail())
      s.speed().set_limits(roll_in);
    else
      set(s, 0, 0);
  }
}

// The second condition keeps this rule selected after braking has begun, until the speed falls to
// the forward max, so lower rules do not take over mid-brake.
bool RollOut::applies(Sequence& s) {
  const WaySettings& w = settings(*game_, s);
  return s.speed().same_limits(w.speed_roll_out) ||
         (s.speed().acceleration == w.roll_out_braking && s.speed().speed > w.speed_forward.max);
}

void RollOut::apply(Sequence& s) {
  const WaySettings& w = settings(*game_, s);
  // While braking has the rule selected without roll-out limits, the record is left as it is.
  if (!s.speed().same_limits(w.speed_roll_out)) return;
  // Braking starts once the front ball is more than path_roll_out past the roll-in.
  if (s.way()->distance_past_roll_in(s.front_ball()->way_position()) > w.path_roll_out)
    s.speed().acceleration = w.roll_out_braking;
}

bool SameColorConnection::applies(Sequence& s) { return pulls_back(*game_, s); }

void SameColorConnection::apply(Sequence& s) {
  // A count of 0 is treated as 1, so the first link uses the base go-back values. Example: count 3
  // gives links 2 and max = go_back.max + 2 × increment.
  if (s.connection_count() == 0) s.set_connection_count(1);
  const float links = static_cast<float>(s.connection_count() - 1);
  const SpeedRecord& go_back = settings(*game_, s).speed_go_back;
  set(s, go_back.max + links * tunables::sequence_speed_max_go_back_increment.value(),
      go_back.acceleration + links * tunables::sequence_accel_go_back_increment.value());
}

// Applies to every chain while the bonus is active; only the chain with the head moves back.
bool BonusGoBack::applies(Sequence&) { return game_->bonuses().is_go_back_active(); }

void BonusGoBack::apply(Sequence& s) {
  if (s.head())
    s.speed().set_limits(settings(*game_, s).speed_bonus_go_back);
  else
    set(s, 0, 0);
}

bool BonusStop::applies(Sequence&) { return game_->bonuses().is_stop_active(); }

void BonusStop::apply(Sequence& s) { set(s, 0, 0); }

// Applies to the front chain of its way when it holds the tail and is no longer than the
// threshold. It keeps applying while the limits still equal the backward ones.
bool SmallSeqs::applies(Sequence& s) {
  const bool short_front = s.tail() &&
                           s.size() <= tunables::sequence_size_small_seq_for_speed_rules.value() &&
                           game_->front_sequence_on(s.way()) == &s;
  return short_front || s.speed().same_limits(settings(*game_, s).speed_backward);
}

void SmallSeqs::apply(Sequence& s) {
  Sequence* rear = s.tail() ? game_->rear_neighbour(&s) : nullptr;
  // A rear neighbour without a head has nothing to meet the tail.
  if (rear && rear->head()) {
    // Both regions are detached before removal, and the held handles keep their positions readable
    // for the action.
    const boost::shared_ptr<GorvathRegion> tail = s.take_tail();
    const boost::shared_ptr<GorvathRegion> head = rear->take_head();
    game_->remove_obj(tail);
    game_->remove_obj(head);
    game_->emit(make_game_action<GameActionHeadAndTailDestroing>(
        GameActionType::head_and_tail_destroing, head->position().x, head->position().y,
        tail->position().x, tail->position().y));
    game_->on_head_and_tail_destroyed();
  }
  s.speed().set_limits(settings(*game_, s).speed_backward);
}

bool BonusSlowing::applies(Sequence& s) { return s.tail() && game_->bonuses().is_slowing_active(); }

void BonusSlowing::apply(Sequence& s) {
  s.speed().set_limits(settings(*game_, s).speed_bonus_slowing);
}

bool UsualMovement::applies(Sequence& s) { return bool(s.tail()); }

void UsualMovement::apply(Sequence& s) {
  const SpeedRecord& forward = settings(*game_, s).speed_forward;
  float max = forward.max;
  const float d = s.way()->distance_to_finish(s.front_ball()->way_position());
  // Near the finish, max = min(forward.max, min + k·√d), with d clamped at 0. Example: min 10, k
  // 5, d 16 gives 10 + 5·4 = 30.
  if (d < tunables::sequence_slowing_at_end_path_to_finish.value()) {
    const float limit = tunables::sequence_slowing_at_end_speed_min.value() +
                        tunables::sequence_slowing_at_end_k.value() * std::sqrt(std::max(d, 0.0f));
    max = std::min(forward.max, limit);
  }
  set(s, max, forward.acceleration);
}

// The catch-all: any chain that reaches this rule gets zero limits.
bool Idle::applies(Sequence&) { return true; }

void Idle::apply(Sequence& s) { set(s, 0, 0); }

} // namespace speed_changer

namespace {

using RuleMaker = boost::shared_ptr<SpeedChanger> (*)(Game*);

template <class Rule>
boost::shared_ptr<SpeedChanger> make_rule(Game* game) {
  return boost::shared_ptr<SpeedChanger>(new Rule(game));
}

// The order is the priority.
const RuleMaker rule_table[] = {
    make_rule<speed_changer::RollIn>,
    make_rule<speed_changer::RollOut>,
    make_rule<speed_changer::SameColorConnection>,
    make_rule<speed_changer::BonusGoBack>,
    make_rule<speed_changer::BonusStop>,
    make_rule<speed_changer::SmallSeqs>,
    make_rule<speed_changer::BonusSlowing>,
    make_rule<speed_changer::UsualMovement>,
    make_rule<speed_changer::Idle>,
};

} // namespace

SpeedControl::SpeedControl(Game& game) : game_(&game) { build(); }

void SpeedControl::build() {
  // Cleared first so that rebuilding on load does not append a second set.
  rules_.clear();
  for (RuleMaker make : rule_table) rules_.push_back(make(game_));
}

SpeedChanger* SpeedControl::rule_for(Sequence& s) {
  // Chains off the main ways, and empty chains, keep their record untouched.
  if (!game_->is_main_way(s.way()) || s.empty()) return nullptr;
  for (const boost::shared_ptr<SpeedChanger>& rule : rules_)
    if (rule->applies(s)) return rule.get();
  return nullptr;
}

void SpeedControl::apply(Sequence& s) {
  if (SpeedChanger* rule = rule_for(s)) rule->apply(s);
}

void SpeedControl::save(io::OStream& out) const { out.write_byte(std::uint8_t(0)); }

void SpeedControl::load(io::IStream& in, Game& game) {
  std::uint8_t version = 0;
  io::read_byte(in, version);
  game_ = &game;
  build();
}

} // namespace vorsk::zv::logic
