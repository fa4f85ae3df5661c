#pragma once
// The game's bonus manager: falling bonuses in flight, the six slots of timed
// effects, the bonus words, the combo and chain counters of scoring, the
// weight table of dropped kinds, the drops themselves and the state of the
// level-complete effect. Advanced once per frame by the game.
#include <cstdint>
#include <list>
#include <map>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "logic/FallingBonus.h"
#include "logic/WayPosition.h"
#include "vorsk/math/Point2.h"

namespace vorsk::io {
class IStream;
class OStream;
} // namespace vorsk::io

namespace vorsk::zv::logic {

class BonusBase;
class BonusWord;
class Game;
class Way;

// Index into the timed slots.
enum class TimedBonusSlot : std::int32_t {
  slowing = 0,
  go_back = 1,
  stop = 2,
  pull_in = 3,
  intensifier = 4,
  unused = 5,
  unset = 6, // a default-constructed effect until its saved slot is read
};

constexpr int timed_slot_count = 6;

class GameBonuses {
public:
  using Point = math::Point2<float>;
  using TimedSlots = std::vector<boost::shared_ptr<BonusBase>>;
  using FallingList = std::list<boost::shared_ptr<BonusFall>>;
  using WordList = std::vector<boost::shared_ptr<BonusWord>>;
  using WeightTable = std::map<float, std::int32_t>;
  // In the order the ways finished, so that a save of one game is always the
  // same bytes.
  using FinishedWays = std::vector<boost::weak_ptr<Way>>;

  // One word, worth a life, with the skin's text "menu/bonus_word".
  explicit GameBonuses(Game* game);
  ~GameBonuses();
  GameBonuses(const GameBonuses&) = delete;
  GameBonuses& operator=(const GameBonuses&) = delete;

  // Level-complete step, timed effects, falling bonuses, chain end test.
  void update(float dt);
  // Ends the timed effects, the level-complete effect and the counters, and
  // takes every falling bonus out of the game. Weights and words stay.
  void restart();
  void clear();

  // --- Scoring counters ---------------------------------------------------
  // True when this consumption is the first one of the shot to score.
  bool count_consumption(bool from_shot, bool scoring);
  // A plain shot leaves the platform: a shot that scored keeps the combo.
  void end_shot();
  std::int32_t chain() const { return chain_; }
  std::int32_t combo() const { return combo_; }
  bool shot_scored() const { return shot_scored_; }

  // --- Weighted draws -----------------------------------------------------
  // Pairs of (BonusKind, weight); kind 15 never enters the table and only
  // positive weights do, but every weight counts toward the total.
  void set_weights(const std::vector<std::pair<BonusKind, float>>& weights);
  // The first entry whose key is strictly above a fraction of rand(); the
  // last one when none is. empty_type for an empty table.
  BonusKind draw_kind();
  const WeightTable& weights() const { return weights_; }

  // --- Drops --------------------------------------------------------------
  // Each appends a new falling bonus and announces it; null when nothing
  // could be made.
  BonusFall* spawn_bonus(Point position);
  BonusFall* spawn_jewel(Point position);
  BonusFall* spawn_coin(Point position);
  // Makes and announces a bonus of the given kind (1..15); null for another.
  BonusFall* spawn_kind(BonusKind kind, Point position);
  // The serial of the next bonus made in this frame (0, 1, ...).
  unsigned next_spawn_serial();
  const FallingList& falling() const { return falling_; }

  // --- Timed effects ------------------------------------------------------
  // Into its slot; an occupied slot is prolonged and the new one dropped.
  void add_timed(const boost::shared_ptr<BonusBase>& effect);
  void clear_timed();
  void end_go_back_and_stop();
  void end_intensifier();
  bool is_slowing_active() const;
  bool is_go_back_active() const;
  bool is_stop_active() const;
  bool is_intensifier_active() const;
  bool is_active(TimedBonusSlot slot) const;
  const TimedSlots& timed() const { return timed_; }

  // --- Words --------------------------------------------------------------
  // Offered to each word in turn until one takes it.
  void offer_letter(char c);
  std::vector<char> lit_letters() const;
  // The unlit letters of every word, word by word (a letter twice unlit is
  // listed twice).
  std::vector<char> unlit_letters() const;
  const WordList& words() const { return words_; }
  WordList& words() { return words_; }

  // --- Level-complete effect ----------------------------------------------
  void start_level_complete_effect();
  void update_level_complete_effect();
  bool is_level_complete_effect_over() const;
  bool is_level_complete_effect_started() const { return !effect_positions_.empty(); }
  const std::vector<WayPosition>& lead_positions() const { return lead_positions_; }
  const std::vector<WayPosition>& effect_positions() const { return effect_positions_; }
  float next_explosion_time() const { return next_explosion_time_; }
  float effect_end_time() const { return effect_end_time_; }

  // --- Save block ---------------------------------------------------------
  void save(io::OStream& out) const;
  // Into an emptied manager; effects and words get the game back, falling
  // bonuses are relinked and announced again.
  void load(io::IStream& in, Game* game);

  Game* game() const { return game_; }

private:
  void update_timed(float dt);
  void update_falling(float dt);
  void chain_end_test();
  BonusFall* drop(BonusFall* bonus);
  bool is_finished(const Way* way) const;
  // The save block's fields in stream order, for writing and reading alike.
  template <class Stream, class Self>
  static void transfer_fields(Stream& s, Self& self);

  Game* game_;
  TimedSlots timed_;
  FallingList falling_;
  WordList words_;
  std::int32_t chain_ = 0;
  std::int32_t combo_ = 0;
  bool shot_scored_ = false;
  WeightTable weights_;
  std::vector<WayPosition> lead_positions_;
  std::vector<WayPosition> effect_positions_;
  float next_explosion_time_;
  float effect_end_time_;
  FinishedWays finished_ways_;
  unsigned spawn_serial_ = 0;
};

} // namespace vorsk::zv::logic
