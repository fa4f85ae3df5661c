#include "gui/ConfirmScreens.h"

#include "gui/ScreenSystem.h"
#include "vorsk/app/gui/BasicButton.h"
#include "vorsk/app/gui/Skin.h"
#include "vorsk/screens/ScreenSystem.h"

namespace vorsk::zv::gui {

ConfirmScreen::ConfirmScreen(ScreenSystem* system, const std::string& section)
    : ModalScreenWithText(system, section) {
  ok_.reset(new app::ImageTextPushButton(control(), section + "/ok"));
  ok_->set_on_click([this] { on_enter(); });
  cancel_.reset(new app::ImageTextPushButton(control(), section + "/cancel"));
  cancel_->set_on_click([this] { on_escape(); });
}

// Never touches the skin: it may be gone by now.
ConfirmScreen::~ConfirmScreen() = default;

void ConfirmScreen::set_confirm_callback(std::function<void()> callback) {
  confirm_ = std::move(callback);
}

void ConfirmScreen::on_escape() {
  if (app::ScreenSystem* system = app_screen_system()) system->pop_screen();
}

void ConfirmScreen::on_enter() { on_ok(); }

void ConfirmScreen::on_ok() {
  if (app::ScreenSystem* system = app_screen_system()) system->pop_screen();
  // The pops are queued, so a callback popping again removes the screen
  // below the dialog in the same step. A copy: the callback may replace it.
  const std::function<void()> confirm = confirm_;
  if (confirm) confirm();
}

ConfirmRemovePlayerScreen* ConfirmRemovePlayerScreen::create(ScreenSystem* system,
                                                             const std::string& name) {
  return new ConfirmRemovePlayerScreen(system, name);
}

ConfirmRemovePlayerScreen::ConfirmRemovePlayerScreen(ScreenSystem* system, const std::string& name)
    : ConfirmScreen(system, "menu/confirm-remove-player") {
  const std::string line = dialog_section() + "/name";
  app::Skin* skin = app::Skin::instance();
  // The font's id is the line's own path: the line has no font element.
  name_.set_font(skin->font(line + "/font"));
  name_.set_color(skin->color(line));
  name_.set_text(name);
  const app::Size extent = name_.text_extent();
  name_.set_size(extent);
  name_.set_position(app::Point{(size().width - extent.width) / 2, skin->position(line).second});
}

ConfirmRemovePlayerScreen::~ConfirmRemovePlayerScreen() = default;

void ConfirmRemovePlayerScreen::draw(Kit::Graphics* g) {
  ModalScreenWithText::draw(g);
  name_.draw(g);
}

ConfirmCloseGameScreen* ConfirmCloseGameScreen::create(ScreenSystem* system) {
  return new ConfirmCloseGameScreen(system);
}

ConfirmCloseGameScreen::ConfirmCloseGameScreen(ScreenSystem* system)
    : ConfirmScreen(system, "menu/confirm-close-game") {}

ConfirmRemoveResultsScreen* ConfirmRemoveResultsScreen::create(ScreenSystem* system) {
  return new ConfirmRemoveResultsScreen(system);
}

ConfirmRemoveResultsScreen::ConfirmRemoveResultsScreen(ScreenSystem* system)
    : ConfirmScreen(system, "menu/confirm-remove-results") {}

bool confirm_close_is_shown(const ScreenSystem& system) {
  if (dynamic_cast<ConfirmCloseGameScreen*>(system.top_screen()) != nullptr) return true;
  // A second close request within the step that asked first.
  for (const screens::ScreenCommand& c : system.commands())
    if (c.kind != screens::ScreenCommand::pop &&
        dynamic_cast<ConfirmCloseGameScreen*>(c.screen) != nullptr)
      return true;
  return false;
}

} // namespace vorsk::zv::gui
