#pragma once
// A whole sub-level played headless: two main ways and the contour made by
// the way tool, built through the builder in the play screen's order (or
// restored from a save through the same wiring), a scripted player, a digest
// of everything a frame changes, and a check that no position went bad.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "LogicHarness.h"
#include "logic/Ball.h"
#include "logic/BallFree.h"
#include "logic/BonusWord.h"
#include "logic/FallingBonus.h"
#include "logic/Game.h"
#include "logic/GameBonuses.h"
#include "logic/GameBuilder.h"
#include "logic/GorvathRegion.h"
#include "logic/Lift.h"
#include "logic/LiftSystem.h"
#include "logic/LogicClasses.h"
#include "logic/Mission.h"
#include "logic/Platform.h"
#include "logic/Sequence.h"
#include "logic/Way.h"
#include "waytool/WayDescription.h"
#include "waytool/WayGeometry.h"

namespace logic_test {

// Two ways that wind down the field, and the rim round its top with the
// platform's rail under it.
inline const char* sub_level_description() {
  return R"(
way
  start 150 -30 90
  line 230
  arc 60 -180
  line 150
  arc 60 180
  line 330
  roll-in 60
  complete 500
  finish 840
end
way
  start 520 -30 90
  line 230
  arc 60 -180
  line 150
  arc 60 180
  line 330
  roll-in 60
  complete 500
  finish 840
end
contour
  start 20 590 270
  line 540
  arc 30 90
  line 700
  arc 30 90
  line 540
  rail 560 40 760
end
)";
}

inline logic::WaySettings sub_level_way_settings() {
  logic::WaySettings w;
  w.sequences_size = 14;
  w.sequences_uniformity = 3;
  w.sequences_dtime = 25;
  w.bonus_increment_for_seqs = 0.5f;
  w.path_roll_out = 120;
  w.path_for_next_sequence = 400;
  w.speed_roll_out = logic::SpeedRecord(160, 160, 0);
  w.roll_out_braking = -300;
  w.speed_forward = logic::SpeedRecord(0, 30, 200);
  w.speed_roll_in = logic::SpeedRecord(0, 300, 600);
  w.speed_backward = logic::SpeedRecord(0, 60, -300);
  w.speed_go_back = logic::SpeedRecord(0, 300, -900);
  w.speed_bonus_slowing = logic::SpeedRecord(0, 10, 300);
  w.speed_bonus_go_back = logic::SpeedRecord(0, 80, -300);
  w.speed_gorvath_region = logic::SpeedRecord(0, 100, 300);
  return w;
}

// What the play screen's creator would read from the sub-level files.
struct SubLevelData {
  std::vector<boost::shared_ptr<logic::Way>> ways;
  boost::shared_ptr<logic::Way> contour;
  waytool::Rail rail;
  std::vector<logic::WaySettings> settings;
  logic::SubLevelRules rules;
  logic::SpeedRecord contour_speed = logic::SpeedRecord(0, 150, 300);
  std::vector<logic::Color> colors = {logic::Color::red, logic::Color::green, logic::Color::blue,
                                      logic::Color::yellow};
  std::vector<std::pair<logic::BonusKind, float>> weights;
  int mission_balls = 60;
  bool carry_stats = false;
  logic::GameStats stats;

  static SubLevelData make() {
    SubLevelData d;
    const waytool::Description text = waytool::parse_description(sub_level_description());
    for (std::size_t i = 0; i < text.ways.size(); ++i)
      d.ways.emplace_back(new logic::Way(waytool::build_way(text.ways[i], text.spacing, "way")));
    d.contour.reset(new logic::Way(waytool::build_way(*text.contour, text.spacing, "contour")));
    d.rail = *text.rail;
    d.settings.assign(d.ways.size(), sub_level_way_settings());
    d.rules.storage = 5;
    d.rules.num_balls_for_bonus_min = 4;
    d.rules.num_balls_for_bonus_max = 8;
    d.rules.num_balls_for_coin_min = 6;
    d.rules.num_balls_for_coin_max = 12;
    d.rules.num_conis_for_life = 3;
    d.rules.time_block_shoot = 0.3f;
    d.rules.field_width = 800;
    d.rules.field_height = 600;
    for (int k = 1; k <= 15; ++k) d.weights.emplace_back(static_cast<logic::BonusKind>(k), 1.0f);
    return d;
  }
};

// The play screen's creator: builds the sub-level, or, given a save,
// restores it from inside create.
class SubLevelCreator : public logic::GameCreator {
public:
  SubLevelCreator(const SubLevelData& data, ActionRecorder& recorder)
      : data_(data), recorder_(recorder) {}

  // Steps 1 to 4: all a restore needs before the save is read.
  void wire(logic::GameBuilder& b) const {
    recorder_.wire(b);
    b.set_rules(data_.rules);
    b.set_colors(data_.colors);
    for (std::size_t i = 0; i < data_.settings.size(); ++i)
      b.set_way_settings(static_cast<unsigned>(i), data_.settings[i]);
    b.set_contour_speed(data_.contour_speed);
  }

  void create(logic::GameBuilder& b) override {
    wire(b);
    if (save_) {
      MemoryIn in(*save_);
      b.game->load(in.stream());
      b.restored = true;
      return;
    }
    b.set_mission(boost::shared_ptr<logic::Mission>(new logic::Mission(data_.mission_balls)));
    b.place_platform(static_cast<float>(data_.rail.y), static_cast<float>(data_.rail.left),
                     static_cast<float>(data_.rail.right));
    b.set_bonus_weights(data_.weights);
    for (const auto& w : data_.ways) b.add_way(w);
    b.set_contour(data_.contour);
    if (data_.carry_stats) b.set_stats(data_.stats);
    if (seed_) b.set_seed(*seed_);
  }

  void restore_from(const std::string* save) { save_ = save; }
  void seed_with(std::uint32_t seed) { seed_ = seed; }

private:
  const SubLevelData& data_;
  ActionRecorder& recorder_;
  const std::string* save_ = nullptr;
  std::optional<std::uint32_t> seed_;
};

// A player who sweeps the rail, fires, and now and then swaps the ball.
inline void scripted_input(logic::Game& game, int frame) {
  const float x = 60 + static_cast<float>((frame * 7) % 680);
  game.move_platform(x);
  if (frame % 9 == 0) game.fire();
  if (frame % 61 == 30) game.change_ball();
}

inline void add_ball(Digest& d, const logic::Ball& b) {
  d.add(b)
      .add(b.kind())
      .add(b.color())
      .add(b.segment())
      .add(b.roll_direction())
      .add(b.correcting_heading());
}

// Everything a frame can change, in list order.
inline std::uint64_t game_digest(logic::Game& g) {
  Digest d;
  d.add(g.running()).add(g.phase()).add(g.time()).add(g.lives()).add(g.coins()).add(g.points());
  d.add(g.life_lost_time()).add(g.is_paused());
  for (float t : g.next_spawn_time()) d.add(t);
  d.add(g.bonus_counter()).add(g.coin_counter());
  if (g.mission()) d.add(g.mission()->progress()).add(g.mission()->state());
  for (const auto& s : g.sequences()) {
    std::int32_t way = -1;
    for (std::size_t i = 0; i < g.ways().size(); ++i)
      if (g.ways()[i].get() == s->way()) way = static_cast<std::int32_t>(i);
    d.add(way).add(s->speed().speed).add(s->speed().max).add(s->speed().acceleration);
    d.add(s->connection_count()).add(static_cast<std::uint32_t>(s->size()));
    for (const auto& b : s->balls()) add_ball(d, *b);
    for (const auto* r : {&s->head(), &s->tail()})
      if (*r) d.add(**r);
  }
  for (const auto& shot : g.shots()) {
    d.add(shot->speed.speed)
        .add(shot->direction)
        .add(shot->collides)
        .add(shot->inserting)
        .add(shot->riding);
    if (shot->ball) add_ball(d, *shot->ball);
  }
  if (const auto& p = g.platform()) {
    d.add(*p).add(p->next_fire_time());
    if (p->loaded()) add_ball(d, *p->loaded());
  }
  const logic::GameBonuses& bonuses = g.bonuses();
  d.add(bonuses.chain()).add(bonuses.combo()).add(bonuses.shot_scored());
  for (const auto& t : bonuses.timed()) d.add(static_cast<bool>(t));
  for (const auto& f : bonuses.falling()) d.add(*f).add(f->vx()).add(f->vy()).add(f->kind());
  for (const auto& w : bonuses.words())
    for (const auto& l : w->letters()) d.add(static_cast<std::int32_t>(l.first)).add(l.second);
  d.add(bonuses.next_explosion_time()).add(bonuses.effect_end_time());
  logic::LiftSystem& lift = g.lift_system();
  d.add(*lift.lift()).add(lift.lift()->state()).add(*lift.door()).add(lift.door()->state());
  d.add(lift.door()->closed_fraction()).add(lift.ball_count());
  return d.value();
}

inline bool finite(const logic::Obj& o) {
  return std::isfinite(o.position().x) && std::isfinite(o.position().y);
}

// The first object whose position is not a number or infinite; empty when all are sound.
inline std::string bad_position(logic::Game& g) {
  for (const auto& s : g.sequences())
    for (const auto& b : s->balls())
      if (!finite(*b)) return "chain ball";
  for (const auto& shot : g.shots())
    if (shot->ball && !finite(*shot->ball)) return "shot";
  if (g.platform() && !finite(*g.platform())) return "platform";
  for (const auto& f : g.bonuses().falling())
    if (!finite(*f)) return "falling bonus";
  return std::string();
}

class SubLevelFixture : public LogicHarness {
protected:
  void SetUp() override {
    LogicHarness::SetUp();
    logic::register_logic_classes();
    data = SubLevelData::make();
  }
  void TearDown() override {
    games.clear();
    LogicHarness::TearDown();
  }

  // A new game started on the data with the seed its creator passes.
  logic::Game& start_game(std::uint32_t seed_value = 7) {
    games.emplace_back(new logic::Game);
    SubLevelCreator creator(data, recorder);
    creator.seed_with(seed_value);
    games.back()->start(creator);
    return *games.back();
  }

  // A new game restored from the save through the creator's restore path.
  logic::Game& restore_game(const std::string& save) {
    games.emplace_back(new logic::Game);
    SubLevelCreator creator(data, recorder);
    creator.restore_from(&save);
    games.back()->start(creator);
    return *games.back();
  }

  // Loads into a game that is already running, wired again as the play
  // screen does before a load.
  void load_into(logic::Game& game, const std::string& save) {
    SubLevelCreator creator(data, recorder);
    logic::GameBuilder b(&game);
    creator.wire(b);
    MemoryIn in(save);
    game.load(in.stream());
  }

  static std::string save_of(const logic::Game& game) {
    MemoryOut out;
    game.save(out.stream());
    return out.bytes();
  }

  SubLevelData data;
  std::vector<std::unique_ptr<logic::Game>> games;
};

} // namespace logic_test
