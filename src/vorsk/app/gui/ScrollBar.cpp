/*
 * Builds the framework's scroll bar from a skin path: its size, an optional fixed thumb length,
 * three optional thumb images and an optional background, each falling back to the framework's
 * drawing when missing. attach() makes the bar both a child widget of a list and that list's
 * scroll bar, and points the listener at the list so scroll changes reach it. detach() undoes all
 * three. Mouse movement, presses and releases switch the thumb between its normal, active and
 * selected images. The two arrow buttons are skinned children whose listener steps the bar's value
 * by one, but only while it is attached.
 */
#include "vorsk/app/gui/ScrollBar.h"

#include "framework/graphics/Graphics.h"
#include "framework/widgets/ListWidget.h"
#include "vorsk/app/gui/Skin.h"

namespace vorsk::app {

namespace {

// A missing skin entry surfaces as an exception; turning it into null lets each optional part fall
// back.
Kit::Image* optional_image(Skin& skin, const std::string& id) {
  try {
    return skin.image(id);
  } catch (const std::exception&) {
    return nullptr;
  }
}

} // namespace

// ---- ScrollBar

void ScrollBar::SBListener::ScrollPositionChanged(int32_t id, double value) {
  // While the bar is detached the target is null and scroll changes are dropped.
  if (target != nullptr) target->ScrollPositionChanged(id, value);
}

ScrollBar::ScrollBar(const std::string& path)
    : Kit::ScrollbarWidget(0, nullptr), listener_(std::make_shared<SBListener>()) {
  // The framework holds a raw pointer to the listener that listener_ keeps alive; the destructor
  // clears that pointer before releasing it.
  mScrollListener = listener_.get();
  Skin& skin = *Skin::instance();
  const auto dimensions = skin.dimensions(path);
  Resize(0, 0, dimensions.first, dimensions.second);
  // A thumb length of -1 means the skin gives none; GetThumbSize and on_thumb both test for it.
  if (skin.has_attribute(path + "/thumb", "dimensions"))
    thumbLength_ = skin.dimensions(path + "/thumb").second;
  // The framework's own arrows stay behind, disabled, as children.
  mUpButton = new ScrollBarButton(this, 1, path + "/buttons/up");
  mDownButton = new ScrollBarButton(this, 2, path + "/buttons/down");
  static constexpr const char* kThumbs[3] = {"/thumb_normal", "/thumb_active", "/thumb_selected"};
  // One failure leaves the later images, and the current one, null.
  int found = 0;
  // Example: if "/thumb_active" is missing, the loop stores null in thumbs_[1] and stops with
  // found at 1, so the current thumb is null and the framework draws the thumb.
  while (found < 3 && (thumbs_[found] = optional_image(skin, path + kThumbs[found])) != nullptr)
    ++found;
  currentThumb_ = found == 3 ? thumbs_[0] : nullptr;
  background_ = optional_image(skin, path + "/background");
}

ScrollBar::~ScrollBar() {
  // Detaching first leaves the list with no pointer to this bar and removes the bar from the
  // list's widgets.
  detach();
  mScrollListener = nullptr;
  listener_.reset();
}

void ScrollBar::detach() {
  if (list_ == nullptr) return;
  list_->RemoveWidget(this);
  // The list's pointer is cleared only if it still names this bar, since another bar may have been
  // attached since.
  if (list_->mScrollbar == this) list_->mScrollbar = nullptr;
  list_ = nullptr;
  listener_->target = nullptr;
}

void ScrollBar::attach(Kit::ListWidget* list) {
  detach();
  // The bar sits flush with the list's right edge: with a list 200 wide and a bar 16 wide, x is
  // 184. Detaching first lets a bar move from one list to another.
  ResizeScrollbar(list->mWidth - mWidth, 0, mWidth, mHeight);
  SetMaxValue(list->GetLineCount());
  SetPageSize(list->mPageSize);
  list->mScrollbar = this;
  listener_->target = list;
  list_ = list;
  list->AddWidget(this);
}

Kit::ListWidget* ScrollBar::attached_list() const { return list_; }
Kit::Image* ScrollBar::current_thumb() const { return currentThumb_; }
Kit::Image* ScrollBar::thumb_image(int32_t state) const {
  // States outside 0 to 2 give null.
  return state >= 0 && state < 3 ? thumbs_[state] : nullptr;
}
int32_t ScrollBar::thumb_length() const { return thumbLength_; }

void ScrollBar::set_thumb(Kit::Image* image) {
  // Setting the image already shown skips the repaint.
  if (image == currentThumb_) return;
  currentThumb_ = image;
  MarkDirtyFull();
}

void ScrollBar::Update() {
  Kit::ScrollbarWidget::Update();
  // While the thumb is being dragged it shows the selected image, but only with a skin thumb
  // length.
  if (thumbLength_ != -1 && mPressedOnThumb) set_thumb(thumbs_[2]);
}

void ScrollBar::Draw(Kit::Graphics* g) {
  if (background_ == nullptr) {
    Kit::ScrollbarWidget::Draw(g);
    return;
  }
  g->DrawImage(background_, 0, 0);
  DrawThumb(g, 0, GetThumbPosition(), mWidth, GetThumbSize());
}

void ScrollBar::DrawThumb(Kit::Graphics* g, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (currentThumb_ != nullptr)
    g->DrawImage(currentThumb_, x, y);
  else
    Kit::ScrollbarWidget::DrawThumb(g, x, y, width, height);
}

int32_t ScrollBar::GetThumbSize() {
  // A skin thumb length keeps the thumb the same size whatever the page size.
  return thumbLength_ != -1 ? thumbLength_ : Kit::ScrollbarWidget::GetThumbSize();
}

void ScrollBar::SetThumbPosition(int32_t position) {
  // The up button's height is taken off before the base applies the position: a position of 40
  // with a 16-pixel button becomes 24.
  Kit::ScrollbarWidget::SetThumbPosition(position - mUpButton->mHeight);
}

namespace {

// Without a skin thumb length the range is empty.
bool on_thumb(int32_t x, int32_t y, int32_t width, int32_t thumbPosition, int32_t thumbLength) {
  // Example: at thumb position 30 with length 20, y from 30 to 49 is on the thumb and y 50 is not.
  return thumbLength != -1 && 0 <= x && x < width && thumbPosition <= y &&
         y < thumbPosition + thumbLength;
}

} // namespace

void ScrollBar::MouseMoved(int32_t x, int32_t y) {
  // Hovering over the thumb shows the active image; anywhere else on the bar shows the normal one.
  set_thumb(on_thumb(x, y, mWidth, GetThumbPosition(), thumbLength_) ? thumbs_[1] : thumbs_[0]);
}

void ScrollBar::MouseLeft() { set_thumb(thumbs_[0]); }

void ScrollBar::MousePressed(int32_t x, int32_t y, int32_t clickCount) {
  Kit::ScrollbarWidget::MousePressed(x, y, clickCount);
}

void ScrollBar::MouseReleased(int32_t x, int32_t y) {
  Kit::ScrollbarWidget::MouseReleased(x, y);
  // The release point is the bar's own (local) point.
  set_thumb(on_thumb(x, y, mWidth, GetThumbPosition(), thumbLength_) ? thumbs_[1] : thumbs_[0]);
}

// ---- ScrollBarButton

void ScrollBarButton::BL::ButtonPressed(int32_t) {
  ScrollBar* bar = button_->owner_;
  // A detached bar ignores its arrow buttons.
  if (bar->attached_list() == nullptr) return;
  // The constructor uses 1 for up and 2 for down; 1 and 3 step the value back, 2 and 4 step it
  // forward, and any other direction does nothing.
  switch (button_->direction_) {
  case 1:
  case 3:
    bar->SetValue(bar->mValue - 1);
    break;
  case 2:
  case 4:
    bar->SetValue(bar->mValue + 1);
    break;
  default:
    break;
  }
}

ScrollBarButton::ScrollBarButton(ScrollBar* owner, int32_t direction, const std::string& path)
    : Kit::ScrollbuttonWidget(direction, nullptr, direction), owner_(owner),
      direction_(direction), listener_(this) {
  // The framework gets a pointer to the member listener, which lives exactly as long as the
  // button.
  mButtonListener = &listener_;
  Skin& skin = *Skin::instance();
  normal_ = optional_image(skin, path + "/normal");
  // Each image is loaded only if the one before it was found, so a gap leaves every later image
  // null.
  if (normal_ != nullptr) active_ = optional_image(skin, path + "/active");
  if (active_ != nullptr) selected_ = optional_image(skin, path + "/selected");
  // The normal image is shown only when all three were found; otherwise the framework draws the
  // button.
  current_ = selected_ != nullptr ? normal_ : nullptr; // one failure leaves it null
  owner->AddWidget(this);
}

ScrollBarButton::~ScrollBarButton() = default;

void ScrollBarButton::set_current(Kit::Image* image) {
  current_ = image;
  MarkDirtyFull();
}

void ScrollBarButton::Draw(Kit::Graphics* g) {
  if (current_ != nullptr)
    g->DrawImage(current_, 0, 0);
  else
    Kit::ScrollbuttonWidget::Draw(g);
}

void ScrollBarButton::MouseEntered() { set_current(active_); }
void ScrollBarButton::MouseLeft() { set_current(normal_); }

void ScrollBarButton::MousePressed(int32_t x, int32_t y, int32_t clickCount) {
  set_current(selected_);
  Kit::ScrollbuttonWidget::MousePressed(x, y, clickCount);
}

void ScrollBarButton::MouseReleased(int32_t, int32_t) { set_current(active_); }

} // namespace vorsk::app
