// The list widget alone and as linked columns: inserting, sorting by padded
// keys, hilite from the pointer, wheel scrolling through its scroll bar, and
// indexes after removals.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/widgets/ListWidget.h"
#include "framework/widgets/ScrollbarWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "support/FixedWidthFont.h"
#include "support/RecordingImage.h"

namespace {

using Kit::ListWidget;
using Lines = std::vector<std::string>;

// Records list callbacks as strings; Take hands the log back and leaves it empty by swapping.
struct Heard : Kit::ListListener {
  void ListItemClicked(int32_t id, int32_t index, int32_t count) override {
    log.push_back("clicked " + std::to_string(id) + " " + std::to_string(index) + " " +
                  std::to_string(count));
  }
  void ListSlot1(int32_t id) override { log.push_back("left manager " + std::to_string(id)); }
  void ListHiliteChanged(int32_t id, int32_t from, int32_t to) override {
    log.push_back("hilite " + std::to_string(id) + " " + std::to_string(from) + "->" +
                  std::to_string(to));
  }
  Lines Take() {
    Lines out;
    out.swap(log);
    return out;
  }
  Lines log;
};

TEST(ListWidget, AlphabeticalInsertIgnoresCase) {
  test::FixedWidthFont font;
  ListWidget list(1, &font, nullptr);
  // Sorted inserts compare without case: "B" returns 2 because it goes after the existing "b" and
  // before "c". An unsorted insert is appended at the end.
  EXPECT_EQ(0, list.AddLine("b", true));
  EXPECT_EQ(0, list.AddLine("a", true));
  EXPECT_EQ(2, list.AddLine("c", true));
  EXPECT_EQ(2, list.AddLine("B", true));
  EXPECT_EQ(4, list.AddLine("0-not-sorted", false));
  EXPECT_EQ((Lines{"a", "b", "B", "c", "0-not-sorted"}), list.mLines);
  // The lookup ignores case and returns the first match, so "B" finds the lowercase "b" at index
  // 1.
  EXPECT_EQ(1, list.GetLineIdx("B"));
  EXPECT_EQ(-1, list.GetLineIdx("d"));
  // Cyrillic capitals fold too.
  list.AddLine("\xC0", false);
  EXPECT_EQ(5, list.GetLineIdx("\xE0"));
}

// left is the parent column and right is its child. Each has its own colour at index 2, so the
// tests can see whose colour reaches which column.
struct Table {
  Table() {
    left.mChildList = &right;
    right.mParentList = &left;
    left.SetColor(2, Kit::Color(1, 1, 1));
    right.SetColor(2, Kit::Color(2, 2, 2));
  }
  test::FixedWidthFont font;
  Heard heard;
  ListWidget left{1, &font, &heard};
  ListWidget right{2, &font, &heard};
};

TEST(ListWidget, LinkedColumnsKeepTheirLinesTogether) {
  Table t;
  t.left.AddLine("alpha", false);
  // A line added to one column is matched by a "-" in the other, so right's first line lands at
  // index 1.
  EXPECT_EQ(1, t.right.AddLine("one", false));
  EXPECT_EQ((Lines{"alpha", "-"}), t.left.mLines);
  EXPECT_EQ((Lines{"-", "one"}), t.right.mLines);
  // The adding list's line colour goes to every column.
  EXPECT_EQ(Kit::Color(2, 2, 2), t.left.mLineColors[1]);
  EXPECT_EQ(Kit::Color(1, 1, 1), t.right.mLineColors[0]);

  // The match ignores case; the return is the row index, and the colour goes to that row in every
  // column. The return is -1 when no line matches.
  EXPECT_EQ(1, t.right.SetLineColor("ONE", Kit::Color(9, 9, 9)));
  EXPECT_EQ(Kit::Color(9, 9, 9), t.left.mLineColors[1]);
  EXPECT_EQ(-1, t.right.SetLineColor("none", Kit::Color(9, 9, 9)));

  // Selection, removal and clearing in one column apply to the whole chain.
  t.right.SetSelect(1);
  EXPECT_EQ(1, t.left.mSelectIdx);
  t.left.RemoveLine(0);
  EXPECT_EQ((Lines{"-"}), t.left.mLines);
  EXPECT_EQ((Lines{"one"}), t.right.mLines);
  t.right.RemoveAll();
  EXPECT_TRUE(t.left.mLines.empty() && t.left.mLineColors.empty());
  EXPECT_EQ(-1, t.left.mSelectIdx);
}

TEST(ListWidget, SortsByKeysPaddedWithZeros) {
  test::FixedWidthFont font;
  ListWidget list(1, &font, nullptr);
  for (const char* line : {"100", "7", "12"}) list.AddLine(line, false);
  list.mLineColors[1] = Kit::Color(7, 7, 7);
  list.mMaxNumericPlaces = 3;
  // Padding to three places makes byte order match numeric order for numbers of up to three
  // digits.
  EXPECT_EQ("007", list.GetSortKey(1));
  list.Sort(true);
  EXPECT_EQ((Lines{"7", "12", "100"}), list.mLines);
  EXPECT_EQ(Kit::Color(7, 7, 7), list.mLineColors[0]); // colours move with their lines
  list.Sort(false);
  EXPECT_EQ((Lines{"100", "12", "7"}), list.mLines);
  // Unpadded, the bytes decide, and a shorter key that ties is smaller.
  list.mMaxNumericPlaces = 0;
  list.AddLine("1", false);
  list.Sort(true);
  // "1" sorts before "100" because it is a shorter key that ties, and "12" before "7" because of
  // the bytes.
  EXPECT_EQ((Lines{"1", "100", "12", "7"}), list.mLines);
}

TEST(ListWidget, SortingAChainUsesTheChildKeyAndMovesEveryColumn) {
  Table t;
  t.left.AddLine("b", false);
  t.left.AddLine("a", false);
  t.left.AddLine("a", false);
  t.right.SetLine(0, "x");
  t.right.SetLine(1, "z");
  t.right.SetLine(2, "y");
  // A parent's key is its own line followed by its child's line.
  EXPECT_EQ("az", t.left.GetSortKey(1));
  // The rows (b,x), (a,z), (a,y) have keys bx, az and ay, which sort to ay, az, bx, so both
  // columns move together.
  t.left.Sort(true);
  EXPECT_EQ((Lines{"a", "a", "b"}), t.left.mLines);
  EXPECT_EQ((Lines{"y", "z", "x"}), t.right.mLines);
  // With keys taken from the child column (x, z, y), the order becomes x, y, z, which puts b first
  // on the left.
  t.left.mSortFromChild = true;
  t.left.Sort(true);
  EXPECT_EQ((Lines{"b", "a", "a"}), t.left.mLines);
  EXPECT_EQ((Lines{"x", "y", "z"}), t.right.mLines);
}

TEST(ListWidget, HiliteFollowsThePointerAcrossTheChain) {
  Table t;
  for (int i = 0; i < 3; ++i) t.left.AddLine("line" + std::to_string(i), false);
  t.left.Resize(0, 0, 100, 100);
  // Item height 12 from the font; rows start 4 pixels down.
  const std::vector<std::pair<int32_t, int32_t>> rows = {{0, 0},  {3, 0},   {15, 0}, {16, 1},
                                                         {39, 2}, {40, -1}, {90, -1}};
  for (auto [y, line] : rows) {
    t.left.MouseMoved(10, y);
    EXPECT_EQ(line, t.left.mHiliteIdx) << y;
    EXPECT_EQ(line, t.right.mHiliteIdx) << y;
  }
  t.heard.Take();
  t.left.MouseMoved(10, 20);
  // Each column reports its own change, with its own id, from -1 to 1.
  EXPECT_EQ((Lines{"hilite 1 -1->1", "hilite 2 -1->1"}), t.heard.Take());
  t.left.MousePressed(10, 20, 2);
  EXPECT_EQ((Lines{"clicked 1 1 2"}), t.heard.Take());
  // Leaving either column clears the hilite in both.
  t.right.MouseLeft();
  EXPECT_EQ((Lines{"hilite 1 1->-1", "hilite 2 1->-1"}), t.heard.Take());
}

TEST(ListWidget, RemovingTheLastLinesClearsIndexesThatNoLongerNameALine) {
  Table t;
  for (int i = 0; i < 3; ++i) t.left.AddLine("line" + std::to_string(i), false);
  t.left.Resize(0, 0, 100, 100);
  t.left.MouseMoved(10, 30); // line 2
  t.left.SetSelect(2);
  // Only indexes 0 and 1 remain, so the hilite and selection at 2 are cleared in both columns, and
  // a press on the old row reports nothing.
  t.left.RemoveLine(1);
  EXPECT_EQ(-1, t.left.mHiliteIdx);
  EXPECT_EQ(-1, t.right.mSelectIdx);
  t.heard.Take();
  t.left.MousePressed(10, 30, 1);
  EXPECT_TRUE(t.heard.Take().empty());

  // An index that still names a line stays.
  t.left.SetSelect(0);
  t.left.RemoveLine(1);
  EXPECT_EQ(0, t.left.mSelectIdx);
  // Indexes out of range, -1 and 5, remove nothing.
  t.left.RemoveLine(-1);
  t.left.RemoveLine(5);
  EXPECT_EQ(1u, t.left.mLines.size());
}

TEST(ListWidget, ScrollsThroughItsScrollBarByFiveLinesAWheelNotch) {
  test::FixedWidthFont font;
  ListWidget list(1, &font, nullptr);
  Kit::ScrollbarWidget bar(1, &list);
  list.mScrollbar = &bar;
  bar.ResizeScrollbar(100, 0, 16, 100);
  list.Resize(0, 0, 100, 100); // (100 - 8) / 12 = 7 lines a page
  EXPECT_EQ(7, list.mPageSize);
  EXPECT_EQ(7, bar.mPageSize);
  for (int i = 0; i < 20; ++i) list.AddLine(std::to_string(i), false);
  EXPECT_EQ(20, bar.mMaxValue);
  // One notch of -120 moves 5 lines down. Three notches would reach 15 but stop at 13, and one
  // notch back up gives 8.
  list.MouseWheel(-120);
  EXPECT_EQ(5, list.mPosition);
  list.MouseWheel(-120);
  list.MouseWheel(-120);
  EXPECT_EQ(13, list.mPosition); // clamped to 20 - 7
  list.MouseWheel(120);
  EXPECT_EQ(8, list.mPosition);
  // Rows follow the position.
  list.MouseMoved(10, 5);
  EXPECT_EQ(8, list.mHiliteIdx);
  list.RemoveAll();
  // Clearing the list resets the scroll bar's maximum and the list's position to 0.
  EXPECT_EQ(0, bar.mMaxValue);
  EXPECT_EQ(0, list.mPosition);
}

TEST(ListWidget, DrawsVisibleLinesWithHiliteAndSelectionColours) {
  test::FixedWidthFont font;
  ListWidget list(1, &font, nullptr);
  for (const char* line : {"aa", "bb", "cc"}) list.AddLine(line, false);
  list.Resize(0, 0, 100, 40); // two lines a page
  list.mHiliteIdx = 0;
  list.SetSelect(1);
  list.mJustify = 2;
  test::RecordingImage screen(200, 100, "screen");
  Kit::Graphics g(&screen);
  list.Draw(&g);
  const Lines expected = {
      "FillRect 0,0,100,40 c=255,255,255,255 m0", "Text \"aa\" at 76,12 c=0,0,192,255",
      "FillRect 0,16,100,12 c=0,0,128,255 m0",    "Text \"bb\" at 76,24 c=255,255,255,255",
      "Text \"cc\" at 76,36 c=0,0,0,255",
  };
  ASSERT_GE(screen.mCalls.size(), expected.size());
  EXPECT_EQ(expected, Lines(screen.mCalls.begin(), screen.mCalls.begin() + 5));
}

TEST(ListWidget, TellsItsListenerWhenItLeavesTheManager) {
  Heard heard;
  test::FixedWidthFont font;
  Kit::WidgetManager manager(nullptr);
  ListWidget list(4, &font, &heard);
  manager.AddWidget(&list);
  // Removing the list from its manager calls ListSlot1 with the list's id, 4.
  manager.RemoveWidget(&list);
  EXPECT_EQ((Lines{"left manager 4"}), heard.Take());
}

} // namespace
