// The edit box, slide bar and list box made from skin paths, driven through
// the widget manager as the framework drives them: ids per class, late
// callbacks, change reports, the list's scroll bar and its arrows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GuiWorld.h"
#include "Probe.h"
#include "framework/graphics/Graphics.h"
#include "support/RecordingImage.h"
#include "vorsk/app/gui/EditBox.h"
#include "vorsk/app/gui/ListBox.h"
#include "vorsk/app/gui/ScrollBar.h"
#include "vorsk/app/gui/Slidebar.h"

namespace {

using guitest::GuiWorld;
using guitest::KeyScreen;
using vorsk::app::EditBox;
using vorsk::app::ListBox;
using vorsk::app::ScrollBar;
using vorsk::app::ScrollBarButton;
using vorsk::app::Slidebar;

// The skin gives each test its own section: "name" has all five colours, "pictured" only a text
// colour, "volume" only a place, "list" a scroll bar with a 15-pixel thumb and two arrows, and
// "plainlist" a scroll bar without a thumb length.
const char* kSkin = R"(<menu>
  <form position="0 0" dimensions="320 240">
    <name position="10 10" dimensions="100 20">
      <background color="1 1 1"/><border color="2 2 2"/><text color="3 3 3"/>
      <hilite color="4 4 4"/><hilite_text color="5 5 5"/>
    </name>
    <pictured position="10 40" dimensions="100 20"><text color="3 3 3"/></pictured>
    <volume position="10 80" dimensions="100 10"/>
    <list position="150 10" dimensions="100 60">
      <text color="6 6 6"/><select color="7 7 7"/>
      <scrollbar dimensions="10 60">
        <thumb dimensions="10 15"/>
        <buttons><up/><down/></buttons>
      </scrollbar>
    </list>
    <plainlist position="150 100" dimensions="100 60">
      <scrollbar dimensions="10 60"/>
    </plainlist>
  </form>
</menu>)";

class Skinned : public ::testing::Test {
protected:
  // Fonts and the thumb image are registered before any widget is built, because the widgets look
  // them up in their constructors. "volume" gets no font, which the failure tests rely on.
  Skinned() : world(kSkin) {
    world.add_font("menu/form/name/font");
    world.add_font("menu/form/pictured/font");
    world.add_font("menu/form/list/font");
    world.add_font("menu/form/plainlist/font");
    world.add_image("menu/form/volume/thumb", 10, 10, 0xFFFFFFFFu);
    // Pushing the screen and stepping once makes the form live, so form() has a container to
    // parent the test widgets to.
    screen = std::make_unique<KeyScreen>(world.system.get(), "menu/form");
    world.system->push_screen(screen.get());
    world.step();
  }
  // Releases the screen while the world and its system still exist.
  ~Skinned() override { screen.reset(); }
  Kit::WidgetContainer* form() { return screen->control()->widget(); }
  Kit::WidgetManager& manager() { return world.manager(); }
  // The move comes first so the manager has the pointer over the target before the press. The same
  // count goes to down and up, and a count of 2 is what the list treats as a double click.
  void click(int32_t x, int32_t y, int32_t count = 1) {
    manager().MouseMove(x, y);
    manager().MouseDown(x, y, count);
    manager().MouseUp(x, y, count);
  }

  GuiWorld world;
  std::unique_ptr<KeyScreen> screen;
};

TEST_F(Skinned, EditBoxesCountTheirOwnIdsAndIgnoreLateCallbacks) {
  auto first = std::make_unique<EditBox>(form(), "menu/form/name");
  auto second = std::make_unique<EditBox>(form(), "menu/form/name");
  EXPECT_EQ(first->mId + 1, second->mId);
  // The listener outlives the first box, so the test can ask it about that box's id after the box
  // is gone.
  Kit::EditListener* listener = second->mEditListener;
  const int32_t gone = first->mId;
  first.reset();
  EXPECT_FALSE(listener->AllowChar(gone, 'x')); // no entry: refused, nothing happens
  EXPECT_TRUE(listener->AllowChar(second->mId, 'x'));
  auto third = std::make_unique<EditBox>(form(), "menu/form/name");
  EXPECT_EQ(second->mId + 1, third->mId); // never reused
}

// With a limit of 2, typing a, b, c leaves "ab", yet all three key presses report a change.
TEST_F(Skinned, AnEditBoxReportsEveryTypedCharacterAndNothingOnEnter) {
  EditBox box(form(), "menu/form/name");
  int changes = 0;
  box.set_on_change([&] { ++changes; });
  box.set_max_chars(2);
  box.set_focus();
  for (char c : {'a', 'b', 'c'}) manager().KeyChar(c);
  EXPECT_EQ(3, changes); // the third changed nothing but still reports
  EXPECT_EQ("ab", box.text());
  // Enter is key code 13; pressing and releasing it adds no report.
  manager().KeyDown(13);
  manager().KeyUp(13);
  EXPECT_EQ(3, changes);
}

// GetColor(0) to GetColor(4) follow the skin's order: background, border, text, hilite,
// hilite_text, which carry 1 to 5.
TEST_F(Skinned, AnEditBoxTakesItsPlaceFontAndColoursFromTheSkin) {
  EditBox box(form(), "menu/form/name");
  EXPECT_EQ(10, box.mX);
  EXPECT_EQ(20, box.mHeight);
  ASSERT_NE(nullptr, box.mFont);
  EXPECT_NE(world.skin().font("menu/form/name/font"), box.mFont); // its own duplicate
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Kit::Color(i + 1, i + 1, i + 1), box.GetColor(i));
  EXPECT_EQ(form(), box.mParent);
}

TEST_F(Skinned, AnEditBoxWithAPictureDrawsItUnderTransparentColours) {
  // The image is registered under the section path itself, which makes it the box's background.
  world.add_image("menu/form/pictured", 100, 20, 0xFF00FF00u);
  EditBox box(form(), "menu/form/pictured");
  EXPECT_NE(nullptr, box.background());
  EXPECT_EQ(Kit::Color(0, 0, 0, 0), box.GetColor(0));
  EXPECT_EQ(Kit::Color(0, 0, 0, 0), box.GetColor(1));
  EXPECT_EQ(Kit::Color(3, 3, 3), box.GetColor(2));
  world.draw();
  // (50, 50) lies inside the box at 10..110 x 40..60, so the picture's green shows through the
  // transparent background.
  EXPECT_TRUE(guitest::near(0x00FF00u, world.rgb(50, 50)));
}

TEST_F(Skinned, AnEditBoxWithoutItsFontFailsAndLeavesNoEntry) {
  try {
    EditBox box(form(), "menu/form/volume");
    FAIL() << "no error";
  } catch (const std::exception& e) {
    // Building the box from a section without a font throws this message.
    EXPECT_STREQ("Font resource not found: menu/form/volume/font", e.what());
  }
  EditBox box(form(), "menu/form/name");
  // The next box gets the id one past the failed one, so the failed construction still used up an
  // id but left no entry for it.
  EXPECT_FALSE(box.mEditListener->AllowChar(box.mId - 1, 'x')); // the failed one's id
}

TEST_F(Skinned, ASlideBarReportsWholePercentagesTruncated) {
  Slidebar bar(form(), "menu/form/volume");
  std::vector<int32_t> reports;
  bar.set_on_change([&](int32_t p) { reports.push_back(p); });
  // 0.999 truncates to 99 rather than rounding to 100. The later set_value_percent(50) moves the
  // thumb but adds no report.
  bar.mListener->SliderValueChanged(bar.mId, 0.999);
  bar.mListener->SliderValueChanged(bar.mId, 0.5);
  bar.set_value_percent(50);
  EXPECT_EQ(45, bar.GetThumbX()); // the middle of 100 - 10
  EXPECT_EQ((std::vector<int32_t>{99, 50}), reports);
  // Dragged to the end with the mouse.
  manager().MouseMove(60, 85);
  // (60, 85) is inside the bar at 10..110 x 80..90. Dragging to x = 300, past its right edge,
  // clamps the value to 100.
  manager().MouseDown(60, 85, 1);
  manager().MouseMove(300, 85);
  manager().MouseUp(300, 85, 1);
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(100, reports.back());
}

TEST_F(Skinned, ASlideBarNeedsItsThumbAndForgetsItsIdWhenGone) {
  // The "name" section has no thumb image, so a slide bar built from it throws.
  EXPECT_THROW(Slidebar(form(), "menu/form/name"), std::exception);
  auto bar = std::make_unique<Slidebar>(form(), "menu/form/volume");
  Kit::SliderListener* listener = bar->mListener;
  const int32_t id = bar->mId;
  int reports = 0;
  bar->set_on_change([&](int32_t) { ++reports; });
  bar.reset();
  listener->SliderValueChanged(id, 0.3); // late: nothing
  EXPECT_EQ(0, reports);
}

TEST_F(Skinned, AListGetsAScrollBarOnlyWhileItsLinesOverflow) {
  ListBox list(form(), "menu/form/list");
  for (const char* line : {"one", "two", "three", "four"}) list.add_line(line);
  EXPECT_EQ(nullptr, list.scroll_bar()); // 4 x 12 + 8 = 56 fits 60
  // Five lines need 5 x 12 + 8 = 68 pixels, more than the list's 60, so a bar appears.
  list.add_line("five");
  ScrollBar* bar = list.scroll_bar();
  ASSERT_NE(nullptr, bar);
  // 90 is the list's width of 100 minus the bar's width of 10, measured from the list, which is
  // the bar's parent.
  EXPECT_EQ(90, bar->mX); // inside the list along its right edge
  EXPECT_EQ(&list, bar->mParent);
  EXPECT_EQ(bar, list.mScrollbar);
  list.add_line("six");
  EXPECT_EQ(bar, list.scroll_bar()); // still the one bar
  // Clearing removes the bar and every child widget. The list colours remain: text at index 2,
  // select at index 4.
  list.clear();
  EXPECT_EQ(nullptr, list.scroll_bar());
  EXPECT_EQ(nullptr, list.mScrollbar);
  EXPECT_TRUE(list.mWidgets.empty());
  EXPECT_EQ(Kit::Color(6, 6, 6), list.GetColor(2));
  EXPECT_EQ(Kit::Color(7, 7, 7), list.GetColor(4));
}

TEST_F(Skinned, OneClickSelectsALineAndADoubleClickChoosesIt) {
  ListBox list(form(), "menu/form/list");
  for (const char* line : {"one", "two", "three"}) list.add_line(line);
  std::vector<int32_t> chosen;
  list.set_on_select([&](int32_t index) { chosen.push_back(index); });
  // From the list's top at 10: 4 pixels of inset, one 12-pixel line, then 5 pixels into the second
  // line, which is index 1.
  const int32_t secondLine = 10 + 4 + 12 + 5;
  click(160, secondLine);
  EXPECT_EQ(1, list.selection());
  EXPECT_TRUE(chosen.empty());
  // A double click on the already selected line reports its index once.
  click(160, secondLine, 2);
  EXPECT_EQ((std::vector<int32_t>{1}), chosen);
}

TEST_F(Skinned, EachPressOfAnArrowMovesTheListByOneLine) {
  ListBox list(form(), "menu/form/list");
  // Ten lines overflow the list, so the bar and its arrows exist.
  for (int i = 0; i < 10; ++i) list.add_line("line " + std::to_string(i));
  ScrollBar* bar = list.scroll_bar();
  ASSERT_NE(nullptr, bar);
  auto* down = dynamic_cast<ScrollBarButton*>(bar->mDownButton);
  ASSERT_NE(nullptr, down);
  EXPECT_EQ(2, down->direction());
  const Kit::Point at = down->GetAbsPos();
  click(at.mX + 2, at.mY + 2);
  EXPECT_DOUBLE_EQ(1.0, list.mPosition);
  // Holding the arrow for 40 frames does not repeat. The release counts as one press, moving the
  // list from 1.0 to 2.0.
  manager().MouseDown(at.mX + 2, at.mY + 2, 1);
  for (int i = 0; i < 40; ++i) manager().UpdateFrame(); // held: no repeat
  manager().MouseUp(at.mX + 2, at.mY + 2, 1);
  EXPECT_DOUBLE_EQ(2.0, list.mPosition);
  auto* up = dynamic_cast<ScrollBarButton*>(bar->mUpButton);
  const Kit::Point upAt = up->GetAbsPos();
  click(upAt.mX + 2, upAt.mY + 2);
  EXPECT_DOUBLE_EQ(1.0, list.mPosition);
}

TEST_F(Skinned, TheThumbShowsItsStatesOnlyWithASkinLength) {
  // The thumb images are registered for both lists before they are built. Only "list" gives its
  // thumb a length (15); "plainlist" reports -1.
  const char* states[] = {"thumb_normal", "thumb_active", "thumb_selected"};
  for (const char* list : {"list", "plainlist"})
    for (const char* s : states)
      world.add_image(std::string("menu/form/") + list + "/scrollbar/" + s, 10, 15, 0xFFFFFFFFu);
  ListBox skinned(form(), "menu/form/list");
  ListBox plain(form(), "menu/form/plainlist");
  for (int i = 0; i < 10; ++i) {
    skinned.add_line("x");
    plain.add_line("x");
  }
  ScrollBar* withLength = skinned.scroll_bar();
  ScrollBar* without = plain.scroll_bar();
  ASSERT_NE(nullptr, withLength);
  ASSERT_NE(nullptr, without);
  EXPECT_EQ(15, withLength->thumb_length());
  EXPECT_EQ(-1, without->thumb_length());
  const int32_t onThumb = withLength->GetThumbPosition() + 2;
  withLength->MouseMoved(5, onThumb);
  without->MouseMoved(5, without->GetThumbPosition() + 2);
  // Hovering switches to image 1 only on the bar that has a length. The other stays on image 0,
  // and MouseLeft returns the first to 0.
  EXPECT_EQ(withLength->thumb_image(1), withLength->current_thumb());
  EXPECT_EQ(without->thumb_image(0), without->current_thumb());
  withLength->MouseLeft();
  EXPECT_EQ(withLength->thumb_image(0), withLength->current_thumb());
  // Held on the thumb: selected at the next update, until released.
  withLength->MousePressed(5, onThumb, 1);
  without->MousePressed(5, without->GetThumbPosition() + 2, 1);
  withLength->Update();
  without->Update();
  EXPECT_EQ(withLength->thumb_image(2), withLength->current_thumb());
  EXPECT_EQ(without->thumb_image(0), without->current_thumb());
  withLength->MouseReleased(5, onThumb);
  // Released with the pointer still on the thumb, it goes back to the hover image rather than the
  // normal one.
  EXPECT_EQ(withLength->thumb_image(1), withLength->current_thumb());
}

TEST_F(Skinned, AListWithoutItsFontFails) {
  // "volume" has no font, so a list built from it throws as the edit box does.
  EXPECT_THROW(ListBox(form(), "menu/form/volume"), std::exception);
}

} // namespace
