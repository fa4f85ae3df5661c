// The best results on the real game: the skin's default players fill an
// empty table, clearing restores them, positions step by the skin's offset.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Core/GameStage.h"
#include "Core/LevelResult.h"
#include "Core/ResultsManager.h"
#include "Core/Session.h"
#include "MenuFixture.h"
#include "PanelPicture.h"
#include "gui/BestResultsScreen.h"
#include "gui/ConfirmScreens.h"
#include "gui/ScreenSystem.h"
#include "gui/SessionControllerBase.h"
#include "platform/messages.h"
#include "vorsk/app/gui/BasicButton.h"
#include "vorsk/app/gui/BasicSpot.h"

namespace {

using namespace gui_test;
namespace gui = vorsk::zv::gui;
namespace core = vorsk::zv::core;
namespace win = platform::window;

// One visible row of the table: the name and score texts and where each is drawn.
struct Line {
  std::string name, score;
  int name_x, name_y, score_x, score_y;
};

// The screen keeps its strings as name, score, name, score...; the i + 1 bound drops an unpaired
// last string.
std::vector<Line> shown(const gui::BestResultsScreen& s) {
  std::vector<Line> lines;
  const auto& strings = s.strings();
  for (std::size_t i = 0; i + 1 < strings.size(); i += 2) {
    const auto& n = *strings[i];
    const auto& c = *strings[i + 1];
    lines.push_back({n.text(), c.text(), n.position().x, n.position().y, c.position().x,
                     c.position().y});
  }
  return lines;
}

std::vector<std::string> names(const std::vector<Line>& lines) {
  std::vector<std::string> out;
  for (const Line& l : lines) out.push_back(l.name);
  return out;
}

// Reads the session's table rather than the screen, capped at ten entries like the screen.
std::vector<std::string> table_names(core::Session& session) {
  std::vector<std::string> out;
  for (const core::ResultEntry& e : session.game_results(10)) out.push_back(e.name());
  return out;
}

// Records a plain score result under the given name, with a default game stage.
void add_result(core::Session& session, const std::string& name, int score) {
  session.add_game_result(core::ResultEntry(
      name, boost::shared_ptr<core::LevelResultI>(new core::ScoreLevelResult(score, core::GameStage()))));
}

// The skin's default players, in the order an empty table shows them.
const std::vector<std::string> defaults = {"Mira", "Tomas", "Ilse", "Brann", "Kesi"};

class BestResults : public MenuFixture {
protected:
  using MenuFixture::MenuFixture;
  // The controller builds the screen and it is pushed on top. One step then runs a frame, so the
  // strings exist before a test reads them.
  gui::BestResultsScreen* open() {
    gui::BestResultsScreen* s = controller->show_best_results_screen();
    system->push_screen(s);
    step();
    return s;
  }
};

TEST_F(BestResults, AnEmptyTableShowsTheDefaultPlayersAndTheyBecomeTheTable) {
  // The fixture must start with no saved results, or the defaults would not apply.
  ASSERT_TRUE(session->game_results(10).empty());
  gui::BestResultsScreen* s = open();
  const std::vector<Line> lines = shown(*s);
  EXPECT_EQ(names(lines), defaults);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].score, "50000");
  EXPECT_EQ(lines[4].score, "10000");
  // Opening the screen writes the defaults into the session itself, not only onto the screen.
  EXPECT_EQ(table_names(*session), defaults);
  EXPECT_TRUE(s->clear_button().is_enabled());
  // The data places the first line at (260, 118) and (480, 118), 38 apart.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].name_x, 260) << i;
    EXPECT_EQ(lines[i].name_y, 118 + 38 * int(i)) << i;
    EXPECT_EQ(lines[i].score_x, 480) << i;
    EXPECT_EQ(lines[i].score_y, 118 + 38 * int(i)) << i;
  }
}

TEST_F(BestResults, ATableWithResultsShowsThemBestFirstAndAtMostTen) {
  // Scores 100 to 1200, so P12 is best, and only P12 down to P3 fit in ten rows.
  for (int i = 1; i <= 12; ++i) add_result(*session, "P" + std::to_string(i), i * 100);
  gui::BestResultsScreen* s = open();
  const std::vector<Line> lines = shown(*s);
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines.front().name, "P12");
  EXPECT_EQ(lines.front().score, "1200");
  EXPECT_EQ(lines.back().name, "P3");
}

// A full table on the shipped art: every name and score inside the panel the
// background draws, and a rank baked in just left of each name.
TEST_F(BestResults, TenRowsLieInsideThePanelEachBesideItsRank) {
  // Scores above a million give the widest score strings the table is likely to meet.
  for (int i = 1; i <= 10; ++i) add_result(*session, "Player" + std::to_string(i), 1000000 + i);
  gui::BestResultsScreen* s = open();
  ASSERT_EQ(s->strings().size(), 20u);
  // Compares each string's box with the panel drawn by the real background image.
  const PanelPicture picture(game.file("data/gui/menu/best-results/background.png"));
  ASSERT_TRUE(picture.loaded());
  for (std::size_t i = 0; i < s->strings().size(); ++i) {
    const vorsk::app::StringSpot& spot = *s->strings()[i];
    const vorsk::app::Point at = spot.position();
    const vorsk::app::Size size = spot.size();
    std::string why;
    EXPECT_TRUE(picture.encloses(at.x, at.y, size.width, size.height, &why))
        << "row " << i / 2 + 1 << " \"" << spot.text() << "\" at " << at.x << ", " << at.y << ": " << why;
    if (i % 2 == 0) {
      // The 64 pixels left of each name must hold more than 20 bright ones, where the rank number
      // is baked into the art.
      EXPECT_GT(picture.bright_pixels(at.x - 64, at.y, 64, size.height), 20) << "no rank beside row " << i / 2 + 1;
    }
  }
}

TEST_F(BestResults, ClearWithOkRewritesTheFileAndShowsTheDefaultsAgain) {
  add_result(*session, "Ann", 99999);
  gui::BestResultsScreen* s = open();
  EXPECT_EQ(names(shown(*s)), std::vector<std::string>{"Ann"});
  // The saved file must hold Ann before clearing, so her absence afterwards proves the file was
  // rewritten.
  const std::string before = game.read("saves/results.bin");
  ASSERT_NE(before.find("Ann"), std::string::npos);
  click(s->clear_button());
  step();
  ASSERT_NE(top<gui::ConfirmRemoveResultsScreen>(), nullptr);
  // Return accepts the confirmation, which clears the table and closes the dialog.
  key(win::vk_return);
  step();
  // The confirmation is gone and the results screen is back on top.
  EXPECT_EQ(top_screen(), s);
  EXPECT_EQ(names(shown(*s)), defaults);
  EXPECT_EQ(table_names(*session), defaults);
  const std::string after = game.read("saves/results.bin");
  EXPECT_EQ(after.find("Ann"), std::string::npos);
  // The rewritten file holds the defaults that refill the emptied table.
  EXPECT_NE(after.find("Mira"), std::string::npos);
}

TEST_F(BestResults, CancelKeepsTheTable) {
  add_result(*session, "Ann", 99999);
  gui::BestResultsScreen* s = open();
  click(s->clear_button());
  step();
  ASSERT_NE(top<gui::ConfirmRemoveResultsScreen>(), nullptr);
  // Escape dismisses the confirmation without clearing anything.
  key(win::vk_escape);
  step();
  EXPECT_EQ(top_screen(), s);
  EXPECT_EQ(names(shown(*s)), std::vector<std::string>{"Ann"});
  EXPECT_EQ(table_names(*session), std::vector<std::string>{"Ann"});
}

TEST_F(BestResults, CancelAndEscapePopTheScreen) {
  // Each pass opens a fresh screen, leaves it once by the cancel button and once by Escape, and
  // checks that it is no longer on top.
  for (const bool escape : {false, true}) {
    gui::BestResultsScreen* s = open();
    if (escape)
      key(win::vk_escape);
    else
      click(s->cancel_button());
    step();
    EXPECT_NE(top_screen(), s) << escape;
  }
}

std::string slanted_offsets(std::string skin) {
  // edit_once changes only the first match, so the first offset (the names column) becomes 7 38
  // and the second (the scores column) becomes -3 40.
  skin = edit_once(skin, "offset=\"0 38\"", "offset=\"7 38\"");
  return edit_once(skin, "offset=\"0 38\"", "offset=\"-3 40\"");
}

class BestResultsSlanted : public BestResults {
protected:
  // Hands the skin edit to the inherited fixture constructor.
  BestResultsSlanted() : BestResults(slanted_offsets) {}
};

TEST_F(BestResultsSlanted, PositionsAdvanceByTheOffsetOnBothCoordinates) {
  gui::BestResultsScreen* s = open();
  const std::vector<Line> lines = shown(*s);
  ASSERT_EQ(lines.size(), 5u);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int n = int(i);
    EXPECT_EQ(lines[i].name_x, 260 + 7 * n) << i;
    EXPECT_EQ(lines[i].name_y, 118 + 38 * n) << i;
    EXPECT_EQ(lines[i].score_x, 480 - 3 * n) << i;
    // Row i sits at the first row's spot plus i times the offset, e.g. the third score row at (480
    // - 6, 118 + 80).
    EXPECT_EQ(lines[i].score_y, 118 + 40 * n) << i;
  }
}

std::string no_defaults(std::string skin) {
  // Renaming score to points on player1 to player5 leaves the skin with no usable default players.
  for (int n = 1; n <= 5; ++n)
    skin = edit_once(skin, "<player" + std::to_string(n) + " score=", "<player" + std::to_string(n) + " points=");
  return skin;
}

class BestResultsWithoutDefaults : public BestResults {
protected:
  BestResultsWithoutDefaults() : BestResults(no_defaults) {}
};

TEST_F(BestResultsWithoutDefaults, ClearIsDisabledAndNothingIsShown) {
  gui::BestResultsScreen* s = open();
  EXPECT_TRUE(s->strings().empty());
  EXPECT_FALSE(s->clear_button().is_enabled());
  // Without defaults an empty table stays empty in the session too.
  EXPECT_TRUE(session->game_results(10).empty());
  // A result later enables it again.
  add_result(*session, "Ann", 10);
  // The screen is popped and reopened so it reads the table again, now holding one result.
  system->pop_screen();
  step();
  s = open();
  EXPECT_TRUE(s->clear_button().is_enabled());
  EXPECT_EQ(names(shown(*s)), std::vector<std::string>{"Ann"});
}

} // namespace
