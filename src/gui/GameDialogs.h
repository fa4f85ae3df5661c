#pragma once
// The dialogs over a running game. Each only reports its answer through a
// stored callback; the game screen that pushed it reacts. The game break and
// mission-failed dialogs answer a button id and never pop themselves, the
// pause dialog pops itself, the lost-life dialog leaves that to its callback.
#include <functional>
#include <memory>

#include "gui/ModalScreenWithText.h"

namespace vorsk::app {
class ImageTextPushButton;
} // namespace vorsk::app

namespace vorsk::zv::gui {

class DummyAnyKeyScreenControl;

// Escape: continue, "menu/game-break".
class GameBreakScreen : public ModalScreenWithText {
public:
  enum ButtonId { exit_button = 0, continue_button = 1, options_button = 2 };
  using ResultCallback = std::function<void(ButtonId)>;

  static GameBreakScreen* create(ScreenSystem* screen_system);
  explicit GameBreakScreen(ScreenSystem* screen_system);
  ~GameBreakScreen() override;

  void set_result_callback(ResultCallback callback);
  void on_button(ButtonId id);
  void on_escape() override;

private:
  ResultCallback result_;
  // Controls belong to their maker, not to their parent.
  std::unique_ptr<app::ImageTextPushButton> continue_;
  std::unique_ptr<app::ImageTextPushButton> options_;
  std::unique_ptr<app::ImageTextPushButton> exit_;
};

// A left click anywhere or Space resumes, "menu/game-pause".
class GamePauseScreen : public ModalScreenWithText {
public:
  static GamePauseScreen* create(ScreenSystem* screen_system);
  explicit GamePauseScreen(ScreenSystem* screen_system);
  ~GamePauseScreen() override;

  void set_resume_callback(std::function<void()> callback);
  // Only while the dialog is the top screen.
  void on_any_key();
  // Pops the dialog and resumes once asked to.
  void update() override;
  bool resume_requested() const { return resume_requested_; }
  const DummyAnyKeyScreenControl& any_key_control() const { return *any_key_; }

private:
  std::unique_ptr<DummyAnyKeyScreenControl> any_key_;
  std::function<void()> resume_;
  bool resume_requested_ = false;
  bool resumed_ = false;
};

// "/continue", Escape and Enter close it, "menu/lose-life".
class LoseLifeScreen : public ModalScreenWithText {
public:
  static LoseLifeScreen* create(ScreenSystem* screen_system);
  explicit LoseLifeScreen(ScreenSystem* screen_system);
  ~LoseLifeScreen() override;

  // The callback pops the dialog.
  void set_close_callback(std::function<void()> callback);
  void on_close();
  void on_escape() override;
  void on_enter() override;

private:
  std::function<void()> close_;
  std::unique_ptr<app::ImageTextPushButton> continue_;
};

// Restart or quit; Escape and Enter do nothing, "menu/mission-failed".
class MissionFailedScreen : public ModalScreenWithText {
public:
  enum ButtonId { restart_button = 0, quit_button = 1 };
  using ResultCallback = std::function<void(ButtonId)>;

  static MissionFailedScreen* create(ScreenSystem* screen_system);
  explicit MissionFailedScreen(ScreenSystem* screen_system);
  ~MissionFailedScreen() override;

  void set_result_callback(ResultCallback callback);
  void on_button(ButtonId id);

private:
  ResultCallback result_;
  std::unique_ptr<app::ImageTextPushButton> restart_;
  std::unique_ptr<app::ImageTextPushButton> quit_;
};

} // namespace vorsk::zv::gui
