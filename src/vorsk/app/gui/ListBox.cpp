/*
 * Wraps the framework's list widget so that it is laid out, coloured and given a font from a skin
 * path. A per-class registry maps each list's id to the list, so the shared listener can turn a
 * single click into select, a double click into the select handler and a highlight change into a
 * full redraw. Whenever lines are added or cleared, check_scrollbar compares the height the lines
 * need with the box height. It creates and attaches a skinned scroll bar once they overflow and
 * releases it when they fit again.
 */
#include "vorsk/app/gui/ListBox.h"

#include "framework/graphics/Graphics.h"
#include "vorsk/app/gui/IdRegistry.h"
#include "vorsk/app/gui/ScrollBar.h"
#include "vorsk/app/gui/SkinColors.h"

namespace vorsk::app {

namespace {
using Registry = impl::IdRegistry<ListBox, impl::LBListener>;
}

// ---- impl::LBListener

void impl::LBListener::ListItemClicked(int32_t id, int32_t index, int32_t clickCount) {
  ListBox* list = Registry::instance().find(id);
  if (list == nullptr) return;
  // Only counts 1 and 2 do anything; a third click in a row is ignored.
  if (clickCount == 1) list->select(index);
  if (clickCount == 2) list->notify_select(index);
}

void impl::LBListener::ListSlot1(int32_t) {}

void impl::LBListener::ListHiliteChanged(int32_t id, int32_t, int32_t) {
  // The old and new highlight indices are not used; any change repaints the whole list.
  if (ListBox* list = Registry::instance().find(id)) list->redraw();
}

// ---- ListBox

struct ListBox::Impl {
  std::string path;
  Kit::Image* background = nullptr;
  std::function<void(int32_t)> onSelect;
  Kit::WidgetContainer* container = nullptr;
  std::shared_ptr<ScrollBar> scrollBar;
};

ListBox::ListBox(Kit::WidgetContainer* container, const std::string& path)
    : Kit::ListWidget(Registry::instance().issue(), nullptr, Registry::instance().listener()),
      impl_(std::make_unique<Impl>()) {
  impl_->path = path;
  impl_->container = container;
  Skin& skin = *Skin::instance();
  mFont = skin.font(path + "/font"); // required; used as it is, not duplicated
  const auto position = skin.position(path);
  const auto dimensions = skin.dimensions(path);
  Resize(position.first, position.second, dimensions.first, dimensions.second);
  // Unlike the edit box, the background image is read from the path's "/background" child.
  impl_->background = impl::put_background(*this, skin, path + "/background", path);
  impl::put_skin_color(*this, 2, skin, path + "/text");
  impl::put_skin_color(*this, 3, skin, path + "/hilite");
  impl::put_skin_color(*this, 4, skin, path + "/select");
  impl::put_skin_color(*this, 5, skin, path + "/select_text");
  Registry::instance().add(mId, this);
  container->AddWidget(this);
}

ListBox::~ListBox() {
  Registry::instance().remove(mId);
  if (mParent != nullptr) mParent->RemoveWidget(this);
  // The bar is released here, while the ListWidget base still exists, because the bar's destructor
  // removes itself from this list and clears the list's scroll bar pointer.
  impl_->scrollBar.reset();
}

void ListBox::Draw(Kit::Graphics* g) {
  if (impl_->background != nullptr) g->DrawImage(impl_->background, 0, 0);
  Kit::ListWidget::Draw(g);
}

void ListBox::MouseLeft() {
  Kit::ListWidget::MouseLeft();
  redraw();
}

void ListBox::select(int32_t index) {
  redraw();
  SetSelect(index);
}

void ListBox::notify_select(int32_t index) {
  if (impl_->onSelect) impl_->onSelect(index);
}

void ListBox::redraw() { MarkChildDirtyFull(this); }

// This is virtual so subclasses can supply another bar; the returned bar is owned by impl_ once
// check_scrollbar stores it.
ScrollBar* ListBox::create_scrollbar() { return new ScrollBar(impl_->path + "/scrollbar"); }

int32_t ListBox::add_line(const std::string& text) {
  const int32_t index = AddLine(text, false);
  check_scrollbar();
  return index;
}

void ListBox::clear() {
  RemoveAll();
  check_scrollbar();
}

int32_t ListBox::selection() const { return mSelectIdx; }
void ListBox::set_on_select(std::function<void(int32_t)> handler) {
  impl_->onSelect = std::move(handler);
}
ScrollBar* ListBox::scroll_bar() const { return impl_->scrollBar.get(); }

void ListBox::check_scrollbar() {
  // Example: if the lines need 300 pixels and the box is 200 high, the first overflowing call
  // makes and attaches a bar and later calls keep it. Once clear() brings the needed height back
  // to 200 or less, the bar is destroyed.
  if (GetOptimalHeight() > mHeight) {
    if (impl_->scrollBar) return;
    impl_->scrollBar.reset(create_scrollbar());
    impl_->scrollBar->attach(this);
  } else {
    impl_->scrollBar.reset();
  }
}

} // namespace vorsk::app
