// One frame of a running game (Game::update) with 100 to 800 balls on four
// ways, shots and falling bonuses in flight and the store busy; and saving
// plus loading the 400-ball game. Every few hundred frames the game is put
// back to its starting state (outside the timing), so each size is measured
// on the same kind of play.
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "logic/FallingBonus.h"
#include "logic/Game.h"
#include "logic/GameBonuses.h"
#include "logic/GameBuilder.h"
#include "logic/LogicClasses.h"
#include "logic/Mission.h"
#include "logic/Way.h"
#include "logic/WayFile.h"
#include "platform/crt.h"
#include "vorsk/SkinLookup.h"
#include "vorsk/Stream.h"
#include "vorsk/app/ConfigStore.h"

namespace {

using namespace vorsk::zv::logic;
using Point = vorsk::math::Point2<float>;

// The four ways share one set of way settings, and each platform position in the file is 100 + 200
// × (n % way_count), so the platform cycles over the ways' columns at x 100, 300, 500 and 700.
constexpr int way_count = 4;
// The same step goes to every update, both in the warm-up and in the timed loop, so all sizes
// advance the game by equal amounts.
constexpr float dt = 0.033f;

// Global state built once for the process: the config store is loaded and refreshed, and the skin
// lookup is pointed at this object's own skin, so the Setup must outlive every game that reads
// through it.
struct Setup {
  Setup() {
    vorsk::app::ConfigStore& store = vorsk::app::ConfigStore::instance();
    store.load_file("");
    store.refresh_values();
    skin.set_text("menu/bonus_word", "BONUS");
    vorsk::SkinLookup::set_instance(&skin);
    register_logic_classes();
  }
  vorsk::MemorySkin skin;
};

WayPoint point(float x, float y) {
  WayPoint p;
  p.x = x;
  p.y = y;
  p.layer = 0;
  p.hittable = true;
  return p;
}

// Straight down the field and far beyond it. The chain spawned at the
// roll-in reaches back into the field, where the shots fly.
boost::shared_ptr<Way> main_way(float x, float roll_in) {
  std::vector<WayPoint> points;
  // 81 points at a fixed x, from y = -100 down to 7900 in steps of 100.
  for (int i = 0; i <= 80; ++i) points.push_back(point(x, -100.0f + 100.0f * i));
  // The index is the segment the height falls in, for example y = 2800 gives (2800 + 100) / 100 =
  // 29.
  const auto at = [x](float y) { return WayPosition(static_cast<int>((y + 100) / 100), x, y); };
  return boost::shared_ptr<Way>(
      new Way(WayFile(points, at(roll_in), at(roll_in + 2000), at(roll_in + 2000))));
}

boost::shared_ptr<Way> contour() {
  // Four corners of the 800 × 600 field; the contour gets no roll-in or end positions.
  std::vector<WayPoint> points = {point(20, 590), point(20, 20), point(780, 20), point(780, 590)};
  return boost::shared_ptr<Way>(new Way(WayFile(points, std::nullopt, std::nullopt, std::nullopt)));
}

class Creator : public GameCreator {
public:
  explicit Creator(int balls) : balls_(balls) {}
  void create(GameBuilder& b) override {
    // Empty callbacks, so no observer work is added to the timed updates.
    b.set_obj_added_callback([](boost::weak_ptr<Obj>) {});
    b.set_obj_changed_callback([](Obj*) {});
    b.set_obj_removed_callback([](boost::weak_ptr<Obj>) {});
    b.set_game_action_callback([](boost::shared_ptr<GameAction>) {});
    b.set_aim_point_callback([] { return Point(400, 300); });
    SubLevelRules rules;
    rules.storage = 5;
    rules.num_balls_for_bonus_min = 3;
    rules.num_balls_for_bonus_max = 6;
    rules.num_balls_for_coin_min = 5;
    rules.num_balls_for_coin_max = 9;
    rules.num_conis_for_life = 3;
    rules.field_width = 800;
    rules.field_height = 600;
    b.set_rules(rules);
    b.set_colors({Color::red, Color::green, Color::blue, Color::yellow});
    WaySettings w;
    // The balls are split evenly across the ways, for example 400 balls gives sequences of 100 per
    // way.
    w.sequences_size = balls_ / way_count;
    w.sequences_uniformity = 3;
    w.sequences_dtime = 1e6f;
    w.path_for_next_sequence = 1e6f;
    w.path_roll_out = 10;
    w.speed_forward = SpeedRecord(0, 10, 100);
    w.speed_roll_out = SpeedRecord(10, 10, 0);
    w.speed_roll_in = SpeedRecord(0, 300, 600);
    w.speed_backward = SpeedRecord(0, 60, -300);
    w.speed_go_back = SpeedRecord(0, 300, -900);
    w.speed_bonus_slowing = SpeedRecord(0, 5, 100);
    w.speed_bonus_go_back = SpeedRecord(0, 80, -300);
    w.speed_gorvath_region = SpeedRecord(0, 100, 300);
    for (unsigned i = 0; i < way_count; ++i) b.set_way_settings(i, w);
    b.set_contour_speed(SpeedRecord(0, 150, 300));
    b.set_mission(boost::shared_ptr<Mission>(new Mission(100000)));
    b.place_platform(560, 40, 760);
    std::vector<std::pair<BonusKind, float>> weights;
    // Kinds 1 to 14, all with the same weight.
    for (int k = 1; k <= 14; ++k) weights.emplace_back(static_cast<BonusKind>(k), 1.0f);
    b.set_bonus_weights(weights);
    // The roll-in point moves 25 further per ball on a way, so longer chains still reach back into
    // the field. For 400 balls it is 300 + 25 × 100 = 2800, and the two later positions are at
    // 4800.
    const float roll_in = 300.0f + 25.0f * static_cast<float>(balls_ / way_count);
    for (int i = 0; i < way_count; ++i) b.add_way(main_way(100.0f + 200.0f * i, roll_in));
    b.set_contour(contour());
    b.set_seed(1);
  }

private:
  int balls_;
};

// A started game after a few seconds of play, with shots and bonuses flying.
std::unique_ptr<Game> make_game(int balls) {
  // Built on the first call only, before any game starts.
  static Setup setup;
  std::unique_ptr<Game> game(new Game);
  Creator creator(balls);
  game->start(creator);
  // 120 warm-up frames that fire on every frame while the platform moves from way to way.
  for (int f = 0; f < 120; ++f) {
    game->move_platform(100.0f + 200.0f * (f % way_count));
    game->fire();
    game->update(dt);
  }
  // Kinds 1 to 8, placed at x = 100 to 800 across the middle row y = 300.
  for (int k = 1; k <= 8; ++k)
    game->bonuses().spawn_kind(static_cast<BonusKind>(k), Point(100.0f * k, 300));
  return game;
}

std::string save_of(const Game& game) {
  std::stringbuf buffer(std::ios::out | std::ios::binary);
  vorsk::io::OStream out(&buffer);
  game.save(out);
  return buffer.str();
}

void load(Game& game, const std::string& bytes) {
  std::stringbuf buffer(bytes, std::ios::in | std::ios::binary);
  vorsk::io::IStream in(&buffer);
  game.load(in);
}

void BM_GameUpdate(benchmark::State& state) {
  const int balls = static_cast<int>(state.range(0));
  std::unique_ptr<Game> game = make_game(balls);
  // A snapshot of the warmed-up game, taken before timing starts, that the loop reloads every 300
  // frames.
  const std::string start = save_of(*game);
  int frame = 0;
  for (auto _ : state) {
    // One shot every 8 frames, aimed from the next way's column in turn.
    if (frame % 8 == 0) {
      game->move_platform(100.0f + 200.0f * ((frame / 8) % way_count));
      game->fire();
    }
    game->update(dt);
    if (++frame == 300) {
      state.PauseTiming();
      load(*game, start);
      // Reseeding after each reload starts the random draws of the next 300 frames from the same
      // seed.
      platform::crt::srand(1);
      frame = 0;
      state.ResumeTiming();
    }
  }
  // Ball counts feed the linear complexity fit declared below.
  state.SetComplexityN(balls);
}
BENCHMARK(BM_GameUpdate)->Arg(100)->Arg(200)->Arg(400)->Arg(800)->Complexity(benchmark::oN);

void BM_GameSaveAndLoad(benchmark::State& state) {
  std::unique_ptr<Game> game = make_game(400);
  // A second game of the same size receives each load, so the source game stays unchanged.
  std::unique_ptr<Game> copy = make_game(400);
  for (auto _ : state) {
    const std::string bytes = save_of(*game);
    load(*copy, bytes);
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(BM_GameSaveAndLoad);

} // namespace
