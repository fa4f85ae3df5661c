// Saving a running game into an object stream and reading it back. The body
// holds the game's own state in a fixed order; every member object writes
// itself. What the builder supplies (callbacks, rules, way settings, contour
// speed, colours) is not saved and must be wired before loading.
#include <algorithm>
#include <unordered_set>

#include "logic/Ball.h"
#include "logic/BallFree.h"
#include "logic/Game.h"
#include "logic/GameBonuses.h"
#include "logic/Game_Impl_.h"
#include "logic/LiftSystem.h"
#include "logic/LogicClasses.h"
#include "logic/MedalsStats.h"
#include "logic/Mission.h"
#include "logic/Platform.h"
#include "logic/PowerBalls.h"
#include "logic/SavedFields.h"
#include "logic/Sequence.h"
#include "logic/Way.h"
#include "vorsk/Log.h"
#include "vorsk/Ptr.h"

namespace vorsk::zv::logic {

namespace {

constexpr std::uint8_t game_save_version = 2;

LogChannel& save_warning() {
  static LogChannel channel("Logic.GameSave", log_flag_warning);
  return channel;
}

// The game's own fields from its running flag to the coin counter, in stream
// order, for writing and for reading alike.
template <class Stream, class Members>
void transfer_fields(Stream& s, Members& m) {
  transfer(s, m.running);
  transfer(s, m.phase);
  transfer(s, m.ways);
  transfer(s, m.contour);
  transfer(s, m.lift_way);
  transfer(s, m.start_feed_way);
  transfer(s, m.end_feed_way);
  transfer(s, m.sequences);
  transfer(s, m.platform);
  transfer(s, m.shots);
  transfer(s, m.time);
  transfer(s, m.next_spawn_time);
  transfer(s, m.life_lost_time);
  transfer(s, m.life_lost_sent);
  transfer(s, m.lives);
  transfer(s, m.coins);
  transfer(s, m.points);
  transfer(s, m.bonus_counter);
  transfer(s, m.coin_counter);
}

// Every ball in the one chain it names: a ball a chain lists names that chain
// and no other chain lists it; a ball a shot or the platform holds names no
// chain or one that lists it. A damaged save must not send a chain looking
// for a ball it does not hold.
bool balls_in_their_chains(const SequenceList& chains, const ShotList& shots,
                           const Platform* platform) {
  std::unordered_set<const Ball*> listed;
  for (const boost::shared_ptr<Sequence>& s : chains) {
    if (!s) continue;
    for (const boost::shared_ptr<Ball>& b : s->balls())
      if (b->sequence() != s.get() || !listed.insert(b.get()).second) return false;
  }
  const auto placed = [&listed](const Ball* b) {
    return !b || !b->sequence() || listed.count(b) != 0;
  };
  for (const boost::shared_ptr<BallFree>& shot : shots)
    if (shot && (!placed(shot->ball.get()) || !placed(shot->placeholder.lock().get())))
      return false;
  return !platform || placed(platform->loaded().get());
}

// A save the game cannot run from is a damaged one.
void refuse(io::IStream& in, bool damaged) {
  if (damaged && in.good()) in.setstate(io::Stream::failbit);
}

} // namespace

void Game::save(io::OStream& out) const {
  const Impl_& m = *impl_;
  out.write_byte(game_save_version);
  out.write_int32(std::int32_t(0)); // a saved game always comes back unpaused
  transfer_fields(out, m);
  m.bonuses.save(out);
  m.speed_control.save(out);
  io::write_shared(out, m.mission);
  m.medals_stats->save(out);
  m.lift_system.save(out);
}

// Like clear, but the builder's wiring stays and nothing new is announced:
// the old chains and shots go first, while every member they call back into
// still exists, and the removal sets are emptied only after they are gone,
// so no pointer to a destroyed object is left behind in them.
void Game::tear_down_for_load() {
  Impl_& m = *impl_;
  remove_platform();
  release_content();
  bonuses().clear();
  lift_system().remove();
  lift_system().reset();
  m.medals_stats->reset();
  forget_ways();
  m.next_spawn_time.clear();
  m.mission.reset();
  m.removed_sequences.clear();
  m.removed_shots.clear();
}

void Game::load(io::IStream& in) {
  Impl_& m = *impl_;
  // Whatever the program registered at start-up, a save can always be read.
  register_logic_classes();
  tear_down_for_load();
  note_chains_changed();

  std::uint8_t version = 0;
  io::read_byte(in, version);
  refuse(in, version > game_save_version);
  m.removed_sequences.clear();
  m.removed_shots.clear();

  io::read_int32(in, m.pause_count);
  transfer_fields(in, m);

  // Chains the frame could not run: a missing handle, an empty chain, or a
  // chain on a way the game does not hold.
  const auto known_way = [&m](const Way* w) {
    if (!w) return false;
    for (const boost::shared_ptr<Way>* c :
         {&m.contour, &m.lift_way, &m.start_feed_way, &m.end_feed_way})
      if (c->get() == w) return true;
    return std::any_of(m.ways.begin(), m.ways.end(),
                       [w](const boost::shared_ptr<Way>& c) { return c.get() == w; });
  };
  refuse(in, std::any_of(m.ways.begin(), m.ways.end(),
                         [](const boost::shared_ptr<Way>& w) { return !w; }));
  refuse(in, std::any_of(m.sequences.begin(), m.sequences.end(),
                         [&](const boost::shared_ptr<Sequence>& s) {
                           return !s || s->empty() || !known_way(s->way());
                         }));
  refuse(in, std::any_of(m.shots.begin(), m.shots.end(),
                         [](const boost::shared_ptr<BallFree>& b) { return !b; }));
  refuse(in, m.phase < playing || m.phase > completing);
  refuse(in, !balls_in_their_chains(m.sequences, m.shots, m.platform.get()));

  bonuses().load(in, this);
  m.speed_control.load(in, *this);
  io::read_shared(in, m.mission);
  if (version >= 1) m.medals_stats->load(in);
  if (version >= 2) {
    lift_system().load(in);
  } else {
    lift_system().add();
    // Older saves never placed the lift; without it no ball would leave it.
    if (m.lift_way) lift_system().place(m.lift_way->end_position().point());
  }
  if (!in.good()) return;

  // A save with more ways than this sub-level has settings runs on defaults
  // rather than reading past them.
  if (m.way_settings.size() < m.ways.size()) {
    save_warning().entry() << "Saved game has " << m.ways.size() << " ways but "
                           << m.way_settings.size() << " way settings; using defaults" << std::endl;
    m.way_settings.resize(m.ways.size());
  }
  m.next_spawn_time.resize(m.ways.size(), 0.0f);

  if (m.platform) {
    m.platform->relink(this);
    add_obj(m.platform);
  }
  if (m.mission) m.mission->set_owner(this);
  for (const boost::shared_ptr<BallFree>& b : m.shots) b->on_loaded(this);
  for (const boost::shared_ptr<Sequence>& s : m.sequences) s->on_loaded(this);
  note_chains_changed();
  if (m.life_lost_sent) emit(make_game_action(GameActionType::roll_in_finished));
}

} // namespace vorsk::zv::logic
