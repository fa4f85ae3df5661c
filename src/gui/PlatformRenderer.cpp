/*
 * Draws the platform from its logic object: the image and shadow named by the object's properties,
 * the loaded ball's image in two slots at config offsets, and a set of lightning animations read
 * from the skin. update follows the platform's current ball and moves each lightning with the
 * platform. While the platform is intensified, update restarts one idle lightning at random,
 * waiting between two lightnings for a random time within the skin's bounds. draw and draw_shadow
 * only read what the constructor and update prepared, and all three methods do nothing once the
 * platform is gone.
 */
#include "gui/PlatformRenderer.h"

#include <limits>
#include <string>

#include <boost/pointer_cast.hpp>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "gui/ColourName.h"
#include "gui/GameDesktop.h"
#include "gui/ObjRenderer.h"
#include "gui/ObjectProperty.h"
#include "gui/RandomDraw.h"
#include "logic/Ball.h"
#include "logic/Platform.h"
#include "vorsk/Log.h"
#include "vorsk/app/ConfigValue.h"
#include "vorsk/app/gui/Skin.h"

namespace vorsk::zv::gui {

namespace {

// Offsets of the two ball slots from the platform image's top-left corner, which the config can
// override.
app::ConfigValueReadOnly<float> ball0_x("render/@platform_ball0_x", 35);
app::ConfigValueReadOnly<float> ball0_y("render/@platform_ball0_y", 13);
app::ConfigValueReadOnly<float> ball1_x("render/@platform_ball1_x", 100);
app::ConfigValueReadOnly<float> ball1_y("render/@platform_ball1_y", 13);

const char* const lightnings_section = "menu/game/platform_lightnings";

// Kind 0 builds the colour into the name; an unknown kind gets the bare prefix.
std::string ball_image_id(int kind, int colour) {
  switch (kind) {
    case 0:
      return std::string("platform_ball_") + colour_name(colour);
    case 1:
      return "platform_ball_bomb";
    case 2:
      return "platform_ball_lightning";
    case 3:
      return "platform_ball_aiming_hit";
    default:
      return "platform_ball_";
  }
}

} // namespace

const LightningTiming& platform_lightning_timing() {
  // Built on the first call and kept for the rest of the run.
  static const LightningTiming timing = [] {
    app::Skin* skin = app::Skin::instance();
    LightningTiming t;
    t.dtime_min = skin->float_attribute(lightnings_section, "dtime_min");
    t.dtime_max = skin->float_attribute(lightnings_section, "dtime_max");
    return t;
  }();
  return timing;
}

PlatformRenderer::PlatformRenderer(GameDesktop* desktop,
                                   const boost::weak_ptr<logic::Obj>& platform)
    : BasicRenderer(desktop, 2000),
      next_lightning_time_(std::numeric_limits<float>::infinity()),
      platform_(platform) {
  app::Skin* skin = app::Skin::instance();
  // If the platform has already expired, no image or shadow is loaded and is_finished is already
  // true.
  if (const boost::shared_ptr<logic::Obj> o = platform_.lock()) {
    const auto image =
        boost::dynamic_pointer_cast<ObjectPropertyImage>(o->property(ObjectPropertyImage::key()));
    if (image)
      image_ = skin->image(image->resource_id());
    else
      obj_renderer_log().entry() << "Object does not contain image property. No image to load.";
    const auto shadow =
        boost::dynamic_pointer_cast<ObjectPropertyShadow>(o->property(ObjectPropertyShadow::key()));
    if (shadow) {
      shadow_image_ = skin->image(shadow->resource_id());
      shadow_offset_ = shadow->offset();
    }
  }
  // Reads the timing from the skin now, rather than when the first lightning fires.
  platform_lightning_timing();
  const int n = skin->int_attribute(lightnings_section, "num_lightnings");
  // Built from the last index down, so lightnings_[0] is lightning n-1. The offsets are pushed in
  // the same order, so each index pairs a lightning with its own offset. A zero or negative count
  // leaves both vectors empty.
  for (int i = n - 1; i >= 0; --i) {
    const std::string index = std::to_string(i);
    const std::string section = std::string(lightnings_section) + "/lightning" + index;
    lightnings_.emplace_back(
        new MovableAnimationSpot(skin->image("platform_lightning" + index), Point(),
                                 skin->float_attribute(section, "time"), false, true, false));
    const auto offset = skin->offset(section);
    lightning_offsets_.emplace_back(static_cast<float>(offset.first),
                                    static_cast<float>(offset.second));
  }
}

PlatformRenderer::~PlatformRenderer() = default;

void PlatformRenderer::update(float dt) {
  const boost::shared_ptr<logic::Obj> o = platform_.lock();
  if (!o) return;
  auto* platform = static_cast<logic::Platform*>(o.get());
  if (logic::Ball* ball = platform->current_ball()) {
    // The image is looked up only when the kind or the colour changes.
    if (ball->kind() != ball_kind_ || ball->color() != ball_colour_) {
      ball_kind_ = ball->kind();
      ball_colour_ = ball->color();
      ball_image_ = app::Skin::instance()->image(ball_image_id(ball_kind_, ball_colour_));
    }
  } else {
    ball_image_ = nullptr;
    // Resetting the kind to -1 makes the next loaded ball look up its image again.
    ball_kind_ = -1;
  }

  Point base = o->position();
  // Lightnings are placed from the image's top-left corner; without an image, they are placed from
  // the position itself.
  if (image_ != nullptr) base -= Point(image_->GetCelWidth() * 0.5f, image_->GetCelHeight() * 0.5f);
  int idle = 0;
  for (std::size_t i = 0; i < lightnings_.size(); ++i) {
    lightnings_[i]->set_centre(base + lightning_offsets_[i]);
    lightnings_[i]->update(dt);
    // Counted after update, so a lightning that has just ended can be picked on this frame.
    if (!lightnings_[i]->is_playing()) ++idle;
  }

  if (!platform->is_intensified()) {
    // The first lightning after intensifying comes at once.
    next_lightning_time_ = std::numeric_limits<float>::infinity();
    return;
  }
  const float now = desktop()->game_time();
  // Infinity means no wait is pending, so a lightning fires on this frame.
  if (next_lightning_time_ != std::numeric_limits<float>::infinity() && now < next_lightning_time_)
    return;
  // With every lightning busy, nothing is scheduled, so the check repeats on the next frame.
  if (idle == 0) return;
  // Picks the k-th idle lightning. Example: with four lightnings of which the second and fourth
  // are idle, idle is 2, and k = 1 skips the second and restarts the fourth.
  int k = platform::crt::rand() % idle;
  for (auto& lightning : lightnings_) {
    if (lightning->is_playing()) continue;
    if (k-- == 0) {
      lightning->restart();
      break;
    }
  }
  const LightningTiming& timing = platform_lightning_timing();
  // Example: with a minimum of 0.5 and a maximum of 2 at game time 10, the next lightning comes
  // between 10.5 and 12.
  next_lightning_time_ = now + uniform(timing.dtime_min, timing.dtime_max);
}

void PlatformRenderer::draw(Kit::Graphics* g) {
  const boost::shared_ptr<logic::Obj> o = platform_.lock();
  if (!o) return;
  Point top_left = o->position();
  if (image_ != nullptr) {
    top_left -= Point(static_cast<float>(image_->GetCelWidth() / 2),
                      static_cast<float>(image_->GetCelHeight() / 2));
    g->DrawImageAtFloat(image_, top_left.x, top_left.y);
  }
  if (ball_image_ != nullptr) {
    // Both slots show the same image of the loaded ball.
    g->DrawImageAtFloat(ball_image_, top_left.x + ball0_x, top_left.y + ball0_y);
    g->DrawImageAtFloat(ball_image_, top_left.x + ball1_x, top_left.y + ball1_y);
  }
  // Lightnings are drawn last, over the platform and the balls.
  for (auto& lightning : lightnings_) lightning->draw(g);
}

void PlatformRenderer::draw_shadow(Kit::Graphics* g) {
  const boost::shared_ptr<logic::Obj> o = platform_.lock();
  if (!o || shadow_image_ == nullptr) return;
  // The shadow's top-left corner is the offset from the object's position, not from the image's
  // corner.
  const Point p = o->position() + shadow_offset_;
  g->DrawImageAtFloat(shadow_image_, p.x, p.y);
}

} // namespace vorsk::zv::gui
