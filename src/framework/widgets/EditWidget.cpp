/*
 * Runs a single-line text field in which every edit goes through ProcessKey, fed by KeyChar with
 * characters and by KeyDown with keys. ProcessKey saves the old text, caret and anchor, applies
 * one action, trims to the limits, clamps the caret, scrolls it into view, then lets the listener
 * veto the result or records the old state as the one undo step. The selection is the span between
 * the anchor mHilitePos and the caret mCursorPos, and mLeftPos is the first visible character.
 * Draw paints the text twice, the second time clipped to the selection or caret in the highlight
 * colours, and GetDisplayString supplies the password mask for drawing, hit-testing and copying.
 */
#include "framework/widgets/EditWidget.h"

#include <algorithm>
#include <cstdlib>

#include "framework/app/AppBase.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/SysFont.h"
#include "framework/widgets/WidgetManager.h"

namespace Kit {

namespace {

constexpr int32_t kShift = 16;
constexpr int32_t kCtrl = 17;

// The application's clipboard; without an application there is none.
void CopyToClipboard(const std::string& text) {
  if (gApplication != nullptr) gApplication->CopyToClipboard(text);
}

std::string GetClipboard() {
  return gApplication != nullptr ? gApplication->GetClipboard() : std::string();
}

void SetCursor(int32_t cursorNum) {
  if (gApplication != nullptr) gApplication->SetCursorType(cursorNum);
}

} // namespace

EditWidget::EditWidget(int32_t id, EditListener* listener) : mId(id), mEditListener(listener) {
  // Background, outline, text, selection background, selected text.
  mColors = {Color(255, 255, 255), Color(0, 0, 0), Color(0, 0, 0), Color(0, 0, 0),
             Color(255, 255, 255)};
}

// The field and width-check fonts are duplicates the widget owns.
EditWidget::~EditWidget() {
  delete mFont;
  for (WidthCheck& check : mWidthCheckList) delete check.mFont;
}

// The mask is rebuilt only when the length or the password character changes; for example "abc"
// with '*' becomes "***".
const std::string& EditWidget::GetDisplayString() {
  if (mPasswordChar == 0) return mString;
  if (mPasswordDisplayString.size() != mString.size() ||
      (!mPasswordDisplayString.empty() && mPasswordDisplayString[0] != mPasswordChar))
    mPasswordDisplayString.assign(mString.size(), mPasswordChar);
  return mPasswordDisplayString;
}

// Gives the pixel width of text from index from up to but not including to, with both ends clamped
// into the string; it is 0 with no font or an empty range.
int32_t EditWidget::TextWidth(const std::string& text, int32_t from, int32_t to) {
  if (mFont == nullptr || to <= from) return 0;
  from = std::clamp<int32_t>(from, 0, static_cast<int32_t>(text.size()));
  to = std::clamp<int32_t>(to, from, static_cast<int32_t>(text.size()));
  return mFont->StringWidth(text.substr(from, to - from));
}

// Callers check HasSelection first, since an anchor of -1 would give a negative start.
void EditWidget::RemoveSelection() {
  const int32_t lo = std::min(mHilitePos, mCursorPos);
  const int32_t hi = std::max(mHilitePos, mCursorPos);
  mString.erase(lo, hi - lo);
  mCursorPos = lo;
  mHilitePos = -1;
}

// The character limit is applied first, then characters are removed from the end until the pixel
// limits hold. Each width-check font uses its own limit, or mMaxPixels when its limit is not
// positive; a font left with no positive limit is skipped.
void EditWidget::EnforceLimits() {
  if (mMaxChars >= 0 && static_cast<int32_t>(mString.size()) > mMaxChars) mString.resize(mMaxChars);
  if (mWidthCheckList.empty()) {
    if (mMaxPixels > 0 && mFont != nullptr)
      while (!mString.empty() && mFont->StringWidth(mString) > mMaxPixels) mString.pop_back();
    return;
  }
  for (WidthCheck& check : mWidthCheckList) {
    const int32_t limit = check.mMaxPixels > 0 ? check.mMaxPixels : mMaxPixels;
    if (limit <= 0) continue;
    while (!mString.empty() && check.mFont->StringWidth(mString) > limit) mString.pop_back();
  }
}

void EditWidget::ProcessKey(int32_t key, char c) {
  // Shift and Ctrl on their own do nothing; they act only as modifiers, read from the manager.
  if (key == kShift || key == kCtrl) return;
  const bool shiftDown = mWidgetManager != nullptr && mWidgetManager->IsKeyDown(kShift);
  const bool ctrlDown = mWidgetManager != nullptr && mWidgetManager->IsKeyDown(kCtrl);
  const unsigned char uc = static_cast<unsigned char>(c);
  // The anchor is saved so that a rejected character can undo the Shift anchoring done just below.
  const int32_t anchorBefore = mHilitePos;

  // Without Shift the selection is dropped after the action, unless the action clears this flag.
  bool clearSelection = !shiftDown;
  bool changed = false;
  // Starting a Shift selection anchors it at the current caret.
  if (shiftDown && mHilitePos == -1) mHilitePos = mCursorPos;
  const std::string oldString = mString;
  const int32_t oldCursor = mCursorPos;
  const int32_t oldHilite = mHilitePos;
  const int32_t length = static_cast<int32_t>(mString.size());

  if (uc == 3 || uc == 24) { // Ctrl+C, Ctrl+X
    if (HasSelection()) {
      const int32_t lo = std::min(mHilitePos, mCursorPos);
      const int32_t hi = std::max(mHilitePos, mCursorPos);
      // The copy comes from the display string, so a password field copies mask characters.
      CopyToClipboard(GetDisplayString().substr(lo, hi - lo));
      if (uc == 3) {
        clearSelection = false;
      } else {
        RemoveSelection();
        changed = true;
      }
    }
  } else if (uc == 22) { // Ctrl+V
    // Pasting stops at the first line break and drops characters the font gives no width and those
    // the listener refuses; with no font nothing is inserted.
    const std::string clip = GetClipboard();
    if (!clip.empty()) {
      std::string insert;
      for (char ch : clip) {
        if (ch == '\r' || ch == '\n') break;
        if (mFont != nullptr && mFont->CharWidth(ch) > 0 &&
            (mEditListener == nullptr || mEditListener->AllowChar(mId, ch)))
          insert += ch;
      }
      if (HasSelection()) RemoveSelection();
      mString.insert(mCursorPos, insert);
      mCursorPos += static_cast<int32_t>(insert.size());
      changed = true;
    }
  } else if (uc == 26) { // Ctrl+Z
    // Swapping makes a second Ctrl+Z undo the undo, and resetting mLastModifyIdx makes the next
    // typing start a new undo step.
    mLastModifyIdx = -1;
    std::swap(mString, mUndoString);
    std::swap(mCursorPos, mUndoCursor);
    std::swap(mHilitePos, mUndoHilitePos);
    clearSelection = false;
  } else if (key == 37) { // Left
    // Ctrl+Left skips non-word characters, then word characters, ending at the start of a word: in
    // "foo bar" from 7 it stops at 4.
    if (ctrlDown) {
      while (mCursorPos > 0 && !IsPartOfWord(mString[mCursorPos - 1])) --mCursorPos;
      while (mCursorPos > 0 && IsPartOfWord(mString[mCursorPos - 1])) --mCursorPos;
    } else if (!shiftDown && mHilitePos != -1) {
      if (mHilitePos < mCursorPos) mCursorPos = mHilitePos;
    } else {
      // This can reach -1; the clamp after EnforceLimits brings it back to 0.
      --mCursorPos;
    }
  } else if (key == 39) { // Right
    if (ctrlDown) {
      while (mCursorPos < length - 1 && IsPartOfWord(mString[mCursorPos + 1])) ++mCursorPos;
      while (mCursorPos < length - 1 && !IsPartOfWord(mString[mCursorPos + 1])) ++mCursorPos;
    }
    if (!shiftDown && mHilitePos != -1) {
      if (mHilitePos > mCursorPos) mCursorPos = mHilitePos;
    } else {
      // This can pass the end; the clamp below brings it back to the length.
      ++mCursorPos;
    }
  } else if (key == 8) { // Backspace
    if (length > 0) {
      if (HasSelection()) {
        RemoveSelection();
        changed = true;
      } else if (mCursorPos > 0) {
        mString.erase(mCursorPos - 1, 1);
        --mCursorPos;
        // Runs of Backspace count as one undo step: from "abcd" with the caret at 4, the first
        // press moves it to 3, which differs from the index, so it counts as a change and sets the
        // index to 2; the second press moves it to 2, which equals the index, so undo still
        // returns to "abcd".
        if (mCursorPos != mLastModifyIdx) changed = true;
        mLastModifyIdx = mCursorPos - 1;
      }
      mHilitePos = -1;
    }
  } else if (key == 46) { // Delete
    if (length > 0) {
      if (HasSelection()) {
        RemoveSelection();
        changed = true;
      } else if (mCursorPos < length) {
        mString.erase(mCursorPos, 1);
        // Repeated Delete at the same caret position merges into one undo step the same way.
        if (mCursorPos != mLastModifyIdx) changed = true;
        mLastModifyIdx = mCursorPos;
      }
    }
  } else if (key == 36) { // Home
    mCursorPos = 0;
  } else if (key == 35) { // End
    mCursorPos = length;
  } else if (key == 13) { // Enter
    // Enter only reports the text and changes nothing.
    if (mEditListener != nullptr) mEditListener->EditTextEntered(mId, mString);
  } else {
    // Any other input is the character; a key alone carries none.
    bool valid = uc >= 32 && uc <= 126;
    // The Cyrillic letters: 0xC0..0xFF and the two Yo letters, 0xA8 and 0xB8.
    if (uc >= 0xC0 || uc == 0xA8 || uc == 0xB8)
      valid = mFont != nullptr && mFont->StringWidth(std::string(1, c)) > 0 &&
              (mEditListener == nullptr || mEditListener->AllowChar(mId, c));
    if (!valid) {
      mHilitePos = anchorBefore;
      return;
    }
    if (HasSelection()) {
      RemoveSelection();
      mString.insert(mString.begin() + mCursorPos, c);
      changed = true;
    } else {
      mString.insert(mString.begin() + mCursorPos, c);
      // Consecutive typing merges: typing 'a' at 0 compares 0 with 0 + 1, counts as a change and
      // sets the index to 0; typing 'b' then finds the caret at 1, equal to 0 + 1, so it adds to
      // the same undo step.
      if (mCursorPos != mLastModifyIdx + 1) changed = true;
      mLastModifyIdx = mCursorPos;
    }
    ++mCursorPos;
    mHilitePos = -1;
    FocusCursor(false);
  }

  EnforceLimits();

  const int32_t newLength = static_cast<int32_t>(mString.size());
  // Clamping after the limits keeps the caret and anchor within a string that may have been
  // shortened.
  mCursorPos = std::clamp<int32_t>(mCursorPos, 0, newLength);
  if (mHilitePos > newLength) mHilitePos = newLength;
  // Moving the caret restarts the blink with the caret shown.
  if (mCursorPos != oldCursor) {
    mBlinkAcc = 0;
    mShowingCursor = true;
  }
  FocusCursor(true);
  // An anchor equal to the caret is an empty selection and is cleared.
  if (clearSelection || mHilitePos == mCursorPos) mHilitePos = -1;

  // A veto restores text, caret and anchor; otherwise the undo state is replaced only when the
  // text changed, so caret moves keep the last undo step.
  if (mEditListener != nullptr && !mEditListener->AllowText(mId, mString)) {
    mString = oldString;
    mCursorPos = oldCursor;
    mHilitePos = oldHilite;
  } else if (changed) {
    mUndoString = oldString;
    mUndoCursor = oldCursor;
    mUndoHilitePos = oldHilite;
  }
  MarkDirty();
}

// Both fonts are duplicated, so the caller keeps its own.
void EditWidget::SetFont(Font* font, Font* widthCheckFont) {
  delete mFont;
  mFont = font != nullptr ? font->Duplicate() : nullptr;
  for (WidthCheck& check : mWidthCheckList) delete check.mFont;
  mWidthCheckList.clear();
  if (widthCheckFont != nullptr) AddWidthCheckFont(widthCheckFont, -1);
}

void EditWidget::AddWidthCheckFont(Font* font, int32_t maxPixels) {
  // The font must not be null, since it is duplicated without a check.
  mWidthCheckList.push_back(WidthCheck{font->Duplicate(), maxPixels});
}

// The caret goes to the end with the anchor at 0, selecting all; leftPosToZero scrolls to the
// start instead of to the caret.
void EditWidget::SetText(const std::string& text, bool leftPosToZero) {
  mString = text;
  mCursorPos = static_cast<int32_t>(mString.size());
  mHilitePos = 0;
  if (leftPosToZero)
    mLeftPos = 0;
  else
    FocusCursor(true);
  MarkDirty();
}

bool EditWidget::IsPartOfWord(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Returns one past the last visible character whose midpoint plus 5 pixels is at or left of x; y
// is ignored. With 10-pixel characters from index 0 and x = 20, characters 0 and 1 qualify (10 and
// 20) and 2 does not (30), so the answer is 2.
int32_t EditWidget::GetCharAt(int32_t x, int32_t) {
  const std::string& display = GetDisplayString();
  int32_t answer = 0;
  for (int32_t i = mLeftPos; i < static_cast<int32_t>(display.size()); ++i) {
    const int32_t lo = TextWidth(display, mLeftPos, i);
    const int32_t hi = TextWidth(display, mLeftPos, i + 1);
    if (x >= (lo + hi) / 2 + 5) answer = i + 1;
  }
  return answer;
}

// Each scroll is checked to make progress: a character wider than the field
// would otherwise never let the caret fit.
void EditWidget::FocusCursor(bool bigJump) {
  // A step of 10 characters is used for big jumps and 1 otherwise; first the view scrolls left
  // until the caret is on screen, then right while the caret lies within the last 8 pixels of the
  // field.
  const int32_t step = bigJump ? 10 : 1;
  while (mCursorPos < mLeftPos) {
    mLeftPos = std::max(0, mLeftPos - step);
    MarkDirty();
  }
  if (mFont == nullptr || mWidth < 9) return;
  const std::string& display = GetDisplayString();
  const int32_t last = static_cast<int32_t>(display.size()) - 1;
  while (TextWidth(display, 0, mCursorPos) - TextWidth(display, 0, mLeftPos) >= mWidth - 8) {
    const int32_t next = std::min(mLeftPos + step, last);
    if (next <= mLeftPos) break;
    mLeftPos = next;
    MarkDirty();
  }
}

// An opaque field covers what lies below: only it needs drawing.
void EditWidget::MarkDirty() {
  // With no parent the widget only flags itself.
  if (mParent == nullptr) {
    mDirty = true;
  } else if (GetColor(0).mAlpha == 255) {
    mParent->MarkChildDirty(this);
  } else {
    mParent->MarkChildDirtyFull(this);
  }
}

void EditWidget::Update() {
  Widget::Update();
  if (!mHasFocus) return;
  // With mBlinkDelay 40 the caret toggles on every 41st update while focused.
  if (++mBlinkAcc > mBlinkDelay) {
    MarkDirty();
    mBlinkAcc = 0;
    mShowingCursor = !mShowingCursor;
  }
}

void EditWidget::Draw(Graphics* g) {
  // A 10-point system font is made if none was set.
  if (mFont == nullptr) mFont = new SysFont(gApplication, "SansSerif", 10, 0, false, false, false);
  const int32_t w = mWidth;
  const int32_t h = mHeight;
  g->SetColor(GetColor(0));
  g->FillRect(0, 0, w, h);

  const std::string& display = GetDisplayString();
  const int32_t fontHeight = mFont != nullptr ? mFont->GetHeight() : 0;
  const int32_t ascent = mFont != nullptr ? mFont->GetAscent() : 0;
  // The text line is centred vertically in the field.
  const int32_t top = (h - fontHeight) / 2;
  const std::string visible =
      mLeftPos < static_cast<int32_t>(display.size()) ? display.substr(mLeftPos) : std::string();
  // Pass 0 draws all visible text clipped to a 4-pixel margin; pass 1 redraws the same string
  // clipped to the selection, or to a 2-pixel caret, filling it with colour 3 and drawing the text
  // in colour 4 while focused.
  for (int pass = 0; pass < 2; ++pass) {
    Graphics* text = g->Create();
    text->SetFont(mFont);
    if (pass == 0) {
      text->ClipRect(4, 0, w - 8, h);
      text->SetColor(GetColor(2));
    } else {
      const int32_t left = TextWidth(display, 0, mLeftPos);
      int32_t a = TextWidth(display, 0, mCursorPos) - left;
      int32_t b = HasSelection() ? TextWidth(display, 0, mHilitePos) - left : a + 2;
      if (!mShowingCursor) a += 2; // a caret without selection vanishes
      // Both edges are kept inside the text area so the highlight never spills over the margins.
      a = std::clamp(a, 0, std::max(0, w - 8));
      b = std::clamp(b, 0, std::max(0, w - 8));
      const Rect sel(std::min(a, b) + 4, top, std::abs(b - a), fontHeight);
      text->ClipRect(sel.mX, sel.mY, sel.mWidth, sel.mHeight);
      if (mHasFocus || mDrawSelOverride) {
        text->SetColor(GetColor(3));
        text->FillRect(sel.mX, sel.mY, sel.mWidth, sel.mHeight);
        text->SetColor(GetColor(4));
      } else {
        text->SetColor(GetColor(2));
      }
    }
    text->DrawString(visible, 4, top + ascent);
    delete text;
  }
  g->SetColor(GetColor(1));
  g->DrawRect(0, 0, w - 1, h - 1);
}

void EditWidget::Resize(int32_t x, int32_t y, int32_t width, int32_t height) {
  Widget::Resize(x, y, width, height);
  // A new width can push the caret out of view, so the view is scrolled again.
  FocusCursor(false);
}

bool EditWidget::AcceptsFocus() { return true; }

void EditWidget::GotFocus() {
  Widget::GotFocus();
  mShowingCursor = true;
  mBlinkAcc = 0;
  MarkDirty();
}

void EditWidget::LostFocus() {
  Widget::LostFocus();
  mShowingCursor = false;
  MarkDirty();
}

void EditWidget::KeyChar(char c) { ProcessKey(0, c); }

// The letter keys A to Y arrive as characters only; Z passes both ways.
void EditWidget::KeyDown(int32_t key) {
  if ((key < 65 || key > 89) && (mEditListener == nullptr || mEditListener->AllowKey(mId, key)))
    ProcessKey(key, 0);
  // The base handler runs even when the listener vetoes the key.
  Widget::KeyDown(key);
}

void EditWidget::MouseEntered() { SetCursor(3); }

void EditWidget::MouseLeft() { SetCursor(0); }

// A double click selects the word around the click: in "foo bar", clicking at 5 moves the anchor
// back to 4 and the caret forward to 7.
void EditWidget::MousePressed(int32_t x, int32_t y, int32_t clickCount) {
  Widget::MousePressed(x, y, clickCount);
  mHilitePos = -1;
  mCursorPos = GetCharAt(x, y);
  const int32_t length = static_cast<int32_t>(mString.size());
  if (clickCount > 1 && mCursorPos < length) {
    mHilitePos = mCursorPos;
    while (mHilitePos > 0 && IsPartOfWord(mString[mHilitePos - 1])) --mHilitePos;
    while (mCursorPos < length - 1 && IsPartOfWord(mString[mCursorPos + 1])) ++mCursorPos;
    ++mCursorPos;
  }
  MarkDirty();
  FocusCursor(false);
}

// The anchor is set on the first drag step, and later steps move only the caret.
void EditWidget::MouseDragged(int32_t x, int32_t y) {
  if (mHilitePos == -1) mHilitePos = mCursorPos;
  mCursorPos = GetCharAt(x, y);
  MarkDirty();
  FocusCursor(false);
}

void EditWidget::MouseReleased(int32_t x, int32_t y, int32_t clickCount) {
  Widget::MouseReleased(x, y, clickCount);
  // A click without dragging leaves no selection behind.
  if (mHilitePos == mCursorPos) mHilitePos = -1;
}

} // namespace Kit
