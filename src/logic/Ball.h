#pragma once
// One ball of the game: a chain member standing on a segment of its chain's
// way, or a free ball (loaded on the platform or flying). Holds the colour rule
// that decides every group and the radius that spaces every chain.
#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "logic/Obj.h"
#include "logic/WayPosition.h"
#include "vorsk/math/Point2.h"

namespace vorsk::zv::logic {

class Sequence;
class Way;

struct BallType {
  std::int32_t kind = 0;  // BallKind
  std::int32_t color = 0; // Color

  BallType() = default;
  BallType(std::int32_t kind_, std::int32_t color_) : kind(kind_), color(color_) {}
};

class Ball : public Obj {
public:
  using Point = math::Point2<float>;

  // What the object factory makes before a saved body is read: kind and
  // colour -1, no rolling sense.
  Ball();
  Ball(Point position, int layer, BallType type);
  Ball(Point position, int layer, Sequence* sequence, BallType type);
  Ball(const Ball& other);

  void save(io::OStream& out) const override;
  void load(io::IStream& in) override;
  // Always a plain Ball, whatever the class of this one.
  Obj* clone() const override;
  void update(float dt) override;
  // Called after a placement that passed a portal.
  virtual void on_portal();

  // False when either colour is empty; true when either is wild; else equality.
  static bool matches(int a, int b);
  static float radius();

  // Turns the heading toward the way's direction at the current segment by at
  // most max_step; true when it got there. A heading pointing backwards flips
  // the rolling sense instead of turning round.
  bool align_heading(float max_step);
  // The common end of every move along a way.
  void place(std::int32_t segment, Point position, float moved, std::int32_t portal);
  // Along the chain's way by a signed distance; the way's result.
  bool move_along(float distance);
  // To the place 2r (straight line) ahead of (side 1) or behind (-1) the other ball.
  bool move_next_to(const Ball& other, int side);
  // So that the path distance from the other ball to this one becomes distance.
  bool keep_distance_from(const Ball& other, float distance);
  void turn_by(float angle);
  void detach_from_sequence() { sequence_ = nullptr; }
  // The other ball takes this one's chain, place and list slot.
  void give_place_to(const boost::shared_ptr<Ball>& other);

  Sequence* sequence() const { return sequence_; }
  void set_sequence(Sequence* s) { sequence_ = s; }
  std::int32_t segment() const { return segment_; }
  void set_segment(std::int32_t s) { segment_ = s; }
  // Segment and position as a place on the way.
  WayPosition way_position() const;
  const BallType& type() const { return type_; }
  void set_type(const BallType& t);
  std::int32_t color() const { return type_.color; }
  std::int32_t kind() const { return type_.kind; }
  float roll_direction() const { return roll_direction_; }
  void set_roll_direction(float d) { roll_direction_ = d; }
  bool correcting_heading() const { return correcting_heading_; }
  void set_correcting_heading(bool c) { correcting_heading_ = c; }

  // The way of the ball's chain; null for a free ball.
  Way* way() const;

private:
  // The game that hears of teleportations: the ball's own, else its chain's.
  Game* owner_game() const;

  // What the ball reads of its way at its segment, read again only when the
  // segment or the way changes.
  struct WayReads {
    std::uint64_t way = 0; // the way's serial; 0 before the first read
    std::int32_t segment = 0;
    std::int32_t layer = 0;
    bool has_angle = false;
    float angle = 0;
  };
  WayReads& way_reads(const Way& way);

  Sequence* sequence_ = nullptr;
  std::int32_t segment_ = 0;
  BallType type_;
  float roll_direction_ = 1;
  bool correcting_heading_ = false;
  WayReads reads_;
};

// max(0, 2r - distance between the centres).
float ball_overlap(const Ball& a, const Ball& b);
// The overlap, counted only when both balls are chained or the chained one
// stands on a hittable stretch of its way; 0 for two free balls.
float ball_contact_overlap(const Ball& a, const Ball& b);

} // namespace vorsk::zv::logic
