/*
 * Maps colours to and from their level-file words through one name table indexed by the enum
 * value, and keeps the shared colours-in-play list that random_color draws from.
 */
#include "logic/Color.h"

#include "platform/crt.h"
#include "vorsk/Failure.h"

namespace vorsk::zv::logic {

namespace {

// The order must follow the Color values, since a colour's index here is its enum value.
const char* const color_names[color_count] = {
    "empty", "red", "green", "blue", "yellow", "black", "grey", "purple", "white", "wild",
};

} // namespace

const char* color_name(Color c) {
  const int i = static_cast<int>(c);
  return i >= 0 && i < color_count ? color_names[i] : nullptr;
}

bool color_from_name(const std::string& name, Color& out) {
  for (int i = 0; i < color_count; ++i) {
    if (name == color_names[i]) {
      out = static_cast<Color>(i);
      return true;
    }
  }
  return false;
}

std::vector<Color>& colors_in_play() {
  // A function-local static, so one list serves the whole program.
  static std::vector<Color> colors;
  return colors;
}

Color random_color() {
  const std::vector<Color>& colors = colors_in_play();
  if (colors.empty())
    throw_logic_error(VORSK_HERE("vorsk::zv::logic::random_color"), "No colours in play");
  const unsigned r = static_cast<unsigned>(platform::crt::rand());
  // With three colours in play and r = 7, index 1 is picked.
  return colors[r % static_cast<unsigned>(colors.size())];
}

} // namespace vorsk::zv::logic
