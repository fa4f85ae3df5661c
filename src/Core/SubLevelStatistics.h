#pragma once
// Twelve figures of one run (or of the best runs), each with the stage where
// and the player by whom it was reached.
#include <cstdint>
#include <string>

#include "Core/GameStage.h"

namespace vorsk {
class XmlAttributeDocument;
} // namespace vorsk

namespace vorsk::zv::core {

template <class T>
struct StatisticValueOf {
  T value = 0;
  GameStage stage;
  std::string name;

  // byte 0 (version), the value's 4 bytes, stage, name.
  void write(io::OStream& out) const;
  void read(io::IStream& in);
};

using StatisticValue = StatisticValueOf<std::uint32_t>;
// time_expend: seconds.
using TimeStatisticValue = StatisticValueOf<float>;

class SubLevelStatistics {
public:
  SubLevelStatistics();
  // Back to a record without data: every figure 0, no stage, no name.
  void reset();

  bool has_data() const { return has_data_; }

  void set_start_coins(std::int32_t coins) { start_coins_ = coins; }
  void set_start_score(std::int32_t score) { start_score_ = score; }
  void set_last_time(float time) { last_time_ = time; }
  std::int32_t start_coins() const { return start_coins_; }
  std::int32_t start_score() const { return start_score_; }
  float last_time() const { return last_time_; }

  // The coins and points gained since the start values.
  void set_coins(std::int32_t coins);
  void set_score(std::int32_t points);
  // Adds the game time since the last update.
  void update_time(float now);

  void add_chain();
  void add_combo();
  void add_indirect();
  void add_sniper();
  void add_word();
  void add_life_spent();
  void update_chain_max(std::uint32_t n);
  void update_combo_max(std::uint32_t n);
  void update_indirect_max(std::uint32_t n);

  StatisticValue& chain_num() { return chain_num_; }
  StatisticValue& combo_num() { return combo_num_; }
  StatisticValue& indirect_num() { return indirect_num_; }
  StatisticValue& sniper_num() { return sniper_num_; }
  StatisticValue& coins_num() { return coins_num_; }
  StatisticValue& words_num() { return words_num_; }
  StatisticValue& chain_max() { return chain_max_; }
  StatisticValue& combo_max() { return combo_max_; }
  StatisticValue& indirect_max() { return indirect_max_; }
  StatisticValue& score() { return score_; }
  StatisticValue& lifes_expend() { return lifes_expend_; }
  TimeStatisticValue& time_expend() { return time_expend_; }
  const StatisticValue& chain_num() const { return chain_num_; }
  const StatisticValue& combo_num() const { return combo_num_; }
  const StatisticValue& indirect_num() const { return indirect_num_; }
  const StatisticValue& sniper_num() const { return sniper_num_; }
  const StatisticValue& coins_num() const { return coins_num_; }
  const StatisticValue& words_num() const { return words_num_; }
  const StatisticValue& chain_max() const { return chain_max_; }
  const StatisticValue& combo_max() const { return combo_max_; }
  const StatisticValue& indirect_max() const { return indirect_max_; }
  const StatisticValue& score() const { return score_; }
  const StatisticValue& lifes_expend() const { return lifes_expend_; }
  const TimeStatisticValue& time_expend() const { return time_expend_; }

  // The stage or the player of all twelve figures.
  void set_stage(const GameStage& stage);
  void set_player_name(const std::string& name);

  // Takes every figure of `other` that is better, with its stage and name.
  void merge_best(const SubLevelStatistics& other);

  // The shipped record of stage (L, S) from the records document: section
  // "sub_level_L_S", shown as stage (L + 1, S + 1).
  void load_defaults(const XmlAttributeDocument& document, const GameStage& stage);

  void write(io::OStream& out) const;
  void read(io::IStream& in);

private:
  struct FigureTable;
  friend struct FigureTable;

  bool has_data_ = false;
  StatisticValue chain_num_;
  StatisticValue combo_num_;
  StatisticValue indirect_num_;
  StatisticValue sniper_num_;
  StatisticValue coins_num_;
  StatisticValue words_num_;
  StatisticValue chain_max_;
  StatisticValue combo_max_;
  StatisticValue indirect_max_;
  StatisticValue score_;
  StatisticValue lifes_expend_;
  TimeStatisticValue time_expend_;
  std::int32_t start_coins_ = 0;
  std::int32_t start_score_ = 0;
  float last_time_ = 0;
};

} // namespace vorsk::zv::core
