#pragma once

#include <climits>
#include <cstdint>
#include <string>

#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/DialogListener.h"
#include "framework/widgets/Widget.h"

namespace Kit {

class DialogButton;
class Font;

// The framework's message box: a header line, word-wrapped body lines and a
// footer line over a grey panel or a nine-part box image, with no buttons,
// one, or a yes/no or OK/cancel pair. Its buttons are top-level widgets beside
// it. It can be dragged by its body and keeps the released button as its
// result.
class Dialog : public Widget, public ButtonListener {
public:
  static constexpr int32_t ID_YES = 1000;
  static constexpr int32_t ID_NO = 1001;
  static constexpr int32_t ID_OK = 1000;
  static constexpr int32_t ID_CANCEL = 1001;
  static constexpr int32_t ID_FOOTER = 1000;

  // Button modes: 0 none, 1 yes/no, 2 OK/cancel, 3 one button labelled with
  // the footer.
  Dialog(Image* componentImage, Image* buttonComponentImage, int32_t id, bool isModal,
         const std::string& dialogHeader, const std::string& dialogLines,
         const std::string& dialogFooter, int32_t buttonMode);
  ~Dialog() override;

  virtual void SetButtonFont(Font* font);
  virtual void SetHeaderFont(Font* font);
  virtual void SetLinesFont(Font* font);
  virtual int32_t GetPreferredHeight(int32_t width);
  virtual bool IsModal();
  // Runs the application's steps until a button answers, the dialog leaves its
  // manager or the loop ends; with autoKill the application then kills it.
  virtual int32_t WaitForResult(bool autoKill);

  void Draw(Graphics* g) override;
  using Widget::Resize;
  void Resize(int32_t x, int32_t y, int32_t width, int32_t height) override;
  void SetColor(int32_t index, const Color& color) override;
  void AddedToManager(WidgetManager* manager) override;
  void RemovedFromManager(WidgetManager* manager) override;
  void ZOrderChanged() override;
  using Widget::MousePressed;
  void MousePressed(int32_t x, int32_t y, int32_t clickCount) override;
  void MouseDragged(int32_t x, int32_t y) override;
  using Widget::MouseReleased;
  void MouseReleased(int32_t x, int32_t y) override;
  using ButtonListener::ButtonPressed;
  void ButtonPressed(int32_t id) override;
  void ButtonReleased(int32_t id) override;

  DialogListener* mDialogListener;    // not owned
  Image* mComponentImage;             // not owned
  DialogButton* mYesButton = nullptr; // owned
  DialogButton* mNoButton = nullptr;  // owned
  std::string mDialogHeader;
  std::string mDialogFooter;
  std::string mDialogLines;
  int32_t mButtonMode;
  Font* mHeaderFont = nullptr; // owned
  Font* mLinesFont = nullptr;  // owned
  int32_t mTextAlign = 0;
  int32_t mLineSpacingOffset = 0;
  int32_t mButtonHeight;
  Insets mBackgroundInsets;
  Insets mContentInsets{24, 24, 24, 24};
  int32_t mSpaceAfterHeader = 10;
  bool mDragging = false;
  int32_t mDragMouseX = 0;
  int32_t mDragMouseY = 0;
  int32_t mId;
  bool mIsModal;
  int32_t mResult = INT_MAX; // until a button is released
  int32_t mButtonHorzSpacing = 8;
  int32_t mButtonSidePadding = 0;

private:
  // The system fonts a dialog uses until others are set.
  void EnsureFonts();
};

} // namespace Kit
