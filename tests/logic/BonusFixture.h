#pragma once
// A field of 800 × 600 for bonuses, the lift and the ball store: one main way
// along +x at y = 300 (roll-in at x = 100, complete-effect position at x = 700,
// finish at x = 750), a U-shaped contour along the rim from (50, 500) up to the top
// and down to (750, 500), and the platform on its rail at y = 560. Chains
// stand still unless a test moves them.
#include <cstdint>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "GameFixture.h"
#include "logic/Ball.h"
#include "logic/FallingBonus.h"
#include "logic/GameBonuses.h"
#include "logic/LiftSystem.h"
#include "logic/Platform.h"

namespace logic_test {

constexpr float field_width = 800;
constexpr float field_height = 600;
constexpr float rail_y = 560;
constexpr float main_y = 300;

inline boost::shared_ptr<logic::Way> main_way_at(float y, float finish = 750, float effect = 700) {
  return way_across(y, 7, true, WayMarks{100, finish, effect});
}

inline boost::shared_ptr<logic::Way> rim_way() {
  std::vector<logic::WayPoint> points(4);
  const float xy[4][2] = {{50, 500}, {50, 50}, {750, 50}, {750, 500}};
  for (int i = 0; i < 4; ++i) {
    points[i].x = xy[i][0];
    points[i].y = xy[i][1];
    points[i].layer = 0;
    points[i].hittable = false;
  }
  return boost::shared_ptr<logic::Way>(new logic::Way(logic::WayFile(points, {}, {}, {})));
}

// The LCG's first result after srand(seed) is (seed × 214013 + 2531011) >> 16
// & 0x7FFF; this is the seed that makes it `value`.
inline unsigned seed_for_first_rand(unsigned value) {
  std::uint32_t inverse = 214013u; // Newton steps: each doubles the correct low bits
  for (int i = 0; i < 5; ++i) inverse *= 2u - 214013u * inverse;
  const std::uint32_t state = static_cast<std::uint32_t>(value) << 16;
  return (state - 2531011u) * inverse;
}

class BonusFixture : public GameFixture {
protected:
  struct Options {
    int storage = 0;
    bool contour = false;
    logic::SpeedRecord contour_speed{0, 100, 200};
    int ways = 1;
    int chain_size = 0;    // balls of the chain each main way gets at the start
    float block_shoot = 0; // the platform loads nothing before this time
  };

  void start_field(const Options& o) {
    ways.clear();
    for (int i = 0; i < o.ways; ++i)
      ways.push_back(main_way_at(main_y + 100 * static_cast<float>(i)));
    TestCreator creator;
    creator.build = [&](logic::GameBuilder& b) {
      wire(b);
      logic::SubLevelRules rules;
      rules.storage = o.storage;
      rules.num_conis_for_life = 3;
      rules.num_balls_for_bonus_min = rules.num_balls_for_bonus_max = 1e6f;
      rules.num_balls_for_coin_min = rules.num_balls_for_coin_max = 1e6f;
      rules.field_width = field_width;
      rules.field_height = field_height;
      rules.time_block_shoot = o.block_shoot;
      b.set_rules(rules);
      b.set_colors(
          {logic::Color::red, logic::Color::green, logic::Color::blue, logic::Color::yellow});
      logic::WaySettings settings = still_settings();
      settings.sequences_size = o.chain_size;
      for (int i = 0; i < o.ways; ++i) b.set_way_settings(static_cast<unsigned>(i), settings);
      b.set_contour_speed(o.contour_speed);
      b.set_mission(boost::shared_ptr<logic::Mission>(new logic::Mission(1000)));
      for (const auto& w : ways) b.add_way(w);
      if (o.contour) b.set_contour(rim_way());
      game->platform()->set_position(rail_y, 0, field_width);
    };
    game->start(creator);
    recorder.clear();
  }

  void start_field() { start_field(Options()); }

  // A chain of the colours, rear to front, whose front ball stands at x on way i.
  logic::Sequence* line(const std::vector<int>& colours, float front_x, std::size_t way_index = 0,
                        logic::SpeedRecord speed = {}) {
    logic::Way* w = way(way_index);
    const float y = w->points()[0].y;
    boost::shared_ptr<logic::Sequence> s(new logic::Sequence(game.get(), w, speed));
    std::vector<int> front_first(colours.rbegin(), colours.rend());
    std::size_t k = 0;
    s->add_balls(
        static_cast<int>(colours.size()), 1, logic::WayPosition(front_x < 400 ? 0 : 1, front_x, y),
        -1, [&] { return static_cast<logic::Color>(front_first[k++]); }, false);
    game->add_sequence(s);
    return s.get();
  }

  logic::GameBonuses& bonuses() { return game->bonuses(); }
  logic::Platform& platform() { return *game->platform(); }
};

} // namespace logic_test
