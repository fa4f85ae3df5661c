// The real game after memory ran out: the failure is told, and the run still
// ends in order, however much the shutdown's own steps need.
#include <gtest/gtest.h>

#include <string>

#include "GameHarness.h"
#include "support/SystemAllocator.h"

namespace {

using testsupport::GameHarness;
using testsupport::GameRun;

// The headless sound output keeps what was heard in a store that doubles as
// play goes on: the last time at the pass of 34.151 s, to 12 MB, more than the
// 8 MB the game keeps back for telling a failure. Memory that runs out at that
// pass, before its sound calls, leaves the growth to the shutdown's first
// sound call (the music stopped), however far the shutdown's waits move the
// clock. The times either side hold the same should the passes move a frame.
TEST(GameApp, MemoryThatRunsOutBeforeTheSoundNeedsMoreStillEndsTheRunInOrder) {
  if (!testsupport::system_allocator)
    GTEST_SKIP() << "the sanitizer's allocator ends the process itself";
  for (const int ran_out_at : {34130, 34145, 34160}) {
    SCOPED_TRACE(ran_out_at);
    GameHarness game;
    // One allocator arena for every thread: what the shutdown finds free is
    // then the same in every run (another thread's arena keeps room of its
    // own in some runs and not in others).
    game.set_environment("GLIBC_TUNABLES", "glibc.malloc.arena_max=1");
    game.script({"200 key space", std::to_string(ran_out_at) + " memory full"});
    // Ends the run should memory never run out.
    game.stop_after_step(ran_out_at / int(GameHarness::step_ms) + 30);
    const GameRun run = game.run();
    EXPECT_EQ(run.exit_code, 255) << run.output;
    EXPECT_NE(run.log.find("\n[] error: std::bad_alloc"), std::string::npos) << run.log;
    EXPECT_NE(run.output.find("[message box] \"std::bad_alloc\" [OK] -> OK"), std::string::npos)
        << run.output;
    // The settings' write comes last in the shutdown; the start wrote 1.
    EXPECT_NE(game.read("registry").find("value \"InProgress\" 4 00000000"), std::string::npos)
        << game.read("registry");
  }
}

// Memory that runs out as the settings are written at exit (an injected
// fault at the last value the exit sets): a player's run has no debug output,
// so the failed step is told on standard error and in the log, and the rest
// of the exit goes on.
TEST(GameApp, AShutdownStepThatRunsOutOfMemoryIsToldOnStandardErrorAndInTheLog) {
  GameHarness game;
  game.set_environment("GORVATH_FAULTS", "RegSetValueEx:WaitForVSync:8");
  game.script({"200 key space"});
  game.stop_after_step(40);
  const GameRun run = game.run();
  EXPECT_EQ(run.exit_code, 0) << run.output;
  const std::string told = "Shutdown: cannot write the settings: std::bad_alloc";
  EXPECT_NE(run.output.find(told), std::string::npos) << run.output;
  EXPECT_NE(run.log.find(told), std::string::npos) << run.log;
  const std::string registry = game.read("registry");
  EXPECT_EQ(testsupport::registry_dword(registry, "InProgress"), 0) << registry;
}

} // namespace
