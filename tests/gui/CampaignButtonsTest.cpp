// The campaign map's buttons on a test skin whose images each light their
// own column band: what a button draws for every combination of its flags,
// mode, hover and the shine switch; which state sounds it plays; how the
// hover animation ends; and a skin set-up cut short by a missing image.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PlayFieldFixture.h"
#include "gui/CampaignButtons.h"
#include "vorsk/app/gui/AnimationSpot.h"
#include "vorsk/app/gui/GuiWorld.h"
#include "vorsk/app/gui/Probe.h"

namespace {

namespace gui = vorsk::zv::gui;
using guitest::GuiWorld;

// Level and sub use the shine and animation timings of 0.2 seconds. Bare has no images, and
// partial has only its plain picture, which tests a set-up that stops at a missing image. Each
// image sits 2 pixels inside its 20 × 10 button.
const char* kSkin = R"(<menu>
  <screen position="0 0" dimensions="320 240">
    <level position="10 10" dimensions="20 10"><sound path="snd/level_%state%.wav"/>
      <image position="2 2" shine_dynamic_play_time="0.2"/></level>
    <sub position="10 40" dimensions="20 10"><sound path="snd/sub_%state%.wav"/>
      <image position="2 2" shine_dynamic_play_time="0.2"/>
      <animation position="2 2" play_time="0.2"/></sub>
    <bare position="10 80" dimensions="20 10"><sound path="snd/bare_%state%.wav"/></bare>
    <partial position="10 100" dimensions="20 10"><image position="2 2"/></partial>
  </screen>
</menu>)";

// Every picture is 16 × 6 per cel; each fills one 4-pixel column band.
constexpr int kCel = 16;
// With the image placed at offset 2 2, its rows cover the button's y + 2 to y + 7.
constexpr int kHeight = 6;
constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kYellow = 0xFFFFFF00u;
constexpr std::uint32_t kGreen = 0xFF00FF00u;
// In the two-cel strips, cel 0 and cel 1 differ only in colour, so a sampled colour tells which
// cel is drawn.
constexpr std::uint32_t kBlue = 0xFF0000FFu;     // shine cel 0
constexpr std::uint32_t kDarkBlue = 0xFF000080u; // shine cel 1
constexpr std::uint32_t kCyan = 0xFF00FFFFu;     // hover cel 0
constexpr std::uint32_t kTeal = 0xFF008080u;     // hover cel 1

// Bands: 0 the light or the sub-level's picture, 1 the static shine, 2 the
// shine strip, 3 the hover strip.
constexpr int band_x(int band) { return 4 * band + 1; }

// Each test builds buttons on a screen shown from kSkin, with every image registered in memory
// before the screen is pushed.
class MapButtons : public ::testing::Test {
protected:
  // Images must be registered before the screen is created and pushed, because the buttons look
  // them up by id under "menu/screen".
  MapButtons() : world(kSkin) {
    add("menu/screen/level/light_on", {{0, 0, kCel, kRed}});
    add("menu/screen/level/shine_static", {{0, 4, 8, kGreen}});
    add("menu/screen/level/shine_dynamic", {{0, 8, 12, kBlue}, {1, 8, 12, kDarkBlue}}, 2);
    add("menu/screen/sub/image", {{0, 0, 4, kRed}});
    add("menu/screen/sub/image_record", {{0, 0, 4, kYellow}});
    add("menu/screen/sub/shine_static", {{0, 4, 8, kGreen}});
    add("menu/screen/sub/shine_dynamic", {{0, 8, 12, kBlue}, {1, 8, 12, kDarkBlue}}, 2);
    add("menu/screen/sub/animation", {{0, 12, 16, kCyan}, {1, 12, 16, kTeal}}, 2);
    add("menu/screen/partial/image", {{0, 0, 4, kRed}});
    screen = std::make_unique<guitest::KeyScreen>(world.system.get(), "menu/screen");
    world.system->push_screen(screen.get());
    world.step();
  }
  // Buttons are released first, then the screen whose control they were built on. Finally the
  // config is reset, undoing the switches set through set_switch.
  ~MapButtons() override {
    buttons.clear();
    screen.reset();
    gui_test::reset_config();
  }

  // One column range [from, to) of one cel, filled across the full height with an ARGB colour.
  struct Band {
    int cel;
    int from;
    int to;
    std::uint32_t argb;
  };
  // Builds a sheet of cels frames side by side, each 16 pixels wide. For example, shine_dynamic
  // has cels 2 and is 32 wide: cel 1's band 8..12 lands at x 24 to 27 of every row.
  void add(const std::string& id, const std::vector<Band>& bands, int cels = 1) {
    auto image = std::make_unique<Kit::MemoryImage>(&world.app());
    image->Create(kCel * cels, kHeight);
    std::uint32_t* bits = image->GetBits();
    // Everything outside a band stays zero, so an absent layer samples as black (0).
    for (int i = 0; i < kCel * cels * kHeight; ++i) bits[i] = 0;
    for (const Band& b : bands)
      for (int y = 0; y < kHeight; ++y)
        for (int x = b.from; x < b.to; ++x) bits[y * kCel * cels + b.cel * kCel + x] = b.argb;
    image->BitsChanged();
    // Splitting the sheet into cels columns and one row lets the animated strips step through
    // frames.
    image->mNumCols = cels;
    image->mNumRows = 1;
    world.register_image(id, std::move(image));
  }

  template <class B>
  B* make(const char* name, int mode) {
    buttons.push_back(
        std::make_unique<B>(screen->control(), std::string("menu/screen/") + name, mode));
    // The button was just made as B, so the downcast from the stored base holds.
    return static_cast<B*>(buttons.back().get());
  }
  // Config switches stay set until the destructor's reset_config.
  static void set_switch(const char* key, bool on) { gui_test::set_config<bool>(key, on); }

  // The colour of a band of the button's picture area in a fresh frame.
  std::uint32_t band(const vorsk::app::BasicButton* button, int b) {
    world.draw();
    const vorsk::app::Point at = button->absolute_position();
    // Samples inside band b of the image at button + 2. For the level button at (10, 10), band 1
    // is read at (17, 13), which is inside the green 4..8 band.
    return world.rgb(at.x + 2 + band_x(b), at.y + 3);
  }
  std::vector<std::string> sounds() {
    std::vector<std::string> names;
    for (const std::string& path : world.sounds->asked)
      names.push_back(path.substr(path.rfind('/') + 1));
    // Clearing the log means each call returns only the sounds asked for since the previous call.
    world.sounds->asked.clear();
    return names;
  }
  // Over the button, press, release, away.
  void pass_over(const vorsk::app::BasicButton* button) {
    const vorsk::app::Point at = button->absolute_position();
    // (5, 5) into the button is inside its 20 × 10 rectangle for every button in kSkin.
    world.move(at.x + 5, at.y + 5);
    world.press();
    world.release();
    // (300, 230) lies outside every button on the 320 × 240 screen, which ends the hover.
    world.move(300, 230);
  }

  GuiWorld world;
  std::unique_ptr<guitest::KeyScreen> screen;
  // The buttons are owned here and destroyed before the screen.
  std::vector<std::unique_ptr<vorsk::app::BasicButton>> buttons;
};

// Drops the alpha so expected colours compare with the 24-bit values world.rgb returns.
constexpr std::uint32_t rgb(std::uint32_t argb) { return argb & 0xFFFFFF; }
// Blending rounds each channel down a little.
bool same_colour(std::uint32_t expected, std::uint32_t actual) {
  return guitest::near(expected, actual);
}

// Each row sets mode, the reached, lit and selected flags, hover and the dynamic shine switch. It
// then gives the colour expected in band 0 (the light), band 1 (the static shine) and band 2 (the
// shine strip).
TEST_F(MapButtons, ALevelButtonDrawsWhatItsModeFlagsHoverAndTheShineSwitchAllow) {
  enum Strip { none, first_cel, animation };
  struct Case {
    int mode;
    bool reached, lit, selected, hover, dynamic;
    bool light, static_shine;
    Strip strip;
  };
  const Case cases[] = {
      // Single mode: the light and nothing else.
      {1, false, false, false, false, false, true, false, none},
      {1, true, false, true, true, true, true, false, none},
      // Not reached: nothing, whatever else holds.
      {0, false, true, true, true, true, false, false, none},
      {0, true, true, false, false, false, true, false, none},
      // Reached, not lit: the strip's first cel added, under the light on hover.
      {0, true, false, false, false, false, false, false, first_cel},
      {0, true, false, false, true, false, true, false, first_cel},
      {0, true, false, false, false, true, false, true, none},
      // Selected: the static shine, or the running animation with the switch.
      {0, true, false, true, false, false, true, true, none},
      {0, true, false, true, false, true, true, false, animation},
      {0, true, true, true, false, true, true, false, animation},
      {0, true, true, false, true, true, true, false, none},
  };
  // Every case builds its own button and clears it at the end, so no state carries from one row to
  // the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "mode " << c.mode << " reached " << c.reached << " lit " << c.lit
                 << " selected " << c.selected << " hover " << c.hover << " dynamic " << c.dynamic);
    set_switch("campaign_screen/@draw_level_dynamic_shine", c.dynamic);
    gui::LevelButton* button = make<gui::LevelButton>("level", c.mode);
    button->set_reached(c.reached);
    button->set_lit(c.lit);
    if (c.selected) button->select();
    // The shine runs 0.2 seconds over two cels, so each cel lasts 0.1: at 0.15 a running shine
    // shows cel 1 (dark blue), while a stopped one shows cel 0 (blue).
    button->update(0.15f); // a running shine shows its second cel
    // (15, 15) is inside the level button at (10, 10) to (30, 20).
    if (c.hover) world.move(15, 15);
    const std::uint32_t light = c.light ? rgb(kRed) : 0;
    EXPECT_PRED2(same_colour, light, band(button, 0));
    // Band 1 shows green where the static shine is drawn; otherwise it shows whatever the light
    // gives there.
    EXPECT_PRED2(same_colour, c.static_shine ? rgb(kGreen) : light, band(button, 1));
    const std::uint32_t strip = c.strip == first_cel   ? rgb(kBlue)
                                : c.strip == animation ? rgb(kDarkBlue)
                                                       : 0;
    // The strip is drawn additively over the light: for example red plus blue reads as 0xFF00FF,
    // which the OR of the two expected colours gives.
    EXPECT_PRED2(same_colour, light | strip, band(button, 2)) << "added over the light";
    // The cursor is moved away before the next row, so no hover carries over into it.
    world.move(300, 230);
    buttons.clear();
  }
}

// Each row gives the picture in band 0 (plain or record), the static shine in band 1, the
// selection shine's cel in band 2, and the hover animation's cel in band 3.
TEST_F(MapButtons, ASubLevelButtonDrawsItsPictureShinesAndHoverByModeAndFlags) {
  struct Case {
    int mode;
    bool open, selected, record, hover;
    std::uint32_t picture; // 0: none
    bool static_shine, selection, hover_drawn;
  };
  const Case cases[] = {
      {1, false, false, false, false, kRed, true, false, false},
      {1, true, true, false, false, kRed, false, true, false},
      {1, true, false, true, true, kYellow, true, false, true},
      {0, false, false, false, true, 0, false, false, false},
      {0, true, false, false, false, kRed, false, false, false},
      {0, true, true, true, true, kYellow, false, true, true},
      {0, false, true, false, false, 0, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "mode " << c.mode << " open " << c.open << " selected " << c.selected
                 << " record " << c.record << " hover " << c.hover);
    gui::SubLevelButton* button = make<gui::SubLevelButton>("sub", c.mode);
    button->set_open(c.open);
    button->set_record_holder(c.record);
    if (c.selected) button->select();
    // (15, 45) is inside the sub button at (10, 40) to (30, 50).
    if (c.hover) world.move(15, 45);
    // After 0.15 seconds, running strips have reached cel 1, so dark blue and teal mark animations
    // that are playing.
    button->update(0.15f); // running animations show their second cel
    EXPECT_PRED2(same_colour, rgb(c.picture), band(button, 0));
    EXPECT_PRED2(same_colour, c.static_shine ? rgb(kGreen) : 0u, band(button, 1));
    EXPECT_PRED2(same_colour, c.selection ? rgb(kDarkBlue) : 0u, band(button, 2));
    EXPECT_PRED2(same_colour, c.hover_drawn ? rgb(kTeal) : 0u, band(button, 3));
    world.move(300, 230);
    buttons.clear();
  }
}

TEST_F(MapButtons, ALevelButtonSoundsOnlyWhenReachedAndNotLitButAlwaysClicks) {
  struct Case {
    bool lit, reached, selected;
    std::vector<std::string> sounds;
  };
  // The order the four steps of pass_over produce: enter, press, release, leave.
  const std::vector<std::string> all = {"level_activated", "level_selected", "level_deselected",
                                        "level_deactivated"};
  const Case cases[] = {
      {true, true, false, {}},
      {false, false, false, {}},
      {true, false, true, {}},
      {false, true, false, all},
      // Selected: no hover sound.
      {false, true, true, {all[1], all[2], all[3]}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "lit " << c.lit << " reached " << c.reached << " selected " << c.selected);
    gui::LevelButton* button = make<gui::LevelButton>("level", 0);
    int clicks = 0;
    button->set_on_click([&] { ++clicks; });
    button->set_lit(c.lit);
    button->set_reached(c.reached);
    if (c.selected) button->select();
    // Discards sounds from setting the flags, so only the pass is compared.
    sounds();
    pass_over(button);
    EXPECT_EQ(c.sounds, sounds());
    // The click callback fires once per pass in every case, whatever sounds play.
    EXPECT_EQ(1, clicks);
    buttons.clear();
  }
}

TEST_F(MapButtons, ASubLevelButtonSoundsAndTakesTheCursorOnlyInSingleMode) {
  struct Case {
    int mode;
    bool open;
    std::vector<std::string> sounds;
    // The cursor type read while hovering; 0 is the default.
    int cursor_over; // 1: the hand
  };
  const Case cases[] = {
      {0, true, {}, 0},
      {0, false, {}, 0},
      {1, true, {"sub_activated", "sub_selected", "sub_deselected", "sub_deactivated"}, 1},
      // Closed: hovering is silent, pressing is not.
      {1, false, {"sub_selected", "sub_deselected"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " open " << c.open);
    gui::SubLevelButton* button = make<gui::SubLevelButton>("sub", c.mode);
    int clicks = 0;
    button->set_on_click([&] { ++clicks; });
    button->set_open(c.open);
    sounds();
    world.move(15, 45);
    EXPECT_EQ(c.cursor_over, world.app().GetCursorType());
    world.move(300, 230);
    // Drops the hover check's sounds so the pass starts from an empty log.
    sounds();
    pass_over(button);
    EXPECT_EQ(c.sounds, sounds());
    EXPECT_EQ(1, clicks);
    buttons.clear();
  }
}

TEST_F(MapButtons, TheHoverAnimationFinishesItsPassAfterTheCursorLeaves) {
  gui::SubLevelButton* button = make<gui::SubLevelButton>("sub", 0);
  button->set_open(true);
  // Held by reference into the button, so it reflects the button's state after each step.
  const vorsk::app::AnimationSpot& hover = button->hover_animation();
  world.move(15, 45);
  ASSERT_TRUE(hover.is_playing());
  // The pass lasts 0.2 seconds, so 0.25 is past one pass and the animation is still playing only
  // because the cursor is over the button.
  button->update(0.25f); // past one pass: it loops while hovered
  EXPECT_TRUE(hover.is_playing());
  button->update(0.05f);
  world.move(300, 230);
  EXPECT_TRUE(hover.is_playing()) << "leaving does not cut the pass";
  button->update(0.1f);
  EXPECT_TRUE(hover.is_playing());
  EXPECT_PRED2(same_colour, rgb(kTeal), band(button, 3));
  button->update(0.1f); // the pass ends
  EXPECT_FALSE(hover.is_playing());
  // Once the pass has ended, band 3 is blank again.
  EXPECT_PRED2(same_colour, 0u, band(button, 3));

  // Back over it while the pass runs: it keeps running and loops again.
  world.move(15, 45);
  // These moves leave and re-enter before the pass ends, and the pass must carry on into another
  // loop.
  button->update(0.1f);
  world.move(300, 230);
  world.move(15, 45);
  button->update(0.3f);
  EXPECT_TRUE(hover.is_playing());
  // Closing the sub-level stops it at once.
  button->set_open(false);
  EXPECT_FALSE(hover.is_playing());
}

TEST_F(MapButtons, ASelectedLevelRestartsItsShineAndADeselectedOneStopsIt) {
  set_switch("campaign_screen/@draw_level_dynamic_shine", true);
  gui::LevelButton* button = make<gui::LevelButton>("level", 0);
  button->set_reached(true);
  button->select();
  EXPECT_TRUE(button->shine_animation().is_playing());
  // 0.35 seconds is beyond the 0.2-second shine, so it is still playing only because it loops.
  button->update(0.35f); // loops past its duration
  EXPECT_TRUE(button->shine_animation().is_playing());
  button->deselect();
  EXPECT_FALSE(button->shine_animation().is_playing());
  button->select();
  // Selecting again starts from cel 0 rather than where the shine stopped.
  EXPECT_EQ(0, button->shine_animation().current_frame()) << "rewound";
}

TEST_F(MapButtons, AButtonWithMissingImagesKeepsItsFlagsAndModeAndDrawsWhatItHas) {
  // "bare" has no images at all, so set-up stops at the first one.
  gui::LevelButton* level = make<gui::LevelButton>("bare", 1);
  EXPECT_EQ(1, level->game_mode());
  EXPECT_TRUE(level->is_lit());
  EXPECT_FALSE(level->is_reached());
  EXPECT_FALSE(level->is_selected());
  EXPECT_PRED2(same_colour, 0u, band(level, 0));
  buttons.clear();

  // The mode is known although the set-up stopped at the first image.
  gui::SubLevelButton* sub = make<gui::SubLevelButton>("bare", 1);
  EXPECT_EQ(1, sub->game_mode());
  sub->set_open(true);
  sub->select();
  sounds();
  world.move(15, 85);
  // Only the hover sound, because select() is called before the move and press and release are not
  // performed here.
  EXPECT_EQ(std::vector<std::string>{"bare_activated"}, sounds());
  EXPECT_PRED2(same_colour, 0u, band(sub, 0));
  world.move(300, 230);
  buttons.clear();

  // Stopped at the record picture: the normal one is there, nothing after it.
  gui::SubLevelButton* partial = make<gui::SubLevelButton>("partial", 1);
  // The plain picture loaded before the missing record picture stopped set-up, so the static shine
  // after it is absent.
  EXPECT_PRED2(same_colour, rgb(kRed), band(partial, 0));
  EXPECT_PRED2(same_colour, 0u, band(partial, 1));
  partial->set_record_holder(true);
  // As record holder it asks for the record picture, which is missing, so nothing is drawn.
  EXPECT_PRED2(same_colour, 0u, band(partial, 0));
}

TEST_F(MapButtons, TheDebugSwitchOutlinesEachButton) {
  for (bool on : {false, true}) {
    set_switch("debug/@draw_control_rect", on);
    gui::LevelButton* level = make<gui::LevelButton>("level", 0);
    gui::SubLevelButton* sub = make<gui::SubLevelButton>("sub", 0);
    // With nothing drawn inside the level button, only the outline can light pixels there.
    level->set_reached(false);
    world.draw();
    const std::uint32_t white = on ? 0xFFFFFFu : 0u;
    // The corners of the 20 × 10 rectangles.
    EXPECT_EQ(white, world.rgb(10, 10)) << on;
    EXPECT_EQ(white, world.rgb(29, 19)) << on;
    EXPECT_EQ(white, world.rgb(10, 49)) << on;
    // (20, 15) is inside the level button's image, which draws nothing for an unreached level.
    EXPECT_EQ(0u, world.rgb(20, 15)) << "inside stays clear";
    (void)sub;
    buttons.clear();
  }
}

} // namespace
