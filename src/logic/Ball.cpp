/*
 * Moves a ball along its chain's way, and saves and loads it. Each move (move_along, move_next_to,
 * keep_distance_from) asks the way for a new segment and point, then ends in place. place reports
 * a passed portal to the game, turns the heading toward the way, and advances the rolling rotation
 * by distance over radius. update keeps the ball's layer matched to its segment and, while
 * correcting_heading is set, turns the heading by a bounded step each frame. way_reads caches the
 * layer and angle of the current segment, keyed by the way's serial and the segment.
 */
#include "logic/Ball.h"

#include <cmath>

#include "logic/Game.h"
#include "logic/GameAction.h"
#include "logic/Sequence.h"
#include "logic/Tunables.h"
#include "logic/Way.h"
#include "vorsk/Ptr.h"

namespace vorsk::zv::logic {
namespace {

constexpr float pi = 3.1415927f;
constexpr float half_pi = pi / 2;

// Turns an angle by π the way a reversed rolling sense needs it.
float turn_by_pi(float a) { return a > 0 ? a - pi : a + pi; }

float sign(float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); }

float length(const Ball::Point& p) { return std::sqrt(p.x * p.x + p.y * p.y); }

} // namespace

// The default ball has a rolling sense of 0, so place adds no rotation until a sense is loaded or
// set.
Ball::Ball() : Obj(Point(0, 0), -1), type_(-1, -1), roll_direction_(0) {}

Ball::Ball(Point position, int layer, BallType type) : Obj(position, layer), type_(type) {}

Ball::Ball(Point position, int layer, Sequence* sequence, BallType type)
    : Obj(position, layer), sequence_(sequence), type_(type) {}

Ball::Ball(const Ball& other)
    : Obj(other),
      sequence_(other.sequence_),
      segment_(other.segment_),
      type_(other.type_),
      roll_direction_(other.roll_direction_),
      correcting_heading_(other.correcting_heading_) {}

// Copying through Ball's own constructor slices off any derived part.
Obj* Ball::clone() const { return new Ball(*this); }

bool Ball::matches(int a, int b) {
  return colors_match(static_cast<Color>(a), static_cast<Color>(b));
}

float Ball::radius() { return tunables::ball_radius.value(); }

Way* Ball::way() const { return sequence_ ? sequence_->way() : nullptr; }

WayPosition Ball::way_position() const { return WayPosition(segment_, position()); }

Game* Ball::owner_game() const {
  if (game()) return game();
  return sequence_ ? sequence_->game() : nullptr;
}

void Ball::on_portal() {}

Ball::WayReads& Ball::way_reads(const Way& way) {
  // The cache is rebuilt when either the way's serial or the segment differs. The angle is then
  // only marked stale; align_heading reads it when first needed.
  if (reads_.way != way.serial() || reads_.segment != segment_) {
    reads_.way = way.serial();
    reads_.segment = segment_;
    reads_.layer = way.layer_at(segment_);
    reads_.has_angle = false;
  }
  return reads_;
}

void Ball::update(float dt) {
  // A free ball keeps its own layer; only a chained ball follows its way.
  if (!sequence_) return;
  set_layer(way_reads(*sequence_->way()).layer);
  if (correcting_heading_)
    correcting_heading_ = !align_heading(tunables::ball_speed_correction_dir.value() * dt);
}

bool Ball::align_heading(float max_step) {
  WayReads& reads = way_reads(*sequence_->way());
  if (!reads.has_angle) {
    // The way's angle is read at most once per segment; later calls reuse it.
    reads.angle = sequence_->way()->angle_at(segment_);
    reads.has_angle = true;
  }
  float target = reads.angle;
  if (roll_direction_ < 0) target = turn_by_pi(target);
  float e = target - angle();
  // One wrap suffices while the target and the heading both lie within ±π, because their
  // difference then lies within ±2π.
  if (std::fabs(e) > pi) e = e > 0 ? e - two_pi : e + two_pi;
  // For example, with target 0.2 and heading 3.0, e is -2.8. That is beyond π/2, so the rolling
  // sense flips, the target becomes about -2.94 and e becomes about 0.34. The ball then rolls
  // backwards instead of turning through 160°.
  if (std::fabs(e) > half_pi) {
    roll_direction_ = -roll_direction_;
    target = turn_by_pi(target);
    e = turn_by_pi(e);
  }
  bool aligned;
  float heading;
  // A step that would reach the target lands exactly on it, so the heading never overshoots and
  // swings back.
  if (std::fabs(e) <= max_step) {
    heading = target;
    aligned = true;
  } else {
    heading = angle() + sign(e) * max_step;
    aligned = false;
  }
  // A full step can carry the heading just past ±π; one wrap brings it back.
  if (std::fabs(heading) > pi) heading = heading > 0 ? heading - two_pi : heading + two_pi;
  set_angle(heading);
  return aligned;
}

void Ball::place(std::int32_t segment, Point position, float moved, std::int32_t portal) {
  if (portal >= 0) {
    // The teleportation action carries the portal index, and is sent only when some game is
    // reachable.
    if (Game* g = owner_game())
      g->emit(make_game_action<GameActionTeleportation>(GameActionType::teleportation,
                                                        static_cast<int>(portal)));
  }
  // The heading aligns to the segment the ball is leaving, before it is set.
  if (sequence_)
    align_heading(portal >= 0 ? infinity : std::fabs(moved) * tunables::ball_speed_turning.value());
  segment_ = segment;
  set_position(position);
  // The rolling angle gained is the signed distance over the radius; for example, radius 16 and a
  // move of 8 add 0.5 radian.
  float r = rotation() + (roll_direction_ / radius()) * moved;
  if (r >= two_pi) r -= two_pi;
  if (r <= -two_pi) r += two_pi;
  // A move longer than one turn would leave the single wrap out of range.
  set_rotation(r);
  if (portal >= 0) on_portal();
}

bool Ball::move_along(float distance) {
  WayPosition p = way_position();
  std::int32_t portal = -1;
  // The way advances p in place and sets portal to the index of any portal crossed; it stays -1
  // otherwise.
  const bool result = sequence_->way()->move_along(p, distance, portal);
  place(p.index, p.point(), distance, portal);
  return result;
}

bool Ball::move_next_to(const Ball& other, int side) {
  WayPosition p = way_position();
  float covered = 0;
  std::int32_t portal = -1;
  const float r2 = 2 * radius();
  const bool result =
      sequence_->way()->move_chord(other.position(), side == 1 ? r2 : -r2, p, covered, portal);
  // The covered distance takes the sign of the side, so the rolling rotation turns the same way as
  // the move.
  place(p.index, p.point(), side == 1 ? covered : -covered, portal);
  return result;
}

bool Ball::keep_distance_from(const Ball& other, float distance) {
  // Moves by the wanted gap minus the current path gap; for example, a current gap of 30 and a
  // wanted 32 move the ball along by 2.
  return move_along(distance -
                    sequence_->way()->distance_between(other.way_position(), way_position()));
}

void Ball::set_type(const BallType& t) {
  type_ = t;
  // A colour change is reported to the chain's game only when the ball is in a chain that has one.
  if (sequence_ && sequence_->game()) sequence_->game()->note_chains_changed();
}

void Ball::turn_by(float angle_) { set_angle(angle() + angle_); }

void Ball::give_place_to(const boost::shared_ptr<Ball>& other) {
  Sequence* s = sequence_;
  other->sequence_ = s;
  // The segment and position are copied onto the other ball before replace_ball, so it takes over
  // the slot already standing in the right place.
  other->segment_ = segment_;
  other->set_position(position());
  if (s) s->replace_ball(*this, other);
}

// The save layout is: marker byte 0, the Obj body, the chain handle, the segment, a second marker
// byte 0, colour, kind, rolling sense and the correction flag. load reads the same order.
void Ball::save(io::OStream& out) const {
  out.write_byte(std::uint8_t(0));
  Obj::save(out);
  boost::shared_ptr<Sequence> chain;
  // The chain is written through the game's shared handle. A chain with no game, or a free ball,
  // saves an empty handle.
  if (sequence_ && sequence_->game()) chain = sequence_->game()->sequence_handle(sequence_);
  io::write_shared(out, chain);
  out.write_int32(segment_);
  out.write_byte(std::uint8_t(0));
  out.write_int32(type_.color);
  out.write_int32(type_.kind);
  out.write_int32(roll_direction_);
  out.write_byte(std::uint8_t(correcting_heading_ ? 1 : 0));
}

void Ball::load(io::IStream& in) {
  std::uint8_t version = 0;
  io::read_byte(in, version);
  Obj::load(in);
  boost::shared_ptr<Sequence> chain;
  io::read_shared(in, chain);
  // Only the raw pointer is kept; the local handle is released when load returns.
  sequence_ = chain.get();
  io::read_int32(in, segment_);
  // The second marker byte is read into the same variable and not checked.
  io::read_byte(in, version);
  io::read_int32(in, type_.color);
  io::read_int32(in, type_.kind);
  io::read_int32(in, roll_direction_);
  io::read_byte(in, correcting_heading_);
}

float ball_overlap(const Ball& a, const Ball& b) {
  const float d = length(a.position() - b.position());
  // For example, radius 10 and centres 15 apart give an overlap of 20 - 15 = 5; centres 25 apart
  // give 0.
  const float o = 2 * Ball::radius() - d;
  return o > 0 ? o : 0.0f;
}

float ball_contact_overlap(const Ball& a, const Ball& b) {
  const Ball* chained = &a;
  const Ball* other = &b;
  // Swaps so that chained points to a ball in a chain whenever either ball is in one.
  if (!chained->sequence()) std::swap(chained, other);
  if (!chained->sequence()) return 0;
  // Two chained balls always count. A free ball counts only against a chained ball standing on a
  // hittable segment of its way.
  if (other->sequence() || chained->way()->hittable_at(chained->segment()))
    return ball_overlap(a, b);
  return 0;
}

} // namespace vorsk::zv::logic
