/*
 * Runs the game desktop headless from a run folder and drives it step by step for tests. The
 * constructor saves the current directory, moves into the run folder, resets platform state, then
 * builds the application, configuration, skin, profiles, session, screen system, controller and
 * desktop in that order. The destructor takes them down in its own explicit order and gives back
 * the directory, audio presence, desktop mode and registry file. start and start_next seed the
 * virtual clock, restart the desktop's game, rewire action counting and build a ScriptedPlayer
 * whose mouse calls become desktop input events. play alternates player actions, desktop steps and
 * occasional drawing, then gathers a PlaythroughResult.
 */
#include "support/DesktopGame.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <utility>

#include <unistd.h>

#include <boost/shared_ptr.hpp>

#include "Core/CampaignPlayer.h"
#include "Core/Profile.h"
#include "Core/Profiles.h"
#include "Core/Session.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/raster/TriangleFillerTable.h"
#include "gui/DataPath.h"
#include "gui/GameDialogs.h"
#include "gui/GameDesktop.h"
#include "gui/GameDesktop_Impl_.h"
#include "gui/Interface.h"
#include "gui/ScreenSystem.h"
#include "gui/SessionControllerBase.h"
#include "logic/Ball.h"
#include "logic/LogicClasses.h"
#include "logic/Mission.h"
#include "logic/Sequence.h"
#include "logic/Way.h"
#include "platform/cursor.h"
#include "platform/desktop.h"
#include "platform/headless/audio.h"
#include "platform/headless/clock_control.h"
#include "platform/headless/desktop_control.h"
#include "platform/headless/faults.h"
#include "platform/headless/modules_control.h"
#include "platform/headless/registry_control.h"
#include "platform/headless/window_control.h"
#include "platform/window.h"
#include "support/ScriptedPlayer.h"
#include "vorsk/app/App.h"
#include "vorsk/app/App_Impl_.h"
#include "vorsk/app/ConfigStore.h"
#include "vorsk/app/Events.h"
#include "vorsk/app/Input.h"
#include "vorsk/app/gui/Skin.h"

namespace fs = std::filesystem;

namespace testsupport {

namespace gui = vorsk::zv::gui;
namespace logic = vorsk::zv::logic;
namespace core = vorsk::zv::core;
namespace app = vorsk::app;
using Point = vorsk::math::Point2<float>;

namespace {

// The application without screens of its own: the desktop gets a screen
// system made for it.
class PlayApp : public app::App {
public:
  // Fields set before Init, which the DesktopGame constructor calls right after building this
  // object; the 800 x 600 size matches the skin's screen size and the frame draw_frame makes.
  PlayApp() {
    // A configuration file per process: test processes run side by side.
    set_application_name("GorvathDesktopGame_" + std::to_string(::getpid()));
    mProdName = "GorvathDesktopGame";
    mWidth = 800;
    mHeight = 600;
    mCmdLineParsed = true;
    mAutoStartLoadingThread = false;
  }
  // Reports success without changing directory; the DesktopGame constructor has already made the
  // run folder current.
  bool ChangeDirHook(const std::string&) override { return true; }
  // Never reports the application as finished, so only play's max_steps or the mission's end stops
  // a run.
  bool is_finished() override { return false; }
  app::ScreenSystem* create_screen_system() override { return nullptr; }
};

// Holds the session; the desktop only reads it.
class PlayController : public gui::SessionControllerBase {
public:
  PlayController(gui::ScreenSystem* system, core::Profiles* profiles)
      : SessionControllerBase(system, profiles) {}
  // Both do nothing, so the controller adds no behaviour of its own; steps come only from
  // Impl_::step.
  void start() override {}
  void update() override {}
};

} // namespace

// The source is made absolute because a relative symlink target would resolve against the run
// folder's directory, not the caller's. create_directory_symlink throws if run_folder/data already
// exists, so a run folder is prepared once.
void prepare_run_folder(const std::string& run_folder, const std::string& game_folder, bool copy) {
  const fs::path data = fs::path(run_folder) / "data";
  const fs::path from = fs::absolute(fs::path(game_folder) / "data");
  if (copy)
    fs::copy(from, data, fs::copy_options::recursive);
  else
    fs::create_directory_symlink(from, data);
}

// Owns every object of the run; DesktopGame's destructor resets them in an explicit order rather
// than relying on declaration order.
class DesktopGame::Impl_ {
public:
  // The directory current before the constructor changed into the run folder; the destructor
  // returns to it.
  fs::path previous_dir;
  std::string run_folder;
  std::unique_ptr<PlayApp> application;
  std::unique_ptr<core::Profiles> profiles;
  std::unique_ptr<core::SingleSession> session;
  std::unique_ptr<gui::ScreenSystem> screens;
  boost::shared_ptr<gui::SessionControllerBase> controller;
  std::unique_ptr<gui::GameDesktop> desktop;
  std::unique_ptr<ScriptedPlayer> player;
  app::Input input;
  // Replaced at each draw_frame call, so the reference it returned lasts only until the next call
  // or destruction.
  std::unique_ptr<Kit::MemoryImage> frame;
  // A 1 x 1 image created once by the first play call and reused by every later one.
  std::unique_ptr<Kit::MemoryImage> scratch;
  // Never reset: counts add up across every start and start_next of this DesktopGame.
  GameActionCounts actions;
  // Read before Init; the destructor deletes this file.
  std::string config_path;
  // The headless audio device as the process had it, given back at the end.
  bool audio_was_present = true;

  // Captures the desktop and the counts by raw pointer, so the callback is valid only while Impl_
  // and its desktop live. play calls this at every step, so a game rebuilt mid-mission gets the
  // counting callback again.
  void count_actions() {
    gui::GameDesktop* d = desktop.get();
    GameActionCounts* counts = &actions;
    // Every action still reaches the desktop, as the creator wired it.
    desktop->impl()->game.set_game_action_callback(
        [d, counts](boost::shared_ptr<logic::GameAction> a) {
          // Null actions and types outside 0 .. game_action_type_count - 1 are passed on to the
          // desktop but not counted, keeping the by_type index in range.
          if (a && a->type >= 0 && a->type < logic::game_action_type_count) ++counts->by_type[a->type];
          d->on_game_action(a);
        });
  }

  void send(app::events::Event& event) {
    // Events the desktop does not accept are dropped without further effect.
    if (desktop->accepts(event)) desktop->process(event);
  }

  // One desktop step and one of the screen stack; a lost life asks the
  // lose-life dialog, which the player answers with Enter.
  void step() {
    desktop->update();
    screens->update();
    // The dialog is answered in the same step and the screen stack updated again, so the next step
    // starts without the dialog waiting on top.
    if (auto* dialog = dynamic_cast<gui::LoseLifeScreen*>(screens->top_screen())) {
      dialog->on_enter();
      screens->update();
    }
  }
};

// The order matters: the working directory changes first, so the relative paths below ("data/",
// "saves/profiles.dat") resolve inside the run folder.
DesktopGame::DesktopGame(const std::string& run_folder, Options options) : impl_(new Impl_) {
  Impl_& m = *impl_;
  m.previous_dir = fs::current_path();
  m.run_folder = run_folder;
  fs::current_path(run_folder);

  platform::headless::reset_windows();
  platform::faults::clear();
  platform::headless::use_registry_file((fs::path(run_folder) / "registry").string());
  platform::headless::set_desktop_mode(platform::desktop::mode_xrgb8888(1024, 768, 60));
  platform::headless::restore_exports();
  // Saved before being overridden by options.sound; the destructor restores this value.
  m.audio_was_present = platform::headless::audio_device_present();
  platform::headless::set_audio_device_present(options.sound);

  logic::register_logic_classes();
  m.application = std::make_unique<PlayApp>();
  m.config_path = m.application->impl()->config_file_path();
  m.application->Init();
  // step_dt in milliseconds, rounded to nearest: 0.033 * 1000 + 0.5 = 33.5, truncated to 33.
  m.application->impl()->step_length = static_cast<std::uint64_t>(step_dt * 1000 + 0.5f);
  set_3d(options.three_d);
  Kit::InitTriangleFillerTable();

  // The configuration as the shipped one sets it: no debug overlays.
  app::ConfigStore& store = app::ConfigStore::instance();
  store.load_file("");
  // Each key is forced off, then refresh_values is called after all of them are set.
  for (const char* key : {"debug/@draw_ways", "debug/@draw_stats", "debug/@draw_medals_stats",
                          "debug/@draw_bonus_name", "debug/@draw_medal_name"})
    store.set<bool>(key, false);
  store.refresh_values();

  gui::set_data_path("data/");
  app::Skin::set_attributes_file("data/Skin.xml");
  app::Skin::set_data_directory("data/");
  app::Skin::set_text_file("data/en.xml");
  app::Skin::set_resources_manifest_path("data/resources.xml");
  app::Skin::set_screen_size(800, 600);
  app::Skin::create_and_load(m.application->resource_manager(), "Common");

  m.profiles = std::make_unique<core::Profiles>("saves/profiles.dat");
  m.session = std::make_unique<core::SingleSession>(m.profiles.get());
  // The one profile is added to the list and logged into the session before the screen system,
  // controller and desktop are built from them.
  boost::shared_ptr<core::Profile> profile(new core::Profile("Ann"));
  m.profiles->add(profile);
  m.session->login(profile);
  m.screens = std::make_unique<gui::ScreenSystem>(m.application->mWidgetManager,
                                                  m.application->resource_manager(),
                                                  m.profiles.get(), m.application.get());
  // The controller is shared: the screen system holds it too, and the desktop reaches it through
  // controller_cell.
  m.controller.reset(new PlayController(m.screens.get(), m.profiles.get()));
  m.controller->set_session(m.session.get());
  m.screens->set_controller(m.controller);
  m.desktop =
      std::make_unique<gui::GameDesktop>(nullptr, m.screens.get(), m.screens->controller_cell());
}

// The player goes first because it refers to the game the desktop owns; the desktop goes before
// the screens and controller it was built from.
DesktopGame::~DesktopGame() {
  Impl_& m = *impl_;
  m.player.reset();
  m.frame.reset();
  m.scratch.reset();
  m.desktop.reset();
  // The controller may outlive this reset through the screen system's share, so its session
  // pointer is cleared before the session is destroyed.
  m.controller->set_session(nullptr);
  m.screens.reset();
  m.controller.reset();
  m.session.reset();
  m.profiles.reset();
  app::Skin::destroy_instance();
  m.application.reset();
  platform::headless::set_audio_device_present(m.audio_was_present);
  platform::headless::reset_desktop_mode();
  platform::headless::use_registry_file("");
  // The error_code overloads keep the destructor from throwing when the config file is already
  // gone or the old directory no longer exists.
  std::error_code ec;
  fs::remove(m.config_path, ec);
  fs::current_path(m.previous_dir, ec);
}

gui::GameDesktop& DesktopGame::desktop() { return *impl_->desktop; }
logic::Game& DesktopGame::game() { return impl_->desktop->impl()->game; }
core::Session& DesktopGame::session() { return *impl_->session; }
// Requires the profile logged in by the constructor; the campaign player belongs to that profile.
core::CampaignPlayer& DesktopGame::player() { return *impl_->session->profile()->campaign_player(); }
const GameActionCounts& DesktopGame::actions() const { return impl_->actions; }

void DesktopGame::set_3d(bool on) { impl_->application->mDDInterface->mIs3D = on; }

void DesktopGame::start(core::GameStage stage, std::uint32_t seed, bool carry) {
  player().set_stage(stage);
  // With carry set the campaign flag is left as the profile had it.
  if (!carry) player().set_campaign_flag(false);
  start_next(seed);
}

void DesktopGame::start_next(std::uint32_t seed) {
  Impl_& m = *impl_;
  // The creator seeds the game from the clock's milliseconds.
  platform::headless::set_virtual_clock_ns(std::uint64_t(seed) * 1000000u);
  // Any running game is stopped before the new one starts; counting is wired after start_game
  // because the callback belongs to the new game.
  m.desktop->stop_game();
  m.desktop->start_game();
  m.count_actions();
  ScriptedPlayer::Mouse mouse;
  // The lambdas capture this; the ScriptedPlayer that holds them is owned by impl_, so it never
  // outlives this object.
  mouse.move = [this](int x, int y) {
    move_pointer(Point(static_cast<float>(x), static_cast<float>(y)));
    app::PositionEvent move(&impl_->input, 0, 0);
    impl_->send(move);
  };
  // Left maps to select press and release; every other button maps to context press and release.
  mouse.button = [this](ScriptedPlayer::Button button, bool down) {
    if (button == ScriptedPlayer::Button::left) {
      if (down) {
        app::SelectPressEvent press(&impl_->input);
        impl_->send(press);
      } else {
        app::SelectReleaseEvent release(&impl_->input);
        impl_->send(release);
      }
    } else if (down) {
      app::ContextPressEvent press(&impl_->input);
      impl_->send(press);
    } else {
      app::ContextReleaseEvent release(&impl_->input);
      impl_->send(release);
    }
  };
  // Replaces any earlier player, which is destroyed along with its mouse callbacks.
  m.player = std::make_unique<ScriptedPlayer>(game(), step_dt,
                                            ScriptedPlayer::mouse_hands(std::move(mouse)));
}

void DesktopGame::move_pointer(Point at) {
  Impl_& m = *impl_;
  // Rounded to nearest, halves away from zero: (10.5, 3.4) becomes (11, 3).
  const int x = static_cast<int>(std::lround(at.x));
  const int y = static_cast<int>(std::lround(at.y));
  m.input.set_cursor(x, y);
  platform::window::Point p{x, y};
  // Without an application window the client coordinates are used unchanged as screen coordinates.
  if (m.application->mHWnd != nullptr) platform::window::client_to_screen(m.application->mHWnd, &p);
  platform::cursor::set_cursor_pos(p.x, p.y);
}

void DesktopGame::run(int steps) {
  // Unlike play, no action recount, no player and no drawing; a lost-life dialog is still answered
  // by step.
  for (int i = 0; i < steps; ++i) impl_->step();
}

PlaythroughResult DesktopGame::play(int max_steps, int draw_every) {
  Impl_& m = *impl_;
  PlaythroughResult result;
  logic::Game& g = game();
  // Only start or start_next creates the player.
  if (!m.player) throw std::logic_error("DesktopGame::play before start");
  // Drawing into one pixel: the renderers advance and leave as on screen.
  if (!m.scratch) {
    m.scratch = std::make_unique<Kit::MemoryImage>(m.application.get());
    m.scratch->Create(1, 1);
  }
  // The phase of the previous step, so a losing phase lasting many steps counts once: phases
  // normal, losing, losing, normal, losing count 2 lives.
  bool losing = false;
  for (; result.steps < max_steps; ++result.steps) {
    // Every life lost, the last one too (which ends the mission instead).
    if (g.phase() == logic::losing && !losing) ++result.lives_lost;
    losing = g.phase() == logic::losing;
    const logic::Mission* mission = g.mission().get();
    // Checked before acting, so steps counts only the steps actually run; a mission already
    // finished gives 0.
    if (mission && mission->is_finished()) break;
    // A restarted sub-level has its callbacks wired again.
    m.count_actions();
    m.player->act();
    m.step();
    // With draw_every 15, frames are drawn after steps 0, 15, 30 and so on, so the first step is
    // always drawn.
    if (draw_every > 0 && result.steps % draw_every == 0) {
      Kit::Graphics graphics(m.scratch.get());
      m.desktop->draw(&graphics);
    }
  }
  const logic::Mission* mission = g.mission().get();
  // Stays false when max_steps ran out first; won additionally needs the completed state, so a
  // failed mission is finished but not won.
  result.finished = mission && mission->is_finished();
  result.won = mission && mission->state() == logic::Mission::completed;
  result.game_time = g.time();
  result.shots = m.player->shots();
  result.aimed_shots = m.player->aimed_shots();
  result.swaps = m.player->swaps();
  result.points = g.points();
  result.actions = m.actions;
  result.state = describe_game(g) + "; " + m.player->describe();
  return result;
}

Kit::MemoryImage& DesktopGame::draw_frame() {
  Impl_& m = *impl_;
  // A new 800 x 600 image each call; the interface is drawn after the desktop, so the heads-up
  // display lies on top.
  m.frame = std::make_unique<Kit::MemoryImage>(m.application.get());
  m.frame->Create(800, 600);
  Kit::Graphics g(m.frame.get());
  m.desktop->draw(&g);
  m.desktop->interface().draw(&g);
  return *m.frame;
}

std::string describe_game(logic::Game& game) {
  std::ostringstream out;
  out << "phase " << game.phase() << ", time " << game.time() << ", lives " << game.lives()
      << ", points " << game.points();
  if (game.mission())
    out << ", progress " << game.mission()->progress() << " (state " << game.mission()->state()
        << ")";
  // For each way, only sequences on it that are neither dropped nor empty count. nearest starts at
  // the way's finish distance and takes the minimum over each chain's front ball: finish 1000 with
  // fronts 300 and 120 from the finish gives lead 120; a way without chains reports its full
  // finish distance.
  for (std::size_t i = 0; i < game.ways().size(); ++i) {
    const logic::Way* w = game.ways()[i].get();
    int chains = 0;
    std::size_t balls = 0;
    float nearest = w->finish_distance();
    for (const auto& s : game.sequences()) {
      if (game.is_dropped(s.get()) || s->way() != w || s->empty()) continue;
      ++chains;
      balls += s->size();
      nearest = std::min(nearest, w->distance_to_finish(s->front_ball()->way_position()));
    }
    out << "; way " << i << ": " << chains << " chains, " << balls << " balls, lead "
        << nearest << " from the finish";
  }
  return out.str();
}

} // namespace testsupport
