#pragma once
// The credits: a page of the skin with one button.
#include <memory>

#include "gui/BasicScreen.h"

namespace vorsk::app {
class ImageTextPushButton;
} // namespace vorsk::app

namespace vorsk::zv::gui {

class ScreenSystem;

class CreditsScreen : public BasicScreen {
public:
  static CreditsScreen* create(ScreenSystem* system);
  explicit CreditsScreen(ScreenSystem* system);
  ~CreditsScreen() override;

  // Pops the top screen; "/ok" does the same.
  void on_escape() override;

  app::ImageTextPushButton& ok_button() const { return *ok_; }

private:
  // Controls belong to their maker, not to their parent.
  std::unique_ptr<app::ImageTextPushButton> ok_;
};

} // namespace vorsk::zv::gui
