// The screen system's events: window messages translated into events and
// dispatched to the controls, the binding of screens to the widget manager,
// the cursor and the hover tooltip.
#include <algorithm>
#include <vector>

#include "framework/app/AppBase.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/messages.h"
#include "vorsk/app/Events.h"
#include "vorsk/app/ScreenSystem.h"
#include "vorsk/app/ScreenSystem_Impl_.h"
#include "vorsk/app/gui/BasicScreen.h"
#include "vorsk/app/gui/Control.h"

namespace vorsk::app {

namespace win = platform::window;

namespace {

// The cursor type hide_cursor sets while the cursor is hidden.
constexpr int kNoCursor = 11;

} // namespace

// The layer of a modal widget leaves the manager's list wherever it lies;
// the layer above it then restores what this one had saved.
void remove_modal_layer(Kit::WidgetManager& manager, Kit::Widget* widget) {
  // The list runs from older layers to newer ones, so its last entry is the current modal layer.
  auto& layers = manager.mPreModalInfoList;
  auto it = std::find_if(layers.begin(), layers.end(),
                         [widget](const Kit::ModalLayer& l) { return l.mBaseModalWidget == widget; });
  if (it == layers.end()) return;
  // The topmost layer is removed through the framework's own call.
  if (std::next(it) == layers.end()) {
    manager.RemoveBaseModal(widget);
    return;
  }
  auto above = std::next(it);
  // The layer above inherits the saved widget and flags, so unwinding later restores the state
  // from before the removed layer; its own saved focus is kept unless it had none.
  above->mPrevBaseModalWidget = it->mPrevBaseModalWidget;
  above->mPrevBelowModalFlagsMod = it->mPrevBelowModalFlagsMod;
  if (above->mPrevFocusWidget == nullptr) above->mPrevFocusWidget = it->mPrevFocusWidget;
  layers.erase(it);
}

// ---- translation

void ScreenSystem::Impl::translate_message(std::uint32_t message, std::uint32_t wparam,
                                           std::int32_t lparam) {
  const std::int32_t x = x_of(lparam);
  const std::int32_t y = y_of(lparam);
  const std::uint32_t repeat = repeat_of(lparam);
  // Each event is a temporary that dies at the end of its send statement, so no handler may keep a
  // pointer to it.
  auto send = [this](auto&& event) { dispatch_event(event); };
  switch (message) {
    case win::wm_keydown:
    case win::wm_syskeydown:
      // The event goes out before the key table changes, so is_key_down in a handler still shows
      // the state before this message.
      send(KeyPressEvent(&input, wparam, repeat));
      input.set_key_down(wparam, true);
      break;
    case win::wm_keyup:
    case win::wm_syskeyup:
      send(KeyReleaseEvent(&input, wparam));
      input.set_key_down(wparam, false);
      break;
    case win::wm_char:
    case win::wm_syschar:
      // Only the low byte of the character and of the repeat count is kept.
      send(CharEvent(&input, static_cast<std::uint8_t>(char_of(wparam)),
                     static_cast<std::uint8_t>(repeat)));
      break;
    case win::wm_ncmousemove:
      // A move outside the client area only closes a tooltip the pointer has left; it updates no
      // record and sends no event.
      check_tooltip(x, y);
      break;
    case win::wm_mousemove: {
      check_tooltip(x, y);
      // Movement is taken before the record updates: from (10, 20) to (13, 18) gives (3, -2), and
      // position() then reads (13, 18).
      const std::int32_t dx = x - input.cursor_x();
      const std::int32_t dy = y - input.cursor_y();
      input.set_cursor(x, y);
      send(PositionEvent(&input, dx, dy));
      break;
    }
    case win::wm_lbuttondown:
      send(SelectPressEvent(&input));
      break;
    case win::wm_lbuttonup:
      send(SelectReleaseEvent(&input));
      break;
    // The double-click message replaces the second button-down, so a press is sent before the open
    // event.
    case win::wm_lbuttondblclk:
      send(SelectPressEvent(&input));
      send(OpenEvent_(&input));
      break;
    case win::wm_rbuttondown:
      send(ContextPressEvent(&input));
      break;
    case win::wm_rbuttonup:
      send(ContextReleaseEvent(&input));
      break;
    case win::wm_rbuttondblclk:
      send(ContextPressEvent(&input));
      send(ContextOpenEvent(&input));
      break;
    case win::wm_mbuttondown:
      send(MiddlePressEvent(&input));
      break;
    case win::wm_mbuttonup:
      send(MiddleReleaseEvent(&input));
      break;
    case win::wm_mousewheel:
      send(WheelEvent(&input, wheel_delta_of(wparam)));
      break;
    // Only hovering finds and shows tooltips; moves can only close them.
    case win::wm_mousehover:
      update_tooltip(x, y);
      break;
    default:
      // Every other number is accepted and produces nothing.
      break;
  }
}

// ---- dispatch

void ScreenSystem::Impl::dispatch_event(events::Event& event) {
  // Without a manager nothing is dispatched and current_event stays null.
  if (widget_manager == nullptr) return; // nothing to offer it to
  current_event = &event;
  // Top-level widgets from the topmost down, also those below a modal screen.
  const std::vector<Kit::Widget*> top(widget_manager->mWidgets.rbegin(),
                                      widget_manager->mWidgets.rend());
  for (Kit::Widget* widget : top) {
    if (auto* control = dynamic_cast<Control_Impl_*>(widget))
      collect_event_targets(control->owner, event);
  }
  event.set_processed_by(nullptr);
  // Handlers run only after all targets are collected, so changes a handler makes to the tree do
  // not change who receives this event.
  run_event_handlers(event);
  targets.clear();
  current_event = nullptr;
}

void ScreenSystem::Impl::collect_event_targets(Control* control, events::Event& event) {
  // A disabled or hidden control excludes its whole subtree.
  if (!control->is_enabled() || !control->is_visible()) return;
  const auto& children = control->widget()->mWidgets;
  const std::vector<Kit::Widget*> topmostFirst(children.rbegin(), children.rend());
  for (Kit::Widget* child : topmostFirst) {
    if (auto* c = dynamic_cast<Control_Impl_*>(child)) collect_event_targets(c->owner, event);
  }
  // Children are added before their parent, topmost first, so the deepest, frontmost control is
  // offered the event first.
  if (control->accepts(event)) targets.push_back(control);
}

void ScreenSystem::Impl::run_event_handlers(events::Event& event) {
  for (Control* control : targets) {
    // Every target is offered the event even after one has handled it; processed_by keeps the
    // first that returned true.
    if (control->process(event) && event.processed_by() == nullptr)
      event.set_processed_by(control);
  }
}

// ---- binding hooks

namespace {

Kit::Widget* root_widget_of(vorsk::screens::Screen* screen) {
  auto* basic = dynamic_cast<BasicScreen*>(screen);
  // A screen that is not a BasicScreen has no widget and takes no part in the binding.
  return basic != nullptr ? basic->control()->widget() : nullptr;
}

} // namespace

void ScreenSystem::unbind_screen(BasicScreen* screen) {
  Kit::WidgetManager& manager = *impl_->widget_manager;
  Kit::Widget* root = screen->control()->widget();
  // A root not directly under the manager is unbound already, so unbinding twice does nothing.
  if (root->mParent != &manager) return;
  remove_modal_layer(manager, root);
  manager.RemoveWidget(root);
  // modal_screens keeps a screen from being counted twice, here and in add_modal_screen.
  if (impl_->modal_screens.erase(screen) != 0) --impl_->modal_count;
}

void ScreenSystem::add_screen(vorsk::screens::Screen* screen) {
  Kit::Widget* root = root_widget_of(screen);
  if (root == nullptr) return;
  // A screen pushed again returns on top with a single layer.
  unbind_screen(static_cast<BasicScreen*>(screen));
  // Non-modal screens also get a base modal layer, with the framework's default flags.
  impl_->widget_manager->AddBaseModalDefault(root);
  impl_->widget_manager->AddWidget(root);
}

void ScreenSystem::add_modal_screen(vorsk::screens::Screen* screen) {
  Kit::Widget* root = root_widget_of(screen);
  if (root == nullptr) return;
  unbind_screen(static_cast<BasicScreen*>(screen));
  impl_->widget_manager->AddBaseModal(root, Kit::FlagsModifier{2, 48});
  impl_->widget_manager->AddWidget(root);
  if (impl_->modal_screens.insert(screen).second) ++impl_->modal_count;
}

void ScreenSystem::remove_top_screen() {
  // The top screen's layer is taken to be the last one, so the framework's removal is used
  // directly.
  vorsk::screens::Screen* top = top_screen();
  Kit::Widget* root = root_widget_of(top);
  if (root == nullptr) return;
  impl_->widget_manager->RemoveBaseModal(root);
  impl_->widget_manager->RemoveWidget(root);
  if (impl_->modal_screens.erase(top) != 0) --impl_->modal_count;
}

std::int32_t ScreenSystem::modal_count() const { return impl_->modal_count; }

// ---- cursor

int ScreenSystem::cursor() const {
  // Without the framework application the cursor reads as 0.
  return Kit::gApplication != nullptr ? Kit::gApplication->GetCursorType() : 0;
}

void ScreenSystem::set_cursor(int number) {
  if (Kit::gApplication != nullptr && number != cursor()) Kit::gApplication->SetCursorType(number);
}

void ScreenSystem::hide_cursor(bool visible) {
  if (Kit::gApplication == nullptr) return;
  if (!visible) {
    // Calls must alternate: a second hide saves the hidden cursor itself, and the next show leaves
    // the cursor hidden.
    impl_->saved_cursor = cursor();
    Kit::gApplication->SetCursorType(kNoCursor);
  } else {
    Kit::gApplication->SetCursorType(impl_->saved_cursor);
  }
}

// ---- tooltip

std::shared_ptr<Control> ScreenSystem::tooltip() const { return impl_->tooltip; }

void ScreenSystem::show_tooltip(const std::shared_ptr<Control>& tooltip, std::int32_t x,
                                std::int32_t y, const Control* explained) {
  // Stored first so tooltip() and check_tooltip see the new control; any earlier popup is
  // replaced.
  impl_->tooltip = tooltip;
  impl_->widget_manager->RemovePopup();
  impl_->widget_manager->AddPopup(tooltip->widget());
  impl_->place_tooltip(*tooltip, x, y, explained);
}

void ScreenSystem::Impl::forget_tooltip() {
  tooltip.reset();
  // The tooltip is released even when there is no manager.
  if (widget_manager != nullptr) widget_manager->RemovePopup();
}

void ScreenSystem::Impl::check_tooltip(std::int32_t x, std::int32_t y) {
  // Closes only when the pointer leaves the tooltip itself, not the control it explains.
  if (tooltip && !tooltip->contains({x, y})) forget_tooltip();
}

namespace {

std::shared_ptr<Control> search_tooltip(Control* control, const Point& p, Control** explained) {
  // A control the point misses cuts off its children too, so a child outside its parent's bounds
  // never shows a tooltip.
  if (!control->is_enabled() || !control->is_visible() || !control->contains(p)) return nullptr;
  const auto& children = control->widget()->mWidgets;
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (auto* child = dynamic_cast<Control_Impl_*>(*it)) {
      // Children are searched topmost first, and a match in a child wins over its parent.
      if (auto found = search_tooltip(child->owner, p, explained)) return found;
    }
  }
  std::shared_ptr<Control> found = control->tooltip();
  // explained names the control that owns the tooltip, so a parent's tooltip is placed against
  // that parent.
  if (found && explained != nullptr) *explained = control;
  return found;
}

} // namespace

std::shared_ptr<Control> ScreenSystem::Impl::find_tooltip_control(std::int32_t x, std::int32_t y,
                                                                  Control** explained) const {
  if (explained != nullptr) *explained = nullptr;
  const auto& top = widget_manager->mWidgets;
  for (auto it = top.rbegin(); it != top.rend(); ++it) {
    if (auto* control = dynamic_cast<Control_Impl_*>(*it)) {
      if (auto found = search_tooltip(control->owner, {x, y}, explained)) return found;
    }
    // Stops after the base modal widget, so screens under a modal one show no tooltips, though
    // they still receive events.
    if (*it == widget_manager->mBaseModalWidget) break; // nothing below the modal widget
  }
  return nullptr;
}

void ScreenSystem::Impl::place_tooltip(Control& tooltip, std::int32_t x, std::int32_t y,
                                       const Control* explained) const {
  const Size s = tooltip.size();
  // Centres on the pointer, then clamps to the window: a 100-wide tooltip at x 30 starts at -20,
  // clamped to 0; at x 790 in an 800-wide window it starts at 700.
  std::int32_t left = x + s.width / -2;
  if (left < 0) left = 0;
  if (left + s.width > widget_manager->mWidth) left = widget_manager->mWidth - s.width;
  // A tooltip over the control it explains would hide the very value the
  // player points at: it goes above that control, or below it when there is
  // no room above. Only a control too tall for either keeps it at the pointer.
  std::int32_t top = y - s.height;
  if (explained != nullptr) {
    // For a control at y 40 that is 30 high and a 25-high tooltip, above is 15 and is used; at y
    // 10, above is -15 and below is 40, used if 65 fits.
    const std::int32_t above = explained->absolute_position().y - s.height;
    const std::int32_t below = explained->absolute_position().y + explained->size().height;
    if (above >= 0)
      top = above;
    else if (below + s.height <= widget_manager->mHeight)
      top = below;
  }
  // A tooltip still past the top edge, with no control or one too tall, is pulled down to 0.
  if (top < 0) top = 0;
  tooltip.set_position({left, top});
}

void ScreenSystem::Impl::update_tooltip(std::int32_t x, std::int32_t y) {
  if (widget_manager == nullptr) return;
  // The framework may have closed the popup (a click outside it).
  if (tooltip && widget_manager->mPopupCommandWidget != tooltip->widget()) tooltip.reset();
  if (tooltip && tooltip->contains({x, y})) return;
  Control* explained = nullptr;
  // A found tooltip is shown again even when it is the current one, which places it anew at this
  // point.
  if (auto found = find_tooltip_control(x, y, &explained))
    owner->show_tooltip(found, x, y, explained);
  else
    forget_tooltip();
}

// ---- the application's wrappers

void app_switch_screen_mode(bool windowed, bool is3d) {
  // Each wrapper does nothing, or returns false, when there is no framework application.
  if (Kit::gApplication != nullptr) Kit::gApplication->SwitchScreenMode(windowed, is3d, false);
}

void app_enable_custom_cursors(bool enabled) {
  if (Kit::gApplication != nullptr) Kit::gApplication->EnableCustomCursors(enabled);
}

bool app_3d_recommended() {
  return Kit::gApplication != nullptr && Kit::gApplication->Is3DAccelerationRecommended();
}

bool app_is_3d_accelerated() {
  return Kit::gApplication != nullptr && Kit::gApplication->Is3DAccelerated();
}

} // namespace vorsk::app
