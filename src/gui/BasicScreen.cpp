/*
 * Gives the game's screens their screen system and that system's session controller, both null
 * once the base reports no system. Popping the top screen goes through the same check.
 */
#include "gui/BasicScreen.h"

#include "gui/ScreenSystem.h"

namespace vorsk::zv::gui {

struct BasicScreen::Impl {
  // Holds the pointer with its game-level type. screen_system() hands it out only while the base
  // still reports a system.
  ScreenSystem* screen_system;
};

BasicScreen::BasicScreen(ScreenSystem* screen_system, const std::string& section_path)
    : app::BasicScreen(screen_system, section_path), impl_(new Impl{screen_system}) {}

BasicScreen::~BasicScreen() = default;

ScreenSystem* BasicScreen::screen_system() const {
  // The base forgets its system when the system goes first.
  return app_screen_system() != nullptr ? impl_->screen_system : nullptr;
}

SessionControllerBase* BasicScreen::controller() const {
  ScreenSystem* s = screen_system();
  // Every controller lookup goes through screen_system(), so it turns null together with the
  // system.
  return s != nullptr ? s->controller().get() : nullptr;
}

void BasicScreen::close_top() {
  if (ScreenSystem* s = screen_system()) s->pop_screen();
}

BasicModalScreen::BasicModalScreen(ScreenSystem* screen_system, const std::string& section_path)
    : BasicScreen(screen_system, section_path) {}

BasicModalScreen::~BasicModalScreen() = default;

} // namespace vorsk::zv::gui
