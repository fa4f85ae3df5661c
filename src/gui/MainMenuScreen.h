#pragma once
// The hub of the game flow, at the bottom of the stack for the whole run:
// it makes sure a player is logged in and greets them, shows the publisher's
// and the developer's logos, and routes its buttons to the campaign, the
// options, the best results, the exit confirmation, the help, the player
// choice and the trophy room.
#include <memory>
#include <string>

#include "gui/BasicScreen.h"
#include "gui/ContinueSavedGameScreen.h"
#include "gui/OptionsScreen.h"
#include "gui/SelectGameModeScreen.h"
#include "vorsk/app/gui/BasicSpot.h"

namespace vorsk::app {
class ImagePushButton;
} // namespace vorsk::app

namespace vorsk::zv::core {
class CampaignPlayer;
class Session;
} // namespace vorsk::zv::core

namespace vorsk::zv::gui {

class ScreenSystem;

class MainMenuScreen : public BasicScreen {
public:
  static MainMenuScreen* create(ScreenSystem* system);
  explicit MainMenuScreen(ScreenSystem* system);
  ~MainMenuScreen() override;

  // The player check, the welcome line and the debug start options, on
  // every return to the top.
  void on_top() override;
  void on_untop() override {}
  void update() override {}
  // The welcome line, then the publisher's and the developer's logo.
  void draw(Kit::Graphics* g) override;

  // Logs the last player in, or asks for one.
  void check_player();

  // Without single mode the campaign is taken at once, nothing popped.
  void on_play();
  void on_game_mode_selected(bool pop_first, SelectGameModeScreen::ButtonId id);
  void on_continue_result(ContinueSavedGameScreen::ButtonId id);
  void on_new_player_name(const std::string& name);
  void on_options();
  // Pops the options dialog, whatever its answer.
  void on_options_closed(OptionsScreen::ButtonId id);
  void on_results();
  // The help, closed by popping it.
  void on_help();
  void on_trophy_room();
  void on_exit();
  void on_logoff();

  const app::OrientedString& welcome() const { return welcome_; }
  const app::ImageSpot& publisher() const { return publisher_; }
  const app::ImageSpot& developer() const { return developer_; }

private:
  core::Session* session() const;
  core::CampaignPlayer* player() const;
  void load_default_records();
  void apply_debug_start();
  // Play in the player's mode: the map at once, or the continue offer.
  void route_play();
  void show_campaign(bool start_at_once, bool run_started);

  // Controls belong to their maker, not to their parent.
  std::unique_ptr<app::ImagePushButton> play_;
  std::unique_ptr<app::ImagePushButton> options_;
  std::unique_ptr<app::ImagePushButton> results_;
  std::unique_ptr<app::ImagePushButton> exit_;
  std::unique_ptr<app::ImagePushButton> help_;
  std::unique_ptr<app::ImagePushButton> logoff_;
  std::unique_ptr<app::ImagePushButton> trophy_room_;
  app::OrientedString welcome_;
  app::ImageSpot publisher_;
  app::ImageSpot developer_;
};

} // namespace vorsk::zv::gui
