/*
 * Holds one match's state in a private Impl_ and runs its lifecycle: start builds the level
 * through a GameCreator, restart replays it with the same ways and rules, and clear returns
 * everything to empty. Chains and shots leave in two steps: drop_sequence and drop_shot only empty
 * them and add them to the removed sets, they stay in their lists, and each lookup skips them
 * through is_dropped. The chain list is kept so that, on each way, chains run from rear to front,
 * which the neighbour and rear/front lookups rely on. Objects reach the screen only through the
 * callbacks set here.
 */
#include "logic/Game.h"
#include "logic/Game_Impl_.h"

#include <algorithm>
#include <cmath>

#include "logic/Ball.h"
#include "logic/BallFree.h"
#include "logic/BallStorage.h"
#include "logic/GameBonuses.h"
#include "logic/GameBuilder.h"
#include "logic/GorvathRegion.h"
#include "logic/LiftSystem.h"
#include "logic/Medals.h"
#include "logic/MedalsStats.h"
#include "logic/Mission.h"
#include "logic/Platform.h"
#include "logic/Sequence.h"
#include "logic/SpeedControl.h"
#include "logic/Tunables.h"
#include "logic/Way.h"
#include "platform/crt.h"
#include "vorsk/Failure.h"
#include "vorsk/Log.h"
#include "vorsk/Profiler.h"

namespace vorsk::zv::logic {

namespace {

LogChannel& game_warning() {
  static LogChannel channel("Logic.Game", log_flag_warning);
  return channel;
}

} // namespace

GameCreator::~GameCreator() = default;


// Lives start from the tunable so a new game has them before start runs; clear sets them the same
// way again.
Game::Game() : impl_(new Impl_(*this)) { impl_->lives = tunables::game_num_lifes.value(); }

Game::~Game() {
  // Chains and shots call back into the game while they go: silence the
  // screen first and let them go while every other member still exists.
  impl_->on_obj_added.clear();
  impl_->on_obj_changed.clear();
  impl_->on_obj_removed.clear();
  impl_->on_game_action.clear();
  impl_->aim_point_provider.clear();
  release_content();
  // impl_ goes last, after release_content has emptied the lists it owns.
  delete impl_;
}

void Game::release_content() {
  note_chains_changed();
  {
    // Swapping into a local empties the member list before the shots are destroyed at the end of
    // the block, so any call back into the game while they go finds an empty list; the same holds
    // for the chains below.
    ShotList gone;
    gone.swap(impl_->shots);
  }
  {
    SequenceList gone;
    gone.swap(impl_->sequences);
  }
  // What went away may have dropped more on the way out.
  impl_->shots.clear();
  impl_->sequences.clear();
  impl_->removed_shots.clear();
  impl_->removed_sequences.clear();
}

// --- Lifecycle ------------------------------------------------------------------

void Game::start(GameCreator& creator) {
  // clear also empties the added, removed and game-action callbacks, so only ones set while the
  // creator runs, or later, are in force.
  clear();
  impl_->platform.reset(new Platform);
  GameBuilder builder(this);
  creator.create(builder);
  // Seeded after the creator ran, so a seed set while building is the one used; a restored game is
  // seeded too.
  platform::crt::srand(impl_->seed);
  // A restored game keeps what the builder loaded and skips the fresh setup below, including
  // setting running and announcing the platform.
  if (builder.restored) return;
  impl_->running = true;
  // One spawn time per main way, all due at time 0.
  impl_->next_spawn_time.assign(impl_->ways.size(), 0.0f);
  add_obj(impl_->platform);
  run_spawner();
  fill_storage();
  const SubLevelRules& r = impl_->rules;
  // redraw is called only after min and max come from this level's rules.
  impl_->bonus_counter.min = r.num_balls_for_bonus_min;
  impl_->bonus_counter.max = r.num_balls_for_bonus_max;
  impl_->bonus_counter.redraw();
  impl_->coin_counter.min = r.num_balls_for_coin_min;
  impl_->coin_counter.max = r.num_balls_for_coin_max;
  impl_->coin_counter.redraw();
  lift_system().add();
}

void Game::remove_platform() {
  Impl_& m = *impl_;
  if (!m.platform) return;
  // The platform lets go of its ball before it is announced as removed and detached.
  m.platform->drop_ball();
  remove_obj(m.platform);
  m.platform.reset();
}

void Game::forget_ways() {
  Impl_& m = *impl_;
  m.ways.clear();
  note_chains_changed();
  m.contour.reset();
  m.lift_way.reset();
  m.start_feed_way.reset();
  m.end_feed_way.reset();
}

void Game::clear() {
  note_chains_changed();
  Impl_& m = *impl_;
  m.medals_stats->reset();
  forget_ways();
  m.sequences.clear();
  m.removed_sequences.clear();
  m.way_settings.clear();
  // This runs before the callbacks are cleared below, so the screen still hears of the platform
  // going.
  remove_platform();
  m.shots.clear();
  m.removed_shots.clear();
  bonuses().clear();
  m.rules = SubLevelRules();
  m.points = m.coins = 0;
  m.lives = tunables::game_num_lifes.value();
  m.time = 0;
  m.next_spawn_time.clear();
  m.life_lost_time = infinity;
  m.mission.reset();
  m.bonus_counter = RandomCounter();
  m.coin_counter = RandomCounter();
  m.on_obj_added.clear();
  m.on_obj_removed.clear();
  m.on_game_action.clear();
  m.running = false;
  m.phase = playing;
  m.life_lost_sent = false;
  lift_system().reset();
}

// Unlike clear, this keeps the ways, rules, platform, mission, points, lives and coins. Only
// chains, shots, the clock, the counters' draws and mission progress start over, and then the
// spawner and storage refill as in start.
void Game::restart() {
  note_chains_changed();
  Impl_& m = *impl_;
  m.medals_stats->reset();
  if (m.platform) m.platform->drop_ball();
  m.sequences.clear();
  m.removed_sequences.clear();
  m.shots.clear();
  m.removed_shots.clear();
  bonuses().restart();
  m.time = 0;
  m.life_lost_time = infinity;
  m.bonus_counter.redraw();
  m.coin_counter.redraw();
  if (m.mission) m.mission->reset_progress();
  m.phase = playing;
  m.life_lost_sent = false;
  lift_system().reset();
  run_spawner();
  fill_storage();
  // Announced last, after the spawner and storage have run.
  emit(make_game_action(GameActionType::restart));
}

void Game::set_seed(std::uint32_t seed) { impl_->seed = seed; }

void Game::pause() { ++impl_->pause_count; }

// Never below 0, so that a stray resume cannot outweigh a later pause.
void Game::resume() {
  // Example: pause twice and resume three times gives counts 2, 1, 0, 0, so a single later pause
  // pauses again.
  if (impl_->pause_count > 0) --impl_->pause_count;
}

bool Game::is_paused() const { return impl_->pause_count > 0; }

void Game::lose_life() {
  impl_->lives -= 1;
  impl_->phase = losing;
  // game_over fires only when lives reach exactly 0, so a lose_life that goes below zero does not
  // repeat it.
  if (impl_->lives == 0) emit(make_game_action(GameActionType::game_over));
}

void Game::add_life() { impl_->lives += 1; }

void Game::add_coin() {
  impl_->coins += 1;
  // Rules without a coin count give no lives for coins.
  const std::int32_t n = impl_->rules.num_conis_for_life;
  // With n = 5, coins 5, 10 and 15 each add a life; the n > 0 test also keeps the modulo from
  // dividing by zero.
  if (n > 0 && impl_->coins % n == 0) impl_->lives += 1;
}

bool Game::running() const { return impl_->running; }
std::int32_t Game::phase() const { return impl_->phase; }
void Game::set_phase(std::int32_t phase) { impl_->phase = phase; }
float Game::time() const { return impl_->time; }
std::int32_t Game::lives() const { return impl_->lives; }
std::int32_t Game::coins() const { return impl_->coins; }
std::int32_t Game::points() const { return impl_->points; }
void Game::add_points(std::int32_t points) { impl_->points += points; }
const std::vector<float>& Game::next_spawn_time() const { return impl_->next_spawn_time; }
float Game::life_lost_time() const { return impl_->life_lost_time; }
RandomCounter& Game::bonus_counter() { return impl_->bonus_counter; }
RandomCounter& Game::coin_counter() { return impl_->coin_counter; }
SpeedControl& Game::speed_control() { return impl_->speed_control; }
const boost::shared_ptr<MedalsStats>& Game::medals_stats() const { return impl_->medals_stats; }
const SubLevelRules& Game::rules() const { return impl_->rules; }
const SpeedRecord& Game::contour_speed() const { return impl_->contour_speed; }
const boost::shared_ptr<Platform>& Game::platform() const { return impl_->platform; }
GameBonuses& Game::bonuses() { return impl_->bonuses; }
const GameBonuses& Game::bonuses() const { return impl_->bonuses; }
LiftSystem& Game::lift_system() { return impl_->lift_system; }


// --- Mission ----------------------------------------------------------------------

const boost::shared_ptr<Mission>& Game::mission() const { return impl_->mission; }

float Game::mission_progress() const { return impl_->mission ? impl_->mission->progress() : 0.0f; }

void Game::add_mission_progress(float x) {
  if (!impl_->mission)
    throw_logic_error(VORSK_HERE("vorsk::zv::logic::Game::add_mission_progress"), "No mission");
  impl_->mission->add_raw_progress(x);
}

void Game::set_mission(const boost::shared_ptr<Mission>& mission) {
  impl_->mission = mission;
  // A non-null mission is told its owner; a null one only empties the slot.
  if (mission) mission->set_owner(this);
}

// --- Builder operations --------------------------------------------------------------

void Game::set_rules(const SubLevelRules& rules) { impl_->rules = rules; }
void Game::set_contour_speed(const SpeedRecord& speed) { impl_->contour_speed = speed; }

void Game::set_way_settings(unsigned index, const WaySettings& settings) {
  // Grows to fit the index with default settings: index 3 on a list of 1 makes 4 entries, with 1
  // and 2 left at their defaults.
  if (impl_->way_settings.size() < index + 1u) impl_->way_settings.resize(index + 1u);
  impl_->way_settings[index] = settings;
}

void Game::add_way(const boost::shared_ptr<Way>& way) {
  impl_->ways.push_back(way);
  note_chains_changed();
  way->set_open();
  // A way without its own settings reads default ones rather than past the list.
  if (impl_->way_settings.size() < impl_->ways.size()) {
    game_warning().entry() << "Way " << impl_->ways.size() - 1 << " has no settings; using defaults"
                           << std::endl;
    impl_->way_settings.resize(impl_->ways.size());
  }
}

void Game::set_contour(const boost::shared_ptr<Way>& contour) {
  impl_->contour = contour;
  // Reads rules.storage and rules.field_height, so set_rules must come before set_contour; the
  // three derived ways replace any earlier ones.
  const StorageWays w =
      make_storage_ways(*contour, impl_->rules.storage, impl_->rules.field_height);
  impl_->start_feed_way = w.start_feed;
  impl_->end_feed_way = w.end_feed;
  impl_->lift_way = w.lift;
  // The lift system stands at the point where the lift way ends.
  lift_system().place(w.lift->end_position().point());
}

void Game::set_stats(const GameStats& stats) {
  impl_->lives = stats.lives;
  impl_->coins = stats.coins;
  impl_->points = stats.points;
  // Letters go to the bonuses one at a time, and get_stats reads them back from there as the lit
  // letters.
  for (char c : stats.letters) bonuses().offer_letter(c);
}

boost::shared_ptr<GameStats> Game::get_stats() const {
  boost::shared_ptr<GameStats> stats(new GameStats);
  stats->lives = impl_->lives;
  stats->coins = impl_->coins;
  stats->points = impl_->points;
  stats->letters = bonuses().lit_letters();
  return stats;
}

void Game::set_obj_added_callback(const ObjCallback& f) { impl_->on_obj_added = f; }
void Game::set_obj_changed_callback(const ObjChangedCallback& f) { impl_->on_obj_changed = f; }
void Game::set_obj_removed_callback(const ObjCallback& f) { impl_->on_obj_removed = f; }
void Game::set_game_action_callback(const GameActionCallback& f) { impl_->on_game_action = f; }
void Game::set_aim_point_callback(const AimPointCallback& f) { impl_->aim_point_provider = f; }

// --- Announcements ---------------------------------------------------------------------

void Game::add_obj(boost::weak_ptr<Obj> o) {
  if (impl_->on_obj_added) impl_->on_obj_added(o);
  // The screen hears of the object first, even when the weak pointer is already dead; it is
  // attached only if it still exists.
  if (boost::shared_ptr<Obj> alive = o.lock()) alive->attach(this);
}

void Game::remove_obj(boost::weak_ptr<Obj> o) {
  if (impl_->on_obj_removed) impl_->on_obj_removed(o);
  if (boost::shared_ptr<Obj> alive = o.lock()) alive->detach();
}

void Game::obj_changed(Obj* o) { impl_->on_obj_changed(o); }

void Game::emit(const boost::shared_ptr<GameAction>& action) {
  emit_game_action(impl_->on_game_action, action);
}

Game::Point Game::aim_point() { return impl_->aim_point_provider(); }

// --- Chains and shots ---------------------------------------------------------------------

const SequenceList& Game::sequences() const { return impl_->sequences; }
const ShotList& Game::shots() const { return impl_->shots; }

void Game::add_sequence(const boost::shared_ptr<Sequence>& s) {
  note_chains_changed();
  SequenceList& list = impl_->sequences;
  // An empty chain has no rear ball and goes to the end of the list.
  const Ball* rear = s->rear_ball();
  SequenceList::iterator at = list.end();
  if (rear) {
    // It is inserted before the first live chain on the same way whose rear ball is ahead of the
    // new chain's rear. This keeps each way rear to front: with rears at 10 and 50, a new rear at
    // 30 lands between them.
    at = std::find_if(list.begin(), list.end(), [&](const boost::shared_ptr<Sequence>& c) {
      return c->way() == s->way() && !is_dropped(c.get()) && c->rear_ball() &&
             s->way()->is_ahead(c->rear_ball()->way_position(), rear->way_position());
    });
  }
  list.insert(at, s);
}

void Game::drop_sequence(Sequence* s) {
  note_chains_changed();
  // Dropping twice is harmless, since the chain is cleared and recorded once. It stays in
  // sequences, and is_dropped hides it from the lookups.
  if (is_dropped(s)) return;
  s->clear();
  impl_->removed_sequences.insert(s);
}

void Game::add_shot(const boost::shared_ptr<BallFree>& b) { impl_->shots.push_back(b); }

void Game::drop_shot(BallFree* b) {
  // Null and already dropped shots are ignored, and the ball is released before the shot is
  // marked.
  if (!b || is_dropped(b)) return;
  b->release_ball();
  impl_->removed_shots.insert(b);
}

bool Game::is_dropped(const Sequence* s) const { return impl_->removed_sequences.count(s) != 0; }
bool Game::is_dropped(const BallFree* b) const { return impl_->removed_shots.count(b) != 0; }

Sequence* Game::rear_sequence_on(const Way* way) const {
  for (const boost::shared_ptr<Sequence>& s : impl_->sequences)
    if (s->way() == way && !is_dropped(s.get())) return s.get();
  return nullptr;
}

Sequence* Game::front_sequence_on(const Way* way) const {
  Sequence* last = nullptr;
  for (const boost::shared_ptr<Sequence>& s : impl_->sequences)
    if (s->way() == way && !is_dropped(s.get())) last = s.get();
  return last;
}

Sequence* Game::rear_neighbour(const Sequence* s) const {
  Sequence* last = nullptr;
  for (const boost::shared_ptr<Sequence>& c : impl_->sequences) {
    // Returns the last live chain on s's way seen before s, or null when s is the rear-most or not
    // in the list.
    if (c.get() == s) return last;
    if (c->way() == s->way() && !is_dropped(c.get())) last = c.get();
  }
  return nullptr;
}

Sequence* Game::front_neighbour(const Sequence* s) const {
  bool passed = false;
  for (const boost::shared_ptr<Sequence>& c : impl_->sequences) {
    // passed is set after the check, so s itself is never returned.
    if (passed && c->way() == s->way() && !is_dropped(c.get())) return c.get();
    if (c.get() == s) passed = true;
  }
  return nullptr;
}

int Game::tails_ahead(const Sequence* s) const {
  int n = 0;
  bool passed = false;
  for (const boost::shared_ptr<Sequence>& c : impl_->sequences) {
    // Counts the live chains ahead of s on its way that have a tail.
    if (passed && c->way() == s->way() && !is_dropped(c.get()) && c->tail()) ++n;
    if (c.get() == s) passed = true;
  }
  return n;
}

bool Game::is_before(const Sequence* a, const Sequence* b) const {
  for (const boost::shared_ptr<Sequence>& c : impl_->sequences) {
    // Whichever appears first decides: a == b in the list gives true, and neither being present
    // gives false.
    if (c.get() == a) return true;
    if (c.get() == b) return false;
  }
  return false;
}

bool Game::balls_close_across_gap(const Ball& a, const Ball& b) const {
  const auto close = [this](const Ball& r, const Ball& f) {
    Sequence* rs = r.sequence();
    Sequence* fs = f.sequence();
    if (!rs || !fs || rs->way() != fs->way()) return false;
    // Only a chain's front ball and the rear ball of the next live chain ahead on the same way can
    // be close.
    if (rs->front_ball() != &r || fs->rear_ball() != &f || front_neighbour(rs) != fs) return false;
    const Way& way = *rs->way();
    // Each chord is a ball diameter plus half a unit; with radius 10 it is 20.5, and p is moved by
    // it twice from r.
    const float chord = 2 * Ball::radius() + 0.5f;
    WayPosition p = r.way_position();
    for (int i = 0; i < 2; ++i) {
      float covered = 0;
      std::int32_t portal = -1;
      way.move_chord(p.point(), chord, p, covered, portal);
    }
    // f counts as close when it is not past p.
    return !way.is_ahead(f.way_position(), p);
  };
  // Both orders are tried, so the caller need not know which ball is in front.
  return close(a, b) || close(b, a);
}

boost::shared_ptr<Sequence> Game::sequence_handle(const Sequence* s) const {
  // Dropped chains still in the list are found too, since no is_dropped test is made.
  for (const boost::shared_ptr<Sequence>& c : impl_->sequences)
    if (c.get() == s) return c;
  return boost::shared_ptr<Sequence>();
}

boost::shared_ptr<BallFree> Game::shot_handle(const BallFree* b) const {
  for (const boost::shared_ptr<BallFree>& c : impl_->shots)
    if (c.get() == b) return c;
  return boost::shared_ptr<BallFree>();
}

boost::shared_ptr<Way> Game::way_handle(const Way* w) const {
  for (const boost::shared_ptr<Way>& c : impl_->ways)
    if (c.get() == w) return c;
  for (const boost::shared_ptr<Way>* c :
       {&impl_->contour, &impl_->lift_way, &impl_->start_feed_way})
    if (c->get() == w) return *c;
  return impl_->end_feed_way;
}

// Only ways added with add_way count as main; the contour, lift and feed ways do not.
bool Game::is_main_way(const Way* w) const {
  for (const boost::shared_ptr<Way>& c : impl_->ways)
    if (c.get() == w) return true;
  return false;
}

const std::vector<boost::shared_ptr<Way>>& Game::ways() const { return impl_->ways; }
const boost::shared_ptr<Way>& Game::contour() const { return impl_->contour; }
const boost::shared_ptr<Way>& Game::lift_way() const { return impl_->lift_way; }
const boost::shared_ptr<Way>& Game::start_feed_way() const { return impl_->start_feed_way; }
const boost::shared_ptr<Way>& Game::end_feed_way() const { return impl_->end_feed_way; }

const WaySettings& Game::way_settings(const Way* w) const {
  // Settings share the index of the way in ways. add_way pads them, so each way added there has an
  // entry, and any other way throws.
  for (std::size_t i = 0; i < impl_->ways.size(); ++i)
    if (impl_->ways[i].get() == w && i < impl_->way_settings.size()) return impl_->way_settings[i];
  throw_logic_error(VORSK_HERE("vorsk::zv::logic::Game::way_settings"),
                    "Way settings asked for a way that is not a main way");
}

void Game::forget_region(GorvathRegion* region) { impl_->medals_stats->remove(region); }

// --- Consumption and medals --------------------------------------------------------------

void Game::on_head_and_tail_destroyed() {
  // Sets gorvaths_destroying_sublevel back to 0 and emits the gorvath_run_broken medal event.
  impl_->medals_stats->gorvaths_destroying_sublevel = 0;
  emit(make_game_action<GameActionMedalsStats>(
      GameActionType::medals_stats, static_cast<int>(MedalsStatsEvent::gorvath_run_broken)));
}

} // namespace vorsk::zv::logic
