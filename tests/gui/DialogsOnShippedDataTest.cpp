// The in-game dialogs and the statistics screen built on the generated data
// set inside the game application: every look they read is there, and what
// they show lies inside them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Core/GameStage.h"
#include "Core/SubLevelStatistics.h"
#include "InProcessGame.h"
#include "PanelPicture.h"
#include "gui/GameApp.h"
#include "gui/GameDialogs.h"
#include "gui/PlayerScreens.h"
#include "vorsk/app/gui/EditBox.h"
#include "gui/ScreenSystem.h"
#include "gui/SessionControllerBase.h"
#include "gui/StatsScreen.h"
#include "platform/process.h"
#include "vorsk/app/gui/BasicButton.h"
#include "vorsk/app/TestApp.h"

namespace {

using namespace vorsk::zv;

class DialogsOnShippedData : public testsupport::InProcessGame {
protected:
  // One update at construction so the screen stack settles before any test shows a screen.
  DialogsOnShippedData() {
    system->update();
  }

  // The rectangle lies inside (0, 0, width, height).
  static bool inside(vorsk::app::Point p, vorsk::app::Size s, vorsk::app::Size outer) {
    // Edges may touch the outer rectangle: a 400 by 300 block at 0, 0 lies inside 800 by 600.
    return p.x >= 0 && p.y >= 0 && p.x + s.width <= outer.width && p.y + s.height <= outer.height;
  }
};

TEST_F(DialogsOnShippedData, EachDialogShowsItsTextsInsideItself) {
  gui::SessionControllerBase& c = *system->controller();
  gui::ModalScreenWithText* const dialogs[] = {
      c.show_game_break_screen(), c.show_game_pause_screen(), c.show_lose_life_screen(),
      c.show_mission_failed_screen()};
  const vorsk::app::Size screen{800, 600};
  for (gui::ModalScreenWithText* d : dialogs) {
    const std::string& s = d->dialog_section();
    // A text equal to its key path would mean the lookup found nothing in the texts.
    EXPECT_NE(d->title_text(), s + "/@title");
    EXPECT_NE(d->body_text(), s + "/@text");
    EXPECT_TRUE(inside({0, 0}, d->size(), screen)) << s;
    EXPECT_TRUE(inside(d->title().position(), d->title().size(), d->size())) << s;
    EXPECT_EQ(d->text().position().x, 0) << s << ": the block centred in the dialog";
    EXPECT_EQ(d->text().lines().size(), 1u) << s << ": one line";
    int buttons = 0;
    // Buttons are found among the dialog widget's children by casting each one back to the
    // ImageTextPushButton that owns it; other children are skipped.
    for (Kit::Widget* w : d->control()->widget()->mWidgets) {
      auto* child = dynamic_cast<vorsk::app::Control_Impl_*>(w);
      auto* button = child ? dynamic_cast<vorsk::app::ImageTextPushButton*>(child->owner) : nullptr;
      if (button == nullptr) continue;
      ++buttons;
      EXPECT_FALSE(button->caption().empty()) << s;
      // A caption still holding "menu/" would be an unresolved text path.
      EXPECT_EQ(button->caption().find("menu/"), std::string::npos) << s;
      EXPECT_TRUE(inside(button->position(), button->size(), d->size()))
          << s << " " << button->layout_path();
    }
    // The pause dialog is the only one with no buttons.
    EXPECT_EQ(buttons > 0, s != "menu/game-pause") << s;
  }
}

TEST_F(DialogsOnShippedData, TheStatisticsTableFitsTheScreen) {
  gui::StatsScreen& s = *system->controller()->show_stats_screen();
  core::SubLevelStatistics yours, best;
  // Long times, seven-digit scores and a long name give the widest values the table may show.
  yours.update_time(3599.0f);
  best.update_time(7507.0f);
  yours.score().value = 1234567;
  best.score().value = 7654321;
  best.set_player_name("A rather long player name");
  // The longer caption, and tooltips in both columns.
  s.set_game_stage(false, core::GameStage(3, 3));
  s.fill_table(true, yours, best);
  EXPECT_TRUE(inside(s.caption().position(), s.caption().size(), s.size()));
  for (const auto* lines : {&s.titles(), &s.table()})
    for (const gui::StatsScreen::Line& line : *lines)
      EXPECT_TRUE(inside(line.spot->position(), line.spot->size(), s.size())) << line.text;
  for (const gui::StatsScreen::TooltipArea& area : s.tooltip_areas())
    EXPECT_TRUE(inside(area.control->position(), area.control->size(), s.size())) << area.text;
}

// The statistics the campaign map shows: the caption, the title row and all
// twelve rows inside the panel the background draws.
TEST_F(DialogsOnShippedData, TheStatisticsRowsLieInsideTheirPanel) {
  gui::StatsScreen& s = *system->controller()->show_stats_screen();
  core::SubLevelStatistics yours, best;
  yours.update_time(3599.0f);
  best.update_time(7507.0f);
  best.set_player_name("Ann");
  s.set_game_stage(true, core::GameStage(0, 0));
  s.fill_table(true, yours, best);
  // The twelve rows have three lines each.
  ASSERT_EQ(s.table().size(), 36u);
  const gui_test::PanelPicture picture(game.file("data/gui/menu/mission-complete/background.png"));
  ASSERT_TRUE(picture.loaded());
  for (const auto* lines : {&s.titles(), &s.table()})
    for (const gui::StatsScreen::Line& line : *lines) {
      const vorsk::app::Point at = line.spot->position();
      const vorsk::app::Size size = line.spot->size();
      std::string why;
      // encloses fills why with the reason a line falls outside the panel drawn in the background
      // picture.
      EXPECT_TRUE(picture.encloses(at.x, at.y, size.width, size.height, &why))
          << "\"" << line.text << "\" at " << at.x << ", " << at.y << ": " << why;
    }
}

// Asked for a name, the player sees a dialog over the screen that asked, as
// with every other dialog, not a page of its own.
TEST_F(DialogsOnShippedData, TheNewPlayerDialogLeavesTheScreenBehindItInView) {
  // Both variants: the one shown at first start and the one that can be cancelled.
  for (const bool cancellable : {false, true}) {
    SCOPED_TRACE(cancellable ? "cancellable" : "first start");
    gui::NewPlayerScreen& d = *system->controller()->show_new_player_screen(cancellable);
    const vorsk::app::Size window{800, 600};
    EXPECT_LT(d.size().width, window.width);
    EXPECT_LT(d.size().height, window.height);
    EXPECT_TRUE(inside({0, 0}, d.size(), window));
    const Kit::Rect edit = d.edit().GetRect();
    EXPECT_TRUE(inside({edit.mX, edit.mY}, {edit.mWidth, edit.mHeight}, d.size()));
    EXPECT_TRUE(inside(d.ok_button().position(), d.ok_button().size(), d.size()));
    if (cancellable) {
      EXPECT_TRUE(inside(d.cancel_button().position(), d.cancel_button().size(), d.size()));
    }
    // Drawn centred, like the other dialogs.
    system->push_modal_screen(&d);
    system->update();
    const vorsk::app::Point at = d.control()->position();
    // A 400-wide dialog in the 800-wide window would sit at x 200.
    EXPECT_EQ(at.x, (window.width - d.size().width) / 2);
    EXPECT_EQ(at.y, (window.height - d.size().height) / 2);
    // Popped and updated so the next variant starts from an empty stack.
    system->pop_screen();
    system->update();
  }
}

} // namespace
