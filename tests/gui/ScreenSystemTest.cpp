/*
 * Tests the screen system that sits between the application and a session controller. The fixture
 * builds a fresh application, an empty skin and a screen system for each test, and tears them down
 * in the reverse order. The tests cover several behaviours: the frame time comes from the
 * application's step; one controller is made per class and started on the first update; activity
 * follows window focus; and the cursor comes from the real pointer or from a demo's recorded one.
 * The rest cover how a controller's slots delete their screens on replacement, on clearing and on
 * destruction.
 */
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DesktopFixture.h"
#include "gui/ScreenSystem.h"
#include "gui/SessionControllerBase.h"
#include "gui/SingleSessionController.h"
#include "platform/headless/window_control.h"
#include "support/TempDir.h"
#include "support/WindowPump.h"
#include "vorsk/app/App.h"
#include "vorsk/app/App_Impl_.h"
#include "vorsk/app/gui/BasicScreen.h"
#include "vorsk/app/TestApp.h"
#include "vorsk/app/gui/Skin.h"

namespace vorsk::zv::gui {
namespace {

using gui_test::TestController;

class TestApp : public app::App {
public:
  // The process id gives each concurrently running test process its own application name.
  TestApp() { set_application_name("test_gui_screens_" + std::to_string(::getpid())); }
  bool is_finished() override { return false; }
  // Returns null because the fixture constructs its own ScreenSystem directly rather than through
  // the application.
  app::ScreenSystem* create_screen_system() override { return nullptr; }
};

// Writes its name into the log when it is deleted, and what its slot held then.
class LoggedScreen : public app::BasicScreen {
public:
  LoggedScreen(ScreenSystem* system, std::string name, std::vector<std::string>* log,
               SessionControllerBase* controller = nullptr, int slot = 0)
      : BasicScreen(system, ""),
        name_(std::move(name)),
        log_(log),
        controller_(controller),
        slot_(slot) {}
  // The slot is read while the screen is being deleted. "replaced" means the controller already
  // stored another screen there before deleting this one, which is what the replacement test
  // expects.
  ~LoggedScreen() override {
    std::string entry = name_;
    if (controller_ != nullptr)
      entry += controller_->screen(slot_) == this ? " (still in its slot)" : " (replaced)";
    log_->push_back(entry);
  }

private:
  std::string name_;
  std::vector<std::string>* log_;
  SessionControllerBase* controller_;
  int slot_;
};

class ScreenSystemTest : public ::testing::Test {
protected:
  // Empty attribute and text files, plus a manifest path in the temporary folder, give a skin with
  // nothing to load. A step of 33 ms is the frame time the first test checks.
  ScreenSystemTest() : app(new TestApp) {
    app::Skin::set_attributes_file("");
    app::Skin::set_text_file("");
    app::Skin::set_resources_manifest_path(dir.file("none.xml"));
    app::Skin::create(app->resource_manager());
    app->impl()->step_length = 33;
    system = std::make_unique<ScreenSystem>(app->mWidgetManager, app->resource_manager(), nullptr,
                                            app.get());
  }
  // The application writes its configuration file when it ends: it goes again.
  ~ScreenSystemTest() override {
    // The system goes before the skin it draws with. The configuration path is read while the
    // application still exists, because the file is written when the application ends and is
    // removed only afterwards.
    system.reset();
    app::Skin::destroy_instance();
    const std::string config = app->impl()->config_file_path();
    app.reset();
    testsupport::remove_test_config(config);
  }

  // get_controller hands out the single instance for the class; installing it is separate. The
  // static_cast holds because the instance was made as a TestController.
  TestController& install() {
    boost::shared_ptr<SessionControllerBase> c = system->get_controller<TestController>();
    system->set_controller(c);
    return static_cast<TestController&>(*c);
  }

  testsupport::TempDir dir;
  std::unique_ptr<TestApp> app;
  std::unique_ptr<ScreenSystem> system;
};

TEST_F(ScreenSystemTest, TheFrameTimeIsTheApplicationsStep) {
  EXPECT_EQ(system->frame_time(), 33u);
  EXPECT_EQ(system->frame_time(), app->step_ms());
}

TEST_F(ScreenSystemTest, AControllerIsMadeOncePerClassStartedOnceThenTicked) {
  EXPECT_EQ(system->get_controller<TestController>(), system->get_controller<TestController>());
  EXPECT_TRUE(dynamic_cast<SingleSessionController*>(system->controller().get()))
      << "the single-session controller by itself";
  // Installing a controller does not start it: only the first update starts it and ticks it once
  // (starts 1, updates 1), and each later update only ticks.
  EXPECT_FALSE(system->is_started());
  TestController& c = install();
  EXPECT_FALSE(system->is_started());
  EXPECT_EQ(c.starts, 0);
  system->update();
  EXPECT_TRUE(system->is_started());
  EXPECT_EQ(c.starts, 1);
  EXPECT_EQ(c.updates, 1);
  system->update();
  system->update();
  EXPECT_EQ(c.starts, 1);
  EXPECT_EQ(c.updates, 3);
  EXPECT_EQ(system->controller_cell()->get(), &c);
}

TEST_F(ScreenSystemTest, ActiveFollowsTheFocus) {
  EXPECT_TRUE(system->is_active());
  system->set_focus_lost(true);
  EXPECT_FALSE(system->is_active());
  system->set_focus_lost(false);
  EXPECT_TRUE(system->is_active());
}

TEST_F(ScreenSystemTest, TheCursorIsThePointersLastPosition) {
  platform::headless::move_pointer(123, 45);
  testsupport::PumpMessages();
  EXPECT_EQ(system->cursor_position(), (math::Point2<int>(123, 45)));
}

// The recorded demo pointer wins while either recording or playing, and the loop tries each flag
// alone.
TEST_F(ScreenSystemTest, WhileADemoRecordsOrPlaysTheCursorIsItsRecordedPointer) {
  platform::headless::move_pointer(123, 45);
  testsupport::PumpMessages();
  app->mDemoMouseX = 70;
  app->mDemoMouseY = 81;
  for (bool playing : {false, true}) {
    app->mRecordingDemo = !playing;
    app->mPlayingDemo = playing;
    EXPECT_EQ(system->cursor_position(), (math::Point2<int>(70, 81))) << playing;
  }
  // The last loop pass cleared recording, so with playing off too the real pointer position
  // returns.
  app->mPlayingDemo = false;
  EXPECT_EQ(system->cursor_position(), (math::Point2<int>(123, 45)));
}

TEST_F(ScreenSystemTest, ReplacingAScreenStoresTheNewOneThenDeletesTheOld) {
  TestController& c = install();
  std::vector<std::string> log;
  auto* first = new LoggedScreen(system.get(), "first", &log, &c, 5);
  c.replace_screen(5, first);
  system->push_screen(first);
  system->update();
  ASSERT_EQ(system->top_screen(), first);
  // Before any replacement the top screen is plain and no pop waits.
  EXPECT_FALSE(system->has_pending_pop());
  auto* second = new LoggedScreen(system.get(), "second", &log, &c, 5);
  c.replace_screen(5, second);
  EXPECT_EQ(log, std::vector<std::string>{"first (replaced)"});
  EXPECT_EQ(c.screen(5), second);
  EXPECT_TRUE(system->has_pending_pop()) << "the deleted active top is popped";
  // Emptying the slot deletes the second screen, so no screen is left owned by slot 5 when the
  // fixture ends.
  c.replace_screen(5, nullptr);
}

TEST_F(ScreenSystemTest, DestructionDeletesTheGameScreenFirstThenTheSlotsFromTheLast) {
  std::vector<std::string> log;
  {
    TestController& c = install();
    // Screens go in as 3, 0, 22 with no controller pointer, so the log holds bare names. The
    // expected order puts slot 0 first and then the rest from the highest index down, whatever the
    // insertion order.
    c.replace_screen(3, new LoggedScreen(system.get(), "slot 3", &log));
    c.replace_screen(0, new LoggedScreen(system.get(), "game", &log));
    c.replace_screen(22, new LoggedScreen(system.get(), "slot 22", &log));
  }
  // The controller belongs to the system, so resetting the system destroys the controller and with
  // it every slot's screen.
  system.reset();
  EXPECT_EQ(log, (std::vector<std::string>{"game", "slot 22", "slot 3"}));
}

TEST_F(ScreenSystemTest, ClearingTheGameScreenEmptiesItsSlot) {
  TestController& c = install();
  std::vector<std::string> log;
  c.replace_screen(0, new LoggedScreen(system.get(), "game", &log));
  c.clear_game_screen();
  EXPECT_EQ(log, std::vector<std::string>{"game"});
  EXPECT_EQ(c.screen(0), nullptr);
  // A controller with an empty game slot still ticks, and this long tick counts as a single
  // update.
  c.tick(33000);
  EXPECT_EQ(c.updates, 1);
}

} // namespace
} // namespace vorsk::zv::gui
