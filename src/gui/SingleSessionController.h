#pragma once
// The one controller kind: the logos, then the loading screen, then the
// main menu, over one single-player session.
#include <boost/noncopyable.hpp>

#include "gui/SessionControllerBase.h"

namespace vorsk::zv::gui {

class SingleSessionController : public SessionControllerBase, boost::noncopyable {
public:
  SingleSessionController(ScreenSystem* screen_system, core::Profiles* profiles);
  ~SingleSessionController() override;

  // Shows the logos.
  void start() override;
  void update() override {}

  // Shows the loading screen for "menu/loading" and pushes it.
  void show_loading_step();
  // Lets the logo screen go and pushes the main menu.
  void on_loading_done();

  class Impl_;
};

} // namespace vorsk::zv::gui
