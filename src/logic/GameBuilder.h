#pragma once
// The one way level content enters a game: the play screen's creator gets a
// builder bound to the game and pushes ways, rules, settings, the mission and
// the callbacks into it.
#include <cstdint>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "logic/Color.h"
#include "logic/FallingBonus.h"
#include "logic/Game.h"
#include "logic/GameBonuses.h"
#include "logic/Platform.h"

namespace vorsk::zv::logic {

class GameBuilder;

class GameCreator {
public:
  virtual ~GameCreator();
  virtual void create(GameBuilder& builder) = 0;
};

class GameBuilder {
public:
  explicit GameBuilder(Game* game) : game(game) {}

  void set_obj_added_callback(const ObjCallback& f) { game->set_obj_added_callback(f); }
  void set_obj_changed_callback(const ObjChangedCallback& f) { game->set_obj_changed_callback(f); }
  void set_obj_removed_callback(const ObjCallback& f) { game->set_obj_removed_callback(f); }
  void set_game_action_callback(const GameActionCallback& f) { game->set_game_action_callback(f); }
  void set_aim_point_callback(const AimPointCallback& f) { game->set_aim_point_callback(f); }
  void set_rules(const SubLevelRules& rules) { game->set_rules(rules); }
  // Replaces the process-wide colours in play.
  void set_colors(const std::vector<Color>& colors) { colors_in_play() = colors; }
  void set_way_settings(unsigned index, const WaySettings& s) { game->set_way_settings(index, s); }
  void set_contour_speed(const SpeedRecord& speed) { game->set_contour_speed(speed); }
  void set_mission(const boost::shared_ptr<Mission>& mission) { game->set_mission(mission); }
  // The platform's height and the ends of its rail; it starts in the middle.
  void place_platform(float y, float left, float right) {
    if (game->platform()) game->platform()->set_position(y, left, right);
  }
  void set_bonus_weights(const std::vector<std::pair<BonusKind, float>>& weights) {
    game->bonuses().set_weights(weights);
  }
  void add_way(const boost::shared_ptr<Way>& way) { game->add_way(way); }
  void set_contour(const boost::shared_ptr<Way>& contour) { game->set_contour(contour); }
  void set_stats(const GameStats& stats) { game->set_stats(stats); }
  // The seed of the game's random draws: the play screen passes the clock,
  // a replay the seed it recorded.
  void set_seed(std::uint32_t seed) { game->set_seed(seed); }
  int coins() const { return game->coins(); }
  int points() const { return game->points(); }
  float game_time() const { return game->time(); }

  Game* game;
  bool restored = false;
};

} // namespace vorsk::zv::logic
