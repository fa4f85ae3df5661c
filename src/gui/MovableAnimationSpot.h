#pragma once
// An animation spot whose position is kept in floats and that can move by
// itself with a velocity and an acceleration.
#include "vorsk/app/gui/AnimationSpot.h"
#include "vorsk/math/Point2.h"

namespace Kit {
class Image;
} // namespace Kit

namespace vorsk::zv::gui {

class MovableAnimationSpot : public app::AnimationSpot {
public:
  using Point = math::Point2<float>;

  // Centred on centre. Play-once has no setting of its own: a spot that
  // does not loop plays once.
  MovableAnimationSpot(Kit::Image* strip, Point centre, float play_time, bool loop, bool play_once,
                       bool restart);
  ~MovableAnimationSpot() override;

  // Advances the animation, then moves; true when anything changed.
  bool update(float dt) override;

  void set_centre(Point p);
  void move_by(Point d);
  void set_velocity(Point v) { velocity_ = v; }
  void set_acceleration(Point a) { acceleration_ = a; }
  Point velocity() const { return velocity_; }
  Point acceleration() const { return acceleration_; }
  Point half_size() const { return half_size_; }

private:
  Point top_left() const;
  void set_top_left(Point p);

  Point half_size_;
  Point velocity_;
  Point acceleration_;
};

} // namespace vorsk::zv::gui
