/*
 * Draws a door as one cel of the skin's "door" strip, chosen by how closed it is, and a lift as
 * the "lift" image. Each renderer holds its object weakly, draws nothing once the object is gone
 * or is of another type, and reports itself finished when the pointer expires.
 */
#include "gui/DoorRenderer.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "gui/ObjRenderer.h"
#include "logic/Lift.h"
#include "vorsk/app/gui/Skin.h"

namespace vorsk::zv::gui {

DoorRenderer::DoorRenderer(GameDesktop* desktop, const boost::weak_ptr<logic::Obj>& door)
    : BasicRenderer(desktop, 0), image_(app::Skin::instance()->image("door")), door_(door) {}

DoorRenderer::~DoorRenderer() = default;

int DoorRenderer::cel_for(float v) const {
  const int n = cel_count(image_);
  if (v < 0) v = 0;
  if (v > 1) v = 1;
  // With 4 cels: v 1 gives 0; v 0.3 gives 0.7 * 4 = 2.8, truncated to 2; v 0 gives 4, pulled back
  // to 3.
  int cel = static_cast<int>((1 - v) * static_cast<float>(n));
  if (cel >= n) cel = n - 1;
  return cel < 0 ? 0 : cel;
}

void DoorRenderer::draw(Kit::Graphics* g) {
  const boost::shared_ptr<logic::Obj> o = door_.lock();
  const auto* door = dynamic_cast<const logic::Door*>(o.get());
  if (door == nullptr || image_ == nullptr) return;
  const int w = image_->GetCelWidth();
  const int h = image_->GetCelHeight();
  // Centred on the door's position, rounded by adding 0.5 before the truncation.
  g->DrawImagePart(image_, static_cast<int>(o->position().x - w / 2 + 0.5f),
                   static_cast<int>(o->position().y - h / 2 + 0.5f),
                   image_->GetCelRect(cel_for(door->closed_fraction())));
}

LiftRenderer::LiftRenderer(GameDesktop* desktop, const boost::weak_ptr<logic::Obj>& lift)
    : BasicRenderer(desktop, 0), image_(app::Skin::instance()->image("lift")), lift_(lift) {}

LiftRenderer::~LiftRenderer() = default;

void LiftRenderer::draw(Kit::Graphics* g) {
  const boost::shared_ptr<logic::Obj> o = lift_.lock();
  const auto* lift = dynamic_cast<const logic::Lift*>(o.get());
  if (lift == nullptr || image_ == nullptr || lift->state() == logic::Lift::idle) return;
  g->DrawImage(image_, static_cast<int>(o->position().x - image_->GetWidth() / 2 + 0.5f),
               static_cast<int>(o->position().y + 0.5f));
}

} // namespace vorsk::zv::gui
