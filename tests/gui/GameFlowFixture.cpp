/*
 * Builds the play-flow fixture. It adds the options and best-results entries to the skin the base
 * fixture wrote, reloads the skin at 800x600, and creates a screen system around the fixture's
 * resources, profiles and a step-only application. It installs the system's own TestController
 * bound to the session, then stacks a menu and a map screen. Tests then drive the stack with
 * window messages sent straight to the system's translate_message, and step() runs queued pushes
 * and pops. Teardown releases the system, the screens and finally the application, whose config
 * file is removed afterwards.
 */
#include "GameFlowFixture.h"

#include <unistd.h>

#include <filesystem>
#include <string>

#include "DialogSkinFixture.h"
#include "platform/headless/window_control.h"
#include "platform/messages.h"
#include "framework/app/AppBase.h"
#include "vorsk/app/App_Impl_.h"
#include "vorsk/app/ResourceManager.h"
#include "vorsk/app/ScreenSystem_Impl_.h"
#include "vorsk/app/TestApp.h"
#include "vorsk/app/gui/Skin.h"

namespace gui_test {

namespace {

namespace win = platform::window;

// Never started: it only answers the step length.
class StepApp : public vorsk::app::App {
public:
  StepApp() {
    // The process id in the name keeps parallel test processes from sharing one configuration
    // file.
    set_application_name("test_gui_flow_" + std::to_string(::getpid()));
    // The only thing this application provides is a fixed step length.
    impl()->step_length = 32;
  }
  bool is_finished() override { return false; }
  // Never started, so it needs no screen system of its own; the fixture creates one separately.
  vorsk::app::ScreenSystem* create_screen_system() override { return nullptr; }
};

std::int32_t at(int x, int y) {
  // Same lParam packing as window mouse messages: x in the low 16 bits and y in the high 16.
  return static_cast<std::int32_t>(std::uint32_t(std::uint16_t(y)) << 16 | std::uint16_t(x));
}

} // namespace

void write_menu_skin(const testsupport::TempDir& dir) {
  const auto insert = [&dir](const std::string& file, const std::string& mark,
                             const std::string& text) {
    std::string content = dir.read(file);
    // rfind places the text before the last occurrence of the closing tag. If the tag is missing,
    // rfind returns npos and insert throws std::out_of_range.
    content.insert(content.rfind(mark), text);
    dir.write(file, content);
  };
  const auto button = [](const std::string& name, int x) {
    // Each button takes its text path from its own name and sits at y 240 inside its dialog, which
    // is the row that click_button in the dialog tests aims at.
    return "<" + name + " type=\"large\" text_path=\"" + name + "\" position=\"" +
           std::to_string(x) + " 240\"/>";
  };
  insert("Skin.xml", "</menu>",
         "<options position=\"0 0\" dimensions=\"400 300\">" + button("ok", 10) +
             button("cancel", 140) + button("credits", 270) +
             "<music position=\"20 40\" dimensions=\"200 10\"/>"
             "<sound position=\"20 60\" dimensions=\"200 10\"/>"
             "<full-screen position=\"20 80\" dimensions=\"10 10\"/>"
             "<acceleration position=\"20 100\" dimensions=\"10 10\"/>"
             "<custom-cursors position=\"20 120\" dimensions=\"10 10\"/></options>\n"
             "<best-results position=\"0 0\" dimensions=\"800 600\">" +
             button("cancel", 10) + button("clear", 140) +
             "<name position=\"100 100\" color=\"255 255 255\"/>"
             "<score position=\"500 100\" color=\"255 255 255\"/></best-results>\n");
  // The images and fonts that the new skin entries refer to, pointing at files already in the test
  // directory.
  insert("resources.xml", "</Resources>",
         "<Image id=\"menu/options/music/thumb\" path=\"frame.png\"/>\n"
         "<Image id=\"menu/options/sound/thumb\" path=\"frame.png\"/>\n"
         "<Font id=\"menu/best-results/name/font\" path=\"letters.txt\"/>\n"
         "<Font id=\"menu/best-results/score/font\" path=\"letters.txt\"/>\n");
}

GameFlowFixture::GameFlowFixture() {
  use_play_sub_levels();
  // The base fixture's desktop is dropped before the skin it was built on is destroyed and
  // rebuilt.
  desktop.reset();
  write_dialog_skin(dir);
  write_menu_skin(dir);
  vorsk::app::Skin::destroy_instance();
  // The screen size is set before loading, so the new skin loads at 800x600.
  vorsk::app::Skin::set_screen_size(800, 600);
  resources = std::make_unique<vorsk::app::ResourceManager>(&app);
  vorsk::app::Skin::create_and_load(resources.get(), "Common");
  clock = std::make_unique<StepApp>();
  // Images are still the play-field world's, not the clock's.
  Kit::gApplication = &app;
  system = std::make_unique<gui::ScreenSystem>(app.mWidgetManager, resources.get(),
                                               profiles.get(), clock.get());
  boost::shared_ptr<gui::SessionControllerBase> c = system->get_controller<TestController>();
  // The session is attached before the controller is installed on the system.
  c->set_session(session.get());
  system->set_controller(c);
  // This is the same TestController that get_controller created just above.
  controller = static_cast<TestController*>(c.get());
  menu = std::make_unique<vorsk::app::BasicScreen>(system.get(), "");
  map = std::make_unique<vorsk::app::BasicScreen>(system.get(), "");
  system->push_screen(menu.get());
  // The map is pushed last, so it is on top until start_play pushes the game over it.
  system->push_screen(map.get());
  // The headless pointer starts in the middle of the 800x600 window.
  platform::headless::move_pointer(400, 300);
}

GameFlowFixture::~GameFlowFixture() {
  // The play screen autosaves while the session still lives.
  system.reset();
  // The screens go after the system, because its stack still refers to them.
  menu.reset();
  map.reset();
  // The application writes its configuration file when it ends: that goes again.
  const std::string config = clock->impl()->config_file_path();
  clock.reset();
  testsupport::remove_test_config(config);
}

void GameFlowFixture::start_play() {
  game = controller->show_game_screen();
  system->push_screen(game);
  // This step applies the queued push and starts the play screen's game.
  step();
}

void GameFlowFixture::step(int count) {
  for (int i = 0; i < count; ++i) system->update();
}

void GameFlowFixture::message(std::uint32_t msg, std::uint32_t wparam, std::int32_t lparam) {
  // Messages skip the window and go straight to the system's translation, as the application would
  // forward them.
  system->impl()->translate_message(msg, wparam, lparam);
}

void GameFlowFixture::key(std::uint32_t code) {
  message(win::wm_keydown, code);
  // Bits 30 and 31 are the previous-state and transition flags that a key-up message carries, so
  // 3u << 30 is 0xC0000000.
  message(win::wm_keyup, code, static_cast<std::int32_t>(3u << 30));
}

void GameFlowFixture::move(int x, int y) {
  // The headless pointer moves too, so code that polls the pointer agrees with the message.
  platform::headless::move_pointer(x, y);
  message(win::wm_mousemove, 0, at(x, y));
}

void GameFlowFixture::click(int x, int y) {
  move(x, y);
  // wParam 1 marks the left button as down during the press and 0 after the release; the right
  // click uses 2 the same way.
  message(win::wm_lbuttondown, 1, at(x, y));
  message(win::wm_lbuttonup, 0, at(x, y));
}

void GameFlowFixture::right_click() {
  message(win::wm_rbuttondown, 2);
  message(win::wm_rbuttonup, 0);
}

} // namespace gui_test
