/*
 * Keeps a scroll value between 0 and maximum minus page size, and owns two arrow buttons that
 * report back through ButtonPressed and ButtonHeldTick. Each change to the value, maximum or page
 * goes through ClampValue, which also disables the bar and buttons, and optionally hides them,
 * when the page covers the whole range. The thumb's size and position are derived from those three
 * numbers and the track length between the buttons. A press on the track starts paging that Update
 * repeats while the pointer stays beyond the thumb. A drag on the thumb maps pixels back to a
 * value, and each change reaches the ScrollListener.
 */
#include "framework/widgets/ScrollbarWidget.h"

#include <algorithm>

#include "framework/graphics/Graphics.h"
#include "framework/widgets/ScrollbuttonWidget.h"

namespace Kit {

// The bar starts disabled because maximum and page are both 0. The button ids 0 and 1 are what
// ButtonPressed reads as towards 0 and towards the maximum.
ScrollbarWidget::ScrollbarWidget(int32_t id, ScrollListener* scrollListener)
    : mId(id), mScrollListener(scrollListener) {
  SetDisabled(true);
  mUpButton = new ScrollbuttonWidget(0, this);
  mUpButton->SetDisabled(true);
  mDownButton = new ScrollbuttonWidget(1, this);
  mDownButton->SetDisabled(true);
  AddWidget(mUpButton);
  AddWidget(mDownButton);
}

ScrollbarWidget::~ScrollbarWidget() { RemoveAllWidgets(true, false); }

// Only turning this on hides anything at once; turning it off leaves the current visibility as it
// is, and ClampValue then stops changing it.
void ScrollbarWidget::SetInvisIfNoScroll(bool invisIfNoScroll) {
  mInvisIfNoScroll = invisIfNoScroll;
  if (invisIfNoScroll) {
    SetVisible(false);
    mUpButton->SetVisible(false);
    mDownButton->SetVisible(false);
  }
}

void ScrollbarWidget::SetMaxValue(double maxValue) {
  mMaxValue = maxValue;
  ClampValue();
  MarkDirty();
}

void ScrollbarWidget::SetPageSize(double pageSize) {
  mPageSize = pageSize;
  ClampValue();
  MarkDirty();
}

void ScrollbarWidget::SetValue(double value) {
  mValue = value;
  ClampValue();
  if (mScrollListener != nullptr) mScrollListener->ScrollPositionChanged(mId, mValue);
  MarkDirty();
}

void ScrollbarWidget::SetHorizontal(bool horizontal) {
  mHorizontal = horizontal;
  mUpButton->mHorizontal = horizontal;
  mDownButton->mHorizontal = horizontal;
}

// The buttons are squares as thick as the bar, one at each end.
void ScrollbarWidget::ResizeScrollbar(int32_t x, int32_t y, int32_t width, int32_t height) {
  Resize(x, y, width, height);
  if (mHorizontal) {
    mUpButton->Resize(0, 0, height, height);
    mDownButton->Resize(width - height, 0, height, height);
  } else {
    mUpButton->Resize(0, 0, width, width);
    mDownButton->Resize(0, height - width, width, width);
  }
}

// Being within one unit of the end counts as the bottom: maximum 10, page 4 and value 5.2 leave
// 0.8.
bool ScrollbarWidget::AtBottom() { return mMaxValue - mPageSize - mValue <= 1.0; }

void ScrollbarWidget::GoToBottom() {
  mValue = mMaxValue - mPageSize;
  ClampValue();
  SetValue(mValue);
}

void ScrollbarWidget::DrawThumb(Graphics* g, int32_t x, int32_t y, int32_t width, int32_t height) {
  g->SetColor(Color(212, 212, 212));
  g->FillRect(x, y, width, height);
  g->SetColor(Color(255, 255, 255));
  g->FillRect(x + 1, y + 1, width - 2, 1);
  g->FillRect(x + 1, y + 1, 1, height - 2);
  g->SetColor(Color(0, 0, 0));
  g->FillRect(x, y + height - 1, width, 1);
  g->FillRect(x + width - 1, y, 1, height);
  g->SetColor(Color(132, 132, 132));
  g->FillRect(x + 1, y + height - 2, width - 2, 1);
  g->FillRect(x + width - 2, y + 1, 1, height - 2);
}

// The track is what remains after two arrows, each measured by the up button's width.
int32_t ScrollbarWidget::GetTrackSize() {
  return (mHorizontal ? mWidth : mHeight) - 2 * mUpButton->mWidth;
}

// No thumb without a positive maximum: nothing to divide by.
int32_t ScrollbarWidget::GetThumbSize() {
  if (mPageSize > mMaxValue || mMaxValue <= 0.0) return 0;
  // The size is proportional and rounded, with at least 8 pixels: track 200, page 10 and maximum
  // 40 give 50.
  const int32_t size = static_cast<int32_t>(GetTrackSize() * mPageSize / mMaxValue + 0.5);
  return std::max(8, size);
}

int32_t ScrollbarWidget::GetThumbPosition() {
  // Scales the value over the room left by the thumb: track 200, thumb 50 and value 15 of a range
  // of 30 give 75, plus the up button's width.
  if (mPageSize >= mMaxValue) return mUpButton->mWidth;
  return static_cast<int32_t>((GetTrackSize() - GetThumbSize()) * mValue / (mMaxValue - mPageSize) +
                              0.5) +
         mUpButton->mWidth;
}

void ScrollbarWidget::ClampValue() {
  const double old = mValue;
  // Capping at the top before raising to 0 means that, when the page exceeds the maximum, the
  // value ends at 0.
  mValue = std::min(mValue, mMaxValue - mPageSize);
  mValue = std::max(mValue, 0.0);
  const bool noScroll = mPageSize >= mMaxValue;
  SetDisabled(noScroll);
  mUpButton->SetDisabled(noScroll);
  mDownButton->SetDisabled(noScroll);
  if (mInvisIfNoScroll) {
    SetVisible(!noScroll);
    mUpButton->SetVisible(!noScroll);
    mDownButton->SetVisible(!noScroll);
  }
  // Only a value that clamping changed is reported here.
  if (mValue != old && mScrollListener != nullptr)
    mScrollListener->ScrollPositionChanged(mId, mValue);
}

// A thumb that fills the track leaves nothing to move through: the value
// stays as it is.
void ScrollbarWidget::SetThumbPosition(int32_t position) {
  const int32_t room = GetTrackSize() - GetThumbSize();
  if (room <= 0) return;
  // This is the inverse of GetThumbPosition without the button width: position 75 with room 150
  // and range 30 gives back 15.
  SetValue((mMaxValue - mPageSize) * position / room);
}

int32_t ScrollbarWidget::ThumbCompare(int32_t x, int32_t y) {
  const int32_t p = mHorizontal ? x : y;
  const int32_t thumbPos = GetThumbPosition();
  if (p < thumbPos) return -1;
  if (p >= thumbPos + GetThumbSize()) return 1;
  return 0;
}

void ScrollbarWidget::Draw(Graphics* g) {
  const int32_t w = mWidth;
  const int32_t h = mHeight;
  const int32_t s = GetThumbSize();
  const int32_t p = GetThumbPosition();
  const Color dark(48, 48, 48);
  const Color light(232, 232, 232);
  if (mHorizontal) {
    // The side of the track being paged is drawn dark while it is held; a thumb of size 0 is not
    // drawn.
    g->SetColor(mUpdateMode == 1 ? dark : light);
    g->FillRect(0, 0, p, h);
    if (s > 0) DrawThumb(g, p, 0, s, h);
    g->SetColor(mUpdateMode == 2 ? dark : light);
    g->FillRect(p + s, 0, w - p - s, h);
  } else {
    g->SetColor(mUpdateMode == 1 ? dark : light);
    g->FillRect(0, 0, w, p);
    if (s > 0) DrawThumb(g, 0, p, w, s);
    g->SetColor(mUpdateMode == 2 ? dark : light);
    g->FillRect(0, p + s, w, h - p - s);
  }
}

// Track paging repeats from the 25th update, then every 5, until the thumb
// reaches the pointer.
void ScrollbarWidget::Update() {
  Widget::Update();
  // Paging stops once the thumb covers or passes the last pointer position recorded by
  // MousePressed or MouseDragged.
  if (mUpdateMode == 0) return;
  const int32_t side = mUpdateMode == 1 ? -1 : 1;
  if (ThumbCompare(mLastMouseX, mLastMouseY) == side) {
    if (++mUpdateAcc >= 25) {
      SetValue(mValue + side * mPageSize);
      mUpdateAcc = 20;
    }
  } else {
    mUpdateMode = 0;
    MarkDirty();
  }
}

// A press on the thumb records the drag start and returns without updating the last pointer
// position. A press on the track pages once at once and arms Update's repeat. While the bar is
// disabled, only the pointer position is recorded.
void ScrollbarWidget::MousePressed(int32_t x, int32_t y, int32_t clickCount) {
  Widget::MousePressed(x, y, clickCount);
  if (!mDisabled) {
    switch (ThumbCompare(x, y)) {
      case -1:
        SetValue(mValue - mPageSize);
        mUpdateMode = 1;
        mUpdateAcc = 0;
        break;
      case 0:
        mPressedOnThumb = true;
        mMouseDownThumbPos = GetThumbPosition();
        mMouseDownX = x;
        mMouseDownY = y;
        return;
      case 1:
        SetValue(mValue + mPageSize);
        mUpdateMode = 2;
        mUpdateAcc = 0;
        break;
    }
  }
  mLastMouseX = x;
  mLastMouseY = y;
}

void ScrollbarWidget::MouseReleased(int32_t, int32_t) {
  mUpdateMode = 0;
  mPressedOnThumb = false;
  MarkDirty();
}

void ScrollbarWidget::MouseDragged(int32_t x, int32_t y) {
  if (mPressedOnThumb) {
    if (mHorizontal)
      SetThumbPosition(mMouseDownThumbPos + (x - mMouseDownX));
    else
      SetThumbPosition(mMouseDownThumbPos + (y - mMouseDownY));
  }
  mLastMouseX = x;
  mLastMouseY = y;
}

// Id 1 steps one unit towards the maximum and any other id steps towards 0. The hold counter
// restarts, so the repeat delay begins again.
void ScrollbarWidget::ButtonPressed(int32_t id) {
  mButtonAcc = 0;
  SetValue(mValue + (id == 1 ? 1.0 : -1.0));
}

// The arrows repeat from the 25th tick on, every tick.
void ScrollbarWidget::ButtonHeldTick(int32_t id) {
  if (++mButtonAcc >= 25) {
    SetValue(mValue + (id == 1 ? 1.0 : -1.0));
    mButtonAcc = 24;
  }
}

} // namespace Kit
