/*
 * Runs a lift and its door as two linked state machines. The lift goes idle, raising, lowering,
 * idle; the door goes fully closed, opening, fully open, closing, fully closed. launch builds a
 * chain of coloured balls below the field. update moves that chain up by the lift speed, holds it
 * under a door that is not yet open, and hands each ball that reaches the top to the game. Each
 * side holds only a weak pointer to the other: the lift reads the door's openness, and the door
 * reads whether the lift is home.
 */
#include "logic/Lift.h"

#include "logic/Ball.h"
#include "logic/Game.h"
#include "logic/Sequence.h"
#include "logic/Tunables.h"
#include "logic/Way.h"
#include "vorsk/Ptr.h"

namespace vorsk::zv::logic {

// --- Lift -------------------------------------------------------------------------

Lift::Lift() : Obj(math::Point2<float>(), 0) {}

void Lift::save(io::OStream& out) const {
  out.write_byte(std::uint8_t(0));
  Obj::save(out);
  out.write_int32(state_);
  out.write_int32(top_.x);
  out.write_int32(top_.y);
  out.write_int32(x_);
  out.write_int32(rest_y_);
  io::write_weak(out, sequence_);
  io::write_weak(out, door_);
}

// Fields are read in exactly the order save writes them, so a change to one needs the same change
// to the other.
void Lift::load(io::IStream& in) {
  std::uint8_t version = 0;
  io::read_byte(in, version);
  Obj::load(in);
  io::read_int32(in, state_);
  io::read_int32(in, top_.x);
  io::read_int32(in, top_.y);
  io::read_int32(in, x_);
  io::read_int32(in, rest_y_);
  io::read_weak(in, sequence_);
  io::read_weak(in, door_);
}

void Lift::place(math::Point2<float> point) {
  top_ = point;
  x_ = point.x;
  // rest_y_ is the line under the door: with top y 100, radius 10 and door height 30 it is 140.
  rest_y_ = point.y + Ball::radius() + tunables::lift_system_door_height.value();
}

// Hands out the colours of the order in turn.
namespace {
struct BallsColors {
  const std::vector<Color>* colors;
  std::size_t next = 0;
  // After the last colour it hands out Color::empty.
  Color operator()() { return next < colors->size() ? (*colors)[next++] : Color::empty; }
};
} // namespace

void Lift::launch(const std::vector<Color>& colors) {
  Game* g = game();
  if (!g || !g->lift_way() || colors.empty()) return;
  const float r = Ball::radius();
  const float field_height = g->rules().field_height;
  const int n = static_cast<int>(colors.size());
  state_ = raising;
  // The position is the column's bottom: with field height 600, radius 10 and 3 colours it starts
  // at 660, so the whole stack is below the field.
  set_position(math::Point2<float>(x_, field_height + 2 * r * static_cast<float>(n)));
  boost::shared_ptr<Sequence> s(new Sequence(g, g->lift_way().get(), SpeedRecord(0, 0, 0)));
  BallsColors source{&colors};
  // boost::ref passes the source by reference, so its index advances from ball to ball instead of
  // restarting on a copy.
  s->add_balls(n, 1, WayPosition(0, top_.x, field_height + r), -1, boost::ref(source), false);
  g->add_sequence(s);
  sequence_ = s;
}

Sequence* Lift::sequence() const {
  const boost::shared_ptr<Sequence> s = sequence_.lock();
  // An expired, empty or dropped chain counts as none.
  if (!s || s->empty() || (s->game() && s->game()->is_dropped(s.get()))) return nullptr;
  return s.get();
}

void Lift::finish_raising() {
  sequence_.reset();
  state_ = lowering;
  set_position(math::Point2<float>(top_.x, top_.y + Ball::radius()));
}

void Lift::update(float dt) {
  Game* g = game();
  if (!g) return;
  const float d = tunables::lift_system_lift_speed.value() * dt;
  if (state_ == raising) {
    Sequence* s = sequence();
    // A chain that went (a cleared game) leaves nothing to raise.
    if (!s) {
      finish_raising();
      return;
    }
    const float r = Ball::radius();
    // y shrinks upward; lift and chain move by the same d, so the column rides on the lift.
    position().y -= d;
    s->move(d);
    const boost::shared_ptr<Door> door = door_.lock();
    if (door && !door->is_open()) {
      // The top of the stack may not pass the line under the door.
      const float stack = 2 * r * static_cast<float>(s->size());
      const float y = position().y;
      // With radius 10 and 3 balls the stack is 60; at y 190 its top is 130, above rest_y 140, so
      // the lift is held at 200 and the chain is moved back by 190 - 200 = -10.
      if (y - stack < rest_y_) {
        const float hold = rest_y_ + stack;
        position().y = hold;
        s->move(y - hold);
      }
    }
    // Every ball at or above the top line leaves in this frame, front first.
    while (Ball* front = s->front_ball()) {
      if (front->position().y > top_.y) break;
      Sequence* part = nullptr;
      const boost::shared_ptr<Ball> ball = s->take_out(*front, part);
      const bool emptied = s->empty();
      g->receive_lift_ball(ball);
      if (emptied) {
        // Returns at once so the emptied chain is not touched again.
        finish_raising();
        return;
      }
    }
  } else if (state_ == lowering) {
    position().y += d;
    if (position().y >= g->rules().field_height) state_ = idle;
  }
}

bool Lift::is_home() const {
  return state_ == idle || (state_ == lowering && position().y >= rest_y_);
}

void Lift::set_door(const boost::shared_ptr<Door>& door) {
  door_ = door;
  state_ = idle;
}

void Lift::reset() {
  state_ = idle;
  sequence_.reset();
}

// --- Door -------------------------------------------------------------------------

Door::Door() : Obj(math::Point2<float>(), 0) {}

void Door::save(io::OStream& out) const {
  out.write_byte(std::uint8_t(0));
  Obj::save(out);
  out.write_int32(closed_fraction_);
  out.write_int32(state_);
  io::write_weak(out, lift_);
}

void Door::load(io::IStream& in) {
  std::uint8_t version = 0;
  io::read_byte(in, version);
  Obj::load(in);
  io::read_int32(in, closed_fraction_);
  io::read_int32(in, state_);
  io::read_weak(in, lift_);
}

void Door::update(float dt) {
  const float s = tunables::lift_system_door_speed.value() * dt;
  if (state_ == opening) {
    // closed_fraction_ runs from 1 (closed) to 0 (open) at the door speed per second.
    closed_fraction_ -= s;
    if (closed_fraction_ <= 0) {
      closed_fraction_ = 0;
      state_ = fully_open;
    }
  } else if (state_ == closing) {
    closed_fraction_ += s;
    if (closed_fraction_ >= 1) {
      closed_fraction_ = 1;
      state_ = fully_closed;
    }
  }
  // This is checked in the same frame the door reaches fully open; a door with no lift, or a lift
  // that is not home, stays open.
  if (state_ == fully_open) {
    const boost::shared_ptr<Lift> lift = lift_.lock();
    if (lift && lift->is_home()) state_ = closing;
  }
}

void Door::link(const boost::shared_ptr<Lift>& lift) {
  state_ = fully_closed;
  closed_fraction_ = 1;
  lift_ = lift;
}

void Door::reset() {
  state_ = fully_closed;
  closed_fraction_ = 1;
}

} // namespace vorsk::zv::logic
