#pragma once
// One player's progress and records: the stage of each game mode, the last
// autosave, the values carried between campaign sub-levels, statistics,
// medals, best results and the id that names the player's autosave file.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Core/GameStage.h"
#include "Core/GuidSource.h"
#include "Core/LevelResult.h"
#include "Core/MedalRun.h"
#include "Core/ProfileProperty.h"
#include "Core/SubLevelStatistics.h"

namespace vorsk::zv::core {

// What the next campaign sub-level starts with.
struct CampaignCarry {
  std::int32_t lives = 0;
  std::int32_t coins = 0;
  std::int32_t points = 0;
  std::vector<std::uint8_t> letters;
};

class CampaignPlayer : public ProfileProperty {
public:
  static constexpr std::int32_t current_version = 13;
  static constexpr int medal_count_total = 24;
  static constexpr int grade_count = 3;

  CampaignPlayer();

  // The stage of the current mode; setting it in the campaign also raises
  // the highest level reached.
  GameStage& stage();
  void set_stage(const GameStage& stage);

  bool show_help() const { return show_help_; }
  void set_show_help(bool show) { show_help_ = show; }

  // The campaign flag and carry belong to the campaign mode only.
  bool campaign_flag() const;
  void set_campaign_flag(bool flag);
  void set_campaign_carry(const CampaignCarry& carry);
  const CampaignCarry& campaign_carry() const { return carry_; }

  // Keeps the better of the stored result and r.
  void store_best_result(const std::string& key, const boost::shared_ptr<LevelResultI>& r);
  boost::shared_ptr<LevelResultI> best_result(const std::string& key) const;

  // The player's record of a sub-level, made empty on first use.
  SubLevelStatistics& sub_level_statistics(const std::string& key);

  void add_medal(int medal, int grade);
  int medal_count(int medal, int grade) const;
  void update_medal_best(int medal, std::uint32_t value);
  std::uint32_t medal_best(int medal) const;
  void update_longest_time(float t);
  float longest_time() const { return longest_time_; }
  void update_grade_best(int grade, std::uint32_t value);
  std::uint32_t grade_best(int grade) const;

  // Made from a new GUID on first use and kept; "S" follows it in single mode.
  std::string id();

  // Single mode opens once the campaign is completed.
  bool single_mode_unlocked() const { return campaign_completed; }
  void set_single_mode_unlocked(bool unlocked) { campaign_completed = unlocked; }

  // Writes the current version; reads every version from 0 up.
  void write(io::OStream& out) const override;
  void read(io::IStream& in) override;

  // 0 campaign, 1 single; any other value counts as single.
  std::int32_t mode = 0;
  std::uint32_t max_level = 0;
  std::int32_t autosave_points[2] = {0, 0};
  GameStage autosave_stage[2];
  SubLevelStatistics run_statistics[2];
  SubLevelStatistics best_statistics;
  MedalRun medal_runs[2];
  bool campaign_completed = false;

  // The index of the current mode's per-mode fields.
  int mode_index() const { return mode == 0 ? 0 : 1; }

private:
  struct Reader;
  friend struct Reader;

  GameStage stage_[2];
  std::map<std::string, boost::shared_ptr<LevelResultI>> best_results_;
  bool show_help_ = true;
  std::string id_;
  bool campaign_flag_ = false;
  CampaignCarry carry_;
  std::map<std::string, SubLevelStatistics> sub_level_statistics_;
  std::int32_t medal_counts_[medal_count_total * grade_count] = {};
  std::uint32_t medal_best_[medal_count_total] = {};
  float longest_time_ = 0;
  std::uint32_t grade_best_[grade_count] = {};
};

// The id text of a GUID: four little-endian words, each as eight digits from
// its lowest four bits up, digit v being "1234567890ABCDEF"[v].
std::string guid_text(const Guid& guid);

} // namespace vorsk::zv::core
