#include "vorsk/app/ScreenSystem.h"

#include "platform/messages.h"
#include "vorsk/app/ScreenSystem_Impl_.h"

namespace vorsk::app {

namespace win = platform::window;

ScreenSystem::Impl::Impl(ScreenSystem* owner_, Kit::WidgetManager* widget_manager_,
                         ResourceManager* resource_manager_)
    : owner(owner_), widget_manager(widget_manager_), resource_manager(resource_manager_) {}

void ScreenSystem::Impl::translate_message(std::uint32_t message, std::uint32_t wparam,
                                           std::int32_t lparam) {
  switch (message) {
    case win::wm_keydown:
    case win::wm_syskeydown:
      input.set_key_down(wparam, true);
      break;
    case win::wm_keyup:
    case win::wm_syskeyup:
      input.set_key_down(wparam, false);
      break;
    case win::wm_mousemove:
      input.set_cursor(x_of(lparam), y_of(lparam));
      break;
    default:
      // Every other number is accepted and changes nothing here.
      break;
  }
}

ScreenSystem::ScreenSystem(Kit::WidgetManager* widget_manager, ResourceManager* resource_manager)
    : impl_(new Impl(this, widget_manager, resource_manager)) {}

ScreenSystem::~ScreenSystem() = default;

Kit::WidgetManager* ScreenSystem::widget_manager() const { return impl_->widget_manager; }

} // namespace vorsk::app
