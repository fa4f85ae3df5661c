// The options, credits and help dialogs answer their buttons and keys: who
// gets called and who pops.
#include <gtest/gtest.h>

#include <string>

#include "MenuFixture.h"
#include "gui/CreditsScreen.h"
#include "gui/HelpScreen.h"
#include "gui/MainMenuScreen.h"
#include "gui/OptionsScreen.h"
#include "gui/ScreenSystem.h"
#include "gui/SessionControllerBase.h"
#include "gui/TrophyScreen.h"
#include "platform/messages.h"
#include "vorsk/app/gui/BasicButton.h"
#include "vorsk/app/gui/Skin.h"

namespace {

using namespace gui_test;
namespace gui = vorsk::zv::gui;
namespace win = platform::window;

// Adds nothing to MenuFixture; each test gets a fresh game, run folder and logged-in profile.
class MenuDialogs : public MenuFixture {};

enum class Kind { options, credits, help };
enum class Act { ok, cancel, escape, enter };

struct Case {
  const char* name;
  Kind kind;
  Act act;
  // "ok", "cancel", "closed" or "" for no answer at all.
  const char* answer;
  // Whether the action itself takes the dialog off the top, with no pop from the test.
  bool pops;
};

// All cases run in one fixture, so each one must leave the screen stack as it found it; the
// cleanup at the end of the loop does that.
TEST_F(MenuDialogs, ButtonsAndKeysGiveTheirAnswerAndOnlyCreditsPopsItself) {
  const Case cases[] = {
      {"options OK", Kind::options, Act::ok, "ok", false},
      {"options Cancel", Kind::options, Act::cancel, "cancel", false},
      {"options Escape", Kind::options, Act::escape, "cancel", false},
      {"options Enter", Kind::options, Act::enter, "", false},
      {"credits OK", Kind::credits, Act::ok, "", true},
      {"credits Escape", Kind::credits, Act::escape, "", true},
      {"credits Enter", Kind::credits, Act::enter, "", false},
      {"help OK", Kind::help, Act::ok, "closed", false},
      {"help Escape", Kind::help, Act::escape, "closed", false},
      {"help Enter", Kind::help, Act::enter, "closed", false},
  };
  step();
  for (const Case& c : cases) {
    std::string answer;
    int answers = 0;
    // The switch sets these; cancel stays null for credits and help, so the table never pairs
    // Act::cancel with them.
    vorsk::screens::Screen* dialog = nullptr;
    vorsk::app::ImageTextPushButton* ok = nullptr;
    vorsk::app::ImageTextPushButton* cancel = nullptr;
    switch (c.kind) {
      case Kind::options: {
        gui::OptionsScreen* s = controller->show_options_screen();
        // The lambda captures this iteration's locals by reference, so it is only expected to fire
        // within the same iteration.
        s->set_close_callback([&](gui::OptionsScreen::ButtonId id) {
          ++answers;
          answer = id == gui::OptionsScreen::ok ? "ok" : "cancel";
        });
        system->push_modal_screen(s);
        step();
        // OK waits for a change.
        click(s->custom_cursors_box());
        step();
        // Without an enabled OK, the "options OK" case would click a dead button and no "ok"
        // answer would come.
        ASSERT_TRUE(s->ok_button().is_enabled()) << c.name;
        dialog = s;
        ok = &s->ok_button();
        cancel = &s->cancel_button();
        break;
      }
      case Kind::credits: {
        gui::CreditsScreen* s = controller->show_credits_screen();
        system->push_modal_screen(s);
        dialog = s;
        ok = &s->ok_button();
        break;
      }
      case Kind::help: {
        gui::HelpScreen* s = controller->show_help_screen();
        s->set_close_callback([&] {
          ++answers;
          answer = "closed";
        });
        system->push_modal_screen(s);
        dialog = s;
        ok = &s->ok_button();
        break;
      }
    }
    step();
    // Clicks and keys are only meaningful if the dialog under test is the top screen.
    ASSERT_EQ(top_screen(), dialog) << c.name;
    switch (c.act) {
      case Act::ok: click(*ok); break;
      case Act::cancel: click(*cancel); break;
      case Act::escape: key(win::vk_escape); break;
      case Act::enter: key(win::vk_return); break;
    }
    step();
    EXPECT_EQ(answer, c.answer) << c.name;
    // A non-empty answer means exactly one callback. "options Enter" expects "" and no call, so
    // Enter neither confirms nor cancels the options.
    EXPECT_EQ(answers, *c.answer != '\0' ? 1 : 0) << c.name;
    // Only the credits OK and Escape cases expect the dialog to be gone.
    EXPECT_EQ(top_screen() != dialog, c.pops) << c.name;
    // Any dialog still on top is popped here, so the next case starts over the same stack.
    if (top_screen() == dialog) {
      system->pop_screen();
      step();
    }
  }
}

TEST_F(MenuDialogs, CreditsOpenFromTheOptionsOverThemAndLeaveThemOnTop) {
  gui::OptionsScreen* options = controller->show_options_screen();
  system->push_modal_screen(options);
  step(2);
  click(options->credits_button());
  step();
  auto* credits = top<gui::CreditsScreen>();
  ASSERT_NE(credits, nullptr);
  // The controller keeps the credits screen it opened in its slot 19.
  EXPECT_EQ(controller->screen(19), credits);
  click(credits->ok_button());
  step();
  // Closing the credits shows the options again, so the credits popped only themselves.
  EXPECT_EQ(top_screen(), options);
}

TEST_F(MenuDialogs, TheMainMenusHelpAndTrophyRoomButtonsOpenTheirScreens) {
  step();
  gui::MainMenuScreen* menu = controller->show_main_menu_screen();
  system->push_screen(menu);
  step();
  ASSERT_EQ(top_screen(), menu);
  vorsk::app::Skin& skin = *vorsk::app::Skin::instance();
  // Clicks the centre of the skin's rectangle for the path. A button at (100, 200) of size 80 × 40
  // is clicked at (140, 220).
  const auto press = [&](const std::string& path) {
    const auto at = skin.position(path), size = skin.dimensions(path);
    click_at(at.first + size.first / 2, at.second + size.second / 2);
    step();
  };
  press("menu/main/help");
  gui::HelpScreen* help = top<gui::HelpScreen>();
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(controller->screen(13), help);
  // A modal push leaves the menu active beneath the help; the trophy room's push below does not.
  EXPECT_TRUE(menu->is_active()) << "a modal push";
  click(help->ok_button());
  step();
  EXPECT_EQ(top_screen(), menu) << "its close pops it";

  press("menu/main/trophy_room");
  gui::TrophyScreen* trophies = top<gui::TrophyScreen>();
  ASSERT_NE(trophies, nullptr);
  EXPECT_EQ(controller->screen(22), trophies);
  EXPECT_FALSE(menu->is_active()) << "an ordinary push";
  click(trophies->ok_button());
  step();
  EXPECT_EQ(top_screen(), menu);
}

} // namespace
