// The frame: everything that happens in play is driven from Game::update in
// a fixed order, and objects dropped during a frame live until its end.
#include <algorithm>

#include "logic/Ball.h"
#include "logic/BallFree.h"
#include "logic/Game.h"
#include "logic/GameBonuses.h"
#include "logic/Game_Impl_.h"
#include "logic/GorvathRegion.h"
#include "logic/LiftSystem.h"
#include "logic/Medals.h"
#include "logic/MedalsStats.h"
#include "logic/Mission.h"
#include "logic/Platform.h"
#include "logic/Sequence.h"
#include "logic/Tunables.h"
#include "logic/Way.h"
#include "vorsk/Log.h"
#include "vorsk/Profiler.h"

namespace vorsk::zv::logic {

namespace {

LogChannel& update_warning() {
  static LogChannel channel("Logic.GameUpdate", log_flag_warning);
  return channel;
}

} // namespace

// --- Frame -----------------------------------------------------------------------------

void Game::update(float dt) {
  ProfileScope scope("Game::update()");
  Impl_& m = *impl_;
  // A stopped or paused game does not advance time, so spawn timers and delays stand still too.
  if (!m.running || m.pause_count > 0) return;
  m.time += dt;
  bonuses().update(dt);
  // The list may grow while it is walked (a split inserts its front part);
  // new chains ahead of the cursor move in this same pass.
  for (SequenceList::iterator it = m.sequences.begin(); it != m.sequences.end(); ++it)
    if (!is_dropped(it->get())) (*it)->update(dt);
  update_shots(dt);
  if (m.platform) m.platform->update(dt);
  // Contacts are gathered only after chains, shots and the platform have all moved, so each shot
  // is tested against this frame's positions.
  gather_contacts();
  connect_chains();
  run_spawner();
  completion_roll_back();
  roll_in();
  if (m.mission) m.mission->update();
  lift_system().update(dt);
  update_storage();
  // Runs last in the frame: until here, dropped chains and shots stay listed, and every pass skips
  // them with is_dropped.
  flush_removals();
}

// Each live chain tries to join only the next live chain after it in the list on the same way,
// whether or not that join happens.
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
  if (bonuses().is_go_back_active() || bonuses().is_stop_active()) {
    // The go-back and stop effects end once no way's front chain has its front ball ahead of the
    // way's entry.
    bool reaching = false;
    for (const boost::shared_ptr<Way>& w : m.ways) {
      const Sequence* front = front_sequence_on(w.get());
      if (front && w->is_ahead(front->front_ball()->way_position(), w->entry())) reaching = true;
    }
    if (!reaching) bonuses().end_go_back_and_stop();
  }

  // A gorvath whose head has rolled back behind the roll-in position is home.
  for (const boost::shared_ptr<Way>& w : m.ways) {
    Sequence* s = rear_sequence_on(w.get());
    if (!s || !s->head()) continue;
    const WayPosition& roll_in = w->roll_in_position();
    if (!w->is_ahead(roll_in, s->front_ball()->way_position())) continue;
    const boost::shared_ptr<GorvathRegion>& h = s->head();
    if (!h->is_latched() && !w->is_ahead(roll_in, WayPosition(h->segment(), h->position())))
      continue;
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
    if (grade >= 0)
      emit(make_game_action<GameActionMedal>(GameActionType::medal, kind, grade,
                                             static_cast<int>(home)));
  }

  // For each way this records whether any live chain is on it and its ball total. A way is busy
  // when some chain's rear ball is less than path_for_next_sequence past roll-in.
  const std::size_t n = m.ways.size();
  std::vector<int> balls(n, 0);
  std::vector<bool> counted(n, false), busy(n, false);
  for (const boost::shared_ptr<Sequence>& s : m.sequences) {
    if (is_dropped(s.get())) continue;
    for (std::size_t i = 0; i < n; ++i) {
      if (m.ways[i].get() != s->way()) continue;
      counted[i] = true;
      balls[i] += static_cast<int>(s->size());
      if (s->way()->distance_past_roll_in(s->rear_ball()->way_position()) <
          m.way_settings[i].path_for_next_sequence)
        busy[i] = true;
    }
  }
  const unsigned small = tunables::sequence_size_small_seq.value();
  // A way waits only while all four hold: its timer is running, it has a chain, it holds more than
  // the small-chain tunable, and it is busy. With that tunable at 10, a way holding 8 balls spawns
  // before its timer ends. The timer list grows to cover every way index.
  for (std::size_t i = n; i-- > 0;) {
    if (i >= m.next_spawn_time.size()) m.next_spawn_time.resize(i + 1, 0.0f);
    if (m.time < m.next_spawn_time[i] && counted[i] && static_cast<unsigned>(balls[i]) > small &&
        busy[i])
      continue;
    const WaySettings& w = m.way_settings[i];
    // Sub-level data without a chain size would make an empty chain.
    if (w.sequences_size <= 0) {
      update_warning().entry() << "Way " << i << " has chain size " << w.sequences_size
                               << "; no chain spawned" << std::endl;
      continue;
    }
    m.next_spawn_time[i] = m.time + w.sequences_dtime;
    Sequence* s =
        spawn_sequence(m.ways[i].get(), w.sequences_size, w.sequences_uniformity, &random_color);
    s->speed() = w.speed_roll_out;
    s->make_regions();
  }
}

// Runs each frame once progress is exactly 100 and the mission is not finished. Main-way chains,
// walked from the back of the list, roll backwards at roll-in's max with its acceleration negated.
// Each chain more than the tunable length behind roll-in loses its rear ball, one per chain per
// frame. The mission completes only when no main-way chain is left, nothing is falling and the
// complete effect is over.
void Game::completion_roll_back() {
  Impl_& m = *impl_;
  if (!m.mission || m.mission->progress() != 100.0f || m.mission->is_finished()) return;
  m.phase = completing;
  bonuses().clear_timed();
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
  bonuses().start_level_complete_effect();
  if (!any && bonuses().falling().empty() && bonuses().is_level_complete_effect_over())
    m.mission->complete();
}

void Game::roll_in() {
  Impl_& m = *impl_;
  if (m.phase != losing) {
    // Only a game still being played can lose a life: a completing game whose
    // chains still stand past a finish would lose one every frame.
    if (m.phase != playing) return;
    for (const boost::shared_ptr<Sequence>& s : m.sequences) {
      if (is_dropped(s.get()) || !is_main_way(s->way())) continue;
      // Only the first chain found at the finish costs a life this frame.
      if (s->way()->distance_to_finish(s->front_ball()->way_position()) <= 0) {
        lose_life();
        break;
      }
    }
    return;
  }
  // While losing, each main-way chain is given roll-in limits and, once its front ball reaches the
  // finish, loses that ball, one per chain per frame; an emptied chain reports its way.
  bonuses().clear_timed();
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
        emit(make_game_action<GameActionSequenceRollInComplete>(
            GameActionType::sequence_roll_in_complete, s->way()));
    }
  }
  if (any) return;
  // The delay starts once, when the last main-way chain is gone. After it, a game with no lives
  // fails the mission; otherwise roll_in_finished is sent a single time.
  if (m.life_lost_time == infinity)
    m.life_lost_time = m.time + tunables::game_delay_after_roll_in_last.value();
  if (m.time < m.life_lost_time) return;
  if (m.lives <= 0) {
    if (m.mission) m.mission->fail();
  } else if (!m.life_lost_sent) {
    emit(make_game_action(GameActionType::roll_in_finished));
    m.life_lost_sent = true;
  }
}

// Each chain in the set, whether erased now or already absent from the list, bumps chain_changes,
// so the field colour scan is redone on the next storage update.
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
      note_chains_changed();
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

// --- New chains ------------------------------------------------------------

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

} // namespace vorsk::zv::logic
