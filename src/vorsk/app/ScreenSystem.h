#pragma once
// The screen stack bound to the framework's widget manager; the application
// hands it the window messages it queued.
#include <memory>

#include "vorsk/screens/ScreenSystem.h"

namespace Kit {
class WidgetManager;
}

namespace vorsk::app {

class ResourceManager;

class ScreenSystem : public vorsk::screens::ScreenSystem {
public:
  ScreenSystem(Kit::WidgetManager* widget_manager, ResourceManager* resource_manager);
  ~ScreenSystem() override;

  Kit::WidgetManager* widget_manager() const;

  class Impl;
  Impl* impl() const { return impl_.get(); }

private:
  std::unique_ptr<Impl> impl_;
};

} // namespace vorsk::app
