/*
 * Builds the storage ways from the contour's two end points: both feeds run from an end to the
 * midpoint between them, and the lift climbs to that same midpoint from below the field.
 */
#include "logic/BallStorage.h"

#include <cstdint>

#include "logic/Ball.h"
#include "logic/Way.h"

namespace vorsk::zv::logic {

StorageWays make_storage_ways(const Way& contour, int storage, float field_height) {
  using Point = math::Point2<float>;
  const Point s = contour.start_position().point();
  const Point e = contour.end_position().point();
  const Point m((s.x + e.x) * 0.5f, (s.y + e.y) * 0.5f);
  // For storage 3, u is 14, so the lift starts 14 ball radii past field_height, under the
  // midpoint.
  const float u = static_cast<float>(static_cast<std::uint32_t>(4 * storage + 2));
  const Point bottom(m.x, Ball::radius() * u + field_height);
  StorageWays ways;
  ways.start_feed = make_straight_way(s, m);
  ways.end_feed = make_straight_way(e, m);
  ways.lift = make_straight_way(bottom, m);
  return ways;
}

} // namespace vorsk::zv::logic
