/*
 * Builds the test application's screen system and controller. Creating the screen system reloads
 * the skin at 800 × 600 and makes a Screens object, which owns a Controller. On start the
 * controller logs the fixture player in, sets the optional start stage, and pushes two plain
 * screens and then the play screen. Each update counts a step and calls on_step before the base
 * update. is_finished ends the run on request, at end_step, or once the play screen has left the
 * stack and no commands are pending.
 */
#include "PlayApp.h"

#include <boost/shared_ptr.hpp>

#include "Core/CampaignPlayer.h"
#include "Core/Profile.h"
#include "Core/Session.h"
#include "gui/GameScreen.h"
#include "gui/ScreenSystem.h"
#include "gui/SessionControllerBase.h"
#include "vorsk/app/gui/BasicScreen.h"
#include "vorsk/app/gui/Skin.h"

namespace gui_test {

namespace gui = vorsk::zv::gui;
namespace core = vorsk::zv::core;

// Logs the player in and pushes the play screen over a bottom screen.
class PlayApp::Controller : public gui::SessionControllerBase {
public:
  // The controller is handed the address of its own session_ member, so that session lives exactly
  // as long as the controller.
  Controller(gui::ScreenSystem* system, core::Profiles* profiles, PlayApp* app)
      : SessionControllerBase(system, profiles), app_(app), session_(profiles) {
    set_session(&session_);
  }
  // Screens read session_, and members are destroyed after this body runs, so clearing here
  // removes the screens while session_ still exists.
  ~Controller() override {
    // The screens go while the session they read still lives.
    impl()->clear_screens();
  }

  void start() override {
    // Finds the fixture player's profile, or creates and registers a new one, so the login below
    // always gets a profile.
    boost::shared_ptr<core::Profile> profile = app_->profiles_.find(app_->player);
    if (!profile) {
      profile.reset(new core::Profile(app_->player));
      app_->profiles_.add(profile);
    }
    session_.login(profile);
    if (app_->stage) profile->campaign_player()->set_stage(*app_->stage);
    // A menu and a map, as the play screen's way out pops one or two.
    for (auto& below : below_) {
      below = std::make_unique<vorsk::app::BasicScreen>(screen_system(), "");
      screen_system()->push_screen(below.get());
    }
    game_ = show_game_screen();
    screen_system()->push_screen(game_);
  }
  void update() override {}

  // Null before the start.
  gui::GameScreen* game() const { return game_; }

private:
  PlayApp* app_;
  core::SingleSession session_;
  std::unique_ptr<vorsk::app::BasicScreen> below_[2];
  gui::GameScreen* game_ = nullptr;
};

class PlayApp::Screens : public gui::ScreenSystem {
public:
  Screens(PlayApp* app)
      : gui::ScreenSystem(app->mWidgetManager, app->resource_manager(), &app->profiles_, app),
        app_(app) {
    controller_.reset(new Controller(this, &app->profiles_, app));
    set_controller(controller_);
  }
  // Resetting the controller here, before the base destructor runs, lets the play screen's
  // autosave happen while the session and screen system still exist.
  ~Screens() override {
    // The play screen autosaves while the session lives.
    controller_.reset();
  }
  Controller* controller() const { return static_cast<Controller*>(controller_.get()); }

protected:
  // The counter is raised before on_step is called, so the first call gets 1.
  void on_update() override {
    ++app_->steps_;
    if (app_->on_step) app_->on_step(*app_, app_->steps_);
    gui::ScreenSystem::on_update();
  }

private:
  PlayApp* app_;
  boost::shared_ptr<gui::SessionControllerBase> controller_;
};

PlayApp::PlayApp(const std::string& name) : profiles_("saves/profiles.dat") {
  set_application_name(name);
  mProdName = name;
  mWidth = 800;
  mHeight = 600;
  mCmdLineParsed = true;
  mAutoStartLoadingThread = false;
}

// Screens go first because they may still use the skin that is destroyed next.
PlayApp::~PlayApp() {
  screens_.reset();
  vorsk::app::Skin::destroy_instance();
}

bool PlayApp::is_finished() {
  if (finish_ || steps_ >= end_step) return true;
  // Before start no play screen exists, so the run is not finished yet.
  if (!screens_ || screens_->controller()->game() == nullptr) return false;
  return !screens_->contains(screens_->controller()->game()) && screens_->no_pending_commands();
}

vorsk::app::ScreenSystem* PlayApp::create_screen_system() {
  // The fixture's skin files, with images of this application's display.
  vorsk::app::Skin::destroy_instance();
  vorsk::app::Skin::set_screen_size(800, 600);
  vorsk::app::Skin::create_and_load(resource_manager(), "Common");
  screens_ = std::make_unique<Screens>(this);
  return screens_.get();
}

void PlayApp::GotFocus() {
  if (screens_) screens_->set_focus_lost(false);
}

void PlayApp::LostFocus() {
  if (screens_) screens_->set_focus_lost(true);
}

gui::ScreenSystem* PlayApp::screens() const { return screens_.get(); }

gui::GameScreen* PlayApp::game_screen() const {
  if (!screens_) return nullptr;
  return dynamic_cast<gui::GameScreen*>(
      screens_->controller()->screen(gui::SessionControllerBase::game_screen_slot));
}

core::Session* PlayApp::session() const {
  return screens_ ? screens_->controller()->session() : nullptr;
}

} // namespace gui_test
