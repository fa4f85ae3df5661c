// The widget tree and its manager, with plain widgets that log what reaches
// them: the update walk, dirty marking, the draw pass, hit testing, the mouse
// holder, focus, Tab and modal layers.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/app/AppBase.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetHarness.h"
#include "framework/widgets/WidgetManager.h"
#include "support/FixedWidthFont.h"
#include "support/RecordingImage.h"

namespace {

using Kit::FlagsModifier;
using Kit::WidgetFlags;
using Kit::WidgetManager;
using test::Log;
using test::LoggingWidget;

// The manager takes 1 and -1 for the left and right buttons, while widgets receive them as buttons
// 0 and 1, as the logs below show.
constexpr int32_t kLeft = 1;
constexpr int32_t kRight = -1;

// Owns the test widgets in the order they were added, so widgets[i] is the i-th widget stacked on
// the manager.
struct Screen {
  Screen() { manager.ResizeScreen(800, 600); }
  LoggingWidget* Add(const std::string& name, int32_t x, int32_t y, int32_t w, int32_t h) {
    widgets.push_back(std::make_unique<LoggingWidget>(name, &log, x, y, w, h));
    manager.AddWidget(widgets.back().get());
    return widgets.back().get();
  }
  // Swaps the log out, so each check sees only the events since the last call.
  Log Take() {
    Log out;
    out.swap(log);
    return out;
  }

  Log log;
  WidgetManager manager{nullptr};
  std::vector<std::unique_ptr<LoggingWidget>> widgets;
};

TEST(WidgetManager, StartsWithItsOwnFlagsAndTheDefaultBelowModalModifier) {
  WidgetManager manager(nullptr);
  EXPECT_EQ(61, manager.mWidgetFlags);
  EXPECT_EQ(0, manager.mDefaultBelowModalFlagsMod.mAddFlags);
  EXPECT_EQ(48, manager.mDefaultBelowModalFlagsMod.mRemoveFlags);
  EXPECT_EQ(&manager, manager.mWidgetManager);
  // 3 with 4 added and 1 removed gives 6.
  EXPECT_EQ(6, (FlagsModifier{4, 1}).Apply(3));
}

TEST(Widget, TheLiveCountFollowsMadeAndDestroyedWidgets) {
  const int32_t before = Kit::Widget::GetLiveCount();
  {
    Screen screen;
    // Taken after the Screen is built, so from here on only the three LoggingWidgets change the
    // count.
    const int32_t withManager = Kit::Widget::GetLiveCount();
    LoggingWidget* parent = screen.Add("parent", 0, 0, 100, 100);
    auto child = std::make_unique<LoggingWidget>("child", &screen.log);
    parent->AddWidget(child.get());
    screen.Add("other", 200, 0, 10, 10);
    EXPECT_EQ(Kit::Widget::GetLiveCount(), withManager + 3);
    // Removing a child only unlinks it; its owner destroys it.
    parent->RemoveWidget(child.get());
    EXPECT_EQ(Kit::Widget::GetLiveCount(), withManager + 3);
    // Destroying the unlinked child is the only step that lowers the count.
    child.reset();
    EXPECT_EQ(Kit::Widget::GetLiveCount(), withManager + 2);
  }
  // Leaving the scope destroys the screen with its widgets and manager, which restores the
  // baseline.
  EXPECT_EQ(Kit::Widget::GetLiveCount(), before);
}

// Each case: which widget acts during its update, and on whom.
struct RemovalCase {
  const char* what;
  // actor and removed index Screen::widgets, 0 to 3 for a to d; updated lists the update lines
  // expected in the first frame.
  int actor;
  int removed;
  std::vector<std::string> updated;
};

TEST(WidgetManager, UpdateWalkSurvivesRemovalsDuringUpdate) {
  // A widget removed before its turn is skipped: c never updates when b removes it. Removing
  // itself or an earlier sibling still lets the walk reach every later widget, and the actor's own
  // line is logged before its hook runs.
  const std::vector<RemovalCase> cases = {
      {"removes itself", 1, 1, {"a update", "b update", "c update", "d update"}},
      {"removes its next sibling", 1, 2, {"a update", "b update", "d update"}},
      {"removes an earlier sibling", 2, 0, {"a update", "b update", "c update", "d update"}},
      {"the last removes itself", 3, 3, {"a update", "b update", "c update", "d update"}},
  };
  for (const RemovalCase& c : cases) {
    Screen s;
    const char* names[] = {"a", "b", "c", "d"};
    for (const char* name : names) s.Add(name, 0, 0, 10, 10);
    LoggingWidget* removed = s.widgets[c.removed].get();
    // The hook captures s by reference; the removed widget stays owned by s.widgets, so removal
    // only unlinks it and the pointer stays valid.
    s.widgets[c.actor]->mOnUpdate = [&s, removed] { s.manager.RemoveWidget(removed); };
    s.manager.UpdateFrame();
    EXPECT_EQ(c.updated, test::Ending(s.Take(), "update")) << c.what;
    s.manager.UpdateFrame();
    // The second frame sees three widgets in every case, which shows the removal took place.
    EXPECT_EQ(3u, test::Ending(s.Take(), "update").size()) << c.what;
  }
}

TEST(WidgetManager, EachContainerUpdatesOncePerFrameAndNestedChildrenToo) {
  Screen s;
  LoggingWidget* parent = s.Add("parent", 0, 0, 100, 100);
  // The child lives on the stack and is unlinked at the end, before its destructor runs.
  LoggingWidget child("child", &s.log, 5, 5, 10, 10);
  parent->AddWidget(&child);
  s.manager.UpdateFrame();
  s.manager.UpdateFrame();
  // The parent's line comes before the child's even though the parent logs after its base Update,
  // so the walk updates the children after the parent's Update returns rather than inside the base
  // call.
  EXPECT_EQ((Log{"parent update", "child update", "parent update", "child update"}), s.Take());
  // mUpdateCnt counts frames on both the manager and the nested child: two frames give two each.
  EXPECT_EQ(2, s.manager.mUpdateCnt);
  EXPECT_EQ(2, child.mUpdateCnt);
  parent->RemoveWidget(&child);
}

class FractionalWidget : public LoggingWidget {
public:
  using LoggingWidget::LoggingWidget;
  // Records each fraction instead of logging, so the check can read the values in order.
  void UpdateFractional(float fraction) override { fractions.push_back(fraction); }
  std::vector<float> fractions;
};

// In-between updates have no once-per-frame rule and mark nothing dirty.
TEST(WidgetManager, FractionalUpdatesReachNestedWidgetsEveryCall) {
  Screen s;
  LoggingWidget* parent = s.Add("parent", 0, 0, 100, 100);
  FractionalWidget child("child", &s.log, 5, 5, 10, 10);
  parent->AddWidget(&child);
  // Drawing first clears the dirty marks, so any later mark comes from an update.
  s.manager.DrawScreen();
  // The MarkDirty flag asks the full update to mark widgets dirty; the fractional passes leave it
  // unused.
  s.manager.mWidgetFlags |= WidgetFlags::MarkDirty;
  s.manager.UpdateFrameFractional(0.25f);
  s.manager.UpdateFrameFractional(0.5f);
  EXPECT_EQ((std::vector<float>{0.25f, 0.5f}), child.fractions);
  EXPECT_FALSE(parent->mDirty);
  // The full pass honours the flag.
  s.manager.UpdateFrame();
  EXPECT_TRUE(parent->mDirty);
  EXPECT_TRUE(child.mDirty);
  parent->RemoveWidget(&child);
}

TEST(WidgetManager, MarkAllDirtyRedrawsTheWholeTree) {
  Screen s;
  LoggingWidget* a = s.Add("a", 0, 0, 10, 10);
  s.Add("b", 300, 0, 10, 10);
  LoggingWidget inner("inner", &s.log, 1, 1, 5, 5);
  a->AddWidget(&inner);
  s.manager.DrawScreen();
  // The first draw and its log are discarded, so only the redraw is checked.
  s.Take();
  s.manager.MarkAllDirty();
  EXPECT_TRUE(s.manager.DrawScreen());
  // Drawing is depth-first: a, then its child, then b.
  EXPECT_EQ((Log{"a draw", "inner draw", "b draw"}), s.Take());
  a->RemoveWidget(&inner);
}

TEST(WidgetManager, OverlappingWidgetsAboveAChangedOneAreMarkedDirty) {
  Screen s;
  LoggingWidget* lower = s.Add("lower", 0, 0, 50, 50);
  LoggingWidget* upper = s.Add("upper", 25, 25, 50, 50);
  LoggingWidget* apart = s.Add("apart", 200, 200, 50, 50);
  LoggingWidget* touching = s.Add("touching", 50, 0, 20, 20); // shares an edge only
  s.manager.DrawScreen();
  ASSERT_FALSE(lower->mDirty || upper->mDirty || apart->mDirty || touching->mDirty);

  // lower spans 0..50 and upper spans 25..75, so they overlap over 25..50 and upper, which sits
  // above lower, is marked too. touching starts at x 50, where lower ends, so a shared edge does
  // not count as overlap.
  lower->MarkDirty();
  EXPECT_TRUE(lower->mDirty);
  EXPECT_TRUE(upper->mDirty);
  EXPECT_FALSE(apart->mDirty);
  EXPECT_FALSE(touching->mDirty);

  // Marking the upper one leaves the lower one alone.
  s.manager.DrawScreen();
  upper->MarkDirty();
  EXPECT_TRUE(upper->mDirty);
  EXPECT_FALSE(lower->mDirty);
}

TEST(WidgetManager, HidingAWidgetRedrawsDownToTheFirstOpaqueWidgetCoveringIt) {
  Screen s;
  LoggingWidget* bottom = s.Add("bottom", 0, 0, 800, 600);
  LoggingWidget* cover = s.Add("cover", 0, 0, 100, 100);
  LoggingWidget* glass = s.Add("glass", 5, 5, 90, 90);
  glass->mHasTransparencies = true;
  LoggingWidget* top = s.Add("top", 10, 10, 20, 20);
  s.manager.DrawScreen();

  // top spans 10..30 on both axes, inside cover's 0..100, which is why cover ends the walk.
  top->SetVisible(false);
  EXPECT_TRUE(top->mDirty);   // hidden and dirty
  EXPECT_TRUE(glass->mDirty); // not opaque: the walk goes on below it
  EXPECT_TRUE(cover->mDirty); // opaque and covering: the walk ends here
  EXPECT_FALSE(bottom->mDirty);
}

TEST(WidgetManager, AnAlphaWidgetMarksWhatLiesBelowIt) {
  Screen s;
  LoggingWidget* below = s.Add("below", 0, 0, 100, 100);
  LoggingWidget* shade = s.Add("shade", 10, 10, 20, 20);
  shade->mHasAlpha = true;
  s.manager.DrawScreen();
  // shade sits above below, yet with mHasAlpha its mark reaches down to below; the plain overlap
  // rule marks only widgets above.
  shade->MarkDirty();
  EXPECT_TRUE(below->mDirty);
}

TEST(WidgetManager, DrawsOnlyDirtyTopLevelWidgetsAndKeepsHiddenOnesDirty) {
  Screen s;
  s.Add("a", 0, 0, 10, 10);
  LoggingWidget* b = s.Add("b", 20, 0, 10, 10);
  LoggingWidget* c = s.Add("c", 40, 0, 10, 10);
  LoggingWidget inner("inner", &s.log, 1, 1, 5, 5);
  c->AddWidget(&inner);
  // Every widget is dirty after being added, so the first draw covers all of them; the second
  // finds nothing and returns false.
  EXPECT_TRUE(s.manager.DrawScreen());
  EXPECT_EQ((Log{"a draw", "b draw", "c draw", "inner draw"}), s.Take());
  EXPECT_FALSE(s.manager.DrawScreen());
  EXPECT_TRUE(s.Take().empty());

  // A nested child marks its top-level widget, which is drawn whole.
  inner.MarkDirty();
  b->SetVisible(false);
  EXPECT_TRUE(s.manager.DrawScreen());
  EXPECT_EQ((Log{"c draw", "inner draw"}), s.Take());
  EXPECT_TRUE(b->mDirty);

  b->SetVisible(true);
  // Showing b again gets it drawn alone and clears its mark.
  s.manager.DrawScreen();
  EXPECT_EQ((Log{"b draw"}), s.Take());
  EXPECT_FALSE(b->mDirty);
  c->RemoveWidget(&inner);
}

TEST(WidgetManager, HitTestFindsChildrenFirstAndLooksThroughInvisiblePoints) {
  Screen s;
  LoggingWidget* under = s.Add("under", 0, 0, 100, 100);
  LoggingWidget* ring = s.Add("ring", 0, 0, 100, 100);
  // A hole in the middle of the ring.
  ring->mPointVisible = [](int32_t x, int32_t y) { return x < 40 || x >= 60 || y < 40 || y >= 60; };
  LoggingWidget* panel = s.Add("panel", 200, 200, 100, 100);
  LoggingWidget child("child", &s.log, 10, 20, 30, 30);
  panel->AddWidget(&child);

  int32_t x = -1, y = -1;
  // Later widgets sit above earlier ones, so ring, added after under, wins at 10,10.
  EXPECT_EQ(ring, s.manager.GetEnabledWidgetAt(10, 10, &x, &y));
  // 50,50 falls in the ring's hole, so the test looks through to under.
  EXPECT_EQ(under, s.manager.GetEnabledWidgetAt(50, 50, &x, &y));
  // The child sits at absolute 210,220, so the point 215,225 comes back local to the child as 5,5.
  EXPECT_EQ(&child, s.manager.GetEnabledWidgetAt(215, 225, &x, &y));
  EXPECT_EQ(5, x);
  EXPECT_EQ(5, y);
  // 205,205 is inside panel but left of and above the child.
  EXPECT_EQ(panel, s.manager.GetEnabledWidgetAt(205, 205, &x, &y));

  // Mouse insets shrink the hit area; disabled widgets count as none.
  panel->mMouseInsets.mLeft = 10;
  // With a left inset of 10, panel's hit area starts at x 210, so 205 hits nothing; null
  // out-pointers are accepted.
  EXPECT_EQ(nullptr, s.manager.GetEnabledWidgetAt(205, 290, nullptr, nullptr));
  ring->SetDisabled(true);
  // The disabled ring does not pass the point on to under: nothing is returned.
  EXPECT_EQ(nullptr, s.manager.GetEnabledWidgetAt(10, 10, nullptr, nullptr));
  panel->RemoveWidget(&child);
}

TEST(WidgetManager, ASecondButtonGoesToTheHolderUntilAllButtonsAreUp) {
  Screen s;
  s.Add("a", 0, 0, 100, 100);
  s.Add("b", 200, 0, 100, 100);
  s.manager.MouseDown(10, 10, kLeft);
  s.manager.MouseMove(250, 50); // a drag: the holder hears it
  s.manager.MouseDown(250, 50, kRight);
  s.manager.MouseUp(250, 50, kLeft);
  // The left release leaves the right button down, so a still holds the mouse.
  EXPECT_EQ(s.widgets[0].get(), s.manager.mLastDownWidget);
  s.manager.MouseUp(250, 50, kRight);
  // The holder is cleared only once both buttons are up.
  EXPECT_EQ(nullptr, s.manager.mLastDownWidget);
  // Off the holder it is left; the second press enters the widget under the
  // pointer, yet the press itself goes to the holder.
  EXPECT_EQ(
      (Log{"a entered", "a moved 10,10", "a pressed 10,10 button 0 count 1", "a dragged 250,50",
           "a left", "b entered", "b moved 50,50", "a pressed 250,50 button 1 count 1",
           "a released 250,50 button 0 count 1", "a released 250,50 button 1 count 1"}),
      s.Take());
}

// Presses and drags are relative to the absolute position; releases to the
// widget's place in its parent.
TEST(WidgetManager, ReleaseCoordinatesAreRelativeToThePlaceInTheParent) {
  Screen s;
  LoggingWidget* parent = s.Add("parent", 100, 100, 200, 200);
  LoggingWidget child("child", &s.log, 10, 10, 50, 50);
  parent->AddWidget(&child);
  // 115,115 is the child's absolute origin 110,110 plus 5,5. The release at 116,116 is reported as
  // 106,106: the point minus the child's place in its parent (10,10), not minus its absolute
  // origin.
  s.manager.MouseDown(115, 115, kLeft);
  s.manager.MouseDrag(116, 116);
  s.manager.MouseUp(116, 116, kLeft);
  const Log log = test::Only(s.Take(), "child");
  EXPECT_EQ((Log{"child entered", "child moved 5,5", "child pressed 5,5 button 0 count 1",
                 "child dragged 6,6", "child released 106,106 button 0 count 1"}),
            log);
  parent->RemoveWidget(&child);
}

TEST(WidgetManager, APressOnEmptySpaceHoldsTheMouseUntilReleased) {
  Screen s;
  s.Add("a", 100, 0, 50, 50);
  s.manager.MouseDown(10, 10, kLeft);
  // While the press on empty space holds, moving over a logs nothing. The release then delivers
  // the pending enter and move, with the point local to a: 110 - 100 = 10.
  s.manager.MouseMove(110, 10);
  EXPECT_TRUE(s.Take().empty());
  s.manager.MouseUp(110, 10, kLeft);
  EXPECT_EQ((Log{"a entered", "a moved 10,10"}), s.Take());
}

TEST(WidgetManager, TabShiftTabAndCtrlTab) {
  Screen s;
  LoggingWidget* a = s.Add("a", 0, 0, 10, 10);
  LoggingWidget* b = s.Add("b", 20, 0, 10, 10);
  LoggingWidget* c = s.Add("c", 40, 0, 10, 10);
  LoggingWidget* def = s.Add("default", 60, 0, 10, 10);
  a->mTabNext = b;
  a->mTabPrev = c;
  s.manager.mDefaultTab = def;

  s.manager.SetFocus(a);
  // Tab moves focus to mTabNext.
  s.manager.KeyDown(9);
  EXPECT_EQ(b, s.manager.mFocusWidget);
  s.manager.KeyUp(9);

  s.manager.SetFocus(a);
  s.manager.KeyDown(16);
  // With 16 held, Tab moves focus to mTabPrev instead.
  s.manager.KeyDown(9);
  EXPECT_EQ(c, s.manager.mFocusWidget);
  s.manager.KeyUp(9);
  s.manager.KeyUp(16);

  s.manager.SetFocus(a);
  s.Take();
  s.manager.KeyDown(17);
  s.manager.KeyDown(9);
  s.manager.KeyChar(9);
  s.manager.KeyUp(9);
  s.manager.KeyUp(17);
  // With 17 held, Tab does not move focus, and neither its key-down nor its key-up reaches a; the
  // character goes to mDefaultTab rather than to the focus widget.
  EXPECT_EQ(a, s.manager.mFocusWidget);
  EXPECT_EQ((Log{"a key down 17", "default char 9", "a key up 17"}), s.Take());
}

TEST(WidgetManager, KeysOutsideTheTableStillReachTheFocusWidget) {
  Screen s;
  LoggingWidget* a = s.Add("a", 0, 0, 10, 10);
  s.manager.SetFocus(a);
  s.Take();
  s.manager.KeyDown(300);
  s.manager.KeyDown(-5);
  s.manager.KeyDown(254);
  // 300 and -5 still reach the focus widget, but only 254 is recorded as held.
  EXPECT_EQ((Log{"a key down 300", "a key down -5", "a key down 254"}), s.Take());
  EXPECT_TRUE(s.manager.IsKeyDown(254));
  EXPECT_FALSE(s.manager.IsKeyDown(300));
  // Only the recorded key is released when the window goes inactive.
  s.manager.LoseFocus();
  EXPECT_EQ((Log{"a key up 254", "a lost focus"}), s.Take());
}

TEST(WidgetManager, LosingTheWindowReleasesHeldKeysAndRegainingRestoresFocus) {
  Screen s;
  LoggingWidget* a = s.Add("a", 0, 0, 10, 10);
  s.manager.SetFocus(a);
  s.manager.KeyDown(65);
  s.manager.KeyDown(16);
  s.manager.MouseDown(5, 5, kLeft);
  s.Take();
  s.manager.LoseFocus();
  // Each held key gets a key-up before the focus loss is reported.
  EXPECT_EQ((Log{"a key up 16", "a key up 65", "a lost focus"}), s.Take());
  // The held mouse button is dropped as well.
  EXPECT_EQ(0, s.manager.mActualDownButtons);
  EXPECT_FALSE(s.manager.IsKeyDown(65));
  // The focus widget is kept while the window is inactive, so GainFocus can give focus back to it.
  EXPECT_EQ(a, s.manager.mFocusWidget);

  // Focus set while inactive is remembered without GotFocus.
  s.manager.GainFocus();
  EXPECT_EQ((Log{"a got focus"}), s.Take());
}

TEST(WidgetManager, BelowADefaultModalWidgetNothingIsHitAndFocusComesBack) {
  Screen s;
  LoggingWidget* a = s.Add("a", 0, 0, 100, 100);
  LoggingWidget* modal = s.Add("modal", 200, 200, 100, 100);
  s.manager.SetFocus(a);
  s.Take();

  // Adding the default modal layer takes focus from a and keeps it for later; hit tests below
  // modal then return nothing.
  s.manager.AddBaseModalDefault(modal);
  EXPECT_EQ(nullptr, s.manager.mFocusWidget);
  EXPECT_EQ((Log{"a lost focus"}), s.Take());
  EXPECT_EQ(nullptr, s.manager.GetEnabledWidgetAt(50, 50, nullptr, nullptr));
  EXPECT_EQ(modal, s.manager.GetEnabledWidgetAt(250, 250, nullptr, nullptr));
  // Focus cannot be given to a widget below through Tab either: the hit
  // test and the walk's flags stop it, SetFocus itself does not.
  s.manager.RemoveBaseModal(modal);
  // Removing the layer gives focus back to the stored widget, with a GotFocus call.
  EXPECT_EQ(a, s.manager.mFocusWidget);
  EXPECT_EQ((Log{"a got focus"}), s.Take());
  EXPECT_EQ(a, s.manager.GetEnabledWidgetAt(50, 50, nullptr, nullptr));

  // Another widget taking focus meanwhile keeps it.
  s.manager.AddBaseModalDefault(modal);
  s.manager.SetFocus(modal);
  s.manager.RemoveBaseModal(modal);
  EXPECT_EQ(modal, s.manager.mFocusWidget);
}

TEST(WidgetManager, ModalLayersWhosePreviousModalWidgetWentAreUnwoundTogether) {
  Screen s;
  LoggingWidget* a = s.Add("a", 0, 0, 10, 10);
  LoggingWidget* first = s.Add("first", 20, 0, 10, 10);
  LoggingWidget* second = s.Add("second", 40, 0, 10, 10);
  s.manager.SetFocus(a);
  s.manager.AddBaseModalDefault(first);
  s.manager.AddBaseModalDefault(second);
  // first's layer now refers to a widget that has left the tree, so removing second unwinds both
  // layers at once and focus returns to a.
  s.manager.RemoveWidget(first);
  s.manager.RemoveBaseModal(second);
  EXPECT_TRUE(s.manager.mPreModalInfoList.empty());
  EXPECT_EQ(nullptr, s.manager.mBaseModalWidget);
  EXPECT_EQ(a, s.manager.mFocusWidget);
}

TEST(WidgetManager, ModalUpdateFlagsStopUpdatesBelowOnlyWhenAskedTo) {
  Screen s;
  s.Add("below", 0, 0, 10, 10);
  LoggingWidget* modal = s.Add("modal", 20, 0, 10, 10);
  s.Add("above", 40, 0, 10, 10);
  // The modifier strips Update only from widgets below modal; modal itself and widgets added after
  // it still update.
  s.manager.AddBaseModal(modal, FlagsModifier{0, WidgetFlags::Update});
  s.manager.UpdateFrame();
  EXPECT_EQ((Log{"modal update", "above update"}), test::Ending(s.Take(), "update"));
}

TEST(WidgetManager, RemovingAWidgetStripsItsRolesAndAPressOutsideClosesThePopup) {
  Screen s;
  LoggingWidget* a = s.Add("a", 0, 0, 100, 100);
  // mWantsFocus makes a press on a give it focus.
  a->mWantsFocus = true;
  s.manager.MouseDown(10, 10, kLeft);
  EXPECT_EQ(a, s.manager.mFocusWidget);
  s.Take();
  s.manager.RemoveWidget(a);
  EXPECT_EQ(nullptr, s.manager.mFocusWidget);
  EXPECT_EQ(nullptr, s.manager.mOverWidget);
  EXPECT_EQ(nullptr, s.manager.mLastDownWidget);
  // Removing a widget that is hovered, holding the mouse and focused sends it left, a release at
  // the press point and lost focus, in that order, and clears all three roles.
  EXPECT_EQ((Log{"a left", "a released 10,10 button 0 count 1", "a lost focus"}), s.Take());
  s.manager.MouseUp(10, 10, kLeft);

  LoggingWidget popup("popup", &s.log, 300, 300, 50, 50);
  s.manager.AddPopup(&popup);
  s.manager.MouseDown(310, 310, kLeft);
  s.manager.MouseUp(310, 310, kLeft);
  // A full click inside the popup makes it the popup command widget.
  EXPECT_EQ(&popup, s.manager.mPopupCommandWidget);
  s.manager.MouseDown(10, 10, kLeft);
  EXPECT_EQ(nullptr, s.manager.mPopupCommandWidget);
  // A press outside the popup removes it from the tree and clears the role.
  EXPECT_EQ(nullptr, popup.mParent);
}

TEST(WidgetManager, HandCursorWidgetsAskTheApplicationForTheHand) {
  Kit::AppBase app;
  Screen s;
  LoggingWidget* a = s.Add("a", 0, 0, 100, 100);
  a->mDoFinger = true;
  s.manager.MouseMove(10, 10);
  // GetCursorType reads what the manager asked the application for: 1 while over a widget with
  // mDoFinger, and 0 after leaving it.
  EXPECT_EQ(1, app.GetCursorType());
  s.manager.MouseMove(200, 10);
  EXPECT_EQ(0, app.GetCursorType());
}

TEST(Widget, ColoursDigitsAndCentredText) {
  LoggingWidget w("w", nullptr, 0, 0, 100, 30);
  // Setting index 2 grows the list to three entries; the earlier slots are filled with opaque
  // black, as slot 0 shows.
  w.SetColor(2, Kit::Color(1, 2, 3));
  ASSERT_EQ(3u, w.mColors.size());
  EXPECT_EQ(Kit::Color(0, 0, 0, 255), w.mColors[0]);
  // An index past the end returns the given default.
  EXPECT_EQ(Kit::Color(9, 9, 9), w.GetColor(7, Kit::Color(9, 9, 9)));
  const int32_t rgb[][3] = {{10, 20, 30}};
  // SetColors replaces the whole list, here with one opaque colour.
  w.SetColors(rgb, 1);
  ASSERT_EQ(1u, w.mColors.size());
  EXPECT_EQ(Kit::Color(10, 20, 30, 255), w.mColors[0]);

  const std::vector<std::pair<int32_t, int32_t>> digits = {
      {-7, 1}, {0, 1}, {9, 1}, {10, 2}, {99, 2}, {100, 3}, {2147483647, 10}};
  // A negative number counts its digits without a sign (-7 gives 1), and the largest int32 gives
  // 10.
  for (auto [number, count] : digits) EXPECT_EQ(count, w.GetNumDigits(number)) << number;

  test::RecordingImage screen(200, 100, "screen");
  Kit::Graphics g(&screen);
  test::FixedWidthFont font(10);
  g.SetFont(&font);
  // "abc" is 30 wide: x = (100 - 30) / 2 = 35; ascent 8, height 12.
  EXPECT_EQ(Kit::Rect(35, 12, 30, 12), w.WriteCenteredLine(&g, 20, "abc"));
  // The -2,3 offset widens the rectangle 2 to the left and 3 downward: x goes from 35 to 33, width
  // from 30 to 32 and height from 12 to 15.
  EXPECT_EQ(Kit::Rect(33, 12, 32, 15), w.WriteCenteredLine(&g, 20, "abc", Kit::Color(255, 255, 255),
                                                           Kit::Color(0, 0, 0), Kit::Point{-2, 3}));
}

TEST(Widget, NumbersFromADigitStripAndColouredText) {
  LoggingWidget w("w", nullptr, 0, 0, 100, 30);
  test::RecordingImage strip(100, 10, "digits");
  test::RecordingImage screen(200, 100, "screen");
  Kit::Graphics g(&screen);
  // The translation of 5 shifts every blit right; the digits are 12 apart, a 10-wide cell plus 2.
  g.Translate(5, 0);
  w.WriteNumberFromStrip(&g, 305, 20, 4, &strip, 2);
  // Cells of 10: each digit's cell of the strip lands at 20, 32 and 44.
  EXPECT_EQ((Log{"Blit digits at 25,4 from 30,0,10,10 c=255,255,255,255 m0",
                 "Blit digits at 37,4 from 0,0,10,10 c=255,255,255,255 m0",
                 "Blit digits at 49,4 from 50,0,10,10 c=255,255,255,255 m0"}),
            screen.mCalls);

  // Colour codes are read during the call whatever the context says, and the
  // context's switch is put back afterwards.
  test::FixedWidthFont font(10);
  g.SetFont(&font);
  g.mWriteColoredString = false;
  screen.mCalls.clear();
  // The result, 20, is the width of a and b at 10 each; the code between them is not drawn and
  // turns b red.
  EXPECT_EQ(20, w.WriteString(&g, "a^FF0000^b", 0, 10, 100, -1, true, 0, -1));
  EXPECT_FALSE(g.mWriteColoredString);
  ASSERT_EQ(2u, screen.mCalls.size());
  // b is drawn at x 10, after the 10-wide a.
  EXPECT_EQ("Text \"b\" at 10,10 c=255,0,0,255", screen.mCalls[1]);
}

} // namespace
