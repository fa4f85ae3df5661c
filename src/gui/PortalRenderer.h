#pragma once
// The two ends of a portal: still and invisible until a teleportation plays
// them once.
#include <boost/shared_ptr.hpp>

#include "Core/SubLevelGraphics.h"
#include "gui/BasicRenderer.h"
#include "vorsk/app/gui/AnimationSpot.h"

namespace vorsk::zv::gui {

class PortalRenderer : public BasicRenderer {
public:
  // The end is placed by its top-left corner, on its own level.
  PortalRenderer(GameDesktop* desktop, const core::AnimatedSpriteDescriptor& end);
  ~PortalRenderer() override;

  bool is_finished() const override { return false; }
  void draw(Kit::Graphics* g) override;
  void draw_shadow(Kit::Graphics*) override {}
  void update(float dt) override;
  bool draw_while_paused() const override { return false; }

  app::AnimationSpot& spot() { return spot_; }

private:
  app::AnimationSpot spot_;
};

class PortalRenderManager {
public:
  PortalRenderManager(GameDesktop* desktop, const core::AnimatedSpriteDescriptor& first,
                      const core::AnimatedSpriteDescriptor& second);
  ~PortalRenderManager();

  // Starts each end that is not playing already.
  void play();

  const boost::shared_ptr<PortalRenderer>& first() const { return first_; }
  const boost::shared_ptr<PortalRenderer>& second() const { return second_; }

private:
  boost::shared_ptr<PortalRenderer> first_;
  boost::shared_ptr<PortalRenderer> second_;
};

} // namespace vorsk::zv::gui
