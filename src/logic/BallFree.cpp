#include "logic/BallFree.h"

#include <cmath>

#include "logic/Ball.h"
#include "logic/Game.h"
#include "logic/GorvathRegion.h"
#include "logic/Sequence.h"
#include "logic/SpecialBalls.h"
#include "logic/Way.h"
#include "vorsk/Ptr.h"

namespace vorsk::zv::logic {
namespace {

constexpr std::uint8_t version = 4;

float dot(BallFree::Point a, BallFree::Point b) { return a.x * b.x + a.y * b.y; }

void write_point(io::OStream& out, BallFree::Point p) {
  out.write_int32(p.x);
  out.write_int32(p.y);
}

void read_point(io::IStream& in, BallFree::Point& p) {
  io::read_int32(in, p.x);
  io::read_int32(in, p.y);
}

template <class T>
void write_weak_list(io::OStream& out, const std::vector<boost::weak_ptr<T>>& items) {
  out.write_int32(static_cast<std::int32_t>(items.size()));
  for (const boost::weak_ptr<T>& w : items) io::write_weak(out, w);
}

template <class T>
void read_weak_list(io::IStream& in, std::vector<boost::weak_ptr<T>>& items) {
  items.clear();
  const std::int64_t count = io::read_length(in, true);
  for (std::int64_t i = 0; i < count && in.good(); ++i) {
    boost::weak_ptr<T> w;
    io::read_weak(in, w);
    items.push_back(w);
  }
}

} // namespace

BallFree::BallFree() = default;

BallFree::BallFree(Game* game_, const boost::shared_ptr<Ball>& ball_, const SpeedRecord& speed_, Point direction_,
                   bool collides_, std::int32_t generation_, const boost::weak_ptr<GorvathRegion>& head,
                   const boost::weak_ptr<GorvathRegion>& tail)
    : game(game_), ball(ball_), speed(speed_), direction(direction_), collides(collides_), generation(generation_),
      head_ref(head), tail_ref(tail) {
  ball->set_layer(1000);
  const boost::shared_ptr<Way>& contour = game->contour();
  if (!contour) return;
  if (!contour->first_crossing(ball->position(), direction, target)) {
    const WayPosition s = contour->start_position();
    const WayPosition e = contour->end_position();
    const Point us = (s.point() - ball->position()).normalized();
    const Point ue = (e.point() - ball->position()).normalized();
    if (dot(direction, ue) <= dot(direction, us)) {
      target = s;
      direction = us;
    } else {
      target = e;
      direction = ue;
    }
  }
}

BallFree::~BallFree() {
  if (!game) return;
  if (ball) game->remove_obj(ball);
  if (const boost::shared_ptr<BallEmpty> p = placeholder.lock()) {
    if (Sequence* chain = p->sequence()) {
      Sequence* part = nullptr;
      chain->take_out(*p, part);
    }
    game->remove_obj(p);
  }
}

void BallFree::release_ball() {
  if (ball && game) game->remove_obj(ball);
  ball.reset();
}

void BallFree::finish() {
  if (game) game->drop_shot(this);
}

void BallFree::on_loaded(Game* game_) {
  game = game_;
  if (ball) {
    ball->relink(game);
    game->add_obj(ball);
  }
}

void BallFree::save(io::OStream& out) const {
  out.write_byte(version);
  io::write_shared(out, ball);
  speed.write(out);
  write_point(out, direction);
  out.write_byte(std::uint8_t(collides));
  out.write_byte(std::uint8_t(inserting));
  out.write_byte(std::uint8_t(riding));
  out.write_int32(target.index);
  out.write_int32(target.x);
  out.write_int32(target.y);
  write_weak_list(out, exclusions);
  io::write_weak(out, placeholder);
  write_point(out, placeholder_last);
  io::write_weak(out, contact);
  io::write_weak(out, previous_contact);
  write_point(out, contact_last);
  write_weak_list(out, contour_contacts);
  io::write_weak(out, anchor);
  write_point(out, anchor_last);
  out.write_int32(static_cast<std::int32_t>(candidates.size()));
  for (const auto& c : candidates) {
    out.write_int32(c.first);
    io::write_weak(out, c.second);
  }
  out.write_int32(generation);
  io::write_weak(out, head_ref);
  io::write_weak(out, tail_ref);
  out.write_int32(roll_remaining);
}

void BallFree::load(io::IStream& in) {
  std::uint8_t v = 0;
  io::read_byte(in, v);
  game = nullptr;
  io::read_shared(in, ball);
  speed.read(in);
  read_point(in, direction);
  io::read_byte(in, collides);
  io::read_byte(in, inserting);
  io::read_byte(in, riding);
  io::read_int32(in, target.index);
  io::read_int32(in, target.x);
  io::read_int32(in, target.y);
  read_weak_list(in, exclusions);
  io::read_weak(in, placeholder);
  read_point(in, placeholder_last);
  io::read_weak(in, contact);
  io::read_weak(in, previous_contact);
  if (v > 2) read_point(in, contact_last);
  read_weak_list(in, contour_contacts);
  io::read_weak(in, anchor);
  read_point(in, anchor_last);
  candidates.clear();
  const std::int64_t count = io::read_length(in, true);
  for (std::int64_t i = 0; i < count && in.good(); ++i) {
    float key = 0;
    boost::weak_ptr<Ball> w;
    io::read_int32(in, key);
    io::read_weak(in, w);
    candidates.emplace(key, w);
  }
  generation = 0;
  if (v != 0) io::read_int32(in, generation);
  head_ref.reset();
  tail_ref.reset();
  if (v >= 2) {
    io::read_weak(in, head_ref);
    io::read_weak(in, tail_ref);
  }
  roll_remaining = 0;
  if (v > 3) io::read_int32(in, roll_remaining);
}

} // namespace vorsk::zv::logic
