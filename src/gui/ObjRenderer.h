#pragma once
// Renderers of balls and falling bonuses: they follow their logic object
// (position, angle, layer), draw the image and shadow the desktop attached to
// it, and finish when the object expires.
#include <string>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "gui/BasicRenderer.h"
#include "gui/MovableAnimationSpot.h"
#include "vorsk/math/Point2.h"

namespace Kit {
class Image;
} // namespace Kit

namespace vorsk {
class LogChannel;
} // namespace vorsk

namespace vorsk::zv::gui {

// The cel of a rotation strip of cels cels for a phase angle: the angle is
// brought once into [0, 2π); rounding that reaches the cel count shows the
// last cel.
int cel_from_phase(float angle, int cels);

// Cels of an image strip (columns × rows); 0 without an image.
int cel_count(const Kit::Image* image);

// The channel object renderers write their complaints on.
LogChannel& obj_renderer_log();

class BasicObjRenderer : public BasicRenderer {
public:
  using Point = math::Point2<float>;

  BasicObjRenderer(GameDesktop* desktop, const boost::weak_ptr<logic::Obj>& obj);
  ~BasicObjRenderer() override;

  bool is_finished() const override { return obj_.expired(); }
  // The shadow only with 3-D acceleration; the extra spot always.
  void draw_shadow(Kit::Graphics* g) override;
  void update(float dt) override;
  boost::weak_ptr<logic::Obj> get_obj() const override { return obj_; }
  bool draw_while_paused() const override { return false; }

  Kit::Image* shadow_image() const { return shadow_image_; }
  int shadow_cel() const { return shadow_cel_; }
  Point shadow_offset() const { return shadow_offset_; }
  const boost::shared_ptr<MovableAnimationSpot>& extra_spot() const { return extra_spot_; }

protected:
  void set_shadow_cel(int cel) { shadow_cel_ = cel; }
  void set_extra_spot(const boost::shared_ptr<MovableAnimationSpot>& spot) { extra_spot_ = spot; }
  const boost::weak_ptr<logic::Obj>& obj() const { return obj_; }

private:
  Kit::Image* shadow_image_ = nullptr;
  int shadow_cel_ = 0;
  Point shadow_offset_;
  Point shadow_target_;
  float shadow_speed_ = 0;
  boost::shared_ptr<MovableAnimationSpot> extra_spot_;
  boost::weak_ptr<logic::Obj> obj_;
};

// An object drawn as a looping animation, with an optional spot over it.
class AnimatedObjRenderer : public BasicObjRenderer {
public:
  AnimatedObjRenderer(GameDesktop* desktop, const boost::weak_ptr<logic::Obj>& obj,
                      Kit::Image* strip, bool play_once, float play_time);
  ~AnimatedObjRenderer() override;

  void draw(Kit::Graphics* g) override;
  void update(float dt) override;
  // A looping spot of the strip centred on the object, drawn over the animation.
  void add_spot(Kit::Image* strip, bool play_once, float play_time);

  const MovableAnimationSpot& animation() const { return animation_; }
  const boost::shared_ptr<MovableAnimationSpot>& own_spot() const { return own_spot_; }

private:
  MovableAnimationSpot animation_;
  boost::shared_ptr<MovableAnimationSpot> own_spot_;
};

// An object drawn from one image strip, turned by its angle, its rotation
// phase picking the cel of a rotation strip.
class ObjRenderer : public BasicObjRenderer {
public:
  ObjRenderer(GameDesktop* desktop, const boost::weak_ptr<logic::Obj>& obj, bool additive,
              float rotation_speed);
  ~ObjRenderer() override;

  void draw(Kit::Graphics* g) override;
  void update(float dt) override;
  // A looping spot of the strip centred on the object, drawn in the shadow
  // pass, under the bodies of its layer.
  void add_spot(Kit::Image* strip, bool play_once, float play_time);

  Kit::Image* image() const { return image_; }
  int cel() const { return cel_; }
  const std::string& debug_name() const { return debug_name_; }
  float rotation_speed() const { return rotation_speed_; }
  bool additive() const { return additive_; }

private:
  bool rotation_strip_ = false;
  Kit::Image* image_ = nullptr;
  int cel_ = 0;
  std::string debug_name_;
  float rotation_speed_;
  bool additive_;
};

// A special ball with a glow: glow A while it rests on the platform, glow B
// elsewhere.
class GlowingObjRenderer : public ObjRenderer {
public:
  GlowingObjRenderer(GameDesktop* desktop, const boost::weak_ptr<logic::Obj>& obj,
                     float rotation_speed, Kit::Image* glow_a, Kit::Image* glow_b,
                     float glow_play_time, bool additive);
  ~GlowingObjRenderer() override;

  void draw(Kit::Graphics* g) override;
  void draw_shadow(Kit::Graphics* g) override;
  void update(float dt) override;

  const MovableAnimationSpot& glow_a() const { return glow_a_; }
  const MovableAnimationSpot& glow_b() const { return glow_b_; }

private:
  boost::weak_ptr<logic::Obj> glowing_;
  MovableAnimationSpot glow_a_;
  MovableAnimationSpot glow_b_;
};

// The layer of a ball resting on the platform.
constexpr int platform_ball_layer = 3000;

} // namespace vorsk::zv::gui
