#pragma once
// Medals: the medal table, the norms the skin holds for them and the three
// grading operations the logic and the screens share. Each medal has the
// grades 0, 1 and 2; -1 means no medal.
//
// A norm is an attribute of "menu/trophy-room/medals/<name>/norm": "value"
// holds three integers, "time" three decimal numbers, separated by ';'.
#include <string>

namespace vorsk::zv::logic {

enum class MedalKind : int {
  consume_red = 0,
  consume_grey = 1,
  consume_white = 2,
  chain = 3,
  knock_gorvath_red = 4,
  knock_gorvath_grey = 5,
  knock_gorvath_white = 6,
  sniper_shot_grey = 7,
  sniper_shot_red = 8,
  sniper_shot_white = 9,
  indirect = 10,
  combo = 11,
  jewels = 12,
  gorvaths_destroying_sublevel = 13,
  gorvaths_destroying_global = 14,
  gorvaths_back_home = 15,
  play_time = 16,
  completing_sublevels = 17,
  catching_bonuses = 18,
  quick_complete_sublevels = 19,
  game_complete = 20,
  game_complete_without_continues = 21,
  game_complete_without_lost_life = 22,
  prize_place = 23,
};
constexpr int medal_kind_count = 24;

struct MedalGrade {
  int kind = 0;
  int grade = -1; // -1: no medal
};

// The medal's name in the skin ("consume_red"); null outside the table.
const char* medal_name(int kind);
// "menu/trophy-room/medals/" + name + "/norm"; empty outside the table.
std::string medal_norm_path(int kind);

// The three numbers of a norm text, read left to right: a number at the start
// of the text, then after each of the next two ';'. A number that is missing
// or does not start where expected reads as 0.
struct MedalNormValues {
  unsigned t[3] = {0, 0, 0};
};
struct MedalNormTimes {
  float t[3] = {0, 0, 0};
};
MedalNormValues parse_medal_norm_values(const std::string& text);
MedalNormTimes parse_medal_norm_times(const std::string& text);

enum MedalGradeMode : int {
  medal_exact = 0,      // the grade whose norm equals the value
  medal_thresholds = 1, // the highest norm the value has reached
};

// Grades a count by the "value" norm; comparisons are unsigned. A medal whose
// norm is missing from the skin cannot be reached (-1).
int medal_grade(int kind, unsigned value, int mode);
// 0 if value <= t0, else 1 if <= t1, else 2 if <= t2, else -1.
int medal_grade_by_time(int kind, float value);
// The first i with before < t_i <= after, else -1 (measures that grow).
int medal_grade_crossed(int kind, float before, float after);

} // namespace vorsk::zv::logic
