#pragma once
// The options dialog: the volumes are heard while their bars move, the three
// switches wait for OK, which also stores all five values.
#include <cstdint>
#include <functional>
#include <memory>

#include "gui/BasicScreen.h"

namespace vorsk::app {
class ImageCheckButton;
class ImageTextPushButton;
class Slidebar;
} // namespace vorsk::app

namespace vorsk::zv::gui {

class ScreenSystem;
class Settings;

class OptionsScreen : public BasicModalScreen {
public:
  enum ButtonId { ok = 0, cancel = 1 };
  using CloseCallback = std::function<void(ButtonId)>;

  static OptionsScreen* create(ScreenSystem* system);
  explicit OptionsScreen(ScreenSystem* system);
  ~OptionsScreen() override;

  // The opener's answer; the dialog never pops itself.
  void set_close_callback(CloseCallback callback);

  void on_activate() override;
  // Enables OK exactly while a value differs from the dialog's opening.
  void update() override;
  // Cancel: nothing is applied.
  void on_escape() override;
  // Enter does nothing here.
  void on_enter() override {}

  void on_button(ButtonId id);
  void on_credits();
  void on_full_screen_changed(bool on);
  void on_acceleration_changed(bool on);
  void on_custom_cursors_changed(bool on);
  void on_music_changed(std::int32_t percent);
  void on_sound_changed(std::int32_t percent);

  Settings& settings() const;
  app::ImageTextPushButton& ok_button() const;
  app::ImageTextPushButton& cancel_button() const;
  app::ImageTextPushButton& credits_button() const;
  app::Slidebar& music_bar() const;
  app::Slidebar& sound_bar() const;
  app::ImageCheckButton& full_screen_box() const;
  app::ImageCheckButton& acceleration_box() const;
  app::ImageCheckButton& custom_cursors_box() const;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

} // namespace vorsk::zv::gui
