#pragma once
// The test application: an App with the game's screen system over the files
// a fixture wrote into the current folder (skin, texts, level tree). Its
// controller logs the fixture player in and pushes the play screen over two
// plain screens (a menu and a map); the run ends once the play screen has
// left the stack, at `end_step`, or when asked.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Core/GameStage.h"
#include "Core/Profiles.h"
#include "vorsk/app/App.h"

namespace vorsk::zv::core {
class Session;
} // namespace vorsk::zv::core

namespace vorsk::zv::gui {
class GameScreen;
class ScreenSystem;
} // namespace vorsk::zv::gui

namespace gui_test {

class PlayApp : public vorsk::app::App {
public:
  // The configuration file is named after `name`; the window is 800 × 600.
  explicit PlayApp(const std::string& name);
  // Screens first, then the skin made over this application's resources.
  ~PlayApp() override;

  // Stays in the fixture's folder.
  bool ChangeDirHook(const std::string&) override { return true; }
  bool is_finished() override;
  vorsk::app::ScreenSystem* create_screen_system() override;
  void GotFocus() override;
  void LostFocus() override;

  vorsk::zv::gui::ScreenSystem* screens() const;
  // The play screen held by the controller; null before the first step.
  vorsk::zv::gui::GameScreen* game_screen() const;
  vorsk::zv::core::Session* session() const;
  vorsk::zv::core::Profiles& profiles() { return profiles_; }
  // Steps run so far.
  int steps() const { return steps_; }
  void finish() { finish_ = true; }

  // Before every step, with the step's number (from 1).
  std::function<void(PlayApp&, int)> on_step;
  int end_step = 20000;
  std::string player = "Ann";
  // Where the player starts; the profile's own stage when null.
  std::unique_ptr<vorsk::zv::core::GameStage> stage;

private:
  class Screens;
  class Controller;
  friend class Screens;
  vorsk::zv::core::Profiles profiles_;
  std::unique_ptr<Screens> screens_;
  int steps_ = 0;
  bool finish_ = false;
};

} // namespace gui_test
