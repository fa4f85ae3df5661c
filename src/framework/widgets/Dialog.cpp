/*
 * Builds a modal or modeless message box widget with a header line, word-wrapped body lines, a
 * footer line and zero, one or two DialogButtons that it owns but places in its widget manager as
 * separate widgets. GetPreferredHeight and Draw walk the same vertical layout (insets, header,
 * gap, body, footer, button row), so a change to one must be matched in the other. Resize lays the
 * buttons along the bottom edge and ZOrderChanged keeps them in front of the panel. A button
 * release stores its id in mResult, which WaitForResult polls while running application steps;
 * presses and releases also reach the application when it is a DialogListener.
 */
#include "framework/widgets/Dialog.h"

#include <algorithm>

#include "framework/app/AppBase.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/SysFont.h"
#include "framework/widgets/DialogButton.h"
#include "framework/widgets/WidgetManager.h"

namespace Kit {

namespace {

// Shared by every dialog: one made without a button image turns the button
// label colours black for itself and for all dialogs made after it.
int32_t gDialogColors[7][3] = {
    {255, 255, 255}, // header
    {255, 255, 0},   // lines
    {255, 255, 255}, // footer
    {255, 255, 255}, // button text
    {255, 255, 255}, // button text while over
    {80, 80, 80},    // panel
    {255, 255, 255}, // panel outline
};

void SetCursor(int32_t cursorNum) {
  if (gApplication != nullptr) gApplication->SetCursorType(cursorNum);
}

} // namespace

// The listener is the application only when it derives from DialogListener, otherwise the
// dynamic_cast gives null and button events reach no listener; without a button image the button
// row is 24 pixels high.
Dialog::Dialog(Image* componentImage, Image* buttonComponentImage, int32_t id, bool isModal,
               const std::string& dialogHeader, const std::string& dialogLines,
               const std::string& dialogFooter, int32_t buttonMode)
    : mDialogListener(dynamic_cast<DialogListener*>(gApplication)),
      mComponentImage(componentImage),
      mDialogHeader(dialogHeader),
      mDialogFooter(dialogFooter),
      mDialogLines(dialogLines),
      mButtonMode(buttonMode),
      mButtonHeight(buttonComponentImage != nullptr ? buttonComponentImage->mHeight : 24),
      mId(id),
      mIsModal(isModal) {
  // Modes 1 and 2 differ only in labels, since ID_OK and ID_CANCEL equal ID_YES and ID_NO; mode 3
  // uses ID_FOOTER, which also equals ID_YES, so ButtonReleased treats it as yes; any other mode
  // leaves both buttons null.
  if (buttonMode == 1 || buttonMode == 2) {
    mYesButton = new DialogButton(buttonComponentImage, ID_YES, this);
    mYesButton->mLabel = buttonMode == 1 ? "YES" : "OK";
    mNoButton = new DialogButton(buttonComponentImage, ID_NO, this);
    mNoButton->mLabel = buttonMode == 1 ? "NO" : "CANCEL";
  } else if (buttonMode == 3) {
    mYesButton = new DialogButton(buttonComponentImage, ID_FOOTER, this);
    mYesButton->mLabel = dialogFooter;
  }
  mHasTransparencies = true;
  mHasAlpha = true;
  mPriority = 1;
  // Rows 3 and 4 of the table are the normal and mouse-over button label colours.
  if (buttonComponentImage == nullptr) {
    for (int i = 3; i <= 4; ++i)
      gDialogColors[i][0] = gDialogColors[i][1] = gDialogColors[i][2] = 0;
  }
  SetColors(gDialogColors, 7);
}

// The component images are not owned and are left alone.
Dialog::~Dialog() {
  delete mYesButton;
  delete mNoButton;
  delete mHeaderFont;
  delete mLinesFont;
}

// No Duplicate is taken here; the font goes straight to each button that exists.
void Dialog::SetButtonFont(Font* font) {
  if (mYesButton != nullptr) mYesButton->SetFont(font);
  if (mNoButton != nullptr) mNoButton->SetFont(font);
}

// The dialog keeps its own duplicate, so the caller keeps its font; passing null makes EnsureFonts
// fall back to the 14-point system font.
void Dialog::SetHeaderFont(Font* font) {
  delete mHeaderFont;
  mHeaderFont = font != nullptr ? font->Duplicate() : nullptr;
}

void Dialog::SetLinesFont(Font* font) {
  delete mLinesFont;
  mLinesFont = font != nullptr ? font->Duplicate() : nullptr;
}

// Fonts are created on first layout or draw rather than in the constructor, so a font set before
// that replaces no default.
void Dialog::EnsureFonts() {
  if (mHeaderFont == nullptr)
    mHeaderFont = new SysFont(gApplication, "SansSerif", 14, 0, false, false, false);
  if (mLinesFont == nullptr)
    mLinesFont = new SysFont(gApplication, "SansSerif", 12, 0, false, false, false);
}

// Each 8-pixel gap is added only when something lies above it. Example: all content insets 24,
// background insets 0, only body text 30 high and one 24-high button: 48 + 30 + 8 + 24 + 8 = 118.
int32_t Dialog::GetPreferredHeight(int32_t width) {
  EnsureFonts();
  const Insets& c = mContentInsets;
  const Insets& b = mBackgroundInsets;
  int32_t height = c.mTop + c.mBottom + b.mBottom + b.mTop;
  bool something = false;
  if (!mDialogHeader.empty()) {
    if (mHeaderFont != nullptr)
      height += mHeaderFont->GetHeight() - mHeaderFont->GetAscentPadding();
    something = true;
  }
  if (!mDialogLines.empty()) {
    if (something) height += mSpaceAfterHeader;
    // This Graphics is used only to measure how tall the wrapped body text is.
    Graphics measure(nullptr);
    measure.SetFont(mLinesFont);
    const int32_t spacing =
        mLinesFont != nullptr ? mLinesFont->GetLineSpacing() + mLineSpacingOffset : -1;
    // The wrap width is 4 pixels narrower than the content area, matching the rectangle Draw
    // passes to WriteWordWrapped, so the lines break in the same places.
    height += GetWordWrappedHeight(&measure, width - c.mRight - c.mLeft - b.mRight - b.mLeft - 4,
                                   mDialogLines, spacing);
    something = true;
  }
  // In mode 3 the footer is the button label, so it takes no line of its own.
  if (!mDialogFooter.empty() && mButtonMode != 3) {
    if (something) height += 8;
    if (mHeaderFont != nullptr) height += mHeaderFont->GetLineSpacing();
    something = true;
  }
  if (mYesButton != nullptr) {
    if (something) height += 8;
    height += mButtonHeight + 8;
  }
  return height;
}

bool Dialog::IsModal() { return mIsModal; }

// The loop ends when a button release sets mResult, when mWidgetManager is null, or when
// ProcessStep returns false; if no button answered, the result is INT_MAX.
int32_t Dialog::WaitForResult(bool autoKill) {
  while (gApplication != nullptr && mWidgetManager != nullptr && mResult == INT_MAX &&
         gApplication->ProcessStep(nullptr)) {
  }
  // The result is read before KillDialog is called.
  const int32_t result = mResult;
  // The kill only queues the dialog for deletion; it outlives this call.
  if (autoKill && gApplication != nullptr) gApplication->KillDialog(mId);
  return result;
}

void Dialog::Draw(Graphics* g) {
  EnsureFonts();
  const int32_t w = mWidth;
  const int32_t h = mHeight;
  const Insets& c = mContentInsets;
  const Insets& b = mBackgroundInsets;
  // The panel is the widget's bounds less the background insets; only the image path uses it.
  const Rect panel(b.mLeft, b.mTop, w - b.mRight - b.mLeft, h - b.mBottom - b.mTop);
  // Without an image, the panel is an outlined grey box inset 12 pixels, with a half-transparent
  // shadow 12 pixels wide along the right and bottom edges.
  if (mComponentImage == nullptr) {
    g->SetColor(GetColor(6));
    g->DrawRect(12, 12, w - 25, h - 25);
    g->SetColor(GetColor(5));
    g->FillRect(13, 13, w - 26, h - 26);
    g->SetColor(Color(0, 0, 0, 128));
    g->FillRect(w - 12, 24, 12, h - 36);
    g->FillRect(24, h - 12, w - 24, 12);
  } else {
    g->DrawImageBoxWhole(panel, mComponentImage);
  }

  int32_t y = c.mTop + b.mTop;
  if (!mDialogHeader.empty() && mHeaderFont != nullptr) {
    // This moves y from the top of the header to its baseline; together with the step after
    // drawing, y advances by height less ascent padding plus mSpaceAfterHeader, as in
    // GetPreferredHeight.
    y += mHeaderFont->GetAscent() - mHeaderFont->GetAscentPadding();
    g->SetFont(mHeaderFont);
    g->SetColor(GetColor(0));
    WriteCenteredLine(g, y, mDialogHeader);
    y += mHeaderFont->GetHeight() - mHeaderFont->GetAscent() + mSpaceAfterHeader;
  }

  g->SetFont(mLinesFont);
  g->SetColor(GetColor(1));
  const int32_t spacing =
      mLinesFont != nullptr ? mLinesFont->GetLineSpacing() + mLineSpacingOffset : -1;
  // The rectangle's height is 0 and the returned height of the wrapped text is used to place the
  // footer below it.
  const int32_t used = WriteWordWrapped(
      g, Rect(b.mLeft + 2 + c.mLeft, y, w - c.mRight - b.mLeft - c.mLeft - b.mRight - 4, 0),
      mDialogLines, spacing, mTextAlign);

  if (!mDialogFooter.empty() && mButtonMode != 3 && mHeaderFont != nullptr) {
    g->SetFont(mHeaderFont);
    g->SetColor(GetColor(2));
    // The footer baseline sits 8 pixels below the body plus one header line spacing.
    WriteCenteredLine(g, y + used + 8 + mHeaderFont->GetLineSpacing(), mDialogFooter);
  }
}

// The buttons are siblings in the manager rather than children, so they are placed from the
// dialog's own x and y. Example: width 300, content insets 24, no background insets, side padding
// 0, spacing 8: each = (300 - 48 - 8) / 2 = 122, yes at x + 24 and no at x + 154.
void Dialog::Resize(int32_t x, int32_t y, int32_t width, int32_t height) {
  Widget::Resize(x, y, width, height);
  const Insets& c = mContentInsets;
  const Insets& b = mBackgroundInsets;
  const int32_t buttonY = y + height - c.mBottom - b.mBottom - mButtonHeight;
  if (mYesButton != nullptr && mNoButton != nullptr) {
    const int32_t each = (width - c.mRight - b.mRight - b.mLeft - c.mLeft - 2 * mButtonSidePadding -
                          mButtonHorzSpacing) /
                         2;
    const int32_t yesX = x + b.mLeft + c.mLeft + mButtonSidePadding;
    mYesButton->Resize(yesX, buttonY, each, mButtonHeight);
    mNoButton->Resize(yesX + each + mButtonHorzSpacing, buttonY, each, mButtonHeight);
  } else if (mYesButton != nullptr) {
    mYesButton->Resize(x + b.mLeft + c.mLeft, buttonY,
                       width - c.mRight - b.mRight - b.mLeft - c.mLeft, mButtonHeight);
  }
}

// Dialog colours 3 and 4 map to button colours 0 and 1, which DialogButton::Draw uses for its
// label in the normal and mouse-over states.
void Dialog::SetColor(int32_t index, const Color& color) {
  Widget::SetColor(index, color);
  if (index == 3 || index == 4) {
    for (DialogButton* button : {mYesButton, mNoButton})
      if (button != nullptr) button->SetColor(index - 3, color);
  }
}

// The buttons join the same manager as the dialog, so their coordinates are in the manager's
// space.
void Dialog::AddedToManager(WidgetManager* manager) {
  Widget::AddedToManager(manager);
  if (mYesButton != nullptr) manager->AddWidget(mYesButton);
  if (mNoButton != nullptr) manager->AddWidget(mNoButton);
}

void Dialog::RemovedFromManager(WidgetManager* manager) {
  Widget::RemovedFromManager(manager);
  if (mYesButton != nullptr) manager->RemoveWidget(mYesButton);
  if (mNoButton != nullptr) manager->RemoveWidget(mNoButton);
}

// After a z-order change both buttons are put in front of the dialog so the panel never covers
// them.
void Dialog::ZOrderChanged() {
  if (mWidgetManager == nullptr) return;
  if (mNoButton != nullptr) mWidgetManager->PutInFront(mNoButton, this);
  if (mYesButton != nullptr) mWidgetManager->PutInFront(mYesButton, this);
}

// Only a single click starts a drag; the grab point is kept in the dialog's own coordinates.
void Dialog::MousePressed(int32_t x, int32_t y, int32_t clickCount) {
  if (clickCount == 1) {
    SetCursor(2);
    mDragging = true;
    mDragMouseX = x;
    mDragMouseY = y;
  }
  Widget::MousePressed(x, y, clickCount);
}

// The dialog stays between 8 pixels beyond each edge of the screen; the
// grab point moves by what the clamp held back.
void Dialog::MouseDragged(int32_t x, int32_t y) {
  // Example: a screen 800 wide and a dialog 300 wide give x from -8 to 508; if the mouse asks for
  // 520, the dialog stops at 508 and the grab point moves 12 pixels right, so the dialog stays
  // under the mouse.
  if (!mDragging || mWidgetManager == nullptr) return;
  const int32_t screenWidth = mWidgetManager->mWidth;
  const int32_t screenHeight = mWidgetManager->mHeight;
  const int32_t wantX = mX + x - mDragMouseX;
  const int32_t wantY = mY + y - mDragMouseY;
  const int32_t newX = std::max(-8, std::min(wantX, screenWidth + 8 - mWidth));
  const int32_t newY = std::max(-8, std::min(wantY, screenHeight + 8 - mHeight));
  // The grab point is held from 8 to width - 9; std::max keeps the upper bound from falling below
  // 8 on a tiny dialog, which std::clamp requires.
  mDragMouseX = std::clamp(mDragMouseX + (wantX - newX), 8, std::max(8, mWidth - 9));
  mDragMouseY = std::clamp(mDragMouseY + (wantY - newY), 8, std::max(8, mHeight - 9));
  Move(newX, newY);
}

void Dialog::MouseReleased(int32_t, int32_t) {
  if (!mDragging) return;
  SetCursor(0);
  mDragging = false;
}

// A press only informs the listener; the result is set on release.
void Dialog::ButtonPressed(int32_t id) {
  if ((id == ID_YES || id == ID_NO) && mDialogListener != nullptr)
    mDialogListener->DialogButtonPressed(mId, id);
}

void Dialog::ButtonReleased(int32_t id) {
  if (id != ID_YES && id != ID_NO) return;
  // Setting mResult is what ends the loop in WaitForResult.
  mResult = id;
  if (mDialogListener != nullptr) mDialogListener->DialogButtonReleased(mId, id);
}

} // namespace Kit
