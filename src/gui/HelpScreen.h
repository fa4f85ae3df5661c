#pragma once
// The help page, brought to life by looping spots and by emitters that keep
// short-lived rising spots around their point. Its box decides whether the
// help comes again before the next campaign game.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gui/BasicScreen.h"

namespace vorsk::app {
class AnimationSpot;
class ImageCheckButton;
class ImageTextPushButton;
} // namespace vorsk::app

namespace vorsk::zv::gui {

class MovableAnimationSpot;
class ScreenSystem;

class HelpScreen : public BasicModalScreen {
public:
  using Emitters = std::map<std::string, std::vector<std::shared_ptr<MovableAnimationSpot>>>;

  static HelpScreen* create(ScreenSystem* system);
  explicit HelpScreen(ScreenSystem* system);
  ~HelpScreen() override;

  // The opener pops the screen from it.
  void set_close_callback(std::function<void()> callback);

  void update() override;
  void draw(Kit::Graphics* g) override;
  // Stores the box into the player's show-help flag, then closes; "/ok"
  // does the same.
  void on_enter() override;
  // Closes without touching the flag.
  void on_escape() override;

  app::ImageTextPushButton& ok_button() const { return *ok_; }
  app::ImageCheckButton& show_again_box() const { return *show_again_; }
  const std::vector<std::shared_ptr<app::AnimationSpot>>& static_effects() const {
    return static_effects_;
  }
  // Keyed by the emitter's skin path.
  const Emitters& emitters() const { return emitters_; }

private:
  void spawn(const std::string& path, std::vector<std::shared_ptr<MovableAnimationSpot>>& spots);

  std::function<void()> close_;
  // Controls belong to their maker, not to their parent.
  std::unique_ptr<app::ImageTextPushButton> ok_;
  std::unique_ptr<app::ImageCheckButton> show_again_;
  std::vector<std::shared_ptr<app::AnimationSpot>> static_effects_;
  Emitters emitters_;
};

} // namespace vorsk::zv::gui
