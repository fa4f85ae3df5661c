#pragma once
// The continue dialog: load the saved game, start a new one, or cancel;
// it shows the score and the stage to continue from. The receiver of the
// answer pops the dialog.
#include <memory>

#include <boost/function.hpp>

#include "gui/ModalScreenWithText.h"

namespace vorsk::app {
class StringSpot;
} // namespace vorsk::app

namespace vorsk::zv::core {
class GameStage;
} // namespace vorsk::zv::core

namespace vorsk::zv::gui {

class ContinueSavedGameScreen : public ModalScreenWithText {
public:
  enum ButtonId { cancel = 0, load_saved_game = 1, start_new_game = 2 };

  static ContinueSavedGameScreen* create(ScreenSystem* screen_system);

  explicit ContinueSavedGameScreen(ScreenSystem* screen_system);
  ~ContinueSavedGameScreen() override;

  void set_result_callback(const boost::function<void(ButtonId)>& callback);
  // Calls the result callback with the id; nothing without one.
  void on_button(ButtonId id);
  // Escape answers cancel.
  void on_escape() override;
  void draw(Kit::Graphics* g) override;

  // Called after construction and before the push; each line is centred
  // across the screen. The stage is shown as given (counted from 1).
  void set_score(int score);
  void set_stage(const core::GameStage& stage);

  const app::StringSpot& score_line() const;
  const app::StringSpot& stage_line() const;

  struct Impl;

private:
  std::unique_ptr<Impl> impl_;
};

} // namespace vorsk::zv::gui
