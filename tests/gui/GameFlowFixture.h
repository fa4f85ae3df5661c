#pragma once
// The play screen on the game's screen stack, over the level tree's whole-game
// sub-levels and the dialogs' skin: a menu and a map screen below it, a
// controller of the stack's own holding the fixture's session, the window's
// messages fed to the stack as the application feeds them, and an
// application that only gives the step length.
#include <cstdint>
#include <memory>

#include "LevelTreeFixture.h"
#include "gui/GameScreen.h"
#include "gui/ScreenSystem.h"
#include "vorsk/app/App.h"
#include "vorsk/app/gui/BasicScreen.h"

namespace gui_test {

// Adds the options dialog and the best results, as far as the play screen
// opens and closes them, to the skin a play-field fixture wrote.
void write_menu_skin(const testsupport::TempDir& dir);

class GameFlowFixture : public LevelTreeFixture {
protected:
  GameFlowFixture();
  ~GameFlowFixture() override;

  // Pushes a new play screen from the controller and runs the step that
  // starts its game.
  void start_play();
  // One fixed step: the queued pushes and pops, then the screens' updates.
  void step(int count = 1);
  void message(std::uint32_t msg, std::uint32_t wparam, std::int32_t lparam = 0);
  void key(std::uint32_t code);
  // The pointer moved to (x, y) in the window, then a left click there.
  void move(int x, int y);
  void click(int x, int y);
  void right_click();

  template <class S>
  S* top() const {
    return dynamic_cast<S*>(system->top_screen());
  }
  std::size_t depth() const { return system->stack().size(); }
  gui::GameDesktop& play() const { return game->desktop(); }
  gui::GameDesktop::Impl_& play_impl() const { return *game->desktop().impl(); }

  std::unique_ptr<vorsk::app::App> clock;
  std::unique_ptr<gui::ScreenSystem> system;
  TestController* controller = nullptr;
  std::unique_ptr<vorsk::app::BasicScreen> menu;
  std::unique_ptr<vorsk::app::BasicScreen> map;
  gui::GameScreen* game = nullptr;
};

} // namespace gui_test
