// The play screen's flow on the game's screen stack, driven by window
// messages: the game break, options, pause, lost lives, failed and completed
// missions.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "Core/CampaignPlayer.h"
#include "Core/Profile.h"
#include "Core/Session.h"
#include "Core/SubLevelStatistics.h"
#include "GameFlowFixture.h"
#include "gui/BestResultsScreen.h"
#include "gui/GameDesktop.h"
#include "gui/GameDialogs.h"
#include "gui/OptionsScreen.h"
#include "gui/StatsScreen.h"
#include "logic/Ball.h"
#include "logic/Game.h"
#include "logic/Mission.h"
#include "logic/Platform.h"
#include "logic/Sequence.h"
#include "vorsk/FileSystem.h"

namespace {

using namespace gui_test;

// Window key codes the tests send through key(): Escape, Enter and Space.
constexpr std::uint32_t escape = 27, enter = 13, space = 32;

// Adds two shortcuts to the flow fixture: ending the mission straight through the logic without
// playing it, and reading whether the play screen's game runs.
class GameScreenFlowTest : public GameFlowFixture {
protected:
  // Ends the mission as the logic would and runs the step that books it.
  void finish(bool complete) {
    if (complete)
      play_impl().game.mission()->complete();
    else
      play_impl().game.mission()->fail();
    step();
  }
  bool running() { return play_impl().game_running; }
};

// Two Escapes within one step give one break dialog. Depth 4 is the three screens play runs on
// plus the dialog. Game time stays frozen while the dialog is open and moves again after the
// dialog's own Escape. Two more steps confirm the pause does not come back.
TEST_F(GameScreenFlowTest, EscapeOpensOneGameBreakWhichContinues) {
  start_play();
  step();
  key(escape);
  key(escape); // the same step: the paused desktop leaves it alone
  step();
  ASSERT_NE(top<gui::GameBreakScreen>(), nullptr);
  EXPECT_EQ(depth(), 4u);
  EXPECT_TRUE(play().is_paused());
  const float frozen = play().game_time();
  step(3);
  EXPECT_EQ(play().game_time(), frozen);
  EXPECT_EQ(depth(), 4u);

  key(escape); // the dialog's own Escape: continue
  step();
  EXPECT_EQ(top<gui::GameScreen>(), game);
  EXPECT_FALSE(play().is_paused());
  step(2);
  EXPECT_FALSE(play().is_paused()) << "the pauses balance";
  EXPECT_GT(play().game_time(), frozen);
}

// Options replace the break dialog instead of stacking on it, so depth stays 4 and the game stays
// paused across the swap. Escape then returns straight to the game, which is unpaused two steps
// later.
TEST_F(GameScreenFlowTest, OptionsFromTheBreakOpenOverTheGameAndResumeItWhenClosed) {
  start_play();
  key(escape);
  step();
  top<gui::GameBreakScreen>()->on_button(gui::GameBreakScreen::options_button);
  step();
  ASSERT_NE(top<gui::OptionsScreen>(), nullptr);
  EXPECT_EQ(depth(), 4u) << "the break went, the options came";
  EXPECT_TRUE(play().is_paused());
  step(2);
  EXPECT_TRUE(play().is_paused());
  key(escape);
  step();
  EXPECT_EQ(top<gui::GameScreen>(), game);
  step(2);
  EXPECT_FALSE(play().is_paused());
}

// The autosave is written inside on_button, before any step runs, and the game stops at once; the
// next step leaves the menu as the only screen.
TEST_F(GameScreenFlowTest, ExitFromTheBreakSavesTheGameAndLeavesTwoScreens) {
  start_play();
  step(5);
  const std::string save = session->autosave_path();
  ASSERT_FALSE(vorsk::file_exists(save));
  key(escape);
  step();
  top<gui::GameBreakScreen>()->on_button(gui::GameBreakScreen::exit_button);
  EXPECT_TRUE(vorsk::file_exists(save));
  EXPECT_FALSE(running());
  step();
  EXPECT_EQ(system->top_screen(), menu.get());
  EXPECT_EQ(depth(), 1u);
}

// A left click or Space closes the pause dialog; other keys and the focus
// coming back do not.
struct Dismissal {
  const char* name;
  // True dismisses with a left click at (400, 300), false with Space.
  bool click;
};

class PauseDismissal : public GameScreenFlowTest,
                       public ::testing::WithParamInterface<Dismissal> {};

// The pause dialog shows after two steps of lost focus, and more steps while focus stays lost add
// no second one. Regaining focus, the letter A and a right click all leave it open. Only the
// parameter's dismissal closes it, bringing the depth back to 3.
TEST_P(PauseDismissal, LosingTheFocusOnTopOpensOnePauseDialog) {
  start_play();
  step();
  system->set_focus_lost(true);
  step();
  step();
  ASSERT_NE(top<gui::GamePauseScreen>(), nullptr);
  EXPECT_EQ(depth(), 4u);
  EXPECT_TRUE(play().is_paused());
  step(3);
  EXPECT_EQ(depth(), 4u) << "one dialog for one loss";
  system->set_focus_lost(false);
  key('A');
  right_click();
  step(2);
  ASSERT_NE(top<gui::GamePauseScreen>(), nullptr) << "coming back or another key resumes nothing";
  EXPECT_TRUE(play().is_paused());

  if (GetParam().click)
    click(400, 300);
  else
    key(space);
  step(2);
  EXPECT_EQ(top<gui::GameScreen>(), game);
  step();
  EXPECT_FALSE(play().is_paused());
  EXPECT_EQ(depth(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Both, PauseDismissal,
                         ::testing::Values(Dismissal{"Click", true}, Dismissal{"Space", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Focus lost before the very first step still pauses the game within two steps.
TEST_F(GameScreenFlowTest, FocusLostBeforeTheSecondStepPausesAtOnce) {
  start_play();
  system->set_focus_lost(true);
  step(2);
  EXPECT_NE(top<gui::GamePauseScreen>(), nullptr);
  EXPECT_TRUE(play().is_paused());
}

// With the break dialog on top, a lost focus adds no pause dialog: the break stays on top and the
// depth stays 4.
TEST_F(GameScreenFlowTest, FocusLostUnderADialogOpensNoPauseDialog) {
  start_play();
  key(escape);
  step();
  system->set_focus_lost(true);
  step(3);
  EXPECT_NE(top<gui::GameBreakScreen>(), nullptr);
  EXPECT_EQ(depth(), 4u);
}

// The Space that opens the pause dialog is not also taken by it, so the dialog stays open; a
// second Space closes it.
TEST_F(GameScreenFlowTest, SpaceOpensThePauseDialogWhichTheSameSpaceDoesNotClose) {
  start_play();
  step();
  key(space);
  step(3);
  ASSERT_NE(top<gui::GamePauseScreen>(), nullptr);
  key(space);
  step(2);
  EXPECT_EQ(top<gui::GameScreen>(), game);
}

TEST_F(GameScreenFlowTest, AFailedMissionRestartsTheSameSubLevelWithoutAPause) {
  player().set_stage(core::GameStage(0, 1));
  start_play();
  step();
  finish(false);
  step();
  ASSERT_NE(top<gui::MissionFailedScreen>(), nullptr);
  EXPECT_TRUE(play().is_paused());
  top<gui::MissionFailedScreen>()->on_button(gui::MissionFailedScreen::restart_button);
  EXPECT_FALSE(running());
  step();
  EXPECT_EQ(top<gui::GameScreen>(), game);
  EXPECT_TRUE(running()) << "started again in the step";
  EXPECT_EQ(play().stage().level(), 1);
  EXPECT_EQ(play().stage().sub_level(), 2);
  EXPECT_FALSE(play_impl().game.mission()->is_finished());
  step(3);
  EXPECT_EQ(depth(), 3u) << "no pause dialog";
  EXPECT_FALSE(play().is_paused());
}

// Quit from the failure dialog clears everything down to the menu in a single step.
TEST_F(GameScreenFlowTest, QuitAfterAFailedMissionLeavesTwoScreens) {
  start_play();
  finish(false);
  step();
  top<gui::MissionFailedScreen>()->on_button(gui::MissionFailedScreen::quit_button);
  step();
  EXPECT_EQ(system->top_screen(), menu.get());
  EXPECT_FALSE(running());
}

// The merge happens inside finish, before the statistics screen appears a step later. The run's
// score, carrying the name Ann and GameStage(1, 1), reaches all four best records with the same
// time spent. OK then returns to the map with the player's stage moved to GameStage(0, 1).
TEST_F(GameScreenFlowTest, ACompletedMissionMergesTheStatisticsAndOkReturnsToTheMap) {
  start_play();
  step(3);
  core::SubLevelStatistics& run = player().run_statistics[0];
  finish(true);
  EXPECT_EQ(run.score().name, "Ann");
  EXPECT_EQ(run.score().stage, core::GameStage(1, 1));
  for (core::SubLevelStatistics* best :
       {&session->statistics(), &player().best_statistics, &session->sub_level_statistics("S11"),
        &player().sub_level_statistics("S11")}) {
    EXPECT_EQ(best->score().name, "Ann");
    EXPECT_EQ(best->score().stage, core::GameStage(1, 1));
    EXPECT_EQ(best->time_expend().value, run.time_expend().value);
  }
  step();
  gui::StatsScreen* stats = top<gui::StatsScreen>();
  ASSERT_NE(stats, nullptr);
  EXPECT_TRUE(play().is_paused());
  stats->on_button(gui::StatsScreen::ok_button);
  EXPECT_FALSE(running());
  step();
  EXPECT_EQ(system->top_screen(), map.get());
  EXPECT_EQ(player().stage(), core::GameStage(0, 1)) << "the next sub-level";
}

// Completing GameStage(1, 0) and pressing OK leads to the best results over the menu alone (depth
// 2) instead of to the map.
TEST_F(GameScreenFlowTest, TheCampaignsLastSubLevelEndsOnTheBestResults) {
  player().set_stage(core::GameStage(1, 0));
  start_play();
  finish(true);
  step();
  top<gui::StatsScreen>()->on_button(gui::StatsScreen::ok_button);
  step();
  EXPECT_NE(top<gui::BestResultsScreen>(), nullptr);
  EXPECT_EQ(depth(), 2u) << "over the menu";
  EXPECT_EQ(system->stack().front(), menu.get());
}

// Mode 1 skips that campaign ending: OK after the same stage returns to the map.
TEST_F(GameScreenFlowTest, SingleModeEndsOnTheMapEvenAfterTheLastSubLevel) {
  player().mode = 1;
  player().set_stage(core::GameStage(1, 0));
  start_play();
  finish(true);
  step();
  top<gui::StatsScreen>()->on_button(gui::StatsScreen::ok_button);
  step();
  EXPECT_EQ(system->top_screen(), map.get());
}

TEST_F(GameScreenFlowTest, ALostLifeAsksTheDialogWhichSpendsTheLifeAndRestarts) {
  player().set_stage(core::GameStage(0, 1));
  start_play();
  core::MedalRun& run = player().medal_runs[0];
  core::SubLevelStatistics& statistics = player().run_statistics[0];
  // Raises counter0 to 1, so that answering the dialog can be seen resetting it to 0.
  run.add_counter0();
  const int lives = play_impl().game.lives();
  int steps = 0;
  // The 300-step bound makes a chain that never reaches its end fail the assertion below instead
  // of hanging the test.
  while (top<gui::LoseLifeScreen>() == nullptr && steps < 300) {
    step();
    ++steps;
  }
  ASSERT_NE(top<gui::LoseLifeScreen>(), nullptr) << "the fast chains reached the end";
  // A life is taken as soon as the dialog shows, but lifes_expend only counts it after the Enter
  // answer.
  EXPECT_EQ(play_impl().game.lives(), lives - 1);
  EXPECT_EQ(statistics.lifes_expend().value, 0u) << "nothing happens before the answer";
  EXPECT_EQ(run.counter0(), 1);
  EXPECT_TRUE(play().is_paused());

  key(enter);
  step();
  EXPECT_EQ(top<gui::GameScreen>(), game);
  EXPECT_EQ(statistics.lifes_expend().value, 1u);
  EXPECT_EQ(run.counter0(), 0);
  EXPECT_FALSE(run.no_life_lost());
  step();
  EXPECT_FALSE(play().is_paused());
}

// Each lost-life dialog is answered with Escape. The 2000-step bound stops a run that never fails.
// Once the failure dialog is up, Escape and Enter leave it on top.
TEST_F(GameScreenFlowTest, EveryLifeLostEndsInTheMissionFailedDialog) {
  player().set_stage(core::GameStage(0, 1));
  start_play();
  int dialogs = 0;
  for (int steps = 0; steps < 2000 && top<gui::MissionFailedScreen>() == nullptr; ++steps) {
    if (top<gui::LoseLifeScreen>() != nullptr) {
      ++dialogs;
      key(escape);
    }
    step();
  }
  ASSERT_NE(top<gui::MissionFailedScreen>(), nullptr);
  EXPECT_EQ(dialogs, 2) << "three lives: two dialogs, then the failure";
  EXPECT_EQ(player().run_statistics[0].lifes_expend().value, 2u);
  key(escape);
  key(enter);
  step(2);
  EXPECT_NE(top<gui::MissionFailedScreen>(), nullptr) << "Escape and Enter do nothing";
}

// Without w.way, start_play cannot start the game, and the next step returns to the map.
TEST_F(GameScreenFlowTest, BrokenLevelDataLeavesThePlayScreenAndTheFilesAlone) {
  std::filesystem::remove(dir.file("data/ways/w.way"));
  start_play();
  EXPECT_FALSE(running());
  step();
  EXPECT_EQ(system->top_screen(), map.get());
  step(2);
  EXPECT_FALSE(vorsk::file_exists(session->autosave_path()));
  // Destroying the system is where an exit save would be written, so the missing autosave is
  // checked again after it.
  system.reset();
  EXPECT_FALSE(vorsk::file_exists(session->autosave_path()));
}

// The winnable sub-level played only with the pointer: moves steer the
// platform, clicks fire at the chain, the balls land and the mission ends on
// the statistics screen.
TEST_F(GameScreenFlowTest, TheWinnableSubLevelIsWonWithTheMouseThroughTheScreens) {
  start_play();
  logic::Game& g = play_impl().game;
  // The pointer's x becomes the platform's x in the next step.
  move(333, 400);
  step();
  EXPECT_FLOAT_EQ(g.platform()->position().x, 333.f) << "the platform follows the pointer";
  int shots = 0;
  float progress = 0;
  for (int i = 0; i < 600 && top<gui::StatsScreen>() == nullptr; ++i) {
    // Every tenth step clicks at the chain head's x on the play way's row. The other steps sweep
    // the pointer between x 100 and 699; at i = 3, for example, it moves to 100 + 39 = 139.
    if (i % 10 == 0 && !g.sequences().empty() && !g.mission()->is_finished()) {
      // Aim at the chain's head, as a player would.
      const float x = g.sequences().front()->front_ball()->position().x;
      click(static_cast<int>(x), LevelTreeFixture::play_way_y);
      ++shots;
    } else {
      move(100 + (i * 13) % 600, 400);
    }
    step();
    // Progress is tracked as a maximum so the check after the loop does not depend on the value at
    // the last step.
    progress = std::max(progress, g.mission()->progress());
  }
  ASSERT_NE(top<gui::StatsScreen>(), nullptr);
  EXPECT_GT(shots, 0);
  EXPECT_EQ(progress, 100.f) << "the shots' balls were consumed";
  EXPECT_EQ(g.mission()->state(), logic::Mission::completed);
  EXPECT_GT(player().run_statistics[0].score().value, 0);
}

} // namespace
