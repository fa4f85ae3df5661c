#pragma once
// A field for shots: one main way running along +x at y = 300 (x 0..800,
// roll-in at 100, finish at 700), the contour along the top at y = 20, and
// the platform on its rail (0..800) at y = 560. Chains stand still unless a
// test gives them speed. The platform never loads from the store by itself:
// tests put the ball on it.
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "GameFixture.h"
#include "logic/Ball.h"
#include "logic/BallFree.h"
#include "logic/BallKind.h"
#include "logic/Platform.h"

namespace logic_test {

constexpr float way_y = 300;
constexpr float rim_y = 20;
constexpr float platform_y = 560;

inline boost::shared_ptr<logic::Way> horizontal_way(float y, bool hittable, bool with_marks) {
  return way_across(y, 0, hittable,
                    with_marks ? std::optional<WayMarks>(WayMarks{100, 700, 700}) : std::nullopt);
}

// Still chains whose forward limit is high enough that no removal counts as
// a high-speed one.
inline logic::WaySettings shot_settings() {
  logic::WaySettings w = still_settings();
  w.speed_forward = logic::SpeedRecord(0, 1000, 0);
  return w;
}

class ShotFixture : public GameFixture {
protected:
  void start_field(logic::WaySettings settings = shot_settings(),
                   logic::SpeedRecord rim_speed = {}) {
    ways = {horizontal_way(way_y, true, true)};
    rim = horizontal_way(rim_y, true, false);
    field_settings = settings;
    field_rim_speed = rim_speed;
    TestCreator creator;
    creator.build = [&](logic::GameBuilder& b) {
      wire_field(b);
      b.set_mission(boost::shared_ptr<logic::Mission>(new logic::Mission(1000)));
      b.add_way(ways[0]);
      b.set_contour(rim);
      game->platform()->set_position(platform_y, 0, 800);
    };
    game->start(creator);
    recorder.clear();
  }

  // The save read into the target through a creator wired as the field's.
  void restore_field(logic::Game& target, const std::string& save) {
    TestCreator creator;
    creator.build = [&](logic::GameBuilder& b) {
      wire_field(b);
      MemoryIn in(save);
      b.game->load(in.stream());
      b.restored = true;
    };
    target.start(creator);
  }

  // What a restore needs too: callbacks, rules, colours, settings, rim speed.
  void wire_field(logic::GameBuilder& b) {
    wire(b);
    logic::SubLevelRules rules;
    rules.num_conis_for_life = 3;
    // Room in the store, so that its upkeep leaves a test's rim balls alone.
    rules.storage = 5;
    // Far away, so that no drop disturbs a scenario.
    rules.num_balls_for_bonus_min = rules.num_balls_for_bonus_max = 1e6f;
    rules.num_balls_for_coin_min = rules.num_balls_for_coin_max = 1e6f;
    rules.field_width = 800;
    rules.field_height = 600;
    rules.time_block_shoot = block_shoot;
    b.set_rules(rules);
    b.set_colors(
        {logic::Color::red, logic::Color::green, logic::Color::blue, logic::Color::yellow});
    b.set_way_settings(0, field_settings);
    b.set_contour_speed(field_rim_speed);
  }

  // A chain of the colours, rear to front, whose front ball stands at x.
  logic::Sequence* line(const std::vector<int>& colours, float front_x) {
    return chain_on(way(0), colours, front_x, way_y);
  }

  logic::Sequence* chain_on(logic::Way* w, const std::vector<int>& colours, float front_x, float y,
                            logic::SpeedRecord speed = {}) {
    boost::shared_ptr<logic::Sequence> s(new logic::Sequence(game.get(), w, speed));
    std::vector<int> front_first(colours.rbegin(), colours.rend());
    std::size_t k = 0;
    s->add_balls(
        static_cast<int>(colours.size()), 1, logic::WayPosition(front_x < 400 ? 0 : 1, front_x, y),
        -1, [&] { return static_cast<logic::Color>(front_first[k++]); }, false);
    game->add_sequence(s);
    return s.get();
  }

  // A plain ball of the colour onto the platform.
  void load(int colour) {
    boost::shared_ptr<logic::Ball> b(new logic::Ball(
        Point(0, 0), 3000, logic::BallType(static_cast<int>(logic::BallKind::plain), colour)));
    game->add_obj(b);
    game->platform()->set_ball(b);
  }

  // Fires a plain ball of the colour from x; the ball it fired.
  boost::shared_ptr<logic::Ball> shoot(int colour, float x) {
    game->move_platform(x);
    load(colour);
    const boost::shared_ptr<logic::Ball> b = game->platform()->loaded();
    game->fire();
    return b;
  }

  // The points actions, i.e. the scoring removals.
  std::size_t scorings() const { return recorder.count(logic::GameActionType::points); }

  bool on_rim(const logic::Ball& b) const {
    return b.sequence() && b.sequence()->way() == rim.get();
  }

  std::size_t live_shots() const {
    std::size_t n = 0;
    for (const auto& s : game->shots())
      if (!game->is_dropped(s.get())) ++n;
    return n;
  }

  std::vector<logic::Sequence*> rim_chains() const {
    std::vector<logic::Sequence*> out;
    for (const auto& s : game->sequences())
      if (s->way() == rim.get() && !game->is_dropped(s.get())) out.push_back(s.get());
    return out;
  }

  // The codes of the recorded actions among the given ones, in order.
  std::vector<int> actions_among(std::initializer_list<logic::GameActionType> types) const {
    std::vector<int> out;
    for (int t : recorder.action_types())
      for (logic::GameActionType k : types)
        if (t == static_cast<int>(k)) out.push_back(t);
    return out;
  }

  boost::shared_ptr<logic::Way> rim;
  float block_shoot = 1e6f;
  logic::WaySettings field_settings;
  logic::SpeedRecord field_rim_speed;
};

} // namespace logic_test
