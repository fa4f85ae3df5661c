#pragma once
// The game-wide table of best scores, ten lines at most; an empty table is
// filled from the skin's default players.
#include <memory>
#include <vector>

#include "gui/BasicScreen.h"

namespace vorsk::app {
class ImageTextPushButton;
class StringSpot;
} // namespace vorsk::app

namespace vorsk::zv::gui {

class ScreenSystem;

class BestResultsScreen : public BasicScreen {
public:
  static BestResultsScreen* create(ScreenSystem* system);
  explicit BestResultsScreen(ScreenSystem* system);
  ~BestResultsScreen() override;

  // Rebuilds the lines every time the screen comes back on top.
  void on_top() override;
  void on_escape() override { close_top(); }
  void draw(Kit::Graphics* g) override;

  // Asks the remove-results confirmation.
  void on_clear();
  void on_clear_confirmed();

  app::ImageTextPushButton& cancel_button() const { return *cancel_; }
  app::ImageTextPushButton& clear_button() const { return *clear_; }
  // Name and score of each line, in that order.
  const std::vector<std::shared_ptr<app::StringSpot>>& strings() const { return strings_; }

private:
  // Controls belong to their maker, not to their parent.
  std::unique_ptr<app::ImageTextPushButton> cancel_;
  std::unique_ptr<app::ImageTextPushButton> clear_;
  std::vector<std::shared_ptr<app::StringSpot>> strings_;
};

} // namespace vorsk::zv::gui
