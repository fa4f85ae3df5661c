#pragma once

#include <cstdint>

namespace Kit {

// Hears every value change of a scroll bar.
class ScrollListener {
public:
  virtual ~ScrollListener() = default;

  virtual void ScrollPositionChanged(int32_t /*id*/, double /*value*/) {}
};

} // namespace Kit
