/*
 * Tests the game desktop built by DesktopFixture, reading its state through the fixture's desktop,
 * impl(), renderers(), session and dir. The tests cover where the desktop's session comes from and
 * that its game time follows the embedded game. They check that a background becomes its own image
 * renderer outside the renderer list, and that each portal pair adds both ends to that list in
 * order. They also cover the medal tooltip texts per medal kind, and that a sound the skin lacks
 * plays nothing and writes nothing.
 */
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Core/CampaignPlayer.h"
#include "Core/LevelResult.h"
#include "Core/ResultsManager.h"
#include "DesktopFixture.h"
#include "framework/graphics/Graphics.h"
#include "gui/GameSounds.h"
#include "gui/ImageRenderer.h"
#include "gui/MedalRenderer.h"
#include "gui/PortalRenderer.h"
#include "gui/TrophyRoomMedalControl.h"
#include "support/RecordingImage.h"
#include "vorsk/app/gui/Skin.h"

namespace vorsk::zv::gui {
namespace {

using Point = math::Point2<float>;

class GameDesktopTest : public gui_test::DesktopFixture {};

TEST_F(GameDesktopTest, TheSessionComesFromTheControllerInTheCell) {
  EXPECT_EQ(desktop->session(), session.get());
  // impl() exposes the desktop's internal state, so this checks that the stored pointer, not just
  // the public accessor, is the fixture's session.
  EXPECT_EQ(impl().session, session.get());
  EXPECT_EQ(desktop->screen_system(), nullptr);
  // With no screen system, both the cursor and the mouse position fall back to the origin instead
  // of reading a pointer.
  EXPECT_EQ(desktop->cursor_position(), (math::Point2<int>(0, 0))) << "no screen system";
  EXPECT_EQ(desktop->mouse_position(), Point(0, 0));
}

TEST_F(GameDesktopTest, TheGameTimeIsTheEmbeddedGames) {
  start_game();
  EXPECT_EQ(desktop->game_time(), 0);
  // A quarter-second update advances only the embedded game's clock; the desktop must report that
  // same value rather than keep a time of its own.
  impl().game.update(0.25f);
  EXPECT_FLOAT_EQ(desktop->game_time(), impl().game.time());
  EXPECT_GT(desktop->game_time(), 0);
}

TEST_F(GameDesktopTest, TheBackgroundIsAStillImageAtItsCorner) {
  // The no-op deleter leaves the image owned by the skin, so releasing the shared_ptr never
  // deletes it.
  std::shared_ptr<Kit::Image> image(app::Skin::instance()->image("platform"), [](Kit::Image*) {});
  desktop->set_background(image);
  auto* background = dynamic_cast<ImageRenderer*>(desktop->background().get());
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->layer(), 0);
  EXPECT_EQ(background->top_left(), (math::Point2<int>(14, 10)));
  EXPECT_TRUE(background->draw_while_paused());
  EXPECT_FALSE(background->is_finished());
  // RecordingImage logs each draw call as text in mCalls, so the single expected string below is
  // everything the background drew. That is one blit of the 40x20 source at the renderer's own
  // corner, untinted.
  test::RecordingImage frame(800, 600);
  Kit::Graphics g(&frame);
  background->draw(&g);
  EXPECT_EQ(frame.mCalls,
            std::vector<std::string>{"Blit ? at 14,10 from 0,0,40,20 c=255,255,255,255 m0"});
  // The background is held apart from the renderer list, so it is drawn separately from the
  // ordinary renderers.
  EXPECT_TRUE(renderers().empty()) << "the background is not in the list";
}

TEST_F(GameDesktopTest, PortalsKeepTheirOrderAndBothEndsJoinTheList) {
  core::AnimatedSpriteDescriptor end;
  end.id = "portal_end";
  end.play_time = 0.5f;
  std::vector<boost::shared_ptr<PortalRenderManager>> portals;
  for (int i = 0; i < 2; ++i)
    portals.emplace_back(new PortalRenderManager(desktop.get(), end, end));
  // add_portals keeps the vector as given and appends each manager's first and then second
  // renderer. For two portals the list is therefore p0.first, p0.second, p1.first, p1.second.
  desktop->add_portals(portals);
  EXPECT_EQ(impl().portals, portals);
  const std::vector<boost::shared_ptr<BasicRenderer>> list(renderers().begin(), renderers().end());
  const std::vector<boost::shared_ptr<BasicRenderer>> expected = {
      portals[0]->first(), portals[0]->second(), portals[1]->first(), portals[1]->second()};
  EXPECT_EQ(list, expected);
}

TEST_F(GameDesktopTest, TheRestingMedalsTooltipTextPerMedalKind) {
  const auto player = session->profile()->campaign_player();
  player->update_medal_best(0, 7);
  player->update_longest_time(185);
  player->update_grade_best(2, 4);
  // The state set above fills the placeholders. Best 7 for medal 0 gives "red 7", and grade best 4
  // for grade 2 gives "quick 4". The result entry's name gives "first Bea". The expected 3 and 2
  // for medal 16 equal 185 and 125 divided by 60 with the remainder dropped.
  session->add_play_time(125);
  session->add_game_result(core::ResultEntry(
      "Bea",
      boost::shared_ptr<core::LevelResultI>(new core::ScoreLevelResult(900, core::GameStage()))));
  const struct {
    int medal, grade;
    bool earned;
    const char* text;
  } cases[] = {
      {0, 0, true, "red 7"},
      {0, 0, false, "no red 7"},
      {16, 1, true, "time 3 now 2"},
      {19, 2, true, "quick 4"},
      {23, 0, true, "first Bea"},
      {20, 0, true, "done %count%"}, // no placeholders for the game's end
      {1, 2, true, "menu/trophy-room/medals/consume_grey2/@exist"},
  };
  // The medal/grade pair streamed after each check names the failing case.
  for (const auto& c : cases)
    EXPECT_EQ(TrophyRoomMedalControl::tooltip_text(session.get(),
                                                   logic::MedalGrade{c.medal, c.grade}, c.earned),
              c.text)
        << c.medal << "/" << c.grade;
}

TEST_F(GameDesktopTest, ARestingMedalCarriesTheEarnedTooltip) {
  // A best of 3 for medal 0 makes the medal earned, so the resting renderer gets the earned
  // tooltip.
  session->profile()->campaign_player()->update_medal_best(0, 3);
  impl().fly_medal(0, 0);
  // Flying a medal and then reporting its arrival is what leaves a resting renderer in that cell
  // of the medal row.
  impl().on_medal_arrived(0, 0);
  const auto& resting = impl().medal_row.cell(0, 0).renderer;
  ASSERT_TRUE(resting);
  EXPECT_TRUE(resting->control().tooltip());
}

TEST_F(GameDesktopTest, ASoundTheSkinLacksPlaysNothingAndLeavesNoFile) {
  // The path is fixed before any play, so the checks below look at exactly the names a play could
  // have written.
  const std::filesystem::path data = dir.file("data");
  EXPECT_EQ(play_game_sound("medal_arrive"), 0);
  // The second call repeats the first, so neither the first attempt nor a retry may create a file
  // in the test directory.
  EXPECT_EQ(play_game_sound("medal_arrive"), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.file("data.wav")));
  EXPECT_FALSE(std::filesystem::exists(data));
}

} // namespace
} // namespace vorsk::zv::gui
