#include "logic/Medals.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "vorsk/SkinLookup.h"

namespace vorsk::zv::logic {

namespace {

const char* const medal_names[medal_kind_count] = {
    "consume_red",
    "consume_grey",
    "consume_white",
    "chain",
    "knock_gorvath_red",
    "knock_gorvath_grey",
    "knock_gorvath_white",
    "sniper_shot_grey",
    "sniper_shot_red",
    "sniper_shot_white",
    "indirect",
    "combo",
    "jewels",
    "gorvaths_destroying_sublevel",
    "gorvaths_destroying_global",
    "gorvaths_back_home",
    "play_time",
    "completing_sublevels",
    "catching_bonuses",
    "quick_complete_sublevels",
    "game_complete",
    "game_complete_without_continues",
    "game_complete_without_lost_life",
    "prize_place",
};

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// An unsigned 32-bit number: blanks, a sign, digits. An overflow gives the
// largest value, a minus sign negates modulo 2^32, no digits give 0.
unsigned read_unsigned(const char* p, const char* end) {
  while (p != end && is_blank(*p)) ++p;
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  std::uint64_t magnitude = 0;
  bool overflow = false;
  for (; p != end && *p >= '0' && *p <= '9'; ++p) {
    magnitude = magnitude * 10 + static_cast<unsigned>(*p - '0');
    if (magnitude > UINT32_MAX) {
      overflow = true;
      magnitude = UINT32_MAX;
    }
  }
  if (overflow) return UINT32_MAX;
  const auto value = static_cast<std::uint32_t>(magnitude);
  return negative ? static_cast<std::uint32_t>(0u - value) : value;
}

// A decimal number in the "C" locale whatever the process locale is:
// blanks, a sign, digits, a fraction and an exponent. Nothing numeric gives 0.
float read_float(const char* p, const char* end) {
  while (p != end && is_blank(*p)) ++p;
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  // Only decimal forms: no signs after the one above, no hexadecimal,
  // no infinities or not-a-numbers.
  if (p == end || !((*p >= '0' && *p <= '9') || *p == '.')) return 0;
  double value = 0;
  const auto result = std::from_chars(p, end, value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    // Too large: the largest magnitude; too small: zero.
    const char* q = p;
    while (q != result.ptr && *q != 'e' && *q != 'E') ++q;
    const bool tiny = q != result.ptr && q + 1 != result.ptr && q[1] == '-';
    value = tiny ? 0.0 : HUGE_VAL;
  } else if (result.ec != std::errc()) {
    return 0;
  }
  const float f = static_cast<float>(value);
  return negative ? -f : f;
}

// Calls read(field start, text end) for each of the three fields.
template <class T, class Read>
void parse_three(const std::string& text, T (&out)[3], Read read) {
  const char* p = text.data();
  const char* const end = p + text.size();
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      const void* sep = std::memchr(p, ';', static_cast<std::size_t>(end - p));
      if (!sep) return; // no further number: the rest keep 0
      p = static_cast<const char*>(sep) + 1;
    }
    out[i] = read(p, end);
  }
}

bool norm_text(int kind, const char* attribute, std::string& text) {
  const std::string path = medal_norm_path(kind);
  if (path.empty()) return false;
  const SkinLookup& skin = SkinLookup::instance();
  // Without a norm the medal is unreachable: an empty text would read as
  // 0;0;0, which every value reaches.
  if (!skin.has_attribute(path, attribute)) return false;
  text = skin.string_attribute(path, attribute);
  return true;
}

} // namespace

const char* medal_name(int kind) {
  return kind >= 0 && kind < medal_kind_count ? medal_names[kind] : nullptr;
}

std::string medal_norm_path(int kind) {
  const char* name = medal_name(kind);
  return name ? std::string("menu/trophy-room/medals/") + name + "/norm" : std::string();
}

MedalNormValues parse_medal_norm_values(const std::string& text) {
  MedalNormValues norm;
  parse_three(text, norm.t, read_unsigned);
  return norm;
}

MedalNormTimes parse_medal_norm_times(const std::string& text) {
  MedalNormTimes norm;
  parse_three(text, norm.t, read_float);
  return norm;
}

int medal_grade(int kind, unsigned value, int mode) {
  std::string text;
  if (!norm_text(kind, "value", text)) return -1;
  const MedalNormValues norm = parse_medal_norm_values(text);
  const unsigned t0 = norm.t[0], t1 = norm.t[1], t2 = norm.t[2];
  switch (mode) {
    case medal_exact:
      if (value == t0) return 0;
      if (value == t1) return 1;
      if (value == t2) return 2;
      return -1;
    case medal_thresholds:
      // The order of the tests, not the order of the norm, decides.
      if (t0 <= value && value < t1) return 0;
      if (value >= t2) return 2;
      if (value >= t1) return 1;
      return -1;
    default:
      return -1;
  }
}

int medal_grade_by_time(int kind, float value) {
  std::string text;
  if (!norm_text(kind, "time", text)) return -1;
  const MedalNormTimes norm = parse_medal_norm_times(text);
  for (int i = 0; i < 3; ++i)
    if (value <= norm.t[i]) return i;
  return -1;
}

int medal_grade_crossed(int kind, float before, float after) {
  std::string text;
  if (!norm_text(kind, "time", text)) return -1;
  const MedalNormTimes norm = parse_medal_norm_times(text);
  for (int i = 0; i < 3; ++i)
    if (before < norm.t[i] && norm.t[i] <= after) return i;
  return -1;
}

} // namespace vorsk::zv::logic
