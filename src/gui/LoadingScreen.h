#pragma once
// The screens that open the program: the logos, then the loading bar, which
// fills in half a second and closes by itself or waits for "continue".
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "gui/BasicScreen.h"

namespace vorsk::app {
class ImagePushButton;
class StaticImage;
} // namespace vorsk::app

namespace vorsk::zv::gui {

class ScreenSystem;

// Creates the logo screen, remembers it and pushes it; the callback runs
// once the logos ended and the screen popped itself.
void show_logo_screen(ScreenSystem* system, std::function<void()> finished);
// Deletes the remembered logo screen, if any.
void destroy_current_logo_screen();
// The remembered logo screen (null when there is none).
app::BasicScreen* current_logo_screen();

class LoadingScreen : public BasicScreen {
public:
  // The flag is not used by the screen.
  static LoadingScreen* create(ScreenSystem* system, const std::string& section, bool flag);
  LoadingScreen(ScreenSystem* system, const std::string& section);
  ~LoadingScreen() override;

  void set_finished_callback(std::function<void()> callback);

  // Hides the cursor while the bar fills.
  void on_top() override;
  void on_untop() override;
  void update() override;
  void on_escape() override {}
  void on_enter() override {}

  void on_continue();

  const app::StaticImage& bar() const { return *bar_; }
  const app::ImagePushButton& continue_button() const { return *continue_; }
  bool done() const { return done_; }

private:
  ScreenSystem* screen_system_;
  std::function<void()> finished_;
  bool continue_requested_ = false;
  std::uint32_t elapsed_ = 0;
  // Controls belong to their maker, not to their parent.
  std::unique_ptr<app::StaticImage> bar_;
  std::unique_ptr<app::StaticImage> background_;
  std::unique_ptr<app::ImagePushButton> continue_;
  bool done_ = false;
};

} // namespace vorsk::zv::gui
