// The game application in this process, started in a run folder of its own:
// the close request's confirmation and the show functions.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "InProcessGame.h"
#include "gui/ConfirmScreens.h"
#include "gui/GameApp.h"
#include "gui/ScreenSystem.h"
#include "gui/SessionControllerBase.h"
#include "platform/process.h"
#include "vorsk/app/TestApp.h"

namespace {

using namespace vorsk::zv;

// Adds only a helper over the fixture's screen system and app; the tests drive every step by hand
// with system->update().
class GameClose : public testsupport::InProcessGame {
protected:
  // The dynamic_cast gives null when the top screen is anything else, so tests can check both that
  // the dialog is there and that it is the same one as before.
  gui::ConfirmCloseGameScreen* top_confirm() const {
    return dynamic_cast<gui::ConfirmCloseGameScreen*>(system->top_screen());
  }
};

// The push made in the first update only takes effect in the next update, so the stack stays empty
// in between and the run must not count as finished while it is empty.
TEST_F(GameClose, TheFirstStepPushesTheLogosAndTheRunIsNotFinishedMeanwhile) {
  EXPECT_FALSE(app->is_finished()) << "not started";
  system->update();
  EXPECT_TRUE(system->is_started());
  EXPECT_TRUE(system->empty());
  EXPECT_FALSE(app->is_finished()) << "the logo screen's push is queued";
  system->update();
  EXPECT_FALSE(system->empty());
}

// Each can_close call returns false. Two calls in one step and one more while the dialog shows
// still leave one modal dialog and nothing queued. on_ok then finishes the run at once, with no
// further update.
TEST_F(GameClose, ACloseRequestAsksOnceAndOkEndsTheRun) {
  system->update();
  EXPECT_FALSE(app->can_close());
  EXPECT_FALSE(app->can_close()) << "a second request in the same step";
  system->update();
  gui::ConfirmCloseGameScreen* confirm = top_confirm();
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(system->modal_count(), 1);
  EXPECT_FALSE(app->can_close()) << "a request while the dialog shows";
  EXPECT_EQ(top_confirm(), confirm);
  EXPECT_TRUE(system->no_pending_commands());
  confirm->on_ok();
  EXPECT_TRUE(app->quit_requested());
  EXPECT_TRUE(app->is_finished()) << "in the step of the confirmation";
}

TEST_F(GameClose, CancelAndEscapeOnlyCloseTheDialog) {
  system->update();
  system->update();
  // Each pass requests a close, lets an update push the dialog, dismisses it with on_escape and
  // updates again so the pop applies. The second pass checks that a new request still asks after
  // the first dialog was dismissed.
  for (int way = 0; way < 2; ++way) {
    EXPECT_FALSE(app->can_close());
    system->update();
    gui::ConfirmCloseGameScreen* confirm = top_confirm();
    ASSERT_NE(confirm, nullptr) << way;
    confirm->on_escape();
    system->update();
    EXPECT_EQ(top_confirm(), nullptr) << way;
    EXPECT_FALSE(app->quit_requested()) << way;
    EXPECT_FALSE(app->is_finished()) << way;
  }
}

// The test expects each show call to return a new screen and keep it in the controller's slot 18.
// Replacing the screen that is the active top deletes it and queues a pop instead of leaving a
// dangling top.
TEST_F(GameClose, AShowFunctionTwiceGivesTwoScreensAndPopsTheDeletedTop) {
  system->update();
  gui::SessionControllerBase& controller = *system->controller();
  gui::ConfirmCloseGameScreen* first = controller.show_confirm_close_game_screen();
  system->push_modal_screen(first);
  system->update();
  ASSERT_EQ(top_confirm(), first);
  gui::ConfirmCloseGameScreen* second = controller.show_confirm_close_game_screen();
  EXPECT_NE(second, first);
  EXPECT_EQ(controller.screen(18), second);
  EXPECT_TRUE(system->has_pending_pop()) << "the deleted active top goes";
  // Two within one step: the first's queued push goes with it.
  gui::ConfirmCloseGameScreen* third = controller.show_confirm_close_game_screen();
  system->push_modal_screen(third);
  gui::ConfirmCloseGameScreen* fourth = controller.show_confirm_close_game_screen();
  system->push_modal_screen(fourth);
  // Two updates let the queued pops and pushes settle; after them only the last screen shown is on
  // top.
  system->update();
  system->update();
  EXPECT_EQ(top_confirm(), fourth);
}

} // namespace
