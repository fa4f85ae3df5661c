#pragma once

#include <cstdint>

namespace Kit {

// Hears a slider's value, 0 to 1.
class SliderListener {
public:
  virtual ~SliderListener() = default;

  virtual void SliderValueChanged(int32_t /*id*/, double /*value*/) {}
};

} // namespace Kit
