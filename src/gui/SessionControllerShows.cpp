// The show functions: each builds a screen of its kind, stores it in its
// slot and deletes the one held before.
#include "gui/ConfirmScreens.h"
#include "gui/GameDialogs.h"
#include "gui/LoadingScreen.h"
#include "gui/SessionControllerBase.h"
#include "gui/StatsScreen.h"

namespace vorsk::zv::gui {

namespace {
// The slots of these screens.
constexpr int loading_slot = 1;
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

// The campaign map and its dialogs.

// Options, results, trophy room, credits and help.

} // namespace vorsk::zv::gui
