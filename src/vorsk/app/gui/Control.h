#pragma once
// The maker's control: a framework widget inside (Control_Impl_), a layout
// read from the skin by its path, an optional tooltip, the event pair
// accepts/process used by the screen system's dispatch, and mouse hooks fed
// by the framework's own widget input.
#include <cstdint>
#include <memory>
#include <string>

#include "framework/widgets/Widget.h"
#include "vorsk/app/gui/Geometry.h"

namespace Kit {
class Graphics;
}

namespace vorsk::app {

namespace events {
class Event;
}

class Control;

// True: accepted (accepts) or handled (process).
class EventResult {
public:
  constexpr EventResult(bool value = false) : value_(value) {}
  void clear() { value_ = false; }
  bool get() const { return value_; }
  void set(bool value) { value_ = value; }
  constexpr operator bool() const { return value_; }

private:
  bool value_;
};

// The widget of a control; it forwards the framework's calls to its owner.
class Control_Impl_ : public Kit::Widget {
public:
  Control_Impl_(Control* owner, std::string layoutPath);
  ~Control_Impl_() override;

  void Draw(Kit::Graphics* g) override;
  void MouseEntered() override;
  void MouseLeft() override;
  void MouseMoved(int32_t x, int32_t y) override;
  using Kit::Widget::MousePressed;
  void MousePressed(int32_t x, int32_t y, int32_t button, int32_t clickCount) override;
  using Kit::Widget::MouseReleased;
  void MouseReleased(int32_t x, int32_t y, int32_t button, int32_t clickCount) override;

  Control* owner;
  std::string layoutPath;
  Control* parent = nullptr;
  std::shared_ptr<Control> tooltip;
};

class Control {
public:
  // A top-level control; its owner places its widget itself.
  Control();
  explicit Control(const std::string& layoutPath);
  // A child of the parent's widget, laid out from the skin.
  Control(Control* parent, const std::string& layoutPath);
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;
  // Takes the widget out of its parent and deletes it. Children are not
  // deleted: whoever made a control deletes it, in any order.
  virtual ~Control();

  virtual std::shared_ptr<Control> tooltip() const;
  virtual EventResult accepts(const events::Event& event);
  virtual EventResult process(const events::Event& event);
  virtual void draw(Kit::Graphics* g);
  // May change the requested position (size) before it is applied.
  virtual void moving(Point& position);
  virtual void moved();
  virtual void resizing(Size& size);
  virtual void resized();
  virtual void on_cursor_move(int32_t x, int32_t y);
  virtual void on_cursor_enter();
  virtual void on_cursor_leave();
  virtual void on_select_press(int32_t x, int32_t y);
  virtual void on_select_release(int32_t x, int32_t y);
  virtual void on_open(int32_t x, int32_t y);
  virtual void on_context_press(int32_t x, int32_t y);
  virtual void on_context_release(int32_t x, int32_t y);
  virtual void on_context_open(int32_t x, int32_t y);

  // Position and size from the skin's "position" and "dimensions" of the path.
  void load_layout(const std::string& layoutPath);
  void add_child(Control* child);
  Control* parent() const;
  const std::string& layout_path() const;

  Point position() const;
  Point absolute_position() const;
  Size size() const;
  void set_position(const Point& position);
  // Negative components become 0.
  void set_size(const Size& size);
  // The window point lies in the control's rectangle.
  bool contains(const Point& windowPoint) const;

  bool is_visible() const;
  void set_visible(bool visible);
  void hide();
  bool is_enabled() const;
  void set_enabled(bool enabled);
  void disable();

  void mark_dirty();
  void set_tooltip(std::shared_ptr<Control> tooltip);
  Control_Impl_* widget() const;

private:
  Control_Impl_* widget_; // owned
};

} // namespace vorsk::app
