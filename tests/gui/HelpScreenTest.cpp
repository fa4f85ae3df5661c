// The help page on the real game: its looping spots, its emitters' spots
// placed from the generator's draws, and the show-help flag.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Core/CampaignPlayer.h"
#include "MenuFixture.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "gui/CampaignScreen.h"
#include "gui/GameScreen.h"
#include "gui/HelpScreen.h"
#include "gui/MovableAnimationSpot.h"
#include "gui/ScreenSystem.h"
#include "gui/SessionControllerBase.h"
#include "platform/crt.h"
#include "platform/messages.h"
#include "vorsk/app/gui/AnimationSpot.h"
#include "vorsk/app/gui/BasicButton.h"

namespace {

using namespace gui_test;
namespace gui = vorsk::zv::gui;
namespace win = platform::window;

// The data's one emitter.
const std::string emitter = "menu/help/movable_effect0";
// Emitter position and upward speed as the generated help data gives them; the spot positions
// below are checked against these values.
constexpr float emitter_x = 400, emitter_y = 430, speed_y = -36;
// Spots the emitter keeps alive at once. Every emitter test expects exactly this many.
constexpr int quantity = 12;

class Help : public MenuFixture {
protected:
  using MenuFixture::MenuFixture;
  // Has the controller build the help screen, pushes it as modal and runs one fixture step, so the
  // screen has been updated once before the caller reads its spots.
  gui::HelpScreen* open() {
    gui::HelpScreen* s = controller->show_help_screen();
    system->push_modal_screen(s);
    step();
    return s;
  }
  // Frame time scaled by 0.001, so that speed_y * dt() is the distance a spot moves in one update;
  // the position checks rely on this.
  float dt() const { return static_cast<float>(system->frame_time() * 0.001); }
  // Where a spot made at the centre stands after its first update.
  struct Spot {
    float x, y;
  };
  // Reads the float position through out-parameters. The tests compare it with the emitter point
  // less half the spot's size, so it is the spot's top-left corner.
  static Spot top_left(const gui::MovableAnimationSpot& s) {
    Spot p{};
    s.float_position(p.x, p.y);
    return p;
  }
};

// Replays the generator: after seeding, the draws are recorded, then the generator is seeded again
// so the screen's first update takes the same sequence, three draws per spot.
TEST_F(Help, NewSpotsStandWhereTheSameDrawsPutThem) {
  step();
  // Created directly rather than pushed, so no screen-system step runs between the reseed and the
  // update.
  std::unique_ptr<gui::HelpScreen> s(gui::HelpScreen::create(system));
  const unsigned seed = 1234;
  platform::crt::srand(seed);
  std::vector<int> draws;
  // 3 * 12 = 36 draws are recorded, three for each spot.
  for (int i = 0; i < 3 * quantity; ++i) draws.push_back(platform::crt::rand());
  // Seeding again rewinds the sequence. Without it, the screen would take the draws that follow
  // the recorded ones.
  platform::crt::srand(seed);
  s->update();
  const auto& spots = s->emitters().at(emitter);
  ASSERT_EQ(int(spots.size()), quantity);
  // Equals the skin's random_dispersion of 40; each offset stays between -d and +d of the emitter.
  const float d = 40;
  for (int i = 0; i < quantity; ++i) {
    // y is drawn before x, then the duration.
    const float oy = -d + float(draws[3 * i]) * (2 * d) * 3.0518509e-05f;
    const float ox = -d + float(draws[3 * i + 1]) * (2 * d) * 3.0518509e-05f;
    // A 1.2 s base moved by the third draw less 0.5; the 1.7 s bound in the later test is this
    // base plus 0.5.
    const float duration = 1.2f + (float(draws[3 * i + 2]) * 3.0518509e-05f - 0.5f);
    const gui::MovableAnimationSpot& spot = *spots[i];
    const auto half = spot.half_size();
    const Spot at = top_left(spot);
    EXPECT_NEAR(at.x, emitter_x + ox - half.x, 1e-3) << i;
    // y also carries one update's motion at speed_y, because the spot has already moved once. x
    // carries none, as the test takes spots to move only vertically.
    EXPECT_NEAR(at.y, emitter_y + oy - half.y + speed_y * dt(), 1e-3) << i;
    // Duration is compared in milliseconds, within 1 ms to absorb float rounding of seconds times
    // 1000.
    EXPECT_NEAR(spot.duration_ms(), duration * 1000, 1) << i;
    EXPECT_FLOAT_EQ(spot.velocity().y, speed_y) << i;
    EXPECT_TRUE(spot.is_playing()) << i;
  }
}

// Each step it asserts that the count stays at quantity and that spots seen ended on the previous
// step are gone. At the end it asserts that some spot ended and that the first spot was replaced.
TEST_F(Help, AnEmitterKeepsItsQuantityAndReplacesEndedSpots) {
  gui::HelpScreen* s = open();
  const auto& spots = s->emitters().at(emitter);
  ASSERT_EQ(int(spots.size()), quantity);
  // Held, so that no later spot can be made at its address and pass for it.
  const std::shared_ptr<gui::MovableAnimationSpot> first = spots.front();
  bool replaced = false;
  std::vector<std::shared_ptr<gui::MovableAnimationSpot>> ended;
  // Lives are at most 1.7 s.
  for (int i = 0; i < 80; ++i) {
    step();
    ASSERT_EQ(int(spots.size()), quantity) << i;
    // A spot that ended its play is gone the step after.
    for (const auto& e : ended)
      EXPECT_EQ(std::find(spots.begin(), spots.end(), e), spots.end()) << i;
    // Refilled each step, so only the previous step's ended spots are checked for absence.
    ended.clear();
    for (const auto& p : spots)
      if (!p->is_playing()) ended.push_back(p);
    // Needed for the final check, so the test fails if no spot ever ended during the loop.
    if (!ended.empty()) replaced = true;
  }
  EXPECT_TRUE(replaced);
  EXPECT_EQ(std::find(spots.begin(), spots.end(), first), spots.end());
}

// Checks the two static effects' positions and durations from the data, that they keep playing
// long after starting, and that a fresh screen starts the second half a second into its animation.
TEST_F(Help, StaticEffectsLoopFromTheirStartTime) {
  gui::HelpScreen* s = open();
  const auto& statics = s->static_effects();
  ASSERT_EQ(statics.size(), 2u);
  EXPECT_EQ(statics[0]->position().x, 100);
  EXPECT_EQ(statics[0]->position().y, 376);
  EXPECT_EQ(statics[1]->position().x, 636);
  EXPECT_EQ(statics[0]->duration_ms(), 1600);
  EXPECT_EQ(statics[1]->duration_ms(), 2000);
  for (int i = 0; i < 200; ++i) step();
  // Still playing after 200 steps means the effects loop rather than stop at their end.
  for (const auto& spot : statics) EXPECT_TRUE(spot->is_playing()) << "looping";
  // The second started half a second in.
  std::unique_ptr<gui::HelpScreen> fresh(gui::HelpScreen::create(system));
  EXPECT_EQ(fresh->static_effects()[0]->current_frame(), 0);
  // Integer division: a frame time of 40 ms would give 500 / 40 = 12 as the expected frame.
  EXPECT_EQ(fresh->static_effects()[1]->current_frame(),
            500 / fresh->static_effects()[1]->frame_time_ms());
}

// The box starts checked exactly when the flag is clear. OK stores the box's opposite into the
// flag. Escape closes without touching the flag, even after a toggle.
TEST_F(Help, OkSetsTheShowHelpFlagFromTheBoxAndEscapeLeavesIt) {
  struct Case {
    const char* name;
    bool flag;
    bool toggle;
    bool escape;
    bool after;
  };
  const Case cases[] = {
      {"shown, OK", true, false, false, true},
      {"shown, box checked, OK", true, true, false, false},
      {"not shown, OK", false, false, false, false},
      {"not shown, box unchecked, OK", false, true, false, true},
      {"shown, box checked, Escape", true, true, true, true},
      {"not shown, box unchecked, Escape", false, true, true, false},
  };
  step();
  for (const Case& c : cases) {
    player().set_show_help(c.flag);
    gui::HelpScreen* s = open();
    int closes = 0;
    // Counts closes; each case, by OK or Escape, must close exactly once.
    s->set_close_callback([&] { ++closes; });
    EXPECT_EQ(s->show_again_box().is_checked(), !c.flag) << c.name;
    if (c.toggle) click(s->show_again_box());
    if (c.escape)
      key(win::vk_escape);
    else
      click(s->ok_button());
    EXPECT_EQ(closes, 1) << c.name;
    EXPECT_EQ(player().show_help(), c.after) << c.name;
    // Popping and stepping removes the help screen before the next case opens a new one.
    system->pop_screen();
    step();
  }
}

// With the flag set, a campaign start puts the help above the map before the game. Closing it
// leads on to the game, and the flag follows the same box rules as the previous test. With the
// flag clear, the game comes directly.
TEST_F(Help, ACampaignStartShowsTheHelpFirstOnlyWhileTheFlagIsSet) {
  step();
  gui::CampaignScreen* map = controller->show_campaign_screen(false, false);
  system->push_screen(map);
  step();
  // What stands above the map after a start.
  const auto above_map = [&] {
    std::string kinds;
    bool seen = false;
    for (vorsk::screens::Screen* s : system->stack()) {
      if (seen && s != nullptr) {
        if (dynamic_cast<gui::HelpScreen*>(s)) kinds += "help ";
        if (dynamic_cast<gui::GameScreen*>(s)) kinds += "game ";
      }
      // Updated after the checks, so the map itself is never listed.
      seen = seen || s == map;
    }
    return kinds;
  };
  // Pops and steps until the map is on top again, so the next case starts from the map. It stops
  // early if the stack empties.
  const auto back_to_map = [&] {
    while (top_screen() != map && !system->empty()) {
      system->pop_screen();
      step();
    }
  };
  struct Case {
    const char* name;
    bool flag;
    bool check_box;
    bool escape;
    bool flag_after;
  };
  const Case cases[] = {
      {"help, box checked, OK", true, true, false, false},
      {"flag clear", false, false, false, false},
      {"help, OK", true, false, false, true},
      {"help, box checked, Escape", true, true, true, true},
  };
  for (const Case& c : cases) {
    player().set_show_help(c.flag);
    ASSERT_EQ(top_screen(), map) << c.name;
    click(map->start_button());
    step();
    if (c.flag) {
      EXPECT_EQ(above_map(), "help ") << c.name << ": the help comes first";
      gui::HelpScreen* help = top<gui::HelpScreen>();
      ASSERT_NE(help, nullptr) << c.name;
      if (c.check_box) click(help->show_again_box());
      if (c.escape)
        key(win::vk_escape);
      else
        click(help->ok_button());
      // The step after closing lets the game follow. above_map must then show only the game, with
      // the help gone.
      step();
    }
    EXPECT_EQ(above_map(), "game ") << c.name;
    EXPECT_EQ(player().show_help(), c.flag_after) << c.name;
    back_to_map();
  }
}

// Sets the skin's dispersion from 40 to 0 for the fixture below. The edit is made once.
std::string no_dispersion(std::string skin) {
  return edit_once(skin, "random_dispersion=\"40\"", "random_dispersion=\"0\"");
}

class HelpWithoutDispersion : public Help {
protected:
  HelpWithoutDispersion() : Help(no_dispersion) {}
};

// With zero dispersion every offset is zero, so x equals the emitter less half the size exactly. y
// still moves by one update.
TEST_F(HelpWithoutDispersion, EverySpotStartsOnTheEmitter) {
  gui::HelpScreen* s = open();
  const auto& spots = s->emitters().at(emitter);
  ASSERT_EQ(int(spots.size()), quantity);
  for (const auto& spot : spots) {
    const Spot at = top_left(*spot);
    EXPECT_FLOAT_EQ(at.x, emitter_x - spot->half_size().x);
    EXPECT_NEAR(at.y, emitter_y - spot->half_size().y + speed_y * dt(), 1e-3);
  }
}

// Removes both effect-count attributes, so the data declares no static or movable effects.
std::string no_effect_counts(std::string skin) {
  skin = edit_once(skin, " static_effects_size=\"2\"", "");
  return edit_once(skin, " movable_effects_size=\"1\"", "");
}

class HelpWithoutEffects : public Help {
protected:
  HelpWithoutEffects() : Help(no_effect_counts) {}
};

// The screen must run five steps and draw an 800 x 600 frame with no effects at all. The draw has
// no expectation; the test passes if it completes.
TEST_F(HelpWithoutEffects, ThePageStaysStill) {
  gui::HelpScreen* s = open();
  step(5);
  EXPECT_TRUE(s->static_effects().empty());
  EXPECT_TRUE(s->emitters().empty());
  Kit::MemoryImage frame(app.get());
  frame.Create(800, 600);
  Kit::Graphics g(&frame);
  s->draw(&g);
}

} // namespace
