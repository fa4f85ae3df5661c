#pragma once
// The per-way tuning of a sub-level, as the game takes it: chain sizes and
// timing, roll-out distances, and the speed records the speed rules pick.
#include <cstdint>

#include "logic/SpeedRecord.h"

namespace vorsk::zv::logic {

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

  // Distances and speeds into other units (the level files' into the play
  // field's); counts, times and factors stay.
  void scale(float k);
};

} // namespace vorsk::zv::logic
