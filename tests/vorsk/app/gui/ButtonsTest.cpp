// Buttons under injected mouse sequences: state sounds in order, the hand
// cursor, clicks only on a release over the button, overlapping buttons, hit
// masks, check boxes and styled buttons with captions.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GuiWorld.h"
#include "Probe.h"
#include "framework/graphics/Graphics.h"
#include "support/RecordingImage.h"
#include "vorsk/app/gui/BasicButton.h"

namespace {

using guitest::GuiWorld;
using guitest::KeyScreen;
using vorsk::app::BasicButton;
using vorsk::app::ImageCheckButton;
using vorsk::app::ImagePushButton;
using vorsk::app::ImageTextPushButton;

// Every test's skin: ok covers 10..50 by 10..30 and under covers 20..60 by 15..35, so (25, 20)
// lies in both and (55, 30) only in under. styled, bare and fontless name a style by their type,
// which is looked up under buttons; the styled test reads its dimensions, sound_path and state
// colours from there.
const char* kSkin = R"(<menu>
  <screen position="0 0" dimensions="320 240">
    <ok position="10 10" dimensions="40 20"><sound path="sounds/ok_%state%.ogg"/></ok>
    <under position="20 15" dimensions="40 20"/>
    <masked position="100 100" dimensions="20 20"/>
    <check position="150 10" dimensions="16 16"/>
    <pictured position="200 100" dimensions="30 30"/>
    <styled position="60 100" type="plain" text_path="ok"/>
    <bare position="60 150" type="bare"/>
    <fontless position="60 150" type="nofont"/>
  </screen>
  <buttons>
    <plain dimensions="80 24" sound_path="snd/%state%.wav">
      <normal color="255 0 0"/><active color="0 255 0"/><selected color="0 0 255 128"/>
      <disabled color="9 9 9"/>
    </plain>
    <bare dimensions="30 10"/>
  </buttons>
</menu>)";

// A caption is looked up under menu/buttons/ plus the element's text_path, so styled, with
// text_path ok, reads Fine. The bare test shows that with no text_path the key itself,
// menu/buttons/, comes back.
const char* kTexts = R"(<menu><buttons><ok>Fine</ok></buttons></menu>)";

class Buttons : public ::testing::Test {
protected:
  // The fonts of both styles and the four state images of plain are registered before any button
  // exists, because a styled button looks them up while it is being built; fontless shows the
  // constructor throwing when one is missing. The single step puts the pushed screen on top before
  // any mouse moves.
  Buttons() : world(kSkin, kTexts) {
    world.add_font("menu/buttons/plain/font");
    world.add_font("menu/buttons/bare/font");
    for (const char* state : {"normal", "active", "selected", "disabled"})
      world.add_image(std::string("menu/buttons/plain/") + state, 8, 8, 0xFF000000u);
    screen = std::make_unique<KeyScreen>(world.system.get(), "menu/screen");
    world.system->push_screen(screen.get());
    world.step();
  }
  // The buttons were built on the screen's control, so they go first and the screen after them.
  ~Buttons() override {
    buttons.clear();
    screen.reset();
  }
  template <class B>
  B* make(const char* name) {
    // The fixture keeps ownership, so each button lives until the destructor; the name is taken as
    // a child of menu/screen in the skin.
    buttons.push_back(std::make_unique<B>(screen->control(), std::string("menu/screen/") + name));
    return static_cast<B*>(buttons.back().get());
  }
  // The sounds asked for since the last call, by their file's base name.
  std::vector<std::string> sounds() {
    std::vector<std::string> names;
    // With no slash, rfind gives npos, and npos + 1 wraps to 0, so the whole path is kept.
    for (const std::string& path : world.sounds->asked) names.push_back(path.substr(path.rfind('/') + 1));
    world.sounds->asked.clear();
    return names;
  }
  int cursor() { return world.app().GetCursorType(); }

  GuiWorld world;
  std::unique_ptr<KeyScreen> screen;
  std::vector<std::unique_ptr<BasicButton>> buttons;
};

// The press goes off the button while held. All four state sounds still come, in order, and the
// hand cursor stays until the release. Because the release lands away from the button, no click
// follows.
TEST_F(Buttons, APressThatLeavesTheButtonPlaysEveryStateAndDoesNotClick) {
  BasicButton* ok = make<BasicButton>("ok");
  int clicks = 0;
  ok->set_on_click([&] { ++clicks; });
  world.move(20, 20);
  EXPECT_TRUE(ok->is_activated());
  EXPECT_EQ(1, cursor()); // the hand
  world.press();
  world.move(200, 200);
  EXPECT_FALSE(ok->is_activated());
  EXPECT_EQ(1, cursor()); // still held: still the hand
  world.release();
  EXPECT_EQ(0, cursor());
  EXPECT_FALSE(ok->is_pressed());
  EXPECT_EQ(0, clicks);
  EXPECT_EQ((std::vector<std::string>{"ok_activated", "ok_selected", "ok_deactivated",
                                      "ok_deselected"}),
            sounds());
  // A sound element's path comes back joined to the world's folder with %state% still unexpanded.
  // A style's sound_path comes back exactly as written.
  EXPECT_EQ(world.dir.path() + "/sounds/ok_%state%.ogg", ok->sound_path());
}

TEST_F(Buttons, AReleaseOverTheButtonClicksOnce) {
  BasicButton* ok = make<BasicButton>("ok");
  int clicks = 0;
  ok->set_on_click([&] { ++clicks; });
  world.move(20, 20);
  world.press();
  world.release();
  EXPECT_EQ(1, clicks);
  EXPECT_EQ(1, cursor()); // still over it
  // The first release cleared the pressed state, so this one produces no second click.
  world.release();        // a second release finds it not pressed
  EXPECT_EQ(1, clicks);
}

// ok is built after under, so it lies above it. Only ok activates and takes the press at the
// shared point. After the release, (55, 30) is outside ok, which hands the hover to under.
TEST_F(Buttons, OnlyTheButtonReachedFirstTakesTheCursor) {
  BasicButton* under = make<BasicButton>("under");
  BasicButton* ok = make<BasicButton>("ok"); // made later: above
  world.move(25, 20);                        // over both
  EXPECT_TRUE(ok->is_activated());
  EXPECT_FALSE(under->is_activated());
  world.press();
  EXPECT_TRUE(ok->is_pressed());
  EXPECT_FALSE(under->is_pressed());
  world.release();
  world.move(55, 30); // over the lower one only
  EXPECT_FALSE(ok->is_activated());
  EXPECT_TRUE(under->is_activated());
}

TEST_F(Buttons, AMaskDecidesTheHitsWithItsOwnRows) {
  // 10 wide, 20 high, on a 20 x 20 button: the left half of the mask is solid.
  auto mask = std::make_unique<Kit::MemoryImage>(&world.app());
  mask->Create(10, 20);
  // The mask's rows are indexed with its own width, 10, as the stride, not the button's 20.
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 10; ++x) mask->GetBits()[y * 10 + x] = x < 5 ? 0xFF000000u : 0;
  mask->BitsChanged();
  world.register_image("menu/screen/masked/input_mask", std::move(mask));
  BasicButton* masked = make<BasicButton>("masked");
  ASSERT_TRUE(masked->has_mask());
  struct Hit {
    int32_t x, y;
    bool hits;
  };
  // The button sits at (100, 100). (102, 103) is local (2, 3), a solid pixel, so it hits. (107,
  // 103) is local (7, 3), which is transparent. (112, 100) is local x 12, inside the button but
  // past the mask's 10 columns. (99, 103) is outside the button. (104, 119) is local (4, 19), the
  // mask's last row, and it hits.
  const Hit hits[] = {{102, 103, true},  {107, 103, false}, // transparent pixel
                      {112, 100, false},                    // beyond the mask's rows
                      {99, 103, false},  {104, 119, true}};
  // Each point is checked twice, once through hit_test and once through a real press. The release
  // afterwards makes the next point start unpressed.
  for (const Hit& h : hits) {
    SCOPED_TRACE(std::to_string(h.x) + "," + std::to_string(h.y));
    EXPECT_EQ(h.hits, masked->hit_test({h.x, h.y}));
    world.move(h.x, h.y);
    world.press();
    EXPECT_EQ(h.hits, masked->is_activated());
    EXPECT_EQ(h.hits, masked->is_pressed());
    world.release();
  }
}

TEST_F(Buttons, WithoutASoundElementNothingIsPlayedOrWritten) {
  make<BasicButton>("under");
  world.move(25, 20);
  world.press();
  world.release();
  EXPECT_TRUE(sounds().empty());
}

// The first click sets the box to true, and the second, released outside, sets it back to false.
// set_checked(false) matches the current state, so nothing is reported. set_checked(true) then
// reports true, which gives the three entries.
TEST_F(Buttons, ACheckBoxTogglesOncePerClickAndReportsTheNewState) {
  ImageCheckButton* check = make<ImageCheckButton>("check");
  std::vector<bool> changes;
  check->set_on_change([&](bool on) { changes.push_back(on); });
  world.move(155, 15);
  world.press();
  world.release();
  EXPECT_TRUE(check->is_checked());
  world.press();
  world.move(300, 200);
  world.release(); // released outside: still toggles
  EXPECT_FALSE(check->is_checked());
  check->set_checked(false);
  check->set_checked(true);
  EXPECT_EQ((std::vector<bool>{true, false, true}), changes);
}

TEST_F(Buttons, ACheckBoxShowsTheImageOfItsStateAndGroup) {
  // The indexes are 0 to 3 for the plain states and 4 to 7 for the same states when checked.
  const char* names[] = {"normal", "active", "selected", "disabled", "checked-normal",
                         "checked-active", "checked-selected", "checked-disabled"};
  std::vector<Kit::Image*> images;
  for (const char* name : names)
    images.push_back(world.add_image(std::string("menu/screen/check/") + name, 16, 16, 0xFF000000u));
  ImageCheckButton* check = make<ImageCheckButton>("check");
  EXPECT_EQ(images[0], check->image());
  world.move(155, 15);
  EXPECT_EQ(images[1], check->image());
  world.press();
  EXPECT_EQ(images[2], check->image());
  world.release();
  // The release has already toggled the box, and selected is still shown, so the checked-selected
  // image appears.
  EXPECT_EQ(images[6], check->image()); // still pressed while it toggled
  world.move(300, 200);
  EXPECT_EQ(images[4], check->image());
  check->disable();
  EXPECT_EQ(images[7], check->current_image());
}

TEST_F(Buttons, AnImageButtonShowsItsStateInTheFrame) {
  world.add_image("menu/screen/pictured/normal", 30, 30, 0xFFFF0000u);
  world.add_image("menu/screen/pictured/active", 30, 30, 0xFF00FF00u);
  world.add_image("menu/screen/pictured/selected", 30, 30, 0xFF0000FFu);
  world.add_image("menu/screen/pictured/disabled", 30, 30, 0xFF808080u);
  ImagePushButton* button = make<ImagePushButton>("pictured");
  world.draw();
  // (210, 110) lies inside pictured, which covers 200..230 by 100..130, so the pixel shows each
  // state's solid colour.
  EXPECT_TRUE(guitest::near(0xFF0000u, world.rgb(210, 110)));
  world.move(210, 110);
  world.draw();
  EXPECT_TRUE(guitest::near(0x00FF00u, world.rgb(210, 110)));
  world.press();
  world.draw();
  EXPECT_TRUE(guitest::near(0x0000FFu, world.rgb(210, 110)));
  // The button is disabled while still pressed. The frame then shows the disabled colour rather
  // than the selected one.
  button->disable();
  world.draw();
  EXPECT_TRUE(guitest::near(0x808080u, world.rgb(210, 110)));
}

TEST_F(Buttons, AStyledButtonTakesItsSizeSoundAndCaptionFromTheStyle) {
  ImageTextPushButton* styled = make<ImageTextPushButton>("styled");
  // The size comes from the plain style's dimensions, while the position comes from the button's
  // own element.
  EXPECT_EQ((vorsk::app::Size{80, 24}), styled->size());
  EXPECT_EQ((vorsk::app::Point{60, 100}), styled->position());
  EXPECT_EQ("Fine", styled->caption());
  test::RecordingImage dest(320, 240);
  Kit::Graphics g(&dest);
  styled->draw(&g);
  world.move(70, 110);
  styled->draw(&g);
  // Each draw records two calls: the state image stretched to the button's own origin and size,
  // then the caption in that state's colour. That is red before the move and green once (70, 110)
  // activates it.
  ASSERT_EQ(4u, dest.mCalls.size());
  EXPECT_EQ(0u, dest.mCalls[0].find("BlitStretched ? to 0,0,80,24"));
  EXPECT_EQ("Text \"Fine\" at 20,14 c=255,0,0,255", dest.mCalls[1]);
  EXPECT_EQ("Text \"Fine\" at 20,14 c=0,255,0,255", dest.mCalls[3]);
  EXPECT_EQ((std::vector<std::string>{"activated"}), sounds()); // the raw template
  EXPECT_EQ("snd/%state%.wav", styled->sound_path());
}

TEST_F(Buttons, AStyleWithoutImagesDrawsNoCaptionAndOneWithoutFontFails) {
  // The bare style has a font but no state images, so drawing records nothing at all.
  ImageTextPushButton* bare = make<ImageTextPushButton>("bare");
  EXPECT_EQ("menu/buttons/", bare->caption()); // no text_path: the key itself
  test::RecordingImage dest(320, 240);
  Kit::Graphics g(&dest);
  bare->draw(&g);
  EXPECT_TRUE(dest.mCalls.empty());
  try {
    // The constructor throws inside make_unique, before push_back runs, so buttons is left
    // unchanged.
    make<ImageTextPushButton>("fontless");
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_STREQ("Font resource not found: menu/buttons/nofont/font", e.what());
  }
}

} // namespace
