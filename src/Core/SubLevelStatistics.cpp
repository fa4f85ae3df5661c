/*
 * Keeps one sub-level run's figures, or the best over runs, each with the stage and player that
 * reached it. FigureTable lists the eleven whole-number figures by member pointer, so set_stage,
 * set_player_name, merge_best, load_defaults, write and read walk them in one fixed order and
 * handle time_expend beside them. During a run the start coins, start score and last time must be
 * set first, because set_coins, set_score and update_time count from them. write and read share
 * that table order, so they must change together.
 */
#include "Core/SubLevelStatistics.h"

#include "vorsk/SkinLookup.h"
#include "vorsk/Stream.h"
#include "vorsk/XmlAttributeDocument.h"

namespace vorsk::zv::core {

template <class T>
void StatisticValueOf<T>::write(io::OStream& out) const {
  const std::uint8_t version = 0;
  out.write_byte(version);
  out.write_int32(value);
  stage.write(out);
  io::write_string(out, name);
}

template <class T>
void StatisticValueOf<T>::read(io::IStream& in) {
  std::uint8_t version = 0;
  // The version byte is read but not checked.
  io::read_byte(in, version);
  io::read_int32(in, value);
  stage.read(in);
  io::read_string(in, name);
}

// Instantiated for both value types here because the member bodies exist only in this file.
template struct StatisticValueOf<std::uint32_t>;
template struct StatisticValueOf<float>;

// The eleven whole-number figures in stream order, with their names in the
// records document and which way is better.
struct SubLevelStatistics::FigureTable {
  struct Figure {
    const char* name;
    StatisticValue SubLevelStatistics::*member;
    bool smaller_wins;
  };
  // This order is the stream order; reordering makes existing streams read into the wrong figures.
  // Only lifes_expend wins by being smaller.
  static constexpr Figure figures[] = {
      {"chain_num", &SubLevelStatistics::chain_num_, false},
      {"combo_num", &SubLevelStatistics::combo_num_, false},
      {"indirect_num", &SubLevelStatistics::indirect_num_, false},
      {"sniper_num", &SubLevelStatistics::sniper_num_, false},
      {"coins_num", &SubLevelStatistics::coins_num_, false},
      {"words_num", &SubLevelStatistics::words_num_, false},
      {"chain_max", &SubLevelStatistics::chain_max_, false},
      {"combo_max", &SubLevelStatistics::combo_max_, false},
      {"indirect_max", &SubLevelStatistics::indirect_max_, false},
      {"score", &SubLevelStatistics::score_, false},
      {"lifes_expend", &SubLevelStatistics::lifes_expend_, true},
  };
  static constexpr const char* time_name = "time_expend";
};

namespace {

template <class T>
void take_if_better(StatisticValueOf<T>& mine, const StatisticValueOf<T>& other,
                    bool smaller_wins) {
  // Strict comparison, so a tie keeps the current holder. Example: lifes_expend mine 3, other 2
  // takes other's value, stage and name.
  bool better = smaller_wins ? other.value < mine.value : other.value > mine.value;
  if (better) mine = other;
}

} // namespace

SubLevelStatistics::SubLevelStatistics() = default;

// Also zeroes the start values, last time and has_data.
void SubLevelStatistics::reset() { *this = SubLevelStatistics(); }

void SubLevelStatistics::set_coins(std::int32_t coins) {
  // Example: start 40, coins 55 gives 15.
  coins_num_.value = static_cast<std::uint32_t>(coins - start_coins_);
}

void SubLevelStatistics::set_score(std::int32_t points) {
  score_.value = static_cast<std::uint32_t>(points - start_score_);
}

void SubLevelStatistics::update_time(float now) {
  // Example: last time 10.0, now 12.5 adds 2.5. Any update marks the record as holding data.
  time_expend_.value += now - last_time_;
  last_time_ = now;
  has_data_ = true;
}

void SubLevelStatistics::add_chain() { ++chain_num_.value; }
void SubLevelStatistics::add_combo() { ++combo_num_.value; }
void SubLevelStatistics::add_indirect() { ++indirect_num_.value; }
void SubLevelStatistics::add_sniper() { ++sniper_num_.value; }
void SubLevelStatistics::add_word() { ++words_num_.value; }
void SubLevelStatistics::add_life_spent() { ++lifes_expend_.value; }

void SubLevelStatistics::update_chain_max(std::uint32_t n) {
  // Keeps only the largest n seen.
  if (n > chain_max_.value) chain_max_.value = n;
}
void SubLevelStatistics::update_combo_max(std::uint32_t n) {
  if (n > combo_max_.value) combo_max_.value = n;
}
void SubLevelStatistics::update_indirect_max(std::uint32_t n) {
  if (n > indirect_max_.value) indirect_max_.value = n;
}

void SubLevelStatistics::set_stage(const GameStage& stage) {
  for (const auto& f : FigureTable::figures) (this->*f.member).stage = stage;
  time_expend_.stage = stage;
}

void SubLevelStatistics::set_player_name(const std::string& name) {
  for (const auto& f : FigureTable::figures) (this->*f.member).name = name;
  time_expend_.name = name;
}

void SubLevelStatistics::merge_best(const SubLevelStatistics& other) {
  // An empty record takes other whole, start values and has_data included. Its zeros are never
  // compared, so lifes_expend 0 cannot win every later merge.
  if (!has_data_) {
    *this = other;
    return;
  }
  for (const auto& f : FigureTable::figures)
    take_if_better(this->*f.member, other.*f.member, f.smaller_wins);
  take_if_better(time_expend_, other.time_expend_, true);
}

void SubLevelStatistics::load_defaults(const XmlAttributeDocument& document,
                                       const GameStage& stage) {
  // Stage level 0, sub-level 2 reads section "sub_level_0_2" and stores its record as stage (1,
  // 3).
  const std::string section =
      "sub_level_" + std::to_string(stage.level()) + "_" + std::to_string(stage.sub_level());
  const std::string name_key = section + "/@name";
  const std::string time_key = section + "/@" + FigureTable::time_name;

  // A sub-level the document does not describe gets no record: zero times and
  // lives would be best values nobody could ever beat.
  bool described = document.has(name_key) || document.has(time_key);
  for (const auto& f : FigureTable::figures)
    described = described || document.has(section + "/@" + f.name);
  if (!described) {
    reset();
    return;
  }

  const std::string key = document.get_string(name_key);
  // The stored key names a text under "menu/best-results/default/", so the name shown comes from
  // the skin's texts.
  const std::string name = SkinLookup::instance().text("menu/best-results/default/" + key);
  has_data_ = true;
  set_player_name(name);
  set_stage(GameStage(stage.level() + 1, stage.sub_level() + 1));
  for (const auto& f : FigureTable::figures)
    (this->*f.member).value = document.get_unsigned(section + "/@" + f.name, 0u);
  time_expend_.value = document.get_float(time_key, 0.0f);
}

void SubLevelStatistics::write(io::OStream& out) const {
  const std::uint8_t version = 0;
  const std::uint8_t has_data = has_data_ ? 1 : 0;
  // Order must match read exactly: version, has_data, eleven figures, time, start coins, start
  // score, last time.
  out.write_byte(version);
  out.write_byte(has_data);
  for (const auto& f : FigureTable::figures) (this->*f.member).write(out);
  time_expend_.write(out);
  out.write_int32(start_coins_);
  out.write_int32(start_score_);
  out.write_int32(last_time_);
}

void SubLevelStatistics::read(io::IStream& in) {
  std::uint8_t version = 0;
  io::read_byte(in, version);
  io::read_byte(in, has_data_);
  for (const auto& f : FigureTable::figures) (this->*f.member).read(in);
  time_expend_.read(in);
  io::read_int32(in, start_coins_);
  io::read_int32(in, start_score_);
  io::read_int32(in, last_time_);
}

} // namespace vorsk::zv::core
