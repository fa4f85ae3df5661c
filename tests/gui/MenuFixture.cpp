/*
 * Runs the real game in this process for the GUI tests. The constructor saves the working
 * directory and, when asked, rewrites the generated skin before anything loads it. It then moves
 * into the harness folder, builds and initialises the app, runs one update so the controller
 * exists, and logs in a new profile "Ann". Input reaches the screens as window messages passed to
 * the screen system's translate_message, and step() advances the system one update at a time. The
 * destructor undoes this in reverse order: it destroys the app, removes its config file, then
 * restores the directory.
 */
#include "MenuFixture.h"

#include "Core/CampaignPlayer.h"
#include "Core/Profile.h"
#include "Core/Profiles.h"
#include "Core/Session.h"
#include "gui/ScreenSystem.h"
#include "gui/SessionControllerBase.h"
#include "platform/messages.h"
#include "platform/process.h"
#include "vorsk/app/ScreenSystem_Impl_.h"
#include "vorsk/app/gui/Control.h"

namespace gui_test {

namespace {

// Packs x into the low 16 bits and y into the high 16, as window messages expect; (300, 200) gives
// 0x00C8012C. A negative x is masked to 16 bits, so -1 becomes 0xFFFF.
std::int32_t lparam_of(int x, int y) {
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(y & 0xFFFF) << 16) |
                                   static_cast<std::uint32_t>(x & 0xFFFF));
}

} // namespace

// A missing `what` records a non-fatal failure and returns the text unchanged, so the test goes on
// with the unedited file.
std::string edit_once(std::string text, const std::string& what, const std::string& with) {
  const std::size_t at = text.find(what);
  EXPECT_NE(at, std::string::npos) << what;
  if (at != std::string::npos) text.replace(at, what.size(), with);
  return text;
}

MenuFixture::MenuFixture(std::string (*skin_edit)(std::string))
    : previous(platform::process::current_directory()) {
  // The skin is replaced before the app exists, so Init reads the edited file.
  if (skin_edit != nullptr)
    game.replace_data_file("skin.xml",
                           skin_edit(testsupport::GameHarness::generated_data_file("skin.xml")));
  platform::process::set_current_directory(game.folder());
  app = std::make_unique<MenuTestApp>();
  app->Init();
  system = app->game_screen_system();
  system->update(); // the controller starts
  // The controller, session and system pointers point into the app and stay valid only until the
  // destructor resets it.
  controller = system->controller().get();
  session = controller->session();
  ann.reset(new zv::core::Profile("Ann"));
  app->profiles().add(ann);
  session->login(ann);
}

MenuFixture::~MenuFixture() {
  // The config path comes from the app, so it is read before the app is destroyed; with no app
  // nothing is removed.
  const std::string config = app ? app->impl()->config_file_path() : std::string();
  app.reset();
  if (!config.empty()) testsupport::remove_test_config(config);
  // The directory is restored last, once nothing of the app is left to use the run folder.
  platform::process::set_current_directory(previous);
}

void MenuFixture::step(int n) {
  for (int i = 0; i < n; ++i) system->update();
}

vorsk::screens::Screen* MenuFixture::top_screen() const { return system->top_screen(); }

zv::core::CampaignPlayer& MenuFixture::player() const { return *ann->campaign_player(); }

void MenuFixture::click_at(int x, int y) {
  namespace win = platform::window;
  vorsk::app::ScreenSystem::Impl* impl = system->impl();
  // The move comes first so the cursor is already over the point when the press arrives. The press
  // carries 1 in wparam; the move and the release carry 0.
  impl->translate_message(win::wm_mousemove, 0, lparam_of(x, y));
  impl->translate_message(win::wm_lbuttondown, 1, lparam_of(x, y));
  impl->translate_message(win::wm_lbuttonup, 0, lparam_of(x, y));
}

void MenuFixture::click(const vorsk::app::Control& control) {
  const vorsk::app::Point at = control.absolute_position();
  const vorsk::app::Size size = control.size();
  // Clicks the centre by integer division: a control at (10, 20) of size 31 × 11 is clicked at
  // (25, 25).
  click_at(at.x + size.width / 2, at.y + size.height / 2);
}

void MenuFixture::key(unsigned code) {
  namespace win = platform::window;
  vorsk::app::ScreenSystem::Impl* impl = system->impl();
  impl->translate_message(win::wm_keydown, code, 0);
  // Bits 30 and 31 of a key-up's lparam mark the key as previously down and now released.
  impl->translate_message(win::wm_keyup, code, static_cast<std::int32_t>(3u << 30));
}

} // namespace gui_test
