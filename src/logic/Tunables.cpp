/*
 * Defines every logic tunable as a namespace-scope read-only configuration value, each built from
 * its key and its default, and gathers them in a fixed table that all() hands out. They are all
 * defined in this one file, so dynamic initialization builds them in the order written. The table
 * is defined last, so it is built after every value it points to. Two keys appear twice, each time
 * with the same default.
 */
#include "logic/Tunables.h"

#include <iterator>

namespace vorsk::zv::logic::tunables {

// Registration order is declaration order: keep these in the order in which
// the configuration file should list them.

app::ConfigValueReadOnly<int> game_num_lifes("game/@num_lifes", 3);
// Each object is constructed during this file's static initialization. A static initializer in
// another source file that reads one of them has no order guarantee with it.
app::ConfigValueReadOnly<float> game_delay_after_roll_in_last("game/@delay_after_roll_in_last",
                                                              1.5f);
app::ConfigValueReadOnly<float> game_length_for_delete_ball_when_roll_in_back(
    "game/@length_for_delete_ball_when_roll_in_back", 100.0f);
// Its key and its default 2u are repeated by sequence_size_small_seq_for_speed_rules further down.
// Both name one stored value, so a change to either belongs in both.
app::ConfigValueReadOnly<unsigned int> sequence_size_small_seq("sequence/@size_small_seq", 2u);
app::ConfigValueReadOnly<unsigned int> bonuses_high_speed_bonus_increment(
    "bonuses/@high_speed_bonus_increment", 20u);

app::ConfigValueReadOnly<float> level_complete_effect_time_after_last_explosion(
    "level_complete_effect/@time_after_last_explosion", 1.5f);
app::ConfigValueReadOnly<float> level_complete_effect_explosions_interval_time(
    "level_complete_effect/@explosions_interval_time", 0.2f);
app::ConfigValueReadOnly<float> level_complete_effect_explosions_interval_path(
    "level_complete_effect/@explosions_interval_path", 20.0f);
app::ConfigValueReadOnly<float> level_complete_effect_points_for_path(
    "level_complete_effect/@points_for_path", 2.0f);

// SpeedRecord::step(dt) takes this as the friction deceleration and removes friction·dt from the
// absolute speed before acceleration applies. With 130 and dt 0.1, a speed of 50 drops to 37, and
// a speed of 10 drops to 0 instead of changing sign.
app::ConfigValueReadOnly<float> speed_k_friction("speed/@k_friction", 130.0f);

// The lift values sit between the speed and platform groups. Moving a declaration changes where it
// registers and where a fresh configuration file lists it.
app::ConfigValueReadOnly<float> lift_system_lift_speed("lift_system/@lift_speed", 50.0f);
app::ConfigValueReadOnly<float> lift_system_door_height("lift_system/@door_height", 7.0f);

// Users read these through value() at the point of use, as SpeedRecord::step and the bonus effects
// do, so a refreshed store changes what later calls see.
app::ConfigValueReadOnly<float> platform_width("platform/@width", 150.0f);
app::ConfigValueReadOnly<float> platform_height("platform/@height", 40.0f);
app::ConfigValueReadOnly<float> platform_time_ball("platform/@time_ball", 0.5f);
app::ConfigValueReadOnly<float> platform_ball_speed("platform/@ball_speed", 600.0f);
app::ConfigValueReadOnly<float> platform_ball_shift("platform/@ball_shift", -20.0f);

app::ConfigValueReadOnly<float> gorvath_speed_rotation("gorvath/@speed_rotation", 0.04f);
app::ConfigValueReadOnly<float> gorvath_head_offset("gorvath/@head_offset", 3.0f);
app::ConfigValueReadOnly<float> gorvath_tail_offset("gorvath/@tail_offset", 3.0f);

// Reads the key of lift_system_door_height with the same default 7. The table below lists both
// objects, so all() reports this key twice.
app::ConfigValueReadOnly<float> lift_system_door_height_for_door("lift_system/@door_height", 7.0f);

app::ConfigValueReadOnly<float> ball_radius("ball/@radius", 12.5f);
app::ConfigValueReadOnly<float> ball_speed_turning("ball/@speed_turning", 0.04f);
app::ConfigValueReadOnly<float> ball_speed_correction_dir("ball/@speed_correction_dir", 0.1f);

app::ConfigValueReadOnly<float> sequence_speed_after_connect_min(
    "sequence/@speed_after_connect_min", -30.0f);
app::ConfigValueReadOnly<float> sequence_speed_after_connect_increment(
    "sequence/@speed_after_connect_increment", -10.0f);
app::ConfigValueReadOnly<float> sequence_impulse_consume("sequence/@impulse_consume", 30.0f);
app::ConfigValueReadOnly<float> sequence_speed_for_sound_rolling(
    "sequence/@speed_for_sound_rolling", 100.0f);
app::ConfigValueReadOnly<float> gorvath_connect_path("gorvath/@connect_path", 60.0f);
// Values of type bool, like those of int, float and unsigned int, go through the same
// ConfigValueReadOnly template and share one table.
app::ConfigValueReadOnly<bool> debug_color_in_2_colors("debug/@color_in_2_colors", false);

app::ConfigValueReadOnly<float> ball_free_connection_speed("ball_free/@connection_speed", 300.0f);
app::ConfigValueReadOnly<float> ball_free_angular_velocity("ball_free/@angular_velocity",
                                                           3.1415927f);
app::ConfigValueReadOnly<bool> ball_free_consume_when_collide("ball_free/@consume_when_collide",
                                                              true);

app::ConfigValueReadOnly<int> bonus_word_points_for_word("bonus_word/@points_for_word", 5000);

app::ConfigValueReadOnly<float> sequence_slowing_at_end_path_to_finish(
    "sequence/@slowing_at_end__path_to_finish", 500.0f);
app::ConfigValueReadOnly<float> sequence_slowing_at_end_speed_min(
    "sequence/@slowing_at_end__speed_min", 5.0f);
app::ConfigValueReadOnly<float> sequence_slowing_at_end_k("sequence/@slowing_at_end__k", 1.5f);
// Reads the key of sequence_size_small_seq with the same default. It also has its own row in the
// table, in this position.
app::ConfigValueReadOnly<unsigned int> sequence_size_small_seq_for_speed_rules(
    "sequence/@size_small_seq", 2u);
app::ConfigValueReadOnly<float> sequence_speed_max_go_back_increment(
    "sequence/@speed_max_go_back_increment", 100.0f);
app::ConfigValueReadOnly<float> sequence_accel_go_back_increment(
    "sequence/@accel_go_back_increment", -150.0f);

// Passed as g to pull_in_acceleration when a pull-in effect steers falling bonuses. A value of 0
// or below makes that acceleration 0, so the pull-in then steers nothing.
app::ConfigValueReadOnly<float> bonuses_gravitation("bonuses/@gravitation", 30.0f);
app::ConfigValueReadOnly<float> bonuses_speed_rotation("bonuses/@speed_rotation", 6.2831855f);
// Sets the length of a new pull-in effect and the time each prolong adds to its end. It is read
// again on each prolong, so a changed value affects later prolongs but not an end time already
// set.
app::ConfigValueReadOnly<float> bonuses_time_pull_in("bonuses/@time_pull_in", 30.0f);
app::ConfigValueReadOnly<float> bonuses_progress_increment("bonuses/@progress_increment", 10.0f);
app::ConfigValueReadOnly<int> bonuses_points_for_jewel("bonuses/@points_for_jewel", 1000);
app::ConfigValueReadOnly<int> bonuses_increment_points_for_jewel(
    "bonuses/@increment_points_for_jewel", 1000);
app::ConfigValueReadOnly<int> bonuses_points_for_coin("bonuses/@points_for_coin", 250);
app::ConfigValueReadOnly<int> bonuses_points_for_letter("bonuses/@points_for_letter", 1000);
app::ConfigValueReadOnly<int> bonuses_jewels_quantity("bonuses/@jewels_quantity", 3);
app::ConfigValueReadOnly<float> bonuses_bonusfall_radius("bonuses/@bonusfall_radius", 15.0f);
app::ConfigValueReadOnly<float> bonuses_bonusfall_speed0("bonuses/@bonusfall_speed0", 30.0f);
app::ConfigValueReadOnly<float> bonuses_bonusfall_speed_inc("bonuses/@bonusfall_speed_inc", 50.0f);
app::ConfigValueReadOnly<float> bonuses_sequence_acceleration_speed(
    "bonuses/@sequence_acceleration_speed", 100.0f);

// Declared apart from the other lift_system values, so it registers near the end. A fresh
// configuration file lists it after the bonuses values rather than with its section.
app::ConfigValueReadOnly<float> lift_system_door_speed("lift_system/@door_speed", 50.0f);

app::ConfigValueReadOnly<float> special_balls_radius_aiming_hit("special_balls/@radius_aiming_hit",
                                                                100.0f);
app::ConfigValueReadOnly<float> special_balls_radius_aiming_hit_intensive(
    "special_balls/@radius_aiming_hit_intensive", 200.0f);
app::ConfigValueReadOnly<float> special_balls_radius_explosion("special_balls/@radius_explosion",
                                                               100.0f);
app::ConfigValueReadOnly<float> special_balls_radius_explosion_intensive(
    "special_balls/@radius_explosion_intensive", 200.0f);
app::ConfigValueReadOnly<float> special_balls_width_lightning("special_balls/@width_lightning",
                                                              50.0f);
app::ConfigValueReadOnly<float> special_balls_width_lightning_intensive(
    "special_balls/@width_lightning_intensive", 100.0f);

// all() reports only what the entries table lists. A value added here therefore needs its row
// below, in the matching position, to keep the table in declaration order.
app::ConfigValueReadOnly<float> bonus_speed_time_slowing("bonus_speed/@time_slowing", 10.0f);
app::ConfigValueReadOnly<float> bonus_speed_time_go_back("bonus_speed/@time_go_back", 10.0f);
app::ConfigValueReadOnly<float> bonus_speed_time_stop("bonus_speed/@time_stop", 10.0f);

namespace {
// Each row pairs a value with the address of its key string, so key() must return an lvalue whose
// address stays valid while the global lives. The conversion from &value to const
// app::BasicConfigValue* compiles only because each ConfigValueReadOnly<T> has that class as an
// accessible base. The array is defined after every value in this file, so it is initialized after
// them, and key() is called on objects that already exist.
const Entry entries[] = {
    {&game_num_lifes, &game_num_lifes.key()},
    {&game_delay_after_roll_in_last, &game_delay_after_roll_in_last.key()},
    {&game_length_for_delete_ball_when_roll_in_back,
     &game_length_for_delete_ball_when_roll_in_back.key()},
    {&sequence_size_small_seq, &sequence_size_small_seq.key()},
    {&bonuses_high_speed_bonus_increment, &bonuses_high_speed_bonus_increment.key()},
    {&level_complete_effect_time_after_last_explosion,
     &level_complete_effect_time_after_last_explosion.key()},
    {&level_complete_effect_explosions_interval_time,
     &level_complete_effect_explosions_interval_time.key()},
    {&level_complete_effect_explosions_interval_path,
     &level_complete_effect_explosions_interval_path.key()},
    {&level_complete_effect_points_for_path, &level_complete_effect_points_for_path.key()},
    {&speed_k_friction, &speed_k_friction.key()},
    {&lift_system_lift_speed, &lift_system_lift_speed.key()},
    {&lift_system_door_height, &lift_system_door_height.key()},
    {&platform_width, &platform_width.key()},
    {&platform_height, &platform_height.key()},
    {&platform_time_ball, &platform_time_ball.key()},
    {&platform_ball_speed, &platform_ball_speed.key()},
    {&platform_ball_shift, &platform_ball_shift.key()},
    {&gorvath_speed_rotation, &gorvath_speed_rotation.key()},
    {&gorvath_head_offset, &gorvath_head_offset.key()},
    {&gorvath_tail_offset, &gorvath_tail_offset.key()},
    {&lift_system_door_height_for_door, &lift_system_door_height_for_door.key()},
    {&ball_radius, &ball_radius.key()},
    {&ball_speed_turning, &ball_speed_turning.key()},
    {&ball_speed_correction_dir, &ball_speed_correction_dir.key()},
    {&sequence_speed_after_connect_min, &sequence_speed_after_connect_min.key()},
    {&sequence_speed_after_connect_increment, &sequence_speed_after_connect_increment.key()},
    {&sequence_impulse_consume, &sequence_impulse_consume.key()},
    {&sequence_speed_for_sound_rolling, &sequence_speed_for_sound_rolling.key()},
    {&gorvath_connect_path, &gorvath_connect_path.key()},
    {&debug_color_in_2_colors, &debug_color_in_2_colors.key()},
    {&ball_free_connection_speed, &ball_free_connection_speed.key()},
    {&ball_free_angular_velocity, &ball_free_angular_velocity.key()},
    {&ball_free_consume_when_collide, &ball_free_consume_when_collide.key()},
    {&bonus_word_points_for_word, &bonus_word_points_for_word.key()},
    {&sequence_slowing_at_end_path_to_finish, &sequence_slowing_at_end_path_to_finish.key()},
    {&sequence_slowing_at_end_speed_min, &sequence_slowing_at_end_speed_min.key()},
    {&sequence_slowing_at_end_k, &sequence_slowing_at_end_k.key()},
    {&sequence_size_small_seq_for_speed_rules, &sequence_size_small_seq_for_speed_rules.key()},
    {&sequence_speed_max_go_back_increment, &sequence_speed_max_go_back_increment.key()},
    {&sequence_accel_go_back_increment, &sequence_accel_go_back_increment.key()},
    {&bonuses_gravitation, &bonuses_gravitation.key()},
    {&bonuses_speed_rotation, &bonuses_speed_rotation.key()},
    {&bonuses_time_pull_in, &bonuses_time_pull_in.key()},
    {&bonuses_progress_increment, &bonuses_progress_increment.key()},
    {&bonuses_points_for_jewel, &bonuses_points_for_jewel.key()},
    {&bonuses_increment_points_for_jewel, &bonuses_increment_points_for_jewel.key()},
    {&bonuses_points_for_coin, &bonuses_points_for_coin.key()},
    {&bonuses_points_for_letter, &bonuses_points_for_letter.key()},
    {&bonuses_jewels_quantity, &bonuses_jewels_quantity.key()},
    {&bonuses_bonusfall_radius, &bonuses_bonusfall_radius.key()},
    {&bonuses_bonusfall_speed0, &bonuses_bonusfall_speed0.key()},
    {&bonuses_bonusfall_speed_inc, &bonuses_bonusfall_speed_inc.key()},
    {&bonuses_sequence_acceleration_speed, &bonuses_sequence_acceleration_speed.key()},
    {&lift_system_door_speed, &lift_system_door_speed.key()},
    {&special_balls_radius_aiming_hit, &special_balls_radius_aiming_hit.key()},
    {&special_balls_radius_aiming_hit_intensive, &special_balls_radius_aiming_hit_intensive.key()},
    {&special_balls_radius_explosion, &special_balls_radius_explosion.key()},
    {&special_balls_radius_explosion_intensive, &special_balls_radius_explosion_intensive.key()},
    {&special_balls_width_lightning, &special_balls_width_lightning.key()},
    {&special_balls_width_lightning_intensive, &special_balls_width_lightning_intensive.key()},
    {&bonus_speed_time_slowing, &bonus_speed_time_slowing.key()},
    {&bonus_speed_time_go_back, &bonus_speed_time_go_back.key()},
    {&bonus_speed_time_stop, &bonus_speed_time_stop.key()},
};
} // namespace

// Returns a fresh copy of the table on each call, so callers may reorder or trim theirs without
// touching the array. The pointers inside still refer to the global values.
std::vector<Entry> all() { return std::vector<Entry>(std::begin(entries), std::end(entries)); }

} // namespace vorsk::zv::logic::tunables
