#include "gui/GameScreen.h"

#include "gui/GameDesktop.h"
#include "gui/ScreenSystem.h"
#include "gui/SessionControllerBase.h"
#include "vorsk/Log.h"

namespace vorsk::zv::gui {

namespace {

LogChannel& screen_log() {
  static LogChannel channel("Gui.GameScreen", log_flag_warning);
  return channel;
}

} // namespace

class GameScreen::Impl_ {
public:
  Impl_(GameScreen* screen, ScreenSystem* screen_system)
      : screen(screen),
        desktop(screen->control(), screen_system,
                screen_system != nullptr ? screen_system->controller_cell() : nullptr) {
    desktop.set_position(app::Point{0, 0});
    desktop.set_size(screen->size());
  }

  bool is_top() const {
    ScreenSystem* s = screen->screen_system();
    return s != nullptr && s->top_screen() == screen;
  }

  GameScreen* screen;
  GameDesktop desktop;
  bool started = false;
};

GameScreen* GameScreen::create(ScreenSystem* screen_system) {
  return new GameScreen(screen_system);
}

GameScreen::GameScreen(ScreenSystem* screen_system)
    : BasicScreen(screen_system, "menu/game"), impl_(new Impl_(this, screen_system)) {}

GameScreen::~GameScreen() {
  // A screen leaving in the middle of a sub-level keeps the game to continue.
  try {
    if (impl_) impl_->desktop.autosave();
  } catch (const std::exception& e) {
    screen_log().entry() << "The running game was not saved: " << e.what();
  } catch (...) {
    screen_log().entry() << "The running game was not saved";
  }
}

GameDesktop& GameScreen::desktop() const { return impl_->desktop; }

void GameScreen::update() {
  BasicScreen::update();
  Impl_& m = *impl_;
  if (!m.started) {
    m.desktop.start_game();
    m.started = true;
    m.desktop.mark_dirty();
    return;
  }
  const bool top = m.is_top();
  if (!top && !m.desktop.is_paused()) m.desktop.pause_game();
  if (top && m.desktop.is_paused()) m.desktop.resume_game();
  m.desktop.update();
  m.desktop.mark_dirty();
}

} // namespace vorsk::zv::gui
