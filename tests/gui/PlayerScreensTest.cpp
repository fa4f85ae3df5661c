// The player dialogs over the real main menu: the select list, logging in
// by a click, making and removing players.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MainMenuFixture.h"
#include "gui/ConfirmScreens.h"
#include "gui/PlayerScreens.h"
#include "gui/SessionControllerBase.h"
#include "platform/messages.h"
#include "vorsk/app/gui/BasicButton.h"
#include "vorsk/app/gui/EditBox.h"
#include "vorsk/app/gui/ListBox.h"

namespace {

using namespace gui_test;
namespace gui = vorsk::zv::gui;
namespace win = platform::window;

// Fixture for the player dialogs: SetUp stops the test unless reach_menu yields the main menu, and
// `menu` keeps that screen so tests can check that closing the dialogs brings it back to the top.
class PlayerScreens : public MainMenuFixture {
protected:
  void SetUp() override {
    menu = reach_menu();
    ASSERT_NE(menu, nullptr);
  }
  // The players, Ann logged in, the list open.
  gui::SelectPlayerScreen* open_list(const std::vector<std::string>& players) {
    set_players(players);
    // Ann is logged in before the list opens, so each test can check whether a later action kept,
    // changed or ended that login.
    session->login(app->profiles().find("Ann"));
    system->push_modal_screen(controller->show_select_player_screen());
    step();
    return top<gui::SelectPlayerScreen>();
  }
  // Returns a copy of the list box's lines, so a comparison made after the list is rebuilt sees
  // the new contents.
  static std::vector<std::string> lines(gui::SelectPlayerScreen& list) {
    return list.list().mLines;
  }
  // The pointer over a line, then the button pressed that many times.
  static void click_line(gui::SelectPlayerScreen& list, int index, int clicks) {
    vorsk::app::ListBox& box = list.list();
    // Aims at the vertical middle of the wanted line, so rounding cannot land on a neighbour. With
    // an item height of 20 and index 2, y = 40 + 10 = 50.
    const int y = box.GetItemHeight() * index + box.GetItemHeight() / 2;
    box.MouseMoved(5, y);
    // The move comes first so the box's hover line is the target before the press. The press
    // passes `clicks` on: 1 is a single click and 2 a double click.
    box.MousePressed(5, y, clicks);
  }
  gui::MainMenuScreen* menu = nullptr;
};

TEST_F(PlayerScreens, TheListShowsThePlayersAndSelectsTheLastOneByExactName) {
  struct Case {
    std::vector<std::string> players;
    std::string last;
    int selected;
  };
  // Names are matched exactly, case included. For {Ann, ann} with last "ann", index 1 is chosen.
  // "ANN" matches nothing, so the selection falls back to the first line, index 0.
  const Case cases[] = {
      {{"Ann", "Bob", "Cid"}, "Bob", 1},
      {{"Ann", "Bob", "Cid"}, "Zed", 0},
      {{"Ann", "ann"}, "ann", 1},
      {{"ann", "Ann"}, "Ann", 1},
      {{"Ann", "ann"}, "ANN", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last);
    set_last_logged(c.last);
    set_players(c.players);
    // Each case opens a fresh list and closes it with Escape at the end of the loop, so the next
    // case starts from the menu.
    system->push_modal_screen(controller->show_select_player_screen());
    step();
    gui::SelectPlayerScreen* list = top<gui::SelectPlayerScreen>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(lines(*list), c.players);
    EXPECT_EQ(list->list().selection(), c.selected);
    EXPECT_TRUE(list->ok_button().is_enabled());
    EXPECT_TRUE(list->remove_button().is_enabled());
    key(win::vk_escape);
    step();
  }

  // No player at all: nothing to choose, nothing to remove.
  set_players({});
  system->push_modal_screen(controller->show_select_player_screen());
  step();
  gui::SelectPlayerScreen* empty = top<gui::SelectPlayerScreen>();
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->list().selection(), -1);
  EXPECT_FALSE(empty->ok_button().is_enabled());
  EXPECT_FALSE(empty->remove_button().is_enabled());
  key(win::vk_return);
  // Remove is called directly because the disabled button cannot be clicked; the handler itself
  // must also do nothing when there is no selection.
  empty->on_remove_player();
  step();
  EXPECT_EQ(top<gui::SelectPlayerScreen>(), empty) << "Enter and Remove do nothing";
}

TEST_F(PlayerScreens, OneClickSelectsADoubleClickLogsIn) {
  gui::SelectPlayerScreen* list = open_list({"Ann", "Bob", "Cid"});
  ASSERT_NE(list, nullptr);
  // A single click on Cid only moves the selection. The dialog stays on top and Ann stays logged
  // in.
  click_line(*list, 2, 1);
  step();
  EXPECT_EQ(list->list().selection(), 2);
  EXPECT_EQ(top<gui::SelectPlayerScreen>(), list);
  EXPECT_EQ(logged_name(), "Ann");

  // A double click on Bob logs him in and closes the list in a single step, and the menu's
  // greeting follows at once.
  click_line(*list, 1, 2);
  step();
  EXPECT_EQ(top<gui::MainMenuScreen>(), menu);
  EXPECT_EQ(logged_name(), "Bob");
  EXPECT_EQ(menu->welcome().text(), "Welcome, Bob!");
}

TEST_F(PlayerScreens, EscapeChangesNothingAndEnterLogsTheSelectedIn) {
  gui::SelectPlayerScreen* list = open_list({"Ann", "Bob"});
  ASSERT_NE(list, nullptr);
  // Bob is selected but Escape closes the list, so the login remains Ann. Enter on the same
  // selection does log Bob in.
  click_line(*list, 1, 1);
  key(win::vk_escape);
  step();
  EXPECT_EQ(top<gui::MainMenuScreen>(), menu);
  EXPECT_EQ(logged_name(), "Ann");

  list = open_list({"Ann", "Bob"});
  click_line(*list, 1, 1);
  key(win::vk_return);
  step();
  EXPECT_EQ(top<gui::MainMenuScreen>(), menu);
  EXPECT_EQ(logged_name(), "Bob");
}

TEST_F(PlayerScreens, ANewPlayerFromTheListClosesBothDialogsInOneStep) {
  gui::SelectPlayerScreen* list = open_list({"Ann"});
  ASSERT_NE(list, nullptr);
  list->on_new_player();
  step();
  auto* dialog = top<gui::NewPlayerScreen>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->cancel_button().is_visible()) << "cancellable from the list";
  // The new-player dialog is stacked on the list, so two modal screens are open at once.
  EXPECT_EQ(system->modal_count(), 2);
  for (char c : std::string("Dan")) dialog->edit().KeyChar(c);
  key(win::vk_return);
  step();
  EXPECT_EQ(top<gui::MainMenuScreen>(), menu);
  EXPECT_EQ(logged_name(), "Dan");
  // The list object still exists after both dialogs close, and it already holds the new player in
  // add order.
  EXPECT_EQ(lines(*list), (std::vector<std::string>{"Ann", "Dan"}));
  EXPECT_EQ(menu->welcome().text(), "Welcome, Dan!");
}

TEST_F(PlayerScreens, CancelReturnsToARebuiltList) {
  gui::SelectPlayerScreen* list = open_list({"Ann"});
  ASSERT_NE(list, nullptr);
  list->on_new_player();
  step();
  auto* dialog = top<gui::NewPlayerScreen>();
  ASSERT_NE(dialog, nullptr);
  for (char c : std::string("Eve")) dialog->edit().KeyChar(c);
  // Meanwhile someone else came.
  app->profiles().add(boost::shared_ptr<vorsk::zv::core::Profile>(new vorsk::zv::core::Profile("Fay")));
  key(win::vk_escape);
  step();
  EXPECT_EQ(top<gui::SelectPlayerScreen>(), list);
  // Fay appears and the typed but cancelled Eve was never created.
  EXPECT_EQ(lines(*list), (std::vector<std::string>{"Ann", "Fay"}));
  EXPECT_EQ(logged_name(), "Ann");
  EXPECT_FALSE(app->profiles().contains("Eve"));
}

TEST_F(PlayerScreens, RemovingAPlayerAsksFirstAndTheLastTakesItsPlace) {
  gui::SelectPlayerScreen* list = open_list({"Ann", "Bob", "Cid", "Dee"});
  ASSERT_NE(list, nullptr);
  click_line(*list, 1, 1);
  list->on_remove_player();
  step();
  auto* confirm = top<gui::ConfirmRemovePlayerScreen>();
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(confirm->name_line().text(), "Bob");
  key(win::vk_escape);
  step();
  EXPECT_EQ(top<gui::SelectPlayerScreen>(), list);
  EXPECT_EQ(lines(*list).size(), 4u) << "Cancel keeps the player";

  click_line(*list, 1, 1);
  list->on_remove_player();
  step();
  key(win::vk_return);
  step();
  EXPECT_EQ(top<gui::SelectPlayerScreen>(), list);
  // Removing Bob moves the last player, Dee, into Bob's slot instead of shifting the rest: {Ann,
  // Bob, Cid, Dee} becomes {Ann, Dee, Cid}.
  EXPECT_EQ(lines(*list), (std::vector<std::string>{"Ann", "Dee", "Cid"}));
  EXPECT_EQ(logged_name(), "Ann") << "another player's removal keeps the login";
}

TEST_F(PlayerScreens, RemovingTheLoggedInPlayerLogsItOutAndTheMenuAsksAgain) {
  gui::SelectPlayerScreen* list = open_list({"Ann", "Bob"});
  ASSERT_NE(list, nullptr);
  // The list selects the last logged-in player, Ann, so Remove applies to her.
  ASSERT_EQ(list->list().selection(), 0) << "Ann, the last logged in";
  list->on_remove_player();
  step();
  key(win::vk_return);
  step();
  EXPECT_EQ(lines(*list), (std::vector<std::string>{"Bob"}));
  EXPECT_EQ(logged_name(), "(nobody)");
  key(win::vk_escape);
  // Two steps are needed: one closes the list, and in the next the menu finds nobody logged in and
  // opens the list again.
  step(2);
  EXPECT_NE(top<gui::SelectPlayerScreen>(), nullptr) << "the menu asks for a player";
  EXPECT_EQ(menu->welcome().text(), "") << "the removed player is not greeted";
  // Bob is now the only line, index 0, and a double click logs him in.
  click_line(*top<gui::SelectPlayerScreen>(), 0, 2);
  step();
  EXPECT_EQ(top<gui::MainMenuScreen>(), menu);
  EXPECT_EQ(menu->welcome().text(), "Welcome, Bob!");
}

} // namespace
