// The scroll bar and the slider: clamping and its reports, thumb geometry,
// auto-repeat of arrows and track paging, and the sizes where the track or
// the slider leaves the thumb no room.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/widgets/ScrollbarWidget.h"
#include "framework/widgets/ScrollbuttonWidget.h"
#include "framework/widgets/Slider.h"
#include "framework/widgets/WidgetManager.h"
#include "support/RecordingImage.h"

namespace {

using Kit::ScrollbarWidget;

struct Reports : Kit::ScrollListener, Kit::SliderListener {
  void ScrollPositionChanged(int32_t, double value) override { values.push_back(value); }
  void SliderValueChanged(int32_t, double value) override { values.push_back(value); }
  std::vector<double> Take() {
    std::vector<double> out;
    out.swap(values);
    return out;
  }
  std::vector<double> values;
};

// A vertical bar of 20 x 140 at the origin: arrows of 20, a track of 100.
struct Bar {
  Bar(double maxValue, double pageSize) {
    manager.ResizeScreen(200, 200);
    bar.ResizeScrollbar(0, 0, 20, 140);
    manager.AddWidget(&bar);
    bar.SetMaxValue(maxValue);
    bar.SetPageSize(pageSize);
    reports.Take();
  }
  ~Bar() { manager.RemoveWidget(&bar); }
  void Updates(int n) {
    for (int i = 0; i < n; ++i) manager.UpdateFrame();
  }

  Reports reports;
  Kit::WidgetManager manager{nullptr};
  ScrollbarWidget bar{3, &reports};
};

TEST(ScrollbarWidget, ClampsAndReportsOutOfRangeValuesTwice) {
  Bar b(100, 10);
  b.bar.SetValue(95);
  EXPECT_EQ((std::vector<double>{90, 90}), b.reports.Take());
  b.bar.SetValue(-3);
  EXPECT_EQ((std::vector<double>{0, 0}), b.reports.Take());
  b.bar.SetValue(50);
  EXPECT_EQ((std::vector<double>{50}), b.reports.Take());

  const std::vector<std::pair<double, bool>> bottoms = {{88, false}, {89, true}, {90, true}};
  for (auto [value, atBottom] : bottoms) {
    b.bar.SetValue(value);
    EXPECT_EQ(atBottom, b.bar.AtBottom()) << value;
  }
  b.bar.SetValue(0);
  b.bar.GoToBottom();
  EXPECT_EQ(90, b.bar.mValue);
}

TEST(ScrollbarWidget, EverythingFittingDisablesOrHidesTheBar) {
  Bar b(10, 10);
  EXPECT_TRUE(b.bar.mDisabled);
  EXPECT_TRUE(b.bar.mUpButton->mDisabled);
  EXPECT_TRUE(b.bar.mDownButton->mDisabled);
  EXPECT_EQ(20, b.bar.GetThumbPosition()); // right after the up button
  b.bar.SetInvisIfNoScroll(true);
  b.bar.SetMaxValue(11);
  EXPECT_TRUE(b.bar.mVisible && b.bar.mUpButton->mVisible && b.bar.mDownButton->mVisible);
  EXPECT_FALSE(b.bar.mDisabled || b.bar.mDownButton->mDisabled);
  b.bar.SetPageSize(20);
  EXPECT_FALSE(b.bar.mVisible || b.bar.mUpButton->mVisible || b.bar.mDownButton->mVisible);
}

TEST(ScrollbarWidget, ThumbSizeAndPosition) {
  struct Case {
    double maxValue, pageSize, value;
    int32_t size, position;
  };
  const std::vector<Case> cases = {
      {100, 50, 0, 50, 20},    {100, 50, 50, 50, 70}, {100, 10, 45, 10, 65}, {1000, 10, 0, 8, 20},
      {1000, 10, 990, 8, 112}, {10, 20, 0, 0, 20},    {0, 0, 0, 0, 20},      {100, 100, 0, 100, 20},
  };
  for (const Case& c : cases) {
    Bar b(c.maxValue, c.pageSize);
    b.bar.SetValue(c.value);
    EXPECT_EQ(c.size, b.bar.GetThumbSize()) << c.maxValue << "/" << c.pageSize;
    EXPECT_EQ(c.position, b.bar.GetThumbPosition()) << c.maxValue << "/" << c.pageSize;
  }
}

TEST(ScrollbarWidget, AHeldArrowRepeatsEveryUpdateAfterTwentyFiveTicks) {
  Bar b(100, 10);
  b.manager.MouseDown(10, 130, 1); // the down arrow
  EXPECT_EQ(1, b.bar.mValue);
  b.Updates(24);
  EXPECT_EQ(1, b.bar.mValue);
  b.Updates(1);
  EXPECT_EQ(2, b.bar.mValue);
  b.Updates(3);
  EXPECT_EQ(5, b.bar.mValue);
  b.manager.MouseUp(10, 130, 1);
  b.Updates(3);
  EXPECT_EQ(5, b.bar.mValue);
  b.manager.MouseDown(10, 5, 1); // the up arrow
  EXPECT_EQ(4, b.bar.mValue);
  b.manager.MouseUp(10, 5, 1);
}

TEST(ScrollbarWidget, APressOnTheTrackPagesAtOnceThenEveryFiveUpdatesUntilTheThumbArrives) {
  Bar b(100, 10);
  // The thumb is 10 high at 20 + value; the pointer waits at 75.
  b.manager.MouseDown(10, 75, 1);
  EXPECT_EQ(10, b.bar.mValue);
  EXPECT_EQ(2, b.bar.mUpdateMode);
  std::vector<double> seen;
  for (int i = 1; i <= 60; ++i) {
    b.manager.UpdateFrame();
    if (i == 24 || i == 25 || i == 29 || i == 30 || i == 35 || i == 40 || i == 60)
      seen.push_back(b.bar.mValue);
  }
  // 50 puts the thumb at 70..79, over the pointer: paging stops there.
  EXPECT_EQ((std::vector<double>{10, 20, 20, 30, 40, 50, 50}), seen);
  EXPECT_EQ(0, b.bar.mUpdateMode);
  b.manager.MouseUp(10, 75, 1);

  b.manager.MouseDown(10, 25, 1); // before the thumb
  EXPECT_EQ(40, b.bar.mValue);
  EXPECT_EQ(1, b.bar.mUpdateMode);
  b.manager.MouseUp(10, 25, 1);
  EXPECT_EQ(0, b.bar.mUpdateMode);
}

TEST(ScrollbarWidget, DraggingTheThumbMovesTheValueWithThePointer) {
  Bar b(100, 10);
  b.manager.MouseDown(10, 25, 1); // on the thumb at 20..29
  EXPECT_TRUE(b.bar.mPressedOnThumb);
  b.reports.Take();
  // The start position counts the up button; the new one is read without it.
  b.manager.MouseMove(10, 35);
  EXPECT_EQ(30, b.bar.mValue);
  b.manager.MouseUp(10, 35, 1);
  EXPECT_FALSE(b.bar.mPressedOnThumb);
}

TEST(ScrollbarWidget, ATrackWithoutRoomForTheThumbLeavesTheValueAlone) {
  struct Case {
    int32_t height;
    double maxValue, pageSize;
  };
  // Track 0 (thumb 8), track 4 (thumb 8), track 100 with a full thumb.
  const std::vector<Case> cases = {{40, 100, 10}, {44, 100, 10}, {140, 100, 99.9}};
  for (const Case& c : cases) {
    Reports reports;
    ScrollbarWidget bar(1, &reports);
    bar.ResizeScrollbar(0, 0, 20, c.height);
    bar.SetMaxValue(c.maxValue);
    bar.SetPageSize(c.pageSize);
    bar.SetValue(0.05);
    reports.Take();
    bar.SetThumbPosition(5);
    EXPECT_EQ(0.05, bar.mValue) << c.height;
    EXPECT_TRUE(reports.Take().empty()) << c.height;
  }
}

TEST(ScrollbarWidget, DrawsTracksAroundTheThumbEvenWithoutSize) {
  Bar b(100, 50);
  b.bar.SetValue(50);
  test::RecordingImage screen(200, 200, "screen");
  Kit::Graphics g(&screen);
  b.bar.Draw(&g);
  ASSERT_FALSE(screen.mCalls.empty());
  EXPECT_EQ("FillRect 0,0,20,70 c=232,232,232,255 m0", screen.mCalls.front());
  EXPECT_EQ("FillRect 0,120,20,20 c=232,232,232,255 m0", screen.mCalls.back());

  ScrollbarWidget empty(2, nullptr);
  test::RecordingImage other(10, 10, "other");
  Kit::Graphics g2(&other);
  empty.Draw(&g2); // no size, no maximum
  EXPECT_EQ(0, empty.GetThumbSize());
}

// A slider 110 wide with a thumb image 10 wide: the thumb's x is 100 x value.
struct SliderBox {
  SliderBox(int32_t width = 110) {
    manager.ResizeScreen(300, 100);
    slider.Resize(0, 0, width, 20);
    manager.AddWidget(&slider);
  }
  ~SliderBox() { manager.RemoveWidget(&slider); }

  test::RecordingImage track{30, 10, "track"};
  test::RecordingImage thumb{10, 20, "thumb"};
  Reports reports;
  Kit::WidgetManager manager{nullptr};
  Kit::Slider slider{&track, &thumb, 4, &reports};
};

TEST(Slider, DragsWithinItsRangeAndReportsAtEveryRelease) {
  SliderBox s;
  s.manager.MouseDown(50, 10, 1); // the track: nothing
  s.manager.MouseUp(50, 10, 1);
  EXPECT_EQ((std::vector<double>{0}), s.reports.Take());

  s.manager.MouseDown(3, 10, 1); // the thumb, taken 3 from its left
  s.manager.MouseMove(53, 10);
  s.manager.MouseMove(53, 12); // no change: no report
  s.manager.MouseMove(500, 10);
  s.manager.MouseMove(-50, 10);
  s.manager.MouseUp(-50, 10, 1);
  EXPECT_EQ((std::vector<double>{0.5, 1.0, 0.0, 0.0}), s.reports.Take());
}

TEST(Slider, AThumbAsWideAsTheSliderLeavesTheValueAlone) {
  SliderBox s(10);
  s.slider.SetValue(0.25);
  s.manager.MouseDown(2, 10, 1);
  s.manager.MouseMove(8, 10);
  s.manager.MouseUp(8, 10, 1);
  EXPECT_EQ(0.25, s.slider.mVal);
  EXPECT_EQ((std::vector<double>{0.25}), s.reports.Take());
}

TEST(Slider, DrawsTheTrackInThreePartsAndTheThumb) {
  SliderBox s(45);
  s.slider.SetValue(0.5);
  test::RecordingImage screen(300, 100, "screen");
  Kit::Graphics g(&screen);
  s.slider.Draw(&g);
  // Cells of 10; middle cells at 10, 20 and 30 ((45 - 10 - 1) / 10 = 3), the
  // last clipped away by the right cell's room.
  const std::vector<std::string> expected = {
      "Blit track at 0,5 from 0,0,10,10 c=255,255,255,255 m0",
      "Blit track at 10,5 from 10,0,10,10 c=255,255,255,255 m0",
      "Blit track at 20,5 from 10,0,10,10 c=255,255,255,255 m0",
      "Blit track at 30,5 from 10,0,5,10 c=255,255,255,255 m0",
      "Blit track at 35,5 from 20,0,10,10 c=255,255,255,255 m0",
      "Blit thumb at 17,0 from 0,0,10,20 c=255,255,255,255 m0",
  };
  EXPECT_EQ(expected, screen.mCalls);

  test::RecordingImage thin(2, 10, "thin");
  Kit::Slider narrow(&thin, nullptr, 1, nullptr);
  narrow.Resize(0, 0, 40, 20);
  narrow.Draw(&g); // cells of 0 pixels: no middle to repeat
}

} // namespace
