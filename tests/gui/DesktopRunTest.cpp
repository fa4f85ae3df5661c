/*
 * Drives the game desktop of a LevelTreeFixture with pointer, button and key events, sound timers
 * and mission ends, and checks what it passes on to the player record and to disk. SetUp counts
 * the desktop's complete and failed callbacks and gives the shared input a cursor. Most tests call
 * start_game first and then reach into impl() to steer the game directly. finish() ends the
 * mission through the mission object and runs one desktop update, and the campaign tests then read
 * stage, carry and best results back from player(). Saving is checked through save_path() and the
 * profile file.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "Core/CampaignPlayer.h"
#include "Core/LevelResult.h"
#include "LevelTreeFixture.h"
#include "gui/Interface.h"
#include "logic/Ball.h"
#include "logic/GameAction.h"
#include "logic/Mission.h"
#include "logic/Platform.h"
#include "vorsk/FileSystem.h"
#include "vorsk/app/Events.h"
#include "vorsk/app/Input.h"

namespace {

using namespace gui_test;
namespace app = vorsk::app;

// Adds counters for the desktop's two mission callbacks and one Input that every event in these
// tests is built over, so moving its cursor moves what the events report.
class DesktopRunTest : public LevelTreeFixture {
protected:
  void SetUp() override {
    // Registered before any test starts a game, so each mission end in any test lands in completes
    // or fails.
    desktop->set_mission_complete_callback([this] { ++completes; });
    desktop->set_mission_failed_callback([this] { ++fails; });
    input.set_cursor(300, 200);
  }
  // Gives -1 both when nothing is stored under key and when the stored result is not a
  // ScoreLevelResult, so a missing score is told from a score of 0 only with has_result.
  int score_of(const std::string& key) {
    auto r = boost::dynamic_pointer_cast<core::ScoreLevelResult>(player().best_result(key));
    return r ? r->score() : -1;
  }
  // True for any stored best result, whatever its kind.
  bool has_result(const std::string& key) { return static_cast<bool>(player().best_result(key)); }
  // Finishes the mission and runs one step.
  void finish(bool complete) {
    if (complete)
      impl().game.mission()->complete();
    else
      impl().game.mission()->fail();
    // The mission only marks itself done here; the campaign tests expect the desktop to book the
    // result during this update, before they read player().
    desktop->update();
  }

  app::Input input;
  // Checked after finish() to see that the desktop reported the mission end exactly once.
  int completes = 0;
  int fails = 0;
};

TEST_F(DesktopRunTest, PointerAndButtonsSteerOnlyAnUnpausedGameNobodyElseServed) {
  desktop->start_game();
  logic::Game& game = impl().game;
  app::Control other;
  struct Case {
    bool paused, taken;
  };
  // Three cases: running and free, paused, and already served by another control. Only the first
  // should move the platform or take the buttons.
  for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}}) {
    if (c.paused) desktop->pause_game();
    const float before = game.platform()->position().x;
    // The cursor is at 333 only when the desktop should act, so the platform reaching x 333 proves
    // the move was applied; in the other cases its x must stay at before.
    input.set_cursor(c.paused || c.taken ? 100 : 333, 200);
    app::PositionEvent move(&input, 5, 0);
    app::SelectPressEvent left(&input);
    app::ContextPressEvent right(&input);
    for (app::events::Event* e : std::initializer_list<app::events::Event*>{&move, &left, &right}) {
      // Marking the event as served by other stands for a control earlier in the chain having
      // taken it.
      if (c.taken) e->set_processed_by(&other);
      // Acceptance holds in all three cases; only process looks at pause and at an earlier server.
      EXPECT_TRUE(desktop->accepts(*e));
    }
    const bool acts = !c.paused && !c.taken;
    EXPECT_EQ(bool(desktop->process(move)), acts) << c.paused << c.taken;
    EXPECT_FLOAT_EQ(game.platform()->position().x, acts ? 333.0f : before);
    EXPECT_EQ(bool(desktop->process(left)), acts);
    EXPECT_EQ(bool(desktop->process(right)), acts);
    // Resumed so the next case starts from a running game.
    if (c.paused) desktop->resume_game();
  }
  // A left release is accepted but never acted on, even while the game runs.
  app::SelectReleaseEvent release(&input);
  EXPECT_TRUE(desktop->accepts(release));
  EXPECT_FALSE(desktop->process(release));
}

TEST_F(DesktopRunTest, KeysAnswerAsTheDesktopHandlesThem) {
  desktop->start_game();
  int pauses = 0, escapes = 0;
  app::KeyPressEvent escape(&input, 27, 0), space(&input, 32, 0), other(&input, 65, 0);
  // With no escape callback set, escape is not handled at all.
  EXPECT_FALSE(desktop->process(escape)) << "no escape callback";
  desktop->set_pause_callback([&] { ++pauses; });
  desktop->set_escape_callback([&] { ++escapes; });
  EXPECT_TRUE(desktop->process(escape));
  EXPECT_EQ(escapes, 1);
  // Space fires the pause callback yet still reports the key as not handled.
  EXPECT_FALSE(desktop->process(space));
  EXPECT_EQ(pauses, 1);
  EXPECT_FALSE(desktop->process(other));
  app::Control before;
  // Once another control has served escape, the desktop leaves it alone and the callback count
  // stays at 1.
  escape.set_processed_by(&before);
  EXPECT_FALSE(desktop->process(escape));
  EXPECT_EQ(escapes, 1);

  // F2 writes the save file to save_path() and F3 loads it; both report the key as not handled,
  // and the load fires the pause callback a second time.
  app::KeyPressEvent f2(&input, 113, 0), f3(&input, 114, 0);
  EXPECT_FALSE(desktop->process(f2));
  EXPECT_TRUE(vorsk::file_exists(save_path()));
  EXPECT_FALSE(desktop->process(f3));
  EXPECT_EQ(pauses, 2) << "a loaded game asks for the pause screen";
}

TEST_F(DesktopRunTest, TheMenuButtonTakesItsClickAwayFromTheDesktop) {
  desktop->start_game();
  int escapes = 0;
  desktop->set_escape_callback([&] { ++escapes; });
  app::Control* button = hud().menu_button();
  ASSERT_NE(button, nullptr);
  // This cursor lies over the HUD's menu button, which the assertion on button->process below
  // confirms.
  input.set_cursor(710, 565);
  app::SelectPressEvent press(&input);
  app::SelectReleaseEvent release(&input);
  // Earlier controls serve an event first; the button takes the click.
  ASSERT_TRUE(button->process(press));
  // Does by hand what the event chain would do after the button took the press.
  press.set_processed_by(button);
  // An unchanged shot count shows the desktop did not fire for a press the button had already
  // served.
  const std::size_t shots = impl().game.shots().size();
  EXPECT_FALSE(desktop->process(press));
  EXPECT_EQ(impl().game.shots().size(), shots);
  // The click is completed only on release, and this is what fires the escape callback.
  button->process(release);
  EXPECT_EQ(escapes, 1);
}

TEST_F(DesktopRunTest, RollingVolumeFollowsTheFastestChain) {
  using Impl = gui::GameDesktop::Impl_;
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float top, threshold, full;
    int volume;
  };
  // Each row is top speed, threshold, full speed and the expected volume. The rows require 0 when
  // top is at or below threshold, 100 at or above full, and a straight line between: 200 with
  // threshold 100 and full 300 gives (200 - 100) / (300 - 100) = half, so 50. An infinite full
  // speed keeps 150 at 0, and a threshold above full still gives 0 below it and 100 above it.
  const Case cases[] = {
      {300, 100, 300, 100}, {50, 100, 300, 0},   {200, 100, 300, 50}, {1000, 100, 300, 100},
      {150, 100, inf, 0},   {150, 100, 100, 100}, {100, 100, 100, 0}, {150, 200, 100, 0},
      {250, 200, 100, 100},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Impl::rolling_volume(c.top, c.threshold, c.full), c.volume)
        << c.top << " " << c.threshold << " " << c.full;
}

TEST_F(DesktopRunTest, RollingFallsSilentHalfASecondAfterTheLastReport) {
  desktop->start_game();
  // The smallest second value of the sub-level's own roll speeds.
  EXPECT_FLOAT_EQ(impl().full_volume_rolling_speed, 300);
  const auto roll = [&](float speed) {
    desktop->on_game_action(boost::shared_ptr<logic::GameAction>(new logic::GameAction(
        logic::GameActionType::sequence_roll,
        boost::shared_ptr<logic::GameActionData>(new logic::GameActionSequenceRoll(speed)))));
  };
  // Two reports before any sound update: both speeds queue in rolling_speeds and the sound is
  // switched on at once.
  roll(150);
  roll(300);
  EXPECT_TRUE(impl().rolling);
  EXPECT_EQ(impl().rolling_speeds.size(), 2u);
  // The sound update uses up the queued speeds but keeps the sound on.
  impl().update_roll_sound();
  EXPECT_TRUE(impl().rolling_speeds.empty());
  EXPECT_TRUE(impl().rolling);
  // Pausing silences at once; while paused, time stands.
  desktop->pause_game();
  // Pausing switches the sound off at once.
  EXPECT_FALSE(impl().rolling);
  desktop->resume_game();
  roll(200);
  const float reported = impl().game.time();
  // Game time advances in 0.1 s steps until it is more than half a second past the report; the
  // sound must stay on through each of those steps and be off right after.
  while (impl().game.time() <= reported + 0.5f) {
    EXPECT_TRUE(impl().rolling);
    impl().game.update(0.1f);
    impl().update_roll_sound();
  }
  EXPECT_FALSE(impl().rolling);
}

TEST_F(DesktopRunTest, TheFadingSoundEndsAtItsTime) {
  desktop->start_game();
  impl().fading_sound = 12345; // no such instance; the calls ignore it
  // A fade running from now for 0.3 s.
  impl().fade_start = impl().game.time();
  impl().fade_end = impl().fade_start + 0.3f;
  impl().update_fading_sound();
  // Before the fade's end the handle is kept.
  EXPECT_EQ(impl().fading_sound, 12345);
  impl().game.update(0.3f);
  impl().update_fading_sound();
  // With 0.3 s passed the fade is over and the handle goes back to -1.
  EXPECT_EQ(impl().fading_sound, -1);
  impl().fading_sound = 12345;
  // Stopping the game also drops a running fade, whatever its timer says.
  desktop->stop_game();
  EXPECT_EQ(impl().fading_sound, -1);
}

TEST_F(DesktopRunTest, ACompletedCampaignSubLevelMovesOnAndCarries) {
  desktop->start_game();
  // The points made in the sub-level, which must come back as both the carry and the best score.
  impl().game.add_points(1234);
  finish(true);
  EXPECT_EQ(completes, 1);
  // From sub-level (0, 0) the campaign moves on to (0, 1) of the same level.
  EXPECT_EQ(player().stage(), core::GameStage(0, 1));
  EXPECT_TRUE(player().campaign_flag());
  EXPECT_EQ(player().campaign_carry().points, 1234);
  EXPECT_EQ(score_of("S11"), 1234);
  EXPECT_EQ(player().run_statistics[0].score().value, 1234u);
  // Completing a sub-level writes the profiles to disk.
  EXPECT_TRUE(vorsk::file_exists("saves/profiles.dat"));
  // Booked once, however many steps pass before the screen reacts.
  desktop->update();
  desktop->update();
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(player().stage(), core::GameStage(0, 1));
}

TEST_F(DesktopRunTest, TheLastSubLevelOfALevelOpensTheNextLevel) {
  // (0, 1) is the last sub-level of level 0 in the fixture's tree, so completing it also stores a
  // result for the level under "L1".
  player().set_stage(core::GameStage(0, 1));
  desktop->start_game();
  finish(true);
  EXPECT_EQ(player().stage(), core::GameStage(1, 0));
  EXPECT_TRUE(has_result("L1"));
  // No points were made in this run, so the level result scores 0 rather than being absent.
  EXPECT_EQ(score_of("L1"), 0);
  EXPECT_TRUE(player().campaign_flag());
}

TEST_F(DesktopRunTest, TheLastSubLevelOfTheCampaignFinishesIt) {
  player().set_stage(core::GameStage(1, 0));
  desktop->start_game();
  finish(true);
  // After the campaign's last sub-level the stage stays where it is, single mode opens and no
  // carry is kept for a next sub-level.
  EXPECT_EQ(player().stage(), core::GameStage(1, 0));
  EXPECT_TRUE(player().single_mode_unlocked());
  EXPECT_FALSE(player().campaign_flag()) << "no carry";
  EXPECT_TRUE(has_result("L2"));
}

TEST_F(DesktopRunTest, SingleModeStaysOnItsSubLevel) {
  // Mode 1 is single mode: the result is stored, but the stage does not move and no carry is set.
  player().mode = 1;
  player().set_stage(core::GameStage(0, 0));
  desktop->start_game();
  finish(true);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(player().stage(), core::GameStage(0, 0));
  EXPECT_FALSE(player().campaign_flag());
  EXPECT_TRUE(has_result("S11"));
}

TEST_F(DesktopRunTest, AFailedMissionTakesBackItsScore) {
  desktop->start_game();
  // A carry flag and a medal counter that a failed mission must undo.
  player().set_campaign_flag(true);
  player().medal_runs[0].add_counter0();
  impl().game.add_points(500);
  // Runs the game and the interface once without advancing time, so running_score can be read back
  // as 500.
  impl().game.update(0);
  impl().refresh_interface();
  EXPECT_EQ(impl().running_score, 500);
  finish(false);
  EXPECT_EQ(fails, 1);
  EXPECT_EQ(completes, 0);
  // Failing clears the running score, the carry flag and the medal counter, keeps the stage, and
  // still writes the profiles.
  EXPECT_EQ(impl().running_score, 0);
  EXPECT_FALSE(player().campaign_flag());
  EXPECT_EQ(player().medal_runs[0].counter0(), 0);
  EXPECT_EQ(player().stage(), core::GameStage(0, 0));
  EXPECT_TRUE(vorsk::file_exists("saves/profiles.dat"));
}

TEST_F(DesktopRunTest, ASubLevelPlaysUnderThePointer) {
  desktop->start_game();
  logic::Game& game = impl().game;
  int fired = 0;
  // 400 steps of 0.02 s make 8 s of play. The cursor sweeps x from 100 up to 699 in steps of 7 and
  // wraps, and every step with step % 20 == 10 presses, so 20 presses in all, each of which must
  // fire.
  for (int step = 0; step < 400; ++step) {
    input.set_cursor(100 + (step * 7) % 600, 300);
    app::PositionEvent move(&input, 1, 0);
    desktop->process(move);
    if (step % 20 == 10) {
      app::SelectPressEvent press(&input);
      fired += desktop->process(press) ? 1 : 0;
    }
    game.update(0.02f);
    impl().refresh_interface();
  }
  EXPECT_EQ(fired, 20);
  // 7.9 rather than 8 leaves room for the float sum of 400 steps.
  EXPECT_GT(game.time(), 7.9f);
  EXPECT_FALSE(game.sequences().empty()) << "chains rolled in";
}

TEST_F(DesktopRunTest, AutosaveOnlyWhileTheMissionRuns) {
  desktop->autosave();
  // Before start_game there is no running mission, so autosave writes nothing.
  EXPECT_FALSE(vorsk::file_exists(save_path())) << "not running";
  desktop->start_game();
  // The mission is failed without a desktop update, and autosave must already treat it as
  // finished.
  impl().game.mission()->fail();
  desktop->autosave();
  EXPECT_FALSE(vorsk::file_exists(save_path())) << "finished";
  // A new start_game gives a running mission again, and only now does autosave write the file.
  desktop->start_game();
  desktop->autosave();
  EXPECT_TRUE(vorsk::file_exists(save_path()));
}

TEST_F(DesktopRunTest, TheDesktopCoversThePlayScreen) {
  EXPECT_EQ(desktop->size().width, 800);
  EXPECT_EQ(desktop->size().height, 600);
}

} // namespace
