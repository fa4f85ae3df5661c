/*
 * Builds the dialog's three buttons from the "menu/select-gamemode" section. Each click sends its
 * ButtonId to on_button, which passes it to the result callback unless the dialog is already
 * leaving. The buttons are owned by Impl, not by the control they sit on.
 */
#include "gui/SelectGameModeScreen.h"

#include "vorsk/app/gui/BasicButton.h"

namespace vorsk::zv::gui {

struct SelectGameModeScreen::Impl {
  boost::function<void(ButtonId)> callback;
  // Controls belong to their maker, not to their parent.
  std::unique_ptr<app::ImageTextPushButton> campaign;
  std::unique_ptr<app::ImageTextPushButton> single;
  std::unique_ptr<app::ImageTextPushButton> back;
};

SelectGameModeScreen* SelectGameModeScreen::create(ScreenSystem* screen_system) {
  return new SelectGameModeScreen(screen_system);
}

SelectGameModeScreen::SelectGameModeScreen(ScreenSystem* screen_system)
    : ModalScreenWithText(screen_system, "menu/select-gamemode"), impl_(new Impl) {
  const std::string& s = dialog_section();
  impl_->campaign.reset(new app::ImageTextPushButton(control(), s + "/campaign"));
  // Each lambda hands on_button its enumerator, so the answer is campaign 0, single 1 or back 2.
  impl_->campaign->set_on_click([this] { on_button(campaign); });
  impl_->single.reset(new app::ImageTextPushButton(control(), s + "/single"));
  impl_->single->set_on_click([this] { on_button(single); });
  impl_->back.reset(new app::ImageTextPushButton(control(), s + "/back"));
  impl_->back->set_on_click([this] { on_button(back); });
}

SelectGameModeScreen::~SelectGameModeScreen() = default;

void SelectGameModeScreen::set_result_callback(const boost::function<void(ButtonId)>& callback) {
  impl_->callback = callback;
}

void SelectGameModeScreen::on_button(ButtonId id) {
  // Answered already: the receiver's pop is queued.
  if (is_leaving(*this)) return;
  // A copy: the receiver may replace this screen while answering.
  const boost::function<void(ButtonId)> callback = impl_->callback;
  // Without a callback a click does nothing.
  if (callback) callback(id);
}

} // namespace vorsk::zv::gui
