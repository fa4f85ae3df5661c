/*
 * Keeps one player's campaign progress (stages, autosaves and run statistics for two modes, best
 * level results and sub-level statistics keyed by text, medal counts and bests) and serializes it.
 * Most accessors act on the slot chosen by mode_index(), and several campaign-only values change
 * only while it is 0. write emits the layout of the table's last row. read takes the leading
 * version number and runs the matching row of Reader's table, one reader function per item,
 * stopping at the first stream failure. write, the table and current_version therefore have to
 * stay in step.
 */
#include "Core/CampaignPlayer.h"

#include <algorithm>
#include <initializer_list>

#include "vorsk/Ptr.h"

namespace vorsk::zv::core {

namespace {

// Bounds for medal and grade indices; the accessors below ignore, or return 0 for, values outside
// them.
bool valid_medal(int medal) { return medal >= 0 && medal < CampaignPlayer::medal_count_total; }
bool valid_grade(int grade) { return grade >= 0 && grade < CampaignPlayer::grade_count; }

// Bools are stored as one byte, 1 for true and 0 for false.
void write_bool(io::OStream& out, bool value) {
  const std::uint8_t byte = value ? 1 : 0;
  out.write_byte(byte);
}

// Each element goes out as a 32-bit integer in index order; read_array reads back exactly N of
// them, so both sides depend only on the array length.
template <class T, std::size_t N>
void write_array(io::OStream& out, const T (&values)[N]) {
  for (const T& v : values) out.write_int32(v);
}

template <class T, std::size_t N>
void read_array(io::IStream& in, T (&values)[N]) {
  for (T& v : values) io::read_int32(in, v);
}

// Layout: a zero version byte, lives, coins, points, a 32-bit letter count, then the raw letter
// bytes.
void write_carry(io::OStream& out, const CampaignCarry& carry) {
  const std::uint8_t version = 0;
  out.write_byte(version);
  out.write_int32(carry.lives);
  out.write_int32(carry.coins);
  out.write_int32(carry.points);
  const std::int32_t count = static_cast<std::int32_t>(carry.letters.size());
  out.write_int32(count);
  if (!carry.letters.empty()) out.write(carry.letters.data(), carry.letters.size());
}

void read_carry(io::IStream& in, CampaignCarry& carry) {
  std::uint8_t version = 0;
  // Read to keep the position in step; its value is not used.
  io::read_byte(in, version);
  io::read_int32(in, carry.lives);
  io::read_int32(in, carry.coins);
  io::read_int32(in, carry.points);
  carry.letters.clear();
  // Taken in bounded steps: a damaged count cannot allocate more than the
  // file holds.
  std::int64_t count = io::read_length(in, true);
  // A count of 10000 is read as 4096, 4096 and 1808 bytes; a short read trims letters to what
  // arrived and stops.
  while (count > 0 && in.good()) {
    std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(count, 4096));
    std::size_t at = carry.letters.size();
    carry.letters.resize(at + n);
    std::size_t got = in.read(carry.letters.data() + at, n);
    if (got < n) {
      carry.letters.resize(at + got);
      break;
    }
    count -= static_cast<std::int64_t>(n);
  }
}

} // namespace

// Builds 32 characters from 16 bytes: each group of four is taken as a little-endian 32-bit word,
// whose eight nibbles are written lowest first.
std::string guid_text(const Guid& guid) {
  static const char digits[] = "1234567890ABCDEF";
  std::string text;
  for (std::size_t w = 0; w < 4; ++w) {
    std::uint32_t word = 0;
    for (std::size_t b = 0; b < 4; ++b) word |= std::uint32_t(guid[4 * w + b]) << (8 * b);
    for (int nibble = 0; nibble < 8; ++nibble) text += digits[(word >> (4 * nibble)) & 0xF];
  }
  return text;
}

CampaignPlayer::CampaignPlayer() = default;

// Two slots, one per mode, matching the two modes that write and read handle.
GameStage& CampaignPlayer::stage() { return stage_[mode_index()]; }

void CampaignPlayer::set_stage(const GameStage& stage) {
  stage_[mode_index()] = stage;
  // max_level only rises, only in mode 0 and only for positive levels: after level 3 and then
  // level 2 it stays 3.
  if (mode_index() == 0 && stage.level() > 0 &&
      static_cast<std::uint32_t>(stage.level()) > max_level)
    max_level = static_cast<std::uint32_t>(stage.level());
}

// Outside mode 0 the flag reads as false and neither the flag nor the carry is stored.
bool CampaignPlayer::campaign_flag() const { return mode_index() == 0 && campaign_flag_; }

void CampaignPlayer::set_campaign_flag(bool flag) {
  if (mode_index() == 0) campaign_flag_ = flag;
}

void CampaignPlayer::set_campaign_carry(const CampaignCarry& carry) {
  if (mode_index() == 0) carry_ = carry;
}

void CampaignPlayer::store_best_result(const std::string& key,
                                       const boost::shared_ptr<LevelResultI>& r) {
  boost::shared_ptr<LevelResultI>& stored = best_results_[key];
  // An empty slot takes r even when r is null; afterwards only a non-null r that stored->less(*r)
  // ranks higher replaces it.
  if (!stored || (r && stored->less(*r))) stored = r;
}

boost::shared_ptr<LevelResultI> CampaignPlayer::best_result(const std::string& key) const {
  auto found = best_results_.find(key);
  return found == best_results_.end() ? boost::shared_ptr<LevelResultI>() : found->second;
}

SubLevelStatistics& CampaignPlayer::sub_level_statistics(const std::string& key) {
  // operator[] creates an empty record for an unknown key, so this also adds entries.
  return sub_level_statistics_[key];
}

void CampaignPlayer::add_medal(int medal, int grade) {
  // Counts sit in one flat array, three entries per medal, one per grade; invalid pairs are
  // ignored.
  if (valid_medal(medal) && valid_grade(grade)) ++medal_counts_[3 * medal + grade];
}

int CampaignPlayer::medal_count(int medal, int grade) const {
  return valid_medal(medal) && valid_grade(grade) ? medal_counts_[3 * medal + grade] : 0;
}

void CampaignPlayer::update_medal_best(int medal, std::uint32_t value) {
  if (valid_medal(medal) && value > medal_best_[medal]) medal_best_[medal] = value;
}

std::uint32_t CampaignPlayer::medal_best(int medal) const {
  return valid_medal(medal) ? medal_best_[medal] : 0;
}

void CampaignPlayer::update_longest_time(float t) {
  if (t > longest_time_) longest_time_ = t;
}

void CampaignPlayer::update_grade_best(int grade, std::uint32_t value) {
  if (valid_grade(grade) && value > grade_best_[grade]) grade_best_[grade] = value;
}

std::uint32_t CampaignPlayer::grade_best(int grade) const {
  return valid_grade(grade) ? grade_best_[grade] : 0;
}

std::string CampaignPlayer::id() {
  // The id is generated on first request and kept from then on; the non-zero mode gets the same id
  // with S appended.
  if (id_.empty()) id_ = guid_text(new_guid());
  return mode_index() == 0 ? id_ : id_ + "S";
}

// Every item a body of some version holds, and which items each version
// holds in which order.
struct CampaignPlayer::Reader {
  using Item = void (*)(CampaignPlayer&, io::IStream&);

  // Reads and discards a name that older versions stored.
  static void old_name(CampaignPlayer&, io::IStream& in) {
    std::string name;
    io::read_string(in, name);
  }
  static void show_help(CampaignPlayer& p, io::IStream& in) { io::read_byte(in, p.show_help_); }
  static void best_results(CampaignPlayer& p, io::IStream& in) {
    // Clears first so a load replaces rather than merges; a negative count reads no entries, and
    // an entry whose read failed is not stored.
    p.best_results_.clear();
    std::int32_t count = 0;
    io::read_int32(in, count);
    for (std::int32_t i = 0; i < count && in.good(); ++i) {
      std::string key;
      io::read_string(in, key);
      boost::shared_ptr<LevelResultI> result;
      io::read_shared(in, result);
      if (!in.good()) break;
      p.best_results_[key] = result;
    }
  }
  static void id(CampaignPlayer& p, io::IStream& in) { io::read_string(in, p.id_); }
  static void autosave0(CampaignPlayer& p, io::IStream& in) {
    io::read_int32(in, p.autosave_points[0]);
    p.autosave_stage[0].read(in);
  }
  static void campaign_flag(CampaignPlayer& p, io::IStream& in) {
    io::read_byte(in, p.campaign_flag_);
  }
  static void carry(CampaignPlayer& p, io::IStream& in) { read_carry(in, p.carry_); }
  static void run_statistics0(CampaignPlayer& p, io::IStream& in) { p.run_statistics[0].read(in); }
  static void best_statistics(CampaignPlayer& p, io::IStream& in) { p.best_statistics.read(in); }
  static void stage0(CampaignPlayer& p, io::IStream& in) { p.stage_[0].read(in); }
  static void max_level(CampaignPlayer& p, io::IStream& in) { io::read_int32(in, p.max_level); }
  static void modes(CampaignPlayer& p, io::IStream& in) {
    for (int m = 0; m < 2; ++m) {
      io::read_int32(in, p.autosave_points[m]);
      p.autosave_stage[m].read(in);
      p.run_statistics[m].read(in);
      p.stage_[m].read(in);
    }
  }
  static void sub_level_statistics(CampaignPlayer& p, io::IStream& in) {
    p.sub_level_statistics_.clear();
    std::int32_t count = 0;
    io::read_int32(in, count);
    for (std::int32_t i = 0; i < count && in.good(); ++i) {
      std::string key;
      io::read_string(in, key);
      SubLevelStatistics record;
      record.read(in);
      if (!in.good()) break;
      p.sub_level_statistics_[key] = record;
    }
  }
  static void mode(CampaignPlayer& p, io::IStream& in) { io::read_int32(in, p.mode); }
  static void campaign_completed(CampaignPlayer& p, io::IStream& in) {
    io::read_byte(in, p.campaign_completed);
  }
  static void medal_counts(CampaignPlayer& p, io::IStream& in) { read_array(in, p.medal_counts_); }
  static void medal_runs(CampaignPlayer& p, io::IStream& in) {
    p.medal_runs[0].read(in);
    p.medal_runs[1].read(in);
  }
  static void medal_best(CampaignPlayer& p, io::IStream& in) { read_array(in, p.medal_best_); }
  static void longest_time(CampaignPlayer& p, io::IStream& in) {
    io::read_int32(in, p.longest_time_);
  }
  static void grade_best(CampaignPlayer& p, io::IStream& in) { read_array(in, p.grade_best_); }

  // Row n lists the items of version n in stream order; versions outside 0 to current_version read
  // nothing.
  static const std::vector<Item>& items(std::int32_t version) {
    static const std::vector<Item> v4 = {best_results, old_name, show_help, id, autosave0};
    static const std::vector<Item> v5 = concat(v4, {campaign_flag, carry});
    static const std::vector<Item> v6 = concat(v5, {run_statistics0});
    static const std::vector<Item> v7 = concat(v6, {best_statistics});
    static const std::vector<Item> v10 = {best_results,
                                          show_help,
                                          id,
                                          modes,
                                          campaign_flag,
                                          carry,
                                          best_statistics,
                                          max_level,
                                          sub_level_statistics,
                                          mode,
                                          campaign_completed};
    static const std::vector<Item> v11 = concat(v10, {medal_counts});
    static const std::vector<Item> v12 = concat(v11, {medal_runs});
    // Version 8 ends with an extra discarded name; version 9 is listed item by item because it
    // drops old_name and adds stage0 and max_level, while version 10 replaces the first-slot items
    // with modes.
    static const std::vector<Item> table[] = {
        {old_name},
        {old_name, show_help},
        {best_results, old_name, show_help},
        {best_results, old_name, show_help, id},
        v4,
        v5,
        v6,
        v7,
        concat(v7, {old_name}),
        {best_results, show_help, id, autosave0, campaign_flag, carry, run_statistics0,
         best_statistics, stage0, max_level},
        v10,
        v11,
        v12,
        concat(v12, {medal_best, longest_time, grade_best}),
    };
    static const std::vector<Item> nothing;
    return version >= 0 && version <= current_version ? table[version] : nothing;
  }

  static std::vector<Item> concat(const std::vector<Item>& head, std::initializer_list<Item> tail) {
    std::vector<Item> all = head;
    all.insert(all.end(), tail);
    return all;
  }
};

// Writes the items of the table's last row in that order; each reader function there consumes
// exactly one step here.
void CampaignPlayer::write(io::OStream& out) const {
  out.write_int32(current_version);

  const std::int32_t result_count = static_cast<std::int32_t>(best_results_.size());
  out.write_int32(result_count);
  for (const auto& [key, result] : best_results_) {
    io::write_string(out, key);
    io::write_shared(out, result);
  }
  write_bool(out, show_help_);
  io::write_string(out, id_);
  // Both modes' autosave, run statistics and stage, interleaved per mode as the modes reader
  // expects.
  for (int m = 0; m < 2; ++m) {
    out.write_int32(autosave_points[m]);
    autosave_stage[m].write(out);
    run_statistics[m].write(out);
    stage_[m].write(out);
  }
  write_bool(out, campaign_flag_);
  write_carry(out, carry_);
  best_statistics.write(out);
  out.write_int32(max_level);

  const std::int32_t statistics_count = static_cast<std::int32_t>(sub_level_statistics_.size());
  out.write_int32(statistics_count);
  for (const auto& [key, record] : sub_level_statistics_) {
    io::write_string(out, key);
    record.write(out);
  }
  out.write_int32(mode);
  write_bool(out, campaign_completed);
  write_array(out, medal_counts_);
  medal_runs[0].write(out);
  medal_runs[1].write(out);
  write_array(out, medal_best_);
  out.write_int32(longest_time_);
  write_array(out, grade_best_);
}

void CampaignPlayer::read(io::IStream& in) {
  // Versions before 10 carry only the first autosave slot, so the second is reset rather than kept
  // from earlier content.
  autosave_points[1] = 0;
  autosave_stage[1] = GameStage();
  std::int32_t version = 0;
  io::read_int32(in, version);
  // Stops at the first failure; with an unknown version nothing past the number is read and only
  // the reset slot changes.
  for (Reader::Item item : Reader::items(version)) {
    if (!in.good()) break;
    item(*this, in);
  }
}

} // namespace vorsk::zv::core
