/*
 * Runs the opening sequence: a logo fader screen remembered through one static pointer, then a
 * loading screen whose bar grows with frame time. Both screens close the same way. An event only
 * sets a flag, and update() pops the screen and runs the caller's callback once it finds the
 * screen on top. The free functions let outside code replace or delete the logo screen while the
 * remembered pointer stays in step.
 */
#include "gui/LoadingScreen.h"

#include <memory>

#include "framework/graphics/DDImage.h"
#include "gui/ScreenSystem.h"
#include "vorsk/Log.h"
#include "vorsk/app/ConfigValue.h"
#include "vorsk/app/gui/BasicButton.h"
#include "vorsk/app/gui/BasicStatic.h"
#include "vorsk/app/gui/LogoFaderScreen.h"
#include "vorsk/app/gui/Skin.h"

namespace vorsk::zv::gui {

namespace {

// When true, the loading screen closes itself once the bar is full; otherwise it shows the
// continue button.
app::ConfigValueReadOnly<bool> close_auto("loading_screen/@close_auto", true);

LogChannel& logo_log() {
  static LogChannel channel("Zelvar.LogoScreen", 2);
  return channel;
}

class LogoScreen : public app::LogoFaderScreen {
public:
  static void show(ScreenSystem* system, std::function<void()> finished);
  static void destroy_current();
  static LogoScreen* current;

  LogoScreen(ScreenSystem* system, std::function<void()> finished)
      : app::LogoFaderScreen(system), finished_callback_(std::move(finished)) {
    // frame_time is in milliseconds and the fader takes seconds, so 20 ms becomes 0.02.
    set_time_per_update(float(system->frame_time() * 0.001));
    set_on_finished([this] { on_logos_finished(); });
    publisher_ = load("data//gui//logo//publisher");
    developer_ = load("data//gui//logo//developer");
  }
  ~LogoScreen() override {
    // The pointer is cleared only while it still names this screen, so deleting another screen
    // leaves current alone.
    if (current == this) current = nullptr;
  }

  void update() override {
    app::LogoFaderScreen::update();
    app::ScreenSystem* system = app_screen_system();
    // Popping waits until this screen is on top, and the flag is cleared first so the pop and the
    // callback happen once.
    if (finished_ && system != nullptr && system->top_screen() == this) {
      finished_ = false;
      system->pop_screen();
      if (finished_callback_) finished_callback_();
    }
  }

  void on_logos_finished() { finished_ = true; }

private:
  // A missing logo is left out rather than faded in as nothing.
  std::shared_ptr<Kit::DDImage> load(const std::string& file) {
    std::shared_ptr<Kit::DDImage> image = app::Skin::instance()->shared_image(file, true);
    if (image)
      add_logo(image.get());
    else
      logo_log().entry() << "Logo image not found: " << file;
    return image;
  }

  std::shared_ptr<Kit::DDImage> publisher_;
  std::shared_ptr<Kit::DDImage> developer_;
  std::function<void()> finished_callback_;
  bool finished_ = false;
};

LogoScreen* LogoScreen::current = nullptr;

void LogoScreen::show(ScreenSystem* system, std::function<void()> finished) {
  LogoScreen* screen = new LogoScreen(system, std::move(finished));
  // A screen shown before is replaced; a queued push naming it goes with it.
  delete current;
  current = screen;
  system->push_screen(screen);
}

void LogoScreen::destroy_current() {
  LogoScreen* screen = current;
  // current is cleared before the delete, so the destructor's check finds nothing to clear.
  current = nullptr;
  delete screen;
}

} // namespace

void show_logo_screen(ScreenSystem* system, std::function<void()> finished) {
  LogoScreen::show(system, std::move(finished));
}

void destroy_current_logo_screen() { LogoScreen::destroy_current(); }

app::BasicScreen* current_logo_screen() { return LogoScreen::current; }

LoadingScreen* LoadingScreen::create(ScreenSystem* system, const std::string& section, bool) {
  return new LoadingScreen(system, section);
}

LoadingScreen::LoadingScreen(ScreenSystem* system, const std::string& section)
    : BasicScreen(system, section), screen_system_(system) {
  bar_.reset(new app::StaticImage(control(), section + "/progress"));
  background_.reset(new app::StaticImage(control(), section + "/progress-background"));
  if (background_->image() != nullptr) background_->set_size(background_->image_size());
  continue_.reset(new app::ImagePushButton(control(), section + "/continue"));
  continue_->set_on_click([this] { on_continue(); });
  // Hidden until the bar is full and automatic closing is off.
  continue_->hide();
}

LoadingScreen::~LoadingScreen() = default;

void LoadingScreen::set_finished_callback(std::function<void()> callback) {
  finished_ = std::move(callback);
}

void LoadingScreen::on_top() {
  BasicScreen::on_top();
  screen_system_->hide_cursor(false);
  elapsed_ = 0;
}

void LoadingScreen::on_untop() { screen_system_->hide_cursor(true); }

void LoadingScreen::on_continue() { continue_requested_ = true; }

void LoadingScreen::update() {
  // A click or the automatic close only requests the exit; it is carried out here, and only while
  // this screen is on top.
  if (continue_requested_ && screen_system_->top_screen() == this) {
    continue_requested_ = false;
    screen_system_->pop_screen();
    if (finished_) finished_();
  }
  elapsed_ += static_cast<std::uint32_t>(screen_system_->frame_time());
  // Elapsed milliseconds times 0.002 reach 1 at 500 ms, so at 250 ms a 300-pixel bar shows 150
  // pixels.
  const double p = elapsed_ * 0.002;
  const app::Size full = bar_->image_size();
  if (p < 1) {
    bar_->set_size(app::Size{static_cast<std::int32_t>(full.width * p), full.height});
  } else if (p > 1 && !done_) {
    bar_->set_size(full);
    done_ = true;
    screen_system_->hide_cursor(true);
    if (close_auto.value())
      continue_requested_ = true;
    else
      continue_->set_visible(true);
  }
}

} // namespace vorsk::zv::gui
