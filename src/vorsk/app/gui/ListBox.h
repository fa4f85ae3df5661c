#pragma once
// A list of lines made from a skin path: one click selects a line, a double
// click chooses it. A skinned scroll bar exists only while the lines do not
// fit.
#include <functional>
#include <memory>
#include <string>

#include "framework/widgets/ListListener.h"
#include "framework/widgets/ListWidget.h"

namespace Kit {
class Image;
class WidgetContainer;
} // namespace Kit

namespace vorsk::app {

class ScrollBar;

namespace impl {
class LBListener : public Kit::ListListener {
public:
  void ListItemClicked(int32_t id, int32_t index, int32_t clickCount) override;
  void ListSlot1(int32_t id) override;
  void ListHiliteChanged(int32_t id, int32_t oldIndex, int32_t newIndex) override;
};
} // namespace impl

class ListBox : public Kit::ListWidget {
public:
  // A missing "<path>/font" raises the resource manager's error.
  ListBox(Kit::WidgetContainer* container, const std::string& path);
  ~ListBox() override;

  void Draw(Kit::Graphics* g) override;
  void MouseLeft() override;

  virtual void select(int32_t index);
  virtual void notify_select(int32_t index);
  virtual void redraw();
  virtual ScrollBar* create_scrollbar();

  int32_t add_line(const std::string& text);
  void clear();
  int32_t selection() const;
  void set_on_select(std::function<void(int32_t)> handler);
  ScrollBar* scroll_bar() const;

private:
  void check_scrollbar();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

} // namespace vorsk::app
