#include "e2e/Sessions.h"

namespace e2e {

namespace {

const std::string menu = "MainMenuScreen";

// A spot on a volume bar at a share of its width.
Spot bar(int y, double share) { return {at::bar_left + int(at::bar_width * share), y}; }

// The thumb's centre when the bar shows that share.
Spot thumb(int y, double share) { return {at::bar_left + 10 + int((at::bar_width - 20) * share), y}; }

} // namespace

void first_start(Walk& w) {
  w.through_logos()
      .checkpoint("first-new-player", {menu, "NewPlayerScreen"})
      // No cancel: Escape and Enter on an empty name do nothing.
      .key("escape")
      .key("enter")
      .text("Ann")
      .key("enter", 6)
      .checkpoint("welcome-ann", {menu})
      // Options: a dragged volume, then Cancel; music at 30 % and OK.
      .click(at::options)
      .checkpoint("options", {menu, "OptionsScreen"})
      .drag(bar(at::music_y, 0.8), bar(at::music_y, 0.1))
      .click(at::options_cancel)
      // Changed volumes enable OK, which stores them; full screen and OK
      // switches, unticked and OK switches back.
      .click(at::options)
      .drag(thumb(at::music_y, 0.5), thumb(at::music_y, 0.3))
      .drag(thumb(at::sound_y, 0.5), thumb(at::sound_y, 0.6))
      .click(at::options_ok)
      .checkpoint("volumes-stored", {menu})
      .click(at::options)
      .click(at::full_screen)
      .click(at::options_ok, 10)
      .checkpoint("full-screen", {menu})
      .click(at::options)
      .click(at::full_screen)
      .click(at::options_ok, 10)
      .click(at::options)
      .click(at::options_credits)
      .checkpoint("credits", {menu, "OptionsScreen", "CreditsScreen"})
      .key("escape")
      .key("escape")
      .checkpoint("options-closed", {menu})
      // Results: Clear asks; Cancel keeps, OK clears.
      .click(at::results)
      .checkpoint("results", {menu, "BestResultsScreen"})
      .click(at::results_clear)
      .checkpoint("clear-asked", {menu, "BestResultsScreen", "ConfirmRemoveResultsScreen"})
      .click(at::dialog_cancel)
      .click(at::results_clear)
      .click(at::dialog_ok)
      .click(at::results_back)
      // Trophy room with a tooltip, help.
      .click(at::trophy_room)
      .move({60, 124}, 20)
      .checkpoint("trophy-room", {menu, "TrophyScreen"})
      .key("escape")
      .click(at::help, 10)
      .checkpoint("help", {menu, "HelpScreen"})
      .key("escape")
      // Players: log off, a new player cancelled, then Bob.
      .click(at::logoff)
      .checkpoint("select-player", {menu, "SelectPlayerScreen"})
      .click(at::select_new)
      .checkpoint("new-player", {menu, "SelectPlayerScreen", "NewPlayerScreen"})
      .click(at::new_cancel)
      .click(at::select_new)
      .text("Bob")
      .click(at::new_ok, 6)
      .checkpoint("welcome-bob", {menu})
      // Ann removed from the list.
      .click(at::logoff)
      .click(at::list_line1)
      .click(at::select_remove)
      .checkpoint("remove-ann", {menu, "SelectPlayerScreen", "ConfirmRemovePlayerScreen"})
      .click(at::dialog_ok)
      .checkpoint("only-bob", {menu, "SelectPlayerScreen"})
      .key("escape")
      // Exit asks: Cancel stays; the window's close asks once, OK ends.
      .click(at::exit)
      .checkpoint("exit-asked", {menu, "ConfirmCloseGameScreen"})
      .click(at::dialog_cancel)
      .close()
      .close()
      .checkpoint("close-asked", {menu, "ConfirmCloseGameScreen"})
      .click(at::dialog_ok);
}

void second_start(Walk& w) {
  const std::string map = "CampaignScreen", game = "GameScreen";
  w.through_logos()
      .checkpoint("second-welcome", {menu})
      .click(at::play, 10)
      .checkpoint("map", {menu, map})
      .click(at::map_stats)
      .checkpoint("map-statistics", {menu, map, "StatsScreen"})
      .click(at::bottom_ok)
      .click(at::map_start, 10)
      .checkpoint("help-before-game", {menu, map, "HelpScreen"})
      .click(at::bottom_ok, 60)
      .checkpoint("playing", {menu, map, game})
      // A few shots and a swap.
      .click({300, 400}, 20)
      .line("click right 300 400", 10)
      .click({500, 400}, 30)
      // The break: Escape resumes; its options close back to the game.
      .key("escape")
      .checkpoint("break", {menu, map, game, "GameBreakScreen"})
      .key("escape", 10)
      .key("escape")
      .click(at::dialog_second)
      .checkpoint("break-options", {menu, map, game, "OptionsScreen"})
      .click(at::options_cancel, 10)
      .checkpoint("after-break-options", {menu, map, game})
      // Space and the focus pause; a click resumes.
      .key("space")
      .checkpoint("pause", {menu, map, game, "GamePauseScreen"})
      .click({400, 300}, 10)
      .focus(false)
      .focus(true)
      .checkpoint("focus-pause", {menu, map, game, "GamePauseScreen"})
      .click({400, 300}, 10)
      // F2 saves, F3 goes back to it, paused.
      .key("f2", 60)
      .key("f3")
      .checkpoint("reloaded", {menu, map, game, "GamePauseScreen"})
      .click({400, 300}, 30)
      // Leaving through the break saves the game and shows the main menu.
      .key("escape")
      .click(at::dialog_third, 10)
      .checkpoint("left-game", {menu})
      .click(at::results)
      .checkpoint("results-after-play", {menu, "BestResultsScreen"})
      .key("escape")
      .click(at::trophy_room, 10)
      .checkpoint("trophy-room-after-play", {menu, "TrophyScreen"})
      .key("escape")
      .click(at::exit)
      .click(at::dialog_ok);
}

void third_start(Walk& w) {
  const std::string map = "CampaignScreen", game = "GameScreen";
  w.through_logos()
      .click(at::play, 10)
      .checkpoint("continue-asked", {menu, "ContinueSavedGameScreen"})
      .click(at::dialog_first, 30)
      .checkpoint("continued", {menu, map, game, "GamePauseScreen"})
      .click({400, 300}, 30)
      .key("escape")
      .click(at::dialog_third, 10)
      .checkpoint("left-again", {menu})
      .click(at::exit)
      .click(at::dialog_ok);
}

} // namespace e2e

namespace e2e {

void won_start(Walk& w) {
  const std::string map = "CampaignScreen", game = "GameScreen";
  w.through_logos()
      .checkpoint("new-player-to-play", {menu, "NewPlayerScreen"})
      .text("Ann")
      .key("enter", 6)
      // A fresh player goes straight to the map.
      .click(at::play, 10)
      .checkpoint("first-map", {menu, map})
      .click(at::map_start, 10)
      .click(at::help_show_again)
      .checkpoint("help-ticked", {menu, map, "HelpScreen"})
      // The game comes and is played to its end; the script goes on after.
      .click(at::bottom_ok, 10)
      .checkpoint("won", {menu, map, game, "StatsScreen"})
      .click(at::bottom_ok, 10)
      .checkpoint("map-after-win", {menu, map})
      .key("escape", 6)
      .click(at::trophy_room, 6)
      .move({60, 124}, 20)
      .checkpoint("trophy-room-after-win", {menu, "TrophyScreen"})
      .key("escape")
      .click(at::exit)
      .click(at::dialog_ok);
}

void lost_start(Walk& w) {
  const std::string map = "CampaignScreen", game = "GameScreen";
  w.through_logos()
      .checkpoint("welcome-back", {menu})
      .click(at::play, 10)
      .checkpoint("continue-after-win", {menu, "ContinueSavedGameScreen"})
      .click(at::dialog_second, 10)
      // The help was ticked away: Start goes straight into the game.
      .click(at::map_start, 10)
      .checkpoint("life-lost", {menu, map, game, "LoseLifeScreen"})
      .click(at::dialog_single, 10)
      .checkpoint("second-life-lost", {menu, map, game, "LoseLifeScreen"})
      .key("enter", 10)
      .checkpoint("mission-failed", {menu, map, game, "MissionFailedScreen"})
      .key("escape")
      .key("enter")
      .checkpoint("mission-failed-stays", {menu, map, game, "MissionFailedScreen"})
      // Restart plays the sub-level again, with every life.
      .click(at::dialog_ok, 10)
      .checkpoint("restarted-life-lost", {menu, map, game, "LoseLifeScreen"})
      .key("escape", 10)
      .checkpoint("restarted-second-life-lost", {menu, map, game, "LoseLifeScreen"})
      .click(at::dialog_single, 10)
      .checkpoint("failed-again", {menu, map, game, "MissionFailedScreen"})
      .click(at::dialog_cancel, 10)
      .checkpoint("quit-to-menu", {menu})
      .click(at::results, 6)
      .checkpoint("results-after-loss", {menu, "BestResultsScreen"})
      .key("escape")
      .click(at::trophy_room, 6)
      .checkpoint("trophy-room-after-loss", {menu, "TrophyScreen"})
      .key("escape")
      .click(at::exit)
      .click(at::dialog_ok);
}

} // namespace e2e
