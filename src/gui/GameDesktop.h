#pragma once
// The control that fills the play screen: it owns the running game of one
// sub-level and every renderer that shows it.
#include <memory>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "vorsk/app/gui/Control.h"
#include "vorsk/math/Point2.h"

namespace Kit {
class Image;
} // namespace Kit

namespace vorsk::zv::core {
class GameStage;
class Session;
} // namespace vorsk::zv::core

namespace vorsk::zv::logic {
class GameAction;
class Obj;
} // namespace vorsk::zv::logic

namespace vorsk::zv::gui {

class BasicRenderer;
class Interface;
class PortalRenderManager;
class ScreenSystem;
class SessionControllerBase;

// The screen system's cell holding the current controller.
using ControllerCell = boost::shared_ptr<SessionControllerBase>;

class GameDesktop : public app::Control {
public:
  // The session is taken from the controller in the cell now.
  GameDesktop(app::Control* parent, ScreenSystem* screen_system, ControllerCell* controller_cell);
  // Stops the rolling sound, saves a game still in progress (a failure is
  // logged) and stops the game.
  ~GameDesktop() override;

  // Every input event is offered to the desktop; it takes moves, the two
  // buttons and Escape while the game runs unpaused and nothing above it
  // took them.
  app::EventResult accepts(const app::events::Event& event) override;
  app::EventResult process(const app::events::Event& event) override;
  void draw(Kit::Graphics* g) override;

  // One fixed step.
  void update();
  // Builds the current sub-level, or restores the player's saved game.
  void start_game();
  void stop_game();
  // Pauses nest; resume_game undoes one pause_game.
  void pause_game();
  void resume_game();
  bool is_paused() const;
  // The shown stage, level and sub-level counted from 1.
  core::GameStage& stage();
  // Saves while a game runs whose mission is still running.
  void autosave();
  // False when there is no save or it could not be read; the file is kept.
  bool load_game();

  void set_escape_callback(const boost::function<void()>& callback);
  void set_pause_callback(const boost::function<void()>& callback);
  void set_mission_complete_callback(const boost::function<void()>& callback);
  void set_mission_failed_callback(const boost::function<void()>& callback);

  // The logic's announcements: a new object gets its properties and
  // renderers; a changed look rebuilds every renderer of the object; a
  // removed object is ignored (its renderers finish by themselves).
  void on_object_created(boost::weak_ptr<logic::Obj> obj);
  void on_object_changed(logic::Obj* obj);
  void on_object_ignored(boost::weak_ptr<logic::Obj> obj);
  void on_game_action(boost::shared_ptr<logic::GameAction> action);
  // The aim point for the logic: the pointer in client coordinates.
  math::Point2<float> mouse_position() const;

  ScreenSystem* screen_system() const;
  core::Session* session() const;
  // Seconds of the embedded game's time.
  float game_time() const;
  math::Point2<int> cursor_position() const;
  Interface& interface() const;

  // A still image at (14, 10) on layer 0, drawn before every renderer.
  void set_background(const std::shared_ptr<Kit::Image>& image);
  boost::shared_ptr<BasicRenderer>& background();
  void add_renderer(const boost::shared_ptr<BasicRenderer>& renderer);
  // Keeps the portals in their order (teleportations address them by
  // index) and adds both ends of each to the renderers.
  void add_portals(const std::vector<boost::shared_ptr<PortalRenderManager>>& portals);

  class Impl_;
  Impl_* impl() const { return impl_; }

private:
  Impl_* impl_;
};

} // namespace vorsk::zv::gui
