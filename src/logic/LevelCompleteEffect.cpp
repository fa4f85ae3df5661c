#include "logic/LevelCompleteEffect.h"

#include <cmath>

#include "logic/Ball.h"
#include "logic/Game.h"
#include "logic/GameAction.h"
#include "logic/GameBonuses.h"
#include "logic/Sequence.h"
#include "logic/Tunables.h"
#include "logic/Way.h"
#include "vorsk/Log.h"

namespace vorsk::zv::logic {

namespace {

LogChannel& effect_warning() {
  static LogChannel channel("Logic.Bonuses", log_flag_warning);
  return channel;
}

} // namespace

std::int32_t level_complete_points(float path_left, float points_for_path) {
  const float product = path_left * points_for_path;
  // Past the int range (a way without a finish mark) nothing sensible is owed.
  if (!(product >= 0) || !(product < 2.0e9f)) return 0;
  return (static_cast<std::int32_t>(product) + 1) / 50 * 50;
}

// Kept from the start of the frame: the manager updates before the chains move.
void GameBonuses::update_level_complete_effect() {
  const std::vector<boost::shared_ptr<Way>>& ways = game_->ways();
  if (effect_positions_.empty()) {
    if (lead_positions_.empty()) lead_positions_.resize(ways.size());
    for (std::size_t i = ways.size(); i-- > 0;) {
      if (i >= lead_positions_.size()) continue;
      const Sequence* front = game_->front_sequence_on(ways[i].get());
      if (front && front->front_ball())
        lead_positions_[i] = front->front_ball()->way_position();
      else
        lead_positions_[i] = ways[i]->roll_in_position();
    }
    return;
  }

  const float t = game_->time();
  if (t >= next_explosion_time_) {
    next_explosion_time_ = t + tunables::level_complete_effect_explosions_interval_time.value();
    const float step = tunables::level_complete_effect_explosions_interval_path.value();
    for (std::size_t i = ways.size(); i-- > 0;) {
      if (i >= effect_positions_.size() || i >= lead_positions_.size()) continue;
      const boost::shared_ptr<Way>& way = ways[i];
      if (finished_ways_.count(way)) continue;
      WayPosition& at = effect_positions_[i];
      const WayPosition& lead = lead_positions_[i];
      if (way->is_ahead(at, lead)) {
        game_->emit(make_game_action<GameActionLevelCompleteEffect>(
            GameActionType::level_complete_effect, way->layer_at(at.index), at.x, at.y, 0, 0));
        float back = -step;
        std::int32_t portal = -1;
        way->move_along(at, back, portal);
      } else {
        finished_ways_.insert(way);
        const float left = way->distance_to_finish(lead);
        const std::int32_t points =
            level_complete_points(left, tunables::level_complete_effect_points_for_path.value());
        if (!std::isfinite(left))
          effect_warning().entry()
              << "Way " << i << " has no finish; its path pays nothing" << std::endl;
        game_->add_points(points);
        game_->emit(make_game_action<GameActionLevelCompleteEffect>(
            GameActionType::level_complete_effect, way->layer_at(lead.index), lead.x, lead.y, 1,
            points));
      }
    }
  }
  if (finished_ways_.size() >= ways.size() && effect_end_time_ == infinity)
    effect_end_time_ = t + tunables::level_complete_effect_time_after_last_explosion.value();
}

// Acts once; the game calls it in every frame of its completing phase.
void GameBonuses::start_level_complete_effect() {
  if (!effect_positions_.empty()) return;
  const std::vector<boost::shared_ptr<Way>>& ways = game_->ways();
  if (ways.empty()) {
    // Nothing to walk: the effect is over at once rather than never.
    if (effect_end_time_ == infinity) {
      effect_warning().entry() << "Level complete without main ways" << std::endl;
      next_explosion_time_ = effect_end_time_ = game_->time();
      game_->emit(make_game_action<GameActionLevelCompleteEffectStart>(
          GameActionType::level_complete_effect_start, 0.0f));
    }
    return;
  }
  if (lead_positions_.size() != ways.size()) {
    lead_positions_.resize(ways.size());
    for (std::size_t i = 0; i < ways.size(); ++i) lead_positions_[i] = ways[i]->roll_in_position();
  }
  effect_positions_.resize(ways.size());
  const float speed = tunables::level_complete_effect_explosions_interval_path.value() /
                      tunables::level_complete_effect_explosions_interval_time.value();
  float duration = 0;
  for (std::size_t i = ways.size(); i-- > 0;) {
    effect_positions_[i] = ways[i]->complete_effect_position();
    const float d = ways[i]->distance_between(lead_positions_[i], effect_positions_[i]) / speed;
    if (d > duration) duration = d;
  }
  next_explosion_time_ = game_->time();
  game_->emit(make_game_action<GameActionLevelCompleteEffectStart>(
      GameActionType::level_complete_effect_start, duration));
}

bool GameBonuses::is_level_complete_effect_over() const {
  return game_->time() >= effect_end_time_;
}

} // namespace vorsk::zv::logic
