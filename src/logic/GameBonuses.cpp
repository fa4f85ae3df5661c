/*
 * Runs the bonus side of a game: weighted drops of falling bonuses, timed effects held one per
 * slot, the bonus words, the chain and combo counters used in scoring, and the level-complete
 * explosion walk. The Game owns one manager and calls update once per frame, which steps the
 * level-complete effect, the timed effects and the falling bonuses, then ends the chain reaction
 * when nothing can extend it. Falling bonuses are announced to the screen through the game's
 * add_obj and remove_obj as they enter and leave the list. Saving and loading read and write the
 * same fields through one template.
 */
#include "logic/GameBonuses.h"

#include <algorithm>
#include <cmath>

#include "logic/Ball.h"
#include "logic/BallFree.h"
#include "logic/BonusWord.h"
#include "logic/Game.h"
#include "logic/LevelCompleteEffect.h"
#include "logic/Platform.h"
#include "logic/SavedFields.h"
#include "logic/Sequence.h"
#include "logic/TimedBonusEffects.h"
#include "logic/Tunables.h"
#include "logic/Way.h"
#include "platform/crt.h"
#include "vorsk/Log.h"
#include "vorsk/Ptr.h"
#include "vorsk/SkinLookup.h"

namespace vorsk::zv::logic {

namespace {

LogChannel& bonus_warning() {
  static LogChannel channel("Logic.Bonuses", log_flag_warning);
  return channel;
}

constexpr const char* bonus_word_key = "menu/bonus_word";

} // namespace

GameBonuses::GameBonuses(Game* game)
    : game_(game),
      timed_(timed_slot_count),
      next_explosion_time_(infinity),
      effect_end_time_(infinity) {
  // An empty skin text only logs a warning; the single life word is still built from it.
  const std::string word = SkinLookup::instance().text(bonus_word_key);
  if (word.empty())
    bonus_warning().entry() << "The bonus word is empty; no letters will drop" << std::endl;
  words_.push_back(boost::shared_ptr<BonusWord>(new BonusWordLife(game, word.c_str())));
}

// The handles go without announcing anything: the game is going too.
GameBonuses::~GameBonuses() = default;

void GameBonuses::update(float dt) {
  update_level_complete_effect();
  update_timed(dt);
  update_falling(dt);
  // The chain-end test runs after the falling and timed updates, and the spawn serial then
  // restarts, so drops are numbered from 0 within each frame.
  chain_end_test();
  spawn_serial_ = 0;
}

void GameBonuses::restart() {
  chain_ = combo_ = 0;
  shot_scored_ = false;
  clear_timed();
  effect_positions_.clear();
  lead_positions_.clear();
  finished_ways_.clear();
  next_explosion_time_ = effect_end_time_ = infinity;
  // The list is swapped out before any removal is announced, so the manager already holds none of
  // these bonuses while each remove_obj runs.
  FallingList gone;
  gone.swap(falling_);
  for (const boost::shared_ptr<BonusFall>& b : gone) game_->remove_obj(b);
}

void GameBonuses::clear() { restart(); }

// --- Scoring counters -------------------------------------------------------------

bool GameBonuses::count_consumption(bool from_shot, bool scoring) {
  // chain_ counts every scoring consumption of the current reaction, while combo_ rises at most
  // once per shot. Example: three shots that each consume give combo 1, 2, 3, and a second
  // consumption by the same shot returns false.
  if (scoring) ++chain_;
  if (from_shot && !shot_scored_) {
    ++combo_;
    shot_scored_ = true;
    return true;
  }
  return false;
}

void GameBonuses::end_shot() {
  // A shot that consumed nothing breaks the combo; one that did keeps it and clears the flag for
  // the next shot.
  if (shot_scored_)
    shot_scored_ = false;
  else
    combo_ = 0;
}

// A chain reaction lasts while a shot flies or a joint that will consume is
// still closing.
void GameBonuses::chain_end_test() {
  int pending = 0;
  for (const boost::shared_ptr<Sequence>& s : game_->sequences()) {
    if (game_->is_dropped(s.get()) || !game_->is_main_way(s->way()) || s->tail() || s->empty())
      continue;
    Sequence* rear = game_->rear_neighbour(s.get());
    // Only a rear neighbour whose facing end matches this chain's end can close into a
    // consumption.
    if (!rear || rear->empty() || !Sequence::ends_match(*rear, *s)) continue;
    Ball* start = nullptr;
    int ahead = 0, behind = 0, unused = 0;
    s->group_bounds(*s->rear_ball(), start, ahead, unused);
    rear->group_bounds(*rear->front_ball(), start, unused, behind);
    // The two facing end balls plus the matching balls group_bounds counts on each side. Example:
    // ahead 1 and behind 0 give 3, enough to count as a pending consumption.
    if (ahead + behind + 2 >= 3) ++pending;
  }
  int shots = 0;
  for (const boost::shared_ptr<BallFree>& b : game_->shots())
    if (!game_->is_dropped(b.get())) ++shots;
  // chain_ survives while any such joint or any shot not dropped remains; combo_ is left untouched
  // here.
  if (pending == 0 && shots == 0) chain_ = 0;
}

// --- Weighted draws ---------------------------------------------------------------

void GameBonuses::set_weights(const std::vector<std::pair<BonusKind, float>>& weights) {
  weights_.clear();
  float total = 0;
  // The total leaves out sequence_acceleration, which never enters the table.
  for (const auto& w : weights)
    if (w.first != BonusKind::sequence_acceleration) total += w.second;
  float running = 0;
  for (const auto& w : weights) {
    // Non-positive weights get no key, so those kinds can never be drawn.
    if (w.first == BonusKind::sequence_acceleration || !(w.second > 0)) continue;
    running += w.second;
    // Keys are cumulative fractions of the total. Example: A weighted 1 and B weighted 3 give key
    // 0.25 for A and key 1.0 for B.
    weights_[running / total] = static_cast<std::int32_t>(w.first);
  }
}

BonusKind GameBonuses::draw_kind() {
  if (weights_.empty()) return BonusKind::empty_type;
  // platform::crt::rand scaled by 1/32767 gives r; upper_bound picks the first key above r, so
  // with the table above r = 0.1 draws A and r = 0.5 draws B.
  const float r = static_cast<float>(platform::crt::rand()) * (1.0f / 32767.0f);
  WeightTable::const_iterator it = weights_.upper_bound(r);
  // When r reaches or passes the last key, the last kind is drawn rather than none.
  if (it == weights_.end()) --it;
  return static_cast<BonusKind>(it->second);
}

// --- Drops ------------------------------------------------------------------------

unsigned GameBonuses::next_spawn_serial() { return spawn_serial_++; }

BonusFall* GameBonuses::drop(BonusFall* bonus) {
  // Takes ownership of the raw bonus; the returned pointer stays valid while the list holds the
  // handle.
  boost::shared_ptr<BonusFall> handle(bonus);
  falling_.push_back(handle);
  game_->add_obj(handle);
  return bonus;
}

BonusFall* GameBonuses::spawn_bonus(Point position) {
  // Sub-level data without bonus weights gives an empty table.
  const BonusKind kind = draw_kind();
  const int k = static_cast<int>(kind);
  // Any drawn code outside 1..bonus_kind_count-1 is logged and drops nothing.
  if (k < 1 || k >= bonus_kind_count) {
    bonus_warning().entry() << "No bonus of kind " << k << " can drop (weights: " << weights_.size()
                            << ")" << std::endl;
    return nullptr;
  }
  return spawn_kind(kind, position);
}

BonusFall* GameBonuses::spawn_jewel(Point position) {
  return spawn_kind(BonusKind::jewel, position);
}

BonusFall* GameBonuses::spawn_coin(Point position) { return spawn_kind(BonusKind::coin, position); }

BonusFall* GameBonuses::spawn_kind(BonusKind kind, Point position) {
  const int k = static_cast<int>(kind);
  // Checked again here because spawn_jewel and spawn_coin reach this without a draw.
  if (k < 1 || k >= bonus_kind_count) return nullptr;
  BonusFall* bonus = make_bonus(*this, kind, position);
  // make_bonus may yield null; then nothing is listed or announced.
  if (!bonus) {
    bonus_warning().entry() << "A bonus of kind " << k << " has nothing to carry; none dropped"
                            << std::endl;
    return nullptr;
  }
  return drop(bonus);
}

// --- Timed effects ----------------------------------------------------------------

void GameBonuses::add_timed(const boost::shared_ptr<BonusBase>& effect) {
  const std::int32_t slot = effect->slot();
  // An effect that reports a slot outside the table is ignored.
  if (slot < 0 || slot >= timed_slot_count) return;
  // One effect per slot: a second effect of the same slot prolongs the running one, and the new
  // one is not kept.
  if (timed_[slot])
    timed_[slot]->prolong();
  else
    timed_[slot] = effect;
}

void GameBonuses::update_timed(float dt) {
  for (int i = 0; i < timed_slot_count; ++i) {
    // Held while it runs: an effect may free its own slot while asked.
    boost::shared_ptr<BonusBase> effect = timed_[i];
    // The slot is cleared only if it still holds the same effect after is_over has run.
    if (effect && effect->is_over(dt) && timed_[i] == effect) timed_[i].reset();
  }
}

void GameBonuses::clear_timed() {
  // Clearing and then resizing leaves every slot empty but indexable, which end_go_back_and_stop
  // and end_intensifier rely on.
  timed_.clear();
  timed_.resize(timed_slot_count);
}

void GameBonuses::end_go_back_and_stop() {
  timed_[static_cast<int>(TimedBonusSlot::go_back)].reset();
  timed_[static_cast<int>(TimedBonusSlot::stop)].reset();
}

void GameBonuses::end_intensifier() {
  timed_[static_cast<int>(TimedBonusSlot::intensifier)].reset();
}

bool GameBonuses::is_active(TimedBonusSlot slot) const {
  const int i = static_cast<int>(slot);
  // Bounds-checked so a slot outside the table reads as inactive.
  return i >= 0 && i < static_cast<int>(timed_.size()) && timed_[i];
}

bool GameBonuses::is_slowing_active() const { return is_active(TimedBonusSlot::slowing); }
bool GameBonuses::is_go_back_active() const { return is_active(TimedBonusSlot::go_back); }
bool GameBonuses::is_stop_active() const { return is_active(TimedBonusSlot::stop); }
bool GameBonuses::is_intensifier_active() const { return is_active(TimedBonusSlot::intensifier); }

// --- Falling bonuses --------------------------------------------------------------

void GameBonuses::update_falling(float dt) {
  const SubLevelRules& rules = game_->rules();
  const float radius = tunables::bonuses_bonusfall_radius.value();
  const boost::shared_ptr<Platform> platform = game_->platform();
  for (FallingList::iterator it = falling_.begin(); it != falling_.end();) {
    // Held while it acts: the catch may change the list.
    const boost::shared_ptr<BonusFall> bonus = *it;
    const Point p = bonus->position();
    // A bonus at or past the left edge bounces off side 0, one at field_width - 1 or beyond off
    // side 1.
    if (p.x <= 0)
      bonus->bounce(0);
    else if (p.x >= rules.field_width - 1)
      bonus->bounce(1);
    // A bonus is gone only once its top edge passes the field bottom; every missed bonus except
    // sequence_acceleration is reported as bonus_missed for the medals.
    if (p.y - radius > rules.field_height) {
      game_->remove_obj(bonus);
      it = falling_.erase(it);
      if (bonus->kind() != BonusKind::sequence_acceleration)
        game_->emit(make_game_action<GameActionMedalsStats>(
            GameActionType::medals_stats, static_cast<int>(MedalsStatsEvent::bonus_missed)));
    } else if (platform && platform->contains(p)) {
      bonus->on_catch();
      game_->remove_obj(bonus);
      // The effect may have restarted the manager and emptied the list.
      it = std::find(falling_.begin(), falling_.end(), bonus);
      if (it != falling_.end()) it = falling_.erase(it);
    } else {
      bonus->update_all(dt);
      ++it;
    }
  }
}

// --- Words ------------------------------------------------------------------------

void GameBonuses::offer_letter(char c) {
  // The first word that accepts the letter takes it, and later words never see it.
  for (const boost::shared_ptr<BonusWord>& w : words_)
    if (w->offer(c)) return;
}

std::vector<char> GameBonuses::lit_letters() const {
  std::vector<char> out;
  // Words in list order, each word's letters in its own order; the second member of a letter pair
  // marks it lit.
  for (const boost::shared_ptr<BonusWord>& w : words_)
    for (const auto& l : w->letters())
      if (l.second) out.push_back(l.first);
  return out;
}

std::vector<char> GameBonuses::unlit_letters() const {
  std::vector<char> out;
  for (const boost::shared_ptr<BonusWord>& w : words_)
    for (const auto& l : w->letters())
      if (!l.second) out.push_back(l.first);
  return out;
}

// --- Level-complete effect --------------------------------------------------------

// Kept from the start of the frame: the manager updates before the chains move.
void GameBonuses::update_level_complete_effect() {
  const std::vector<boost::shared_ptr<Way>>& ways = game_->ways();
  // Before the effect starts, each way's lead is recorded every frame: the front ball of its front
  // chain, or the way's roll-in position when no chain has a front ball.
  if (effect_positions_.empty()) {
    // Sized only once, so a way added later gets no lead entry and is skipped by the index check.
    if (lead_positions_.empty()) lead_positions_.resize(ways.size());
    for (std::size_t i = ways.size(); i-- > 0;) {
      if (i >= lead_positions_.size()) continue;
      const Sequence* front = game_->front_sequence_on(ways[i].get());
      if (front && front->front_ball())
        lead_positions_[i] = front->front_ball()->way_position();
      else
        lead_positions_[i] = ways[i]->roll_in_position();
    }
    return;
  }

  const float t = game_->time();
  // Every interval_time seconds, each unfinished way's walker steps interval_path back along the
  // way until it is no longer ahead of the lead.
  if (t >= next_explosion_time_) {
    next_explosion_time_ = t + tunables::level_complete_effect_explosions_interval_time.value();
    const float step = tunables::level_complete_effect_explosions_interval_path.value();
    for (std::size_t i = ways.size(); i-- > 0;) {
      if (i >= effect_positions_.size() || i >= lead_positions_.size()) continue;
      const boost::shared_ptr<Way>& way = ways[i];
      if (is_finished(way.get())) continue;
      WayPosition& at = effect_positions_[i];
      const WayPosition& lead = lead_positions_[i];
      if (way->is_ahead(at, lead)) {
        game_->emit(make_game_action<GameActionLevelCompleteEffect>(
            GameActionType::level_complete_effect, way->layer_at(at.index), at.x, at.y, 0, 0));
        float back = -step;
        std::int32_t portal = -1;
        way->move_along(at, back, portal);
      } else {
        // Once the walker no longer leads, the way is listed as finished and pays
        // level_complete_points for the distance from the lead to the finish, shown by one final
        // explosion at the lead.
        finished_ways_.push_back(way);
        const float left = way->distance_to_finish(lead);
        const std::int32_t points =
            level_complete_points(left, tunables::level_complete_effect_points_for_path.value());
        if (!std::isfinite(left))
          bonus_warning().entry() << "Way " << i << " has no finish; its path pays nothing"
                                  << std::endl;
        game_->add_points(points);
        game_->emit(make_game_action<GameActionLevelCompleteEffect>(
            GameActionType::level_complete_effect, way->layer_at(lead.index), lead.x, lead.y, 1,
            points));
      }
    }
  }
  // The end time is fixed only once, when every way is finished; is_level_complete_effect_over
  // turns true that long after.
  if (finished_ways_.size() >= ways.size() && effect_end_time_ == infinity)
    effect_end_time_ = t + tunables::level_complete_effect_time_after_last_explosion.value();
}

bool GameBonuses::is_finished(const Way* way) const {
  // Compared through the locked pointer, so a finished way that no longer exists matches no live
  // way.
  return std::any_of(finished_ways_.begin(), finished_ways_.end(),
                     [way](const boost::weak_ptr<Way>& f) { return f.lock().get() == way; });
}

// Acts once; the game calls it in every frame of its completing phase.
void GameBonuses::start_level_complete_effect() {
  // Filled walker positions mean the effect has started; the no-ways branch leaves them empty and
  // relies on effect_end_time_ to act only once.
  if (!effect_positions_.empty()) return;
  const std::vector<boost::shared_ptr<Way>>& ways = game_->ways();
  if (ways.empty()) {
    // Nothing to walk: the effect is over at once rather than never.
    if (effect_end_time_ == infinity) {
      bonus_warning().entry() << "Level complete without main ways" << std::endl;
      next_explosion_time_ = effect_end_time_ = game_->time();
      game_->emit(make_game_action<GameActionLevelCompleteEffectStart>(
          GameActionType::level_complete_effect_start, 0.0f));
    }
    return;
  }
  // If the recorded leads do not match the ways, every lead is reset to its way's roll-in
  // position.
  if (lead_positions_.size() != ways.size()) {
    lead_positions_.resize(ways.size());
    for (std::size_t i = 0; i < ways.size(); ++i) lead_positions_[i] = ways[i]->roll_in_position();
  }
  effect_positions_.resize(ways.size());
  // Walker speed in path units per second. Example: a step of 30 every 0.1 s gives 300, so a walk
  // of 600 takes 2 s.
  const float speed = tunables::level_complete_effect_explosions_interval_path.value() /
                      tunables::level_complete_effect_explosions_interval_time.value();
  float duration = 0;
  for (std::size_t i = ways.size(); i-- > 0;) {
    effect_positions_[i] = ways[i]->complete_effect_position();
    const float d = ways[i]->distance_between(lead_positions_[i], effect_positions_[i]) / speed;
    // The announced duration is the longest walk among the ways.
    if (d > duration) duration = d;
  }
  // Set to the current time so the first explosions fire on the next update.
  next_explosion_time_ = game_->time();
  game_->emit(make_game_action<GameActionLevelCompleteEffectStart>(
      GameActionType::level_complete_effect_start, duration));
}

bool GameBonuses::is_level_complete_effect_over() const {
  // effect_end_time_ stays infinity until the walk ends, so this is false before then.
  return game_->time() >= effect_end_time_;
}

// --- Save block -------------------------------------------------------------------

namespace {

// The weight table and the finished ways are counted as they stand: a
// negative count reads as none.
std::int64_t read_plain_count(io::IStream& in) {
  // Widened to 64 bits, so a negative stored count stays negative and the loops read nothing.
  std::int32_t n = 0;
  io::read_int32(in, n);
  return n;
}

void transfer(io::OStream& out, const GameBonuses::WeightTable& weights) {
  out.write_int32(static_cast<std::int32_t>(weights.size()));
  for (const auto& w : weights) {
    out.write_int32(w.first);
    out.write_int32(w.second);
  }
}

void transfer(io::IStream& in, GameBonuses::WeightTable& weights) {
  weights.clear();
  for (std::int64_t n = read_plain_count(in); n > 0 && in.good(); --n) {
    float key = 0;
    std::int32_t kind = 0;
    io::read_int32(in, key);
    io::read_int32(in, kind);
    // An entry read from a failed stream is not added.
    if (in.good()) weights[key] = kind;
  }
}

void transfer(io::OStream& out, const GameBonuses::FinishedWays& ways) {
  out.write_int32(static_cast<std::int32_t>(ways.size()));
  for (const boost::weak_ptr<Way>& w : ways) io::write_weak(out, w);
}

// A way listed twice counts once.
void transfer(io::IStream& in, GameBonuses::FinishedWays& ways) {
  ways.clear();
  for (std::int64_t n = read_plain_count(in); n > 0 && in.good(); --n) {
    boost::weak_ptr<Way> w;
    io::read_weak(in, w);
    const boost::shared_ptr<Way> way = w.lock();
    // Entries whose way cannot be locked after reading are dropped.
    if (in.good() && way &&
        std::none_of(ways.begin(), ways.end(),
                     [&](const boost::weak_ptr<Way>& f) { return f.lock() == way; }))
      ways.push_back(w);
  }
}

} // namespace

template <class Stream, class Self>
void GameBonuses::transfer_fields(Stream& s, Self& self) {
  std::uint8_t version = 0, spare = 0; // both written as 0, neither used
  // Saving and loading share this one sequence, so the stream format is exactly this field order;
  // a field added here changes both at the same place.
  transfer(s, version);
  transfer(s, self.timed_);
  transfer(s, self.falling_);
  transfer(s, self.words_);
  transfer(s, self.chain_);
  transfer(s, self.combo_);
  transfer(s, self.shot_scored_);
  transfer(s, spare);
  transfer(s, self.weights_);
  transfer(s, self.lead_positions_);
  transfer(s, self.effect_positions_);
  transfer(s, self.next_explosion_time_);
  transfer(s, self.effect_end_time_);
  transfer(s, self.finished_ways_);
  transfer(s, self.spawn_serial_);
}

void GameBonuses::save(io::OStream& out) const { transfer_fields(out, *this); }

void GameBonuses::load(io::IStream& in, Game* game) {
  // The manager takes the loading game as its own before its fields are read.
  game_ = game;
  transfer_fields(in, *this);

  // A damaged block must not leave the slots indexable out of range.
  timed_.resize(timed_slot_count);
  // Loaded effects and words are pointed at the new game before anything can update them.
  for (const boost::shared_ptr<BonusBase>& e : timed_)
    if (e) e->set_game(game);
  for (const boost::shared_ptr<BonusWord>& w : words_)
    if (w) w->set_game(game);
  // Null handles from the block are dropped; every other falling bonus is relinked and announced
  // anew through add_obj.
  for (FallingList::iterator it = falling_.begin(); it != falling_.end();) {
    if (!*it) {
      it = falling_.erase(it);
      continue;
    }
    (*it)->relink(game);
    game->add_obj(*it);
    ++it;
  }
}

} // namespace vorsk::zv::logic
