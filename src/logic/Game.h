#pragma once
// One running game of one sub-level: owns every logic object, keeps lives,
// coins and points, and is the only door between the logic and the screen
// (five callbacks and the game actions).
#include <cstdint>
#include <list>
#include <set>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "logic/Color.h"
#include "logic/GameAction.h"
#include "logic/RandomCounter.h"
#include "logic/Sequence.h"
#include "logic/SpeedRecord.h"
#include "logic/WaySettings.h"
#include "vorsk/math/Point2.h"

namespace vorsk::zv::logic {

class Ball;
class BallFree;
class GameBonuses;
class GameBuilder;
class GameCreator;
class GorvathRegion;
class LiftSystem;
class MedalsStats;
class Mission;
class Obj;
class Platform;
class Sequence;
class SpeedControl;
class Way;

enum GamePhase : std::int32_t {
  playing = 0,
  losing = 1,     // a ball reached a finish; the chains roll into it
  completing = 2, // the mission reached 100; the chains roll back
};

struct SubLevelRules {
  std::int32_t storage = 0;
  float num_balls_for_bonus_min = 0;
  float num_balls_for_bonus_max = 0;
  float num_balls_for_coin_min = 0;
  float num_balls_for_coin_max = 0;
  std::int32_t num_conis_for_life = 0;
  float time_block_shoot = 0;
  float field_width = 0;
  float field_height = 0;
};

struct GameStats {
  std::int32_t lives = 0;
  std::int32_t coins = 0;
  std::int32_t points = 0;
  std::vector<char> letters; // the lit letters of the bonus words, in word order
};

// How a group of balls left play.
struct ConsumeInfo {
  std::vector<boost::shared_ptr<Ball>>* balls = nullptr; // rear to front
  bool advance_mission = false;
  bool by_player = false;
  bool award_points = false;
  bool gorvath_destroyed = false;
  bool from_shot = false;
  std::int32_t tails_ahead = 0;
  Way* way = nullptr;
  std::int32_t indirect = 0;
  bool sniper_shot = false;
  bool high_speed = false;
};

using SequenceList = std::list<boost::shared_ptr<Sequence>>;
using ShotList = std::list<boost::shared_ptr<BallFree>>;
using ObjCallback = boost::function<void(boost::weak_ptr<Obj>)>;
using ObjChangedCallback = boost::function<void(Obj*)>;
using AimPointCallback = boost::function<math::Point2<float>()>;

class Game {
public:
  using Point = math::Point2<float>;

  Game();
  // Empties the callbacks first, then releases shots and chains while every
  // member they call back into is still alive.
  virtual ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // --- Lifecycle ----------------------------------------------------------
  // Builds the sub-level through the creator, then seeds the generator with
  // the game's seed before anything is drawn (also after a restore).
  void start(GameCreator& creator);
  // The seed of the next start; it stays until set again. 1 until set: a game
  // whose creator passes none plays the same every time.
  void set_seed(std::uint32_t seed);
  void clear();
  void restart();
  void pause();
  void resume();
  bool is_paused() const;
  void update(float dt);
  // The running game into an object stream and back (GameSave.cpp). Loading
  // first takes down what the game holds, keeping the wiring the builder
  // gave it, then relinks and announces everything it read.
  void save(io::OStream& out) const;
  void load(io::IStream& in);
  void lose_life();
  void add_coin();
  void add_life();

  bool running() const;
  std::int32_t phase() const;
  void set_phase(std::int32_t phase);
  float time() const;
  std::int32_t lives() const;
  std::int32_t coins() const;
  std::int32_t points() const;
  void add_points(std::int32_t points);
  const std::vector<float>& next_spawn_time() const;
  float life_lost_time() const;
  RandomCounter& bonus_counter();
  RandomCounter& coin_counter();
  SpeedControl& speed_control();
  const boost::shared_ptr<MedalsStats>& medals_stats() const;
  const SubLevelRules& rules() const;
  const SpeedRecord& contour_speed() const;
  const boost::shared_ptr<Platform>& platform() const;

  // --- Mission ------------------------------------------------------------
  const boost::shared_ptr<Mission>& mission() const;
  float mission_progress() const;
  void add_mission_progress(float x);
  void set_mission(const boost::shared_ptr<Mission>& mission);

  // --- Builder operations -------------------------------------------------
  void set_rules(const SubLevelRules& rules);
  void set_contour_speed(const SpeedRecord& speed);
  void set_way_settings(unsigned index, const WaySettings& settings);
  void add_way(const boost::shared_ptr<Way>& way);
  void set_contour(const boost::shared_ptr<Way>& contour);
  void set_stats(const GameStats& stats);
  boost::shared_ptr<GameStats> get_stats() const;
  void set_obj_added_callback(const ObjCallback& f);
  void set_obj_changed_callback(const ObjChangedCallback& f);
  void set_obj_removed_callback(const ObjCallback& f);
  void set_game_action_callback(const GameActionCallback& f);
  void set_aim_point_callback(const AimPointCallback& f);

  // --- Announcements ------------------------------------------------------
  void add_obj(boost::weak_ptr<Obj> o);
  void remove_obj(boost::weak_ptr<Obj> o);
  // These three call their callback even when it is empty
  // (boost::bad_function_call): a running game is always wired.
  void obj_changed(Obj* o);
  void emit(const boost::shared_ptr<GameAction>& action);
  Point aim_point();

  // --- Chains and shots ---------------------------------------------------
  const SequenceList& sequences() const;
  const ShotList& shots() const;
  void add_sequence(const boost::shared_ptr<Sequence>& s);
  void drop_sequence(Sequence* s);
  void add_shot(const boost::shared_ptr<BallFree>& b);
  void drop_shot(BallFree* b);
  bool is_dropped(const Sequence* s) const;
  bool is_dropped(const BallFree* b) const;
  Sequence* rear_sequence_on(const Way* way) const;
  Sequence* front_sequence_on(const Way* way) const;
  Sequence* rear_neighbour(const Sequence* s) const;
  Sequence* front_neighbour(const Sequence* s) const;
  int tails_ahead(const Sequence* s) const;
  bool is_before(const Sequence* a, const Sequence* b) const;
  bool balls_close_across_gap(const Ball& a, const Ball& b) const;
  boost::shared_ptr<Sequence> sequence_handle(const Sequence* s) const;
  boost::shared_ptr<BallFree> shot_handle(const BallFree* b) const;
  boost::shared_ptr<Way> way_handle(const Way* w) const;
  bool is_main_way(const Way* w) const;
  const std::vector<boost::shared_ptr<Way>>& ways() const;
  const boost::shared_ptr<Way>& contour() const;
  const boost::shared_ptr<Way>& lift_way() const;
  const boost::shared_ptr<Way>& start_feed_way() const;
  const boost::shared_ptr<Way>& end_feed_way() const;
  const WaySettings& way_settings(const Way* w) const;
  void forget_region(GorvathRegion* region);

  // A new chain of count balls on the way, at its roll-in position or 3r
  // behind the rear-most chain when that one is still near it.
  Sequence* spawn_sequence(Way* way, int count, int max_run, const ColorSource& colour_source);

  // --- Bonuses and lift ---------------------------------------------------
  GameBonuses& bonuses();
  const GameBonuses& bonuses() const;
  LiftSystem& lift_system();

  // --- Ball storage (GameStorage.cpp) -------------------------------------
  void fill_storage();
  // The chain on a main way whose front-most ball is nearest its finish.
  Sequence* leading_sequence() const;
  Sequence* move_storage_ball(Ball& b, Way* w, int side);
  void receive_lift_ball(const boost::shared_ptr<Ball>& b);
  // Once per frame: keeps the store at its size, orders missing colours from
  // the lift, feeds and balances the two sides.
  void update_storage();
  // Called wherever chains gain, lose or recolour balls, or chains and ways
  // come and go: the per-colour field flags are rescanned only after one.
  void note_chains_changed();
  // Whether the next frame reuses the kept flags, and whether they equal a
  // fresh scan (checked by the tests).
  bool field_colours_kept() const;
  bool field_colours_current() const;

  // --- Consumption and medals ---------------------------------------------
  void consume_balls(const ConsumeInfo& info);
  void on_head_and_tail_destroyed();
  // A shot in flight removed by a bomb or a lightning: the removal effect only.
  void consume_shot_ball(const boost::shared_ptr<Ball>& b);
  // A shot knocked the creature of this head and tail; counted while both live.
  void knock_gorvath(const boost::weak_ptr<GorvathRegion>& head,
                     const boost::weak_ptr<GorvathRegion>& tail, Color colour);

  // --- Input (GameInput.cpp) ----------------------------------------------
  void move_platform(float x);
  void fire();
  void change_ball();
  // The store ball nearest to the platform; null with an empty store.
  Ball* next_ball_for_platform();
  // Takes that ball into loaded, or swaps it with the loaded one.
  void load_platform_ball(boost::shared_ptr<Ball>& loaded);

  // --- Shots in flight (GameShots.cpp) ------------------------------------
  // Every shot not dropped, in list order; knock-outs made on the way move
  // in the same pass.
  void update_shots(float dt);
  // Offers every shot the chain balls it touches.
  void gather_contacts();

private:
  void run_spawner();
  void connect_chains();
  void completion_roll_back();
  void roll_in();
  void flush_removals();
  void release_content();
  void tear_down_for_load();
  // Takes the platform out of the game, its loaded ball with it.
  void remove_platform();
  // Forgets the ways, the rim and the store's ways.
  void forget_ways();

  struct Impl_;
  Impl_* impl_;
};

} // namespace vorsk::zv::logic
