#include "gui/CreditsScreen.h"

#include "vorsk/app/gui/BasicButton.h"

namespace vorsk::zv::gui {

CreditsScreen* CreditsScreen::create(ScreenSystem* system) { return new CreditsScreen(system); }

CreditsScreen::CreditsScreen(ScreenSystem* system) : BasicScreen(system, "menu/credits") {
  ok_.reset(new app::ImageTextPushButton(control(), section_path() + "/ok"));
  ok_->set_on_click([this] { on_escape(); });
}

// Never touches the skin: it may be gone by now.
CreditsScreen::~CreditsScreen() = default;

void CreditsScreen::on_escape() { close_top(); }

} // namespace vorsk::zv::gui
