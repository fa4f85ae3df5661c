/*
 * Keeps an animation spot's place in floats and moves it by velocity and acceleration on each
 * update.
 */
#include "gui/MovableAnimationSpot.h"

#include "framework/graphics/Image.h"

namespace vorsk::zv::gui {

MovableAnimationSpot::MovableAnimationSpot(Kit::Image* strip, Point centre, float play_time,
                                           bool loop, bool /*play_once*/, bool restart) {
  set_animation(strip);
  set_loop(loop);
  set_duration(play_time);
  if (restart) this->restart();
  // A null strip leaves half_size_ default-built rather than taken from a cel.
  if (strip != nullptr)
    half_size_ = Point(strip->GetCelWidth() * 0.5f, strip->GetCelHeight() * 0.5f);
  set_centre(centre);
}

MovableAnimationSpot::~MovableAnimationSpot() = default;

MovableAnimationSpot::Point MovableAnimationSpot::top_left() const {
  Point p;
  float_position(p.x, p.y);
  return p;
}

void MovableAnimationSpot::set_top_left(Point p) { set_float_position(p.x, p.y); }

bool MovableAnimationSpot::update(float dt) {
  const bool changed = AnimationSpot::update(dt);
  // With neither velocity nor acceleration, only the animation's own result counts. Otherwise
  // velocity is stepped before position, and the spot reports a change.
  if (velocity_ == Point() && acceleration_ == Point()) return changed;
  velocity_ += acceleration_ * dt;
  set_top_left(top_left() + velocity_ * dt);
  return true;
}

void MovableAnimationSpot::set_centre(Point p) { set_top_left(p - half_size_); }

void MovableAnimationSpot::move_by(Point d) { set_top_left(top_left() + d); }

} // namespace vorsk::zv::gui
