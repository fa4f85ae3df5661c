/*
 * Builds each portal end as an animation spot from the skin, drawn on its descriptor's level, and
 * pairs two ends in a manager whose play restarts only an end that has stopped. An end never
 * reports itself finished, so it stays among the renderers between teleportations.
 */
#include "gui/PortalRenderer.h"

#include "vorsk/app/gui/Skin.h"

namespace vorsk::zv::gui {

PortalRenderer::PortalRenderer(GameDesktop* desktop, const core::AnimatedSpriteDescriptor& end)
    : BasicRenderer(desktop, end.level) {
  spot_.set_animation(app::Skin::instance()->image(end.id));
  spot_.set_duration(end.play_time);
  spot_.set_angle(end.angle);
  spot_.set_float_position(end.x, end.y);
}

PortalRenderer::~PortalRenderer() = default;

void PortalRenderer::draw(Kit::Graphics* g) { spot_.draw(g); }

void PortalRenderer::update(float dt) { spot_.update(dt); }

PortalRenderManager::PortalRenderManager(GameDesktop* desktop,
                                         const core::AnimatedSpriteDescriptor& first,
                                         const core::AnimatedSpriteDescriptor& second)
    : first_(new PortalRenderer(desktop, first)), second_(new PortalRenderer(desktop, second)) {}

PortalRenderManager::~PortalRenderManager() = default;

void PortalRenderManager::play() {
  // An end still playing is left running, so a second call in mid-animation does not send it back
  // to its first frame.
  for (PortalRenderer* end : {first_.get(), second_.get()})
    if (!end->spot().is_playing()) end->spot().restart();
}

} // namespace vorsk::zv::gui
