#pragma once
// An invisible control that fires on a left click or the space bar. As the
// dispatcher does not test positions, a click anywhere fires it while it is
// visible and enabled.
#include <functional>

#include "vorsk/app/gui/Control.h"

namespace vorsk::zv::gui {

class DummyAnyKeyScreenControl : public app::Control {
public:
  // No skin path: its owner places and sizes it.
  explicit DummyAnyKeyScreenControl(app::Control* parent);
  ~DummyAnyKeyScreenControl() override;

  void set_on_trigger(std::function<void()> trigger);

  // Left presses and every key event, so that keys stop here.
  app::EventResult accepts(const app::events::Event& event) override;
  // Handles a left press or a space press, then fires.
  app::EventResult process(const app::events::Event& event) override;

private:
  std::function<void()> trigger_;
};

} // namespace vorsk::zv::gui
