// The show functions: each builds a screen of its kind, stores it in its
// slot and deletes the one held before.
#include "gui/ConfirmScreens.h"
#include "gui/LoadingScreen.h"
#include "gui/MainMenuScreen.h"
#include "gui/PlayerScreens.h"
#include "gui/SessionControllerBase.h"

namespace vorsk::zv::gui {

namespace {
// The slots of these screens.
constexpr int loading_slot = 1;
constexpr int main_menu_slot = 2;
constexpr int new_player_slot = 3;
constexpr int select_player_slot = 4;
constexpr int confirm_remove_player_slot = 6;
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

// Options, results, trophy room, credits and help.

} // namespace vorsk::zv::gui
