#pragma once
// The real game application in the test's own process, started on the
// generated data in a run folder of its own.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GameHarness.h"
#include "gui/GameApp.h"
#include "platform/process.h"
#include "vorsk/app/TestApp.h"

namespace vorsk::zv::gui {
class ScreenSystem;
} // namespace vorsk::zv::gui

namespace testsupport {

// The test's command line is not the game's, and the application stays in the
// run folder the test made.
class InProcessGameApp : public vorsk::zv::GameApp {
public:
  // Its own configuration file: the game's name would share one among test
  // processes.
  InProcessGameApp() {
    mCmdLineParsed = true;
    set_application_name(test_app_name());
  }
  bool ChangeDirHook(const std::string&) override { return true; }
};

// Makes the application in the harness's run folder and runs Init; the
// configuration file goes with the test.
class InProcessGame : public ::testing::Test {
protected:
  InProcessGame() : previous(platform::process::current_directory()) {
    platform::process::set_current_directory(game.folder());
    app = std::make_unique<InProcessGameApp>();
    app->Init();
    system = app->game_screen_system();
  }
  ~InProcessGame() override {
    const std::string config = app->impl()->config_file_path();
    app.reset();
    remove_test_config(config);
    platform::process::set_current_directory(previous);
  }

  GameHarness game;
  std::string previous;
  std::unique_ptr<vorsk::zv::GameApp> app;
  vorsk::zv::gui::ScreenSystem* system = nullptr;
};

} // namespace testsupport
