/*
 * Draws a horizontal slider from a three-cell track image and a thumb image, and holds a value
 * from 0 to 1 that maps linearly onto the thumb's left edge. A press on the thumb starts a drag,
 * and each drag that changes the value tells the SliderListener. Release ends the drag and reports
 * the value again. SetValue only redraws and notifies no one.
 */
#include "framework/widgets/Slider.h"

#include <algorithm>

#include "framework/app/AppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"

namespace Kit {

namespace {

void SetCursor(int32_t cursorNum) {
  if (gApplication != nullptr) gApplication->SetCursorType(cursorNum);
}

} // namespace

Slider::Slider(Image* trackImage, Image* thumbImage, int32_t id, SliderListener* listener)
    : mListener(listener), mId(id), mTrackImage(trackImage), mThumbImage(thumbImage) {}

void Slider::SetValue(double value) {
  mVal = value;
  MarkDirtyFull();
}

bool Slider::ReservedQuery() { return true; }

// Value 0.5 on a 200-pixel slider with a 20-pixel thumb puts the thumb at x 90.
int32_t Slider::GetThumbX() {
  const int32_t thumbWidth = mThumbImage != nullptr ? mThumbImage->mWidth : 0;
  return static_cast<int32_t>((mWidth - thumbWidth) * mVal);
}

void Slider::Draw(Graphics* g) {
  if (mTrackImage != nullptr) {
    // The image holds a left end, a repeatable middle and a right end, each a third of its width.
    // The ends are drawn at the slider's edges, and the middle is tiled between them, clipped to
    // stop where the right end begins.
    const int32_t cell = mTrackImage->mWidth / 3;
    const int32_t trackHeight = mTrackImage->mHeight;
    const int32_t y = (mHeight - trackHeight) / 2;
    g->DrawImagePart(mTrackImage, 0, y, Rect(0, 0, cell, trackHeight));
    // A track image narrower than three pixels has no middle to repeat.
    if (cell > 0) {
      Graphics* middle = g->Create();
      middle->ClipRect(cell, y, mWidth - 2 * cell, trackHeight);
      // Width 100 with 10-pixel cells gives (100 - 10 - 1) / 10 = 8 tiles, at x 10 to 80.
      const int32_t count = (mWidth - cell - 1) / cell;
      for (int32_t i = 1; i <= count; ++i)
        middle->DrawImagePart(mTrackImage, cell * i, y, Rect(cell, 0, cell, trackHeight));
      delete middle;
    }
    g->DrawImagePart(mTrackImage, mWidth - cell, y, Rect(2 * cell, 0, cell, trackHeight));
  }
  if (mThumbImage != nullptr)
    g->DrawImage(mThumbImage, GetThumbX(), (mHeight - mThumbImage->mHeight) / 2);
}

void Slider::MousePressed(int32_t x, int32_t, int32_t) {
  const int32_t thumbX = GetThumbX();
  const int32_t thumbWidth = mThumbImage != nullptr ? mThumbImage->mWidth : 0;
  if (x >= thumbX && x < thumbX + thumbWidth) {
    SetCursor(2);
    mDragging = true;
    // mRelX keeps the grab offset inside the thumb, so the thumb does not jump to the pointer.
    mRelX = x - thumbX;
  }
}

void Slider::MouseMoved(int32_t x, int32_t) {
  const int32_t thumbX = GetThumbX();
  const int32_t thumbWidth = mThumbImage != nullptr ? mThumbImage->mWidth : 0;
  SetCursor(x >= thumbX && x < thumbX + thumbWidth ? 2 : 0);
}

void Slider::MouseLeft() {
  if (!mDragging) SetCursor(0);
}

// A thumb as wide as the slider leaves no room to move: the value stays.
void Slider::MouseDragged(int32_t x, int32_t) {
  if (!mDragging) return;
  const int32_t room = mWidth - (mThumbImage != nullptr ? mThumbImage->mWidth : 0);
  if (room <= 0) return;
  // With a grab offset of 10, x 100 over room 180 gives 90 / 180 = 0.5; positions beyond the ends
  // clamp to 0 or 1.
  const double value = std::clamp(static_cast<double>(x - mRelX) / room, 0.0, 1.0);
  if (value == mVal) return;
  mVal = value;
  if (mListener != nullptr) mListener->SliderValueChanged(mId, mVal);
  MarkDirtyFull();
}

// Release notifies even when no drag happened or the value is unchanged.
void Slider::MouseReleased(int32_t, int32_t) {
  mDragging = false;
  SetCursor(0);
  if (mListener != nullptr) mListener->SliderValueChanged(mId, mVal);
}

} // namespace Kit
