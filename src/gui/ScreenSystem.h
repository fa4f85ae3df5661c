#pragma once
// The game's screen stack: it keeps one controller per controller class,
// starts the current one at the first fixed step and ticks it at every
// step, and gives the screens the step length, the pointer position and
// whether the application has the focus.
#include <cstdint>
#include <typeinfo>

#include <boost/shared_ptr.hpp>

#include "vorsk/app/ScreenSystem.h"
#include "vorsk/math/Point2.h"

namespace vorsk::app {
class App;
} // namespace vorsk::app

namespace vorsk::zv::core {
class Profiles;
} // namespace vorsk::zv::core

namespace vorsk::zv::gui {

class SessionControllerBase;

class ScreenSystem : public app::ScreenSystem {
public:
  // Installs the single-session controller, started at the first update.
  ScreenSystem(Kit::WidgetManager* widget_manager, app::ResourceManager* resource_manager,
               core::Profiles* profiles, app::App* application);
  // Deletes the game screen first, then lets the controllers go (each
  // deleting its screens, then its session), then the stack.
  ~ScreenSystem() override;

  // The controller of class C, made with (this screen system, the profile
  // list) on the first request and the same one afterwards.
  template <class C>
  boost::shared_ptr<SessionControllerBase> get_controller();
  // Makes the controller current; it is started at the next update.
  void set_controller(const boost::shared_ptr<SessionControllerBase>& controller);
  const boost::shared_ptr<SessionControllerBase>& controller() const;
  // The cell holding the current controller, which the game desktop reads.
  boost::shared_ptr<SessionControllerBase>* controller_cell();

  // One fixed step in milliseconds.
  std::uint64_t frame_time() const;
  // Fixed steps run so far.
  std::uint64_t steps() const;
  // The pointer in the window's client coordinates.
  math::Point2<int> cursor_position() const;
  bool is_started() const;
  // False while the application has lost the focus.
  bool is_active() const;
  void set_focus_lost(bool lost);

protected:
  // Starts a pending controller, then ticks the current one.
  void on_update() override;
  // Each traced with the screen's class and the step number.
  void add_screen(screens::Screen* screen) override;
  void add_modal_screen(screens::Screen* screen) override;
  void remove_top_screen() override;

private:
  boost::shared_ptr<SessionControllerBase> find_controller(const char* class_name) const;
  void store_controller(const char* class_name,
                        const boost::shared_ptr<SessionControllerBase>& controller);
  core::Profiles* profiles() const;

  class Impl_;
  Impl_* impl_;
};

template <class C>
boost::shared_ptr<SessionControllerBase> ScreenSystem::get_controller() {
  const char* name = typeid(C).name();
  boost::shared_ptr<SessionControllerBase> c = find_controller(name);
  if (!c) {
    c.reset(new C(this, profiles()));
    store_controller(name, c);
  }
  return c;
}

} // namespace vorsk::zv::gui
