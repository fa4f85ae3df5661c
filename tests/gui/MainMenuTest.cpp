// The main menu in the real game: the first start, the greeting, the play
// routing through the game mode and continue dialogs, the dialogs it opens,
// the default records and the debug start options.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Core/CampaignPlayer.h"
#include "Core/GameStage.h"
#include "MainMenuFixture.h"
#include "gui/BestResultsScreen.h"
#include "gui/CampaignScreen.h"
#include "gui/ConfirmScreens.h"
#include "gui/ContinueSavedGameScreen.h"
#include "gui/GameScreen.h"
#include "gui/OptionsScreen.h"
#include "gui/PlayerScreens.h"
#include "gui/SelectGameModeScreen.h"
#include "gui/SessionControllerBase.h"
#include "platform/messages.h"
#include "vorsk/Log.h"
#include "vorsk/app/gui/BasicButton.h"
#include "vorsk/app/gui/EditBox.h"
#include "vorsk/app/gui/Skin.h"

namespace {

using namespace gui_test;
namespace core = vorsk::zv::core;
namespace gui = vorsk::zv::gui;
namespace win = platform::window;

// Each byte of the string reaches the box as one KeyChar with no KeyDown, so a multi-byte
// character would arrive as several separate characters.
void type(vorsk::app::EditBox& edit, const std::string& text) {
  for (char c : text) edit.KeyChar(c);
}

// Backspace as the window gives it: the key, then its character.
void erase(vorsk::app::EditBox& edit) {
  while (!edit.text().empty()) {
    edit.KeyDown(win::vk_back);
    edit.KeyChar('\b');
  }
}

// No members of its own: every test starts from the fixture's game, where the default player Ann
// is logged in.
class MainMenu : public MainMenuFixture {};

TEST_F(MainMenu, AFirstStartAsksForANameAndGreetsThePlayerCentred) {
  // Players and the profile file are cleared before the menu is reached, so the menu meets a first
  // start.
  forget_players();
  reach_menu();
  // The new-player dialog comes one step after the menu shows, so the check needs this extra step.
  step();
  auto* dialog = top<gui::NewPlayerScreen>();
  ASSERT_NE(dialog, nullptr) << "right after the menu";
  EXPECT_EQ(system->modal_count(), 1);
  // On a first start the dialog offers no way out: cancel is hidden here and Escape is ignored
  // below.
  EXPECT_FALSE(dialog->cancel_button().is_visible());
  // Centred horizontally: a dialog 400 wide with an OK button 100 wide puts the button at x = (400
  // - 100) / 2 = 150.
  EXPECT_EQ(dialog->ok_button().position().x, (dialog->size().width - dialog->ok_button().size().width) / 2);
  EXPECT_FALSE(dialog->ok_button().is_enabled());

  key(win::vk_escape);
  step();
  EXPECT_EQ(top<gui::NewPlayerScreen>(), dialog) << "Escape does nothing";

  // Thirteen letters typed but twelve kept, so the box holds at most twelve characters.
  type(dialog->edit(), "ABCDEFGHIJKLM");
  EXPECT_EQ(dialog->edit().text(), "ABCDEFGHIJKL") << "a 13th character is refused";
  EXPECT_TRUE(dialog->ok_button().is_enabled());

  // A player appearing meanwhile: the box checks the names as they are now.
  set_players({"Bob"});
  struct Case {
    const char* text;
    bool ok;
  };
  // Empty is refused, "Bob" is refused as an exact duplicate of the player added above, while
  // "bob" passes (the comparison keeps case) and so does the prefix "Bo".
  for (const Case& c : {Case{"", false}, Case{"Bob", false}, Case{"bob", true}, Case{"Bo", true}}) {
    // Every row starts from an empty box, so no row's text carries into the next.
    erase(dialog->edit());
    type(dialog->edit(), c.text);
    EXPECT_EQ(dialog->ok_button().is_enabled(), c.ok) << "'" << c.text << "'";
    // Only refused names try Enter, because Enter on an accepted name would close the dialog and
    // end the loop's use of it.
    if (c.ok) continue;
    key(win::vk_return);
    step();
    EXPECT_EQ(top<gui::NewPlayerScreen>(), dialog) << "Enter does nothing for '" << c.text << "'";
  }

  erase(dialog->edit());
  type(dialog->edit(), "Ann");
  // Enter with a valid name closes the dialog, logs the player in and writes the profile file.
  key(win::vk_return);
  step();
  auto* menu = top<gui::MainMenuScreen>();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(logged_name(), "Ann");
  EXPECT_EQ(menu->welcome().text(), "Welcome, Ann!");
  const vorsk::app::Size extent = menu->welcome().text_extent();
  // The greeting label is sized to its text and centred on the 800-wide screen: an extent 200 wide
  // puts it at x = (800 - 200) / 2 = 300, while y comes from the skin.
  EXPECT_EQ(menu->welcome().size(), extent);
  EXPECT_EQ(menu->welcome().position().x, (800 - extent.width) / 2);
  EXPECT_EQ(menu->welcome().position().y,
            vorsk::app::Skin::instance()->position("menu/main/welcome").second);
  EXPECT_TRUE(game.exists("saves/profiles.dat"));
}

// One start per row: the menu checks the player when it first shows.
class MainMenuStart : public MainMenuFixture,
                      public ::testing::WithParamInterface<int> {};

TEST_P(MainMenuStart, TheLastPlayerIsLoggedInSilentlyOrTheListIsShown) {
  struct Case {
    std::vector<std::string> players;
    std::string last;
    const char* logged;
    bool list_shown;
  };
  // Rows: a stored last name that matches logs in silently; an unknown name, or one differing only
  // in case ("bob" for "Bob"), shows the list; with "ann" and "Ann" both present, the exact match
  // wins.
  const Case cases[] = {
      {{"Ann", "Bob"}, "Bob", "Bob", false},
      {{"Ann", "Bob"}, "Zed", "(nobody)", true},
      {{"Ann", "Bob"}, "bob", "(nobody)", true},
      {{"ann", "Ann"}, "Ann", "Ann", false},
  };
  // GetParam runs over 0 to 3, one row each, because Range's end is exclusive.
  const Case& c = cases[GetParam()];
  // Logging out first leaves the choice of player to the menu.
  session->logout();
  set_players(c.players);
  set_last_logged(c.last);
  gui::MainMenuScreen* menu = reach_menu();
  // As with the new-player dialog, the list appears one step after the menu.
  step();
  EXPECT_EQ(logged_name(), c.logged);
  EXPECT_EQ(top<gui::SelectPlayerScreen>() != nullptr, c.list_shown);
  if (c.list_shown) {
    EXPECT_EQ(menu->welcome().text(), "") << "nobody to greet";
    key(win::vk_escape);
    // Escape with nobody logged in closes the list; two steps let the menu notice and show it
    // again.
    step(2);
    EXPECT_NE(top<gui::SelectPlayerScreen>(), nullptr) << "nobody logged in: the list comes back";
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, MainMenuStart, ::testing::Range(0, 4));

// The middle of a main-menu button, from the skin.
vorsk::app::Point middle_of(const std::string& path) {
  // Position plus half the box: a button at (300, 200) sized (200, 50) gives (400, 225), with
  // integer halves.
  vorsk::app::Skin* skin = vorsk::app::Skin::instance();
  const auto at = skin->position(path);
  const auto size = skin->dimensions(path);
  return {at.first + size.first / 2, at.second + size.second / 2};
}

class MainMenuPlay : public MainMenuFixture {
protected:
  // Every test here expects the fixture's game to reach the menu with Ann already logged in.
  void SetUp() override {
    menu = reach_menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(logged_name(), "Ann");
  }
  void press(const char* button) {
    const vorsk::app::Point p = middle_of(std::string("menu/main/") + button);
    click_at(p.x, p.y);
  }
  // An autosave of the current mode, as far as the menu can tell.
  void make_autosave(int points, const core::GameStage& saved) {
    // The directory may not exist yet, and the file only has to be present; its content is a
    // placeholder.
    const std::string path = session->autosave_path();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << "saved";
    // Points and stage go into the slots of the current mode, so a row must set the mode before
    // calling this.
    player().autosave_points[player().mode_index()] = points;
    player().autosave_stage[player().mode_index()] = saved;
  }
  gui::MainMenuScreen* menu = nullptr;
};

TEST_F(MainMenuPlay, PlayGoesToTheMapOrOffersToContinue) {
  struct Case {
    const char* name;
    bool single_unlocked;
    core::GameStage stage;
    int carry;
    bool autosave;
    int saved_points;
    core::GameStage saved;
    // "map", "mode" or "continue <score line> / <stage line>"
    std::string shown;
  };
  // Rows: no progress and no carry goes straight to the map; stage {1, 2} with no save offers to
  // continue showing Stage 2-3, one higher per part; an autosave's stage, kept counted from 1,
  // shows as stored; an unlocked single mode asks for the mode first, even with progress.
  const Case cases[] = {
      {"a fresh player", false, {0, 0}, 0, false, 0, {}, "map"},
      {"progress without a save", false, {1, 2}, 1234, false, 0, {}, "continue Score: 1234 / Stage: 2-3"},
      {"an autosave", false, {0, 0}, 5, true, 777, {3, 2}, "continue Score: 777 / Stage: 3-2"},
      {"single mode unlocked", true, {1, 2}, 0, false, 0, {}, "mode"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    player().set_single_mode_unlocked(c.single_unlocked);
    player().mode = 0;
    player().set_stage(c.stage);
    core::CampaignCarry carry;
    carry.points = c.carry;
    player().set_campaign_carry(carry);
    // The previous row's autosave is removed so only this row's flag decides whether a save
    // exists.
    std::remove(session->autosave_path().c_str());
    if (c.autosave) make_autosave(c.saved_points, c.saved);

    press("play");
    step();
    std::string shown = "(nothing)";
    if (auto* map = top<gui::CampaignScreen>()) {
      shown = "map";
      EXPECT_FALSE(map->start_at_once());
      EXPECT_FALSE(map->run_started());
      EXPECT_EQ(system->modal_count(), 0);
    } else if (top<gui::SelectGameModeScreen>() != nullptr) {
      shown = "mode";
      EXPECT_EQ(system->modal_count(), 1);
    } else if (auto* offer = top<gui::ContinueSavedGameScreen>()) {
      shown = "continue " + offer->score_line().text() + " / " + offer->stage_line().text();
      EXPECT_EQ(system->modal_count(), 1);
    }
    EXPECT_EQ(shown, c.shown);
    // Play only shows a screen; it never changes the mode.
    EXPECT_EQ(player().mode, 0);
    // Pops whatever Play showed, so the next row presses Play on the menu again.
    system->pop_screen();
    step();
    ASSERT_NE(top<gui::MainMenuScreen>(), nullptr);
  }
}

TEST_F(MainMenuPlay, TheGameModeAnswers) {
  struct Case {
    gui::SelectGameModeScreen::ButtonId answer;
    const char* shown;
    int mode;
  };
  // With stage {1, 2} as progress, choosing the campaign leads to the continue offer rather than
  // the map, while single opens the map in mode 1 and back returns to the menu.
  const Case cases[] = {
      {gui::SelectGameModeScreen::back, "menu", 0},
      {gui::SelectGameModeScreen::single, "map", 1},
      {gui::SelectGameModeScreen::campaign, "continue", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    player().set_single_mode_unlocked(true);
    player().mode = 0;
    player().set_stage(core::GameStage(1, 2));
    press("play");
    step();
    auto* dialog = top<gui::SelectGameModeScreen>();
    ASSERT_NE(dialog, nullptr);
    dialog->on_button(c.answer);
    step();
    const char* shown = top<gui::MainMenuScreen>()             ? "menu"
                        : top<gui::CampaignScreen>()           ? "map"
                        : top<gui::ContinueSavedGameScreen>() ? "continue"
                                                               : "(other)";
    EXPECT_STREQ(shown, c.shown);
    EXPECT_EQ(player().mode, c.mode);
    EXPECT_EQ(system->contains(dialog), false) << "the dialog went in the same step";
    // Choosing single or campaign leaves a screen above the menu; it is popped one per step until
    // the menu is on top.
    while (top<gui::MainMenuScreen>() == nullptr) {
      system->pop_screen();
      step();
    }
  }
}

TEST_F(MainMenuPlay, TheContinueAnswers) {
  struct Case {
    const char* name;
    bool autosave;
    core::GameStage saved;
    gui::ContinueSavedGameScreen::ButtonId answer;
    const char* shown;
    bool start_at_once;
    bool run_started;
    core::GameStage stage;
  };
  // Loading a save of 3-2 (counted from 1) sets stage {2, 1} and starts a game at once; a save
  // with stage {0, 0} keeps the current stage but still starts; loading with no file opens a
  // started run without a game; a new game or cancel leaves the stage alone.
  const Case cases[] = {
      {"load the autosave", true, {3, 2}, gui::ContinueSavedGameScreen::load_saved_game, "map", true, true, {2, 1}},
      {"an autosave without its stage", true, {0, 0}, gui::ContinueSavedGameScreen::load_saved_game, "map", true, true, {1, 2}},
      {"load without a save", false, {}, gui::ContinueSavedGameScreen::load_saved_game, "map", false, true, {1, 2}},
      {"a new game", true, {3, 2}, gui::ContinueSavedGameScreen::start_new_game, "map", false, false, {1, 2}},
      {"cancel", true, {3, 2}, gui::ContinueSavedGameScreen::cancel, "menu", false, false, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    player().mode = 0;
    player().set_stage(core::GameStage(1, 2));
    std::remove(session->autosave_path().c_str());
    if (c.autosave) make_autosave(100, c.saved);
    press("play");
    step();
    auto* offer = top<gui::ContinueSavedGameScreen>();
    ASSERT_NE(offer, nullptr);
    offer->on_button(c.answer);
    step();
    if (auto* map = top<gui::CampaignScreen>()) {
      EXPECT_STREQ("map", c.shown);
      // Started at once: the map asked for the game as it became the top.
      bool game_asked = false;
      // The game screen is only queued when the map becomes the top, so the pending commands are
      // searched for it.
      for (const vorsk::screens::ScreenCommand& command : system->commands())
        game_asked = game_asked || dynamic_cast<gui::GameScreen*>(command.screen) != nullptr;
      EXPECT_EQ(game_asked, c.start_at_once);
      EXPECT_EQ(map->run_started(), c.run_started);
    } else {
      EXPECT_NE(top<gui::MainMenuScreen>(), nullptr);
      EXPECT_STREQ("menu", c.shown);
    }
    EXPECT_EQ(player().stage(), c.stage) << player().stage().to_text();
    EXPECT_FALSE(system->contains(offer));
    // Leaves before a game screen the map may have asked for comes up.
    system->pop_screen();
    step();
    // Pops until the menu returns, stopping on an empty stack so the loop cannot spin forever.
    while (top<gui::MainMenuScreen>() == nullptr && !system->empty()) {
      system->pop_screen();
      step();
    }
  }
}

// Flushes the default sink, then reads its whole file, so a search sees everything logged so far
// in this process, not just the current row.
std::string log_text() {
  vorsk::LogStream* log = vorsk::default_log_sink();
  log->flush();
  std::ifstream in(log->file_buf()->opened_path(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A save made with a larger catalogue: "Load" takes the last sub-level there
// is (of the last level, or of the saved level) and says so in the log.
TEST_F(MainMenuPlay, ASavedStageBeyondTheCatalogueIsTakenAsTheLastThereIs) {
  ASSERT_GE(session->levels().size(), 2u);
  const auto [last, last_of_last, last_of_first] = catalogue_end();
  struct Case {
    core::GameStage saved; // counted from 1
    core::GameStage stage;
    bool warned;
  };
  // Rows: a saved level four past the end falls to the last level's last sub-level; level 1 (the
  // first) with sub-level 40 falls to that level's last; the exact last stage counted from 1 loads
  // without a warning.
  const Case cases[] = {
      {{last + 4, 2}, {last, last_of_last}, true},
      {{1, 40}, {0, last_of_first}, true},
      {{last + 1, last_of_last + 1}, {last, last_of_last}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved.to_text());
    player().mode = 0;
    player().set_stage(core::GameStage(0, 0));
    make_autosave(100, c.saved);
    press("play");
    step();
    auto* offer = top<gui::ContinueSavedGameScreen>();
    ASSERT_NE(offer, nullptr);
    offer->on_button(gui::ContinueSavedGameScreen::load_saved_game);
    step();
    EXPECT_NE(top<gui::CampaignScreen>(), nullptr);
    EXPECT_EQ(player().stage(), c.stage) << player().stage().to_text();
    const std::string log = log_text();
    // The warning quotes the saved stage as stored, counted from 1, which keeps each row's text
    // distinct in the shared log.
    const std::string said = std::string("The saved game's stage ") +
                             std::to_string(c.saved.level()) + "-" + std::to_string(c.saved.sub_level());
    EXPECT_EQ(log.find(said) != std::string::npos, c.warned) << log;
    system->pop_screen();
    step();
    while (top<gui::MainMenuScreen>() == nullptr && !system->empty()) {
      system->pop_screen();
      step();
    }
  }
}

TEST_F(MainMenuPlay, TheButtonsOpenTheirScreens) {
  // Options opens as a modal dialog; its cancel answer pops it and returns to the menu.
  press("options");
  step();
  auto* options = top<gui::OptionsScreen>();
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(system->modal_count(), 1);
  options->on_button(gui::OptionsScreen::cancel);
  step();
  EXPECT_NE(top<gui::MainMenuScreen>(), nullptr) << "its answer pops it";

  // Results covers the menu as a full screen, leaving it inactive until Escape; the greeting is
  // still intact afterwards.
  press("results");
  step();
  ASSERT_NE(top<gui::BestResultsScreen>(), nullptr);
  EXPECT_EQ(system->modal_count(), 0) << "a full screen";
  EXPECT_FALSE(menu->is_active());
  key(win::vk_escape);
  step();
  EXPECT_EQ(top<gui::MainMenuScreen>(), menu);
  EXPECT_EQ(menu->welcome().text(), "Welcome, Ann!");

  // Log off shows the player list as a modal; Escape on it keeps the current player.
  press("logoff");
  step();
  ASSERT_NE(top<gui::SelectPlayerScreen>(), nullptr);
  EXPECT_EQ(system->modal_count(), 1);
  key(win::vk_escape);
  step();
  EXPECT_EQ(logged_name(), "Ann") << "Escape changes nothing";

  // Exit asks first: Escape returns to the same menu, while Enter confirms and empties the whole
  // stack.
  press("exit");
  step();
  ASSERT_NE(top<gui::ConfirmCloseGameScreen>(), nullptr);
  key(win::vk_escape);
  step();
  EXPECT_EQ(top<gui::MainMenuScreen>(), menu);
  press("exit");
  step();
  key(win::vk_return);
  step();
  EXPECT_TRUE(system->empty()) << "OK leaves nothing: the run ends";
}

class MainMenuRecords : public MainMenuFixture {};

TEST_F(MainMenuRecords, TheShippedRecordsAreMergedIntoTheSession) {
  reach_menu();
  core::Levels& levels = session->levels();
  ASSERT_GT(levels.size(), 0u);
  EXPECT_TRUE(session->statistics().has_data());
  // Every sub-level of every level has a shipped record whose stage is its position counted from
  // 1, e.g. level index 0, sub-level index 1 gives stage {1, 2}.
  for (unsigned l = 0; l < levels.size(); ++l)
    for (unsigned s = 0; s < levels.get(l).sub_level_count(); ++s) {
      SCOPED_TRACE(levels.get(l).get(s).id());
      const core::SubLevelStatistics& record =
          session->sub_level_statistics(levels.get(l).get(s).id());
      EXPECT_TRUE(record.has_data());
      EXPECT_EQ(record.score().stage, core::GameStage(int(l) + 1, int(s) + 1));
    }
  const core::SubLevelStatistics& first = session->sub_level_statistics(levels.get(0).get(0).id());
  EXPECT_EQ(first.score().name, "Mira") << "the name from the text table";
  EXPECT_EQ(first.score().value, 2000u);
}

TEST_F(MainMenuRecords, MissingOrDamagedRecordsGiveNoneAndTheMenuWorks) {
  const std::string records = testsupport::GameHarness::generated_data_file("records.xml");
  struct Case {
    const char* name;
    std::string text; // empty: no file
  };
  const Case cases[] = {
      {"missing", ""},
      {"cut in the middle", records.substr(0, records.size() / 2)},
      {"a figure that is no number", edit_once(records, "score=\"2500\"", "score=\"lots\"")},
  };
  // One start per row would be slow: each row is read by a menu of its own.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty text stands for a deleted file, so the missing case needs no content.
    if (c.text.empty())
      std::filesystem::remove(game.file("data/records.xml"));
    else
      game.replace_data_file("records.xml", c.text);
    // Everything loaded at start is cleared, so any data seen afterwards could only come from the
    // records the new menu reads.
    session->statistics().reset();
    core::Levels& levels = session->levels();
    for (unsigned l = 0; l < levels.size(); ++l)
      for (unsigned s = 0; s < levels.get(l).sub_level_count(); ++s)
        session->sub_level_statistics(levels.get(l).get(s).id()).reset();

    // A fresh menu for each row, made by the controller and pushed by hand rather than through a
    // new start.
    gui::MainMenuScreen* menu = controller->show_main_menu_screen();
    EXPECT_FALSE(session->statistics().has_data());
    for (unsigned l = 0; l < levels.size(); ++l)
      for (unsigned s = 0; s < levels.get(l).sub_level_count(); ++s)
        EXPECT_FALSE(session->sub_level_statistics(levels.get(l).get(s).id()).has_data());
    system->push_screen(menu);
    step();
    EXPECT_EQ(top<gui::MainMenuScreen>(), menu);
    EXPECT_EQ(menu->welcome().text(), "Welcome, Ann!");
  }
  // The log is checked once after all rows: the cut file reports damage and "lots" fails to
  // convert.
  const std::string log = log_text();
  EXPECT_NE(log.find("data/records.xml is damaged"), std::string::npos) << log;
  EXPECT_NE(log.find("Cannot convert value"), std::string::npos);
}

TEST_F(MainMenuRecords, TheDebugStartOptionsApplyOnEveryReturn) {
  vorsk::app::ConfigStore& store = vorsk::app::ConfigStore::instance();
  // Level 1 and sub-level 2 reach the player as stage {1, 2}, so debug starts are counted from 0,
  // unlike saved stages.
  store.set<bool>("debug/@usual_start", false);
  store.set<unsigned>("debug/@start_level", 1u);
  store.set<unsigned>("debug/@start_sublevel", 2u);
  store.set<bool>("debug/@open_single_mode", true);
  // Values set on the store take effect only after this refresh.
  store.refresh_values();
  gui::MainMenuScreen* menu = reach_menu();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(player().single_mode_unlocked());
  EXPECT_EQ(player().stage(), core::GameStage(1, 2));
  core::Levels& levels = session->levels();
  // The debug start also gives every sub-level statistics, as if all had been played.
  for (unsigned l = 0; l < levels.size(); ++l)
    for (unsigned s = 0; s < levels.get(l).sub_level_count(); ++s)
      EXPECT_TRUE(player().sub_level_statistics(levels.get(l).get(s).id()).has_data())
          << "every sub-level counts as played";

  // Progress and the unlock are undone, then the menu is left for a dialog and returned to, to
  // show the options are applied again.
  player().set_stage(core::GameStage(0, 0));
  player().set_single_mode_unlocked(false);
  key(win::vk_escape); // nothing on the menu
  // The select-player list is pushed as a modal over the menu; Escape closes it and the menu takes
  // the top again.
  system->push_modal_screen(controller->show_select_player_screen());
  step();
  key(win::vk_escape);
  step();
  EXPECT_EQ(top<gui::MainMenuScreen>(), menu);
  EXPECT_EQ(player().stage(), core::GameStage(1, 2)) << "again on the return";
  EXPECT_TRUE(player().single_mode_unlocked());

  // The store outlives the test's game.
  store.set<bool>("debug/@usual_start", true);
  store.set<bool>("debug/@open_single_mode", false);
  store.refresh_values();
}

// A debug start beyond the catalogue, like a saved stage, takes the last
// sub-level there is; it is set again at every return to the menu, so it
// must never name a stage the game cannot start.
TEST_F(MainMenuRecords, ADebugStartBeyondTheCatalogueIsTakenAsTheLastThereIs) {
  vorsk::app::ConfigStore& store = vorsk::app::ConfigStore::instance();
  // The destructor restores the store even when an ASSERT below ends the test early.
  struct Restore {
    vorsk::app::ConfigStore& store;
    // The store outlives the test's game.
    ~Restore() {
      store.set<bool>("debug/@usual_start", true);
      store.set<unsigned>("debug/@start_level", 0u);
      store.set<unsigned>("debug/@start_sublevel", 0u);
      store.refresh_values();
    }
  } restore{store};
  ASSERT_GE(session->levels().size(), 2u);
  const auto [last, last_of_last, last_of_first] = catalogue_end();
  struct Case {
    unsigned level, sub_level;
    core::GameStage stage;
  };
  // Rows: the exact last stage stays as given; a level one past the end, the first level's
  // sub-level 40, and the largest unsigned values for both all fall to the last stage there is,
  // with no wrap-around.
  const Case cases[] = {
      {unsigned(last), unsigned(last_of_last), {last, last_of_last}},
      {unsigned(last) + 1, 0, {last, last_of_last}},
      {0, 40, {0, last_of_first}},
      {4294967295u, 4294967295u, {last, last_of_last}},
  };
  store.set<bool>("debug/@usual_start", false);
  gui::MainMenuScreen* menu = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + " " + std::to_string(c.sub_level));
    store.set<unsigned>("debug/@start_level", c.level);
    store.set<unsigned>("debug/@start_sublevel", c.sub_level);
    store.refresh_values();
    // Only the first row reaches the menu from the start; later rows return to it from a dialog,
    // where the options apply again.
    if (menu == nullptr) {
      menu = reach_menu();
      ASSERT_NE(menu, nullptr);
    } else {
      // Back to the menu from a dialog.
      system->push_modal_screen(controller->show_select_player_screen());
      step();
      key(win::vk_escape);
      step();
      ASSERT_EQ(top<gui::MainMenuScreen>(), menu);
    }
    EXPECT_EQ(player().stage(), c.stage) << player().stage().to_text();
  }
}

TEST_F(MainMenuRecords, WithoutDebugOptionsTheProgressIsLeftAlone) {
  // With the usual start in place, a stored stage and the locked single mode are left as they
  // were.
  player().set_stage(core::GameStage(0, 1));
  reach_menu();
  EXPECT_EQ(player().stage(), core::GameStage(0, 1));
  EXPECT_FALSE(player().single_mode_unlocked());
  core::Levels& levels = session->levels();
  // The third level's first sub-level stays unplayed, unlike under the debug start.
  EXPECT_FALSE(player().sub_level_statistics(levels.get(2).get(0).id()).has_data());
}

}  // namespace
