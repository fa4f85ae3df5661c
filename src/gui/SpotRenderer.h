#pragma once
// An animated spot that moves and expires: every star of every effect, and
// the level's animated sprites.
#include "gui/BasicRenderer.h"
#include "vorsk/app/gui/AnimationSpot.h"
#include "vorsk/math/Point2.h"

namespace Kit {
class Image;
} // namespace Kit

namespace vorsk::zv::gui {

class SpotRenderer : public BasicRenderer {
public:
  using Point = math::Point2<float>;

  // The spot plays from start_time on and lives play_time − start_time
  // seconds, for ever when looping. Without the software flag it is drawn
  // only with 3-D acceleration.
  SpotRenderer(GameDesktop* desktop, Kit::Image* strip, Point centre, float angle, Point velocity,
               Point acceleration, float start_time, float play_time, bool play_once, int layer,
               bool loop, bool software);
  ~SpotRenderer() override;

  bool is_finished() const override { return time_left_ <= 0; }
  void draw(Kit::Graphics* g) override;
  void draw_shadow(Kit::Graphics*) override {}
  void update(float dt) override;
  bool draw_while_paused() const override { return false; }

  void set_position(Point centre);
  void move_by(Point offset);

  Point centre() const { return centre_; }
  Point velocity() const { return velocity_; }
  Point acceleration() const { return acceleration_; }
  float time_left() const { return time_left_; }
  const app::AnimationSpot& spot() const { return spot_; }

private:
  void place();

  app::AnimationSpot spot_;
  Point centre_;
  Point half_size_;
  Point velocity_;
  Point acceleration_;
  float time_left_;
  bool software_;
};

} // namespace vorsk::zv::gui
