// The control: its layout from the skin, moves and sizes with their hooks,
// the framework's mouse calls forwarded by its widget, and children that may
// be deleted before or after their parent.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GuiWorld.h"
#include "vorsk/app/gui/Control.h"

namespace {

using guitest::GuiWorld;
using vorsk::app::Control;
using vorsk::app::Point;
using vorsk::app::Size;

// Each hook and mouse call is recorded in order. With veto set, moving rewrites the requested
// point to the current position, so the move is dropped.
class Hooked : public Control {
public:
  using Control::Control;
  void moving(Point& p) override {
    log.push_back("moving " + std::to_string(p.x) + "," + std::to_string(p.y));
    if (veto) p = position();
  }
  void moved() override { log.push_back("moved"); }
  void resizing(Size& s) override {
    log.push_back("resizing " + std::to_string(s.width) + "," + std::to_string(s.height));
  }
  void resized() override { log.push_back("resized"); }
  void on_select_press(int32_t x, int32_t y) override { mouse("select press", x, y); }
  void on_select_release(int32_t x, int32_t y) override { mouse("select release", x, y); }
  void on_open(int32_t x, int32_t y) override { mouse("open", x, y); }
  void on_context_press(int32_t x, int32_t y) override { mouse("context press", x, y); }
  void on_context_release(int32_t x, int32_t y) override { mouse("context release", x, y); }
  void on_context_open(int32_t x, int32_t y) override { mouse("context open", x, y); }
  void mouse(const char* what, int32_t x, int32_t y) {
    log.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y));
  }
  std::vector<std::string> log;
  bool veto = false;
};

class Controls : public ::testing::Test {
protected:
  Controls() : world(R"(<menu><box position="12 34" dimensions="56 78"/>
    <half position="5"/></menu>)") {}
  GuiWorld world;
};

TEST_F(Controls, TakesItsLayoutFromTheSkin) {
  Control box("menu/box");
  EXPECT_EQ((Point{12, 34}), box.position());
  EXPECT_EQ((Size{56, 78}), box.size());
  Control half("menu/half"); // an invalid position and no dimensions: (0, 0)
  EXPECT_EQ((Point{0, 0}), half.position());
  EXPECT_EQ((Size{0, 0}), half.size());
  // The child reads the same skin key, so its offset of 12, 34 applies a second time, this time
  // relative to box. That gives 12 + 12 and 34 + 34, which is (24, 68).
  Control child(&box, "menu/box");
  EXPECT_EQ(&box, child.parent());
  EXPECT_EQ((Point{24, 68}), child.absolute_position());
  EXPECT_TRUE(child.contains({24, 68}));
  // contains works on absolute points, and its right edge at 24 + 56 is excluded.
  EXPECT_FALSE(child.contains({24 + 56, 68}));
}

TEST_F(Controls, SizesAreClampedAndAnUnchangedOneCallsNothing) {
  Hooked c;
  // The hook sees the clamped size, since the log shows resizing 0,10.
  c.set_size({-5, 10});
  EXPECT_EQ((Size{0, 10}), c.size());
  // Both calls come to the size already held, 0 by 10 after clamping, and the move is to the
  // default position, so none of them logs anything.
  c.set_size({0, 10});
  c.set_size({-3, 10});
  c.set_position({0, 0});
  EXPECT_EQ((std::vector<std::string>{"resizing 0,10", "resized"}), c.log);
}

TEST_F(Controls, AMoveTheHookTakesBackIsNotMade) {
  Hooked c;
  c.set_position({3, 4});
  c.veto = true;
  // The vetoed move logs moving but never moved.
  c.set_position({7, 8});
  EXPECT_EQ((Point{3, 4}), c.position());
  EXPECT_EQ((std::vector<std::string>{"moving 3,4", "moved", "moving 7,8"}), c.log);
}

TEST_F(Controls, TheWidgetForwardsTheFrameworksMouseCalls) {
  Hooked c;
  Kit::Widget* w = c.widget();
  // The third argument selects the button: 0 goes to the select calls and 1 to the context calls.
  // The fourth is the click count: 1 is a press and 2 an open.
  w->MousePressed(1, 2, 0, 1);
  w->MousePressed(1, 2, 0, 2);
  w->MousePressed(1, 2, 1, 1);
  w->MousePressed(1, 2, 1, 2);
  w->MousePressed(1, 2, 2, 1); // middle: nothing
  w->MousePressed(1, 2, 0, 3); // other counts: nothing
  w->MouseReleased(3, 4, 0, 1);
  w->MouseReleased(3, 4, 1, 1);
  // A release is forwarded only with a count of 1, so this one adds nothing to the log.
  w->MouseReleased(3, 4, 0, 2);
  EXPECT_EQ((std::vector<std::string>{"select press 1,2", "open 1,2", "context press 1,2",
                                      "context open 1,2", "select release 3,4",
                                      "context release 3,4"}),
            c.log);
}

// Each child registers with its parent's widget. A child deleted first removes itself from the
// parent. A parent deleted first clears both the child's parent and its widget's parent.
TEST_F(Controls, ChildrenMayGoBeforeOrAfterTheirParent) {
  auto parent = std::make_unique<Control>();
  auto early = std::make_unique<Control>(parent.get(), std::string());
  auto late = std::make_unique<Control>(parent.get(), std::string());
  EXPECT_EQ(2u, parent->widget()->mWidgets.size());
  early.reset();
  EXPECT_EQ(1u, parent->widget()->mWidgets.size());
  parent.reset();
  EXPECT_EQ(nullptr, late->parent());
  EXPECT_EQ(nullptr, late->widget()->mParent);
}

TEST_F(Controls, AddingAChildTakesItFromItsOldParent) {
  Control a, b;
  Control child(&a, std::string());
  // add_child takes the child away from a and sets both links to b.
  b.add_child(&child);
  EXPECT_TRUE(a.widget()->mWidgets.empty());
  EXPECT_EQ(&b, child.parent());
  EXPECT_EQ(b.widget(), child.widget()->mParent);
}

} // namespace
