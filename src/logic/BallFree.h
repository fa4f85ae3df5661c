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
  BallFree(Game* game, const boost::shared_ptr<Ball>& ball, const SpeedRecord& speed,
           Point direction, bool collides, std::int32_t generation,
           const boost::weak_ptr<GorvathRegion>& head_ref,
           const boost::weak_ptr<GorvathRegion>& tail_ref);
  // Announces the ball still held; a placeholder still in a chain leaves it.
  ~BallFree() override;

  void save(io::OStream& out) const override;
  void load(io::IStream& in) override;
  void on_loaded(Game* game);

  // One frame: resolves the contacts gathered since the last one, then flies,
  // rolls into its placeholder or rides a gutter chain.
  void update(float dt);
  // A chain ball the contact step found touching this one.
  void consider(const boost::weak_ptr<Ball>& w);
  void resolve();
  // Lands in the placeholder and removes the group it completes.
  void arrive();
  // The placeholder was carried through a portal: the shot lands at its next
  // step, not in the middle of the chain's move.
  void arrive_soon() { arrival_due_ = true; }
  bool arrival_due() const { return arrival_due_; }
  // The point is passed now or within this step.
  bool reached(Point point, float dt) const;
  // Along d0 unless a former neighbour (a circle of radius r) is in the way;
  // then along the tangent past it nearest to d0.
  static Point ejection_direction(Point c, Point d0, const Ball* prev, const Ball* next, float r);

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

private:
  void ride(float dt);
  void roll_around(const Ball& c, const Ball& p, bool same_contact, float dt);
  bool consume_on_collision(Ball& h);
  void take_place_of(Ball& h);
  void explode();
  void become_contour_chain();
  // The chain now holds the ball; this object leaves the game.
  void let_go();
  // The body's fields in stream order, as far as the version has them, for
  // writing and reading alike.
  template <class Stream, class Self>
  static void transfer_fields(Stream& s, Self& self, std::uint8_t version);

  bool arrival_due_ = false;
  // A landed placeholder lives until the shot goes: it may have landed in
  // the middle of its own move.
  boost::shared_ptr<Ball> landed_placeholder_;
};

} // namespace vorsk::zv::logic
