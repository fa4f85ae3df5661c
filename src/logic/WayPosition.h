#pragma once
// A place on a way: the segment it lies on and the point itself.
#include <cstdint>

#include "vorsk/math/Point2.h"

namespace vorsk::zv::logic {

// index is the segment (0 .. n-2); -1 lies before point 0 on the backward
// extension of segment 0 and n-1 beyond the last point on the forward
// extension of segment n-2 (open ways only). A fixed position of a way file
// with index -1 is absent.
struct WayPosition {
  std::int32_t index = -1;
  float x = 0;
  float y = 0;

  WayPosition() = default;
  WayPosition(std::int32_t index_, float x_, float y_) : index(index_), x(x_), y(y_) {}
  WayPosition(std::int32_t index_, const math::Point2<float>& p) : index(index_), x(p.x), y(p.y) {}

  math::Point2<float> point() const { return {x, y}; }
  void set_point(const math::Point2<float>& p) {
    x = p.x;
    y = p.y;
  }
  bool is_absent() const { return index == -1; }

  bool operator==(const WayPosition& o) const { return index == o.index && x == o.x && y == o.y; }
  bool operator!=(const WayPosition& o) const { return !(*this == o); }
};

} // namespace vorsk::zv::logic
