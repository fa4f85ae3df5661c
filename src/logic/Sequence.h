#pragma once
// A chain of touching balls on one way: moves as one body, finds and removes
// groups, splits where a group left, joins the chain ahead when they touch,
// and carries a gorvath's head and tail at its ends.
#include <cstdint>
#include <list>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "logic/Color.h"
#include "logic/SpeedRecord.h"
#include "logic/WayPosition.h"
#include "vorsk/Stream.h"

namespace vorsk::zv::logic {

class Ball;
class BallEmpty;
class BallFree;
class Game;
class GorvathRegion;
class Way;

using BallList = std::list<boost::shared_ptr<Ball>>;
using BallVector = std::vector<boost::shared_ptr<Ball>>;
using ColorSource = boost::function<Color()>;

class Sequence : public io::Object {
public:
  // Default: what the object factory makes before loading.
  Sequence();
  Sequence(Game* game, Way* way, const SpeedRecord& speed);
  // Announces the removal of the regions still held and of every ball.
  ~Sequence() override;

  void save(io::OStream& out) const override;
  void load(io::IStream& in) override;
  // After loading: takes the game, relinks and announces every ball, the
  // head and the tail.
  void on_loaded(Game* game);

  // --- Queries ------------------------------------------------------------
  Game* game() const { return game_; }
  Way* way() const { return way_; }
  SpeedRecord& speed() { return speed_; }
  const SpeedRecord& speed() const { return speed_; }
  const BallList& balls() const { return balls_; }
  std::size_t size() const { return balls_.size(); }
  bool empty() const { return balls_.empty(); }
  // Rear-most and front-most balls; null when empty.
  Ball* rear_ball() const;
  Ball* front_ball() const;
  const boost::shared_ptr<GorvathRegion>& head() const { return head_; }
  const boost::shared_ptr<GorvathRegion>& tail() const { return tail_; }
  std::int32_t connection_count() const { return connection_count_; }
  void set_connection_count(std::int32_t n) { connection_count_ = n; }

  // The ball offset places away (negative = behind); null past an end.
  Ball* neighbour(const Ball& ball, int offset) const;
  bool are_adjacent(const Ball& a, const Ball& b) const;
  // Whether the front-most colour of rear matches the rear-most of front.
  static bool ends_match(const Sequence& rear, const Sequence& front);

  // --- Balls in and out of the list ---------------------------------------
  // At the front end / at the rear end; the ball joins this chain.
  void push_back(const boost::shared_ptr<Ball>& ball);
  void push_front(const boost::shared_ptr<Ball>& ball);
  // At the rear end when the ball lies behind ref, else at the front end.
  void add_ball_at_end(const boost::shared_ptr<Ball>& ball, const Ball& ref);
  template <class It>
  void append_balls(It first, It last) {
    for (; first != last; ++first) push_back(*first);
  }
  // Empties the list without announcing (the balls went elsewhere).
  void release_balls();

  // --- Regions ------------------------------------------------------------
  boost::shared_ptr<GorvathRegion> take_head();
  boost::shared_ptr<GorvathRegion> take_tail();
  void set_head(const boost::shared_ptr<GorvathRegion>& head);
  void set_tail(const boost::shared_ptr<GorvathRegion>& tail);
  // A new head and tail for this chain, announced to the game.
  void make_regions();

  // --- Movement -----------------------------------------------------------
  void update(float dt);
  // Moves the leading ball by d and packs the rest behind it; false when an
  // end of a closed way stopped it.
  bool move(float d);
  // -1: front to rear, each ball 2r behind the one ahead; 1: rear to front.
  void pack(int direction);
  // The front-most ball at front, the others 2r behind each other.
  void lay_behind(const WayPosition& front);
  // Side 1: the rear-most ball 2r ahead of ball, packed forward; side -1:
  // the front-most ball 2r behind it, packed backward.
  bool attach_to(const Ball& ball, int side);

  // Creates count balls from start, appended ahead (side 1) or behind
  // (otherwise), in runs of at most max_run balls of one colour.
  void add_balls(int count, int max_run, const WayPosition& start, int side,
                 const ColorSource& colour_source, bool avoid_repeat);

  // Puts a placeholder linked to the shot in hit's place and slot; returns
  // hit's handle, which no longer belongs to the chain. Null when hit is not
  // in this chain.
  boost::shared_ptr<Ball> insert_placeholder(const Ball& hit, const boost::weak_ptr<BallFree>& shot,
                                             boost::weak_ptr<BallEmpty>& slot);
  // Announces old's removal and puts the new ball in its slot.
  void replace_ball(const Ball& old, const boost::shared_ptr<Ball>& ball);
  // Puts the ball in old's slot without announcing either; old leaves the
  // chain and its handle is returned.
  boost::shared_ptr<Ball> exchange_ball(const Ball& old, const boost::shared_ptr<Ball>& ball);
  // Splits at whichever of two adjacent balls lies ahead.
  Sequence* split_between(const Ball& a, const Ball& b);

  // --- Groups -------------------------------------------------------------
  // The run of matching colours around ball, compared link by link; no run
  // (start null, 0 and 0) when the ball is not in this chain.
  void group_bounds(const Ball& ball, Ball*& start, int& ahead, int& behind) const;
  // Takes count balls from start out of the chain; removed gets those with a
  // colour. The chain is dropped when it empties, else split after the run.
  void remove_run(Ball* start, int count, BallVector& removed, Sequence*& new_part);
  // One ball out, without impulse; null when it is not in this chain.
  boost::shared_ptr<Ball> take_out(const Ball& ball, Sequence*& new_part);
  // The group around ball when it holds three or more balls.
  Sequence* consume_group(const Ball& ball, BallVector& removed);
  // The same, only with a matching ball ahead of the joint.
  Sequence* consume_joint(const Ball& ball, BallVector& removed);
  Sequence* consume_from(Ball* ball, int count, BallVector& removed);
  // Removes the run, announces it and pushes the two parts apart.
  Sequence* consume(Ball* start, int count, BallVector& removed);
  // node: the first ball of the part ahead. Null when nothing splits off.
  Sequence* split(Ball* node);

  // --- Chains meeting -----------------------------------------------------
  void try_connect(Sequence& front);
  void connect(Sequence& front);
  // Announces the balls as removed, empties the list and hands the regions on.
  void clear();

private:
  void note_changed() const;
  BallList::iterator find(const Ball& ball);
  BallList::const_iterator find(const Ball& ball) const;
  void announce_removed(const boost::shared_ptr<Ball>& ball);

  Game* game_ = nullptr;
  Way* way_ = nullptr;
  SpeedRecord speed_;
  BallList balls_;
  boost::shared_ptr<GorvathRegion> head_;
  boost::shared_ptr<GorvathRegion> tail_;
  std::int32_t connection_count_ = 0;
};

// Which limits a chain keeps when it joins the front chain: on the contour
// its own unless its acceleration is 0; elsewhere the front's when both
// accelerate forward and its own acceleration is not above the front's.
const SpeedRecord& choose_speed_limits(const SpeedRecord& self, const SpeedRecord& front,
                                       bool on_contour);

} // namespace vorsk::zv::logic
