/*
 * Builds the four modal dialogs shown over a running game. Each constructor reads its skin section
 * and creates its controls under its own control, and each click, key or Escape is forwarded to a
 * callback that the game screen stores with a setter. Every answer goes through answer(), which
 * calls a copy of the stored callback, so the receiver may replace or destroy the dialog. The
 * break, lost-life and mission-failed dialogs give no answer while they are leaving. The pause
 * dialog records a key press and acts on it in its next update, where it pops itself before
 * calling back.
 */
#include "gui/GameDialogs.h"

#include "gui/DummyAnyKeyScreenControl.h"
#include "gui/ScreenSystem.h"
#include "vorsk/app/gui/BasicButton.h"

namespace vorsk::zv::gui {

namespace {

// Creates a push button from the skin entry at path under parent, sets its click handler and hands
// ownership to the caller, which keeps it in a unique_ptr member.
std::unique_ptr<app::ImageTextPushButton> button(app::Control* parent, const std::string& path,
                                                 std::function<void()> on_click) {
  auto b = std::make_unique<app::ImageTextPushButton>(parent, path);
  b->set_on_click(std::move(on_click));
  return b;
}

// A copy: the callback may replace the dialog, and with it the stored one.
template <class Callback, class... Args>
void answer(const Callback& stored, Args... args) {
  const Callback callback = stored;
  // An empty callback means nobody is listening, and the answer is dropped.
  if (callback) callback(args...);
}

} // namespace

// ---- game break

GameBreakScreen* GameBreakScreen::create(ScreenSystem* screen_system) {
  return new GameBreakScreen(screen_system);
}

GameBreakScreen::GameBreakScreen(ScreenSystem* screen_system)
    : ModalScreenWithText(screen_system, "menu/game-break") {
  const std::string& s = dialog_section();
  continue_ = button(control(), s + "/continue", [this] { on_button(continue_button); });
  options_ = button(control(), s + "/options", [this] { on_button(options_button); });
  exit_ = button(control(), s + "/exit", [this] { on_button(exit_button); });
}

GameBreakScreen::~GameBreakScreen() = default;

void GameBreakScreen::set_result_callback(ResultCallback callback) {
  result_ = std::move(callback);
}

void GameBreakScreen::on_button(ButtonId id) {
  // A click that arrives while the dialog is already leaving gives no answer.
  if (!is_leaving(*this)) answer(result_, id);
}

// Escape answers as the continue button does, and the game screen resumes the game on that answer.
void GameBreakScreen::on_escape() { on_button(continue_button); }

// ---- pause

GamePauseScreen* GamePauseScreen::create(ScreenSystem* screen_system) {
  return new GamePauseScreen(screen_system);
}

GamePauseScreen::GamePauseScreen(ScreenSystem* screen_system)
    : ModalScreenWithText(screen_system, "menu/game-pause") {
  any_key_ = std::make_unique<DummyAnyKeyScreenControl>(control());
  // The any-key control covers the whole dialog, so a click anywhere on it counts.
  any_key_->set_position({0, 0});
  any_key_->set_size(size());
  any_key_->set_on_trigger([this] { on_any_key(); });
}

GamePauseScreen::~GamePauseScreen() = default;

void GamePauseScreen::set_resume_callback(std::function<void()> callback) {
  resume_ = std::move(callback);
}

void GamePauseScreen::on_any_key() {
  const screens::ScreenSystem* system = app_screen_system();
  // Keys that reach the dialog while another screen lies over it are ignored. A key only records
  // the request here, and update() carries it out.
  if (system != nullptr && system->top_screen() == this) resume_requested_ = true;
}

void GamePauseScreen::update() {
  // Once: the pop only runs at the start of the next step.
  if (!resume_requested_ || resumed_) return;
  resumed_ = true;
  close_top();
  // The callback runs after close_top(). The game screen's receiver resumes the desktop.
  answer(resume_);
}

// ---- lost life

LoseLifeScreen* LoseLifeScreen::create(ScreenSystem* screen_system) {
  return new LoseLifeScreen(screen_system);
}

LoseLifeScreen::LoseLifeScreen(ScreenSystem* screen_system)
    : ModalScreenWithText(screen_system, "menu/lose-life") {
  // The continue button goes through on_escape, so a click, Escape and Enter all end in on_close
  // and its leaving check.
  continue_ = button(control(), dialog_section() + "/continue", [this] { on_escape(); });
}

LoseLifeScreen::~LoseLifeScreen() = default;

void LoseLifeScreen::set_close_callback(std::function<void()> callback) {
  close_ = std::move(callback);
}

void LoseLifeScreen::on_close() {
  if (!is_leaving(*this)) answer(close_);
}
void LoseLifeScreen::on_escape() { on_close(); }
void LoseLifeScreen::on_enter() { on_close(); }

// ---- mission failed

MissionFailedScreen* MissionFailedScreen::create(ScreenSystem* screen_system) {
  return new MissionFailedScreen(screen_system);
}

MissionFailedScreen::MissionFailedScreen(ScreenSystem* screen_system)
    : ModalScreenWithText(screen_system, "menu/mission-failed") {
  const std::string& s = dialog_section();
  restart_ = button(control(), s + "/restart", [this] { on_button(restart_button); });
  quit_ = button(control(), s + "/quit", [this] { on_button(quit_button); });
}

MissionFailedScreen::~MissionFailedScreen() = default;

void MissionFailedScreen::set_result_callback(ResultCallback callback) {
  result_ = std::move(callback);
}

void MissionFailedScreen::on_button(ButtonId id) {
  if (!is_leaving(*this)) answer(result_, id);
}

} // namespace vorsk::zv::gui
