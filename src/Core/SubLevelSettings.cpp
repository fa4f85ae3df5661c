/*
 * Reads a sub-level's gameplay settings from an attribute document into a hidden Impl and hands
 * them out through accessors. load fills every field from keys below "sub-level/settings/". It
 * turns speed texts into SpeedRecord values, colour names into codes, bonus weights into (code,
 * weight) pairs by position in bonus_type_names, and each way's keys into a WaySettings. An
 * unknown colour name or a way count above max_ways raises instead of returning false. problems()
 * only inspects what load stored.
 */
#include "Core/SubLevelSettings.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

#include "logic/Color.h"
#include "vorsk/Failure.h"
#include "vorsk/XmlAttributeDocument.h"

namespace vorsk::zv::core {

namespace {

// A bonus kind's code is its index here: empty_type is 0, bomb 5, sequence_acceleration 15.
// Reordering or inserting names changes the codes load stores.
const char* const bonus_type_names[] = {
    "empty_type", "wild_ball",   "slowing",    "go_back",
    "stop",       "bomb",        "lightning",  "color_bomb",
    "pull_in",    "intensifier", "progress",   "jewel",
    "coin",       "letter",      "aiming_hit", "sequence_acceleration"};

// Linear, case-sensitive search; returns the first matching index, or -1 when no entry matches.
template <std::size_t N>
int find_name(const char* const (&table)[N], const std::string& name) {
  for (std::size_t i = 0; i < N; ++i)
    if (name == table[i]) return static_cast<int>(i);
  return -1;
}

// The place, when known, says which file and attribute hold the name.
std::int32_t string_to_color(const std::string& name, const std::string& place = std::string()) {
  logic::Color color;
  // Any name color_from_name rejects raises rather than falling back to a default, so one bad word
  // stops the whole settings load.
  if (!logic::color_from_name(name, color))
    throw_runtime_error(VORSK_HERE("vorsk::zv::core::`anonymous-namespace'::string_to_color"),
                        "Invalid color '" + name + "'" + (place.empty() ? "" : ": " + place));
  return static_cast<std::int32_t>(color);
}

[[maybe_unused]] std::int32_t string_to_bonus_type(const std::string& name) {
  int code = find_name(bonus_type_names, name);
  if (code < 0)
    throw_runtime_error(VORSK_HERE("vorsk::zv::core::`anonymous-namespace'::string_to_bonus_type"),
                        "Invalid bonus_type '" + name + "'");
  return code;
}

// The C locale's character classes, whatever locale the process runs in.
bool is_c_space(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
// The ASCII ranges !-/, :-@, [-` and {-~. Bytes 0x80 and up are neither space nor punctuation, so
// they stay inside a word.
bool is_c_punct(unsigned char c) {
  return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
         (c >= 0x7B && c <= 0x7E);
}

// The longest prefix that reads as a decimal number, after leading blanks; 0
// when there is none.
float c_atof(const char* first, const char* last) {
  while (first != last && is_c_space(static_cast<unsigned char>(*first))) ++first;
  bool negative = false;
  // The sign is taken here because std::from_chars accepts a leading '-' but not '+'.
  if (first != last && (*first == '+' || *first == '-')) {
    negative = *first == '-';
    ++first;
  }
  double value = 0;
  // When no digits follow, from_chars leaves value untouched, so the result is 0. Text after the
  // number, such as ";4", just ends it. Example: " +2.5;4" gives 2.5.
  std::from_chars(first, last, value, std::chars_format::general);
  return static_cast<float>(negative ? -value : value);
}

const std::string settings = "sub-level/settings/";

struct WayFloat {
  const char* key;
  float WaySettings::*member;
};
struct WaySpeed {
  const char* key;
  SpeedRecord WaySettings::*member;
};

// Member pointers let load_way fill each listed field in one loop. A new key needs only a new row,
// with its attribute name as the file spells it.
const WayFloat way_floats[] = {
    {"@sequences_dtime", &WaySettings::sequences_dtime},
    {"@bonus_increment_for_seqs", &WaySettings::bonus_increment_for_seqs},
    {"@path_roll_out", &WaySettings::path_roll_out},
    {"@path_for_next_sequence", &WaySettings::path_for_next_sequence},
};

const WaySpeed way_speeds[] = {
    {"@speed_roll_out", &WaySettings::speed_roll_out},
    {"@speed_roll_in", &WaySettings::speed_roll_in},
    {"@speed_forward", &WaySettings::speed_forward},
    {"@speed_backward", &WaySettings::speed_backward},
    {"@speed_go_back", &WaySettings::speed_go_back},
    {"@speed_bonus_slowing", &WaySettings::speed_bonus_slowing},
    {"@speed_bonus_go_back", &WaySettings::speed_bonus_go_back},
    {"@speed_gorvath_region", &WaySettings::speed_gorvath_region},
};

WaySettings load_way(const XmlAttributeDocument& document, unsigned i) {
  // For i = 2 a speed key becomes
  // "sub-level/settings/way2_settings/speeds_sequences/@speed_forward"; every number passes 0 as
  // its default.
  const std::string p = settings + "way" + std::to_string(i) + "_settings/";
  const std::string q = p + "speeds_sequences/";
  WaySettings way;
  way.sequences_size = document.get_int(p + "@sequences_size", 0);
  way.sequences_uniformity = document.get_int(p + "@sequences_uniformity", 0);
  for (const WayFloat& f : way_floats) way.*f.member = document.get_float(p + f.key, 0.0f);
  way.roll_out_braking = document.get_float(q + "@roll_out_braking", 0.0f);
  for (const WaySpeed& s : way_speeds)
    way.*s.member = parse_speed_record(document.get_string(q + s.key));
  return way;
}

} // namespace

SpeedRecord parse_speed_record(const std::string& text) {
  float parts[3] = {0, 0, 0};
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // Each part is read from just after the previous ';'. When no further ';' exists the loop stops
  // and the remaining parts stay 0. Example: "2.5;4;0.1" gives (2.5, 4, 0.1), "3" gives (3, 0, 0),
  // and text after a third ';' is ignored.
  for (float& part : parts) {
    part = c_atof(first, last);
    const void* separator = std::memchr(first, ';', static_cast<std::size_t>(last - first));
    if (!separator) break;
    first = static_cast<const char*>(separator) + 1;
  }
  return SpeedRecord(parts[0], parts[1], parts[2]);
}

std::vector<std::int32_t> parse_colors(const std::string& text, const std::string& place) {
  std::vector<std::int32_t> codes;
  std::string word;
  // The loop runs one step past the end and treats it as a blank, which flushes the last word.
  // Example: "red, green;blue" yields three codes; empty text or separators alone yield none,
  // since only a non-empty word is converted.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    unsigned char c = i < text.size() ? static_cast<unsigned char>(text[i]) : ' ';
    if (is_c_space(c) || is_c_punct(c)) {
      if (!word.empty()) codes.push_back(string_to_color(word, place));
      word.clear();
    } else {
      word += static_cast<char>(c);
    }
  }
  return codes;
}

// Fields stay 0 or empty until load. load rewrites each one, so a second load keeps nothing from
// the first.
struct SubLevelSettings::Impl {
  std::int32_t storage = 0;
  float balls_for_bonus_min = 0;
  float balls_for_bonus_max = 0;
  float balls_for_coin_min = 0;
  float balls_for_coin_max = 0;
  std::int32_t coins_for_life = 0;
  std::int32_t balls_for_complete_level = 0;
  float time_block_shoot = 0;
  std::vector<std::int32_t> colors;
  std::vector<BonusProbability> bonus_probabilities;
  SpeedRecord contour_speed;
  std::vector<WaySettings> ways;
};

SubLevelSettings::SubLevelSettings() : impl_(new Impl) {}
SubLevelSettings::SubLevelSettings(const SubLevelSettings& other) : impl_(new Impl(*other.impl_)) {}
// Assignment copies contents into the existing Impl, and the copy constructor makes a new one, so
// no two objects share settings.
SubLevelSettings& SubLevelSettings::operator=(const SubLevelSettings& other) {
  *impl_ = *other.impl_;
  return *this;
}
SubLevelSettings::~SubLevelSettings() = default;

bool SubLevelSettings::load(const XmlAttributeDocument& document) {
  Impl& d = *impl_;
  d.storage = document.get_int(settings + "@storage", 0);
  d.balls_for_bonus_min = document.get_float(settings + "@num_balls_for_bonus_min", 0.0f);
  d.balls_for_bonus_max = document.get_float(settings + "@num_balls_for_bonus_max", 0.0f);
  d.balls_for_coin_min = document.get_float(settings + "@num_balls_for_coin_min", 0.0f);
  d.balls_for_coin_max = document.get_float(settings + "@num_balls_for_coin_max", 0.0f);
  d.coins_for_life = document.get_int(settings + "@num_conis_for_life", 0);
  d.balls_for_complete_level = document.get_int(settings + "@num_balls_for_complete_level", 0);
  d.time_block_shoot = document.get_float(settings + "@time_block_shoot", 0.0f);

  const std::string colors_key = settings + "sequence/@colors";
  // The attribute's place goes along so an unknown name's error says where it was read.
  d.colors = parse_colors(document.get_string(colors_key), document.place(colors_key));

  // Cleared because only weights above 0 are appended. Example: probability/@bomb = 0.3 adds (5,
  // 0.3); a weight of 0 adds nothing.
  d.bonus_probabilities.clear();
  for (std::size_t code = 0; code < std::size(bonus_type_names); ++code) {
    float p =
        document.get_float(settings + "bonus-manager/probability/@" + bonus_type_names[code], 0.0f);
    if (p > 0) d.bonus_probabilities.emplace_back(static_cast<std::int32_t>(code), p);
  }

  d.contour_speed = parse_speed_record(document.get_string(settings + "contour_settings/@speed"));

  // A damaged count must not make millions of ways.
  const std::string ways_key = settings + "@num_ways";
  const unsigned count = document.get_unsigned(ways_key, 0u);
  // Checked before any allocation: 256 ways are accepted, 257 raise with the attribute's place.
  if (count > max_ways)
    throw_runtime_error(VORSK_HERE("vorsk::zv::core::SubLevelSettings::load"),
                        "Invalid num_ways '" + std::to_string(count) + "': " + document.place(ways_key));
  d.ways.assign(count, WaySettings());
  for (unsigned i = 0; i < count; ++i) d.ways[i] = load_way(document, i);
  return true;
}

std::vector<std::string> SubLevelSettings::problems() const {
  const Impl& d = *impl_;
  std::vector<std::string> found;
  // The colour list is playable once any code is a real colour per logic::is_real_color. An empty
  // list never is.
  bool playable_color = false;
  for (std::int32_t code : d.colors)
    playable_color = playable_color || logic::is_real_color(logic::Color(code));
  bool droppable_bonus = false;
  for (const BonusProbability& p : d.bonus_probabilities) {
    if (p.first == 0) found.push_back("a drop weight for empty_type");
    // Only codes 1 through 14, wild_ball to aiming_hit, count as a kind that can drop. empty_type
    // and sequence_acceleration do not.
    droppable_bonus = droppable_bonus || (p.first >= 1 && p.first <= 14);
  }
  // The empty_type notes come first, then each check that holds, in table order. Bonuses can drop
  // when balls_for_bonus_max is above 0.
  const struct {
    bool holds;
    const char* text;
  } checks[] = {
      {!playable_color, "no playable colour in sequence/@colors"},
      {d.coins_for_life < 1, "num_conis_for_life below 1"},
      {d.balls_for_complete_level < 1, "num_balls_for_complete_level below 1"},
      {d.ways.empty(), "no ways (num_ways is 0)"},
      {d.balls_for_bonus_max > 0 && !droppable_bonus,
       "bonuses can drop but no bonus kind has a weight"},
  };
  for (const auto& check : checks)
    if (check.holds) found.push_back(check.text);
  return found;
}

std::int32_t SubLevelSettings::storage() const { return impl_->storage; }
std::pair<float, float> SubLevelSettings::balls_for_bonus() const {
  return {impl_->balls_for_bonus_min, impl_->balls_for_bonus_max};
}
std::pair<float, float> SubLevelSettings::balls_for_coin() const {
  return {impl_->balls_for_coin_min, impl_->balls_for_coin_max};
}
std::int32_t SubLevelSettings::coins_for_life() const { return impl_->coins_for_life; }
std::int32_t SubLevelSettings::balls_for_complete_level() const {
  return impl_->balls_for_complete_level;
}
float SubLevelSettings::time_block_shoot() const { return impl_->time_block_shoot; }

int SubLevelSettings::colors_count() const { return static_cast<int>(impl_->colors.size()); }

int SubLevelSettings::colors(std::int32_t* codes, int n) const {
  // n is clamped to 0..count. With 3 colours, n = 10 copies 3 and n = -1 copies none; codes must
  // hold the result.
  int k = std::max(0, std::min(n, colors_count()));
  std::copy_n(impl_->colors.begin(), k, codes);
  return k;
}

int SubLevelSettings::bonus_probabilities_count() const {
  return static_cast<int>(impl_->bonus_probabilities.size());
}

int SubLevelSettings::bonus_probabilities(BonusProbability* pairs, int n) const {
  // Same clamping as colors; pairs come out in bonus code order.
  int k = std::max(0, std::min(n, bonus_probabilities_count()));
  std::copy_n(impl_->bonus_probabilities.begin(), k, pairs);
  return k;
}

const SpeedRecord& SubLevelSettings::contour_speed() const { return impl_->contour_speed; }
unsigned SubLevelSettings::ways_count() const { return static_cast<unsigned>(impl_->ways.size()); }
const WaySettings& SubLevelSettings::way(unsigned i) const {
  // A way file with more ways than the sub-level's num_ways must not read
  // past the settings.
  if (i >= impl_->ways.size())
    throw_runtime_error(VORSK_HERE("vorsk::zv::core::SubLevelSettings::way"),
                        "Attempt to take non-existent way");
  return impl_->ways[i];
}

} // namespace vorsk::zv::core
