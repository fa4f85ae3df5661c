/*
 * Runs the play screen on a real screen system so each test starts with the game already running.
 * SetUp gives the system the fixture's controller, pushes a GameScreen and steps once. The tests
 * then drive it only through update() and pop_screen(), reading the pause state and stage from the
 * screen's desktop and the autosave file from the session's path. TearDown releases the cover,
 * then the screen, then the system: the reverse of the order they were made.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "LevelTreeFixture.h"
#include "gui/GameDesktop.h"
#include "gui/GameScreen.h"
#include "gui/ScreenSystem.h"
#include "logic/Mission.h"
#include "vorsk/app/gui/BasicScreen.h"

namespace {

using namespace gui_test;

// The play screen on the game's screen stack over the level tree; the
// fixture's controller and player are the screen system's.
class GameScreenTest : public LevelTreeFixture {
protected:
  void SetUp() override {
    system = std::make_unique<gui::ScreenSystem>(app.mWidgetManager, resources.get(),
                                                 profiles.get(), nullptr);
    system->set_controller(cell);
    screen = std::make_unique<gui::GameScreen>(system.get());
    system->push_screen(screen.get());
    system->update(); // the push, then the screen's first step
  }
  void TearDown() override {
    cover.reset();
    screen.reset();
    system.reset();
  }
  gui::GameDesktop& play() { return screen->desktop(); }

  std::unique_ptr<gui::ScreenSystem> system;
  std::unique_ptr<gui::GameScreen> screen;
  std::unique_ptr<vorsk::app::BasicScreen> cover;
};

TEST_F(GameScreenTest, TheFirstStepStartsTheGameAndLaterStepsRunIt) {
  ASSERT_EQ(system->top_screen(), screen.get());
  EXPECT_TRUE(play().impl()->game_running);
  EXPECT_EQ(play().stage().level(), 1);
  EXPECT_FALSE(play().is_paused());
  system->update();
  EXPECT_FALSE(play().is_paused());
  EXPECT_EQ(play().size().width, screen->size().width);
}

TEST_F(GameScreenTest, AScreenCoveringTheGamePausesItAndItsRemovalResumesIt) {
  // Owned by the fixture, so TearDown resets it before the screen and the system.
  cover = std::make_unique<vorsk::app::BasicScreen>(system.get(), "");
  system->push_modal_screen(cover.get());
  system->update();
  EXPECT_TRUE(play().is_paused());
  system->update();
  system->update();
  // Removes the cover, the top screen, which lets the game screen resume.
  system->pop_screen();
  system->update();
  EXPECT_FALSE(play().is_paused()) << "one pause, one resume";
  // On top again, it stays running.
  system->update();
  EXPECT_FALSE(play().is_paused());
}

TEST_F(GameScreenTest, LeavingTheScreenMidGameAutosaves) {
  const std::string path = session->autosave_path();
  ASSERT_FALSE(path.empty());
  EXPECT_FALSE(std::filesystem::exists(path));
  system->pop_screen();
  system->update();
  // The autosave file appears only once the screen itself is destroyed; popping and stepping alone
  // are not checked for it.
  screen.reset();
  EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(GameScreenTest, AFinishedMissionIsNotSaved) {
  const std::string path = session->autosave_path();
  // Completing the mission before the screen is destroyed is what keeps the save from being
  // written.
  play().impl()->game.mission()->complete();
  screen.reset();
  EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace
