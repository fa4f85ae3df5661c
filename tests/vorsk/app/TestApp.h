#pragma once
// An App started on the headless platform for tests: its window, display
// and a vorsk::app::ScreenSystem; the configuration file of its own name
// beside the test executable is removed again afterwards.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/headless/desktop_control.h"
#include "platform/headless/faults.h"
#include "platform/headless/registry_control.h"
#include "platform/headless/window_control.h"
#include "platform/process.h"
#include "platform/window.h"
#include "support/TempDir.h"
#include "vorsk/app/App.h"
#include "vorsk/app/App_Impl_.h"
#include "vorsk/app/ScreenSystem.h"

namespace testsupport {

// Counts its updates.
class CountingScreenSystem : public vorsk::app::ScreenSystem {
public:
  using vorsk::app::ScreenSystem::ScreenSystem;
  int updates = 0;
  std::function<void()> on_each_update;

protected:
  void on_update() override {
    ++updates;
    if (on_each_update) on_each_update();
  }
};

class TestApp : public vorsk::app::App {
public:
  explicit TestApp(const std::string& name) {
    set_application_name(name);
    mProdName = name;
    mWidth = 320;
    mHeight = 240;
    mCmdLineParsed = true;
    mAutoStartLoadingThread = false;
  }
  ~TestApp() override { screens.reset(); }

  bool ChangeDirHook(const std::string&) override { return true; }
  bool is_finished() override { return finish_after >= 0 && screens && screens->updates >= finish_after; }
  vorsk::app::ScreenSystem* create_screen_system() override {
    ++screen_systems_made;
    if (!make_screen_system) return nullptr;
    screens = std::make_unique<CountingScreenSystem>(mWidgetManager, resource_manager());
    return screens.get();
  }
  bool can_close() override { return allow_close; }
  void CloseRequested() override { ++close_requests; }

  std::unique_ptr<CountingScreenSystem> screens;
  bool make_screen_system = true;
  int screen_systems_made = 0;
  int finish_after = -1;
  bool allow_close = true;
  int close_requests = 0;
};

// The platform state a started App needs, set before it exists.
struct HeadlessDesktop {
  explicit HeadlessDesktop(const TempDir& dir) {
    platform::headless::reset_windows();
    platform::faults::clear();
    platform::headless::use_registry_file(dir.file("registry"));
    platform::headless::set_desktop_mode(platform::desktop::mode_xrgb8888(1024, 768, 60));
  }
  ~HeadlessDesktop() {
    platform::headless::reset_desktop_mode();
    platform::headless::use_registry_file("");
  }
};

// The configuration file an App of this process writes, named after the
// running test.
inline std::string test_app_name() {
  return std::string("VorskApp_") +
         ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// The folder of the test applications' configuration files, beside the
// test executable. Made where an unsaved configuration must not come to a
// box: a real window's box waits for its answer.
inline void make_test_config_folder() {
  std::error_code ec;
  std::filesystem::create_directories(
      std::filesystem::path(platform::process::executable_path()).parent_path() / "config", ec);
}

// The folder stays: test processes running at once share it, and one that
// took it away would fail another's save.
inline void remove_test_config(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

// lParam of a mouse message at (x, y).
inline platform::window::LParam at(int x, int y) {
  return platform::window::LParam(std::uint32_t(std::uint16_t(y)) << 16 | std::uint16_t(x));
}

} // namespace testsupport
