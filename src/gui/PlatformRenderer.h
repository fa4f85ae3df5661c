#pragma once
// The shooter: its image, the loaded ball shown in two slots, and lightnings
// flashing at random while it is intensified.
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "gui/BasicRenderer.h"
#include "gui/MovableAnimationSpot.h"
#include "vorsk/math/Point2.h"

namespace Kit {
class Image;
} // namespace Kit

namespace vorsk::zv::gui {

// The skin's bounds of the wait between two platform lightnings, read once
// per run from "menu/game/platform_lightnings".
struct LightningTiming {
  float dtime_min = 0;
  float dtime_max = 0;
};
const LightningTiming& platform_lightning_timing();

class PlatformRenderer : public BasicRenderer {
public:
  using Point = math::Point2<float>;

  PlatformRenderer(GameDesktop* desktop, const boost::weak_ptr<logic::Obj>& platform);
  ~PlatformRenderer() override;

  bool is_finished() const override { return platform_.expired(); }
  void draw(Kit::Graphics* g) override;
  void draw_shadow(Kit::Graphics* g) override;
  void update(float dt) override;
  boost::weak_ptr<logic::Obj> get_obj() const override { return platform_; }
  bool draw_while_paused() const override { return false; }

  Kit::Image* ball_image() const { return ball_image_; }
  const std::vector<boost::shared_ptr<MovableAnimationSpot>>& lightnings() const {
    return lightnings_;
  }
  float next_lightning_time() const { return next_lightning_time_; }

private:
  Kit::Image* image_ = nullptr;
  std::vector<boost::shared_ptr<MovableAnimationSpot>> lightnings_;
  std::vector<Point> lightning_offsets_;
  float next_lightning_time_;
  Kit::Image* ball_image_ = nullptr;
  int ball_kind_ = -1;
  int ball_colour_ = 0;
  Kit::Image* shadow_image_ = nullptr;
  Point shadow_offset_;
  boost::weak_ptr<logic::Obj> platform_;
};

} // namespace vorsk::zv::gui
