// The campaign map and its two dialogs built on the generated data set
// inside the game application: every button finds its pictures, texts are
// present, and everything lies inside its screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Core/GameStage.h"
#include "Core/Profile.h"
#include "Core/Session.h"
#include "InProcessGame.h"
#include "gui/CampaignButtons.h"
#include "gui/CampaignScreen.h"
#include "gui/ContinueSavedGameScreen.h"
#include "gui/GameApp.h"
#include "gui/ScreenSystem.h"
#include "gui/SelectGameModeScreen.h"
#include "gui/SessionControllerBase.h"
#include "platform/process.h"
#include "vorsk/app/gui/AnimationSpot.h"
#include "vorsk/app/gui/BasicButton.h"
#include "vorsk/app/gui/BasicSpot.h"
#include "vorsk/app/TestApp.h"

namespace {

using namespace vorsk::zv;

// Touching an edge still counts as inside: (700, 540) with 100 × 60 in 800 × 600 gives 800 ≤ 800
// and 600 ≤ 600, so true.
bool inside(vorsk::app::Point p, vorsk::app::Size s, vorsk::app::Size outer) {
  return p.x >= 0 && p.y >= 0 && p.x + s.width <= outer.width && p.y + s.height <= outer.height;
}

class CampaignOnShippedData : public testsupport::InProcessGame {
protected:
  CampaignOnShippedData() {
    // After one update, a new profile is added to the session's profiles and logged in, so the map
    // and dialogs have a player to show.
    system->update();
    core::Session& session = *system->controller()->session();
    boost::shared_ptr<core::Profile> ann(new core::Profile("Ann"));
    session.profiles()->add(ann);
    session.login(ann);
  }
};

TEST_F(CampaignOnShippedData, EveryMapButtonHasItsPicturesInsideTheMap) {
  gui::CampaignScreen& map = *system->controller()->show_campaign_screen(false, false);
  const vorsk::app::Size screen = map.size();
  // The generated data set is expected to hold three levels of three sub-levels each.
  ASSERT_EQ(3, map.level_count());
  for (int l = 0; l < map.level_count(); ++l) {
    const gui::LevelButton& level = *map.level_button(l);
    EXPECT_NE(nullptr, level.shine_animation().image()) << l << ": the set-up went through";
    EXPECT_TRUE(inside(level.position(), level.size(), screen)) << l;
    ASSERT_EQ(3, map.sub_level_count(l));
    for (int s = 0; s < map.sub_level_count(l); ++s) {
      const gui::SubLevelButton& sub = *map.sub_level_button(l, s);
      EXPECT_NE(nullptr, sub.current_image()) << l << "-" << s;
      EXPECT_NE(nullptr, sub.hover_animation().image()) << l << "-" << s;
      EXPECT_TRUE(inside(sub.position(), sub.size(), screen)) << l << "-" << s;
    }
  }
  for (const vorsk::app::ImageTextPushButton* b :
       {&map.start_button(), &map.back_button(), &map.stats_button()}) {
    // A caption, tooltip or line holding "menu/" is taken as a text path shown in place of its
    // text.
    EXPECT_EQ(b->caption().find("menu/"), std::string::npos) << b->layout_path();
    EXPECT_TRUE(inside(b->position(), b->size(), screen)) << b->layout_path();
  }
  EXPECT_EQ(map.tooltip_text(0, 0).find("menu/"), std::string::npos) << map.tooltip_text(0, 0);
}

TEST_F(CampaignOnShippedData, TheDialogsShowTheirTextsAndLinesInsideThemselves) {
  gui::SessionControllerBase& c = *system->controller();
  gui::SelectGameModeScreen& mode = *c.show_select_game_mode_screen();
  gui::ContinueSavedGameScreen& next = *c.show_continue_saved_game_screen();
  // A six-digit score and the stage 3-3 give lines that must still fit inside the dialog.
  next.set_score(123456);
  next.set_stage(core::GameStage(3, 3));
  // Both dialogs are cast to their common base so they fit in one initializer list.
  for (const gui::ModalScreenWithText* d : {static_cast<gui::ModalScreenWithText*>(&mode),
                                            static_cast<gui::ModalScreenWithText*>(&next)}) {
    // A title or body equal to the section path plus "/@title" or "/@text" counts as a text that
    // was not found.
    EXPECT_NE(d->title_text(), d->dialog_section() + "/@title");
    EXPECT_NE(d->body_text(), d->dialog_section() + "/@text");
  }
  for (const vorsk::app::StringSpot* line : {&next.score_line(), &next.stage_line()}) {
    EXPECT_EQ(line->text().find("menu/"), std::string::npos) << line->text();
    EXPECT_TRUE(inside(line->position(), line->size(), next.size())) << line->text();
  }
}

} // namespace
