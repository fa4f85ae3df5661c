/*
 * Tests the in-game interface on the level-tree fixture's skin. Text figures resize their spots to
 * their digits, and the progress bar's width follows a clamped percent. Bonus-word letters light
 * one by one or as a whole set, drawing uses the lit and unlit colours, and the menu button calls
 * its callback only once one is set.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Core/GameStage.h"
#include "LevelTreeFixture.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "gui/Interface.h"
#include "vorsk/app/Events.h"
#include "vorsk/app/Input.h"

namespace {

using namespace gui_test;
using Part = gui::Interface::Part;

class InterfaceTest : public LevelTreeFixture {};

// Digits of the fixture font are 4 pixels wide; a spot's extent adds 20.
int extent_of(const std::string& digits) { return 4 * static_cast<int>(digits.size()) + 20; }

// Each case sets one figure through a member-function pointer and checks width 4 * digits + 20:
// for example, 1234567 gives 4 * 7 + 20 = 48. The height is 6 for all three figures.
TEST_F(InterfaceTest, FiguresResizeTheirSpotsToTheirText) {
  gui::Interface& h = hud();
  struct Case {
    Part part;
    void (gui::Interface::*set)(int);
    int value;
  };
  const Case cases[] = {{Part::score, &gui::Interface::set_score, 1234567},
                        {Part::lives, &gui::Interface::set_lives, 3},
                        {Part::coins, &gui::Interface::set_coins, 42}};
  for (const Case& c : cases) {
    (h.*c.set)(c.value);
    EXPECT_EQ(h.part_size(c.part).width, extent_of(std::to_string(c.value))) << c.value;
    EXPECT_EQ(h.part_size(c.part).height, 6);
  }
  // Positions come straight from the skin's score and coins entries.
  EXPECT_EQ(h.part_position(Part::score).x, 200);
  EXPECT_EQ(h.part_position(Part::coins).x, 600);
}

TEST_F(InterfaceTest, TheStageTextNamesTheStage) {
  // The text is "1%stage%0": with stage 2-3 it reads "12-30", whose '-' the
  // digit font draws with no width.
  hud().set_stage(core::GameStage(2, 3));
  EXPECT_EQ(hud().part_size(Part::stage).width, extent_of("1230"));
}

// Width is 12 * percent / 100 rounded down, with percent clamped to 0..100: 50 gives 6, 99 gives
// 11.88 and so 11, -20 gives 0, and 250 gives 12.
TEST_F(InterfaceTest, ProgressRevealsTheBarFromItsLeft) {
  gui::Interface& h = hud();
  EXPECT_EQ(h.part_size(Part::progress).width, 0) << "nothing before a progress is set";
  struct Case {
    int percent, width;
  };
  // The bar's image is 12 x 12.
  for (const Case c : {Case{0, 0}, Case{50, 6}, Case{99, 11}, Case{100, 12}, Case{-20, 0},
                       Case{250, 12}}) {
    h.set_progress(c.percent);
    EXPECT_EQ(h.part_size(Part::progress).width, c.width) << c.percent;
    EXPECT_EQ(h.part_size(Part::progress).height, 12) << c.percent;
  }
}

TEST_F(InterfaceTest, TheWordsLettersLightOneByOne) {
  gui::Interface& h = hud();
  h.set_bonus_word("AB");
  h.activate_letter(1);
  // A new word drops the letter lit under the old one.
  h.set_bonus_word("WXYZ");
  EXPECT_EQ(h.bonus_word(), "WXYZ");
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(h.is_letter_lit(i)) << i;
  // Lighting a letter twice changes nothing. Indexes 4 and -1 lie outside "WXYZ" and are ignored,
  // so only letter 2 ends up lit.
  h.activate_letter(2);
  h.activate_letter(2);
  h.activate_letter(4);
  h.activate_letter(-1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(h.is_letter_lit(i), i == 2) << i;
  h.clear_letters();
  EXPECT_FALSE(h.is_letter_lit(2));
}

// A restored game hands over its letters as a whole: flags short of the
// word leave the rest unlit, flags past it are ignored.
TEST_F(InterfaceTest, LitLettersSetAsAWholeReplaceTheOldOnes) {
  gui::Interface& h = hud();
  h.set_bonus_word("WXYZ");
  const struct {
    std::vector<bool> flags;
    std::vector<bool> shown;
  } cases[] = {
      {{false, true, false, true}, {false, true, false, true}},
      {{true}, {true, false, false, false}},
      {{}, {false, false, false, false}},
      {{false, false, false, false, true, true}, {false, false, false, false}},
  };
  for (const auto& c : cases) {
    // Letters 0 and 2 are lit before each case, to show that set_lit_letters replaces them rather
    // than adding to them.
    h.activate_letter(0);
    h.activate_letter(2);
    h.set_lit_letters(c.flags);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(h.is_letter_lit(i), c.shown[i]) << c.flags.size() << " flags, letter " << i;
    EXPECT_FALSE(h.is_letter_lit(4));
  }
}

TEST_F(InterfaceTest, LitAndUnlitLettersTakeTheirColours) {
  gui::Interface& h = hud();
  h.set_bonus_word("123");
  h.activate_letter(1);
  // Draws the whole interface into an 800 x 600 memory frame. Row 577 is sampled, three rows above
  // the word's baseline at 580.
  Kit::MemoryImage frame(&app);
  frame.Create(800, 600);
  Kit::Graphics g(&frame);
  h.draw(&g);
  const std::uint32_t* bits = frame.GetBits();
  // Each glyph is a block of 3 columns above the baseline at y 580.
  // Colourised glyphs may round a channel by two.
  const auto near = [&](int x, std::uint32_t want) {
    const std::uint32_t got = bits[577 * 800 + x];
    for (int shift : {0, 8, 16})
      if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > 2) return false;
    return true;
  };
  // The word starts at x 300 and each glyph advances 4 pixels, so x 301, 305 and 309 fall inside
  // letters 0, 1 and 2. Only letter 1 is lit yellow; x 313 staying black shows there is no fourth
  // glyph.
  EXPECT_TRUE(near(300 + 1, 0x505050u));
  EXPECT_TRUE(near(304 + 1, 0xFFFF00u));
  EXPECT_TRUE(near(308 + 1, 0x505050u));
  EXPECT_TRUE(near(312 + 1, 0u)) << "three letters only";
}

TEST_F(InterfaceTest, TheMenuButtonDoesNothingBeforeACallback) {
  vorsk::app::Control* button = hud().menu_button();
  ASSERT_NE(button, nullptr);
  vorsk::app::Input input;
  input.set_cursor(710, 565);
  vorsk::app::SelectPressEvent press(&input);
  vorsk::app::SelectReleaseEvent release(&input);
  // The cursor at 710, 565 lies inside the menu button placed at 700, 560 with the skin's 40 x 20
  // hud size, so the press is taken even with no callback set.
  EXPECT_TRUE(button->process(press));
  button->process(release);
  int calls = 0;
  hud().set_menu_callback([&] { ++calls; });
  button->process(press);
  button->process(release);
  EXPECT_EQ(calls, 1);
}

} // namespace
