#pragma once
// The yes/no confirmations: remove a player, close the game, clear the best
// results. Common dialogs of their section's type; OK pops the dialog, then
// calls the confirm callback.
#include <functional>
#include <memory>
#include <string>

#include "gui/ModalScreenWithText.h"
#include "vorsk/app/gui/BasicSpot.h"

namespace vorsk::app {
class ImageTextPushButton;
} // namespace vorsk::app

namespace vorsk::zv::gui {

// The behaviour the three share.
class ConfirmScreen : public ModalScreenWithText {
public:
  ~ConfirmScreen() override;

  // Called on OK only.
  void set_confirm_callback(std::function<void()> callback);
  // Pops the dialog; Cancel does the same.
  void on_escape() override;
  // Pops the dialog, then calls the callback.
  void on_enter() override;
  void on_ok();

protected:
  ConfirmScreen(ScreenSystem* system, const std::string& section);

private:
  std::function<void()> confirm_;
  // Controls belong to their maker, not to their parent.
  std::unique_ptr<app::ImageTextPushButton> ok_;
  std::unique_ptr<app::ImageTextPushButton> cancel_;
};

class ConfirmRemovePlayerScreen : public ConfirmScreen {
public:
  static ConfirmRemovePlayerScreen* create(ScreenSystem* system, const std::string& name);
  ConfirmRemovePlayerScreen(ScreenSystem* system, const std::string& name);
  ~ConfirmRemovePlayerScreen() override;

  // The dialog, then the name line centred across it.
  void draw(Kit::Graphics* g) override;
  const app::StringSpot& name_line() const { return name_; }

private:
  app::StringSpot name_;
};

class ConfirmCloseGameScreen : public ConfirmScreen {
public:
  static ConfirmCloseGameScreen* create(ScreenSystem* system);
  explicit ConfirmCloseGameScreen(ScreenSystem* system);
};

class ConfirmRemoveResultsScreen : public ConfirmScreen {
public:
  static ConfirmRemoveResultsScreen* create(ScreenSystem* system);
  explicit ConfirmRemoveResultsScreen(ScreenSystem* system);
};

// A close confirmation is on top, or its push is queued.
bool confirm_close_is_shown(const ScreenSystem& system);

} // namespace vorsk::zv::gui
