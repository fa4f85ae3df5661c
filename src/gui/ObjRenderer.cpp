/*
 * Draws logic objects held by weak pointers, so each method locks the object first and does little
 * more once it is gone. BasicObjRenderer follows the object's layer, slides its shadow toward a
 * target offset and keeps an optional extra spot on the object. AnimatedObjRenderer adds an
 * animation strip. ObjRenderer draws a still or rotation-strip image, can spin the object and
 * names falling bonuses for debugging. GlowingObjRenderer adds two glows and picks one by layer.
 * Cels and centres are set in update, so a draw shows the object as of the last update.
 */
#include "gui/ObjRenderer.h"

#include <cmath>

#include <boost/pointer_cast.hpp>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "gui/ObjectProperty.h"
#include "logic/FallingBonus.h"
#include "logic/Obj.h"
#include "vorsk/Log.h"
#include "vorsk/app/ConfigValue.h"
#include "vorsk/app/ScreenSystem.h"
#include "vorsk/app/gui/Skin.h"

namespace vorsk::zv::gui {

namespace {

constexpr float two_pi = 6.2831855f;

app::ConfigValueReadOnly<bool> draw_bonus_name("debug/@draw_bonus_name", true);

Kit::Image* skin_image(const std::string& id) { return app::Skin::instance()->image(id); }

// The falling bonus's name as the debug overlay writes it.
std::string bonus_debug_name(const logic::Obj& obj) {
  using namespace logic;
  // Checked in this order, and the first match wins. An object of none of the listed kinds is
  // named SequenceAcceleration.
  if (dynamic_cast<const BonusBomb*>(&obj)) return "Bomb";
  if (dynamic_cast<const BonusGoBack*>(&obj)) return "GoBack";
  if (dynamic_cast<const BonusSlowing*>(&obj)) return "Slowing";
  if (dynamic_cast<const BonusStop*>(&obj)) return "Stop";
  if (dynamic_cast<const BonusWildBall*>(&obj)) return "WildBall";
  if (dynamic_cast<const BonusLightning*>(&obj)) return "Lightning";
  if (dynamic_cast<const BonusColorBomb*>(&obj)) return "ColorBomb";
  if (dynamic_cast<const BonusPullIn*>(&obj)) return "PullIn";
  if (dynamic_cast<const BonusIntensifier*>(&obj)) return "Intensifier";
  if (dynamic_cast<const BonusProgress*>(&obj)) return "Progress";
  if (const auto* jewel = dynamic_cast<const BonusJewel*>(&obj))
    return "Jewel" + std::to_string(jewel->grade());
  // Coins and letters get an empty name, and the draw writes nothing for an empty name.
  if (dynamic_cast<const BonusCoin*>(&obj) || dynamic_cast<const BonusLetter*>(&obj)) return "";
  if (dynamic_cast<const BonusAimingHit*>(&obj)) return "AimingHit";
  return "SequenceAcceleration";
}

boost::shared_ptr<MovableAnimationSpot> looping_spot(Kit::Image* strip, bool play_once,
                                                     float play_time, math::Point2<float> centre) {
  // The spot is always built looping and restarted. play_once is passed on but has no effect of
  // its own there.
  return boost::shared_ptr<MovableAnimationSpot>(
      new MovableAnimationSpot(strip, centre, play_time, true, play_once, true));
}

} // namespace

// Wraps the angle once into 0 to 2π, then maps it onto the cels. With 8 cels, π gives 8π / 2π = 4,
// and -π/2 becomes 3π/2, giving 6.
int cel_from_phase(float angle, int cels) {
  if (angle < 0)
    angle += two_pi;
  else if (angle >= two_pi)
    angle -= two_pi;
  int cel = static_cast<int>(angle * static_cast<float>(cels) / two_pi);
  // The clamps keep the cel in range for angles more than one turn out, and for float rounding
  // just under 2π.
  if (cel >= cels) cel = cels - 1;
  if (cel < 0) cel = 0;
  return cel;
}

// Columns times rows; a null image counts 0 cels.
int cel_count(const Kit::Image* image) {
  return image != nullptr ? image->mNumCols * image->mNumRows : 0;
}

LogChannel& obj_renderer_log() {
  // Function-local static: built on the first call and shared afterwards.
  static LogChannel channel("Zelvar.ObjRenderer", log_flag_info);
  return channel;
}

// --- BasicObjRenderer --------------------------------------------------------

BasicObjRenderer::BasicObjRenderer(GameDesktop* desktop, const boost::weak_ptr<logic::Obj>& obj)
    : BasicRenderer(desktop, -1), obj_(obj) {
  // The layer given to the base is -1, and it stays so when the object is already gone.
  const boost::shared_ptr<logic::Obj> o = obj_.lock();
  if (!o) return;
  set_layer(o->layer());
  const auto shadow =
      boost::dynamic_pointer_cast<ObjectPropertyShadow>(o->property(ObjectPropertyShadow::key()));
  // Without a shadow property, shadow_image_ stays null and no shadow is drawn or moved.
  if (shadow) {
    shadow_image_ = skin_image(shadow->resource_id());
    shadow_offset_ = shadow->offset();
    shadow_target_ = shadow->target();
    shadow_speed_ = shadow->speed();
  }
}

BasicObjRenderer::~BasicObjRenderer() = default;

void BasicObjRenderer::draw_shadow(Kit::Graphics* g) {
  const boost::shared_ptr<logic::Obj> o = obj_.lock();
  // Drawn only on a 3D-accelerated app, centred on the object's position plus the current offset,
  // using shadow_cel_.
  if (o && shadow_image_ != nullptr && app::app_is_3d_accelerated()) {
    const Point centre = o->position() + shadow_offset_;
    g->DrawImagePartAtFloat(shadow_image_, centre.x - shadow_image_->GetCelWidth() / 2,
                            centre.y - shadow_image_->GetCelHeight() / 2,
                            shadow_image_->GetCelRect(shadow_cel_));
  }
  // The extra spot is drawn in the shadow pass, not in draw, and is drawn even after the object is
  // gone.
  if (extra_spot_) extra_spot_->draw(g);
}

void BasicObjRenderer::update(float dt) {
  const boost::shared_ptr<logic::Obj> o = obj_.lock();
  if (!o) return;
  set_layer(o->layer());
  if (shadow_image_ != nullptr && shadow_offset_ != shadow_target_) {
    const Point d = shadow_target_ - shadow_offset_;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    // The offset moves shadow_speed_ per second and snaps once a step would reach the target. With
    // d (30, 40), length 50, speed 100 and dt 0.2, it moves by (12, 16). With dt 0.6 it would
    // cover 60, so it lands on the target.
    if (length <= dt * shadow_speed_)
      shadow_offset_ = shadow_target_;
    else
      shadow_offset_ += d * (1 / length) * (shadow_speed_ * dt);
  }
  if (extra_spot_) {
    // Updated first, then recentred, so the object's position overrides the spot's own move.
    extra_spot_->update(dt);
    extra_spot_->set_centre(o->position());
  }
}

// --- AnimatedObjRenderer -----------------------------------------------------

AnimatedObjRenderer::AnimatedObjRenderer(GameDesktop* desktop,
                                         const boost::weak_ptr<logic::Obj>& obj, Kit::Image* strip,
                                         bool play_once, float play_time)
    : BasicObjRenderer(desktop, obj),
      animation_(strip, obj.expired() ? math::Point2<float>() : obj.lock()->position(), play_time,
                 true, play_once, true) {}

AnimatedObjRenderer::~AnimatedObjRenderer() = default;

void AnimatedObjRenderer::draw(Kit::Graphics* g) {
  animation_.draw(g);
  if (own_spot_) own_spot_->draw(g);
}

void AnimatedObjRenderer::update(float dt) {
  BasicObjRenderer::update(dt);
  const boost::shared_ptr<logic::Obj> o = obj().lock();
  if (!o) return;
  animation_.update(dt);
  // A shadow strip with more than one cel follows the animation's frame.
  if (cel_count(shadow_image()) > 1) set_shadow_cel(animation_.current_frame());
  animation_.set_centre(o->position());
  if (own_spot_) {
    own_spot_->update(dt);
    own_spot_->set_centre(o->position());
  }
}

void AnimatedObjRenderer::add_spot(Kit::Image* strip, bool play_once, float play_time) {
  const boost::shared_ptr<logic::Obj> o = obj().lock();
  // A second call replaces the spot made before.
  own_spot_ = looping_spot(strip, play_once, play_time, o ? o->position() : math::Point2<float>());
}

// --- ObjRenderer -------------------------------------------------------------

ObjRenderer::ObjRenderer(GameDesktop* desktop, const boost::weak_ptr<logic::Obj>& obj,
                         bool additive, float rotation_speed)
    : BasicObjRenderer(desktop, obj), rotation_speed_(rotation_speed), additive_(additive) {
  const boost::shared_ptr<logic::Obj> o = obj.lock();
  if (!o) return;
  const auto image =
      boost::dynamic_pointer_cast<ObjectPropertyImage>(o->property(ObjectPropertyImage::key()));
  if (image) {
    image_ = skin_image(image->resource_id());
    // A nonzero rotation strip value makes the cel follow the object's rotation; otherwise cel 0
    // is drawn.
    rotation_strip_ = image->rotation_strip() != 0;
  } else {
    obj_renderer_log().entry() << "Object does not contain image property. No image to load.";
  }
  // Only falling bonuses get a debug name, and only when the setting is on at construction.
  if (draw_bonus_name && dynamic_cast<const logic::BonusFall*>(o.get()))
    debug_name_ = bonus_debug_name(*o);
}

ObjRenderer::~ObjRenderer() = default;

void ObjRenderer::update(float dt) {
  BasicObjRenderer::update(dt);
  const boost::shared_ptr<logic::Obj> o = obj().lock();
  if (!o) return;
  // Spinning writes the new rotation back into the logic object.
  if (rotation_speed_ != 0) o->set_rotation(o->rotation() + dt * rotation_speed_);
  set_layer(o->layer());
  cel_ = rotation_strip_ ? cel_from_phase(o->rotation(), cel_count(image_)) : 0;
  if (cel_count(shadow_image()) > 1) set_shadow_cel(cel_);
}

void ObjRenderer::draw(Kit::Graphics* g) {
  const boost::shared_ptr<logic::Obj> o = obj().lock();
  if (!o) return;
  // The draw mode is saved here and restored at the end, so additive drawing does not carry over
  // to later draws.
  const Kit::DrawMode mode = g->GetDrawMode();
  if (additive_) g->SetDrawMode(Kit::DrawMode::Additive);
  if (image_ != nullptr) {
    const Point p = o->position();
    const int w = image_->GetCelWidth();
    const int h = image_->GetCelHeight();
    // With 3D acceleration, the current cel is drawn rotated by the object's angle at float
    // coordinates. Otherwise cel 0 is drawn unrotated, rounded to a whole pixel. The half size
    // uses integer division.
    if (app::app_is_3d_accelerated()) {
      const Kit::Rect cel = image_->GetCelRect(cel_);
      g->DrawImageRotatedAtFloat(image_, p.x - w / 2, p.y - h / 2, o->angle(), &cel);
    } else {
      g->DrawImagePart(image_, static_cast<int>(p.x - w / 2 + 0.5f),
                       static_cast<int>(p.y - h / 2 + 0.5f), image_->GetCelRect(0));
    }
  }
  // Balls have no name to write: the font is not asked for them.
  if (draw_bonus_name && !debug_name_.empty()) {
    g->SetFont(app::Skin::instance()->font("DebugFont"));
    g->SetColor(Kit::Color(0, 0, 0));
    g->DrawString(debug_name_, static_cast<int>(o->position().x),
                  static_cast<int>(o->position().y));
  }
  if (additive_) g->SetDrawMode(mode);
}

void ObjRenderer::add_spot(Kit::Image* strip, bool play_once, float play_time) {
  const boost::shared_ptr<logic::Obj> o = obj().lock();
  // Goes to the base's extra spot, so it is drawn in the shadow pass and recentred by
  // BasicObjRenderer::update.
  set_extra_spot(
      looping_spot(strip, play_once, play_time, o ? o->position() : math::Point2<float>()));
}

// --- GlowingObjRenderer ------------------------------------------------------

GlowingObjRenderer::GlowingObjRenderer(GameDesktop* desktop, const boost::weak_ptr<logic::Obj>& obj,
                                       float rotation_speed, Kit::Image* glow_a, Kit::Image* glow_b,
                                       float glow_play_time, bool additive)
    : ObjRenderer(desktop, obj, additive, rotation_speed),
      glowing_(obj),
      glow_a_(glow_a, obj.expired() ? math::Point2<float>() : obj.lock()->position(),
              glow_play_time, true, true, true),
      glow_b_(glow_b, obj.expired() ? math::Point2<float>() : obj.lock()->position(),
              glow_play_time, true, true, true) {}

GlowingObjRenderer::~GlowingObjRenderer() = default;

void GlowingObjRenderer::draw(Kit::Graphics* g) {
  ObjRenderer::draw(g);
  const boost::shared_ptr<logic::Obj> o = glowing_.lock();
  if (!o) return;
  // On the platform ball layer glow_a_ is drawn, on any other layer glow_b_, in either case over
  // the object.
  if (o->layer() == platform_ball_layer)
    glow_a_.draw(g);
  else
    glow_b_.draw(g);
}

void GlowingObjRenderer::draw_shadow(Kit::Graphics* g) {
  const boost::shared_ptr<logic::Obj> o = glowing_.lock();
  // No shadow at all on the platform ball layer.
  if (o && o->layer() == platform_ball_layer) return;
  ObjRenderer::draw_shadow(g);
}

void GlowingObjRenderer::update(float dt) {
  ObjRenderer::update(dt);
  const boost::shared_ptr<logic::Obj> o = glowing_.lock();
  if (!o) return;
  // Recentred before their update, the reverse of the extra spot's order.
  glow_a_.set_centre(o->position());
  glow_b_.set_centre(o->position());
  glow_a_.update(dt);
  glow_b_.update(dt);
}

} // namespace vorsk::zv::gui
