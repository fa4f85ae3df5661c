#pragma once
// Ball colours, their level-file words, the one matching rule, and the
// colours of the sub-level in play.
#include <string>
#include <vector>

namespace vorsk::zv::logic {

enum class Color : int {
  empty = 0,
  red = 1,
  green = 2,
  blue = 3,
  yellow = 4,
  black = 5,
  grey = 6,
  purple = 7,
  white = 8,
  wild = 9,
};

// The real colours are red..white; storage bookkeeping counts only these.
constexpr int first_real_color = 1;
constexpr int last_real_color = 8;
constexpr int color_count = 10;

constexpr bool is_real_color(Color c) {
  return static_cast<int>(c) >= first_real_color && static_cast<int>(c) <= last_real_color;
}

// Empty matches nothing (not even empty); wild matches everything but empty;
// otherwise equal colours match.
constexpr bool colors_match(Color a, Color b) {
  if (a == Color::empty || b == Color::empty) return false;
  if (a == Color::wild || b == Color::wild) return true;
  return a == b;
}

// The level files' word for a colour ("red"); null for a value outside the table.
const char* color_name(Color c);
// The colour a level-file word names; false for any other word (case-sensitive).
bool color_from_name(const std::string& name, Color& out);

// The colours of the sub-level being played, replaced as a whole by the builder.
std::vector<Color>& colors_in_play();
// colors_in_play()[rand() mod count]. An empty list is a logic error.
Color random_color();

} // namespace vorsk::zv::logic
