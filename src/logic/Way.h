#pragma once
// The path along which chains roll: a polyline with the distance of every
// point, per-segment attributes, portal jumps and three fixed positions.
// Every position, distance, chord and crossing query of the game goes here.
#include <cstdint>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "logic/WayFile.h"
#include "logic/WayPosition.h"
#include "vorsk/Stream.h"
#include "vorsk/math/Point2.h"

namespace vorsk::zv::logic {

class Way : public io::Object {
public:
  using Point = math::Point2<float>;

  // Empty: what the factory makes before a saved way is read into it.
  Way();
  explicit Way(const WayFile& file);

  void save(io::OStream& out) const override;
  void load(io::IStream& in) override;

  // Moves may then run on beyond either end, and the distances to the end and
  // from the start are infinite.
  void set_open() { open_ = true; }
  bool is_open() const { return open_; }

  // Changes whenever the points do: what was read of one way at a segment
  // holds while the serial is the same.
  std::uint64_t serial() const { return serial_; }

  const WayFile& file() const { return file_; }
  const std::vector<WayPoint>& points() const { return file_.points; }
  std::int32_t point_count() const { return static_cast<std::int32_t>(file_.points.size()); }
  const WayPosition& roll_in_position() const { return file_.roll_in_position; }
  const WayPosition& finish_position() const { return file_.finish_position; }
  const WayPosition& complete_effect_position() const { return file_.complete_effect_position; }
  const std::vector<float>& lengths() const { return lengths_; }
  const std::vector<std::int32_t>& sections() const { return sections_; }
  float roll_in_distance() const { return roll_in_distance_; }
  float finish_distance() const { return finish_distance_; }
  // The first hittable point; {-1, 0, 0} when there is none.
  const WayPosition& entry() const { return entry_; }

  WayPosition start_position() const;
  WayPosition end_position() const;

  // Attributes of a segment; the extensions (-1, n-1) are on layer -1 and
  // cannot be hit.
  std::int32_t layer_at(std::int32_t index) const;
  bool hittable_at(std::int32_t index) const;
  // Portal section of a segment index; the extensions belong to the section of
  // the point they leave from.
  std::int32_t section_of(std::int32_t index) const;

  // Unit vector of a segment; the extensions take the first and last segment.
  Point direction_at(std::int32_t index) const;
  // atan2(dx, dy): 0 points along +y, pi/2 along +x.
  float angle_at(std::int32_t index) const;
  // Between neighbouring points i and j; 0 across a portal jump.
  float segment_length(std::int32_t i, std::int32_t j) const;

  float distance_of(const WayPosition& p) const;
  float distance_between(const WayPosition& a, const WayPosition& b) const;
  float distance_to_end(const WayPosition& p) const;
  float distance_from_start(const WayPosition& p) const;
  float distance_past_roll_in(const WayPosition& p) const;
  float distance_to_finish(const WayPosition& p) const;
  // Whether a lies further along the way than b.
  bool is_ahead(const WayPosition& a, const WayPosition& b) const;

  // Moves the place by a signed distance (0 counts as backwards). False when
  // an end of a closed way stops it; distance then holds the signed distance
  // covered. portal gets the last portal jumped, or -1.
  bool move_along(WayPosition& position, float& distance, std::int32_t& portal) const;
  // Moves the place, in the direction of the radius's sign, to the first place
  // at straight-line distance |radius| from centre; length gets the distance
  // covered along the way (unsigned).
  bool move_chord(const Point& centre, float radius, WayPosition& position, float& length,
                  std::int32_t& portal) const;
  // The first place where the ray from origin along direction meets the way.
  bool first_crossing(const Point& origin, const Point& direction, WayPosition& crossing) const;

private:
  bool is_point_index(std::int32_t i) const { return i >= 0 && i < point_count(); }
  Point point(std::int32_t i) const { return file_.points[i].point(); }
  // Moves along the extension the place is on; false when the move runs into
  // the way, and then the place is the end point and distance the part covered.
  bool move_on_extension(std::int32_t& index, Point& cur, float& distance) const;
  // Looks for the circle's edge on the extension the place is on; when it is
  // not there the place becomes the end point.
  bool chord_on_extension(std::int32_t& index, const Point& centre, float radius, Point& cur,
                          float& length) const;
  // A damaged saved way fails the stream rather than being used.
  void check_loaded(io::IStream& in) const;

  static std::uint64_t next_serial();

  std::uint64_t serial_ = next_serial();
  bool open_ = false;
  WayFile file_;
  std::vector<float> lengths_;
  std::vector<std::int32_t> sections_;
  float roll_in_distance_;
  float finish_distance_;
  WayPosition entry_;
};

// A closed way of two points, on layer 0, not hittable, without fixed positions.
boost::shared_ptr<Way> make_straight_way(const math::Point2<float>& a,
                                         const math::Point2<float>& b);

} // namespace vorsk::zv::logic
