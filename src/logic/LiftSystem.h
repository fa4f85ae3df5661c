#pragma once
// The game's lift and door, placed at the top of the lift way, driven once
// per frame, and asked by the ball store for new balls.
#include <vector>

#include <boost/shared_ptr.hpp>

#include "logic/Color.h"
#include "logic/Lift.h"

namespace vorsk::zv::logic {

class Ball;
class Game;

class LiftSystem {
public:
  explicit LiftSystem(Game* game);

  // The upper end of the lift way; the door sits just under it.
  void place(math::Point2<float> point);
  // Links door and lift and announces both (door first).
  void add();
  void remove();
  void reset();
  void update(float dt);
  void launch(const std::vector<Color>& colors);
  // Until the door has closed again behind the idle lift.
  bool busy() const;
  int ball_count() const;
  // The ball nearest the top, or null.
  Ball* first_ball() const;

  // Version byte 0; the lift; the door.
  void save(io::OStream& out) const;
  // Relinks both to the game and announces them (lift first).
  void load(io::IStream& in);

  const boost::shared_ptr<Lift>& lift() const { return lift_; }
  const boost::shared_ptr<Door>& door() const { return door_; }

private:
  Game* game_;
  boost::shared_ptr<Lift> lift_;
  boost::shared_ptr<Door> door_;
};

} // namespace vorsk::zv::logic
