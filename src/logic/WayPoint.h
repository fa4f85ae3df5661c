#pragma once
// One point of a way, and the attributes of the segment that starts at it.
#include <cstdint>

#include "vorsk/math/Point2.h"

namespace vorsk::zv::logic {

struct WayPoint {
  float x = 0;
  float y = 0;
  // Drawing layer of balls on the segment from here; -1 is the ordinary layer.
  std::int32_t layer = -1;
  // Shots can hit balls on the segment from here.
  bool hittable = false;
  // -1, or the portal number when the segment from here to the next point is a
  // jump of length 0.
  std::int32_t portal = -1;

  math::Point2<float> point() const { return {x, y}; }
  bool is_portal() const { return portal >= 0; }
};

} // namespace vorsk::zv::logic
