/*
 * Builds the screen system's private state from the widget and resource managers; on destruction
 * the tooltip is dropped before the rest of that state.
 */
#include "vorsk/app/ScreenSystem.h"

#include "vorsk/app/ScreenSystem_Impl_.h"

namespace vorsk::app {

ScreenSystem::Impl::Impl(ScreenSystem* owner_, Kit::WidgetManager* widget_manager_,
                         ResourceManager* resource_manager_)
    : owner(owner_), widget_manager(widget_manager_), resource_manager(resource_manager_) {}

ScreenSystem::ScreenSystem(Kit::WidgetManager* widget_manager, ResourceManager* resource_manager)
    : impl_(new Impl(this, widget_manager, resource_manager)) {}

ScreenSystem::~ScreenSystem() { impl_->tooltip.reset(); }

Kit::WidgetManager* ScreenSystem::widget_manager() const { return impl_->widget_manager; }

} // namespace vorsk::app
