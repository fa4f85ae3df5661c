#pragma once
// The campaign map: a button per level and per sub-level, the choice of
// where to start (in campaign mode among the reached levels, in single mode
// any sub-level), tooltips with the player's and the best score, the
// statistics, and the start of the game screen.
#include <memory>
#include <string>

#include "Core/GameStage.h"
#include "gui/BasicScreen.h"

namespace vorsk::app {
class ImageTextPushButton;
} // namespace vorsk::app

namespace vorsk::zv::gui {

class LevelButton;
class SubLevelButton;

class CampaignScreen : public BasicScreen {
public:
  // The session controller's factory. start_at_once: push the game screen
  // the first time the map becomes the top; run_started: a run is under
  // way (continuing a saved game).
  static CampaignScreen* create(ScreenSystem* screen_system, bool start_at_once, bool run_started);

  CampaignScreen(ScreenSystem* screen_system, bool start_at_once, bool run_started);
  ~CampaignScreen() override;

  void on_top() override;
  void update() override;
  // Back to the main menu.
  void on_escape() override;

  // Flags every button from the player's progress and game mode.
  void refresh();
  // Campaign mode: the first sub-level of the level becomes the selection.
  void select_level(int level);
  // Single mode: every sub-level open, this one selected.
  void select_single(int level, int sub_level);
  void update_selection();
  // The session's best score of the sub-level was made under the player's
  // exact name.
  bool is_record_holder(int level, int sub_level) const;
  // show: the player's and the best score as the sub-level's tooltip;
  // otherwise none.
  void update_tooltip(int level, int sub_level, bool show);
  // "<your> <player's score>", a line break, "<best> <best score> (<name>)";
  // empty outside the catalogue or without a player.
  std::string tooltip_text(int level, int sub_level) const;
  void on_level_click(int level);
  void on_sub_level_click(int level, int sub_level);
  // While the player's show-help flag is set the help comes first.
  void on_start();
  // Pops the help, then starts the game.
  void start_after_help();
  void on_stats();

  const core::GameStage& selected() const;
  bool start_at_once() const;
  bool run_started() const;
  // The selection names a sub-level of the catalogue.
  bool selection_valid() const;
  int level_count() const;
  int sub_level_count(int level) const;
  // Null outside the catalogue.
  LevelButton* level_button(int level) const;
  SubLevelButton* sub_level_button(int level, int sub_level) const;
  app::ImageTextPushButton& start_button() const;
  app::ImageTextPushButton& back_button() const;
  app::ImageTextPushButton& stats_button() const;

  struct Impl;

private:
  void push_game_screen();

  std::unique_ptr<Impl> impl_;
};

} // namespace vorsk::zv::gui
