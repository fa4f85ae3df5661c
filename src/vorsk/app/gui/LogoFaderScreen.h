#pragma once
// Fades full-window logos in and out one after the other over black; a click
// or a key skips them all.
#include <functional>
#include <memory>

#include "vorsk/app/gui/BasicScreen.h"

namespace Kit {
class Image;
}

namespace vorsk::app {

class LogoFaderScreen : public BasicScreen {
public:
  explicit LogoFaderScreen(ScreenSystem* system);
  ~LogoFaderScreen() override;

  void update() override;
  void draw(Kit::Graphics* g) override;

  void add_logo(Kit::Image* image);
  void set_on_finished(std::function<void()> handler);
  // Seconds each step takes off the current phase (0.032 by default).
  void set_time_per_update(float seconds);

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

} // namespace vorsk::app
