#pragma once
// One head or tail of a creature: a strip of cels cycled by the region's
// rotation phase, turned by its angle and set off along it.
#include <boost/weak_ptr.hpp>

#include "gui/BasicRenderer.h"

namespace Kit {
class Image;
} // namespace Kit

namespace vorsk::zv::gui {

class GorvathRegionRenderer : public BasicRenderer {
public:
  GorvathRegionRenderer(GameDesktop* desktop, const boost::weak_ptr<logic::Obj>& region);
  ~GorvathRegionRenderer() override;

  bool is_finished() const override { return region_.expired(); }
  void draw(Kit::Graphics* g) override;
  void draw_shadow(Kit::Graphics*) override {}
  void update(float dt) override;
  boost::weak_ptr<logic::Obj> get_obj() const override { return region_; }
  bool draw_while_paused() const override { return false; }

  Kit::Image* image() const { return image_; }
  float phase_speed() const { return phase_speed_; }
  float offset() const { return offset_; }

private:
  Kit::Image* image_ = nullptr;
  float phase_speed_ = 0;
  float offset_ = 0;
  boost::weak_ptr<logic::Obj> region_;
};

} // namespace vorsk::zv::gui
