/*
 * Tests the medal rules: the table of medal names and norm paths, grading a count against a
 * three-value norm in exact or threshold mode, grading a time against upper limits or by the limit
 * crossed between two times, and parsing norm texts. The fixture writes norm texts into the
 * harness skin under each medal's norm path, and every grading call then reads that attribute, so
 * a test sets the norm just before it grades. Grades 0 to 2 name the norm entry that applied and
 * -1 means none did. -1 is also the answer for a missing attribute or a kind past the table.
 */
#include "logic/Medals.h"

#include <clocale>
#include <limits>

#include "LogicHarness.h"

namespace {

namespace logic = vorsk::zv::logic;
using logic::medal_exact;
using logic::medal_grade;
using logic::medal_grade_by_time;
using logic::medal_grade_crossed;
using logic::medal_thresholds;
using logic::MedalKind;

// The grading and path functions take the medal kind as an int, so the two kinds used here are
// converted once.
const int combo = static_cast<int>(MedalKind::combo);
const int play_time = static_cast<int>(MedalKind::play_time);

// Fixture whose helpers set a medal's norm text: counts are read from the value attribute and
// times from the time attribute of the same node.
class MedalsTest : public logic_test::LogicHarness {
protected:
  void set_value_norm(int kind, const char* text) {
    skin.set_attribute(logic::medal_norm_path(kind), "value", text);
  }
  void set_time_norm(int kind, const char* text) {
    skin.set_attribute(logic::medal_norm_path(kind), "time", text);
  }
};

// Indices 0 to 23 have names and both 24 and -1 give null, so the table holds 24 medals.
TEST_F(MedalsTest, TheTableNamesTwentyFourMedals) {
  EXPECT_STREQ(logic::medal_name(0), "consume_red");
  EXPECT_STREQ(logic::medal_name(7), "sniper_shot_grey");
  EXPECT_STREQ(logic::medal_name(8), "sniper_shot_red");
  EXPECT_STREQ(logic::medal_name(13), "gorvaths_destroying_sublevel");
  EXPECT_STREQ(logic::medal_name(23), "prize_place");
  EXPECT_EQ(logic::medal_name(24), nullptr);
  EXPECT_EQ(logic::medal_name(-1), nullptr);
  EXPECT_EQ(logic::medal_norm_path(11), "menu/trophy-room/medals/combo/norm");
}

TEST_F(MedalsTest, ExactModeGradesOnlyTheNormValues) {
  // In exact mode only a value equal to a norm entry grades: 5, 10 and 20 give 0, 1 and 2, while 6
  // and 0 give -1.
  set_value_norm(combo, "5;10;20");
  const struct {
    unsigned value;
    int grade;
  } cases[] = {{5, 0}, {10, 1}, {20, 2}, {6, -1}, {0, -1}};
  for (const auto& c : cases)
    EXPECT_EQ(medal_grade(combo, c.value, medal_exact), c.grade) << c.value;
}

TEST_F(MedalsTest, ThresholdModeGradesTheHighestReached) {
  // Threshold mode gives the highest entry the value has reached: 9 is past 5 but short of 10 and
  // gets 0, 19 gets 1, and 20 or more, up to 1000, stays at 2.
  set_value_norm(combo, "5;10;20");
  const struct {
    unsigned value;
    int grade;
  } cases[] = {{4, -1}, {5, 0}, {9, 0}, {10, 1}, {19, 1}, {20, 2}, {1000, 2}};
  for (const auto& c : cases)
    EXPECT_EQ(medal_grade(combo, c.value, medal_thresholds), c.grade) << c.value;
}

TEST_F(MedalsTest, ThresholdModeTestsInItsOwnOrderForDescendingNorms) {
  // With descending entries, 7 reaches only the third entry, 5, and the grade is that entry's
  // index, 2; 3 reaches none.
  set_value_norm(combo, "20;10;5");
  EXPECT_EQ(medal_grade(combo, 7, medal_thresholds), 2);
  EXPECT_EQ(medal_grade(combo, 3, medal_thresholds), -1);
}

TEST_F(MedalsTest, CountsCompareUnsigned) {
  // The largest unsigned count passes every threshold, and the entry -1 parses to that same value,
  // so exact mode matches it at grade 0.
  set_value_norm(combo, "5;10;20");
  EXPECT_EQ(medal_grade(combo, static_cast<unsigned>(-1), medal_thresholds), 2);
  set_value_norm(combo, "-1;10;20");
  EXPECT_EQ(medal_grade(combo, static_cast<unsigned>(-1), medal_exact), 0);
}

TEST_F(MedalsTest, TimeNormsGradeByUpperLimits) {
  // Time entries are upper limits and the grade is the first one the time does not exceed: 10 and
  // 60 give 0, 60.5 gives 1 and 300 gives 2. 301 exceeds every limit and NaN passes no comparison,
  // so both give -1.
  set_time_norm(play_time, "60;120;300");
  const struct {
    float value;
    int grade;
  } cases[] = {{60, 0},
               {10, 0},
               {60.5f, 1},
               {120, 1},
               {300, 2},
               {301, -1},
               {std::numeric_limits<float>::quiet_NaN(), -1}};
  for (const auto& c : cases)
    EXPECT_EQ(medal_grade_by_time(play_time, c.value), c.grade) << c.value;
}

TEST_F(MedalsTest, CrossingGradesTheFirstThresholdPassed) {
  // A limit counts as crossed when before < limit <= after, and the first crossed entry is the
  // grade. 60 to 61 crosses nothing because 60 was already reached, 299 to 1000 gives 1 though 900
  // is crossed too, and 899 to 900 gives 2.
  set_time_norm(play_time, "60;300;900");
  const struct {
    float before, after;
    int grade;
  } cases[] = {{59.9f, 60.0f, 0}, {60.0f, 61, -1}, {299, 1000, 1},
               {0, 1000, 0},      {900, 2000, -1}, {899, 900, 2}};
  for (const auto& c : cases)
    EXPECT_EQ(medal_grade_crossed(play_time, c.before, c.after), c.grade)
        << c.before << " to " << c.after;
}

// Count texts take up to three ';' fields, with spaces and a leading + allowed. A field keeps its
// leading number and drops trailing junk, and a field with no number, or a missing field, is 0. A
// fourth field is ignored, 99999999999 saturates at the largest unsigned, and -5 wraps to
// 4294967291.
TEST_F(MedalsTest, NormTextsParseLeftToRight) {
  const struct {
    const char* text;
    unsigned t0, t1, t2;
  } values[] = {
      {"5;10;20", 5, 10, 20},
      {" 5; 10 ;+20", 5, 10, 20},
      {"5x;abc;7", 5, 0, 7},
      {"5;10", 5, 10, 0},
      {"5", 5, 0, 0},
      {"", 0, 0, 0},
      {"1;2;3;4", 1, 2, 3},
      {"99999999999;1;2", 4294967295u, 1, 2},
      {"-5;0;0", 4294967291u, 0, 0},
  };
  for (const auto& c : values) {
    const logic::MedalNormValues n = logic::parse_medal_norm_values(c.text);
    EXPECT_EQ(n.t[0], c.t0) << c.text;
    EXPECT_EQ(n.t[1], c.t1) << c.text;
    EXPECT_EQ(n.t[2], c.t2) << c.text;
  }
  // Time texts accept decimals, a leading point, exponents and negatives, while inf, nan and hex
  // all parse as 0 here.
  const struct {
    const char* text;
    float t0, t1, t2;
  } times[] = {
      {"60;300;900", 60, 300, 900},
      {"1.5;2e2; -3.25", 1.5f, 200, -3.25f},
      {".5;abc", 0.5f, 0, 0},
      {"inf;nan;0x10", 0, 0, 0},
  };
  for (const auto& c : times) {
    const logic::MedalNormTimes n = logic::parse_medal_norm_times(c.text);
    EXPECT_EQ(n.t[0], c.t0) << c.text;
    EXPECT_EQ(n.t[1], c.t1) << c.text;
    EXPECT_EQ(n.t[2], c.t2) << c.text;
  }
}

TEST_F(MedalsTest, DecimalPointDoesNotFollowTheProcessLocale) {
  // The old name is copied into a string because the pointer setlocale returns can be overwritten
  // by the next setlocale call.
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = previous ? previous : "C";
  // Any locale with a decimal comma, when the system has one.
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
    GTEST_SKIP() << "no locale with a decimal comma installed";
  // If neither locale existed, the failed setlocale calls changed nothing and the test has
  // skipped. Otherwise parsing runs under a comma locale, and the old locale is restored before
  // the checks so later tests run under it.
  const logic::MedalNormTimes n = logic::parse_medal_norm_times("1.5;2.25;3");
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(n.t[0], 1.5f);
  EXPECT_EQ(n.t[1], 2.25f);
}

TEST_F(MedalsTest, AMedalWithoutNormIsUnreachable) {
  // With the attribute erased, every mode gives -1 whatever the value, and kind 99, past the
  // table, does too.
  skin.erase_attribute(logic::medal_norm_path(combo), "value");
  EXPECT_EQ(medal_grade(combo, 0, medal_thresholds), -1);
  EXPECT_EQ(medal_grade(combo, 1000, medal_thresholds), -1);
  EXPECT_EQ(medal_grade(combo, 0, medal_exact), -1);
  skin.erase_attribute(logic::medal_norm_path(play_time), "time");
  EXPECT_EQ(medal_grade_by_time(play_time, 0), -1);
  EXPECT_EQ(medal_grade_crossed(play_time, -1, 1e9f), -1);
  EXPECT_EQ(medal_grade(99, 5, medal_exact), -1);
}

TEST_F(MedalsTest, TheTestSkinGradesEveryMedal) {
  // For every kind, the test skin's norm, parsed the same way, must grade its first entry exactly
  // at 0 and its third entry by threshold at 2.
  for (int kind = 0; kind < logic::medal_kind_count; ++kind) {
    const logic::MedalNormValues n =
        logic::parse_medal_norm_values(logic_test::test_medal_value_norm(kind));
    EXPECT_EQ(medal_grade(kind, n.t[0], medal_exact), 0) << logic::medal_name(kind);
    EXPECT_EQ(medal_grade(kind, n.t[2], medal_thresholds), 2) << logic::medal_name(kind);
  }
}

} // namespace
