/*
 * Runs the play field as a control sized from the skin, keeping all its state in an Impl_ that it
 * creates and deletes. Impl_ holds the screen system, the controller cell, the session, the
 * interface, the renderer list, the background, the portals, the medal row and a looping rolling
 * sound. Object events from the game logic go to the Impl_, which builds or rebuilds their
 * renderers. A medal first gets recorded with the campaign player and is given a place in the row.
 * Then a flying renderer goes out, and when it arrives a static renderer is added or its count is
 * raised.
 */
#include "gui/GameDesktop.h"

#include "Core/CampaignPlayer.h"
#include "Core/Profile.h"
#include "Core/Session.h"
#include "gui/GameDesktop_Impl_.h"
#include "logic/Mission.h"
#include "gui/GameSounds.h"
#include "gui/ImageRenderer.h"
#include "gui/Interface.h"
#include "gui/MedalRenderer.h"
#include "gui/PortalRenderer.h"
#include "gui/ScreenSystem.h"
#include "gui/SessionControllerBase.h"
#include "vorsk/Log.h"
#include "vorsk/app/Sound.h"
#include "vorsk/app/gui/Skin.h"

namespace vorsk::zv::gui {

namespace {

core::Session* session_of(ControllerCell* cell) {
  // Null when there is no cell or the cell holds no controller.
  return cell != nullptr && *cell ? (*cell)->session() : nullptr;
}

} // namespace

LogChannel& desktop_log() {
  static LogChannel channel("Gui.GameDesktop", log_flag_warning);
  return channel;
}

// --- Impl_ -------------------------------------------------------------------

GameDesktop::Impl_::Impl_(GameDesktop* desktop, ScreenSystem* screen_system,
                          ControllerCell* controller_cell)
    : desktop(desktop),
      screen_system(screen_system),
      controller_cell(controller_cell),
      session(session_of(controller_cell)),
      interface(new Interface(desktop, screen_system)),
      creator(desktop),
      medal_row(desktop) {
  // The rolling sound plays silently for the desktop's whole life; chains
  // only turn its volume up.
  rolling_sound = play_game_sound("sequence_roll", true);
  // It starts at volume 0, and only its volume changes later.
  app::set_sound_instance_volume(rolling_sound, 0);
}

GameDesktop::Impl_::~Impl_() {
  app::stop_sound_instance(rolling_sound);
  rolling = false;
  // The game is saved only while it is running, has a mission and that mission's state is 0;
  // stopping the game comes after this.
  if (game_running && game.mission() && game.mission()->state() == 0) try_save_game();
  stop_game();
  // The renderers go before the background.
  renderers.clear();
  background.reset();
}

void GameDesktop::Impl_::fly_medal(int medal, int grade) {
  // Each step of the chain is skipped when its session, profile or player is null.
  if (session != nullptr)
    if (const boost::shared_ptr<core::Profile> profile = session->profile())
      if (const boost::shared_ptr<core::CampaignPlayer> player = profile->campaign_player())
        player->add_medal(medal, grade);
  MedalRow::Cell& cell = medal_row.cell(medal, grade);
  // A place is given only to the first medal of each kind and grade; later ones reuse it.
  if (cell.count == 0) {
    app::Skin* skin = app::Skin::instance();
    const char* const section = "menu/game/medals/game-screen";
    const app::Skin::Pair origin = skin->position(section);
    const app::Skin::Pair step = skin->dimensions(section);
    // A skin without the row's width would divide by zero: one per row then.
    int per_row = skin->int_attribute(section, "num_at_row");
    // With this value forced to at least 1, the division and remainder below always have a
    // non-zero divisor.
    if (per_row < 1) per_row = 1;
    const int n = medal_row.places_used();
    cell.x = origin.first + (n % per_row) * step.first;
    // For example, with 4 per row and 5 places used, the medal goes to column 1, row 1, one step
    // right and one step down from the origin.
    cell.y = origin.second + (n / per_row) * step.second;
    medal_row.set_places_used(n + 1);
  }
  desktop->add_renderer(boost::shared_ptr<BasicRenderer>(new MedalDynamicRenderer(
      desktop, this, medal, grade, Point(static_cast<float>(cell.x), static_cast<float>(cell.y)))));
  // The count includes medals still flying, so the place is only computed once.
  ++cell.count;
  play_game_sound("medal_start_fly");
}

void GameDesktop::Impl_::on_medal_arrived(int medal, int grade) {
  MedalRow::Cell& cell = medal_row.cell(medal, grade);
  // The first arrival creates the static renderer, which the cell and the desktop's list share;
  // later arrivals only add one to it.
  if (cell.renderer) {
    cell.renderer->add_one();
  } else {
    cell.renderer.reset(
        new MedalStaticRenderer(desktop, medal, grade, math::Point2<int>(cell.x, cell.y)));
    desktop->add_renderer(cell.renderer);
  }
  play_game_sound("medal_arrive");
}

// --- GameDesktop -------------------------------------------------------------

GameDesktop::GameDesktop(app::Control* parent, ScreenSystem* screen_system,
                         ControllerCell* controller_cell)
    : app::Control(parent, ""), impl_(nullptr) {
  // The desktop covers the play screen; without the skin's size every
  // drawing would be clipped away.
  const app::Skin::Pair size = app::Skin::instance()->dimensions("menu/game");
  // This is only a warning: the size is set even when it is empty.
  if (size.first <= 0 || size.second <= 0)
    desktop_log().entry() << "The skin gives \"menu/game\" no dimensions; the play field is empty";
  set_size(app::Size{size.first, size.second});
  // The Impl_ is made after the size is set; it builds the interface for this desktop.
  impl_ = new Impl_(this, screen_system, controller_cell);
}

// Deleting the Impl_ may save the running game.
GameDesktop::~GameDesktop() { delete impl_; }

void GameDesktop::on_object_created(boost::weak_ptr<logic::Obj> obj) {
  impl_->create_renderer(obj);
}

void GameDesktop::on_object_changed(logic::Obj* obj) { impl_->recreate_renderer(obj); }

void GameDesktop::on_object_ignored(boost::weak_ptr<logic::Obj>) {}

math::Point2<float> GameDesktop::mouse_position() const {
  const math::Point2<int> p = cursor_position();
  return math::Point2<float>(static_cast<float>(p.x), static_cast<float>(p.y));
}

ScreenSystem* GameDesktop::screen_system() const { return impl_->screen_system; }

// This reads the cell again on every call, whereas Impl_ kept the session it found at
// construction.
core::Session* GameDesktop::session() const { return session_of(impl_->controller_cell); }

float GameDesktop::game_time() const { return impl_->game.time(); }

math::Point2<int> GameDesktop::cursor_position() const {
  // Without a screen system the cursor is reported at the origin.
  return impl_->screen_system != nullptr ? impl_->screen_system->cursor_position()
                                         : math::Point2<int>();
}

void GameDesktop::set_background(const std::shared_ptr<Kit::Image>& image) {
  // A new background replaces the old one.
  impl_->background.reset(new ImageRenderer(this, image, 0, math::Point2<int>(14, 10)));
}

boost::shared_ptr<BasicRenderer>& GameDesktop::background() { return impl_->background; }

void GameDesktop::add_renderer(const boost::shared_ptr<BasicRenderer>& renderer) {
  // Each call appends, so a renderer added twice is held twice.
  impl_->renderers.push_back(renderer);
}

void GameDesktop::add_portals(const std::vector<boost::shared_ptr<PortalRenderManager>>& portals) {
  // The portal list is replaced, and both renderers of each portal are then added to the renderer
  // list.
  impl_->portals = portals;
  for (const auto& portal : impl_->portals) {
    add_renderer(portal->first());
    add_renderer(portal->second());
  }
}

} // namespace vorsk::zv::gui
