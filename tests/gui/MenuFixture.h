#pragma once
// The real game in this process, started in a run folder of its own on the
// generated data, its controller started, a player "Ann" logged in. Events
// reach the screens as window messages; slide bars, being framework
// widgets, take the widget manager's mouse calls.
#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>

#include "GameHarness.h"
#include "InProcessGame.h"
#include "gui/GameApp.h"
#include "vorsk/app/TestApp.h"

namespace vorsk::app {
class Control;
} // namespace vorsk::app

namespace vorsk::screens {
class Screen;
} // namespace vorsk::screens

namespace vorsk::zv::core {
class CampaignPlayer;
class Profile;
class Session;
} // namespace vorsk::zv::core

namespace vorsk::zv::gui {
class ScreenSystem;
class SessionControllerBase;
} // namespace vorsk::zv::gui

namespace gui_test {

namespace zv = vorsk::zv;

// Screen-mode switches are recorded, not made.
class MenuTestApp : public testsupport::InProcessGameApp {
public:
  void SwitchScreenMode(bool windowed, bool is3d, bool force) override {
    switches.push_back({windowed, is3d, force});
  }
  struct Switch {
    bool windowed, is3d, force;
  };
  std::vector<Switch> switches;
};

class MenuFixture : public ::testing::Test {
protected:
  // skin_edit, when given, rewrites the generated skin's text first.
  explicit MenuFixture(std::string (*skin_edit)(std::string) = nullptr);
  ~MenuFixture() override;

  // One fixed step of the screen system.
  void step(int n = 1);
  template <class S>
  S* top() const {
    return dynamic_cast<S*>(top_screen());
  }
  vorsk::screens::Screen* top_screen() const;
  zv::core::CampaignPlayer& player() const;

  // Window messages: the cursor moved there, the left button pressed and
  // released; a key pressed and released.
  void click_at(int x, int y);
  void click(const vorsk::app::Control& control);
  void key(unsigned code);

  testsupport::GameHarness game;
  std::string previous;
  std::unique_ptr<MenuTestApp> app;
  zv::gui::ScreenSystem* system = nullptr;
  zv::gui::SessionControllerBase* controller = nullptr;
  zv::core::Session* session = nullptr;
  boost::shared_ptr<zv::core::Profile> ann;
};

// The text with its first occurrence of what replaced.
std::string edit_once(std::string text, const std::string& what, const std::string& with);

} // namespace gui_test
