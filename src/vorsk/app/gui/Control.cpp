/*
 * Joins each Control to a heap Control_Impl_ widget in the framework's widget tree. The Control
 * owns that widget and deletes it, and the widget sends framework mouse and draw callbacks to the
 * Control's virtual hooks. A non-empty layout path sets the position and size from the skin at
 * construction. set_position and set_size let moving and resizing adjust the new value before the
 * widget changes, then call moved or resized.
 */
#include "vorsk/app/gui/Control.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "framework/widgets/WidgetManager.h"
#include "vorsk/app/gui/Skin.h"

namespace vorsk::app {

// ---- Control_Impl_

Control_Impl_::Control_Impl_(Control* owner_, std::string layoutPath_)
    : owner(owner_), layoutPath(std::move(layoutPath_)) {}

Control_Impl_::~Control_Impl_() = default;

void Control_Impl_::Draw(Kit::Graphics* g) { owner->draw(g); }
void Control_Impl_::MouseEntered() { owner->on_cursor_enter(); }
void Control_Impl_::MouseLeft() { owner->on_cursor_leave(); }
void Control_Impl_::MouseMoved(int32_t x, int32_t y) { owner->on_cursor_move(x, y); }

// Only click counts 1 and 2 are passed on: button 0 maps to select or open, button 1 to the
// context hooks.
void Control_Impl_::MousePressed(int32_t x, int32_t y, int32_t button, int32_t clickCount) {
  if (button == 0 && clickCount == 1) owner->on_select_press(x, y);
  if (button == 0 && clickCount == 2) owner->on_open(x, y);
  if (button == 1 && clickCount == 1) owner->on_context_press(x, y);
  if (button == 1 && clickCount == 2) owner->on_context_open(x, y);
}

// Releases are forwarded only for single clicks.
void Control_Impl_::MouseReleased(int32_t x, int32_t y, int32_t button, int32_t clickCount) {
  if (button == 0 && clickCount == 1) owner->on_select_release(x, y);
  if (button == 1 && clickCount == 1) owner->on_context_release(x, y);
}

// ---- Control

Control::Control() : widget_(new Control_Impl_(this, std::string())) {}

// During this constructor, the set_position and set_size calls in load_layout run Control's own
// moving, moved, resizing and resized, never a subclass's.
Control::Control(const std::string& layoutPath) : widget_(new Control_Impl_(this, layoutPath)) {
  load_layout(layoutPath);
}

Control::Control(Control* parent, const std::string& layoutPath)
    : widget_(new Control_Impl_(this, layoutPath)) {
  load_layout(layoutPath);
  if (parent != nullptr) {
    // The widget joins the parent's widget list, and the back pointer lets parent() answer without
    // searching.
    parent->widget_->AddWidget(widget_);
    widget_->parent = parent;
  }
}

Control::~Control() {
  // Children may outlive this control: they are let go here so that they
  // never point at a deleted widget.
  const std::vector<Kit::Widget*> children(widget_->mWidgets.begin(), widget_->mWidgets.end());
  for (Kit::Widget* child : children) {
    widget_->RemoveWidget(child);
    if (auto* control = dynamic_cast<Control_Impl_*>(child)) control->parent = nullptr;
  }
  // If this widget is the manager's popup command widget, the popup is removed before the widget
  // is deleted.
  if (Kit::WidgetManager* manager = widget_->mWidgetManager;
      manager != nullptr && manager->mPopupCommandWidget == widget_)
    manager->RemovePopup();
  if (widget_->mParent != nullptr) widget_->mParent->RemoveWidget(widget_);
  widget_->parent = nullptr;
  delete widget_;
}

std::shared_ptr<Control> Control::tooltip() const { return widget_->tooltip; }
EventResult Control::accepts(const events::Event&) { return false; }
EventResult Control::process(const events::Event&) { return false; }
void Control::draw(Kit::Graphics*) {}
void Control::moving(Point&) {}
void Control::moved() {}
void Control::resizing(Size&) {}
void Control::resized() {}
void Control::on_cursor_move(int32_t, int32_t) {}
void Control::on_cursor_enter() {}
void Control::on_cursor_leave() {}
void Control::on_select_press(int32_t, int32_t) {}
void Control::on_select_release(int32_t, int32_t) {}
void Control::on_open(int32_t, int32_t) {}
void Control::on_context_press(int32_t, int32_t) {}
void Control::on_context_release(int32_t, int32_t) {}
void Control::on_context_open(int32_t, int32_t) {}

void Control::load_layout(const std::string& layoutPath) {
  if (layoutPath.empty()) return;
  Skin* skin = Skin::instance();
  if (skin == nullptr) return;
  // position and dimensions each come back as a pair: (x, y) and (width, height).
  const auto position = skin->position(layoutPath);
  set_position({position.first, position.second});
  const auto dimensions = skin->dimensions(layoutPath);
  set_size({dimensions.first, dimensions.second});
}

void Control::add_child(Control* child) {
  Control_Impl_* w = child->widget_;
  // A child that already has a parent is detached first, so it ends up in exactly one list.
  if (w->mParent != nullptr) w->mParent->RemoveWidget(w);
  widget_->AddWidget(w);
  w->parent = this;
}

Control* Control::parent() const { return widget_->parent; }
const std::string& Control::layout_path() const { return widget_->layoutPath; }

Point Control::position() const { return {widget_->mX, widget_->mY}; }

Point Control::absolute_position() const {
  const Kit::Point p = widget_->GetAbsPos();
  return {p.mX, p.mY};
}

Size Control::size() const { return {widget_->mWidth, widget_->mHeight}; }

void Control::set_position(const Point& position) {
  if (position == this->position()) return;
  Point p = position;
  // moving may change the target. If it changes it back to the current position, nothing moves and
  // moved is not called.
  moving(p);
  if (p == this->position()) return;
  widget_->Move(p.x, p.y);
  moved();
}

void Control::set_size(const Size& size) {
  // Negative sizes clamp to zero, so (-5, 20) becomes (0, 20) before resizing sees it.
  Size s{std::max(size.width, 0), std::max(size.height, 0)};
  if (s == this->size()) return;
  resizing(s);
  if (s == this->size()) return;
  // Resize receives the current x and y, so only the size changes.
  widget_->Resize(widget_->mX, widget_->mY, s.width, s.height);
  resized();
}

bool Control::contains(const Point& p) const {
  const Point a = absolute_position();
  // A half-open test in window coordinates: a 10-wide control at x 100 contains 100 to 109 but not
  // 110.
  return a.x <= p.x && p.x < a.x + widget_->mWidth && a.y <= p.y && p.y < a.y + widget_->mHeight;
}

bool Control::is_visible() const { return widget_->mVisible; }
void Control::set_visible(bool visible) { widget_->SetVisible(visible); }
void Control::hide() { set_visible(false); }
bool Control::is_enabled() const { return !widget_->mDisabled; }
void Control::set_enabled(bool enabled) { widget_->SetDisabled(!enabled); }
void Control::disable() { set_enabled(false); }

void Control::mark_dirty() { widget_->MarkChildDirty(widget_); }
void Control::set_tooltip(std::shared_ptr<Control> tooltip) { widget_->tooltip = std::move(tooltip); }
Control_Impl_* Control::widget() const { return widget_; }

} // namespace vorsk::app
