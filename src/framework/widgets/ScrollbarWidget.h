#pragma once

#include <cstdint>

#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/ScrollListener.h"
#include "framework/widgets/Widget.h"

namespace Kit {

class ScrollbuttonWidget;

// A vertical or horizontal scroll bar: an arrow button at each end, a
// proportional thumb that can be dragged, and paging with auto-repeat while
// the track is held. Values run from 0 to maximum - page size.
class ScrollbarWidget : public Widget, public ButtonListener {
public:
  ScrollbarWidget(int32_t id, ScrollListener* scrollListener);
  // Deletes the two buttons.
  ~ScrollbarWidget() override;

  virtual void SetInvisIfNoScroll(bool invisIfNoScroll);
  virtual void SetMaxValue(double maxValue);
  virtual void SetPageSize(double pageSize);
  // Reports the value, after ClampValue may have reported it clamped.
  virtual void SetValue(double value);
  virtual void SetHorizontal(bool horizontal);
  virtual void ResizeScrollbar(int32_t x, int32_t y, int32_t width, int32_t height);
  virtual bool AtBottom();
  virtual void GoToBottom();
  virtual void DrawThumb(Graphics* g, int32_t x, int32_t y, int32_t width, int32_t height);
  virtual int32_t GetTrackSize();
  virtual int32_t GetThumbSize();
  // Includes the up button's width.
  virtual int32_t GetThumbPosition();
  virtual void ClampValue();
  // Measured from the start of the track, without the up button.
  virtual void SetThumbPosition(int32_t position);
  // -1 before the thumb, 0 on it, 1 after it.
  virtual int32_t ThumbCompare(int32_t x, int32_t y);

  void Draw(Graphics* g) override;
  void Update() override;
  using Widget::MousePressed;
  void MousePressed(int32_t x, int32_t y, int32_t clickCount) override;
  using Widget::MouseReleased;
  void MouseReleased(int32_t x, int32_t y) override;
  void MouseDragged(int32_t x, int32_t y) override;
  using ButtonListener::ButtonPressed;
  void ButtonPressed(int32_t id) override;
  void ButtonHeldTick(int32_t id) override;

  ScrollbuttonWidget* mUpButton;   // id 0, owned
  ScrollbuttonWidget* mDownButton; // id 1, owned
  bool mInvisIfNoScroll = false;
  int32_t mId;
  double mValue = 0.0;
  double mMaxValue = 0.0;
  double mPageSize = 0.0;
  bool mHorizontal = false;
  bool mPressedOnThumb = false;
  int32_t mMouseDownThumbPos = 0;
  int32_t mMouseDownX = 0;
  int32_t mMouseDownY = 0;
  int32_t mUpdateMode = 0; // 1 paging towards 0, 2 towards the maximum
  int32_t mUpdateAcc = 0;
  int32_t mButtonAcc = 0;
  int32_t mLastMouseX = 0;
  int32_t mLastMouseY = 0;
  ScrollListener* mScrollListener; // not owned
};

} // namespace Kit
