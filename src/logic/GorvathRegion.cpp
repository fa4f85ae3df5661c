/*
 * Drives a head or tail piece that rides one end of a chain: the head rides the front ball, the
 * tail the rear. While latched, update places it a fixed offset beyond its ball through align and
 * copies the chain's speed. Otherwise it drifts along the way on its own speed record and latches
 * again once the end ball comes within reach. Both paths end in turn_and_place, which turns it
 * toward its ball or the way's heading and then sets its segment and position. attach must run
 * before update does anything, and on_attach gives regions on a main way their drift speed.
 */
#include "logic/GorvathRegion.h"

#include <cmath>

#include "logic/Ball.h"
#include "logic/Game.h"
#include "logic/GameAction.h"
#include "logic/Sequence.h"
#include "logic/Tunables.h"
#include "logic/Way.h"
#include "vorsk/Ptr.h"

namespace vorsk::zv::logic {
namespace {

constexpr float pi = 3.1415927f;

void emit_teleportation(std::int32_t portal, Game* game) {
  if (portal >= 0 && game)
    game->emit(make_game_action<GameActionTeleportation>(GameActionType::teleportation,
                                                         static_cast<int>(portal)));
}

} // namespace

GorvathRegion::GorvathRegion() : Obj(math::Point2<float>(0, 0), -1) {}

GorvathRegion::GorvathRegion(std::int32_t kind, Sequence* sequence)
    : Obj(math::Point2<float>(0, 0), -1), kind_(kind) {
  attach(sequence);
}

Ball* GorvathRegion::end_ball() const {
  if (!sequence_) return nullptr;
  return kind_ == head ? sequence_->front_ball() : sequence_->rear_ball();
}

// Latched means the held ball is still its chain's end ball; once that ball stops being the end,
// the region is free.
bool GorvathRegion::is_latched() const {
  const boost::shared_ptr<Ball> b = ball_.lock();
  return b && b.get() == end_ball();
}

// On an empty chain only the chain is stored, and the held ball is left as it was.
void GorvathRegion::attach(Sequence* sequence) {
  sequence_ = sequence;
  Ball* b = end_ball();
  if (!b) return;
  ball_.reset();
  for (const boost::shared_ptr<Ball>& h : sequence->balls())
    if (h.get() == b) ball_ = h;
  segment_ = b->segment();
  set_position(b->position());
  align();
  set_angle(sequence->way()->angle_at(segment_));
}

void GorvathRegion::update(float dt) {
  if (!sequence_) return;
  const std::int32_t layer = sequence_->way()->layer_at(segment_);
  set_layer(layer == -1 ? -1 : layer + 1);
  if (is_latched()) {
    align();
    speed_.speed = sequence_->speed().speed;
  } else {
    ball_.reset();
    drift(dt);
  }
}

void GorvathRegion::align() {
  const boost::shared_ptr<Ball> b = ball_.lock();
  if (!b) return;
  const float r = Ball::radius();
  // The head sits one radius plus its offset ahead of its ball, and the tail the same distance
  // behind.
  const float a = kind_ == head ? r + tunables::gorvath_head_offset.value()
                                : -(r + tunables::gorvath_tail_offset.value());
  const Way& way = *sequence_->way();
  WayPosition place = b->way_position();
  float covered = 0;
  std::int32_t portal = -1;
  way.move_chord(b->position(), a, place, covered, portal);
  emit_teleportation(portal, game());
  turn_and_place(place, std::fabs(way.distance_between(b->way_position(), place)));
}

void GorvathRegion::drift(float dt) {
  Ball* e = end_ball();
  if (!e) return;
  const Way& way = *sequence_->way();
  float d = speed_.step(dt);
  WayPosition place(segment_, position());
  std::int32_t portal = -1;
  way.move_along(place, d, portal);
  emit_teleportation(portal, game());
  const float r = Ball::radius();
  const float gap = kind_ == head ? way.distance_of(place) - way.distance_of(e->way_position())
                                  : way.distance_of(e->way_position()) - way.distance_of(place);
  const float reach = r + (kind_ == head ? tunables::gorvath_head_offset.value()
                                         : tunables::gorvath_tail_offset.value());
  // Latches again when the end ball comes within reach: radius 10 and offset 5 give a reach of 15,
  // so a gap of 12 latches.
  if (reach > gap) {
    for (const boost::shared_ptr<Ball>& h : sequence_->balls())
      if (h.get() == e) ball_ = h;
  }
  turn_and_place(place, std::fabs(d));
}

void GorvathRegion::turn_and_place(const WayPosition& place, float step) {
  float target;
  if (const boost::shared_ptr<Ball> b = ball_.lock()) {
    const math::Point2<float> v =
        kind_ == head ? position() - b->position() : b->position() - position();
    target = std::atan2(v.x, v.y);
  } else {
    target = sequence_->way()->angle_at(segment_);
  }
  // Turning is capped by the distance moved, so a region that does not move does not turn.
  const float limit = tunables::gorvath_speed_rotation.value() * step;
  float diff = target - angle();
  // Wraps the difference into -pi..pi so the turn takes the short way: target 3.0 from angle -3.0
  // gives 6.0, which becomes about -0.28.
  if (std::fabs(diff) > pi) diff = diff > 0 ? diff - two_pi : diff + two_pi;
  if (std::fabs(diff) <= limit)
    set_angle(target);
  else
    set_angle(angle() + (diff > 0 ? limit : -limit));
  segment_ = place.index;
  set_position(place.point());
}

void GorvathRegion::on_attach() {
  Game* g = game();
  if (!g || !sequence_ || !g->is_main_way(sequence_->way())) return;
  const SpeedRecord& drift = g->way_settings(sequence_->way()).speed_gorvath_region;
  speed_.max = drift.max;
  // A tail keeps the drift acceleration's sign and a head gets it negated; off a main way the
  // speed record is left untouched.
  speed_.acceleration = kind_ == tail ? drift.acceleration : -drift.acceleration;
}

void GorvathRegion::on_detach() {
  if (Game* g = game()) g->forget_region(this);
}

// load reads the fields back in this same order, after the leading byte.
void GorvathRegion::save(io::OStream& out) const {
  out.write_byte(std::uint8_t(0));
  Obj::save(out);
  boost::shared_ptr<Sequence> chain;
  if (sequence_ && sequence_->game()) chain = sequence_->game()->sequence_handle(sequence_);
  io::write_shared(out, chain);
  out.write_int32(kind_);
  out.write_int32(segment_);
  io::write_weak(out, ball_);
  speed_.write(out);
}

void GorvathRegion::load(io::IStream& in) {
  std::uint8_t version = 0;
  io::read_byte(in, version);
  Obj::load(in);
  boost::shared_ptr<Sequence> chain;
  io::read_shared(in, chain);
  sequence_ = chain.get();
  io::read_int32(in, kind_);
  io::read_int32(in, segment_);
  io::read_weak(in, ball_);
  speed_.read(in);
}

} // namespace vorsk::zv::logic
