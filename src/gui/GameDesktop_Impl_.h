#pragma once
// The game desktop's state and the operations of its renderer factory and
// medal row.
#include <list>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "gui/GameDesktop.h"
#include "gui/MedalRow.h"
#include "logic/Game.h"
#include "vorsk/math/Point2.h"

namespace Kit {
class Image;
} // namespace Kit

namespace vorsk::zv::logic {
class Ball;
class Platform;
} // namespace vorsk::zv::logic

namespace vorsk::zv::gui {

class AnimatedObjRenderer;
class EffectRendererShining;
class EffectRendererTail;
class GlowingObjRenderer;
class GorvathRegionRenderer;
class ObjRenderer;
class ObjectPropertyImage;
class PlatformRenderer;

using RendererList = std::list<boost::shared_ptr<BasicRenderer>>;

class GameDesktop::Impl_ {
public:
  using Point = math::Point2<float>;

  Impl_(GameDesktop* desktop, ScreenSystem* screen_system, ControllerCell* controller_cell);
  ~Impl_();
  Impl_(const Impl_&) = delete;
  Impl_& operator=(const Impl_&) = delete;

  // --- Renderer factory ---------------------------------------------------
  // Properties and renderers for a new object, by its class; an expired
  // object gets nothing.
  void create_renderer(boost::weak_ptr<logic::Obj> obj);
  // Drops every renderer of the object and makes them again.
  void recreate_renderer(logic::Obj* obj);

  boost::shared_ptr<ObjectPropertyImage> attach_image_property(logic::Obj& obj,
                                                               const std::string& resource_id,
                                                               int rotation_strip);
  void attach_shadow(logic::Obj& obj, const std::string& resource_id, Point offset);
  void attach_shadow(logic::Obj& obj, const std::string& resource_id, Point offset, Point target,
                     float speed);
  // Only plain balls have a shadow.
  void attach_ball_shadow(logic::Ball& ball);
  void attach_platform_shadow(logic::Platform& platform);
  // The sliding shadow of a falling bonus named name.
  void attach_shadow_property(logic::Obj& obj, const std::string& name);

  boost::shared_ptr<ObjRenderer> add_obj_renderer(const boost::weak_ptr<logic::Obj>& obj,
                                                  bool additive, float rotation_speed);
  boost::shared_ptr<AnimatedObjRenderer> add_animated_obj_renderer(
      const boost::weak_ptr<logic::Obj>& obj, Kit::Image* strip, bool play_once, float play_time);
  boost::shared_ptr<GlowingObjRenderer> add_glowing_obj_renderer(
      const boost::weak_ptr<logic::Obj>& obj, float rotation_speed, Kit::Image* glow_a,
      Kit::Image* glow_b, float glow_play_time, bool additive);
  boost::shared_ptr<PlatformRenderer> add_platform_renderer(
      const boost::weak_ptr<logic::Obj>& platform);
  boost::shared_ptr<GorvathRegionRenderer> add_gorvath_region_renderer(
      const boost::weak_ptr<logic::Obj>& region);
  boost::shared_ptr<EffectRendererTail> add_tail_effect(const boost::weak_ptr<logic::Obj>& obj,
                                                        float x_range, float y_range);
  boost::shared_ptr<EffectRendererShining> add_shining_effect(
      const boost::weak_ptr<logic::Obj>& obj, float radius, int max_stars);

  // --- Medal row ----------------------------------------------------------
  // Books the medal in the player and sends it flying to its cell (a new
  // kind takes the next place of the row).
  void fly_medal(int medal, int grade);
  // A flying medal reached its cell: the resting one counts it, or it comes
  // to rest there.
  void on_medal_arrived(int medal, int grade);

  GameDesktop* desktop;
  ScreenSystem* screen_system;
  ControllerCell* controller_cell;
  core::Session* session;
  logic::Game game;
  RendererList renderers;
  std::vector<boost::shared_ptr<PortalRenderManager>> portals;
  boost::shared_ptr<BasicRenderer> background;
  MedalRow medal_row;

private:
  void create_ball_renderer(const boost::shared_ptr<logic::Obj>& obj, logic::Ball& ball);
  void create_bonus_renderer(const boost::shared_ptr<logic::Obj>& obj);
  template <class R>
  boost::shared_ptr<R> append(R* renderer);
};

} // namespace vorsk::zv::gui
