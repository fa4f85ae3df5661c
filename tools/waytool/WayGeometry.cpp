/*
 * Turns a parsed PathDescription into a WayFile. A Tracer follows the pieces from the start point
 * and records finely traced points in sections split at each portal. Each section is then
 * resampled at the spacing. Path distances measured from the stored points decide the hidden and
 * layer ranges and place the roll-in, finish and complete-effect marks. to_file_units then
 * converts every coordinate from play-field to file units; too many points or a mark off the way
 * throws DescriptionError.
 */
#include "waytool/WayGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <vector>

namespace waytool {
namespace {

using vorsk::zv::logic::WayFile;
using vorsk::zv::logic::WayPoint;
using vorsk::zv::logic::WayPosition;

constexpr double pi = 3.14159265358979323846;
// Pieces are first traced this finely, then sampled at the spacing.
constexpr double trace_step = 0.05;
// Cap on traced or sampled points per section, so a huge piece is refused instead of filling
// memory.
constexpr std::size_t max_trace_points = 1000000;

struct V {
  double x = 0;
  double y = 0;
};
V operator+(V a, V b) { return {a.x + b.x, a.y + b.y}; }
V operator-(V a, V b) { return {a.x - b.x, a.y - b.y}; }
V operator*(V a, double s) { return {a.x * s, a.y * s}; }
double norm(V a) { return std::hypot(a.x, a.y); }
V unit_at(double angle) { return {std::cos(angle), std::sin(angle)}; }
double radians(double degrees) { return degrees * pi / 180; }

[[noreturn]] void too_long() { throw DescriptionError("the way is too long"); }

// Steps of a traced piece, refusing pieces too long to trace.
int trace_steps(double length, int at_least) {
  // A length of 100 gives ceil(100 / 0.05) = 2000 steps; the negated comparison also refuses NaN.
  const double steps = std::ceil(length / trace_step);
  if (!(steps <= static_cast<double>(max_trace_points))) too_long();
  return std::max(at_least, static_cast<int>(steps));
}

// A section runs between portal jumps.
struct Tracer {
  std::vector<std::vector<V>> sections;
  std::vector<int> portals; // after each section but the last
  V at;
  double heading = 0; // radians

  // Adds to the current section; build_way pushes the first section before any piece is traced.
  void add(V p) {
    if (sections.back().size() + 1 > max_trace_points) too_long();
    sections.back().push_back(p);
  }

  // Sampling interpolates along straight stretches: a line needs no tracing.
  void line(double length) {
    // A line adds only its end point, since sampling interpolates between consecutive points.
    add(at + unit_at(heading) * length);
    at = sections.back().back();
  }

  // Archimedean: r grows linearly with the angle swept. The centre is placed
  // so that the spiral leaves along the current heading.
  void spiral(double r0, double r1, double turns) {
    const double sense = turns > 0 ? 1 : -1;
    const double sweep = 2 * pi * std::fabs(turns);
    const double b = (r1 - r0) / sweep;
    // The tangent at angle θ points at θ + atan2(sense · r, b), so subtracting that at r0 makes
    // the spiral leave along heading. For an arc of radius 100 turning +90° from heading 0: b = 0
    // and θ0 = −π/2, so the centre lies 100 below, down the screen, and the end heading is −π/2 +
    // π/2 + π/2 = π/2.
    const double theta0 = heading - std::atan2(sense * r0, b);
    const V centre = at - unit_at(theta0) * r0;
    // Bounds the traced length, since the speed along the spiral, sqrt(r² + b²), never exceeds r +
    // |b|.
    const double longest = sweep * (std::max(r0, r1) + std::fabs(b));
    const int steps = trace_steps(longest, 4);
    for (int k = 1; k <= steps; ++k) {
      const double phi = sweep * k / steps;
      add(centre + unit_at(theta0 + sense * phi) * (r0 + b * phi));
    }
    at = sections.back().back();
    // The same tangent formula at the far end, with radius r1.
    heading = theta0 + sense * sweep + std::atan2(sense * r1, b);
  }

  // Cubic Bézier whose control points lie half the length straight ahead of each end, so it leaves
  // and arrives along the current heading, which stays unchanged.
  void scurve(double length, double offset) {
    const V h = unit_at(heading);
    // Heading rotated +90°: for heading (1, 0) this is (0, 1), down the screen and to the right of
    // travel.
    const V right{-h.y, h.x};
    const V p0 = at;
    const V p3 = at + h * length + right * offset;
    const V p1 = p0 + h * (length / 2);
    const V p2 = p3 - h * (length / 2);
    // The control polygon's length bounds the curve's length.
    const double longest = norm(p1 - p0) + norm(p2 - p1) + norm(p3 - p2);
    const int steps = trace_steps(longest, 4);
    for (int k = 1; k <= steps; ++k) {
      const double t = static_cast<double>(k) / steps;
      const double u = 1 - t;
      add(p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t));
    }
    at = p3;
  }

  // A portal closes the current section and opens a new one at the target, adding no distance; a
  // target within 0.001 of the current point is refused.
  void portal(int number, V to, double new_heading, int line) {
    if (norm(to - at) < 1e-3)
      throw DescriptionError("line " + std::to_string(line) + ": a portal jumps nowhere");
    portals.push_back(number);
    sections.push_back({to});
    at = to;
    heading = new_heading;
  }
};

// Points every `spacing` along the polyline; its two ends are kept, and a
// short last step is merged into the one before.
std::vector<V> sample(const std::vector<V>& dense, double spacing) {
  // Takes points at each whole multiple of spacing in path distance. On a straight of 12 with
  // spacing 5 it takes 0, 5 and 10; the 2 left over is under 2.5, so 10 is dropped and the end is
  // added, giving 0, 5 and 12.
  double total = 0;
  for (std::size_t i = 1; i < dense.size(); ++i) total += norm(dense[i] - dense[i - 1]);
  // The negated comparison also refuses NaN totals.
  if (!(total / spacing <= static_cast<double>(max_trace_points))) too_long();
  std::vector<V> out{dense.front()};
  double next = spacing;
  double travelled = 0;
  for (std::size_t i = 1; i < dense.size(); ++i) {
    const double step = norm(dense[i] - dense[i - 1]);
    // Steps of zero length are skipped, avoiding a division by zero.
    while (step > 0 && travelled + step >= next) {
      out.push_back(dense[i - 1] + (dense[i] - dense[i - 1]) * ((next - travelled) / step));
      next += spacing;
    }
    travelled += step;
  }
  const double left = travelled - (next - spacing);
  if (out.size() > 1 && left < spacing / 2) out.pop_back();
  // The end is added unless the last sample already lies on it.
  if (norm(dense.back() - out.back()) > 0) out.push_back(dense.back());
  return out;
}

[[noreturn]] void fail(const std::string& name, int line, const std::string& what) {
  throw DescriptionError("line " + std::to_string(line) + ": " + name + ": " + what);
}

} // namespace

WayFile build_way(const PathDescription& path, double spacing, const std::string& name) {
  Tracer t;
  t.sections.push_back({V{path.start_x, path.start_y}});
  t.at = V{path.start_x, path.start_y};
  t.heading = radians(path.start_heading);
  for (const Piece& p : path.pieces) {
    const std::vector<double>& v = p.values;
    switch (p.kind) {
      case PieceKind::line:
        t.line(v[0]);
        break;
      case PieceKind::arc:
        t.spiral(v[0], v[0], v[1] / 360);
        break;
      case PieceKind::spiral:
        t.spiral(v[0], v[1], v[2]);
        break;
      case PieceKind::scurve:
        t.scurve(v[0], v[1]);
        break;
      case PieceKind::portal:
        // Compared by address, so only the piece's position in the list counts, not equal values.
        if (&p == &path.pieces.front() || &p == &path.pieces.back())
          fail(name, p.line_number, "a portal needs a piece before and after it");
        t.portal(static_cast<int>(v[0]), V{v[1], v[2]}, radians(v[3]), p.line_number);
        break;
    }
  }

  std::vector<WayPoint> points;
  for (std::size_t s = 0; s < t.sections.size(); ++s) {
    // A section holding only its start point has nothing to sample, as happens with two portals in
    // a row.
    if (t.sections[s].size() < 2)
      fail(name, path.line_number, "a portal jumps to the end of the way");
    const std::vector<V> samples = sample(t.sections[s], spacing);
    for (std::size_t i = 0; i < samples.size(); ++i) {
      WayPoint wp;
      wp.x = static_cast<float>(samples[i].x);
      wp.y = static_cast<float>(samples[i].y);
      wp.hittable = true;
      // The last sample of every section but the final one is the jump, tagged with the portal
      // that follows it.
      const bool jump = s + 1 < t.sections.size() && i + 1 == samples.size();
      if (jump) {
        wp.portal = t.portals[s];
        wp.hittable = false; // balls never rest on the jump
      }
      points.push_back(wp);
    }
  }
  // Distances as the game will measure them, from the stored points.
  std::vector<double> lengths(points.size(), 0.0);
  // Distance does not grow across a portal point, so the next section continues from the jump's
  // distance.
  for (std::size_t i = 1; i < points.size(); ++i) {
    const WayPoint& a = points[i - 1];
    lengths[i] =
        lengths[i - 1] + (a.is_portal() ? 0.0 : norm(V{points[i].x, points[i].y} - V{a.x, a.y}));
  }

  // Ranges apply by each point's distance, half-open; where layer ranges overlap, the later one
  // wins.
  for (std::size_t i = 0; i < points.size(); ++i) {
    for (const Range& r : path.hidden)
      if (lengths[i] >= r.from && lengths[i] < r.to) points[i].hittable = false;
    for (const Range& r : path.layers)
      if (lengths[i] >= r.from && lengths[i] < r.to) points[i].layer = r.value;
  }

  const double total = lengths.back();
  const auto place = [&](const std::optional<double>& at,
                         const char* what) -> std::optional<WayPosition> {
    if (!at) return std::nullopt;
    const double s = *at;
    if (s < 0 || s > total) {
      char text[160];
      std::snprintf(text, sizeof text, "%s mark at %.2f lies off the way (length %.2f)", what, s,
                    total);
      fail(name, path.line_number, text);
    }
    // Finds the segment whose [start, end) holds s and interpolates within it, keeping that
    // segment's first index. Segments across a portal have zero length and never match. A mark at
    // exactly the total length matches nothing and goes to the last point, on segment n − 2.
    const std::int32_t n = static_cast<std::int32_t>(points.size());
    for (std::int32_t i = 0; i + 1 < n; ++i) {
      if (s >= lengths[i] && s < lengths[i + 1]) {
        const V a{points[i].x, points[i].y};
        const V b{points[i + 1].x, points[i + 1].y};
        const V p = a + (b - a) * ((s - lengths[i]) / (lengths[i + 1] - lengths[i]));
        return WayPosition(i, static_cast<float>(p.x), static_cast<float>(p.y));
      }
    }
    return WayPosition(n - 2, points.back().x, points.back().y);
  };
  return WayFile(points, place(path.roll_in, "roll-in"), place(path.finish, "finish"),
                 place(path.complete_effect, "complete-effect"));
}

void to_file_units(WayFile& way, double shift_x, double shift_y) {
  // If the scale is 0.78125, as the help text gives, a play x of 400 with no shift becomes 512.
  const double scale = vorsk::zv::logic::way_file_scale;
  const auto convert = [&](float& x, float& y) {
    x = static_cast<float>((x - shift_x) / scale);
    y = static_cast<float>((y - shift_y) / scale);
  };
  for (WayPoint& p : way.points) convert(p.x, p.y);
  // Absent marks keep their values, which are not treated as coordinates.
  for (WayPosition* p :
       {&way.roll_in_position, &way.finish_position, &way.complete_effect_position})
    if (!p->is_absent()) convert(p->x, p->y);
}

} // namespace waytool
