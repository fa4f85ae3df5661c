// The trophy room on the real game: the controls in their order, the counts
// shown, the place medals, the count drawn right-aligned and the tooltips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Core/CampaignPlayer.h"
#include "Core/GameStage.h"
#include "Core/LevelResult.h"
#include "Core/ResultsManager.h"
#include "Core/Session.h"
#include "MenuFixture.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "gui/ScreenSystem.h"
#include "gui/SessionControllerBase.h"
#include "gui/TrophyRoomMedalControl.h"
#include "gui/TrophyScreen.h"
#include "logic/Medals.h"
#include "platform/messages.h"
#include "vorsk/app/ConfigStore.h"
#include "vorsk/app/gui/AnimationSpot.h"
#include "vorsk/app/gui/BasicButton.h"
#include "vorsk/app/gui/Skin.h"
#include "vorsk/app/gui/Tooltip.h"

namespace {

using namespace gui_test;
namespace gui = vorsk::zv::gui;
namespace core = vorsk::zv::core;
namespace logic = vorsk::zv::logic;
using vorsk::app::Skin;

// Adds one score result under the given name, with a default game stage; the place-medal tests
// build their best-results tables from these.
void add_result(core::Session& session, const std::string& name, int score) {
  session.add_game_result(core::ResultEntry(
      name, boost::shared_ptr<core::LevelResultI>(new core::ScoreLevelResult(score, core::GameStage()))));
}

// Builds the skin section a medal control lays itself out from; kind 5, grade 2 gives
// "menu/trophy-room/medals/" plus medal_name(5) plus "/level2".
std::string section_of(logic::MedalGrade m) {
  return "menu/trophy-room/medals/" + std::string(logic::medal_name(m.kind)) + "/level" +
         std::to_string(m.grade);
}

class Trophies : public MenuFixture {
protected:
  // Turns the show-all switch off after every test, because the config store is one shared
  // instance and a test that turns it on would otherwise change the counts in the tests after it.
  ~Trophies() override { show_all(false); }
  // The screen is pushed and stepped once before it is returned, so the tests read controls that
  // exist and are laid out.
  gui::TrophyScreen* open() {
    gui::TrophyScreen* s = controller->show_trophy_screen();
    system->push_screen(s);
    step();
    return s;
  }
  // The refresh is needed for the next opened screen to see the new value.
  static void show_all(bool on) {
    vorsk::app::ConfigStore::instance().set_bool("debug/@show_all_medals", on);
    vorsk::app::ConfigStore::instance().refresh_values();
  }
  // The control drawn alone on black.
  std::unique_ptr<Kit::MemoryImage> draw(gui::TrophyRoomMedalControl& c) {
    // The image is cleared before drawing, so any pixel that differs from a cleared reference of
    // the same size is the control's own ink.
    auto image = std::make_unique<Kit::MemoryImage>(app.get());
    image->Create(c.size().width, c.size().height);
    image->Clear();
    Kit::Graphics g(image.get());
    c.draw(&g);
    return image;
  }
};

TEST_F(Trophies, SeventyTwoControlsInCreationOrderLaidOutFromTheirSections) {
  // Medal 0/0 is earned three times and 5/2 once, so index 0 should count 3 and index 5*3+2 = 17
  // should count 1.
  for (int i = 0; i < 3; ++i) player().add_medal(0, 0);
  player().add_medal(5, 2);
  gui::TrophyScreen* s = open();
  const auto& medals = s->medals();
  ASSERT_EQ(medals.size(), 72u);
  Skin& skin = *Skin::instance();
  for (std::size_t i = 0; i < medals.size(); ++i) {
    const logic::MedalGrade m = medals[i]->medal();
    // The first 69 controls are 23 kinds times 3 grades, with index i giving kind i/3 and grade
    // i%3 (17 gives 5/2); the last three are kind 23, grades 0 to 2, the place medals.
    const logic::MedalGrade want =
        i < 69 ? logic::MedalGrade{int(i) / 3, int(i) % 3} : logic::MedalGrade{23, int(i) - 69};
    EXPECT_EQ(m.kind, want.kind) << i;
    EXPECT_EQ(m.grade, want.grade) << i;
    EXPECT_EQ(medals[i]->layout_path(), section_of(want)) << i;
    const auto at = skin.position(section_of(want));
    EXPECT_EQ(medals[i]->position().x, at.first) << i;
    EXPECT_EQ(medals[i]->position().y, at.second) << i;
    const std::uint32_t count = i == 0 ? 3 : i == 5 * 3 + 2 ? 1 : 0;
    EXPECT_EQ(medals[i]->count(), count) << i;
    // Only an earned medal shows its picture.
    EXPECT_EQ(medals[i]->spot().is_playing(), count > 0) << i;
  }
  EXPECT_EQ(medals[0]->spot().image(), skin.image("menu/game/medals/consume_red0"));
}

TEST_F(Trophies, ShowingAllMedalsCountsTwoExceptTheHigherGradesOfTheLastThreeAndLightsEveryPlace) {
  show_all(true);
  gui::TrophyScreen* s = open();
  const auto& medals = s->medals();
  ASSERT_EQ(medals.size(), 72u);
  for (const auto& c : medals) {
    const logic::MedalGrade m = c->medal();
    std::uint32_t want = 2;
    // Shown all, every count is 2, except that kinds 20 to 22 show 0 above grade 0 and kind 23
    // shows 1 in each place.
    if (m.kind >= 20 && m.kind <= 22 && m.grade != 0) want = 0;
    if (m.kind == 23) want = 1;
    EXPECT_EQ(c->count(), want) << m.kind << "/" << m.grade;
  }
}

TEST_F(Trophies, PlaceMedalsGoToTheExactName) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, int>> table;
    std::vector<std::uint32_t> places;
  };
  // Places holds the counts for places 1 to 3, and only a row whose name equals "Ann" exactly
  // counts: "ann" and "Ann " do not, so the first table gives {1, 0, 1}.
  const Case cases[] = {
      {"places 1 and 3", {{"Ann", 900}, {"ann", 800}, {"Ann", 700}}, {1, 0, 1}},
      {"a name with a space", {{"Ann ", 900}, {"Bo", 800}, {"Ann", 100}}, {0, 0, 1}},
      {"two lines only", {{"Bo", 900}, {"Ann", 800}}, {0, 1, 0}},
      {"an empty table", {}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    // The results are cleared in each case, so one table does not add to the next.
    session->clear_results();
    for (const auto& [name, score] : c.table) add_result(*session, name, score);
    gui::TrophyScreen* s = open();
    const auto& medals = s->medals();
    ASSERT_EQ(medals.size(), 72u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(medals[69 + i]->count(), c.places[i]) << c.name << " " << i;
    // The room is popped and stepped away before the next case opens a fresh one.
    system->pop_screen();
    step();
  }
}

TEST_F(Trophies, TheCountIsDrawnOnlyAboveOneRightAlignedByTheOffset) {
  gui::TrophyScreen* s = open();
  vorsk::app::Control* root = s->control();
  const logic::MedalGrade medal{3, 1};
  // Three controls for one medal, with counts 1, 2 and 12, built on the screen's root so they
  // share its skin and session.
  gui::TrophyRoomMedalControl once(root, session, medal, 1);
  gui::TrophyRoomMedalControl twice(root, session, medal, 2);
  gui::TrophyRoomMedalControl twelve(root, session, medal, 12);
  // The medal alone.
  vorsk::app::AnimationSpot alone;
  // The reference is the medal's animation drawn alone, on a cleared image of the control's size.
  alone.set_animation(Skin::instance()->image("menu/game/medals/chain1"));
  alone.restart();
  auto plain = std::make_unique<Kit::MemoryImage>(app.get());
  plain->Create(once.size().width, once.size().height);
  plain->Clear();
  {
    Kit::Graphics g(plain.get());
    alone.draw(&g);
  }
  const int w = once.size().width, h = once.size().height;
  // Copies the image's w*h 32-bit pixels, row by row.
  const auto pixels = [&](Kit::MemoryImage& image) {
    const std::uint32_t* bits = image.GetBits();
    return std::vector<std::uint32_t>(bits, bits + w * h);
  };
  const std::vector<std::uint32_t> reference = pixels(*plain);
  EXPECT_EQ(pixels(*draw(once)), reference) << "a medal earned once shows no count";

  const auto ofs = Skin::instance()->offset("menu/trophy-room/medals/num");
  Kit::Font* font = Skin::instance()->font("menu/game/medals/font");
  struct Ink {
    // The box of changed pixels; max_x stays -1 when nothing differs from the reference.
    int min_x = 1 << 30, max_x = -1, max_y = -1;
  };
  const auto ink_of = [&](gui::TrophyRoomMedalControl& c) {
    const std::vector<std::uint32_t> p = pixels(*draw(c));
    Ink ink;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (p[y * w + x] != reference[y * w + x]) {
          ink.min_x = std::min(ink.min_x, x);
          ink.max_x = std::max(ink.max_x, x);
          ink.max_y = std::max(ink.max_y, y);
        }
    return ink;
  };
  for (auto* c : {&twice, &twelve}) {
    const std::string text = std::to_string(c->count());
    // The count should end left of w - offset.x and start no further left than that minus the
    // text's width; with w 40, an offset of 4 and a text 10 wide, its ink stays within columns 26
    // to 35.
    const int left = w - font->StringWidth(text) - ofs.first;
    const Ink ink = ink_of(*c);
    ASSERT_GE(ink.max_x, 0) << text << ": drawn";
    EXPECT_GE(ink.min_x, left) << text;
    EXPECT_LT(ink.max_x, w - ofs.first) << text;
    // Digits stand on the baseline.
    EXPECT_LT(ink.max_y, h - ofs.second) << text;
    // The lowest ink may sit up to three pixels above h - offset.y.
    EXPECT_GE(ink.max_y, h - ofs.second - 3) << text;
  }
  // Both right edges are within a pixel of each other, and the wider "12" starts further left.
  EXPECT_NEAR(ink_of(twice).max_x, ink_of(twelve).max_x, 1) << "right-aligned";
  EXPECT_LT(ink_of(twelve).min_x, ink_of(twice).min_x);
}

TEST_F(Trophies, EachControlsTooltipShowsItsMedalsTextEarnedOrNot) {
  player().add_medal(0, 0);
  // Kind 0's best of 7 shows in both grades' texts, earned or not.
  player().update_medal_best(0, 7);
  // Only two results, so place 3 names nobody and its text keeps an empty name.
  add_result(*session, "Ann", 900);
  add_result(*session, "Bo", 800);
  gui::TrophyScreen* s = open();
  const auto& medals = s->medals();
  const auto text = [&](std::size_t i) {
    // A missing tooltip or one of another type gives a marker string, so the comparison fails with
    // a readable value.
    auto tip = std::dynamic_pointer_cast<vorsk::app::TextTooltip>(medals[i]->tooltip());
    return tip ? tip->text() : std::string("(no text tooltip)");
  };
  struct Case {
    std::size_t index;
    const char* text;
  };
  const Case cases[] = {
      {0, "Red buster, grade 1. Your best: 7."},
      {1, "Red buster, grade 2: consume a big red group. Your best: 7."},
      {69, "Place 1 is held by Ann."},
      {70, "Place 2 is held by Bo. Beat that score!"},
      {71, "Place 3 is held by . Beat that score!"},
  };
  for (const Case& c : cases) EXPECT_EQ(text(c.index), c.text) << c.index;
  // Every medal has its texts in the data: no tooltip shows its key.
  for (std::size_t i = 0; i < medals.size(); ++i)
    EXPECT_EQ(text(i).find("menu/trophy-room/"), std::string::npos) << i << ": " << text(i);
  // Each hover makes a fresh tooltip.
  EXPECT_NE(medals[0]->tooltip(), medals[0]->tooltip());
}

// A fresh player's Veteran medals name the play time each grade asks for,
// as the skin's norms give it, beside the time played so far.
TEST_F(Trophies, AVeteranMedalNotEarnedNamesItsGradesNormNotThePlayersTime) {
  // That is 630 seconds, shown in whole minutes as 10.
  session->add_play_time(10 * 60 + 30);
  const int kind = 16; // play_time
  ASSERT_STREQ(logic::medal_name(kind), "play_time");
  // The norms in seconds, "a;b;c".
  std::istringstream norms(
      Skin::instance()->attribute("menu/trophy-room/medals/play_time/norm", "time"));
  std::string norm;
  for (int grade = 0; grade < 3; ++grade) {
    ASSERT_TRUE(std::getline(norms, norm, ';')) << grade;
    // Each norm is in seconds and is shown in whole minutes; "1800" would give 30.
    const std::string minutes = std::to_string(std::stoi(norm) / 60);
    // The last argument false asks for the text of a medal not yet earned.
    EXPECT_EQ(gui::TrophyRoomMedalControl::tooltip_text(session, logic::MedalGrade{kind, grade}, false),
              "Veteran, grade " + std::to_string(grade + 1) + ": play " + minutes +
                  " minutes in one sitting. So far: 10 minutes.")
        << grade;
  }
}

TEST_F(Trophies, OkAndEscapePopTheRoom) {
  // One pass clicks OK and the other presses escape, each on a newly opened room.
  for (const bool escape : {false, true}) {
    gui::TrophyScreen* s = open();
    if (escape)
      key(platform::window::vk_escape);
    else
      click(s->ok_button());
    step();
    // One step after the input, the room is no longer the top screen.
    EXPECT_NE(top_screen(), s) << escape;
  }
}

} // namespace
