#pragma once
// The level-complete effect lives in the bonus manager: lead tracking during
// play, a walk of explosions back from each way's complete-effect position
// to its leading ball once the mission is done, and points for the path left
// to the finish. What is kept here is its pay rule.
#include <cstdint>

namespace vorsk::zv::logic {

// Points for a path of the given length left between a way's leading ball and
// its finish, in steps of 50. A way without a finish (infinite length) pays 0.
std::int32_t level_complete_points(float path_left, float points_for_path);

} // namespace vorsk::zv::logic
