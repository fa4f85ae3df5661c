#pragma once
// The game's members, shared by the files that make up the Game: its
// lifecycle, the frame and the running-game save.
#include <cstdint>
#include <set>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "logic/Game.h"
#include "logic/GameBonuses.h"
#include "logic/LiftSystem.h"
#include "logic/MedalsStats.h"
#include "logic/RandomCounter.h"
#include "logic/SpeedControl.h"
#include "logic/SpeedRecord.h"
#include "logic/Tunables.h"
#include "logic/WaySettings.h"

namespace vorsk::zv::logic {

struct Game::Impl_ {
  explicit Impl_(Game& game) : bonuses(&game), speed_control(game), lift_system(&game) {}

  std::int32_t pause_count = 0;
  bool running = false;
  std::int32_t phase = playing;
  SequenceList sequences;
  std::set<const Sequence*> removed_sequences;
  boost::shared_ptr<Platform> platform;
  ShotList shots;
  std::set<const BallFree*> removed_shots;
  float time = 0;
  std::vector<float> next_spawn_time;
  float life_lost_time = infinity;
  bool life_lost_sent = false;
  std::int32_t lives = 0;
  std::int32_t coins = 0;
  std::int32_t points = 0;
  RandomCounter bonus_counter;
  RandomCounter coin_counter;
  GameBonuses bonuses;
  SpeedControl speed_control;
  boost::shared_ptr<Mission> mission;
  ObjCallback on_obj_added;
  ObjChangedCallback on_obj_changed;
  ObjCallback on_obj_removed;
  GameActionCallback on_game_action;
  AimPointCallback aim_point_provider;
  std::vector<boost::shared_ptr<Way>> ways;
  boost::shared_ptr<Way> contour, lift_way, start_feed_way, end_feed_way;
  LiftSystem lift_system;
  boost::shared_ptr<MedalsStats> medals_stats{new MedalsStats};
  SubLevelRules rules;
  SpeedRecord contour_speed;
  std::vector<WaySettings> way_settings;
  // What start seeds the generator with.
  std::uint32_t seed = 1;
  // Colours at the ways' fronts and on the main ways, kept between frames.
  std::uint64_t chain_changes = 1, field_scanned_at = 0;
  std::vector<bool> front_colours, field_colours;
};

} // namespace vorsk::zv::logic
