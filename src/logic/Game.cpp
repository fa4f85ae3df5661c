#include "logic/Game.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "logic/Ball.h"
#include "logic/BallFree.h"
#include "logic/GameBuilder.h"
#include "logic/GorvathRegion.h"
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

struct Game::Impl_ {
  explicit Impl_(Game& game) : speed_control(game) {}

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
  // The speed effects of the timed bonuses.
  bool slowing = false, go_back = false, stop = false;
  SpeedControl speed_control;
  boost::shared_ptr<Mission> mission;
  ObjCallback on_obj_added;
  ObjChangedCallback on_obj_changed;
  ObjCallback on_obj_removed;
  GameActionCallback on_game_action;
  AimPointCallback aim_point_provider;
  std::vector<boost::shared_ptr<Way>> ways;
  boost::shared_ptr<Way> contour, lift_way, start_feed_way, end_feed_way;
  boost::shared_ptr<MedalsStats> medals_stats{new MedalsStats};
  SubLevelRules rules;
  SpeedRecord contour_speed;
  std::vector<WaySettings> way_settings;

  void clear_timed() { slowing = go_back = stop = false; }
};

Game::Game() : impl_(new Impl_(*this)) {
  impl_->lives = tunables::game_num_lifes.value();
  const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  platform::crt::srand(static_cast<unsigned>(static_cast<std::uint64_t>(ticks) & 0xFFFFFFFFu));
}

Game::~Game() {
  // Chains and shots call back into the game while they go: silence the
  // screen first and let them go while every other member still exists.
  impl_->on_obj_added.clear();
  impl_->on_obj_changed.clear();
  impl_->on_obj_removed.clear();
  impl_->on_game_action.clear();
  impl_->aim_point_provider.clear();
  release_content();
  delete impl_;
}

void Game::release_content() {
  {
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
  clear();
  impl_->platform.reset(new Platform);
  GameBuilder builder(this);
  creator.create(builder);
  if (builder.restored) return;
  impl_->running = true;
  impl_->next_spawn_time.assign(impl_->ways.size(), 0.0f);
  add_obj(impl_->platform);
  run_spawner();
  const SubLevelRules& r = impl_->rules;
  impl_->bonus_counter.min = r.num_balls_for_bonus_min;
  impl_->bonus_counter.max = r.num_balls_for_bonus_max;
  impl_->bonus_counter.redraw();
  impl_->coin_counter.min = r.num_balls_for_coin_min;
  impl_->coin_counter.max = r.num_balls_for_coin_max;
  impl_->coin_counter.redraw();
}

void Game::clear() {
  Impl_& m = *impl_;
  m.medals_stats->reset();
  m.ways.clear();
  m.contour.reset();
  m.lift_way.reset();
  m.start_feed_way.reset();
  m.end_feed_way.reset();
  m.sequences.clear();
  m.removed_sequences.clear();
  m.way_settings.clear();
  if (m.platform) {
    m.platform->drop_ball();
    remove_obj(m.platform);
    m.platform.reset();
  }
  m.shots.clear();
  m.removed_shots.clear();
  m.clear_timed();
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
}

void Game::restart() {
  Impl_& m = *impl_;
  m.medals_stats->reset();
  if (m.platform) m.platform->drop_ball();
  m.sequences.clear();
  m.removed_sequences.clear();
  m.shots.clear();
  m.removed_shots.clear();
  m.clear_timed();
  m.time = 0;
  m.life_lost_time = infinity;
  m.bonus_counter.redraw();
  m.coin_counter.redraw();
  if (m.mission) m.mission->reset_progress();
  m.phase = playing;
  m.life_lost_sent = false;
  run_spawner();
  emit(make_game_action(GameActionType::restart));
}

void Game::pause() { ++impl_->pause_count; }

// Never below 0, so that a stray resume cannot outweigh a later pause.
void Game::resume() {
  if (impl_->pause_count > 0) --impl_->pause_count;
}

bool Game::is_paused() const { return impl_->pause_count > 0; }

void Game::lose_life() {
  impl_->lives -= 1;
  impl_->phase = losing;
  if (impl_->lives == 0) emit(make_game_action(GameActionType::game_over));
}

void Game::add_life() { impl_->lives += 1; }

void Game::add_coin() {
  impl_->coins += 1;
  // Rules without a coin count give no lives for coins.
  const std::int32_t n = impl_->rules.num_conis_for_life;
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

bool Game::is_slowing_active() const { return impl_->slowing; }
bool Game::is_go_back_active() const { return impl_->go_back; }
bool Game::is_stop_active() const { return impl_->stop; }
void Game::set_speed_effects(bool slowing, bool go_back, bool stop) {
  impl_->slowing = slowing;
  impl_->go_back = go_back;
  impl_->stop = stop;
}

// --- Mission ----------------------------------------------------------------------

const boost::shared_ptr<Mission>& Game::mission() const { return impl_->mission; }

float Game::mission_progress() const { return impl_->mission ? impl_->mission->progress() : 0.0f; }

void Game::add_mission_progress(float x) {
  if (!impl_->mission) throw_logic_error(VORSK_HERE("vorsk::zv::logic::Game::add_mission_progress"), "No mission");
  impl_->mission->add_raw_progress(x);
}

void Game::set_mission(const boost::shared_ptr<Mission>& mission) {
  impl_->mission = mission;
  if (mission) mission->set_owner(this);
}

// --- Builder operations --------------------------------------------------------------

void Game::set_rules(const SubLevelRules& rules) { impl_->rules = rules; }
void Game::set_contour_speed(const SpeedRecord& speed) { impl_->contour_speed = speed; }

void Game::set_way_settings(unsigned index, const WaySettings& settings) {
  if (impl_->way_settings.size() < index + 1u) impl_->way_settings.resize(index + 1u);
  impl_->way_settings[index] = settings;
}

void Game::add_way(const boost::shared_ptr<Way>& way) {
  impl_->ways.push_back(way);
  way->set_open();
  // A way without its own settings reads default ones rather than past the list.
  if (impl_->way_settings.size() < impl_->ways.size()) {
    game_warning().entry() << "Way " << impl_->ways.size() - 1 << " has no settings; using defaults" << std::endl;
    impl_->way_settings.resize(impl_->ways.size());
  }
}

void Game::set_contour(const boost::shared_ptr<Way>& contour) { impl_->contour = contour; }

void Game::set_stats(const GameStats& stats) {
  impl_->lives = stats.lives;
  impl_->coins = stats.coins;
  impl_->points = stats.points;
}

boost::shared_ptr<GameStats> Game::get_stats() const {
  boost::shared_ptr<GameStats> stats(new GameStats);
  stats->lives = impl_->lives;
  stats->coins = impl_->coins;
  stats->points = impl_->points;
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
  if (boost::shared_ptr<Obj> alive = o.lock()) alive->attach(this);
}

void Game::remove_obj(boost::weak_ptr<Obj> o) {
  if (impl_->on_obj_removed) impl_->on_obj_removed(o);
  if (boost::shared_ptr<Obj> alive = o.lock()) alive->detach();
}

void Game::obj_changed(Obj* o) { impl_->on_obj_changed(o); }

void Game::emit(const boost::shared_ptr<GameAction>& action) { emit_game_action(impl_->on_game_action, action); }

Game::Point Game::aim_point() { return impl_->aim_point_provider(); }

// --- Chains and shots ---------------------------------------------------------------------

const SequenceList& Game::sequences() const { return impl_->sequences; }
const ShotList& Game::shots() const { return impl_->shots; }

void Game::add_sequence(const boost::shared_ptr<Sequence>& s) {
  SequenceList& list = impl_->sequences;
  const Ball* rear = s->rear_ball();
  SequenceList::iterator at = list.end();
  if (rear) {
    at = std::find_if(list.begin(), list.end(), [&](const boost::shared_ptr<Sequence>& c) {
      return c->way() == s->way() && !is_dropped(c.get()) && c->rear_ball() &&
             s->way()->is_ahead(c->rear_ball()->way_position(), rear->way_position());
    });
  }
  list.insert(at, s);
}

void Game::drop_sequence(Sequence* s) {
  if (is_dropped(s)) return;
  s->clear();
  impl_->removed_sequences.insert(s);
}

void Game::add_shot(const boost::shared_ptr<BallFree>& b) { impl_->shots.push_back(b); }

void Game::drop_shot(BallFree* b) {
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
    if (c.get() == s) return last;
    if (c->way() == s->way() && !is_dropped(c.get())) last = c.get();
  }
  return nullptr;
}

Sequence* Game::front_neighbour(const Sequence* s) const {
  bool passed = false;
  for (const boost::shared_ptr<Sequence>& c : impl_->sequences) {
    if (passed && c->way() == s->way() && !is_dropped(c.get())) return c.get();
    if (c.get() == s) passed = true;
  }
  return nullptr;
}

int Game::tails_ahead(const Sequence* s) const {
  int n = 0;
  bool passed = false;
  for (const boost::shared_ptr<Sequence>& c : impl_->sequences) {
    if (passed && c->way() == s->way() && !is_dropped(c.get()) && c->tail()) ++n;
    if (c.get() == s) passed = true;
  }
  return n;
}

bool Game::is_before(const Sequence* a, const Sequence* b) const {
  for (const boost::shared_ptr<Sequence>& c : impl_->sequences) {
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
    if (rs->front_ball() != &r || fs->rear_ball() != &f || front_neighbour(rs) != fs) return false;
    const Way& way = *rs->way();
    const float chord = 2 * Ball::radius() + 0.5f;
    WayPosition p = r.way_position();
    for (int i = 0; i < 2; ++i) {
      float covered = 0;
      std::int32_t portal = -1;
      way.move_chord(p.point(), chord, p, covered, portal);
    }
    return !way.is_ahead(f.way_position(), p);
  };
  return close(a, b) || close(b, a);
}

boost::shared_ptr<Sequence> Game::sequence_handle(const Sequence* s) const {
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
  for (const boost::shared_ptr<Way>* c : {&impl_->contour, &impl_->lift_way, &impl_->start_feed_way})
    if (c->get() == w) return *c;
  return impl_->end_feed_way;
}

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
  for (std::size_t i = 0; i < impl_->ways.size(); ++i)
    if (impl_->ways[i].get() == w && i < impl_->way_settings.size()) return impl_->way_settings[i];
  throw_logic_error(VORSK_HERE("vorsk::zv::logic::Game::way_settings"), "Way settings asked for a way that is not a main way");
}

void Game::forget_region(GorvathRegion* region) { impl_->medals_stats->remove(region); }

Sequence* Game::spawn_sequence(Way* way, int count, int max_run, const ColorSource& colour_source) {
  boost::shared_ptr<Sequence> s(new Sequence(this, way, way_settings(way).speed_forward));
  WayPosition start = way->roll_in_position();
  const float r3 = 3 * Ball::radius();
  if (Sequence* rear = rear_sequence_on(way)) {
    const Ball& b = *rear->rear_ball();
    if (way->distance_between(start, b.way_position()) < r3) {
      start = b.way_position();
      float covered = 0;
      std::int32_t portal = -1;
      way->move_chord(b.position(), -r3, start, covered, portal);
    }
  }
  s->add_balls(count, max_run, start, -1, colour_source, true);
  add_sequence(s);
  return s.get();
}

// --- Consumption and medals --------------------------------------------------------------

void Game::on_head_and_tail_destroyed() {
  impl_->medals_stats->gorvaths_destroying_sublevel = 0;
  emit(make_game_action<GameActionMedalsStats>(GameActionType::medals_stats,
                                               static_cast<int>(MedalsStatsEvent::gorvath_run_broken)));
}

// --- Frame -----------------------------------------------------------------------------

void Game::update(float dt) {
  ProfileScope scope("Game::update()");
  Impl_& m = *impl_;
  if (!m.running || m.pause_count > 0) return;
  m.time += dt;
  // The list may grow while it is walked (a split inserts its front part);
  // new chains ahead of the cursor move in this same pass.
  for (SequenceList::iterator it = m.sequences.begin(); it != m.sequences.end(); ++it)
    if (!is_dropped(it->get())) (*it)->update(dt);
  update_shots(dt);
  if (m.platform) m.platform->update(dt);
  gather_contacts();
  connect_chains();
  run_spawner();
  completion_roll_back();
  roll_in();
  if (m.mission) m.mission->update();
  flush_removals();
}

void Game::connect_chains() {
  SequenceList& list = impl_->sequences;
  for (SequenceList::iterator it = list.begin(); it != list.end(); ++it) {
    Sequence* s = it->get();
    if (is_dropped(s)) continue;
    for (SequenceList::iterator next = std::next(it); next != list.end(); ++next) {
      if ((*next)->way() != s->way() || is_dropped(next->get())) continue;
      s->try_connect(**next);
      break;
    }
  }
}

void Game::run_spawner() {
  Impl_& m = *impl_;
  if (m.phase != playing) return;

  // Push-back effects end once no chain reaches into the field any more.
  if (m.go_back || m.stop) {
    bool reaching = false;
    for (const boost::shared_ptr<Way>& w : m.ways) {
      const Sequence* front = front_sequence_on(w.get());
      if (front && w->is_ahead(front->front_ball()->way_position(), w->entry())) reaching = true;
    }
    if (!reaching) m.go_back = m.stop = false;
  }

  // A gorvath whose head has rolled back behind the roll-in position is home.
  for (const boost::shared_ptr<Way>& w : m.ways) {
    Sequence* s = rear_sequence_on(w.get());
    if (!s || !s->head()) continue;
    const WayPosition& roll_in = w->roll_in_position();
    if (!w->is_ahead(roll_in, s->front_ball()->way_position())) continue;
    const boost::shared_ptr<GorvathRegion>& h = s->head();
    if (!h->is_latched() && !w->is_ahead(roll_in, WayPosition(h->segment(), h->position()))) continue;
    boost::shared_ptr<GorvathRegion> head = s->take_head();
    while (!s->tail()) {
      Sequence* r = rear_neighbour(s);
      if (!r) break;
      r->append_balls(s->balls().begin(), s->balls().end());
      s->release_balls();
      drop_sequence(s);
      s = r;
    }
    s->lay_behind(roll_in);
    s->set_head(head);
    head->attach(s);
    if (s->tail()) s->tail()->attach(s);
    s->speed().speed = 0;
    const std::int32_t home = ++m.medals_stats->gorvaths_back_home;
    const int kind = static_cast<int>(MedalKind::gorvaths_back_home);
    const int grade = medal_grade(kind, static_cast<unsigned>(home), medal_exact);
    if (grade >= 0) emit(make_game_action<GameActionMedal>(GameActionType::medal, kind, grade, static_cast<int>(home)));
  }

  const std::size_t n = m.ways.size();
  std::vector<int> balls(n, 0);
  std::vector<bool> counted(n, false), busy(n, false);
  for (const boost::shared_ptr<Sequence>& s : m.sequences) {
    if (is_dropped(s.get())) continue;
    for (std::size_t i = 0; i < n; ++i) {
      if (m.ways[i].get() != s->way()) continue;
      counted[i] = true;
      balls[i] += static_cast<int>(s->size());
      if (s->way()->distance_past_roll_in(s->rear_ball()->way_position()) < m.way_settings[i].path_for_next_sequence)
        busy[i] = true;
    }
  }
  const unsigned small = tunables::sequence_size_small_seq.value();
  for (std::size_t i = n; i-- > 0;) {
    if (i >= m.next_spawn_time.size()) m.next_spawn_time.resize(i + 1, 0.0f);
    if (m.time < m.next_spawn_time[i] && counted[i] && static_cast<unsigned>(balls[i]) > small && busy[i]) continue;
    const WaySettings& w = m.way_settings[i];
    // Sub-level data without a chain size would make an empty chain.
    if (w.sequences_size <= 0) {
      game_warning().entry() << "Way " << i << " has chain size " << w.sequences_size << "; no chain spawned"
                             << std::endl;
      continue;
    }
    m.next_spawn_time[i] = m.time + w.sequences_dtime;
    Sequence* s = spawn_sequence(m.ways[i].get(), w.sequences_size, w.sequences_uniformity, &random_color);
    s->speed() = w.speed_roll_out;
    s->make_regions();
  }
}

void Game::completion_roll_back() {
  Impl_& m = *impl_;
  if (!m.mission || m.mission->progress() != 100.0f || m.mission->is_finished()) return;
  m.phase = completing;
  m.clear_timed();
  bool any = false;
  const float behind = -tunables::game_length_for_delete_ball_when_roll_in_back.value();
  for (SequenceList::reverse_iterator it = m.sequences.rbegin(); it != m.sequences.rend(); ++it) {
    Sequence* s = it->get();
    if (is_dropped(s) || !is_main_way(s->way())) continue;
    any = true;
    const SpeedRecord& roll_in = way_settings(s->way()).speed_roll_in;
    s->speed().max = roll_in.max;
    s->speed().acceleration = -roll_in.acceleration;
    if (s->way()->distance_past_roll_in(s->rear_ball()->way_position()) < behind) {
      Sequence* part = nullptr;
      const boost::shared_ptr<Ball> b = s->take_out(*s->rear_ball(), part);
      remove_obj(b);
    }
  }
  if (!any) m.mission->complete();
}

void Game::roll_in() {
  Impl_& m = *impl_;
  if (m.phase != losing) {
    // Only a game still being played can lose a life: a completing game whose
    // chains still stand past a finish would lose one every frame.
    if (m.phase != playing) return;
    for (const boost::shared_ptr<Sequence>& s : m.sequences) {
      if (is_dropped(s.get()) || !is_main_way(s->way())) continue;
      if (s->way()->distance_to_finish(s->front_ball()->way_position()) <= 0) {
        lose_life();
        break;
      }
    }
    return;
  }
  m.clear_timed();
  bool any = false;
  for (SequenceList::iterator it = m.sequences.begin(); it != m.sequences.end(); ++it) {
    Sequence* s = it->get();
    if (is_dropped(s) || !is_main_way(s->way())) continue;
    any = true;
    s->speed().set_limits(way_settings(s->way()).speed_roll_in);
    if (s->way()->distance_to_finish(s->front_ball()->way_position()) <= 0) {
      Sequence* part = nullptr;
      const boost::shared_ptr<Ball> b = s->take_out(*s->front_ball(), part);
      remove_obj(b);
      if (s->empty())
        emit(make_game_action<GameActionSequenceRollInComplete>(GameActionType::sequence_roll_in_complete, s->way()));
    }
  }
  if (any) return;
  if (m.life_lost_time == infinity) m.life_lost_time = m.time + tunables::game_delay_after_roll_in_last.value();
  if (m.time < m.life_lost_time) return;
  if (m.lives <= 0) {
    if (m.mission) m.mission->fail();
  } else if (!m.life_lost_sent) {
    emit(make_game_action(GameActionType::roll_in_finished));
    m.life_lost_sent = true;
  }
}

void Game::flush_removals() {
  Impl_& m = *impl_;
  // Swapped out first: a chain or shot that goes may drop another one.
  while (!m.removed_sequences.empty() || !m.removed_shots.empty()) {
    std::set<const Sequence*> chains;
    chains.swap(m.removed_sequences);
    for (const Sequence* s : chains) {
      auto it = std::find_if(m.sequences.begin(), m.sequences.end(),
                             [s](const boost::shared_ptr<Sequence>& c) { return c.get() == s; });
      if (it != m.sequences.end()) m.sequences.erase(it);
    }
    std::set<const BallFree*> shots;
    shots.swap(m.removed_shots);
    for (const BallFree* b : shots) {
      auto it = std::find_if(m.shots.begin(), m.shots.end(),
                             [b](const boost::shared_ptr<BallFree>& c) { return c.get() == b; });
      if (it != m.shots.end()) m.shots.erase(it);
    }
  }
}

} // namespace vorsk::zv::logic
