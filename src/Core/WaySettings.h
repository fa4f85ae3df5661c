#pragma once
// The per-way tuning of a sub-level as the level files give it. Field for
// field the logic's speed record and way settings; the play screen's game
// creator copies them over (and scales them) when it builds a game.
#include <cstdint>

namespace vorsk::zv::core {

struct SpeedRecord {
  float speed = 0;
  float max = 0;
  float acceleration = 0;
};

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
