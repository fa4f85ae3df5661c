/*
 * Moves an animation spot with constant acceleration and counts down its life. The constructor
 * sets up the spot and its first place, update advances time, velocity and centre each frame, and
 * place turns the float centre into the spot's integer top-left corner using half the cel size.
 */
#include "gui/SpotRenderer.h"

#include <limits>

#include "framework/graphics/Image.h"
#include "vorsk/app/ScreenSystem.h"

namespace vorsk::zv::gui {

SpotRenderer::SpotRenderer(GameDesktop* desktop, Kit::Image* strip, Point centre, float angle,
                           Point velocity, Point acceleration, float start_time, float play_time,
                           bool /*play_once*/, int layer, bool loop, bool software)
    : BasicRenderer(desktop, layer),
      centre_(centre),
      velocity_(velocity),
      acceleration_(acceleration),
      time_left_(play_time - start_time),
      software_(software) {
  spot_.set_animation(strip);
  // Looping starts off and the duration is the full play time; a looping spot turns it back on and
  // gets an infinite time left, so it never finishes.
  spot_.set_loop(false);
  spot_.set_duration(play_time);
  spot_.set_angle(angle);
  if (loop) {
    spot_.set_loop(true);
    time_left_ = std::numeric_limits<float>::infinity();
  }
  // Play-once has no setting of its own: a spot that does not loop plays once.
  // The restart rewinds, so the start time is sought after it.
  spot_.restart();
  spot_.seek(start_time);
  // The half size is only taken from a strip that exists.
  if (strip != nullptr)
    half_size_ = Point(strip->GetCelWidth() * 0.5f, strip->GetCelHeight() * 0.5f);
  place();
}

SpotRenderer::~SpotRenderer() = default;

void SpotRenderer::place() {
  // Example: centre (100, 50) with a 40×20 cel gives a top-left of (80, 40); the casts truncate
  // toward zero.
  const Point top_left = centre_ - half_size_;
  spot_.set_position(
      app::Point{static_cast<int32_t>(top_left.x), static_cast<int32_t>(top_left.y)});
}

void SpotRenderer::update(float dt) {
  time_left_ -= dt;
  // Velocity is updated before the centre, so this frame's acceleration already moves the spot:
  // velocity (0, 0), acceleration (0, 10) and dt 0.5 give velocity (0, 5) and a move of 2.5.
  velocity_ += acceleration_ * dt;
  centre_ += velocity_ * dt;
  place();
  spot_.update(dt);
}

void SpotRenderer::draw(Kit::Graphics* g) {
  // A spot that is not drawn is still updated and still expires.
  if (software_ || app::app_is_3d_accelerated()) spot_.draw(g);
}

void SpotRenderer::set_position(Point centre) {
  centre_ = centre;
  place();
}

void SpotRenderer::move_by(Point offset) {
  centre_ += offset;
  place();
}

} // namespace vorsk::zv::gui
