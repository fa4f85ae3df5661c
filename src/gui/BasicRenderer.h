#pragma once
// Everything drawn on the play field but the heads-up interface: the desktop
// keeps renderers in one list, updates them with the elapsed game time, drops
// the finished ones, and draws the rest by layer, shadows before bodies.
#include <boost/weak_ptr.hpp>

namespace Kit {
class Graphics;
} // namespace Kit

namespace vorsk::zv::logic {
class Obj;
} // namespace vorsk::zv::logic

namespace vorsk::zv::gui {

class GameDesktop;

// The layer of every effect, star and effect child.
constexpr int effect_layer = 5000;

class BasicRenderer {
public:
  BasicRenderer(GameDesktop* desktop, int layer);
  BasicRenderer(const BasicRenderer&) = delete;
  BasicRenderer& operator=(const BasicRenderer&) = delete;
  virtual ~BasicRenderer();

  // Renderers alive in the process, for tests that look for leaks.
  static int live_count();

  virtual bool is_finished() const = 0;
  virtual void draw(Kit::Graphics* g) = 0;
  virtual void draw_shadow(Kit::Graphics* g) = 0;
  virtual void update(float dt) = 0;
  // The logic object the renderer shows; empty for renderers of no object.
  virtual boost::weak_ptr<logic::Obj> get_obj() const;
  virtual bool draw_while_paused() const = 0;

  GameDesktop* desktop() const { return desktop_; }
  int layer() const { return layer_; }
  void set_layer(int layer) { layer_ = layer; }

private:
  GameDesktop* desktop_;
  int layer_;
};

} // namespace vorsk::zv::gui
