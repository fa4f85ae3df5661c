/*
 * Implements a chain of balls on one way, kept in balls_ from the rear ball (list front) to the
 * front ball (list back). The chain moves by moving its lead ball and packing the others at two
 * radii, and it splits, joins and removes runs of matching colour; every structural change calls
 * note_changed so the Game can react. It can own a head and a tail gorvath region that follow it
 * through splits and joins. Balls and regions are added to the Game as they are made or loaded and
 * removed when the chain drops them.
 */
#include "logic/Sequence.h"

#include <algorithm>
#include <cmath>

#include "logic/Ball.h"
#include "logic/Game.h"
#include "logic/GameAction.h"
#include "logic/GorvathRegion.h"
#include "logic/PowerBalls.h"
#include "logic/SpeedControl.h"
#include "logic/Tunables.h"
#include "logic/Way.h"
#include "platform/crt.h"
#include "vorsk/Log.h"
#include "vorsk/Ptr.h"

namespace vorsk::zv::logic {
namespace {

LogChannel& sequence_warning() {
  static LogChannel channel("Logic.Sequence", log_flag_warning);
  return channel;
}

// Alternates red and black across every chain in debug colouring.
bool debug_next_is_red = true;

} // namespace

Sequence::Sequence() = default;

Sequence::Sequence(Game* game, Way* way, const SpeedRecord& speed)
    : game_(game), way_(way), speed_(speed) {}

// Only a chain that knows its game removes its balls and regions from it; a loaded chain before
// on_loaded removes nothing.
Sequence::~Sequence() {
  if (!game_) return;
  if (head_) game_->remove_obj(head_);
  if (tail_) game_->remove_obj(tail_);
  for (const boost::shared_ptr<Ball>& b : balls_) game_->remove_obj(b);
}

Ball* Sequence::rear_ball() const { return balls_.empty() ? nullptr : balls_.front().get(); }
Ball* Sequence::front_ball() const { return balls_.empty() ? nullptr : balls_.back().get(); }

BallList::iterator Sequence::find(const Ball& ball) {
  return std::find_if(balls_.begin(), balls_.end(),
                      [&](const boost::shared_ptr<Ball>& b) { return b.get() == &ball; });
}

BallList::const_iterator Sequence::find(const Ball& ball) const {
  return std::find_if(balls_.begin(), balls_.end(),
                      [&](const boost::shared_ptr<Ball>& b) { return b.get() == &ball; });
}

// Positive offsets step toward the front, negative toward the rear; leaving either end gives null.
Ball* Sequence::neighbour(const Ball& ball, int offset) const {
  BallList::const_iterator it = find(ball);
  if (it == balls_.end()) return nullptr;
  for (; offset > 0; --offset)
    if (++it == balls_.end()) return nullptr;
  for (; offset < 0; ++offset) {
    if (it == balls_.begin()) return nullptr;
    --it;
  }
  return it->get();
}

// Both balls must belong to this chain, not just lie next to each other.
bool Sequence::are_adjacent(const Ball& a, const Ball& b) const {
  if (a.sequence() != this || b.sequence() != this) return false;
  return neighbour(a, 1) == &b || neighbour(a, -1) == &b;
}

// Both chains must be non-empty: their end balls are used without a check.
bool Sequence::ends_match(const Sequence& rear, const Sequence& front) {
  return Ball::matches(rear.front_ball()->color(), front.rear_ball()->color());
}

void Sequence::note_changed() const {
  if (game_) game_->note_chains_changed();
}

// The balls are neither removed from the game nor detached.
void Sequence::release_balls() {
  note_changed();
  balls_.clear();
}

void Sequence::push_back(const boost::shared_ptr<Ball>& ball) {
  note_changed();
  balls_.push_back(ball);
  ball->set_sequence(this);
}

void Sequence::push_front(const boost::shared_ptr<Ball>& ball) {
  note_changed();
  balls_.push_front(ball);
  ball->set_sequence(this);
}

// When the way reports ref ahead of the new ball, the ball joins at the rear; otherwise at the
// front.
void Sequence::add_ball_at_end(const boost::shared_ptr<Ball>& ball, const Ball& ref) {
  if (way_->is_ahead(ref.way_position(), ball->way_position()))
    push_front(ball);
  else
    push_back(ball);
}

// --- Regions -----------------------------------------------------------------

boost::shared_ptr<GorvathRegion> Sequence::take_head() {
  boost::shared_ptr<GorvathRegion> h;
  h.swap(head_);
  if (h) h->set_sequence(nullptr);
  return h;
}

boost::shared_ptr<GorvathRegion> Sequence::take_tail() {
  note_changed();
  boost::shared_ptr<GorvathRegion> t;
  t.swap(tail_);
  if (t) t->set_sequence(nullptr);
  return t;
}

void Sequence::set_head(const boost::shared_ptr<GorvathRegion>& head) {
  head_ = head;
  if (head_) head_->set_sequence(this);
}

void Sequence::set_tail(const boost::shared_ptr<GorvathRegion>& tail) {
  note_changed();
  tail_ = tail;
  if (tail_) tail_->set_sequence(this);
}

// Needs the game, since both regions are added to it at once.
void Sequence::make_regions() {
  note_changed();
  head_.reset(new GorvathRegion(GorvathRegion::head, this));
  tail_.reset(new GorvathRegion(GorvathRegion::tail, this));
  game_->add_obj(head_);
  game_->add_obj(tail_);
}

// The game is set first, so note_changed and the added objects reach it.
void Sequence::on_loaded(Game* game) {
  game_ = game;
  note_changed();
  for (const boost::shared_ptr<Ball>& b : balls_) {
    b->relink(game);
    game->add_obj(b);
  }
  for (const boost::shared_ptr<GorvathRegion>* r : {&head_, &tail_}) {
    if (!*r) continue;
    (*r)->relink(game);
    game->add_obj(*r);
  }
}

// --- Movement ----------------------------------------------------------------

void Sequence::update(float dt) {
  if (balls_.empty()) return;
  const bool main_way = game_->is_main_way(way_);
  // On the main way the connection count survives only while the speed changer is pulling the
  // chain back.
  if (main_way && !speed_changer::pulls_back(*game_, *this)) connection_count_ = 0;
  game_->speed_control().apply(*this);
  const float d = speed_.step(dt);
  // A move cut short by an end of the way stops the chain.
  if (!move(d)) speed_.speed = 0;
  if (head_) head_->update_all(dt);
  if (tail_) tail_->update_all(dt);
  for (const boost::shared_ptr<Ball>& b : balls_) b->update_all(dt);
  // The rolling sound is emitted only on the main way and only from the threshold speed up.
  if (speed_.speed >= tunables::sequence_speed_for_sound_rolling.value() && main_way)
    game_->emit(
        make_game_action<GameActionSequenceRoll>(GameActionType::sequence_roll, speed_.speed));
}

// Needs at least one ball. Example: d 5 with 3 left to the end moves 3 and returns false; a
// negative room counts as 0.
bool Sequence::move(float d) {
  if (d == 0) return true;
  Ball* lead = d > 0 ? front_ball() : rear_ball();
  float room = d > 0 ? way_->distance_to_end(lead->way_position())
                     : way_->distance_from_start(lead->way_position());
  if (room < 0) room = 0;
  bool result = true;
  if (std::fabs(d) > room) {
    d = d > 0 ? room : -room;
    result = false;
  }
  lead->move_along(d);
  // Moving forward the balls behind follow the front ball; moving back the balls ahead follow the
  // rear ball.
  pack(d > 0 ? -1 : 1);
  return result;
}

// direction < 0 walks from the front ball toward the rear, keeping each ball two radii behind the
// one ahead; otherwise it walks from the rear forward.
void Sequence::pack(int direction) {
  const float spacing = 2 * Ball::radius();
  if (direction < 0) {
    for (auto it = balls_.rbegin(), ahead = it; it != balls_.rend(); ahead = it++)
      if (it != ahead) (*it)->keep_distance_from(**ahead, -spacing);
  } else {
    for (auto it = balls_.begin(), behind = it; it != balls_.end(); behind = it++)
      if (it != behind) (*it)->keep_distance_from(**behind, spacing);
  }
}

// The front ball is set to the given position and every other ball is laid behind it with the
// way's angle at its segment.
void Sequence::lay_behind(const WayPosition& front) {
  if (balls_.empty()) return;
  Ball& lead = *balls_.back();
  lead.set_segment(front.index);
  lead.set_position(front.point());
  lead.set_angle(way_->angle_at(front.index));
  const float spacing = 2 * Ball::radius();
  for (auto it = std::next(balls_.rbegin()), ahead = balls_.rbegin(); it != balls_.rend();
       ahead = it++) {
    (*it)->keep_distance_from(**ahead, -spacing);
    (*it)->set_angle(way_->angle_at((*it)->segment()));
  }
}

// Side 1 brings the rear ball up to the given ball and packs forward; any other side brings the
// front ball and packs backward. The result is move_next_to's.
bool Sequence::attach_to(const Ball& ball, int side) {
  if (balls_.empty()) return false;
  if (side == 1) {
    const bool result = rear_ball()->move_next_to(ball, 1);
    pack(1);
    return result;
  }
  const bool result = front_ball()->move_next_to(ball, -1);
  pack(-1);
  return result;
}

void Sequence::add_balls(int count, int max_run, const WayPosition& start, int side,
                         const ColorSource& colour_source, bool avoid_repeat) {
  // After this guard the run length drawn below lies in 1..max_run.
  if (max_run <= 0) {
    // Sub-level data that leaves the run length at 0 would divide by zero.
    sequence_warning().entry() << "Run length " << max_run << " for new balls; using 1"
                               << std::endl;
    max_run = 1;
  }
  const float spacing = side == 1 ? 2 * Ball::radius() : -2 * Ball::radius();
  int run = 0;
  Color colour = Color::empty;
  Ball* previous = nullptr;
  for (int i = 0; i < count; ++i) {
    if (run == 0) {
      // The debug colouring uses runs of 2 and the red/black flag shared by all chains.
      if (tunables::debug_color_in_2_colors.value()) {
        run = 2;
        colour = debug_next_is_red ? Color::red : Color::black;
        debug_next_is_red = !debug_next_is_red;
      } else {
        const Color last = colour;
        colour = colour_source();
        // With avoid_repeat a run takes a colour other than the last one if ten redraws find one;
        // otherwise the repeat stays.
        for (int k = 0; avoid_repeat && k < 10 && colour == last; ++k) colour = colour_source();
        // Example: max_run 3 and a draw of 7 give 7 % 3 + 1 = 2 balls.
        run = platform::crt::rand() % max_run + 1;
      }
    }
    boost::shared_ptr<Ball> ball(
        new Ball(Ball::Point(0, 0), -1, this,
                 BallType(static_cast<int>(BallKind::plain), static_cast<int>(colour))));
    ball->set_rotation(static_cast<float>(2 * platform::crt::rand()) * 0.00009587673f);
    // Side 1 grows the chain at the front with positive spacing; any other side grows it at the
    // rear with negative spacing.
    if (side == 1)
      push_back(ball);
    else
      push_front(ball);
    // The first ball sits at start; each later ball starts on the previous one and is pushed two
    // radii away.
    if (!previous) {
      ball->set_segment(start.index);
      ball->set_position(start.point());
    } else {
      ball->set_segment(previous->segment());
      ball->set_position(previous->position());
      ball->keep_distance_from(*previous, spacing);
    }
    ball->set_angle(way_->angle_at(ball->segment()));
    game_->add_obj(ball);
    previous = ball.get();
    --run;
  }
}

// The hit ball's list entry is overwritten by a placeholder at its place, linked to the shot; slot
// gets a weak handle to it. The hit ball is detached but stays in the game, and is returned; a
// ball not found gives an empty handle.
boost::shared_ptr<Ball> Sequence::insert_placeholder(const Ball& hit,
                                                     const boost::weak_ptr<BallFree>& shot,
                                                     boost::weak_ptr<BallEmpty>& slot) {
  note_changed();
  BallList::iterator it = find(hit);
  if (it == balls_.end()) return boost::shared_ptr<Ball>();
  boost::shared_ptr<Ball> hit_handle = *it;
  boost::shared_ptr<BallEmpty> placeholder(new BallEmpty(hit.position(), shot));
  placeholder->set_sequence(this);
  placeholder->set_segment(hit.segment());
  placeholder->set_angle(hit.angle());
  *it = placeholder;
  game_->add_obj(placeholder);
  slot = placeholder;
  hit_handle->detach_from_sequence();
  return hit_handle;
}

// Unlike exchange_ball, the old ball is removed from the game; a ball not found changes nothing.
void Sequence::replace_ball(const Ball& old, const boost::shared_ptr<Ball>& ball) {
  note_changed();
  BallList::iterator it = find(old);
  if (it == balls_.end()) return;
  // Keeps the old ball alive until it has been announced and replaced.
  const boost::shared_ptr<Ball> keep = *it;
  game_->remove_obj(keep);
  *it = ball;
  ball->set_sequence(this);
}

// The old ball is detached and returned while staying in the game.
boost::shared_ptr<Ball> Sequence::exchange_ball(const Ball& old,
                                                const boost::shared_ptr<Ball>& ball) {
  note_changed();
  BallList::iterator it = find(old);
  if (it == balls_.end()) return boost::shared_ptr<Ball>();
  boost::shared_ptr<Ball> out = *it;
  *it = ball;
  ball->set_sequence(this);
  out->detach_from_sequence();
  return out;
}

// When b is directly ahead of a the new part starts at b, otherwise at a.
Sequence* Sequence::split_between(const Ball& a, const Ball& b) {
  if (neighbour(a, 1) == &b) return split(const_cast<Ball*>(&b));
  return split(const_cast<Ball*>(&a));
}

// --- Groups ------------------------------------------------------------------

void Sequence::group_bounds(const Ball& ball, Ball*& start, int& ahead, int& behind) const {
  ahead = behind = 0;
  start = nullptr;
  const BallList::const_iterator at = find(ball);
  if (at == balls_.end()) return;
  int c = ball.color();
  for (auto it = std::next(at); it != balls_.end() && Ball::matches((*it)->color(), c); ++it) {
    ++ahead;
    c = (*it)->color();
  }
  c = ball.color();
  BallList::const_iterator first = at;
  while (first != balls_.begin()) {
    const BallList::const_iterator prev = std::prev(first);
    if (!Ball::matches((*prev)->color(), c)) break;
    ++behind;
    c = (*prev)->color();
    first = prev;
  }
  start = first->get();
}

// The balls are detached but stay in the game. Placeholders are taken out without being reported.
void Sequence::remove_run(Ball* start, int count, BallVector& removed, Sequence*& new_part) {
  note_changed();
  removed.clear();
  new_part = nullptr;
  BallList::iterator it = find(*start);
  for (int k = 0; k < count && it != balls_.end(); ++k) {
    const boost::shared_ptr<Ball> b = *it;
    it = balls_.erase(it);
    b->detach_from_sequence();
    if (b->color() != static_cast<int>(Color::empty)) removed.push_back(b);
  }
  // A chain left empty is handed to drop_sequence and nothing after that touches it.
  if (balls_.empty()) {
    game_->drop_sequence(this);
    return;
  }
  // The part ahead of the run is split off; a run that reached the front leaves none, and a run
  // starting at the rear leaves the rest as this chain, so split returns null.
  new_part = split(it == balls_.end() ? nullptr : it->get());
}

// The ball is detached but not removed from the game.
boost::shared_ptr<Ball> Sequence::take_out(const Ball& ball, Sequence*& new_part) {
  new_part = nullptr;
  const BallList::iterator it = find(ball);
  if (it == balls_.end()) return boost::shared_ptr<Ball>();
  const boost::shared_ptr<Ball> handle = *it;
  BallVector removed;
  remove_run(handle.get(), 1, removed, new_part);
  return handle;
}

// Example: a red ball with one red ahead and one behind makes 3 and is removed; with only two,
// nothing is.
Sequence* Sequence::consume_group(const Ball& ball, BallVector& removed) {
  removed.clear();
  Ball* start = nullptr;
  int ahead = 0, behind = 0;
  group_bounds(ball, start, ahead, behind);
  const int total = ahead + behind + 1;
  return total >= 3 ? consume(start, total, removed) : nullptr;
}

// The run must reach at least one ball ahead of the joint, that is into the chain just joined; two
// reds behind and none ahead give nothing.
Sequence* Sequence::consume_joint(const Ball& ball, BallVector& removed) {
  removed.clear();
  Ball* start = nullptr;
  int ahead = 0, behind = 0;
  group_bounds(ball, start, ahead, behind);
  const int total = ahead + behind + 1;
  return ahead >= 1 && total >= 3 ? consume(start, total, removed) : nullptr;
}

Sequence* Sequence::consume_from(Ball* ball, int count, BallVector& removed) {
  return consume(ball, count, removed);
}

// Example with impulse 50: this chain goes from 20 to -30, and the new part gains 50 and starts
// its connection count at 1.
Sequence* Sequence::consume(Ball* start, int count, BallVector& removed) {
  Sequence* new_part = nullptr;
  remove_run(start, count, removed, new_part);
  for (const boost::shared_ptr<Ball>& b : removed) game_->remove_obj(b);
  const float impulse = tunables::sequence_impulse_consume.value();
  speed_.speed -= impulse;
  if (new_part) {
    new_part->speed_.speed += impulse;
    new_part->connection_count_ = 1;
  }
  return new_part;
}

// The node and every ball ahead of it go to a new chain owned by the game, with this chain's speed
// and head; the tail stays here. Null, the rear ball or a foreign ball split nothing.
Sequence* Sequence::split(Ball* node) {
  note_changed();
  if (!node || node == rear_ball()) return nullptr;
  const BallList::iterator it = find(*node);
  if (it == balls_.end()) return nullptr;
  boost::shared_ptr<Sequence> part(new Sequence(game_, way_, speed_));
  part->balls_.splice(part->balls_.end(), balls_, it, balls_.end());
  for (const boost::shared_ptr<Ball>& b : part->balls_) b->set_sequence(part.get());
  game_->add_sequence(part);
  // The head stays latched to the same front ball, now the new part's.
  if (head_) part->set_head(take_head());
  // Only the part that was driving keeps moving.
  if (speed_.acceleration > 0 || (speed_.acceleration == 0 && speed_.speed >= 0))
    part->speed_ = SpeedRecord(0, 0, 0);
  else
    speed_ = SpeedRecord(0, 0, 0);
  return part.get();
}

// --- Chains meeting ------------------------------------------------------------

void Sequence::try_connect(Sequence& front) {
  // Both chains must have balls; the gap is measured from this chain's front ball to the other's
  // rear ball.
  Ball* a = front_ball();
  Ball* b = front.rear_ball();
  if (!a || !b) return;
  const float gap = way_->distance_between(a->way_position(), b->way_position());
  // A head meeting the tail ahead within gorvath_connect_path destroys both regions, whether or
  // not the balls join.
  if (head_ && front.tail_ && gap < tunables::gorvath_connect_path.value()) {
    const boost::shared_ptr<GorvathRegion> h = take_head();
    const boost::shared_ptr<GorvathRegion> t = front.take_tail();
    game_->remove_obj(h);
    game_->remove_obj(t);
    game_->emit(make_game_action<GameActionHeadAndTailDestroing>(
        GameActionType::head_and_tail_destroing, h->position().x, h->position().y, t->position().x,
        t->position().y));
    game_->on_head_and_tail_destroyed();
  }
  const float r2 = 2 * Ball::radius();
  // Farther than two radii, the point two radii along the way from this chain's front ball is
  // found; if the other's rear ball is still ahead of it the chains do not yet touch.
  if (gap > r2) {
    WayPosition touch = a->way_position();
    float covered = 0;
    std::int32_t portal = -1;
    way_->move_chord(a->position(), r2, touch, covered, portal);
    if (way_->is_ahead(b->way_position(), touch)) return;
  }
  connect(front);
}

// front is merged into this chain and dropped; this chain keeps the position of the rear part.
void Sequence::connect(Sequence& front) {
  note_changed();
  game_->emit(make_game_action(GameActionType::sequences_connection));
  const bool on_contour = game_->contour() && way_ == game_->contour().get();
  // choose_speed_limits returns one of its arguments, so the address tells which one was picked.
  if (&choose_speed_limits(speed_, front.speed_, on_contour) == &front.speed_)
    speed_.set_limits(front.speed_);

  const bool main_way = game_->is_main_way(way_);
  const std::int32_t n = front.connection_count_;
  // Example: speeds 40 and 20 average 30; on the main way with count 3, min 10 and increment 5 the
  // cap is 10 + 2·5 = 20, so the speed becomes 20.
  float v = (speed_.speed + front.speed_.speed) / 2;
  if (main_way && n != 0) {
    const float cap =
        tunables::sequence_speed_after_connect_min.value() +
        static_cast<float>(n - 1) * tunables::sequence_speed_after_connect_increment.value();
    v = std::min(v, cap);
  }
  speed_.speed = v;

  // The joint is this chain's front ball before front's balls are appended behind it.
  Ball* joint = front_ball();
  append_balls(front.balls_.begin(), front.balls_.end());
  if (front.head_) {
    // Announced, so that its knock record goes with it.
    if (head_) game_->remove_obj(take_head());
    set_head(front.take_head());
  }

  // Joining while playing on the main way can remove a run through the joint, but only when front
  // carries a connection count.
  if (game_->phase() == playing && main_way && n != 0) {
    const int t = game_->tails_ahead(this);
    const bool whole = head_ && tail_;
    BallVector removed;
    Sequence* new_part = consume_joint(*joint, removed);
    if (!removed.empty()) {
      ConsumeInfo info;
      info.balls = &removed;
      info.advance_mission = true;
      info.by_player = true;
      info.award_points = true;
      // A whole gorvath counts as destroyed when this removal empties a chain that had both
      // regions.
      info.gorvath_destroyed = balls_.empty() && whole;
      info.tails_ahead = t;
      info.way = way_;
      game_->consume_balls(info);
    }
    // The new part's count grows by n on top of the 1 that consume gave it.
    if (new_part) new_part->connection_count_ += n;
  }

  // front's list is emptied before it is dropped, because a chain's destructor removes every ball
  // it still lists from the game.
  front.balls_.clear();
  game_->drop_sequence(&front);
}

// Balls are removed and detached. A full pair of regions is removed; a lone head passes to the
// rear neighbour and a lone tail to the front neighbour, and without such a neighbour it is
// removed.
void Sequence::clear() {
  note_changed();
  BallList gone;
  gone.swap(balls_);
  for (const boost::shared_ptr<Ball>& b : gone) {
    game_->remove_obj(b);
    b->detach_from_sequence();
  }
  if (head_ && tail_) {
    game_->remove_obj(take_head());
    game_->remove_obj(take_tail());
  } else if (head_) {
    if (Sequence* rear = game_->rear_neighbour(this)) {
      rear->set_head(take_head());
      rear->head_->attach(rear);
    } else {
      game_->remove_obj(take_head());
    }
  } else if (tail_) {
    if (Sequence* front = game_->front_neighbour(this)) {
      front->set_tail(take_tail());
      front->tail_->attach(front);
    } else {
      game_->remove_obj(take_tail());
    }
  }
}

// --- Saved body ----------------------------------------------------------------

void Sequence::save(io::OStream& out) const {
  out.write_byte(std::uint8_t(0));
  // The way is saved as the game's shared handle for it, or as an empty handle when the chain has
  // no game.
  io::write_shared(out, game_ ? game_->way_handle(way_) : boost::shared_ptr<Way>());
  speed_.write(out);
  out.write_int32(static_cast<std::int32_t>(balls_.size()));
  for (const boost::shared_ptr<Ball>& b : balls_) io::write_shared(out, b);
  io::write_shared(out, head_);
  io::write_shared(out, tail_);
  out.write_int32(connection_count_);
}

void Sequence::load(io::IStream& in) {
  std::uint8_t version = 0;
  io::read_byte(in, version);
  // The game is cleared before push_back, so note_changed does not reach any game until on_loaded.
  game_ = nullptr;
  boost::shared_ptr<Way> way;
  io::read_shared(in, way);
  way_ = way.get();
  speed_.read(in);
  balls_.clear();
  // Each record reads bytes of its own, so a damaged count ends with the stream.
  const std::int64_t count = io::read_length(in, true);
  for (std::int64_t i = 0; i < count && in.good(); ++i) {
    boost::shared_ptr<Ball> b;
    io::read_shared(in, b);
    // Empty ball records are skipped.
    if (b) push_back(b);
  }
  io::read_shared(in, head_);
  io::read_shared(in, tail_);
  io::read_int32(in, connection_count_);
}

// Off the contour, front's limits win only when both accelerations are positive and this chain's
// is not larger: 2 and 3 pick front, 4 and 3 keep self. On the contour front wins whenever this
// chain's acceleration is 0.
const SpeedRecord& choose_speed_limits(const SpeedRecord& self, const SpeedRecord& front,
                                       bool on_contour) {
  if (on_contour) return self.acceleration == 0 ? front : self;
  return self.acceleration > 0 && front.acceleration > 0 && self.acceleration <= front.acceleration
             ? front
             : self;
}

} // namespace vorsk::zv::logic
