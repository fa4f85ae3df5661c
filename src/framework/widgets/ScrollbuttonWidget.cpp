/*
 * Draws a scroll bar arrow button: a raised bevel, or a flat grey outline while pressed, then a
 * four-row triangle whose direction comes from the id and the type, grey while disabled.
 */
#include "framework/widgets/ScrollbuttonWidget.h"

#include "framework/graphics/Graphics.h"

namespace Kit {

ScrollbuttonWidget::ScrollbuttonWidget(int32_t id, ButtonListener* buttonListener, int32_t type)
    : ButtonWidget(id, buttonListener), mType(type) {}

void ScrollbuttonWidget::Draw(Graphics* g) {
  const int32_t w = mWidth;
  const int32_t h = mHeight;
  const bool pressed = IsButtonDown();
  const Color grey(132, 132, 132);

  g->SetColor(Color(212, 212, 212));
  g->FillRect(0, 0, w, h);
  if (pressed) {
    g->SetColor(grey);
    g->DrawRect(0, 0, w - 1, h - 1);
  } else {
    g->SetColor(Color(255, 255, 255));
    g->FillRect(1, 1, w - 2, 1);
    g->FillRect(1, 1, 1, h - 2);
    g->SetColor(Color(0, 0, 0));
    g->FillRect(0, h - 1, w, 1);
    g->FillRect(w - 1, 0, 1, h);
    g->SetColor(grey);
    g->FillRect(1, h - 2, w - 2, 1);
    g->FillRect(w - 2, 1, 1, h - 2);
  }

  g->SetColor(mDisabled ? grey : Color(0, 0, 0));
  // While pressed, the arrow shifts one pixel along both axes, so it looks pushed in.
  const int32_t p = pressed ? 1 : 0;
  // Only types 1 and 3 force the first direction; any other type follows
  // the id.
  if (!mHorizontal && mType != 3 && mType != 4) {
    // The arrow grows from 1 to 7 pixels across over four rows; for a downward arrow the 1-pixel
    // tip is the lowest row, three below (h - 4) / 2.
    const bool pointsDown = mId != 0 && mType != 1;
    for (int32_t k = 0; k < 4; ++k) {
      const int32_t y = pointsDown ? (h - 4) / 2 + p - k + 3 : (h - 4) / 2 + p + k;
      g->FillRect(w / 2 - k - (1 - p), y, 2 * k + 1, 1);
    }
  } else {
    const bool pointsRight = mId != 0 && mType != 3;
    for (int32_t k = 0; k < 4; ++k) {
      const int32_t x = pointsRight ? (w - 4) / 2 + p - k + 3 : (w - 4) / 2 + p + k;
      g->FillRect(x, h / 2 - k - (1 - p), 1, 2 * k + 1);
    }
  }
}

} // namespace Kit
