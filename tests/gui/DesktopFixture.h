#pragma once
// A game desktop over the fixture skin: a profile list and a session in the
// test's folder, a test controller in the cell the desktop reads, and a small
// game started through the builder with the desktop's callbacks wired in as
// the play screen's creator wires them.
#include <memory>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Core/Profile.h"
#include "Core/Profiles.h"
#include "Core/Session.h"
#include "PlayFieldFixture.h"
#include "gui/BasicRenderer.h"
#include "gui/GameDesktop.h"
#include "gui/GameDesktop_Impl_.h"
#include "gui/SessionControllerBase.h"
#include "logic/GameBuilder.h"
#include "support/TempDir.h"

namespace gui_test {

namespace gui = vorsk::zv::gui;
namespace logic = vorsk::zv::logic;
namespace core = vorsk::zv::core;

// Counts its starts and updates.
class TestController : public gui::SessionControllerBase {
public:
  TestController(gui::ScreenSystem* screen_system, core::Profiles* profiles)
      : SessionControllerBase(screen_system, profiles) {}
  void start() override { ++starts; }
  void update() override { ++updates; }
  int starts = 0;
  int updates = 0;
};

class DesktopFixture : public PlayFieldFixture {
public:
  // The test game: an 800 × 600 field with one main way across y = 300
  // (balls on layer 7), a rim contour whose store holds `storage` balls a
  // side, and the platform on its rail at y = 560 (x 50 to 750).
  struct GameOptions {
    int storage = 0;
    int chain_size = 0; // the main way's first chain
  };

protected:
  DesktopFixture();
  ~DesktopFixture() override;

  // Starts the embedded game through the builder, the desktop's callbacks wired.
  void start_game(GameOptions options);
  void start_game() { start_game(GameOptions()); }
  // Announces an object to the desktop through the game's added callback.
  void announce(const boost::shared_ptr<logic::Obj>& obj);

  gui::GameDesktop::Impl_& impl() { return *desktop->impl(); }
  gui::RendererList& renderers() { return impl().renderers; }
  // The renderers whose object is obj.
  std::vector<boost::shared_ptr<gui::BasicRenderer>> renderers_of(const logic::Obj* obj);

  testsupport::ScopedCurrentDir cwd;
  std::unique_ptr<core::Profiles> profiles;
  std::unique_ptr<core::SingleSession> session;
  gui::ControllerCell cell;
  std::unique_ptr<gui::GameDesktop> desktop;
};

} // namespace gui_test
