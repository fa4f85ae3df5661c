// The options and the best results as the play screen opens them: OK's
// changes are applied and the game resumes; the campaign's end shows the
// table.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Core/CampaignPlayer.h"
#include "Core/GameStage.h"
#include "Core/LevelResult.h"
#include "Core/ResultsManager.h"
#include "Core/Session.h"
#include "GameFlowFixture.h"
#include "gui/BestResultsScreen.h"
#include "gui/GameDialogs.h"
#include "gui/OptionsScreen.h"
#include "gui/StatsScreen.h"
#include "logic/Mission.h"
#include "vorsk/app/ConfigStore.h"
#include "vorsk/app/gui/BasicButton.h"
#include "vorsk/app/gui/BasicSpot.h"

namespace {

using namespace gui_test;
using vorsk::app::ConfigStore;

constexpr std::uint32_t escape = 27;

class MenuGameFlow : public GameFlowFixture {};

TEST_F(MenuGameFlow, OkInTheOptionsFromTheBreakAppliesTheChangesAndResumesTheGame) {
  // Starting values that differ from those chosen later, so the checks after OK can only pass if
  // the changes were applied.
  ConfigStore::instance().set_bool("screen/@custom_cursors", false);
  ConfigStore::instance().set_int("music/@volume", 50);
  start_play();
  key(escape);
  step();
  // The break and options buttons are pressed through on_button directly, not by clicks.
  top<gui::GameBreakScreen>()->on_button(gui::GameBreakScreen::options_button);
  step();
  gui::OptionsScreen* options = top<gui::OptionsScreen>();
  ASSERT_NE(options, nullptr);
  options->custom_cursors_box().set_checked(true);
  options->on_music_changed(20);
  step();
  // Guards that the changes registered as a change before OK is sent.
  ASSERT_TRUE(options->ok_button().is_enabled());
  options->on_button(gui::OptionsScreen::ok);
  step();
  // `game` is the fixture's game screen; OK takes the options off and leaves it on top.
  EXPECT_EQ(top<gui::GameScreen>(), game);
  EXPECT_TRUE(ConfigStore::instance().get_bool("screen/@custom_cursors", false));
  EXPECT_EQ(ConfigStore::instance().get_int("music/@volume", 0), 20);
  // Two more updates pass before the pause state is checked.
  step(2);
  EXPECT_FALSE(play().is_paused());
}

// A result under another name makes the table non-empty and gives a name the shown list must
// contain.
TEST_F(MenuGameFlow, TheCampaignsLastSubLevelEndsOnTheBestResultsShowingTheTable) {
  session->add_game_result(core::ResultEntry(
      "Bea", boost::shared_ptr<core::LevelResultI>(new core::ScoreLevelResult(500, core::GameStage()))));
  // The stage that the test treats as the campaign's last sub-level, so completing one mission
  // ends the campaign.
  player().set_stage(core::GameStage(1, 0));
  start_play();
  play_impl().game.mission()->complete();
  step(2);
  ASSERT_NE(top<gui::StatsScreen>(), nullptr);
  top<gui::StatsScreen>()->on_button(gui::StatsScreen::ok_button);
  step();
  gui::BestResultsScreen* results = top<gui::BestResultsScreen>();
  ASSERT_NE(results, nullptr);
  std::vector<std::string> names;
  // The strings come in pairs with the name first, so every second one from index 0 is a name:
  // [name0, x0, name1, x1, ...].
  for (std::size_t i = 0; i < results->strings().size(); i += 2)
    names.push_back(results->strings()[i]->text());
  std::vector<std::string> table;
  // The session's ten best, in its own order; the screen must list the same names in the same
  // order.
  for (const core::ResultEntry& e : session->game_results(10)) table.push_back(e.name());
  EXPECT_EQ(names, table);
  EXPECT_NE(std::find(names.begin(), names.end(), "Bea"), names.end());
  // The table has entries, so clearing is offered.
  EXPECT_TRUE(results->clear_button().is_enabled());
}

} // namespace
