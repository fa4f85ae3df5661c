// Tooltips: the nine-piece frame, text tooltips wrapped at a quarter of the
// window, and the hover that shows the deepest tooltip placed clear of the
// control it explains inside the window; statics that show an image or text.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GuiWorld.h"
#include "Probe.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "support/RecordingImage.h"
#include "vorsk/app/gui/BasicStatic.h"
#include "vorsk/app/gui/Tooltip.h"

namespace {

using guitest::GuiWorld;
using guitest::KeyScreen;
using vorsk::app::Control;
using vorsk::app::Point;
using vorsk::app::Size;
using vorsk::app::StaticImage;
using vorsk::app::TextTooltip;
using vorsk::app::Tooltip;

const char* kSkin = R"(<menu>
  <screen position="0 0" dimensions="320 240"/>
  <dialog position="0 0" dimensions="100 100"/>
  <tips>
    <frame><border left="2" top="3" right="4" bottom="5"/></frame>
    <padded><border left="2" top="2" right="2" bottom="2"/><padding left="6" top="7"/>
      <text color="1 2 3"/></padded>
    <huge><border left="30" top="30" right="30" bottom="30"/></huge>
  </tips>
  <picture position="4 4" dimensions="64 32"/>
</menu>)";

const char* kTexts = R"(<menu><tips><padded><text>aaaa bbbb cccc</text></padded></tips></menu>)";

class Tooltips : public ::testing::Test {
protected:
  Tooltips() : world(kSkin, kTexts) {}
  ~Tooltips() override {
    controls.clear();
    screens.clear();
  }

  // A plain control of a size, made to be a tooltip's content.
  static std::shared_ptr<Control> block(int32_t w, int32_t h) {
    auto c = std::make_shared<Control>();
    c->set_size({w, h});
    return c;
  }
  // A tooltip without frame, the size of its content.
  static std::shared_ptr<Tooltip> tip(int32_t w, int32_t h) {
    return std::make_shared<Tooltip>("menu/tips/none", block(w, h));
  }
  Control* control(Control* parent, Point at, Size size, std::shared_ptr<Control> tooltip) {
    controls.push_back(std::make_unique<Control>(parent, std::string()));
    controls.back()->set_position(at);
    controls.back()->set_size(size);
    controls.back()->set_tooltip(std::move(tooltip));
    return controls.back().get();
  }
  KeyScreen* push(const char* section, bool modal) {
    screens.push_back(std::make_unique<KeyScreen>(world.system.get(), section));
    if (modal)
      world.system->push_modal_screen(screens.back().get());
    else
      world.system->push_screen(screens.back().get());
    world.step();
    return screens.back().get();
  }
  Kit::Widget* popup() { return world.manager().mPopupCommandWidget; }

  GuiWorld world;
  std::vector<std::unique_ptr<KeyScreen>> screens;
  std::vector<std::unique_ptr<Control>> controls;
};

TEST_F(Tooltips, AFrameIsCutIntoNinePiecesAndStretchedAroundItsContent) {
  // 20 x 20: corners red, edges green, the centre blue, for borders 2, 3, 4, 5.
  auto source = std::make_unique<Kit::MemoryImage>(&world.app());
  source->Create(20, 20);
  for (int32_t y = 0; y < 20; ++y) {
    for (int32_t x = 0; x < 20; ++x) {
      const bool midX = x >= 2 && x < 16, midY = y >= 3 && y < 15;
      source->GetBits()[y * 20 + x] =
          midX && midY ? 0xFF0000FFu : (midX || midY ? 0xFF00FF00u : 0xFFFF0000u);
    }
  }
  source->BitsChanged();
  world.register_image("menu/tips/frame", std::move(source));
  Tooltip frame("menu/tips/frame", block(30, 20));
  EXPECT_EQ((Size{36, 28}), frame.size());
  Kit::MemoryImage dest(&world.app());
  dest.Create(36, 28);
  Kit::Graphics g(&dest);
  frame.draw(&g);
  struct Spot {
    int32_t x, y;
    uint32_t rgb;
  };
  const Spot spots[] = {{0, 0, 0xFF0000},  {35, 0, 0xFF0000},  {0, 27, 0xFF0000},
                        {35, 27, 0xFF0000}, {1, 10, 0x00FF00},  {20, 1, 0x00FF00},
                        {33, 10, 0x00FF00}, {20, 25, 0x00FF00}, {20, 10, 0x0000FF},
                        {2, 3, 0x0000FF},   {31, 22, 0x0000FF}};
  for (const Spot& s : spots) {
    SCOPED_TRACE(std::to_string(s.x) + "," + std::to_string(s.y));
    EXPECT_TRUE(guitest::near(s.rgb, dest.GetBits()[s.y * 36 + s.x] & 0xFFFFFF));
  }
}

TEST_F(Tooltips, BordersLargerThanTheImageCutNothingAndDrawNothing) {
  world.add_image("menu/tips/huge", 40, 40, 0xFFFFFFFFu);
  Tooltip huge("menu/tips/huge", block(10, 10));
  EXPECT_EQ((Size{70, 70}), huge.size());
  test::RecordingImage dest(100, 100);
  Kit::Graphics g(&dest);
  huge.draw(&g); // the four corners only; no piece of negative size
  EXPECT_EQ(4u, dest.mCalls.size());
}

TEST_F(Tooltips, TextWrapsAtAQuarterOfTheWindowInsideThePadding) {
  world.add_font("menu/tips/padded/font");
  TextTooltip tip("menu/tips/padded");
  EXPECT_EQ(6, tip.padding_left());
  EXPECT_EQ(7, tip.padding_top());
  EXPECT_EQ(2, tip.padding_right()); // the border's
  // 80 pixels: "aaaa", "bbbb", "cccc" of 40 x 12 each.
  EXPECT_EQ((Size{6 + 40 + 2, 7 + 36 + 2}), tip.size());
  tip.set_text("hi");
  EXPECT_EQ((Size{6 + 20 + 2, 7 + 12 + 2}), tip.size());
}

TEST_F(Tooltips, AMissingFontFallsBackWithoutAnError) {
  EXPECT_NO_THROW(TextTooltip("menu/tips/frame"));
}

TEST_F(Tooltips, AHoverShowsTheDeepestTooltipOverThePointer) {
  KeyScreen* screen = push("menu/screen", false);
  auto outer = tip(40, 20);
  auto inner = tip(30, 10);
  Control* parent = control(screen->control(), {50, 50}, {100, 100}, outer);
  control(parent, {10, 10}, {20, 20}, nullptr); // at 60..80: no tooltip of its own
  control(parent, {50, 50}, {20, 20}, inner);   // at 100..120
  world.hover(65, 65);
  EXPECT_EQ(outer->widget(), popup());
  EXPECT_EQ((Point{45, 30}), outer->position()); // above the parent, which it explains
  world.hover(105, 110);
  EXPECT_EQ(inner->widget(), popup());
  EXPECT_EQ((Point{90, 90}), inner->position());
  EXPECT_EQ(inner, world.system->tooltip());
  world.hover(5, 5); // no tooltip there
  EXPECT_EQ(nullptr, popup());
  EXPECT_EQ(nullptr, world.system->tooltip());
}

TEST_F(Tooltips, TheTooltipStaysInsideTheWindow) {
  KeyScreen* screen = push("menu/screen", false);
  auto narrow = tip(40, 20);
  auto wide = tip(400, 20);
  control(screen->control(), {0, 0}, {320, 100}, narrow);
  control(screen->control(), {0, 100}, {320, 140}, wide);
  struct Case {
    int32_t x, y;
    std::shared_ptr<Tooltip> tip;
    Point at;
  };
  // The narrow one's control starts at the window's top: it goes below it.
  const Case cases[] = {{5, 50, narrow, {0, 100}},     // the left edge
                        {310, 50, narrow, {280, 100}}, // the right edge
                        {100, 5, narrow, {80, 100}},   // the top
                        {160, 200, wide, {-80, 80}}};  // wider than the window
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    world.hover(c.x, c.y);
    EXPECT_EQ(c.tip->widget(), popup());
    EXPECT_EQ(c.at, c.tip->position());
  }
}

// A tooltip never lies over the control it explains while the window has
// room above or below it: the value under the pointer stays readable.
TEST_F(Tooltips, ATooltipLeavesTheControlItExplainsInSight) {
  KeyScreen* screen = push("menu/screen", false);
  struct Case {
    const char* what;
    Point at;
    Size size;
    Point pointer;
    Point tip;
  };
  const Case cases[] = {
      {"a table cell", {100, 120}, {80, 20}, {140, 131}, {120, 100}},
      {"a cell in the top row", {100, 10}, {80, 20}, {140, 22}, {120, 30}},
      {"a cell in the bottom row", {100, 220}, {80, 20}, {140, 230}, {120, 200}},
      {"a cell too high for either side", {100, 10}, {80, 215}, {140, 150}, {120, 130}},
      {"a cell too high, pointed at its top", {100, 10}, {80, 215}, {140, 12}, {120, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    controls.clear();
    auto t = tip(40, 20);
    Control* cell = control(screen->control(), c.at, c.size, t);
    world.hover(c.pointer.x, c.pointer.y);
    ASSERT_EQ(t->widget(), popup());
    EXPECT_EQ(c.tip, t->position());
    const bool clear = t->position().y + 20 <= cell->position().y ||
                       t->position().y >= cell->position().y + cell->size().height;
    EXPECT_EQ(clear, c.size.height < 200);
  }
}

TEST_F(Tooltips, LeavingTheTooltipHidesIt) {
  KeyScreen* screen = push("menu/screen", false);
  auto t = tip(40, 20);
  control(screen->control(), {0, 0}, {320, 240}, t);
  world.hover(100, 100); // the tooltip covers 80..120 x 80..100
  ASSERT_EQ(t->widget(), popup());
  world.move(90, 85); // inside it: stays
  EXPECT_EQ(t->widget(), popup());
  world.hover(90, 85); // a rest inside it keeps it
  EXPECT_EQ(t->widget(), popup());
  world.message(platform::window::wm_ncmousemove, 0, guitest::lparam_of(90, 120));
  EXPECT_EQ(nullptr, popup());
  world.hover(100, 100);
  world.move(100, 100); // its bottom edge lies at the pointer: outside
  EXPECT_EQ(nullptr, popup());
}

TEST_F(Tooltips, NothingBelowTheModalWidgetAndAClosedPopupIsForgotten) {
  KeyScreen* screen = push("menu/screen", false);
  auto t = tip(40, 20);
  control(screen->control(), {0, 0}, {320, 240}, t);
  push("menu/dialog", true);
  world.hover(200, 200); // outside the dialog, over the lower screen
  EXPECT_EQ(nullptr, popup());
  world.system->pop_screen();
  world.step();
  world.hover(200, 200);
  ASSERT_EQ(t->widget(), popup());
  world.manager().RemovePopup(); // the framework closed it
  world.hover(100, 100);
  EXPECT_EQ(t->widget(), popup()); // shown again, not taken for still shown
}

TEST_F(Tooltips, ADestroyedTooltipTakesOnlyItsOwnPopupAway) {
  KeyScreen* screen = push("menu/screen", false);
  auto shown = tip(40, 20);
  control(screen->control(), {0, 0}, {320, 240}, shown);
  world.hover(100, 100);
  { Tooltip other("menu/tips/none", block(5, 5)); }
  EXPECT_EQ(shown->widget(), popup());
  controls.clear();
  world.system->impl()->tooltip.reset();
  shown.reset();
  EXPECT_EQ(nullptr, popup());
}

TEST_F(Tooltips, StaticImagesShowTheirSkinImageOrTakeTheSizeOfANewOne) {
  world.add_image("menu/picture", 64, 32, 0xFF00FF00u);
  StaticImage picture("menu/picture");
  EXPECT_EQ((Size{64, 32}), picture.size());
  EXPECT_NE(nullptr, picture.image());
  StaticImage none("menu/nothing"); // no such image: empty, no error
  EXPECT_EQ(nullptr, none.image());
  test::RecordingImage dest(100, 100);
  Kit::Graphics g(&dest);
  none.draw(&g);
  EXPECT_TRUE(dest.mCalls.empty());
  test::RecordingImage other(10, 20, "other");
  none.set_image(&other);
  EXPECT_EQ((Size{10, 20}), none.size());
  none.draw(&g);
  EXPECT_EQ(0u, dest.mCalls.at(0).find("Blit other at 0,0 from 0,0,10,20"));
}

} // namespace
