#pragma once
// The gameplay settings of one sub-level, read once from its file.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Core/WaySettings.h"

namespace vorsk {
class XmlAttributeDocument;
} // namespace vorsk

namespace vorsk::zv::core {

// (bonus kind code, drop weight)
using BonusProbability = std::pair<std::int32_t, float>;

class SubLevelSettings {
public:
  SubLevelSettings();
  SubLevelSettings(const SubLevelSettings& other);
  SubLevelSettings& operator=(const SubLevelSettings& other);
  ~SubLevelSettings();

  // Reads the keys below "sub-level/settings/"; a value that does not convert
  // or an unknown colour name raises.
  bool load(const XmlAttributeDocument& document);

  std::int32_t storage() const;
  std::pair<float, float> balls_for_bonus() const;
  std::pair<float, float> balls_for_coin() const;
  std::int32_t coins_for_life() const;
  std::int32_t balls_for_complete_level() const;
  float time_block_shoot() const;

  int colors_count() const;
  // Copies the first min(n, colors_count()) colour codes; returns how many.
  int colors(std::int32_t* codes, int n) const;

  int bonus_probabilities_count() const;
  int bonus_probabilities(BonusProbability* pairs, int n) const;

  const SpeedRecord& contour_speed() const;

  unsigned ways_count() const;
  // Raises "Attempt to take non-existent way" past the end.
  const WaySettings& way(unsigned i) const;

  // What in these settings a game could not be played with (no colour, no
  // coins for a life...); empty when nothing. Loading does not refuse them:
  // the loader reports them for the level's author.
  std::vector<std::string> problems() const;

  // Most ways a sub-level file may declare.
  static constexpr unsigned max_ways = 256;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// "speed;max;acceleration", each part read like the C library's atof.
SpeedRecord parse_speed_record(const std::string& text);

// Colour names separated by blanks or punctuation ("red, green;blue"), as
// colour codes in text order; an unknown name raises "Invalid color '...'",
// followed by ": " and the place the text was read from when one is given.
std::vector<std::int32_t> parse_colors(const std::string& text,
                                       const std::string& place = std::string());

} // namespace vorsk::zv::core
