#pragma once
// A game over hand-built straight ways, started through the builder the way
// the play screen does it, with helpers to lay chains of given colours.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "LogicHarness.h"
#include "logic/Ball.h"
#include "logic/Game.h"
#include "logic/GameBuilder.h"
#include "logic/GorvathRegion.h"
#include "logic/Mission.h"
#include "logic/Sequence.h"
#include "logic/SpeedControl.h"
#include "logic/Way.h"
#include "logic/WayFile.h"

namespace logic_test {

// Along +y at x = 100 from y = 0 to y = length, in two segments; roll-in at
// y = 100, finish at y = finish, every segment hittable on layer 0.
inline boost::shared_ptr<logic::Way> straight_main_way(float length = 1000, float finish = 900,
                                                       float x = 100) {
  std::vector<logic::WayPoint> points(3);
  const float ys[3] = {0, length / 2, length};
  for (int i = 0; i < 3; ++i) {
    points[i].x = x;
    points[i].y = ys[i];
    points[i].layer = 0;
    points[i].hittable = true;
  }
  const auto at = [&](float y) { return logic::WayPosition(y < length / 2 ? 0 : 1, x, y); };
  return boost::shared_ptr<logic::Way>(
      new logic::Way(logic::WayFile(points, at(100), at(finish), at(finish))));
}

// Where a test way's marks stand, as x positions along it.
struct WayMarks {
  float roll_in, finish, effect;
};

// Along +x at height y across the 800-wide field (x 0, 400, 800: two
// segments), every segment on one layer; without marks when none are given.
inline boost::shared_ptr<logic::Way> way_across(float y, std::int32_t layer, bool hittable,
                                                std::optional<WayMarks> marks) {
  std::vector<logic::WayPoint> points(3);
  const float xs[3] = {0, 400, 800};
  for (int i = 0; i < 3; ++i) {
    points[i].x = xs[i];
    points[i].y = y;
    points[i].layer = layer;
    points[i].hittable = hittable;
  }
  if (!marks)
    return boost::shared_ptr<logic::Way>(new logic::Way(logic::WayFile(points, {}, {}, {})));
  const auto at = [&](float x) { return logic::WayPosition(x < 400 ? 0 : 1, x, y); };
  return boost::shared_ptr<logic::Way>(new logic::Way(
      logic::WayFile(points, at(marks->roll_in), at(marks->finish), at(marks->effect))));
}

// Still chains: every speed record zero, no chains spawned.
inline logic::WaySettings still_settings() {
  logic::WaySettings w;
  w.sequences_size = 0;
  w.sequences_uniformity = 1;
  w.sequences_dtime = 1000;
  w.path_for_next_sequence = 10000;
  return w;
}

// Chains that roll out fast, brake to the forward speed and pull back hard.
inline logic::WaySettings rolling_settings() {
  logic::WaySettings w = still_settings();
  w.sequences_size = 6;
  w.sequences_uniformity = 2;
  w.path_roll_out = 50;
  w.speed_roll_out = logic::SpeedRecord(200, 200, 0);
  w.roll_out_braking = -400;
  w.speed_forward = logic::SpeedRecord(0, 40, 300);
  w.speed_roll_in = logic::SpeedRecord(0, 300, 600);
  w.speed_backward = logic::SpeedRecord(0, 60, -300);
  w.speed_go_back = logic::SpeedRecord(0, 300, -900);
  w.speed_bonus_slowing = logic::SpeedRecord(0, 10, 300);
  w.speed_bonus_go_back = logic::SpeedRecord(0, 80, -300);
  w.speed_gorvath_region = logic::SpeedRecord(0, 100, 300);
  return w;
}

class TestCreator : public logic::GameCreator {
public:
  std::function<void(logic::GameBuilder&)> build;
  void create(logic::GameBuilder& builder) override { build(builder); }
};

class GameFixture : public LogicHarness {
protected:
  void SetUp() override {
    LogicHarness::SetUp();
    game.reset(new logic::Game);
  }
  void TearDown() override {
    game.reset();
    LogicHarness::TearDown();
  }

  // Starts a game over the given ways, each with its settings, through the
  // builder in the play screen's order.
  void start(std::vector<logic::WaySettings> settings, int mission_balls = 1000,
             std::vector<boost::shared_ptr<logic::Way>> ways = {}) {
    if (ways.empty())
      for (std::size_t i = 0; i < settings.size(); ++i)
        ways.push_back(straight_main_way(1000, 900, 100 + 200 * i));
    this->ways = ways;
    TestCreator creator;
    creator.build = [&](logic::GameBuilder& b) {
      wire(b);
      logic::SubLevelRules rules;
      rules.num_conis_for_life = 3;
      b.set_rules(rules);
      b.set_colors(
          {logic::Color::red, logic::Color::green, logic::Color::blue, logic::Color::yellow});
      for (std::size_t i = 0; i < settings.size(); ++i)
        b.set_way_settings(static_cast<unsigned>(i), settings[i]);
      b.set_mission(boost::shared_ptr<logic::Mission>(new logic::Mission(mission_balls)));
      for (const auto& w : ways) b.add_way(w);
      if (creator_seed) b.set_seed(*creator_seed);
    };
    game->start(creator);
  }

  logic::Way* way(std::size_t i = 0) const { return ways[i].get(); }

  // A chain of the colours, given rear to front, whose front ball stands at y
  // on the way.
  logic::Sequence* chain(const std::vector<int>& colours, float front_y,
                         logic::SpeedRecord speed = {}, std::size_t way_index = 0) {
    logic::Way* w = way(way_index);
    boost::shared_ptr<logic::Sequence> s(new logic::Sequence(game.get(), w, speed));
    std::vector<int> front_first(colours.rbegin(), colours.rend());
    std::size_t k = 0;
    const float x = w->points()[0].x;
    s->add_balls(
        static_cast<int>(colours.size()), 1,
        logic::WayPosition(front_y < w->points()[1].y ? 0 : 1, x, front_y), -1,
        [&] { return static_cast<logic::Color>(front_first[k++]); }, false);
    game->add_sequence(s);
    return s.get();
  }

  static std::vector<int> colours_of(const logic::Sequence& s) {
    std::vector<int> out;
    for (const auto& b : s.balls()) out.push_back(b->color());
    return out;
  }

  // Live chains on the way, rear first.
  std::vector<logic::Sequence*> chains_on(std::size_t way_index = 0) const {
    std::vector<logic::Sequence*> out;
    for (const auto& s : game->sequences())
      if (s->way() == way(way_index) && !game->is_dropped(s.get())) out.push_back(s.get());
    return out;
  }

  std::unique_ptr<logic::Game> game;
  std::vector<boost::shared_ptr<logic::Way>> ways;
  // The seed start's creator passes through the builder; none when empty.
  std::optional<std::uint32_t> creator_seed;
};

} // namespace logic_test
