/*
 * Drives the medal that flies in and the medal that then rests in the row. The flying one starts
 * at the skin's appearance point and speeds up along a straight line to its target. It shrinks
 * from the skin's start scale to 1 on the way, and tells the desktop's Impl_ once it reaches or
 * passes the target. The resting one draws its picture centred on a point, with a tooltip control
 * over it.
 */
#include "gui/MedalRenderer.h"

#include <cmath>

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "gui/EffectBuilders.h"
#include "gui/EffectRenderer.h"
#include "gui/GameDesktop_Impl_.h"
#include "gui/TrophyRoomMedalControl.h"
#include "logic/Medals.h"
#include "vorsk/app/ConfigValue.h"
#include "vorsk/app/gui/Skin.h"
#include "vorsk/app/gui/Tooltip.h"

namespace vorsk::zv::gui {

namespace {

app::ConfigValueReadOnly<bool> draw_medal_name("debug/@draw_medal_name", true);

// Skin section holding the flying medal's start position, speed, acceleration, start scale and
// effect interval.
const char* const appearance_section = "menu/trophy-room/medals/appearance_in_game";

float length(math::Point2<float> p) { return std::sqrt(p.x * p.x + p.y * p.y); }

// A medal with no name gives an empty string, so its image id then ends in the grade alone.
std::string medal_name_text(int medal) {
  const char* name = logic::medal_name(medal);
  return name != nullptr ? name : "";
}

} // namespace

std::string medal_image_id(int medal, int grade) {
  return "menu/game/medals/" + medal_name_text(medal) + std::to_string(grade);
}

// --- Flying ------------------------------------------------------------------

MedalDynamicRenderer::MedalDynamicRenderer(GameDesktop* desktop, GameDesktop::Impl_* impl,
                                           int medal, int grade, Point target)
    : BasicRenderer(desktop, 6600), impl_(impl), medal_(medal), grade_(grade), target_(target) {
  app::Skin* skin = app::Skin::instance();
  const app::Skin::Pair start = skin->position(appearance_section);
  start_ = position_ = Point(static_cast<float>(start.first), static_cast<float>(start.second));
  // A target on the appearance point has no direction: the medal stands
  // still and arrives on its first update.
  const Point d = target_ - start_;
  const float distance = length(d);
  const Point direction = distance > 0 ? d * (1 / distance) : Point();
  // Speed and acceleration share one unit direction, so the medal keeps to the straight line
  // toward its target.
  velocity_ = direction * skin->float_attribute(appearance_section, "speed");
  acceleration_ = direction * skin->float_attribute(appearance_section, "acceleration");
  scale_start_ = skin->float_attribute(appearance_section, "scale_start");
  // A still picture: the spot is never advanced, so it shows its first cel
  // for as long as it flies.
  spot_.set_animation(skin->image(medal_image_id(medal, grade)));
  spot_.set_loop(true);
  spot_.restart();
}

MedalDynamicRenderer::~MedalDynamicRenderer() = default;

void MedalDynamicRenderer::draw(Kit::Graphics* g) { spot_.draw(g); }

void MedalDynamicRenderer::update(float dt) {
  // Velocity first, then position: each step moves at the speed reached at the end of dt.
  velocity_ += acceleration_ * dt;
  position_ += velocity_ * dt;
  const Point to_target = target_ - position_;
  // What is left to go, dotted with the velocity, drops to zero or below once the medal stands on
  // or past the target, or has no velocity. arrived_ keeps the report to one call.
  if (!arrived_ && to_target.x * velocity_.x + to_target.y * velocity_.y <= 0) {
    arrived_ = true;
    impl_->on_medal_arrived(medal_, grade_);
  }
  const float whole = length(target_ - start_);
  // Scale falls linearly with the distance left. Start (0,0), target (100,0) and scale_start 2,
  // with the medal at (50,0), give 50 * (2 - 1) / 100 + 1 = 1.5. The scale is 2 at the start and 1
  // on the target.
  const float scale = whole > 0 ? length(to_target) * (scale_start_ - 1) / whole + 1 : 1;
  if (Kit::Image* image = spot_.image()) {
    // Shifting by the scaled half cel keeps the scaled picture centred on position_.
    const Point half(image->GetCelWidth() * 0.5f, image->GetCelHeight() * 0.5f);
    const Point top_left = position_ - half * scale;
    spot_.set_float_position(top_left.x, top_left.y);
  }
  spot_.set_scale(scale);
  // The countdown starts at 0, so the first update already sends an effect, then one every
  // dtime_effect seconds.
  if (effect_countdown_ <= 0) {
    effect_countdown_ = app::Skin::instance()->float_attribute(appearance_section, "dtime_effect");
    desktop()->add_renderer(
        boost::shared_ptr<BasicRenderer>(make_medal_effect(desktop(), position_, velocity_)));
  }
  effect_countdown_ -= dt;
}

// --- Resting -----------------------------------------------------------------

MedalStaticRenderer::MedalStaticRenderer(GameDesktop* desktop, int medal, int grade,
                                         math::Point2<int> centre)
    : BasicRenderer(desktop, resting_medal_layer),
      medal_(medal),
      grade_(grade),
      image_(app::Skin::instance()->image(medal_image_id(medal, grade))) {
  // Integer halves: a 31-pixel-wide image centred at x 100 starts at 100 - 15 = 85.
  top_left_ =
      math::Point2<int>(centre.x - image_->GetWidth() / 2, centre.y - image_->GetHeight() / 2);
  // The control only covers the image to carry the tooltip.
  control_.reset(new app::Control(desktop, ""));
  control_->set_position(app::Point{top_left_.x, top_left_.y});
  control_->set_size(app::Size{image_->GetWidth(), image_->GetHeight()});
  auto tooltip = std::make_shared<app::TextTooltip>("menu/trophy-room/tooltip");
  // The medal is in the row because it was earned.
  tooltip->set_text(TrophyRoomMedalControl::tooltip_text(desktop->session(),
                                                         logic::MedalGrade{medal, grade}, true));
  control_->set_tooltip(tooltip);
}

MedalStaticRenderer::~MedalStaticRenderer() = default;

void MedalStaticRenderer::draw(Kit::Graphics* g) {
  g->DrawImage(image_, top_left_.x, top_left_.y);
  if (count_ > 1) {
    // Looked up once: the skin does not change under a running game.
    if (count_font_ == nullptr) {
      app::Skin* skin = app::Skin::instance();
      count_font_ = skin->font("menu/game/medals/font");
      count_colour_ = skin->color("menu/trophy-room/medals/num");
    }
    const std::string text = std::to_string(count_);
    g->SetFont(count_font_);
    g->SetColor(count_colour_);
    // The count's right end meets the image's right edge, drawn at the image's bottom y.
    g->DrawString(text, top_left_.x + image_->GetWidth() - count_font_->StringWidth(text),
                  top_left_.y + image_->GetHeight());
  }
  // The debug name is the medal's name and grade, 20 pixels below the image's top.
  if (draw_medal_name) {
    g->SetFont(app::Skin::instance()->font("DebugFont"));
    g->SetColor(Kit::Color(0, 0, 0));
    g->DrawString(medal_name_text(medal_) + std::to_string(grade_), top_left_.x, top_left_.y + 20);
  }
}

} // namespace vorsk::zv::gui
