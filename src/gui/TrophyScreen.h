#pragma once
// The trophy room: every medal grade of the logged-in player, then the three
// places of the best results table. The record is read once, when built.
#include <memory>
#include <vector>

#include "gui/BasicScreen.h"

namespace vorsk::app {
class ImageTextPushButton;
} // namespace vorsk::app

namespace vorsk::zv::gui {

class ScreenSystem;
class TrophyRoomMedalControl;

class TrophyScreen : public BasicScreen {
public:
  static TrophyScreen* create(ScreenSystem* system);
  explicit TrophyScreen(ScreenSystem* system);
  ~TrophyScreen() override;

  void on_escape() override { close_top(); }

  app::ImageTextPushButton& ok_button() const { return *ok_; }
  // 69 ordinary medal grades, then the three places.
  const std::vector<std::shared_ptr<TrophyRoomMedalControl>>& medals() const { return medals_; }

private:
  // Controls belong to their maker, not to their parent.
  std::unique_ptr<app::ImageTextPushButton> ok_;
  std::vector<std::shared_ptr<TrophyRoomMedalControl>> medals_;
};

} // namespace vorsk::zv::gui
