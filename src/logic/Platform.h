#pragma once
// The player's shooter: moves on a horizontal rail at the bottom of the field,
// holds one ball taken from the store and fires it straight up. A loaded
// lightning or aiming-hit ball acts at once instead of flying.
#include <boost/shared_ptr.hpp>

#include "logic/Obj.h"
#include "vorsk/math/Point2.h"

namespace vorsk::zv::logic {

class Ball;

class Platform : public Obj {
public:
  using Point = math::Point2<float>;

  Platform();

  void save(io::OStream& out) const override;
  void load(io::IStream& in) override;
  // The loaded ball comes back into the game with the platform.
  void on_loaded() override;
  // Loads when empty, updates the loaded ball, and gives it up once the
  // game is no longer being played.
  void update(float dt) override;

  // The rail and the height; the platform starts in the rail's middle.
  void set_position(float y, float left, float right);
  // Clamped to the rail; y stays.
  void move_to(float x);
  // The loaded ball rides above the centre.
  void place(Point p);
  // Takes the store's nearest ball, or swaps the loaded one with it.
  void change_ball();
  void fire();
  // Inside the catching rectangle, edges included.
  bool contains(Point p) const;
  // A bomb, lightning or aiming-hit ball (kind 1..3): the same kind loaded is
  // intensified, another ball is replaced.
  void load_special(int kind);
  // The loaded ball, if any, is lost.
  void set_ball(const boost::shared_ptr<Ball>& ball);
  void drop_ball();
  boost::shared_ptr<Ball> take_ball();
  // The ball the platform would take next; null while it may not load.
  Ball* current_ball() const;
  bool is_intensified() const;

  const boost::shared_ptr<Ball>& loaded() const { return loaded_; }
  float next_fire_time() const { return next_fire_time_; }
  float rail_left() const { return rail_left_; }
  float rail_right() const { return rail_right_; }

private:
  bool may_load() const;
  bool fire_lightning();
  bool fire_aiming_hit();

  boost::shared_ptr<Ball> loaded_;
  float next_fire_time_ = 0;
  float rail_left_ = 0;
  float rail_right_ = 0;
};

} // namespace vorsk::zv::logic
