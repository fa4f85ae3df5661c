/*
 * Holds one column of rows of text, each with its own colour; further columns are other lists
 * chained through the parent and child pointers. Most edits start at GetFirstList and walk the
 * child pointers, so every column inserts, removes, recolours, selects and hilites the same row.
 * AddLine, RemoveLine and RemoveAll reset the scroll bar's range. The scroll bar reports back
 * through ScrollPositionChanged, which passes the position down the chain before redrawing. Draw
 * paints only the rows around mPosition. The mouse handlers turn a y coordinate into a row, tell
 * each column's listener, and set the application cursor.
 */
#include "framework/widgets/ListWidget.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "framework/app/AppBase.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/ScrollbarWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/codepage.h"

namespace Kit {

namespace {

// Lowers each byte through the platform code page before comparing, so "apple" and "APPLE" give 0
// and "ab" against "abc" gives -1. AddLine uses it for alphabetical placement and GetLineIdx for
// lookup.
int CompareNoCase(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const int ca = platform::codepage::to_lower(static_cast<unsigned char>(a[i]));
    const int cb = platform::codepage::to_lower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// Byte by byte over the shorter length; on a tie the shorter key is smaller.
int CompareKeys(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char ca = static_cast<unsigned char>(a[i]);
    const unsigned char cb = static_cast<unsigned char>(b[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// With no application the cursor request is dropped.
void SetCursor(int32_t cursorNum) {
  if (gApplication != nullptr) gApplication->SetCursorType(cursorNum);
}

} // namespace

// mItemHeight is left at -1 when there is no font; while it is -1, GetItemHeight falls back to the
// font and Draw adds no vertical text offset. The colour order here is what the GetColor(n) calls
// below index.
ListWidget::ListWidget(int32_t id, Font* font, ListListener* listListener)
    : mId(id),
      mFont(font),
      mListListener(listListener),
      mItemHeight(font != nullptr ? font->GetHeight() : -1) {
  // Background, outline, line, hilited line, highlight, selected line.
  mColors = {Color(255, 255, 255), Color(255, 255, 255), Color(0, 0, 0),
             Color(0, 0, 192),     Color(0, 0, 128),     Color(255, 255, 255)};
}

ListWidget* ListWidget::GetFirstList() {
  ListWidget* list = this;
  while (list->mParentList != nullptr) list = list->mParentList;
  return list;
}

int32_t ListWidget::GetItemHeight() {
  if (mItemHeight != -1) return mItemHeight;
  return mFont != nullptr ? mFont->GetHeight() : 0;
}

// Left-pads this column's text with '0' up to mMaxNumericPlaces, so numbers compare by value as
// strings: with 3 places "7" becomes "007" and sorts before "012". The next column's key is then
// appended, or prepended when mSortFromChild is set, and that call recurses down the rest of the
// chain.
std::string ListWidget::GetSortKey(int32_t index) {
  std::string key = GetStringAt(index);
  if (static_cast<int32_t>(key.size()) < mMaxNumericPlaces)
    key.insert(0, mMaxNumericPlaces - key.size(), '0');
  if (mChildList != nullptr) {
    const std::string childKey = mChildList->GetSortKey(index);
    key = mSortFromChild ? childKey + key : key + childKey;
  }
  return key;
}

// Builds every key once, then bubble-sorts a list of indices rather than the keys. Equal keys are
// never swapped, so ties keep their order. With keys "b","a","c" ascending, the order becomes
// 1,0,2.
void ListWidget::Sort(bool ascending) {
  const int32_t count = static_cast<int32_t>(mLines.size());
  std::vector<std::string> keys;
  for (int32_t i = 0; i < count; ++i) keys.push_back(GetSortKey(i));
  std::vector<int32_t> order(count);
  std::iota(order.begin(), order.end(), 0);
  for (int32_t pass = 0; pass < count - 1; ++pass) {
    for (int32_t j = 0; j < count - 1 - pass; ++j) {
      const int c = CompareKeys(keys[order[j]], keys[order[j + 1]]);
      if (ascending ? c > 0 : c < 0) std::swap(order[j], order[j + 1]);
    }
  }
  // Every column of the chain is rebuilt in the same order so rows stay aligned. A column whose
  // line count differs is left untouched. A row with no stored colour is given the default line
  // colour, so each rebuilt column ends with one colour per line.
  for (ListWidget* list = GetFirstList(); list != nullptr; list = list->mChildList) {
    if (static_cast<int32_t>(list->mLines.size()) != count) continue; // not a true column
    std::vector<std::string> lines;
    std::vector<Color> colors;
    for (int32_t i : order) {
      lines.push_back(list->mLines[i]);
      colors.push_back(i < static_cast<int32_t>(list->mLineColors.size()) ? list->mLineColors[i]
                                                                          : list->GetColor(2));
    }
    list->mLines.swap(lines);
    list->mLineColors.swap(colors);
    list->MarkDirty();
  }
}

std::string ListWidget::GetStringAt(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(mLines.size())) return std::string();
  return mLines[index];
}

// When alphabetical is false, or no greater line exists, the line goes at the end. With lines
// "b","d", adding "C" alphabetically passes "b" and stops at "d", giving index 1.
int32_t ListWidget::AddLine(const std::string& line, bool alphabetical) {
  int32_t index = static_cast<int32_t>(mLines.size());
  if (alphabetical) {
    for (int32_t i = 0; i < static_cast<int32_t>(mLines.size()); ++i) {
      if (CompareNoCase(mLines[i], line) > 0) {
        index = i;
        break;
      }
    }
  }
  const Color color = GetColor(2);
  // Every column gets a row at the same index so the columns keep equal lengths. Only this list
  // receives the text and the others receive "-". The index is capped at each column's own size,
  // and every new row takes this list's default line colour.
  for (ListWidget* list = GetFirstList(); list != nullptr; list = list->mChildList) {
    const int32_t at = std::min<int32_t>(index, static_cast<int32_t>(list->mLines.size()));
    list->mLines.insert(list->mLines.begin() + at, list == this ? line : std::string("-"));
    list->mLineColors.insert(
        list->mLineColors.begin() + std::min<int32_t>(at, list->mLineColors.size()), color);
    list->MarkDirty();
  }
  // The range becomes this list's line count; the scroll bar clamps its value and may report a new
  // position back.
  if (mScrollbar != nullptr) mScrollbar->SetMaxValue(static_cast<double>(mLines.size()));
  return index;
}

// Changes only this column's text; the colour and the other columns stay as they are, and an
// out-of-range index is ignored.
void ListWidget::SetLine(int32_t index, const std::string& line) {
  if (index < 0 || index >= static_cast<int32_t>(mLines.size())) return;
  mLines[index] = line;
  MarkDirty();
}

int32_t ListWidget::GetLineCount() { return static_cast<int32_t>(mLines.size()); }

int32_t ListWidget::GetLineIdx(const std::string& line) {
  for (int32_t i = 0; i < static_cast<int32_t>(mLines.size()); ++i)
    if (CompareNoCase(mLines[i], line) == 0) return i;
  return -1;
}

// Finds the row by this column's text, then sets that row's colour in every column that has one.
// When no line matches, it returns -1 and changes nothing.
int32_t ListWidget::SetLineColor(const std::string& line, const Color& color) {
  const int32_t index = GetLineIdx(line);
  if (index == -1) return -1;
  for (ListWidget* list = GetFirstList(); list != nullptr; list = list->mChildList) {
    if (index < static_cast<int32_t>(list->mLineColors.size())) list->mLineColors[index] = color;
    list->MarkDirty();
  }
  return index;
}

// An index that no longer names a line is cleared: a later click or draw
// must not reach past the end.
void ListWidget::RemoveLine(int32_t index) {
  if (index < 0) return;
  // Each column drops the row if it has it. A hilite or selection below the new count is kept as a
  // number, so a selection after the removed row now names the row that followed it.
  for (ListWidget* list = GetFirstList(); list != nullptr; list = list->mChildList) {
    if (index < static_cast<int32_t>(list->mLines.size()))
      list->mLines.erase(list->mLines.begin() + index);
    if (index < static_cast<int32_t>(list->mLineColors.size()))
      list->mLineColors.erase(list->mLineColors.begin() + index);
    const int32_t count = static_cast<int32_t>(list->mLines.size());
    if (list->mHiliteIdx >= count) list->mHiliteIdx = -1;
    if (list->mSelectIdx >= count) list->mSelectIdx = -1;
    list->MarkDirty();
  }
  if (mScrollbar != nullptr) mScrollbar->SetMaxValue(static_cast<double>(mLines.size()));
}

// Empties every column. A maximum of 0 leaves the bar with no range, so ClampValue disables it.
void ListWidget::RemoveAll() {
  for (ListWidget* list = GetFirstList(); list != nullptr; list = list->mChildList) {
    list->mLines.clear();
    list->mLineColors.clear();
    list->mHiliteIdx = -1;
    list->mSelectIdx = -1;
    list->MarkDirty();
  }
  if (mScrollbar != nullptr) mScrollbar->SetMaxValue(0.0);
}

// The 16 pixels are added even with no font or no lines, so an empty list still asks for 16.
int32_t ListWidget::GetOptimalWidth() {
  int32_t widest = 0;
  if (mFont != nullptr)
    for (const std::string& line : mLines) widest = std::max(widest, mFont->StringWidth(line));
  return widest + 16;
}

// With 20-pixel rows and 5 lines this gives 108; the 8 covers the 4-pixel margins that Draw leaves
// above and below.
int32_t ListWidget::GetOptimalHeight() {
  return GetItemHeight() * static_cast<int32_t>(mLines.size()) + 8;
}

// Stores the index in every column without a range check; -1 clears the selection.
void ListWidget::SetSelect(int32_t index) {
  for (ListWidget* list = GetFirstList(); list != nullptr; list = list->mChildList) {
    list->mSelectIdx = index;
    list->MarkDirty();
  }
}

// Passes the position down first so every later column follows the same scroll bar. Each column
// stores it as its first visible row, which may be fractional.
void ListWidget::ScrollPositionChanged(int32_t id, double value) {
  if (mChildList != nullptr) mChildList->ScrollPositionChanged(id, value);
  mPosition = value;
  MarkDirty();
}

void ListWidget::Draw(Graphics* g) {
  const int32_t w = mWidth;
  const int32_t h = mHeight;
  const int32_t itemHeight = GetItemHeight();
  const int32_t fontHeight = mFont != nullptr ? mFont->GetHeight() : 0;
  const int32_t ascent = mFont != nullptr ? mFont->GetAscent() : 0;
  g->SetColor(GetColor(0));
  g->FillRect(0, 0, w, h);

  // Text is clipped to a 4-pixel inset on every side. The highlight is clipped only at top and
  // bottom, so its bar spans the full width.
  Graphics* text = g->Create();
  text->ClipRect(4, 4, w - 8, h - 8);
  text->SetFont(mFont);
  Graphics* highlight = g->Create();
  highlight->ClipRect(0, 4, w, h - 8);

  const int32_t count = static_cast<int32_t>(mLines.size());
  // The first row is the integer part of mPosition, and the last is one past the page so a partly
  // shown bottom row is still drawn. Example: position 2.5, page 4, 10 lines gives rows 2 to 7.
  const int32_t first = std::max(0, static_cast<int32_t>(mPosition));
  const int32_t last = std::min(count - 1, first + static_cast<int32_t>(mPageSize) + 1);
  // With an explicit item height the text is centred in its row: height 24 with a 16-pixel font
  // gives a 4-pixel offset.
  const int32_t textOffset = mItemHeight == -1 ? 0 : (mItemHeight - fontHeight) / 2;
  for (int32_t i = first; i <= last; ++i) {
    // The fractional position shifts rows upward: at 2.5 with 20-pixel rows, row 2 starts at -10 +
    // 4 = -6, and the clip trims it.
    const int32_t y = static_cast<int32_t>((i - mPosition) * itemHeight) + 4;
    if (i == mSelectIdx || (i == mHiliteIdx && mDrawSelectWhenHilited)) {
      highlight->SetColor(GetColor(4));
      highlight->FillRect(0, y, w, itemHeight);
    }
    const Color lineColor =
        i < static_cast<int32_t>(mLineColors.size()) ? mLineColors[i] : GetColor(2);
    // The hilite colour wins over the selection colour; colour 5 is used for the selected line
    // only while at least six colours exist.
    if (i == mHiliteIdx)
      text->SetColor(GetColor(3));
    else if (i == mSelectIdx)
      text->SetColor(mColors.size() >= 6 ? GetColor(5) : lineColor);
    else
      text->SetColor(lineColor);
    const int32_t textWidth = mFont != nullptr ? mFont->StringWidth(mLines[i]) : 0;
    int32_t x = 4;
    // Centred text ignores the 4-pixel margin; right-aligned text keeps it.
    if (mJustify == 1)
      x = (w - textWidth) / 2;
    else if (mJustify != 0)
      x = w - textWidth - 4;
    text->DrawString(mLines[i], x, y + ascent + textOffset);
  }
  // The two contexts made by Create are deleted here. The outline is drawn afterwards on the
  // parent context, so rows never cover it.
  delete text;
  delete highlight;

  if (mDrawOutline) {
    g->SetColor(GetColor(1));
    g->DrawRect(0, 0, w - 1, h - 1);
  }
}

// The page size is the number of whole rows that fit inside the 8 pixels of margin: a height of
// 108 with 20-pixel rows gives 5. A list too short for one row, or with no item height, gets 1.
// The scroll bar is then told, and it may clamp its value.
void ListWidget::Resize(int32_t x, int32_t y, int32_t width, int32_t height) {
  Widget::Resize(x, y, width, height);
  const int32_t itemHeight = GetItemHeight();
  if (itemHeight > 0 && itemHeight + 8 < height)
    mPageSize = static_cast<double>((height - 8) / itemHeight);
  else
    mPageSize = 1.0;
  if (mScrollbar != nullptr) mScrollbar->SetPageSize(mPageSize);
}

// Only this list's listener hears ListSlot1, after the base class has run.
void ListWidget::RemovedFromManager(WidgetManager* manager) {
  Widget::RemovedFromManager(manager);
  if (mListListener != nullptr) mListListener->ListSlot1(mId);
}

// Puts the next column and the scroll bar in front of this list whenever its stacking changes, so
// they are not hidden behind it; nothing happens outside a manager.
void ListWidget::ZOrderChanged() {
  if (mWidgetManager == nullptr) return;
  if (mChildList != nullptr) mWidgetManager->PutInFront(mChildList, this);
  if (mScrollbar != nullptr) mWidgetManager->PutInFront(mScrollbar, this);
}

// Clears the hilite in every column, telling each listener only if that column had a hilited row,
// then sets cursor 0.
void ListWidget::MouseLeft() {
  for (ListWidget* list = GetFirstList(); list != nullptr; list = list->mChildList) {
    const int32_t old = list->mHiliteIdx;
    list->mHiliteIdx = -1;
    if (old != -1 && list->mListListener != nullptr)
      list->mListListener->ListHiliteChanged(list->mId, old, -1);
    list->MarkDirty();
  }
  SetCursor(0);
}

// Truncated toward zero: the top margin above line 0 still hilites it.
void ListWidget::MouseMoved(int32_t, int32_t y) {
  const int32_t itemHeight = GetItemHeight();
  int32_t line = -1;
  if (itemHeight > 0) {
    // With 20-pixel rows at position 0, y 45 gives (45 - 4) / 20 = 2.05, which is row 2. Rows past
    // the end give -1.
    line = static_cast<int32_t>(std::trunc(static_cast<double>(y - 4) / itemHeight + mPosition));
    if (line < 0 || line >= static_cast<int32_t>(mLines.size())) line = -1;
  }
  // Returns early when the row is unchanged, so listeners hear each hilite change only once.
  if (line == mHiliteIdx) return;
  for (ListWidget* list = GetFirstList(); list != nullptr; list = list->mChildList) {
    const int32_t old = list->mHiliteIdx;
    list->mHiliteIdx = line;
    if (old != line && list->mListListener != nullptr)
      list->mListListener->ListHiliteChanged(list->mId, old, line);
    list->MarkDirty();
  }
  SetCursor(line != -1 && mDoFingerWhenHilited ? 1 : 0);
}

// The click goes to the row last hilited by MouseMoved, not to the press's y; with no hilited row
// the click is dropped.
void ListWidget::MousePressed(int32_t, int32_t, int32_t clickCount) {
  if (mHiliteIdx != -1 && mListListener != nullptr)
    mListListener->ListItemClicked(mId, mHiliteIdx, clickCount);
}

// A positive delta moves the bar 5 rows towards 0, and a negative delta 5 rows towards the end.
// SetValue clamps the value and reports back through ScrollPositionChanged. Without a scroll bar
// the wheel does nothing.
void ListWidget::MouseWheel(int32_t delta) {
  if (mScrollbar == nullptr) return;
  if (delta > 0)
    mScrollbar->SetValue(mScrollbar->mValue - 5);
  else if (delta < 0)
    mScrollbar->SetValue(mScrollbar->mValue + 5);
}

} // namespace Kit
