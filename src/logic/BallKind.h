#pragma once
// What a ball is besides its colour.

namespace vorsk::zv::logic {

enum class BallKind : int {
  plain = 0, // also the colourless placeholder of a shot being inserted
  bomb = 1,
  lightning = 2,
  aiming_hit = 3,
};

} // namespace vorsk::zv::logic
