#pragma once
// The per-way tuning of a sub-level as the level files give it, field for
// field the way settings the logic's builder takes; the play screen's game
// creator copies them over (and scales them) when it builds a game.
#include <cstdint>

#include "logic/SpeedRecord.h"

namespace vorsk::zv::core {

using SpeedRecord = logic::SpeedRecord;

struct WaySettings {
  std::int32_t sequences_size = 0;
  std::int32_t sequences_uniformity = 0;
  float sequences_dtime = 0;
  float bonus_increment_for_seqs = 0;
  float path_roll_out = 0;
  float path_for_next_sequence = 0;
  SpeedRecord speed_roll_out;
  SpeedRecord speed_roll_in;
  SpeedRecord speed_forward;
  SpeedRecord speed_backward;
  SpeedRecord speed_go_back;
  SpeedRecord speed_bonus_slowing;
  SpeedRecord speed_bonus_go_back;
  SpeedRecord speed_gorvath_region;
  float roll_out_braking = 0;
};

} // namespace vorsk::zv::core
