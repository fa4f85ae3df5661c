#pragma once
// The door over the lift and the lift itself; both stay visible while the
// game is paused.
#include <boost/weak_ptr.hpp>

#include "gui/BasicRenderer.h"

namespace Kit {
class Image;
} // namespace Kit

namespace vorsk::zv::gui {

class DoorRenderer : public BasicRenderer {
public:
  DoorRenderer(GameDesktop* desktop, const boost::weak_ptr<logic::Obj>& door);
  ~DoorRenderer() override;

  bool is_finished() const override { return door_.expired(); }
  // The cel follows the door's value: 1 shows the first cel, 0 the last.
  void draw(Kit::Graphics* g) override;
  void draw_shadow(Kit::Graphics*) override {}
  void update(float) override {}
  boost::weak_ptr<logic::Obj> get_obj() const override { return door_; }
  bool draw_while_paused() const override { return true; }

  // The cel shown for the door's value v; a value outside [0, 1] is clamped.
  int cel_for(float v) const;

private:
  Kit::Image* image_;
  boost::weak_ptr<logic::Obj> door_;
};

class LiftRenderer : public BasicRenderer {
public:
  LiftRenderer(GameDesktop* desktop, const boost::weak_ptr<logic::Obj>& lift);
  ~LiftRenderer() override;

  bool is_finished() const override { return lift_.expired(); }
  // Only while the lift is not idle; its top edge at the lift's y.
  void draw(Kit::Graphics* g) override;
  void draw_shadow(Kit::Graphics*) override {}
  void update(float) override {}
  boost::weak_ptr<logic::Obj> get_obj() const override { return lift_; }
  bool draw_while_paused() const override { return true; }

private:
  Kit::Image* image_;
  boost::weak_ptr<logic::Obj> lift_;
};

} // namespace vorsk::zv::gui
