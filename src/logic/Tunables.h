#pragma once
// Every tunable number of the game logic: read-only configuration values with
// their keys and defaults. They are declared together, in one source file, so
// that they register (and a fresh configuration file lists them) in one fixed
// order. Their values are zero until the configuration store is refreshed.
//
// Two keys are declared twice ("lift_system/@door_height",
// "sequence/@size_small_seq"), once for each of their users; both
// declarations read the same stored value.
#include <limits>
#include <string>
#include <vector>

#include "vorsk/app/ConfigValue.h"

namespace vorsk::zv::logic {

// No limit, or a value not set (absent way positions, unset timers).
constexpr float infinity = std::numeric_limits<float>::infinity();

// The skin section under which falling bonuses find their display names.
constexpr const char* bonus_names_section = "menu/bonuses";

namespace tunables {

// Game state and update
extern app::ConfigValueReadOnly<int> game_num_lifes;
extern app::ConfigValueReadOnly<float> game_delay_after_roll_in_last;
extern app::ConfigValueReadOnly<float> game_length_for_delete_ball_when_roll_in_back;
extern app::ConfigValueReadOnly<unsigned int> sequence_size_small_seq;
extern app::ConfigValueReadOnly<unsigned int> bonuses_high_speed_bonus_increment;

// Level-complete effect
extern app::ConfigValueReadOnly<float> level_complete_effect_time_after_last_explosion;
extern app::ConfigValueReadOnly<float> level_complete_effect_explosions_interval_time;
extern app::ConfigValueReadOnly<float> level_complete_effect_explosions_interval_path;
extern app::ConfigValueReadOnly<float> level_complete_effect_points_for_path;

// Way speeds
extern app::ConfigValueReadOnly<float> speed_k_friction;

// Lift system
extern app::ConfigValueReadOnly<float> lift_system_lift_speed;
extern app::ConfigValueReadOnly<float> lift_system_door_height;

// Platform
extern app::ConfigValueReadOnly<float> platform_width;
extern app::ConfigValueReadOnly<float> platform_height;
extern app::ConfigValueReadOnly<float> platform_time_ball;
extern app::ConfigValueReadOnly<float> platform_ball_speed;
extern app::ConfigValueReadOnly<float> platform_ball_shift;

// Gorvath regions
extern app::ConfigValueReadOnly<float> gorvath_speed_rotation;
extern app::ConfigValueReadOnly<float> gorvath_head_offset;
extern app::ConfigValueReadOnly<float> gorvath_tail_offset;

// Lift system: placing the door (same key as above)
extern app::ConfigValueReadOnly<float> lift_system_door_height_for_door;

// Balls
extern app::ConfigValueReadOnly<float> ball_radius;
extern app::ConfigValueReadOnly<float> ball_speed_turning;
extern app::ConfigValueReadOnly<float> ball_speed_correction_dir;

// Sequences
extern app::ConfigValueReadOnly<float> sequence_speed_after_connect_min;
extern app::ConfigValueReadOnly<float> sequence_speed_after_connect_increment;
extern app::ConfigValueReadOnly<float> sequence_impulse_consume;
extern app::ConfigValueReadOnly<float> sequence_speed_for_sound_rolling;
extern app::ConfigValueReadOnly<float> gorvath_connect_path;
extern app::ConfigValueReadOnly<bool> debug_color_in_2_colors;

// Shot balls
extern app::ConfigValueReadOnly<float> ball_free_connection_speed;
extern app::ConfigValueReadOnly<float> ball_free_angular_velocity;
extern app::ConfigValueReadOnly<bool> ball_free_consume_when_collide;

// Bonus words
extern app::ConfigValueReadOnly<int> bonus_word_points_for_word;

// Speed rules
extern app::ConfigValueReadOnly<float> sequence_slowing_at_end_path_to_finish;
extern app::ConfigValueReadOnly<float> sequence_slowing_at_end_speed_min;
extern app::ConfigValueReadOnly<float> sequence_slowing_at_end_k;
extern app::ConfigValueReadOnly<unsigned int> sequence_size_small_seq_for_speed_rules;
extern app::ConfigValueReadOnly<float> sequence_speed_max_go_back_increment;
extern app::ConfigValueReadOnly<float> sequence_accel_go_back_increment;

// Falling bonuses
extern app::ConfigValueReadOnly<float> bonuses_gravitation;
extern app::ConfigValueReadOnly<float> bonuses_speed_rotation;
extern app::ConfigValueReadOnly<float> bonuses_time_pull_in;
extern app::ConfigValueReadOnly<float> bonuses_progress_increment;
extern app::ConfigValueReadOnly<int> bonuses_points_for_jewel;
extern app::ConfigValueReadOnly<int> bonuses_increment_points_for_jewel;
extern app::ConfigValueReadOnly<int> bonuses_points_for_coin;
extern app::ConfigValueReadOnly<int> bonuses_points_for_letter;
extern app::ConfigValueReadOnly<int> bonuses_jewels_quantity;
extern app::ConfigValueReadOnly<float> bonuses_bonusfall_radius;
extern app::ConfigValueReadOnly<float> bonuses_bonusfall_speed0;
extern app::ConfigValueReadOnly<float> bonuses_bonusfall_speed_inc;
extern app::ConfigValueReadOnly<float> bonuses_sequence_acceleration_speed;

// Doors
extern app::ConfigValueReadOnly<float> lift_system_door_speed;

// Special balls
extern app::ConfigValueReadOnly<float> special_balls_radius_aiming_hit;
extern app::ConfigValueReadOnly<float> special_balls_radius_aiming_hit_intensive;
extern app::ConfigValueReadOnly<float> special_balls_radius_explosion;
extern app::ConfigValueReadOnly<float> special_balls_radius_explosion_intensive;
extern app::ConfigValueReadOnly<float> special_balls_width_lightning;
extern app::ConfigValueReadOnly<float> special_balls_width_lightning_intensive;

// Timed bonus effects
extern app::ConfigValueReadOnly<float> bonus_speed_time_slowing;
extern app::ConfigValueReadOnly<float> bonus_speed_time_go_back;
extern app::ConfigValueReadOnly<float> bonus_speed_time_stop;

// Every declaration above, in registration order.
struct Entry {
  const app::BasicConfigValue* value;
  const std::string* key;
};
std::vector<Entry> all();

} // namespace tunables
} // namespace vorsk::zv::logic
