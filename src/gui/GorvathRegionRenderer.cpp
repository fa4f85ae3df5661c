/*
 * Draws one head or tail region of a creature from a skin image strip. The constructor picks the
 * art, offset and animation speed from the region's kind, and treats any object that is not a
 * GorvathRegion as a head. update advances the object's rotation as an animation phase and copies
 * its layer. draw picks the cel from that phase and draws the image turned by the object's angle,
 * shifted by the offset along it. Both do nothing once the region object is gone.
 */
#include "gui/GorvathRegionRenderer.h"

#include <cmath>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "gui/ObjRenderer.h"
#include "logic/GorvathRegion.h"
#include "vorsk/app/ConfigValue.h"
#include "vorsk/app/gui/Skin.h"

namespace vorsk::zv::gui {

namespace {

app::ConfigValueReadOnly<float> head_offset("render/@gorvath_head_offset", 1);
app::ConfigValueReadOnly<float> tail_offset("render/@gorvath_tail_offset", -20);
app::ConfigValueReadOnly<float> head_time("render/@gorvath_head_time_animation", 1);
app::ConfigValueReadOnly<float> tail_time("render/@gorvath_tail_time_animation", 1);

// A cycle time of 0 or less means no animation, not a division by zero.
float phase_speed_for(float cycle_time) { return cycle_time > 0 ? 6.2831855f / cycle_time : 0; }

} // namespace

GorvathRegionRenderer::GorvathRegionRenderer(GameDesktop* desktop,
                                             const boost::weak_ptr<logic::Obj>& region)
    : BasicRenderer(desktop, -1), region_(region) {
  const boost::shared_ptr<logic::Obj> o = region_.lock();
  const auto* r = dynamic_cast<const logic::GorvathRegion*>(o.get());
  const bool tail = r != nullptr && r->kind() != logic::GorvathRegion::head;
  image_ = app::Skin::instance()->image(tail ? "gorvath_tail" : "gorvath_head");
  offset_ = tail ? tail_offset : head_offset;
  // Halving the cycle time doubles the phase speed.
  phase_speed_ = phase_speed_for(tail ? tail_time : head_time);
}

GorvathRegionRenderer::~GorvathRegionRenderer() = default;

void GorvathRegionRenderer::update(float dt) {
  const boost::shared_ptr<logic::Obj> o = region_.lock();
  if (!o) return;
  // The phase is stored in the object's rotation, so it keeps counting from its last value. With a
  // zero speed the rotation is left as it is.
  if (phase_speed_ != 0) o->set_rotation(o->rotation() + dt * phase_speed_);
  set_layer(o->layer());
}

void GorvathRegionRenderer::draw(Kit::Graphics* g) {
  const boost::shared_ptr<logic::Obj> o = region_.lock();
  if (!o || image_ == nullptr) return;
  const int cel = cel_from_phase(o->rotation(), cel_count(image_));
  const float a = o->angle();
  // At angle 0 the offset moves the image along y only, so a tail offset of -20 places it 20 units
  // toward negative y from the region's position.
  const float x = o->position().x + offset_ * std::sin(a);
  const float y = o->position().y + offset_ * std::cos(a);
  const Kit::Rect rect = image_->GetCelRect(cel);
  g->DrawImageRotatedAtFloat(image_, x - image_->GetCelWidth() / 2, y - image_->GetCelHeight() / 2,
                             a, &rect);
}

} // namespace vorsk::zv::gui
