#pragma once
// The screen on which a sub-level is played: it holds the game desktop,
// starts the game on its first step and pauses it while another screen
// covers it.
#include <memory>

#include "gui/BasicScreen.h"

namespace vorsk::zv::gui {

class GameDesktop;

class GameScreen : public BasicScreen {
public:
  // The session controller's factory; the controller owns the screen.
  static GameScreen* create(ScreenSystem* screen_system);

  explicit GameScreen(ScreenSystem* screen_system);
  // Autosaves a game still running; never throws.
  ~GameScreen() override;

  // One fixed step while the screen is active.
  void update() override;

  GameDesktop& desktop() const;

  class Impl_;

private:
  std::unique_ptr<Impl_> impl_;
};

} // namespace vorsk::zv::gui
