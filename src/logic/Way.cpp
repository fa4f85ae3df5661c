/*
 * Turns a loaded list of way points into a polyline that positions move along. The constructor
 * precomputes each point's distance from point 0 (a segment leaving a portal point counts as
 * zero), the count of portal points up to each point, the first hittable point, and the roll-in
 * and finish distances. A position is a segment index with a point; index -1 and n-1 mean the
 * straight extensions before the start and after the end. move_along walks a distance, move_chord
 * walks to where the way meets a circle, and first_crossing casts a ray. save, load and
 * check_loaded store and verify the precomputed tables.
 */
#include "logic/Way.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <initializer_list>

#include "logic/Tunables.h"
#include "vorsk/Exception.h"

namespace vorsk::zv::logic {
namespace {

using Point = Way::Point;

// Below this a ray and a segment count as parallel, and a parallel segment
// as lying on the ray's line.
constexpr float parallel_epsilon = 0.00001f;

float dot(const Point& a, const Point& b) { return a.x * b.x + a.y * b.y; }
float length(const Point& a) { return std::sqrt(dot(a, a)); }
float sign_of(float v) { return v > 0 ? 1.0f : -1.0f; }

} // namespace

// Process-wide and atomic, so ways loaded at the same time still get different serials. The first
// serial is 1.
std::uint64_t Way::next_serial() {
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

// Roll-in at -infinity and finish at +infinity stand for positions the way lacks. With them,
// distance_past_roll_in and distance_to_finish both give +infinity.
Way::Way() : roll_in_distance_(-infinity), finish_distance_(infinity) {}

Way::Way(const WayFile& file)
    : file_(file), roll_in_distance_(-infinity), finish_distance_(infinity) {
  const std::int32_t n = point_count();
  lengths_.resize(n);
  sections_.resize(n);
  std::int32_t portals = 0;
  for (std::int32_t i = 0; i < n; ++i) {
    const WayPoint& p = file_.points[i];
    if (entry_.index == -1 && p.hittable) entry_ = WayPosition(i, p.x, p.y);
    // Example: points (0,0), (3,4) as a portal, (50,50) and (50,60) give lengths 0, 5, 5 and 15,
    // because the segment leaving the portal adds nothing.
    lengths_[i] =
        i == 0 ? 0.0f
               : lengths_[i - 1] +
                     (file_.points[i - 1].is_portal() ? 0.0f : length(point(i) - point(i - 1)));
    if (p.is_portal()) ++portals;
    // Counts portal points up to and including point i. For the example above this gives 0, 1, 1
    // and 1.
    sections_[i] = portals;
  }
  const auto on_way = [n](const WayPosition& p) { return p.index >= 0 && p.index < n; };
  if (on_way(file_.roll_in_position)) roll_in_distance_ = distance_of(file_.roll_in_position);
  if (on_way(file_.finish_position)) finish_distance_ = distance_of(file_.finish_position);
}

boost::shared_ptr<Way> make_straight_way(const math::Point2<float>& a,
                                         const math::Point2<float>& b) {
  std::vector<WayPoint> points(2);
  for (WayPoint& p : points) {
    p.layer = 0;
    p.hittable = false;
    p.portal = -1;
  }
  points[0].x = a.x;
  points[0].y = a.y;
  points[1].x = b.x;
  points[1].y = b.y;
  return boost::shared_ptr<Way>(new Way(WayFile(points, std::nullopt, std::nullopt, std::nullopt)));
}

WayPosition Way::start_position() const { return WayPosition(0, point(0)); }

WayPosition Way::end_position() const {
  const std::int32_t n = point_count();
  return WayPosition(n - 2, point(n - 1));
}

std::int32_t Way::layer_at(std::int32_t index) const {
  return index == -1 || index == point_count() - 1 ? -1 : file_.points[index].layer;
}

bool Way::hittable_at(std::int32_t index) const {
  return index == -1 || index == point_count() - 1 ? false : file_.points[index].hittable;
}

std::int32_t Way::section_of(std::int32_t index) const {
  if (index < 0 || sections_.empty()) return 0;
  return sections_[std::min<std::size_t>(static_cast<std::size_t>(index), sections_.size() - 1)];
}

Point Way::direction_at(std::int32_t index) const {
  const std::int32_t n = point_count();
  if (n < 2) return Point();
  const std::int32_t segment = std::clamp(index, 0, n - 2);
  return (point(segment + 1) - point(segment)).normalized();
}

float Way::angle_at(std::int32_t index) const {
  const Point d = direction_at(index);
  return std::atan2(d.x, d.y);
}

float Way::segment_length(std::int32_t i, std::int32_t j) const {
  if (file_.points[std::min(i, j)].is_portal()) return 0.0f;
  return length(point(i) - point(j));
}

float Way::distance_of(const WayPosition& p) const {
  if (p.index != -1) return lengths_[p.index] + length(p.point() - point(p.index));
  // Before the start: signed, negative behind point 0.
  return lengths_[0] + dot(p.point() - point(0), direction_at(0));
}

float Way::distance_between(const WayPosition& a, const WayPosition& b) const {
  return distance_of(b) - distance_of(a);
}

float Way::distance_to_end(const WayPosition& p) const {
  return open_ ? infinity : distance_between(p, end_position());
}

float Way::distance_from_start(const WayPosition& p) const {
  return open_ ? infinity : distance_between(start_position(), p);
}

float Way::distance_past_roll_in(const WayPosition& p) const {
  return distance_of(p) - roll_in_distance_;
}

float Way::distance_to_finish(const WayPosition& p) const {
  return finish_distance_ - distance_of(p);
}

bool Way::is_ahead(const WayPosition& a, const WayPosition& b) const {
  // Positions on different segments are ordered by index. On one segment, the position projecting
  // further along the segment's direction is ahead. Index -1 projects onto the first segment from
  // point 0.
  if (a.index != b.index) return a.index > b.index;
  const Point s = point(std::max(a.index, 0));
  const Point u = direction_at(a.index);
  return dot(a.point() - s, u) > dot(b.point() - s, u);
}

// Moves cur straight along the extension by distance and returns true while it stays off the way.
// If the move would cross onto the way, it stops at the way's end point, puts index on the first
// or last segment, returns false and leaves in distance the signed part used. Example: starting 10
// behind point 0 with distance 25, cur becomes point 0, index becomes 0 and distance becomes 10.
bool Way::move_on_extension(std::int32_t& index, Point& cur, float& distance) const {
  const std::int32_t n = point_count();
  const bool at_start = index == -1;
  const Point u = direction_at(at_start ? 0 : n - 2);
  const Point end = point(at_start ? 0 : n - 1);
  // Room before the move reaches the way; the other direction is unbounded.
  const bool towards_way = at_start ? distance > 0 : distance <= 0;
  const float room = towards_way ? length(cur - end) : infinity;
  if (room >= std::fabs(distance)) {
    cur += u * distance;
    return true;
  }
  distance = room * sign_of(distance);
  cur = end;
  index = at_start ? 0 : n - 2;
  return false;
}

bool Way::move_along(WayPosition& position, float& distance, std::int32_t& portal) const {
  const std::int32_t n = point_count();
  portal = -1;
  std::int32_t index = position.index;
  Point cur = position.point();

  if (index == -1 || index == n - 1) {
    float covered = distance;
    if (move_on_extension(index, cur, covered)) {
      position = WayPosition(index, cur);
      return true;
    }
    // Only the part left after reaching the way is walked: 25 asked with 10 used leaves 15.
    distance -= covered;
  }

  const float d = distance;
  const std::int32_t dir = d > 0 ? 1 : -1;
  std::int32_t next = dir > 0 ? index + 1 : index;
  std::int32_t behind = dir > 0 ? index : index + 1;
  float remaining = std::fabs(d);
  float moved = 0;

  bool reached_end = !is_point_index(next);
  if (!reached_end) {
    float s = length(cur - point(next));
    while (s <= remaining) {
      remaining -= s;
      moved += dir * s;
      cur = point(next);
      const WayPoint& from = file_.points[std::min(behind, next)];
      // Records the portal number of a crossed segment that leaves a portal point. When several
      // are crossed, the last one wins.
      if (from.is_portal()) portal = from.portal;
      behind = next;
      next += dir;
      if (!is_point_index(next)) {
        reached_end = true;
        break;
      }
      // A jump has length 0, so it is always crossed, even with nothing left.
      s = segment_length(behind, next);
    }
    if (!reached_end) {
      // s cannot be 0 here, because a zero-length segment always passes the loop test, so the
      // division is defined.
      cur += (point(next) - cur) * (remaining / s);
      moved = d;
    }
  }

  // Open ways continue onto the extension past the end with what is left, and distance stays as
  // asked.
  if (reached_end && open_) {
    const std::int32_t out = next == n ? n - 1 : next;
    cur += direction_at(out) * (dir * remaining);
    position = WayPosition(out, cur);
    return true;
  }

  // Closed ways report in distance how far they actually got, and return false when they stopped
  // at an end.
  std::int32_t result_index = std::min(behind, next);
  if (result_index < 0) result_index = 0;
  if (result_index == n - 1) result_index = n - 2;
  position = WayPosition(result_index, cur);
  distance = moved;
  return !reached_end;
}

// Searches the extension, which u points away from, for the point at distance |radius| from
// centre. For a positive radius the search runs outward at the end and inward at the start. With
// base (0,0), u (1,0), centre (1,4) and radius 5, the foot is (1,0) and the candidate is (4,0). If
// no such point lies on the extension, cur moves to the way's end point and index moves onto the
// way.
bool Way::chord_on_extension(std::int32_t& index, const Point& centre, float radius, Point& cur,
                             float& covered) const {
  const std::int32_t n = point_count();
  const bool at_start = index == -1;
  const Point base = point(at_start ? 0 : n - 1);
  // Pointing away from the way.
  const Point u =
      at_start ? (point(0) - point(1)).normalized() : (point(n - 1) - point(n - 2)).normalized();
  const float s = at_start ? -1.0f : 1.0f;
  if (radius == 0) {
    covered = 0;
    return true;
  }
  const Point foot = base + u * dot(centre - base, u);
  const float d = length(centre - foot);
  if (d <= std::fabs(radius)) {
    const Point candidate = foot + u * (s * sign_of(radius) * std::sqrt(radius * radius - d * d));
    if (dot(candidate - base, u) >= 0) {
      covered = length(candidate - cur);
      cur = candidate;
      return true;
    }
  }
  covered = length(base - cur);
  cur = base;
  index = at_start ? 0 : n - 2;
  return false;
}

// Moves to the next point, in the direction given by the sign of radius, that lies |radius| from
// centre. length_out gets the path length walked along the way, not the straight chord.
bool Way::move_chord(const Point& centre, float radius, WayPosition& position, float& length_out,
                     std::int32_t& portal) const {
  const std::int32_t n = point_count();
  length_out = 0;
  portal = -1;
  std::int32_t index = position.index;
  Point cur = position.point();

  if (index == -1 || index == n - 1) {
    float covered = 0;
    const bool found = chord_on_extension(index, centre, radius, cur, covered);
    length_out = covered;
    if (found) {
      position = WayPosition(index, cur);
      return true;
    }
  }

  const std::int32_t dir = radius > 0 ? 1 : -1;
  std::int32_t next = dir > 0 ? index + 1 : index;
  std::int32_t behind = dir > 0 ? index : index + 1;
  const float r = std::fabs(radius);
  Point last = cur;

  bool reached_end = !is_point_index(next);
  if (!reached_end) {
    float g = length(cur - point(next));
    // Points strictly inside the circle are passed. The first point on or outside the circle ends
    // the loop.
    while (length(centre - point(next)) < r) {
      length_out += g;
      last = point(next);
      const WayPoint& from = file_.points[std::min(behind, next)];
      if (from.is_portal()) portal = from.portal;
      behind = next;
      next += dir;
      if (!is_point_index(next)) {
        reached_end = true;
        break;
      }
      g = segment_length(behind, next);
    }
    if (!reached_end) {
      const WayPoint& from = file_.points[std::min(behind, next)];
      if (!from.is_portal()) {
        const Point u = point(next) - point(behind);
        const Point w = point(behind) - centre;
        const float k = 2 * dot(w, u);
        const float j = dot(u, u);
        // When the search starts outside the circle the segment may not reach
        // it; the nearest approach then stands in for the edge.
        const float discriminant = std::max(0.0f, k * k - 4 * j * (dot(w, w) - r * r));
        // Takes the larger root of |w + t·u| = r, which is where the segment leaves the circle
        // going from behind towards next.
        const float t = (std::sqrt(discriminant) - k) / (2 * j);
        cur = point(behind) + u * t;
        length_out += length(cur - last);
      } else {
        // A segment leaving a portal point is not solved; the move jumps to its far point.
        cur = point(next);
        portal = from.portal;
      }
    }
  }

  if (reached_end) {
    cur = last;
    if (open_) {
      std::int32_t out = next == n ? n - 1 : next;
      float covered = 0;
      chord_on_extension(out, centre, radius, cur, covered);
      length_out += covered;
      position = WayPosition(out, cur);
      return true;
    }
  }

  std::int32_t result_index = std::min(behind, next);
  if (result_index < 0) result_index = 0;
  if (result_index == n - 1) result_index = n - 2;
  position = WayPosition(result_index, cur);
  return !reached_end;
}

// For each segment, c and e are cross products that give t = e/c along d to the segment's line.
// The crossing with the least t ≥ 0 that lies between the segment's ends wins.
bool Way::first_crossing(const Point& o, const Point& d, WayPosition& crossing) const {
  float best = infinity;
  crossing = WayPosition(-1, 0, 0);
  const std::int32_t n = point_count();
  for (std::int32_t i = 0; i + 1 < n; ++i) {
    const Point a = point(i);
    const Point b = point(i + 1);
    const Point s = b - a;
    const float c = d.x * s.y - d.y * s.x;
    const float e = s.x * (o.y - a.y) - s.y * (o.x - a.x);
    if (std::fabs(c) > parallel_epsilon) {
      const float t = e / c;
      if (t >= 0 && t < best) {
        const Point h = o + d * t;
        if (dot(h - a, s) >= 0 && dot(h - b, a - b) >= 0) {
          best = t;
          crossing = WayPosition(i, h);
        }
      }
    } else if (std::fabs(e) < parallel_epsilon) {
      // The ray lies on this segment's line. If o is on the segment, it is the crossing at once;
      // otherwise the nearer end ahead becomes a candidate.
      if (dot(o - a, s) >= 0 && dot(o - b, a - b) >= 0) {
        crossing = WayPosition(i, o);
        return true;
      }
      for (const Point& end : {a, b}) {
        const float t = dot(d, end - o);
        if (t >= 0 && t < best) {
          best = t;
          crossing = WayPosition(i, end);
        }
      }
    }
  }
  return best != infinity;
}

void Way::save(io::OStream& out) const {
  // The version 2 layout is: way file, lengths, roll-in and finish distances, entry index and
  // coordinates, open byte, sections.
  const std::uint8_t version = 2;
  out.write_byte(version);
  file_.write(out);
  io::write_vector(out, lengths_);
  out.write_int32(roll_in_distance_);
  out.write_int32(finish_distance_);
  out.write_int32(entry_.index);
  out.write_int32(entry_.x);
  out.write_int32(entry_.y);
  const std::uint8_t open = open_ ? 1 : 0;
  out.write_byte(open);
  io::write_vector(out, sections_);
}

void Way::load(io::IStream& in) {
  std::uint8_t version = 0;
  io::read_byte(in, version);
  serial_ = next_serial();
  file_.read(in);
  io::read_vector(in, lengths_);
  io::read_int32(in, roll_in_distance_);
  io::read_int32(in, finish_distance_);
  io::read_int32(in, entry_.index);
  io::read_int32(in, entry_.x);
  io::read_int32(in, entry_.y);
  // Version 0 has no open byte and version 1 has no sections; these then default to closed and all
  // 0.
  open_ = false;
  if (version >= 1) io::read_byte(in, open_);
  if (version >= 2)
    io::read_vector(in, sections_);
  else
    sections_.assign(file_.points.size(), 0);
  // Checked only after a successful read, so a stream that has already failed keeps its own error.
  if (in.good()) check_loaded(in);
}

void Way::check_loaded(io::IStream& in) const {
  // The queries index the tables by point without checking; a saved way whose
  // tables or positions do not fit its points would read past them.
  const std::int64_t n = point_count();
  const auto fits = [n](const WayPosition& p) { return p.index >= -1 && p.index < n; };
  const char* problem = nullptr;
  if (static_cast<std::int64_t>(lengths_.size()) != n ||
      static_cast<std::int64_t>(sections_.size()) != n)
    problem = "Saved way: tables do not match its points.";
  else if (!fits(file_.roll_in_position) || !fits(file_.finish_position) ||
           !fits(file_.complete_effect_position) || !fits(entry_))
    problem = "Saved way: a position lies on no segment.";
  else if (std::any_of(file_.points.begin(), file_.points.end(), [](const WayPoint& p) {
             return !std::isfinite(p.x) || !std::isfinite(p.y);
           }))
    problem = "Saved way: a point is not a finite number.";
  if (problem) {
    TextualErrorInfo info(problem);
    // Marks the stream failed with failbit and the message, so callers see the load fail.
    in.setstate(io::Stream::failbit, &info);
  }
}

} // namespace vorsk::zv::logic
