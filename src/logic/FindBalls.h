#pragma once
// Area queries of the special balls and bonuses: the runs of neighbouring
// chain balls and the shots in flight that lie in an area, removed together
// through the game's consumption. Balls of chains on the lift way are never
// found.
#include <cstddef>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "logic/Color.h"
#include "vorsk/math/Point2.h"

namespace vorsk::zv::logic {

class Ball;
class BallFree;
class Game;

// Left and top inclusive, right and bottom exclusive.
struct AreaRect {
  float left = 0, top = 0, right = 0, bottom = 0;
  bool contains(math::Point2<float> p) const {
    return left <= p.x && p.x < right && top <= p.y && p.y < bottom;
  }
};

class FindBalls {
public:
  struct Run {
    boost::shared_ptr<Ball> first; // the run's rear-most ball
    int count;
  };

  explicit FindBalls(Game* game) : game(game) {}
  virtual ~FindBalls();
  FindBalls(const FindBalls&) = delete;
  FindBalls& operator=(const FindBalls&) = delete;

  // Appends every maximal run of passing chain balls (chains in list order,
  // rear to front), then every passing shot; a second run appends again.
  void run();
  // Some run's chain lies on a main way; shots do not count.
  bool found_on_main_way() const;
  // Removes the runs (not by the player) and drops the shots, then forgets both.
  void consume();

  virtual bool test(const Ball& ball) const = 0;

  Game* game;
  std::vector<Run> runs;
  std::vector<BallFree*> shots;

protected:
  // The ball belongs to a chain on the game's lift way.
  bool on_entry_way(const Ball& ball) const;
};

class FindBallsInCircle_WithOutEntryWay : public FindBalls {
public:
  FindBallsInCircle_WithOutEntryWay(Game* game, math::Point2<float> centre, float radius);
  // The edge of the circle counts as inside.
  bool test(const Ball& ball) const override;

  float cx, cy, radius2;
};

class FindBallsInRect_WithOutEntryWay : public FindBalls {
public:
  FindBallsInRect_WithOutEntryWay(Game* game, const AreaRect& rect);
  bool test(const Ball& ball) const override;

  AreaRect rect;
};

class FindBallsWithColorInRect_WithOutEntryWay : public FindBalls {
public:
  FindBallsWithColorInRect_WithOutEntryWay(Game* game, const AreaRect& rect, Color colour);
  // The exact colour: a wild ball is found only by a wild query.
  bool test(const Ball& ball) const override;

  AreaRect rect;
  Color colour;
};

} // namespace vorsk::zv::logic
