#pragma once
// A ball in flight: a shot of the platform or a ball knocked out of its chain.
// It flies toward the contour and, on touching a chain ball, removes a group,
// takes the ball's place, or rides a gutter chain on the contour.
#include <cstdint>
#include <map>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "logic/SpeedRecord.h"
#include "logic/WayPosition.h"
#include "vorsk/Stream.h"
#include "vorsk/math/Point2.h"

namespace vorsk::zv::logic {

class Ball;
class BallEmpty;
class Game;
class GorvathRegion;

class BallFree : public io::Object {
public:
  using Point = math::Point2<float>;

  // What the object factory makes before loading.
  BallFree();
  // Aims at the place where the flight line meets the contour, or at the
  // contour end that lies nearer the direction when it meets none.
  BallFree(Game* game, const boost::shared_ptr<Ball>& ball, const SpeedRecord& speed, Point direction, bool collides,
           std::int32_t generation, const boost::weak_ptr<GorvathRegion>& head_ref,
           const boost::weak_ptr<GorvathRegion>& tail_ref);
  // Announces the ball still held; a placeholder still in a chain leaves it.
  ~BallFree() override;

  void save(io::OStream& out) const override;
  void load(io::IStream& in) override;
  void on_loaded(Game* game);

  // The game hears that the ball went; the handle is dropped.
  void release_ball();
  // Leaves the game at the end of the frame.
  void finish();

  Game* game = nullptr;
  boost::shared_ptr<Ball> ball;
  SpeedRecord speed;
  Point direction;
  bool collides = false;
  bool inserting = false;
  bool riding = false;
  WayPosition target;
  std::vector<boost::weak_ptr<Ball>> exclusions;
  boost::weak_ptr<BallEmpty> placeholder;
  Point placeholder_last;
  Point contact_last;
  float roll_remaining = 0;
  boost::weak_ptr<Ball> contact;
  boost::weak_ptr<Ball> previous_contact;
  std::vector<boost::weak_ptr<Ball>> contour_contacts;
  boost::weak_ptr<Ball> anchor;
  Point anchor_last;
  std::multimap<float, boost::weak_ptr<Ball>> candidates;
  std::int32_t generation = 0;
  boost::weak_ptr<GorvathRegion> head_ref;
  boost::weak_ptr<GorvathRegion> tail_ref;
};

} // namespace vorsk::zv::logic
