#pragma once
// The one place that decides the game's flow between screens: a controller
// owns one instance of every screen kind (a slot each) and the game session.
#include <cstdint>
#include <string>

namespace vorsk::app {
class BasicScreen;
} // namespace vorsk::app

namespace vorsk::zv::core {
class Profiles;
class Session;
} // namespace vorsk::zv::core

namespace vorsk::zv::gui {

class BestResultsScreen;
class CampaignScreen;
class ConfirmCloseGameScreen;
class ConfirmRemovePlayerScreen;
class ConfirmRemoveResultsScreen;
class ContinueSavedGameScreen;
class CreditsScreen;
class GameBreakScreen;
class GamePauseScreen;
class GameScreen;
class HelpScreen;
class LoadingScreen;
class LoseLifeScreen;
class MainMenuScreen;
class MissionFailedScreen;
class NewPlayerScreen;
class OptionsScreen;
class ScreenSystem;
class SelectGameModeScreen;
class SelectPlayerScreen;
class StatsScreen;
class TrophyScreen;

class SessionControllerBase_Impl_ {
public:
  static constexpr int slot_count = 23;

  SessionControllerBase_Impl_(ScreenSystem* screen_system, core::Profiles* profiles)
      : screen_system(screen_system), profiles(profiles) {}
  // Deletes every screen still held, from the last slot to the first.
  virtual ~SessionControllerBase_Impl_();
  // Deletes every screen still held, from the last slot to the first: a
  // derived Impl calls it before its own members (the session) go.
  void clear_screens();
  SessionControllerBase_Impl_(const SessionControllerBase_Impl_&) = delete;
  SessionControllerBase_Impl_& operator=(const SessionControllerBase_Impl_&) = delete;

  ScreenSystem* screen_system;
  core::Profiles* profiles;
  core::Session* session = nullptr;
  app::BasicScreen* screens[slot_count] = {};
};

class SessionControllerBase {
public:
  // The game screen's slot.
  static constexpr int game_screen_slot = 0;

  SessionControllerBase(ScreenSystem* screen_system, core::Profiles* profiles);
  SessionControllerBase(const SessionControllerBase&) = delete;
  SessionControllerBase& operator=(const SessionControllerBase&) = delete;
  virtual ~SessionControllerBase();

  // Once, at the screen system's first update after the controller became
  // current.
  virtual void start() = 0;
  // Every fixed step.
  virtual void update() = 0;

  // update(); the step length is not used further.
  void tick(std::uint64_t microseconds);

  ScreenSystem* screen_system() const;
  core::Session* session() const;
  void set_session(core::Session* session);

  // Stores the screen in its slot, then deletes the one it held: the old and
  // the new instance exist side by side while the new one is built. A
  // deleted screen still in the stack leaves a null entry there.
  void replace_screen(int slot, app::BasicScreen* screen);
  app::BasicScreen* screen(int slot) const;
  // Deletes the game screen and empties its slot.
  void clear_game_screen();

  // Each builds a new screen of its kind, stores it in its slot and deletes
  // the one held before; the new one is not pushed yet.
  GameScreen* show_game_screen();                                       // slot 0
  LoadingScreen* show_loading_screen(const std::string& section, bool flag); // slot 1
  MainMenuScreen* show_main_menu_screen();                              // slot 2
  NewPlayerScreen* show_new_player_screen(bool cancellable);            // slot 3
  SelectPlayerScreen* show_select_player_screen();                      // slot 4
  OptionsScreen* show_options_screen();                                 // slot 5
  ConfirmRemovePlayerScreen* show_confirm_remove_player_screen(const std::string& name); // 6
  GameBreakScreen* show_game_break_screen();                            // slot 7
  GamePauseScreen* show_game_pause_screen();                            // slot 8
  StatsScreen* show_stats_screen();                                     // slot 9
  MissionFailedScreen* show_mission_failed_screen();                    // slot 10
  LoseLifeScreen* show_lose_life_screen();                              // slot 12
  HelpScreen* show_help_screen();                                       // slot 13
  BestResultsScreen* show_best_results_screen();                        // slot 14
  CampaignScreen* show_campaign_screen(bool start_at_once, bool run_started); // slot 15
  ContinueSavedGameScreen* show_continue_saved_game_screen();           // slot 16
  ConfirmRemoveResultsScreen* show_confirm_remove_results_screen();     // slot 17
  ConfirmCloseGameScreen* show_confirm_close_game_screen();             // slot 18
  CreditsScreen* show_credits_screen();                                 // slot 19
  SelectGameModeScreen* show_select_game_mode_screen();                 // slot 21
  TrophyScreen* show_trophy_screen();                                   // slot 22

protected:
  // For controllers whose Impl adds members of its own.
  SessionControllerBase(SessionControllerBase_Impl_* impl);
  SessionControllerBase_Impl_* impl() const { return impl_; }

private:
  SessionControllerBase_Impl_* impl_;
};

} // namespace vorsk::zv::gui
