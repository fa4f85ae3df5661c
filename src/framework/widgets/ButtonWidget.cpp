/*
 * Draws and drives a push button. Draw picks the image look when a normal or down image is set, or
 * a bevelled grey box otherwise, and mInverted swaps the up and down looks. Mouse callbacks from
 * the widget manager track hover, mark the widget dirty when its look can change, and forward each
 * event to the listener by id. Update sends held ticks and moves mOverAlpha toward 0 or 1; the
 * image look uses that value to blend the over image onto the normal one.
 */
#include "framework/widgets/ButtonWidget.h"

#include <algorithm>

#include "framework/app/AppBase.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/SysFont.h"
#include "framework/widgets/WidgetManager.h"

namespace Kit {

namespace {

// Bevel colours for the box look: face, inner shadow, light edges and dark edges.
const Color kBoxGrey(212, 212, 212);
const Color kShadowGrey(132, 132, 132);
const Color kWhite(255, 255, 255);
const Color kBlack(0, 0, 0);

void Fill(Graphics* g, const Color& color, int32_t x, int32_t y, int32_t w, int32_t h) {
  g->SetColor(color);
  g->FillRect(x, y, w, h);
}

} // namespace

ButtonWidget::ButtonWidget(int32_t id, ButtonListener* buttonListener)
    : mId(id), mButtonListener(buttonListener) {
  mHasAlpha = true;
  // Two label colours: index 0 when the pointer is away, index 1 when it is over the button or the
  // button is pressed.
  mColors.assign(2, Color(0, 0, 0, 255)); // label, label while over
}

// The font is owned, since SetFont and Draw make their own; the images are not owned.
ButtonWidget::~ButtonWidget() { delete mFont; }

void ButtonWidget::DrawButtonImage(Graphics* g, Image* image, const Rect& srcRect, int32_t x,
                                   int32_t y) {
  if (srcRect.mWidth != 0)
    g->DrawImagePart(mButtonImage, x, y, srcRect);
  else
    g->DrawImage(image, x, y);
}

void ButtonWidget::SetFont(Font* font) {
  delete mFont;
  // Duplicates the font so the caller keeps its own and this widget deletes only its copy.
  mFont = font != nullptr ? font->Duplicate() : nullptr;
}

bool ButtonWidget::IsButtonDown() { return mIsDown && mIsOver && !mDisabled; }

void ButtonWidget::Draw(Graphics* g) {
  if (mBtnNoDraw) return;
  // A label with no font gets a default system font, created once and then kept in mFont.
  if (mFont == nullptr && !mLabel.empty())
    mFont = new SysFont(gApplication, "SansSerif", 10, 0, false, false, false);
  const int32_t labelWidth = mFont != nullptr ? mFont->StringWidth(mLabel) : 0;
  const int32_t ascent = mFont != nullptr ? mFont->GetAscent() : 0;
  int32_t fontX = 0;
  // Justify 0 centres and 1 right-aligns; any other value leaves x at 0. For example, a width of
  // 100 and a label of 40, centred, gives 30.
  if (mLabelJustify == 0)
    fontX = (mWidth - labelWidth) / 2;
  else if (mLabelJustify == 1)
    fontX = mWidth - labelWidth;
  // Height 20 and ascent 12 give (20 - 2 + 12 - 1) / 2 = 14.
  const int32_t fontY = (mHeight - ascent / 6 + ascent - 1) / 2;
  g->SetFont(mFont);

  // The up look is used unless the button is really down; mInverted flips this, so an inverted
  // button looks down at rest.
  const bool upLook = IsButtonDown() == mInverted;
  if (mButtonImage != nullptr || mDownImage != nullptr)
    DrawImageLook(g, upLook, fontX, fontY);
  else
    DrawBoxLook(g, upLook, fontX, fontY);
}

void ButtonWidget::DrawImageLook(Graphics* g, bool upLook, int32_t fontX, int32_t fontY) {
  if (upLook) {
    if (mDisabled && HasDisabledLook()) {
      DrawButtonImage(g, mDisabledImage, mDisabledRect, 0, 0);
    } else if (mOverAlpha > 0.0 && HasOverLook()) {
      if (mButtonImage != nullptr) DrawButtonImage(g, mButtonImage, mNormalRect, 0, 0);
      g->SetColorizeImages(true);
      g->SetColor(Color(255, 255, 255, static_cast<int32_t>(mOverAlpha * 255)));
      DrawButtonImage(g, mOverImage, mOverRect, 0, 0);
      g->SetColorizeImages(false);
    } else if ((mIsOver || mIsDown) && HasOverLook()) {
      DrawButtonImage(g, mOverImage, mOverRect, 0, 0);
    } else if (mButtonImage != nullptr) {
      DrawButtonImage(g, mButtonImage, mNormalRect, 0, 0);
    }
    g->SetColor(mIsOver ? GetColor(1) : GetColor(0));
    g->DrawString(mLabel, fontX, fontY);
  } else {
    // Without a down image, the over or normal image is shifted one pixel down and right to look
    // pressed, and the label shifts the same way.
    if (HasDownLook())
      DrawButtonImage(g, mDownImage, mDownRect, 0, 0);
    else if (HasOverLook())
      DrawButtonImage(g, mOverImage, mOverRect, 1, 1);
    else
      DrawButtonImage(g, mButtonImage, mNormalRect, 1, 1);
    g->SetColor(GetColor(1));
    g->DrawString(mLabel, fontX + 1, fontY + 1);
  }
}

void ButtonWidget::DrawBoxLook(Graphics* g, bool upLook, int32_t fontX, int32_t fontY) {
  const int32_t w = mWidth;
  const int32_t h = mHeight;
  // The face is filled first; the edges below draw over its border.
  if (!mFrameNoDraw) Fill(g, kBoxGrey, 0, 0, w, h);
  if (upLook) {
    if (!mFrameNoDraw) {
      // Raised: light top and left, dark bottom and right, and a grey shadow one pixel inside.
      Fill(g, kWhite, 0, 0, w - 1, 1);
      Fill(g, kWhite, 0, 0, 1, h - 1);
      Fill(g, kBlack, 0, h - 1, w, 1);
      Fill(g, kBlack, w - 1, 0, 1, h);
      Fill(g, kShadowGrey, 1, h - 2, w - 2, 1);
      Fill(g, kShadowGrey, w - 2, 1, 1, h - 2);
    }
    g->SetColor(mIsOver ? GetColor(1) : GetColor(0));
    g->DrawString(mLabel, fontX, fontY);
  } else {
    if (!mFrameNoDraw) {
      // Sunken: the same edges with light and dark swapped.
      Fill(g, kBlack, 0, 0, w - 1, 1);
      Fill(g, kBlack, 0, 0, 1, h - 1);
      Fill(g, kWhite, 0, h - 1, w, 1);
      Fill(g, kWhite, w - 1, 0, 1, h);
      Fill(g, kShadowGrey, 1, 1, w - 3, 1);
      Fill(g, kShadowGrey, 1, 1, 1, h - 3);
    }
    g->SetColor(kBlack);
    g->DrawString(mLabel, fontX + 1, fontY + 1);
  }
}

void ButtonWidget::Update() {
  Widget::Update();
  // Held ticks go out only while the pointer stays over the button.
  if (mIsDown && mIsOver && mButtonListener != nullptr) mButtonListener->ButtonHeldTick(mId);

  // While the button is held with the pointer dragged off, the over fade stays frozen.
  if (mIsDown && !mIsOver) return;
  if (!mIsOver) {
    if (mOverAlpha > 0.0) {
      // Fades out by mOverAlphaSpeed per update down to 0, or drops straight to 0 when that speed
      // is 0.
      mOverAlpha = mOverAlphaSpeed > 0.0 ? std::max(0.0, mOverAlpha - mOverAlphaSpeed) : 0.0;
      MarkDirty();
    }
  } else if (mOverAlphaFadeInSpeed > 0.0 && mOverAlpha < 1.0) {
    // Plain sums of the step: ten steps of 0.1 stay just short of 1.
    mOverAlpha = std::min(1.0, mOverAlpha + mOverAlphaFadeInSpeed);
    MarkDirty();
  }
}

void ButtonWidget::SetDisabled(bool disabled) {
  Widget::SetDisabled(disabled);
  // Only a button with a disabled look changes appearance, so only then is a repaint needed.
  if (HasDisabledLook()) MarkDirty();
}

void ButtonWidget::RepaintForHover() {
  // Hover changes the look only when the button is held, has an over look, or uses different label
  // colours.
  if (mIsDown || HasOverLook() || GetColor(0) != GetColor(1)) MarkDirty();
}

void ButtonWidget::MouseEntered() {
  // With no fade-in, the alpha is cleared so the plain over image shows rather than a blend.
  if (mOverAlphaFadeInSpeed == 0.0 && mOverAlpha > 0.0) mOverAlpha = 0.0;
  RepaintForHover();
  if (mButtonListener != nullptr) mButtonListener->ButtonMouseEntered(mId);
}

void ButtonWidget::MouseLeft() {
  // With no fade-out the over image vanishes at once; with one, starting at 1 lets Update count
  // down.
  if (mOverAlphaSpeed == 0.0 && mOverAlpha > 0.0)
    mOverAlpha = 0.0;
  else if (mOverAlphaSpeed > 0.0 && mOverAlpha == 0.0)
    mOverAlpha = 1.0; // the fade starts from full
  RepaintForHover();
  if (mButtonListener != nullptr) mButtonListener->ButtonMouseLeft(mId);
}

void ButtonWidget::MouseMoved(int32_t x, int32_t y) {
  if (mButtonListener != nullptr) mButtonListener->ButtonMouseMoved(mId, x, y);
}

void ButtonWidget::MousePressed(int32_t x, int32_t y, int32_t clickCount) {
  Widget::MousePressed(x, y, clickCount);
  // The listener hears the press here; a click is reported only on release.
  if (mButtonListener != nullptr) mButtonListener->ButtonPressed(mId, clickCount);
  MarkDirty();
}

// A click needs the pointer over the button and the window active.
void ButtonWidget::MouseReleased(int32_t, int32_t) {
  // Without a widget manager no click is sent.
  if (mIsOver && mWidgetManager != nullptr && mWidgetManager->mHasFocus &&
      mButtonListener != nullptr)
    mButtonListener->ButtonReleased(mId);
  MarkDirty();
}

} // namespace Kit
