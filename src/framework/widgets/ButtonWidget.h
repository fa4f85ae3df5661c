#pragma once

#include <cstdint>
#include <string>

#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/Widget.h"

namespace Kit {

class Font;
class Image;

// A push button: a bevelled grey box with a label, or one of four images
// (normal, over, down, disabled), optionally cut from the button image by
// source rectangles, with an over image that can fade in and out.
class ButtonWidget : public Widget {
public:
  ButtonWidget(int32_t id, ButtonListener* buttonListener);
  ~ButtonWidget() override;

  // A source width other than 0 draws that part of the button image instead
  // of the given image.
  virtual void DrawButtonImage(Graphics* g, Image* image, const Rect& srcRect, int32_t x,
                               int32_t y);
  // Keeps a copy.
  virtual void SetFont(Font* font);
  // Down, over and enabled.
  virtual bool IsButtonDown();

  void Draw(Graphics* g) override;
  void Update() override;
  void SetDisabled(bool disabled) override;
  void MouseEntered() override;
  void MouseLeft() override;
  void MouseMoved(int32_t x, int32_t y) override;
  using Widget::MousePressed;
  void MousePressed(int32_t x, int32_t y, int32_t clickCount) override;
  using Widget::MouseReleased;
  void MouseReleased(int32_t x, int32_t y) override;

  bool HasOverLook() const { return mOverImage != nullptr || mOverRect.mWidth != 0; }
  bool HasDownLook() const { return mDownImage != nullptr || mDownRect.mWidth != 0; }
  bool HasDisabledLook() const { return mDisabledImage != nullptr || mDisabledRect.mWidth != 0; }

  int32_t mId;
  std::string mLabel;
  int32_t mLabelJustify = 0;     // 0 centred, 1 right, other left
  Font* mFont = nullptr;         // owned
  Image* mButtonImage = nullptr; // not owned, nor are the three below
  Image* mOverImage = nullptr;
  Image* mDownImage = nullptr;
  Image* mDisabledImage = nullptr;
  Rect mNormalRect;
  Rect mOverRect;
  Rect mDownRect;
  Rect mDisabledRect;
  bool mInverted = false; // swaps the up and down looks
  bool mBtnNoDraw = false;
  bool mFrameNoDraw = false;
  ButtonListener* mButtonListener;
  double mOverAlpha = 0.0;
  double mOverAlphaSpeed = 0.0;       // fade-out per update; 0 jumps
  double mOverAlphaFadeInSpeed = 0.0; // fade-in per update; 0 jumps

private:
  void RepaintForHover();
  void DrawImageLook(Graphics* g, bool upLook, int32_t fontX, int32_t fontY);
  void DrawBoxLook(Graphics* g, bool upLook, int32_t fontX, int32_t fontY);
};

} // namespace Kit
