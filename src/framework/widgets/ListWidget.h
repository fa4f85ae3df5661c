#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/widgets/ListListener.h"
#include "framework/widgets/ScrollListener.h"
#include "framework/widgets/Widget.h"

namespace Kit {

class Font;
class ScrollbarWidget;

// Lines of text with a colour each, a hover highlight and a selection,
// scrolled by an optional scroll bar. Lists linked through their parent and
// child pointers are the columns of one table: they hold the same number of
// lines, and highlight, selection, removal, colouring, scrolling and sorting
// act on the whole chain.
class ListWidget : public Widget, public ScrollListener {
public:
  ListWidget(int32_t id, Font* font, ListListener* listListener);

  virtual std::string GetSortKey(int32_t index);
  virtual void Sort(bool ascending);
  virtual std::string GetStringAt(int32_t index);
  // Alphabetical: before the first line that compares greater ignoring case.
  virtual int32_t AddLine(const std::string& line, bool alphabetical);
  virtual void SetLine(int32_t index, const std::string& line);
  virtual int32_t GetLineCount();
  // The first line equal ignoring case; -1.
  virtual int32_t GetLineIdx(const std::string& line);
  virtual int32_t SetLineColor(const std::string& line, const Color& color);
  virtual void RemoveLine(int32_t index);
  virtual void RemoveAll();
  virtual int32_t GetOptimalWidth();
  virtual int32_t GetOptimalHeight();
  virtual void SetSelect(int32_t index);

  void ScrollPositionChanged(int32_t id, double value) override;

  void Draw(Graphics* g) override;
  using Widget::Resize;
  void Resize(int32_t x, int32_t y, int32_t width, int32_t height) override;
  void RemovedFromManager(WidgetManager* manager) override;
  void ZOrderChanged() override;
  void MouseLeft() override;
  void MouseMoved(int32_t x, int32_t y) override;
  using Widget::MousePressed;
  void MousePressed(int32_t x, int32_t y, int32_t clickCount) override;
  void MouseWheel(int32_t delta) override;

  // The first list of the chain.
  ListWidget* GetFirstList();
  // The item height, or the font's height while it is -1.
  int32_t GetItemHeight();

  int32_t mId;
  Font* mFont;                           // not owned
  ScrollbarWidget* mScrollbar = nullptr; // not owned
  int32_t mJustify = 0;                  // 0 left, 1 centred, other right
  std::vector<std::string> mLines;
  std::vector<Color> mLineColors;
  double mPosition = 0.0; // first visible line
  double mPageSize = 0.0;
  int32_t mHiliteIdx = -1;
  int32_t mSelectIdx = -1;
  ListListener* mListListener;       // not owned
  ListWidget* mParentList = nullptr; // the previous column
  ListWidget* mChildList = nullptr;  // the next column
  bool mSortFromChild = false;
  bool mDrawOutline = true;
  int32_t mMaxNumericPlaces = 0; // sort keys are padded with "0" to this length
  int32_t mItemHeight;
  bool mDrawSelectWhenHilited = false;
  bool mDoFingerWhenHilited = true;
};

} // namespace Kit
