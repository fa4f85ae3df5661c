/*
 * Tests the scope-based profiler against the headless virtual clock. Each test starts from an
 * empty profile tree with the clock at zero. It opens ProfileScope objects in a nested order,
 * advances the clock, and compares the report text that write_profile produces. Because SetUp and
 * TearDown clear the global tree, counts never leak between tests.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/headless/clock_control.h"
#include "support/TempDir.h"
#include "vorsk/Profiler.h"

using vorsk::ProfileNode;
using vorsk::ProfileScope;

namespace {

// One array, so the names' addresses (the order of siblings) follow their index.
const char names[][32] = {"Main", "Game::update()", "draw", "draw", "quiet", "deep"};
const char* const main_name = names[0];
const char* const update = names[1];
const char* const draw = names[2];
const char* const draw_twin = names[3];
const char* const quiet = names[4];
const char* const deep = names[5];

// Whole milliseconds on the virtual clock. The report prints time in seconds and averages in
// milliseconds, so three 200 ms updates show "time: 0.60" and "average: 200.00".
void advance_ms(std::uint32_t ms) { platform::headless::advance_virtual_clock_ms(ms); }

class Profiler : public ::testing::Test {
protected:
  void SetUp() override {
    vorsk::reset_profile();
    platform::headless::set_virtual_clock_ns(0);
  }
  void TearDown() override { vorsk::reset_profile(); }

  // Writes the report in a fresh folder and reads it back, CR LF as LF.
  std::string report(float threshold) {
    // write_profile writes "profile.log" to the current folder, so the folder is switched to the
    // temporary one. raw keeps the CR LF bytes for the tests that check line endings.
    testsupport::ScopedCurrentDir cd(dir.path());
    vorsk::write_profile(threshold);
    raw = dir.read("profile.log");
    std::string text;
    for (std::size_t i = 0; i < raw.size(); ++i)
      if (!(raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')) text += raw[i];
    return text;
  }

  testsupport::TempDir dir;
  std::string raw;
};

// Matches by text with strcmp. This finds nodes whose name pointer the test does not hold, such as
// the calibration node.
const ProfileNode* child_named(const ProfileNode& node, const char* text) {
  for (const auto& [name, child] : node.children)
    if (std::strcmp(name, text) == 0) return child.get();
  return nullptr;
}

} // namespace

// Main runs for 100 + 3×200 + 300 = 1000 ms, so it shows 1.00 s and 100%. The bracket after a
// share is what its printed children cover: 60 + 30 = 90.
TEST_F(Profiler, WritesTheTreeWithSharesCountsAndAverages) {
  ProfileScope run(main_name);
  advance_ms(100);
  for (int i = 0; i < 3; ++i) {
    ProfileScope step(update);
    advance_ms(200);
  }
  {
    ProfileScope d(draw);
    advance_ms(300);
  }
  // "Main" is still open: it is accounted up to now.
  EXPECT_EQ(report(1.0f),
            "Time lost on profile: 0\n"
            "all: 100.00%[100.00]. time: 1.00\n"
            "  Main: 100.00%[90.00]. time: 1.00. n: 1. average: 1000.00\n"
            "    Game::update(): 60.00%. time: 0.60. n: 3. average: 200.00\n"
            "    draw: 30.00%. time: 0.30. n: 1. average: 300.00\n");
  // The file itself uses CR LF line endings.
  EXPECT_NE(raw.find("time: 1.00\r\n"), std::string::npos);
  EXPECT_FALSE(dir.exists("profile.log.tmp"));
}

// Only the first scope ever opened gets the calibration child, with 100 measurements. The
// calibration does not add to Main's own count.
TEST_F(Profiler, FirstScopeCalibratesWithAHundredMeasurements) {
  ProfileScope run(main_name);
  const ProfileNode* measure = child_named(*run.node(), "one_profile_time_measure");
  ASSERT_NE(measure, nullptr);
  EXPECT_EQ(measure->count, 100);
  EXPECT_EQ(run.node()->count, 1);
  ProfileScope second(update);
  EXPECT_EQ(child_named(*second.node(), "one_profile_time_measure"), nullptr);
}

// Main spans 1000 ms, minus the 100 ms lost inside update, which gives 0.90 s. Update keeps its
// 0.50 s, so its share is 0.5 / 0.9 = 55.56%. The lost 100 ms is reported as 0.1.
TEST_F(Profiler, ProfilersOwnCostIsTakenOutOfTheEnclosingTotals) {
  ProfileScope run(main_name);
  {
    ProfileScope step(update);
    advance_ms(500);
    // As if starting and stopping this scope had cost 100 ms.
    step.node()->own_lost += 100'000'000;
  }
  advance_ms(500);
  const std::string text = report(1.0f);
  EXPECT_EQ(text.substr(0, text.find('\n')), "Time lost on profile: 0.1");
  EXPECT_NE(text.find("  Main: 100.00%[55.56]. time: 0.90. n: 1"), std::string::npos) << text;
  EXPECT_NE(text.find("    Game::update(): 55.56%. time: 0.50. n: 1"), std::string::npos) << text;
}

// With a threshold of 1%, "quiet" at 0.7% and "draw" at 0.3% are not printed. "deep" is marked
// always-shown by its second argument, so it prints at 0.20%, indented at its real depth of three.
// Its 2 ms rounds to 0.00 s.
TEST_F(Profiler, AlwaysShownNodesArePrintedBelowTheThreshold) {
  ProfileScope run(main_name);
  advance_ms(990);
  {
    ProfileScope q(quiet);
    advance_ms(5);
    {
      ProfileScope d(deep, true);
      advance_ms(2);
    }
  }
  {
    ProfileScope hidden(draw);
    advance_ms(3);
  }
  // "quiet" is walked but not printed; "draw" is neither.
  EXPECT_EQ(report(1.0f),
            "Time lost on profile: 0\n"
            "all: 100.00%[100.00]. time: 1.00\n"
            "  Main: 100.00%[1.00]. time: 1.00. n: 1. average: 1000.00\n"
            "      deep: 0.20%. time: 0.00. n: 1. average: 2.00\n");
}

// The two "draw" names are separate array entries, so they have different addresses and get two
// nodes. They print in index order with 250/1000 and 750/1000 shares.
TEST_F(Profiler, EqualNamesAtDifferentPlacesAreDifferentNodes) {
  ProfileScope run(main_name);
  {
    ProfileScope a(draw);
    advance_ms(250);
  }
  {
    ProfileScope b(draw_twin);
    advance_ms(750);
  }
  const std::string text = report(1.0f);
  EXPECT_NE(text.find("    draw: 25.00%. time: 0.25. n: 1. average: 250.00\n"
                      "    draw: 75.00%. time: 0.75. n: 1. average: 750.00\n"),
            std::string::npos)
      << text;
}

// Starting a running scope neither counts again nor applies the always-shown flag. A second stop
// adds nothing. Totals are in nanoseconds: 10 ms is 10'000'000. A restart reuses the node and
// raises its count to 2.
TEST_F(Profiler, StartingARunningScopeChangesNothing) {
  ProfileScope run(main_name);
  ProfileScope step(update);
  step.start();
  step.start(true, true);
  EXPECT_EQ(step.node()->count, 1);
  EXPECT_FALSE(step.node()->always_print);
  advance_ms(10);
  step.stop();
  step.stop();
  EXPECT_EQ(step.node()->total, 10'000'000u);
  EXPECT_EQ(step.node()->running_scope, nullptr);
  // Started again: counted again, under the same node.
  ProfileNode* node = step.node();
  step.start();
  EXPECT_EQ(step.node(), node);
  EXPECT_EQ(node->count, 2);
}

// The third constructor argument hangs the scope under the root instead of under the open update
// scope. That is why it prints at two-space depth, beside Main.
TEST_F(Profiler, TopLevelScopesHangBelowTheRoot) {
  static const char open_name[] = "ArcFormatsManager::open";
  ProfileScope run(main_name);
  {
    ProfileScope step(update);
    ProfileScope arc(open_name, false, true);
    advance_ms(400);
  }
  advance_ms(600);
  EXPECT_NE(child_named(vorsk::profile_root(), open_name), nullptr);
  const std::string text = report(1.0f);
  EXPECT_NE(text.find("\n  ArcFormatsManager::open: "), std::string::npos) << text;
}
