// The real game ending in failure: a launcher or a script reading its status
// must see the failure, and the player its box.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "GameHarness.h"
#include "support/SystemAllocator.h"

namespace {

using testsupport::GameHarness;
using testsupport::GameRun;

// Each box of the run: its caption and, after a line feed, its text, as the
// headless boxes print them ("[message box] \"Caption\" [OK] -> OK (over …)").
std::vector<std::string> boxes_of(const GameRun& run) {
  std::vector<std::string> boxes;
  const std::string mark = "[message box] \"";
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) {
    if (line.compare(0, mark.size(), mark) == 0) {
      boxes.push_back(line.substr(mark.size(), line.find('"', mark.size()) - mark.size()) + "\n");
    } else if (!boxes.empty()) {
      boxes.back() += line + "\n";
    }
  }
  return boxes;
}

// A start that shows a "FATAL ERROR" box never runs the game: its status says
// it failed.
TEST(GameApp, AStartEndedByAFatalErrorBoxEndsWithAFailingStatus) {
  const struct {
    std::vector<std::string> arguments;
    const char* said;
  } cases[] = {
      {{"--help"}, "Invalid Command Line Param: --help"},
      {{"-play"}, "Demo file not found: kitapp.dmo"},
      {{"-demofile=nowhere/x.dmo", "-play"}, "Demo file not found: nowhere/x.dmo"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    GameHarness game;
    game.arguments(c.arguments);
    const GameRun run = game.run();
    EXPECT_EQ(run.exit_code, 1) << run.output;
    const std::vector<std::string> boxes = boxes_of(run);
    ASSERT_EQ(boxes.size(), 1u) << run.output;
    EXPECT_EQ(boxes[0].rfind("FATAL ERROR\n", 0), 0u) << boxes[0];
    EXPECT_NE(boxes[0].find(c.said), std::string::npos) << boxes[0];
    EXPECT_TRUE(run.trace.empty()) << run.log;
  }
}

// Memory that runs out while the new-player screen is open ends the game as
// any failure does: the log line, the failure's box over the window, status
// 255, and the run still ended in order, its saves written.
TEST(GameApp, MemoryThatRunsOutEndsTheGameLikeAnyFailure) {
  if (!testsupport::system_allocator)
    GTEST_SKIP() << "the sanitizer's allocator ends the process itself";
  GameHarness game;
  auto at = [](int step) { return std::to_string(GameHarness::time_of_step(step)); };
  // The screen opens at step 24; the name would come at 100.
  game.script(
      {"200 key space", at(30) + " memory full", at(100) + " text Ann", at(105) + " key enter"});
  game.stop_after_step(300);
  const GameRun run = game.run();
  EXPECT_EQ(run.exit_code, 255) << run.output;
  ASSERT_NE(run.trace.size(), 0u) << run.log;
  EXPECT_EQ(run.trace.back().rfind("modal NewPlayerScreen ", 0), 0u)
      << "the screen opened, then nothing more: " << run.trace.back();
  EXPECT_NE(run.log.find("\n[] error: std::bad_alloc"), std::string::npos) << run.log;
  const std::vector<std::string> boxes = boxes_of(run);
  ASSERT_EQ(boxes.size(), 1u) << run.output;
  EXPECT_EQ(boxes[0].rfind("std::bad_alloc\n", 0), 0u) << boxes[0];
  EXPECT_NE(run.output.find("[message box] \"std::bad_alloc\" [OK] -> OK (over \"Gorvath\")"),
            std::string::npos)
      << run.output;
  EXPECT_TRUE(game.exists("saves/stats.dat"));
  EXPECT_TRUE(game.exists("saves/profiles.dat"));
}

} // namespace
