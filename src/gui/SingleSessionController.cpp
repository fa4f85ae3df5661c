/*
 * Runs a single-player session's start-up. Impl_ owns the session and points the base's session
 * pointer at it. start() reports any problem with the best results file and shows the logos. The
 * end of the logos shows the loading screen, and the end of loading drops the logo screen and
 * pushes the main menu, so the callbacks fix the order: start, then show_loading_step, then
 * on_loading_done.
 */
#include "gui/SingleSessionController.h"

#include "Core/Session.h"
#include "gui/LoadingScreen.h"
#include "gui/MainMenuScreen.h"
#include "gui/ScreenSystem.h"
#include "gui/TellPlayer.h"

namespace vorsk::zv::gui {

class SingleSessionController::Impl_ : public SessionControllerBase_Impl_ {
public:
  Impl_(ScreenSystem* screen_system, core::Profiles* profiles)
      : SessionControllerBase_Impl_(screen_system, profiles), single_session(profiles) {
    // The base reaches the session only through this pointer, so it has to point at the member
    // before the base uses it.
    session = &single_session;
    core::ResultsManager& results = single_session.results();
    // The path is captured by value when the controller is built, so a later save failure names
    // the file the session opened with.
    results.set_save_failure_handler([path = results.path()](const std::string& why) {
      tell_save_failure("Best results", "best results", path, why);
    });
  }
  // The screens go before the session they show.
  ~Impl_() override { clear_screens(); }

  core::SingleSession single_session;
};

SingleSessionController::SingleSessionController(ScreenSystem* screen_system,
                                                 core::Profiles* profiles)
    : SessionControllerBase(new Impl_(screen_system, profiles)) {}

// A run ended during the logos leaves the logo screen with us.
SingleSessionController::~SingleSessionController() { destroy_current_logo_screen(); }

void SingleSessionController::start() {
  const core::ResultsManager& results = session()->results();
  // A held file is reported first; damage is only reported when nothing held the file, so at most
  // one message is shown.
  if (!results.held().empty())
    tell_player("The best results file \"" + results.path() + "\" " + results.held() +
                    " It is left untouched, and new best results of this run are not saved.",
                "Best results");
  else if (!results.damage().empty())
    tell_kept_aside("Best results", "The best results file", results.path(), results.damage(),
                    results.kept_as());
  show_logo_screen(screen_system(), [this] { show_loading_step(); });
}

void SingleSessionController::show_loading_step() {
  LoadingScreen* loading = show_loading_screen("menu/loading", true);
  loading->set_finished_callback([this] { on_loading_done(); });
  screen_system()->push_screen(loading);
}

void SingleSessionController::on_loading_done() {
  // The logo screen stays alive until loading has finished, and it is only released here.
  destroy_current_logo_screen();
  screen_system()->push_screen(show_main_menu_screen());
}

} // namespace vorsk::zv::gui
