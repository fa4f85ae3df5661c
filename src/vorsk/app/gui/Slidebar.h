#pragma once
// A slider made from a skin path that reports whole percentages.
#include <functional>
#include <memory>
#include <string>

#include "framework/widgets/Slider.h"
#include "framework/widgets/SliderListener.h"

namespace Kit {
class WidgetContainer;
}

namespace vorsk::app {

namespace impl {
class Listener : public Kit::SliderListener {
public:
  void SliderValueChanged(int32_t id, double value) override;
};
} // namespace impl

class Slidebar : public Kit::Slider {
public:
  // A missing "<path>/thumb" raises the resource manager's error.
  Slidebar(Kit::WidgetContainer* container, const std::string& path);
  ~Slidebar() override;

  void Draw(Kit::Graphics* g) override;

  // Called with the value 0..100 while dragging and on release.
  void set_on_change(std::function<void(int32_t)> handler);
  // Moves the thumb without calling the change handler.
  void set_value_percent(int32_t percent);

private:
  friend class impl::Listener;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

} // namespace vorsk::app
