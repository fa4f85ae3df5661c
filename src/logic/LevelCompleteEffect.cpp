#include "logic/LevelCompleteEffect.h"

namespace vorsk::zv::logic {

std::int32_t level_complete_points(float path_left, float points_for_path) {
  const float product = path_left * points_for_path;
  // Past the int range (a way without a finish mark) nothing sensible is owed.
  if (!(product >= 0) || !(product < 2.0e9f)) return 0;
  return (static_cast<std::int32_t>(product) + 1) / 50 * 50;
}

} // namespace vorsk::zv::logic
