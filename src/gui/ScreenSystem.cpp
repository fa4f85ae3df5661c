/*
 * Wraps the application's screen stack with a controller registry and a start-then-tick cycle.
 * get_controller looks a class up by its type name and builds and stores one on the first request.
 * set_controller makes a controller current and marks it pending, and on_update counts the step,
 * starts a pending controller once, then ticks the current one. Pushes, modal pushes and pops are
 * traced with the screen's short class name and the step count. The step length and the pointer
 * come from the application, and a recording or playing demo supplies the pointer.
 */
#include "gui/ScreenSystem.h"

#include <map>
#include <string>

#include "framework/app/AppBase.h"
#include "gui/SessionControllerBase.h"
#include "gui/SingleSessionController.h"
#include "platform/cursor.h"
#include "platform/window.h"
#include "vorsk/Log.h"
#include "vorsk/TypeName.h"
#include "vorsk/screens/Screen.h"
#include "vorsk/app/App.h"

namespace vorsk::zv::gui {

class ScreenSystem::Impl_ {
public:
  ScreenSystem* owner;
  app::App* application;
  core::Profiles* profiles;
  // Keyed by the controller class's run-time name; one class exists.
  std::map<std::string, boost::shared_ptr<SessionControllerBase>> registry;
  boost::shared_ptr<SessionControllerBase> controller;
  // Set by set_controller and cleared by on_update just before start(), so each newly current
  // controller is started once.
  bool start_pending = false;
  // Becomes true at the first start and is never cleared here.
  bool started = false;
  // Written by set_focus_lost; is_active reports its negation.
  bool focus_lost = false;
  // Fixed steps run so far, for the trace.
  std::uint64_t steps = 0;
};

namespace {

LogChannel& trace() {
  // A function-local static: the channel is made on first use.
  static LogChannel channel("Zelvar.ScreenSystem", 0);
  return channel;
}

// The class's own name, without its namespaces.
std::string class_name(const screens::Screen* screen) {
  if (screen == nullptr) return "(none)";
  // Example: "vorsk::zv::gui::GameScreen" has its last "::" found by rfind, and the substr after
  // it gives "GameScreen"; a name without "::" is returned whole.
  const std::string& full = readable_name(typeid(*screen));
  const std::size_t colons = full.rfind("::");
  return colons == std::string::npos ? full : full.substr(colons + 2);
}

} // namespace

ScreenSystem::ScreenSystem(Kit::WidgetManager* widget_manager,
                           app::ResourceManager* resource_manager, core::Profiles* profiles,
                           app::App* application)
    : app::ScreenSystem(widget_manager, resource_manager),
      impl_(new Impl_{this, application, profiles, {}, {}, false, false, false}) {
  // Built through the registry, so a later get_controller for the same class returns this
  // instance; it starts at the first on_update, not here.
  set_controller(get_controller<SingleSessionController>());
}

ScreenSystem::~ScreenSystem() {
  // The game screen goes while its controller and session still exist; deleting impl_ then
  // releases the registry's references, and the base stack goes after this body.
  if (impl_->controller) impl_->controller->clear_game_screen();
  impl_->controller.reset();
  delete impl_;
}

boost::shared_ptr<SessionControllerBase> ScreenSystem::find_controller(
    const char* class_name) const {
  // A miss returns an empty pointer, which get_controller takes as the cue to build one.
  const auto found = impl_->registry.find(class_name);
  return found != impl_->registry.end() ? found->second
                                        : boost::shared_ptr<SessionControllerBase>();
}

void ScreenSystem::store_controller(const char* class_name,
                                    const boost::shared_ptr<SessionControllerBase>& controller) {
  // operator[] overwrites an entry already stored under the same name.
  impl_->registry[class_name] = controller;
}

core::Profiles* ScreenSystem::profiles() const { return impl_->profiles; }

void ScreenSystem::set_controller(const boost::shared_ptr<SessionControllerBase>& controller) {
  impl_->controller = controller;
  impl_->start_pending = true;
}

const boost::shared_ptr<SessionControllerBase>& ScreenSystem::controller() const {
  return impl_->controller;
}

boost::shared_ptr<SessionControllerBase>* ScreenSystem::controller_cell() {
  // A pointer to the member itself, so the holder sees every later set_controller without asking
  // again.
  return &impl_->controller;
}

std::uint64_t ScreenSystem::frame_time() const {
  // Zero when there is no application.
  return impl_->application != nullptr ? impl_->application->step_ms() : 0;
}

math::Point2<int> ScreenSystem::cursor_position() const {
  // While a demo records or plays, the pointer is the one it records: a
  // replay never reads the viewer's.
  const app::App* application = impl_->application;
  if (application != nullptr && (application->mRecordingDemo || application->mPlayingDemo))
    return math::Point2<int>(application->mDemoMouseX, application->mDemoMouseY);
  platform::window::Point p{};
  // If the platform cannot read the pointer, a default-built point is returned.
  if (!platform::cursor::cursor_pos(&p)) return math::Point2<int>();
  // Without a window handle the screen coordinates are returned unconverted.
  if (impl_->application != nullptr && impl_->application->mHWnd != nullptr)
    platform::window::screen_to_client(impl_->application->mHWnd, &p);
  return math::Point2<int>(p.x, p.y);
}

std::uint64_t ScreenSystem::steps() const { return impl_->steps; }

bool ScreenSystem::is_started() const { return impl_->started; }

bool ScreenSystem::is_active() const { return !impl_->focus_lost; }

void ScreenSystem::set_focus_lost(bool lost) { impl_->focus_lost = lost; }

void ScreenSystem::add_screen(screens::Screen* screen) {
  trace().entry() << "push " << class_name(screen) << " " << impl_->steps << std::endl;
  app::ScreenSystem::add_screen(screen);
}

void ScreenSystem::add_modal_screen(screens::Screen* screen) {
  trace().entry() << "modal " << class_name(screen) << " " << impl_->steps << std::endl;
  app::ScreenSystem::add_modal_screen(screen);
}

void ScreenSystem::remove_top_screen() {
  trace().entry() << "pop " << class_name(top_screen()) << " " << impl_->steps << std::endl;
  app::ScreenSystem::remove_top_screen();
}

void ScreenSystem::on_update() {
  ++impl_->steps;
  // Without a controller the step is still counted, but nothing starts or ticks.
  if (!impl_->controller) return;
  // The controller may replace itself while it starts or ticks.
  const boost::shared_ptr<SessionControllerBase> current = impl_->controller;
  // The flag is cleared before start(), so a start that calls set_controller leaves the new
  // controller pending for the next update, while the old one still gets this tick.
  if (impl_->start_pending) {
    impl_->start_pending = false;
    impl_->started = true;
    current->start();
  }
  // frame_time is in milliseconds, and ×1000 gives microseconds: a 10 ms step passes 10000.
  current->tick(frame_time() * 1000);
}

} // namespace vorsk::zv::gui
