// The show functions: each builds a screen of its kind, stores it in its
// slot and deletes the one held before.
#include "gui/BestResultsScreen.h"
#include "gui/CampaignScreen.h"
#include "gui/ConfirmScreens.h"
#include "gui/ContinueSavedGameScreen.h"
#include "gui/CreditsScreen.h"
#include "gui/GameDialogs.h"
#include "gui/GameScreen.h"
#include "gui/HelpScreen.h"
#include "gui/LoadingScreen.h"
#include "gui/MainMenuScreen.h"
#include "gui/OptionsScreen.h"
#include "gui/PlayerScreens.h"
#include "gui/SelectGameModeScreen.h"
#include "gui/SessionControllerBase.h"
#include "gui/StatsScreen.h"
#include "gui/TrophyScreen.h"

namespace vorsk::zv::gui {

namespace {
// The slots of these screens.
constexpr int loading_slot = 1;
constexpr int main_menu_slot = 2;
constexpr int new_player_slot = 3;
constexpr int select_player_slot = 4;
constexpr int confirm_remove_player_slot = 6;
constexpr int game_break_slot = 7;
constexpr int game_pause_slot = 8;
constexpr int stats_slot = 9;
constexpr int mission_failed_slot = 10;
constexpr int lose_life_slot = 12;
constexpr int confirm_remove_results_slot = 17;
constexpr int confirm_close_game_slot = 18;
} // namespace

LoadingScreen* SessionControllerBase::show_loading_screen(const std::string& section, bool flag) {
  LoadingScreen* screen = LoadingScreen::create(screen_system(), section, flag);
  replace_screen(loading_slot, screen);
  return screen;
}

ConfirmRemovePlayerScreen* SessionControllerBase::show_confirm_remove_player_screen(
    const std::string& name) {
  ConfirmRemovePlayerScreen* screen = ConfirmRemovePlayerScreen::create(screen_system(), name);
  replace_screen(confirm_remove_player_slot, screen);
  return screen;
}

ConfirmRemoveResultsScreen* SessionControllerBase::show_confirm_remove_results_screen() {
  ConfirmRemoveResultsScreen* screen = ConfirmRemoveResultsScreen::create(screen_system());
  replace_screen(confirm_remove_results_slot, screen);
  return screen;
}

ConfirmCloseGameScreen* SessionControllerBase::show_confirm_close_game_screen() {
  ConfirmCloseGameScreen* screen = ConfirmCloseGameScreen::create(screen_system());
  replace_screen(confirm_close_game_slot, screen);
  return screen;
}

// The game screen.

GameScreen* SessionControllerBase::show_game_screen() {
  GameScreen* screen = GameScreen::create(screen_system());
  replace_screen(game_screen_slot, screen);
  return screen;
}

// The in-game dialogs and the statistics.

GameBreakScreen* SessionControllerBase::show_game_break_screen() {
  GameBreakScreen* screen = GameBreakScreen::create(screen_system());
  replace_screen(game_break_slot, screen);
  return screen;
}

GamePauseScreen* SessionControllerBase::show_game_pause_screen() {
  GamePauseScreen* screen = GamePauseScreen::create(screen_system());
  replace_screen(game_pause_slot, screen);
  return screen;
}

StatsScreen* SessionControllerBase::show_stats_screen() {
  StatsScreen* screen = StatsScreen::create(screen_system());
  replace_screen(stats_slot, screen);
  return screen;
}

MissionFailedScreen* SessionControllerBase::show_mission_failed_screen() {
  MissionFailedScreen* screen = MissionFailedScreen::create(screen_system());
  replace_screen(mission_failed_slot, screen);
  return screen;
}

LoseLifeScreen* SessionControllerBase::show_lose_life_screen() {
  LoseLifeScreen* screen = LoseLifeScreen::create(screen_system());
  replace_screen(lose_life_slot, screen);
  return screen;
}

// The main menu and the player screens.

MainMenuScreen* SessionControllerBase::show_main_menu_screen() {
  MainMenuScreen* screen = MainMenuScreen::create(screen_system());
  replace_screen(main_menu_slot, screen);
  return screen;
}

NewPlayerScreen* SessionControllerBase::show_new_player_screen(bool cancellable) {
  NewPlayerScreen* screen = NewPlayerScreen::create(screen_system(), cancellable);
  replace_screen(new_player_slot, screen);
  return screen;
}

SelectPlayerScreen* SessionControllerBase::show_select_player_screen() {
  SelectPlayerScreen* screen = SelectPlayerScreen::create(screen_system());
  replace_screen(select_player_slot, screen);
  return screen;
}

// The campaign map and its dialogs.

CampaignScreen* SessionControllerBase::show_campaign_screen(bool start_at_once, bool run_started) {
  CampaignScreen* screen = CampaignScreen::create(screen_system(), start_at_once, run_started);
  replace_screen(15, screen);
  return screen;
}

ContinueSavedGameScreen* SessionControllerBase::show_continue_saved_game_screen() {
  ContinueSavedGameScreen* screen = ContinueSavedGameScreen::create(screen_system());
  replace_screen(16, screen);
  return screen;
}

SelectGameModeScreen* SessionControllerBase::show_select_game_mode_screen() {
  SelectGameModeScreen* screen = SelectGameModeScreen::create(screen_system());
  replace_screen(21, screen);
  return screen;
}

// Options, results, trophy room, credits and help.

OptionsScreen* SessionControllerBase::show_options_screen() {
  OptionsScreen* screen = OptionsScreen::create(screen_system());
  replace_screen(5, screen);
  return screen;
}

HelpScreen* SessionControllerBase::show_help_screen() {
  HelpScreen* screen = HelpScreen::create(screen_system());
  replace_screen(13, screen);
  return screen;
}

BestResultsScreen* SessionControllerBase::show_best_results_screen() {
  BestResultsScreen* screen = BestResultsScreen::create(screen_system());
  replace_screen(14, screen);
  return screen;
}

CreditsScreen* SessionControllerBase::show_credits_screen() {
  CreditsScreen* screen = CreditsScreen::create(screen_system());
  replace_screen(19, screen);
  return screen;
}

TrophyScreen* SessionControllerBase::show_trophy_screen() {
  TrophyScreen* screen = TrophyScreen::create(screen_system());
  replace_screen(22, screen);
  return screen;
}

} // namespace vorsk::zv::gui
