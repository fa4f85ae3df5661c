#pragma once
// The game mode dialog: campaign, single or back. The receiver of the
// answer pops the dialog.
#include <memory>

#include <boost/function.hpp>

#include "gui/ModalScreenWithText.h"

namespace vorsk::zv::gui {

class SelectGameModeScreen : public ModalScreenWithText {
public:
  enum ButtonId { campaign = 0, single = 1, back = 2 };

  static SelectGameModeScreen* create(ScreenSystem* screen_system);

  explicit SelectGameModeScreen(ScreenSystem* screen_system);
  ~SelectGameModeScreen() override;

  void set_result_callback(const boost::function<void(ButtonId)>& callback);
  // Calls the result callback with the id; nothing without one.
  void on_button(ButtonId id);

  struct Impl;

private:
  std::unique_ptr<Impl> impl_;
};

} // namespace vorsk::zv::gui
