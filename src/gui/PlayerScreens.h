#pragma once
// The player dialogs: the select player dialog lists the profiles and logs
// one in; the new player dialog asks for a name.
#include <functional>
#include <memory>
#include <string>

#include "Core/Profile.h"
#include "gui/BasicScreen.h"

namespace vorsk::app {
class EditBox;
class ImageTextPushButton;
class ListBox;
} // namespace vorsk::app

namespace vorsk::zv::core {
class Session;
} // namespace vorsk::zv::core

namespace vorsk::zv::gui {

class ScreenSystem;

class SelectPlayerScreen : public BasicModalScreen {
public:
  static SelectPlayerScreen* create(ScreenSystem* system);
  explicit SelectPlayerScreen(ScreenSystem* system);
  ~SelectPlayerScreen() override;

  // Rebuilds the list and selects the last player logged in.
  void on_top() override;
  // OK and Remove are enabled exactly while a line is selected.
  void update() override;
  void on_escape() override { close_top(); }
  void on_enter() override;

  // Closes the dialog and logs the profile of that line in; -1 does nothing.
  void login_selected(int index);
  void on_new_player();
  void on_new_player_name(const std::string& name);
  void on_remove_player();
  void on_remove_confirmed();

  app::ListBox& list() const { return *list_; }
  app::ImageTextPushButton& ok_button() const { return *ok_; }
  app::ImageTextPushButton& remove_button() const { return *remove_; }

private:
  core::Session* session() const;

  // Controls belong to their maker, not to their parent.
  std::unique_ptr<app::ImageTextPushButton> ok_;
  std::unique_ptr<app::ImageTextPushButton> new_player_;
  std::unique_ptr<app::ImageTextPushButton> remove_;
  std::unique_ptr<app::ListBox> list_;
};

class NewPlayerScreen : public BasicModalScreen {
public:
  static constexpr int max_name_chars = static_cast<int>(core::Profile::max_name_length);

  static NewPlayerScreen* create(ScreenSystem* system, bool cancellable);
  NewPlayerScreen(ScreenSystem* system, bool cancellable);
  ~NewPlayerScreen() override;

  // Receives the name; an empty one means cancelled. The dialog never pops
  // itself: the receiver does.
  void set_name_callback(std::function<void(const std::string&)> callback);

  // The edit box takes the keyboard.
  void on_top() override;
  void on_escape() override;
  void on_enter() override;
  // OK is enabled exactly for a name no profile has.
  void update_ok();

  app::EditBox& edit() const { return *edit_; }
  app::ImageTextPushButton& ok_button() const { return *ok_; }
  app::ImageTextPushButton& cancel_button() const { return *cancel_; }
  bool cancellable() const { return cancellable_; }

private:
  bool name_is_free() const;

  // Controls belong to their maker, not to their parent.
  std::unique_ptr<app::EditBox> edit_;
  std::unique_ptr<app::ImageTextPushButton> ok_;
  std::unique_ptr<app::ImageTextPushButton> cancel_;
  std::function<void(const std::string&)> name_callback_;
  bool cancellable_;
};

} // namespace vorsk::zv::gui
