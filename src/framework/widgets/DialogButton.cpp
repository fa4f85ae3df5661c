/*
 * Draws the buttons of a dialog from one component image, falling back to ButtonWidget's own
 * drawing when there is none. If a normal source rectangle is set, one region of the image is
 * chosen for the disabled, down, over or normal state; otherwise the whole image is stretched over
 * the button. The label is centred and drawn in colour 1 while the mouse is over it, else in
 * colour 0.
 */
#include "framework/widgets/DialogButton.h"

#include "framework/app/AppBase.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/SysFont.h"

namespace Kit {

DialogButton::DialogButton(Image* componentImage, int32_t id, ButtonListener* listener)
    : ButtonWidget(id, listener), mComponentImage(componentImage) {
  mDoFinger = true;
  // These two colours are the label's normal and mouse-over tints, which Dialog::SetColor
  // overwrites.
  mColors.assign(2, Color(255, 255, 255, 255));
}

void DialogButton::Draw(Graphics* g) {
  if (mBtnNoDraw) return;
  if (mComponentImage == nullptr) {
    ButtonWidget::Draw(g);
    return;
  }
  // A bold 12-point system font is made lazily, and only when there is a label to draw.
  if (mFont == nullptr && !mLabel.empty())
    mFont = new SysFont(gApplication, "SansSerif", 12, 1, false, false, false);
  const bool down = IsButtonDown();
  const Rect dest(0, 0, mWidth, mHeight);
  // A zero-width normal rectangle means the whole image is used for every state.
  if (mNormalRect.mWidth != 0) {
    Rect src = mNormalRect;
    // The disabled look is used only when its rectangle is non-empty; otherwise a disabled button
    // shows the down, over or normal region.
    if (mDisabled && mDisabledRect.mWidth > 0 && mDisabledRect.mHeight > 0)
      src = mDisabledRect;
    else if (down)
      src = mDownRect;
    else if (mIsOver)
      src = mOverRect;
    // While the button is down, the whole drawing, label included, shifts by mTranslateX and
    // mTranslateY.
    if (down) g->Translate(mTranslateX, mTranslateY);
    g->DrawImageBox(src, dest, mComponentImage);
  } else {
    if (down) g->Translate(mTranslateX, mTranslateY);
    g->DrawImageBoxWhole(dest, mComponentImage);
  }

  g->SetColorizeImages(true);
  g->SetColor(mIsOver ? GetColor(1) : GetColor(0));
  if (mFont != nullptr) {
    g->SetFont(mFont);
    const int32_t ascent = mFont->GetAscent();
    const int32_t x = (mWidth - mFont->StringWidth(mLabel)) / 2 + mTextOffsetX;
    // Example: height 24, ascent 12, ascent padding 0: (24 + 12 - 2 - 0 - 1) / 2 = 16, so the
    // baseline sits at 16 plus mTextOffsetY.
    const int32_t y =
        mTextOffsetY + (mHeight + ascent - ascent / 6 - mFont->GetAscentPadding() - 1) / 2;
    g->DrawString(mLabel, x, y);
  }
  g->SetColorizeImages(false);
}

} // namespace Kit
