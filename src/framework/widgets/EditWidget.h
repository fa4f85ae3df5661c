#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "framework/widgets/EditListener.h"
#include "framework/widgets/Widget.h"

namespace Kit {

class Font;

// A one-line text field: caret, selection by mouse and Shift, word jumps,
// clipboard cut, copy and paste, one level of undo, limits in characters and
// pixels, an optional password character. Text is single-byte: printable
// ASCII and the letters of the Cyrillic code page (0xC0..0xFF, 0xA8, 0xB8).
class EditWidget : public Widget {
public:
  struct WidthCheck {
    Font* mFont; // owned
    int32_t mMaxPixels;
  };

  EditWidget(int32_t id, EditListener* listener);
  ~EditWidget() override;

  // Exactly one of key and c is not 0.
  virtual void ProcessKey(int32_t key, char c);
  // Keeps copies; the width-check list then holds only the second font.
  virtual void SetFont(Font* font, Font* widthCheckFont = nullptr);
  // Selects the whole new text.
  virtual void SetText(const std::string& text, bool leftPosToZero = true);
  virtual bool IsPartOfWord(char c);
  virtual int32_t GetCharAt(int32_t x, int32_t y);
  virtual void FocusCursor(bool bigJump);

  void AddWidthCheckFont(Font* font, int32_t maxPixels = -1);
  // The text, or its password mask.
  const std::string& GetDisplayString();
  bool HasSelection() const { return mHilitePos != -1 && mHilitePos != mCursorPos; }

  void MarkDirty() override;
  void Update() override;
  void Draw(Graphics* g) override;
  using Widget::Resize;
  void Resize(int32_t x, int32_t y, int32_t width, int32_t height) override;
  bool AcceptsFocus() override;
  void GotFocus() override;
  void LostFocus() override;
  void KeyChar(char c) override;
  void KeyDown(int32_t key) override;
  void MouseEntered() override;
  void MouseLeft() override;
  using Widget::MousePressed;
  void MousePressed(int32_t x, int32_t y, int32_t clickCount) override;
  using Widget::MouseReleased;
  void MouseReleased(int32_t x, int32_t y, int32_t clickCount) override;
  void MouseDragged(int32_t x, int32_t y) override;

  int32_t mId;
  std::string mString;
  std::string mPasswordDisplayString;
  Font* mFont = nullptr; // owned
  std::list<WidthCheck> mWidthCheckList;
  EditListener* mEditListener; // not owned
  bool mShowingCursor = false;
  bool mDrawSelOverride = false; // show the selection while unfocused
  int32_t mCursorPos = 0;
  int32_t mHilitePos = -1; // the selection anchor; -1 none
  int32_t mBlinkAcc = 0;
  int32_t mBlinkDelay = 40;
  int32_t mLeftPos = 0; // first visible character
  int32_t mMaxChars = -1;
  int32_t mMaxPixels = -1;
  char mPasswordChar = 0;
  std::string mUndoString;
  int32_t mUndoCursor = 0;
  int32_t mUndoHilitePos = -1;
  int32_t mLastModifyIdx = 0; // merges runs of typing or deleting into one undo step

private:
  int32_t TextWidth(const std::string& text, int32_t from, int32_t to);
  void RemoveSelection();
  void EnforceLimits();
};

} // namespace Kit
