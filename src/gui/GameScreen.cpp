/*
 * Runs one sub-level on a screen by driving a GameDesktop held in the private Impl_. Impl_ also
 * takes the desktop's escape, pause, mission-complete and mission-failed callbacks, pushes the
 * matching dialog and handles its answer. GameScreen::update calls Impl_::step once per frame. The
 * first step starts the game, and later steps pause or resume it depending on whether this screen
 * is on top, then update the desktop. A std::exception thrown from a step marks the screen broken,
 * stops the game and pops the screen, and after that update only runs the base class.
 */
#include "gui/GameScreen.h"

#include <exception>
#include <string>
#include <typeinfo>

#include "Core/CampaignPlayer.h"
#include "Core/GameStage.h"
#include "Core/LevelDescriptor.h"
#include "Core/Levels.h"
#include "Core/Profile.h"
#include "Core/Session.h"
#include "Core/SubLevelDescriptor.h"
#include "Core/SubLevelStatistics.h"
#include "gui/BestResultsScreen.h"
#include "gui/GameDesktop.h"
#include "gui/GameDialogs.h"
#include "gui/OptionsScreen.h"
#include "gui/ScreenSystem.h"
#include "gui/SessionControllerBase.h"
#include "gui/StatsScreen.h"
#include "gui/TellPlayer.h"
#include "vorsk/AssertionBox.h"
#include "vorsk/Failure.h"
#include "vorsk/Log.h"

namespace vorsk::zv::gui {

namespace {

// A single warning-level log channel, created on first use and shared by every game screen.
LogChannel& screen_log() {
  static LogChannel channel("Gui.GameScreen", log_flag_warning);
  return channel;
}

} // namespace

class GameScreen::Impl_ {
public:
  // session is taken once from the controller at construction and may be null. The desktop fills
  // the whole screen, and its four callbacks capture this Impl_, which owns the desktop.
  Impl_(GameScreen* screen, ScreenSystem* screen_system)
      : screen(screen),
        session(screen->controller() != nullptr ? screen->controller()->session() : nullptr),
        desktop(screen->control(), screen_system,
                screen_system != nullptr ? screen_system->controller_cell() : nullptr) {
    desktop.set_position(app::Point{0, 0});
    desktop.set_size(screen->size());
    desktop.set_escape_callback([this] { on_escape(); });
    desktop.set_pause_callback([this] { on_pause(); });
    desktop.set_mission_complete_callback([this] { on_mission_complete(); });
    desktop.set_mission_failed_callback([this] { on_mission_failed(); });
  }

  ScreenSystem* system() const { return screen->screen_system(); }
  SessionControllerBase* controller() const { return screen->controller(); }
  bool is_top() const {
    ScreenSystem* s = system();
    return s != nullptr && s->top_screen() == screen;
  }
  // Pops count screens from the top of the stack, and does nothing without a screen system. Dialog
  // handlers first pop the dialog, then count on from this game screen.
  void pop(int count) {
    if (ScreenSystem* s = system())
      for (int i = 0; i < count; ++i) s->pop_screen();
  }
  // Null when there is no session, no profile or no campaign player. Callers check it before
  // touching statistics.
  core::CampaignPlayer* player() const {
    const boost::shared_ptr<core::Profile> profile = session ? session->profile() : nullptr;
    return profile ? profile->campaign_player().get() : nullptr;
  }

  void step();
  void on_failure(const std::exception& e);

  // The desktop's callbacks.
  void on_escape();
  void on_pause();
  void on_mission_complete();
  void on_mission_failed();
  // The dialogs' answers.
  void on_game_break(GameBreakScreen::ButtonId id);
  void on_resume() { desktop.resume_game(); }
  void on_options_closed();
  void on_stats_closed();
  void on_mission_failed_answer(MissionFailedScreen::ButtonId id);

  GameScreen* screen;
  core::Session* session;
  GameDesktop desktop;
  bool started = false;
  // had_focus starts true, so the first step that sees the window inactive counts as a loss of
  // focus.
  bool had_focus = true;
  // Set once the sub-level's data failed: the screen only waits to go.
  bool broken = false;
};

void GameScreen::Impl_::step() {
  // The first step only starts the game and returns, so the desktop's first update comes on the
  // second step. A restart after a failed mission clears started to come back here.
  if (!started) {
    desktop.start_game();
    started = true;
    desktop.mark_dirty();
    return;
  }
  ScreenSystem* s = system();
  const bool focused = s == nullptr || s->is_active();
  // Losing focus while this screen is on top opens the pause dialog. Regaining focus does nothing
  // by itself, so the dialog stays up until a key is pressed.
  if (focused != had_focus) {
    had_focus = focused;
    if (!focused && is_top()) on_pause();
  }
  const bool top = is_top();
  // Any screen over this one pauses the desktop, and the desktop resumes on the first step where
  // this screen is top again. This runs after the focus check, so a pause dialog pushed just above
  // counts as covering.
  if (!top && !desktop.is_paused()) desktop.pause_game();
  if (top && desktop.is_paused()) desktop.resume_game();
  desktop.update();
  desktop.mark_dirty();
}

void GameScreen::Impl_::on_failure(const std::exception& e) {
  // Broken level data or art: say so, keep the player's files as they are
  // and give the player back the screen below.
  report_failure(VORSK_HERE("vorsk::zv::gui::GameScreen::update"), e);
  report_exception(e, 0, game_window());
  broken = true;
  // stop_game may throw again on the same broken data. That second failure is only logged, so the
  // pop below still runs.
  try {
    desktop.stop_game();
  } catch (const std::exception& again) {
    screen_log().entry() << "The broken game did not stop cleanly: " << again.what();
  }
  if (is_top()) pop(1);
}

void GameScreen::Impl_::on_escape() {
  ScreenSystem* s = system();
  SessionControllerBase* c = controller();
  if (s == nullptr || c == nullptr) return;
  screens::Screen* top = s->top_screen();
  // A second Escape while the game-break dialog is already on top opens no second one.
  if (top != nullptr && typeid(*top) == typeid(GameBreakScreen)) return;
  desktop.pause_game();
  GameBreakScreen* dialog = c->show_game_break_screen();
  dialog->set_result_callback([this](GameBreakScreen::ButtonId id) { on_game_break(id); });
  s->push_modal_screen(dialog);
}

void GameScreen::Impl_::on_game_break(GameBreakScreen::ButtonId id) {
  // The break dialog is popped first, so the later pops count from this game screen.
  pop(1);
  switch (id) {
    case GameBreakScreen::exit_button:
      // Exit saves, then stops the game, then pops this game screen and the screen directly under
      // it.
      desktop.autosave();
      desktop.stop_game();
      pop(2);
      break;
    case GameBreakScreen::continue_button:
      desktop.resume_game();
      break;
    // Options leaves the game paused. on_options_closed pops the options screen and resumes the
    // game.
    case GameBreakScreen::options_button:
      if (ScreenSystem* s = system()) {
        if (SessionControllerBase* c = controller()) {
          OptionsScreen* options = c->show_options_screen();
          options->set_close_callback([this](OptionsScreen::ButtonId) { on_options_closed(); });
          s->push_modal_screen(options);
        }
      }
      break;
  }
}

void GameScreen::Impl_::on_options_closed() {
  pop(1);
  desktop.resume_game();
}

void GameScreen::Impl_::on_pause() {
  // An already paused desktop gets no pause dialog, so a second call before the game resumes
  // pushes nothing.
  if (desktop.is_paused()) return;
  ScreenSystem* s = system();
  SessionControllerBase* c = controller();
  if (s == nullptr || c == nullptr) return;
  desktop.pause_game();
  GamePauseScreen* dialog = c->show_game_pause_screen();
  dialog->set_resume_callback([this] { on_resume(); });
  s->push_modal_screen(dialog);
}

void GameScreen::Impl_::on_mission_complete() {
  // The game is paused even when the stats cannot be shown for lack of a player, system or
  // controller.
  desktop.pause_game();
  core::CampaignPlayer* p = player();
  ScreenSystem* s = system();
  SessionControllerBase* c = controller();
  if (p == nullptr || s == nullptr || c == nullptr) return;
  const core::GameStage shown = desktop.stage();
  // The run record for the current mode gets the player's name and the finished stage. It is then
  // merged into the session totals, the player's best, and the per-sub-level bests of both session
  // and player.
  core::SubLevelStatistics& record = p->run_statistics[p->mode_index()];
  record.set_player_name(session->profile()->name());
  record.set_stage(shown);
  // Stage levels and sub-levels count from 1 while the descriptors index from 0, so level 2,
  // sub-level 3 reads descriptor 1, entry 2.
  const std::string key = session->level_descriptor(static_cast<unsigned>(shown.level() - 1))
                              .get(static_cast<unsigned>(shown.sub_level() - 1))
                              .id();
  session->statistics().merge_best(record);
  p->best_statistics.merge_best(record);
  core::SubLevelStatistics& best = session->sub_level_statistics(key);
  best.merge_best(record);
  p->sub_level_statistics(key).merge_best(record);

  StatsScreen* stats = c->show_stats_screen();
  stats->set_result_callback([this](StatsScreen::ButtonId) { on_stats_closed(); });
  stats->set_game_stage(false, shown);
  // The table shows this run beside the session's best for the sub-level, which already includes
  // this run.
  stats->fill_table(false, record, best);
  s->push_modal_screen(stats);
}

void GameScreen::Impl_::on_stats_closed() {
  desktop.stop_game();
  // Removes the stats screen and this game screen. The checks below use only the desktop's stage
  // and the session.
  pop(2);
  core::CampaignPlayer* p = player();
  // Only campaign mode 0, with a player and a session, goes on to the end-of-campaign check.
  if (p == nullptr || p->mode != 0 || session == nullptr) return;
  const core::GameStage shown = desktop.stage();
  core::Levels& levels = session->levels();
  const unsigned level_count = levels.size();
  // Only the last sub-level of the last level goes on. With 5 levels whose last has 4 sub-levels,
  // stage 5-4 passes and stage 5-3 returns.
  if (level_count == 0 || shown.level() != static_cast<std::int32_t>(level_count)) return;
  if (shown.sub_level() != static_cast<std::int32_t>(levels.get(level_count - 1).sub_level_count()))
    return;
  // The campaign is over: the results table instead of the map.
  pop(1);
  if (SessionControllerBase* c = controller()) {
    if (ScreenSystem* s = system()) s->push_screen(c->show_best_results_screen());
  }
}

void GameScreen::Impl_::on_mission_failed() {
  // The failure pauses the desktop, and a restart takes that pause back.
  desktop.pause_game();
  ScreenSystem* s = system();
  SessionControllerBase* c = controller();
  if (s == nullptr || c == nullptr) return;
  MissionFailedScreen* dialog = c->show_mission_failed_screen();
  dialog->set_result_callback(
      [this](MissionFailedScreen::ButtonId id) { on_mission_failed_answer(id); });
  s->push_modal_screen(dialog);
}

void GameScreen::Impl_::on_mission_failed_answer(MissionFailedScreen::ButtonId id) {
  pop(1);
  desktop.stop_game();
  switch (id) {
    case MissionFailedScreen::restart_button:
      // Restart calls clear_no_continue on the current mode's medal run and clears started, so the
      // next step calls start_game again on this same screen.
      if (core::CampaignPlayer* p = player()) p->medal_runs[p->mode_index()].clear_no_continue();
      started = false;
      // Takes back the pause the failure added.
      desktop.resume_game();
      break;
    case MissionFailedScreen::quit_button:
      // Quit pops this game screen and the screen under it, after the dialog is already gone.
      pop(2);
      break;
  }
}

GameScreen* GameScreen::create(ScreenSystem* screen_system) {
  return new GameScreen(screen_system);
}

GameScreen::GameScreen(ScreenSystem* screen_system)
    : BasicScreen(screen_system, "menu/game"), impl_(new Impl_(this, screen_system)) {}

GameScreen::~GameScreen() {
  // A screen leaving in the middle of a sub-level keeps the game to continue.
  try {
    // Both std::exception and any other throw are caught and logged, so a failing save cannot
    // leave the destructor.
    if (impl_) impl_->desktop.autosave();
  } catch (const std::exception& e) {
    screen_log().entry() << "The running game was not saved: " << e.what();
  } catch (...) {
    screen_log().entry() << "The running game was not saved";
  }
}

GameDesktop& GameScreen::desktop() const { return impl_->desktop; }

// The base update runs even on a broken screen; only the game's own step stops.
void GameScreen::update() {
  BasicScreen::update();
  Impl_& m = *impl_;
  if (m.broken) return;
  // Only std::exception is caught here; any other throw leaves update.
  try {
    m.step();
  } catch (const std::exception& e) {
    m.on_failure(e);
  }
}

} // namespace vorsk::zv::gui
