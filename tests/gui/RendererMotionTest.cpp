/*
 * Checks how renderers move, animate and end over time, using a recording image that logs each
 * draw call as a string. Spot renderers are driven by a start time, a play time, a loop flag,
 * velocity and acceleration. Text, portal and medal renderers are driven through their update and
 * draw calls. Flying medals move to cells in the medal row, hand over to a resting renderer there,
 * and the row is saved and loaded. Helpers give a fresh spot, record one draw, filter the
 * desktop's list by class, and step every unfinished renderer as the desktop would.
 */
#include <cmath>
#include <memory>
#include <sstream>
#include <vector>

#include "Core/CampaignPlayer.h"
#include "DesktopFixture.h"
#include "framework/graphics/Graphics.h"
#include "gui/MedalRenderer.h"
#include "gui/MovableAnimationSpot.h"
#include "gui/PortalRenderer.h"
#include "gui/SpotRenderer.h"
#include "gui/TextRenderer.h"
#include "vorsk/app/gui/OutlinedText.h"
#include "support/FixedWidthFont.h"
#include "support/RecordingImage.h"
#include "vorsk/Stream.h"
#include "vorsk/app/gui/Skin.h"

namespace vorsk::zv::gui {
namespace {

using gui_test::set_config;
using Point = math::Point2<float>;

class RendererMotionTest : public gui_test::DesktopFixture {
protected:
  // Reads a strip from the skin loaded by the fixture; "star_tail" has 6 × 6 cels.
  Kit::Image* strip(const char* id) { return app::Skin::instance()->image(id); }

  SpotRenderer spot(float start, float play, bool loop, Point velocity = Point(),
                    Point acceleration = Point(), bool software = true) {
    return SpotRenderer(nullptr, strip("star_tail"), Point(100, 100), 0, velocity, acceleration,
                        start, play, true, 5000, loop, software);
  }

  // Draws into a fresh 800 × 600 recording image and returns its call log, so each call sees only
  // that one draw.
  std::vector<std::string> drawn(BasicRenderer& r) {
    test::RecordingImage frame(800, 600);
    Kit::Graphics g(&frame);
    r.draw(&g);
    return frame.mCalls;
  }

  // The renderers of one class in the desktop's list.
  template <class R>
  std::vector<R*> in_list() {
    std::vector<R*> out;
    for (const auto& r : renderers())
      if (auto* found = dynamic_cast<R*>(r.get())) out.push_back(found);
    return out;
  }

  // Updates every renderer of the list as the desktop's pass would (without
  // dropping any), n times.
  void run(int n, float dt) {
    for (int i = 0; i < n; ++i) {
      // Each pass works on a copy, since updates can add renderers to the list, as medals do when
      // they arrive. Finished renderers are skipped but not removed.
      std::vector<boost::shared_ptr<BasicRenderer>> pass(renderers().begin(), renderers().end());
      for (auto& r : pass)
        if (!r->is_finished()) r->update(dt);
    }
  }
};

TEST_F(RendererMotionTest, ASpotLivesFromItsStartTimeToItsPlayTime) {
  SpotRenderer s = spot(0.3f, 0.5f, false);
  s.update(0.1f);
  EXPECT_FALSE(s.is_finished());
  // Start 0.3 plus 0.1 gives 0.4, under the play time of 0.5; another 0.11 gives 0.51, past it, so
  // the spot ends. A looping spot never ends.
  s.update(0.11f);
  EXPECT_TRUE(s.is_finished());

  SpotRenderer looping = spot(0.3f, 0.5f, true);
  for (int i = 0; i < 100; ++i) looping.update(1);
  EXPECT_FALSE(looping.is_finished());
}

TEST_F(RendererMotionTest, ASpotPlaysFromItsStartTime) {
  // Four cels over 0.4 s: 100 ms a cel, so 0.25 s in shows cel 2.
  SpotRenderer s = spot(0.25f, 0.4f, false);
  EXPECT_TRUE(s.spot().is_playing());
  EXPECT_EQ(s.spot().current_frame(), 2);
}

TEST_F(RendererMotionTest, ASpotTakesItsVelocityBeforeItsPosition) {
  SpotRenderer rising = spot(0, 5, false, Point(0, -10));
  rising.update(1);
  // Moving at (0, -10) for one second takes the centre from y 100 to 90.
  EXPECT_EQ(rising.centre(), Point(100, 90));

  SpotRenderer falling = spot(0, 5, false, Point(), Point(0, 300));
  falling.update(0.1f);
  // Velocity is updated before position: 300 × 0.1 gives 30, then 30 × 0.1 gives 3, so y is 103.
  // Applying position first would give 100.
  EXPECT_NEAR(falling.centre().y, 103, 1e-4);
  // The spot's top-left is the integer part of centre − half the cel (6 × 6).
  EXPECT_EQ(falling.spot().position().x, 97);
  EXPECT_EQ(falling.spot().position().y, 100);
}

TEST_F(RendererMotionTest, SpritesWithoutTheSoftwareFlagShowOnlyWith3D) {
  SpotRenderer sprite = spot(0, 1, true, Point(), Point(), false);
  SpotRenderer star = spot(0, 1, true);
  set_3d(false);
  // With 3D off only the software spot is drawn, once.
  EXPECT_TRUE(drawn(sprite).empty());
  EXPECT_EQ(drawn(star).size(), 1u);
  set_3d(true);
  EXPECT_EQ(drawn(sprite).size(), 1u);
}

TEST_F(RendererMotionTest, AMovableSpotMovesOnlyWithAVelocityOrAcceleration) {
  MovableAnimationSpot s(strip("star_tail"), Point(50, 50), 0.4f, true, true, true);
  float x = 0, y = 0;
  s.float_position(x, y);
  // The reported position is the top-left: centre 50 minus half the 6 px cel is 47.
  EXPECT_EQ(Point(x, y), Point(47, 47));
  s.update(0.05f);
  s.float_position(x, y);
  // Without velocity or acceleration an update leaves the position as it is.
  EXPECT_EQ(Point(x, y), Point(47, 47));
  s.set_acceleration(Point(0, 100));
  EXPECT_TRUE(s.update(0.5f));
  s.float_position(x, y);
  // Acceleration 100 over 0.5 s gives velocity 50, then 50 × 0.5 moves y by 25.
  EXPECT_NEAR(y, 47 + 25, 1e-4);
  s.move_by(Point(1.5f, 0));
  s.float_position(x, y);
  EXPECT_NEAR(x, 48.5f, 1e-5);
}

TEST_F(RendererMotionTest, TextRisesFadesAndDrawsItsLinesUpwards) {
  test::FixedWidthFont font; // 10 per character, 12 high
  TextRenderer text(nullptr, {"a", "bb", "ccc"}, Point(100, 200), &font, Kit::Color(1, 2, 3, 9));
  EXPECT_EQ(text.layer(), 6000);
  // Each line goes over its rim: eight draws one pixel round it, in the rim's
  // colour and as opaque as the text.
  const auto in_colour = [](const std::vector<std::string>& all, const Kit::Color& c) {
    const std::string tail = " c=" + std::to_string(c.mRed) + "," + std::to_string(c.mGreen) + "," +
                             std::to_string(c.mBlue) + "," + std::to_string(c.mAlpha);
    std::vector<std::string> out;
    for (const std::string& d : all)
      if (d.size() >= tail.size() && d.compare(d.size() - tail.size(), tail.size(), tail) == 0)
        out.push_back(d);
    return out;
  };
  const Kit::Color rim = app::outline_color(Kit::Color(1, 2, 3, 255));
  std::vector<std::string> all = drawn(text);
  // Lines are centred on x 100 and stacked upward from the last: "ccc" is 30 wide, so x 85 at y
  // 200; "bb" at 90, y 188; "a" at 95, y 176, 12 apart.
  EXPECT_EQ(in_colour(all, Kit::Color(1, 2, 3, 255)),
            (std::vector<std::string>{"Text \"ccc\" at 85,200 c=1,2,3,255",
                                      "Text \"bb\" at 90,188 c=1,2,3,255",
                                      "Text \"a\" at 95,176 c=1,2,3,255"}));
  EXPECT_EQ(in_colour(all, rim).size(), 3u * 8u);
  // Each of the three lines takes nine draws: eight for its rim, then the text last.
  EXPECT_EQ(all.size(), 3u * 9u);
  EXPECT_EQ(all[8], "Text \"ccc\" at 85,200 c=1,2,3,255") << "the text over its rim";
  text.update(1.5f);
  EXPECT_FLOAT_EQ(text.elapsed(), 1.5f);
  // The text rises 15 px a second, so 1.5 s lifts it 22.5. A further 1.5 s, 3 s in all, ends it.
  EXPECT_FLOAT_EQ(text.position().y, 200 - 22.5f);
  // Half faded, each line and its rim come as one layer laid down at the
  // text's alpha, its top-left 4 pixels out from the line's ascent.
  all = drawn(text);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].rfind("Blit ? at 81,165 ", 0), 0u) << all[0];
  EXPECT_EQ(all[2].rfind("Blit ? at 91,141 ", 0), 0u) << all[2];
  for (const std::string& d : all) EXPECT_NE(d.find(" c=255,255,255,127 "), std::string::npos) << d;
  EXPECT_FALSE(text.is_finished());
  text.update(1.5f);
  EXPECT_TRUE(text.is_finished());
}

TEST_F(RendererMotionTest, PortalEndsShowOnlyWhilePlayedAndAreNotRestartedMidway) {
  core::AnimatedSpriteDescriptor a, b;
  a.id = b.id = "portal_end";
  a.x = 10;
  a.y = 20;
  a.level = 3;
  a.play_time = 0.4f;
  b = a;
  b.x = 300;
  PortalRenderManager portal(desktop.get(), a, b);
  EXPECT_EQ(portal.first()->layer(), 3);
  // A portal end draws nothing until play(), even if updated before.
  EXPECT_TRUE(drawn(*portal.first()).empty());
  portal.first()->update(0.1f);
  EXPECT_TRUE(drawn(*portal.first()).empty()) << "not animated before it is played";

  portal.play();
  EXPECT_EQ(drawn(*portal.first()),
            std::vector<std::string>{"Blit ? at 10,20 from 0,0,6,6 c=255,255,255,255 m0"});
  portal.first()->update(0.15f);
  portal.play();
  // 0.15 s after the first play the frame is 1; calling play again must not reset it to 0.
  EXPECT_EQ(portal.first()->spot().current_frame(), 1) << "still playing: not restarted";
  EXPECT_EQ(drawn(*portal.second()).front(), "Blit ? at 300,20 from 0,0,6,6 c=255,255,255,255 m0");
}

TEST_F(RendererMotionTest, AFlyingMedalArrivesOnTheUpdateThatPassesItsTarget) {
  // From the appearance point (400, 300) at 100 units a second, 50 up.
  MedalDynamicRenderer medal(desktop.get(), desktop->impl(), 2, 1, Point(400, 250));
  EXPECT_EQ(medal.layer(), 6600);
  medal.update(0.4f);
  EXPECT_FALSE(medal.is_finished());
  // 0.4 s at 100 units a second gives 40 of the 50 units, so y is 300 - 40 = 260. 0.2 s more
  // passes the target.
  EXPECT_NEAR(medal.position().y, 260, 1e-3);
  // Halfway from 3 at the start to 1 at the target.
  EXPECT_FALSE(impl().medal_row.cell(2, 1).renderer);
  medal.update(0.2f);
  EXPECT_TRUE(medal.is_finished());
  ASSERT_TRUE(impl().medal_row.cell(2, 1).renderer) << "arrival reported in that update";
  // Arrival puts one resting renderer in the desktop's list and links it to the cell.
  EXPECT_EQ(in_list<MedalStaticRenderer>().size(), 1u);
}

TEST_F(RendererMotionTest, AFlyingMedalShrinksTowardItsTargetAndSendsStars) {
  MedalDynamicRenderer medal(desktop.get(), desktop->impl(), 0, 0, Point(400, 200));
  const std::size_t before = renderers().size();
  medal.update(0.1f);
  // 10 of 100 units flown: scale (3 − 1) × 0.9 + 1 = 2.8, centred on the position.
  float x = 0, y = 0;
  medal.spot().float_position(x, y);
  // The medal image is 16 px, so at scale 2.8 half its side is 8 × 2.8. The top-left is that far
  // from the position (400, 290).
  EXPECT_NEAR(x, 400 - 8 * 2.8f, 1e-3);
  EXPECT_NEAR(y, 290 - 8 * 2.8f, 1e-3);
  EXPECT_EQ(renderers().size(), before + 1) << "a star effect on the first update";
  medal.update(0.1f);
  medal.update(0.1f);
  EXPECT_EQ(renderers().size(), before + 1) << "the next after dtime_effect";
  medal.update(0.1f);
  // After the first star, the next appears only on the third later update, 0.3 s on.
  EXPECT_EQ(renderers().size(), before + 2);
}

TEST_F(RendererMotionTest, AMedalWhoseTargetIsItsAppearancePointArrivesAtOnce) {
  MedalDynamicRenderer medal(desktop.get(), desktop->impl(), 5, 0, Point(400, 300));
  // A zero-length flight ends on the first update, and the position must stay finite and not be a
  // division by zero.
  medal.update(0.03f);
  EXPECT_TRUE(medal.is_finished());
  EXPECT_TRUE(impl().medal_row.cell(5, 0).renderer);
  float x = 0, y = 0;
  medal.spot().float_position(x, y);
  EXPECT_TRUE(std::isfinite(x) && std::isfinite(y));
}

TEST_F(RendererMotionTest, MedalsFlyToTheirCellsAndRestThereCounting) {
  set_config<bool>("debug/@draw_medal_name", false);
  impl().fly_medal(3, 0);
  impl().fly_medal(7, 2);
  // A repeat of the same kind adds to its cell's count and to the player's medal count, with no
  // new place. Each flight still gets its own flying renderer.
  impl().fly_medal(3, 0); // a second of the same kind: the same cell
  const MedalRow& row = impl().medal_row;
  EXPECT_EQ(row.places_used(), 2);
  EXPECT_EQ(row.cell(3, 0).count, 2);
  EXPECT_EQ(row.cell(3, 0).x, 100);
  EXPECT_EQ(row.cell(3, 0).y, 20);
  // The second used place is 30 px to the right of the first.
  EXPECT_EQ(row.cell(7, 2).x, 130);
  EXPECT_EQ(in_list<MedalDynamicRenderer>().size(), 3u);
  const auto player = session->profile()->campaign_player();
  EXPECT_EQ(player->medal_count(3, 0), 2);
  EXPECT_EQ(player->medal_count(7, 2), 1);

  run(100, 0.1f);
  std::vector<MedalStaticRenderer*> resting = in_list<MedalStaticRenderer>();
  ASSERT_EQ(resting.size(), 2u);
  MedalStaticRenderer* two = row.cell(3, 0).renderer.get();
  EXPECT_EQ(two->count(), 2);
  EXPECT_EQ(row.cell(7, 2).renderer->count(), 1);
  // Centred on its cell.
  EXPECT_EQ(two->top_left(), math::Point2<int>(100 - 8, 20 - 8));
  // The resting medal's control has the same 16 × 16 box as its image, at the same top-left.
  EXPECT_EQ(two->control().position(), (app::Point{92, 12}));
  EXPECT_EQ(two->control().size(), (app::Size{16, 16}));
  EXPECT_LT(two->layer(), 1000) << "under the chains, the shooter and its balls";
}

TEST_F(RendererMotionTest, TheNinthMedalKindOpensTheSecondRow) {
  for (int k = 0; k < 9; ++k) impl().fly_medal(k, 0);
  EXPECT_EQ(impl().medal_row.cell(7, 0).x, 100 + 7 * 30);
  // Eight places fit in a row: the ninth kind starts again at x 100, 25 px lower.
  EXPECT_EQ(impl().medal_row.cell(8, 0).x, 100);
  EXPECT_EQ(impl().medal_row.cell(8, 0).y, 20 + 25);
}

TEST_F(RendererMotionTest, ARowWidthBelowOneCountsAsOne) {
  dir.write(
      "Skin.xml",
      "<menu><game><medals><game-screen position=\"10 10\" dimensions=\"5 7\"/></medals></game>"
      "<trophy-room><medals><appearance_in_game position=\"0 0\" "
      "speed=\"1\"/></medals></trophy-room></menu>");
  // The skin is reloaded so the medal row layout comes from this file.
  app::Skin::create_and_load(resources.get(), "Common");
  impl().fly_medal(0, 0);
  impl().fly_medal(1, 0);
  // With one place a row, the second kind starts a new row at x 10, 7 lower than the first.
  EXPECT_EQ(impl().medal_row.cell(1, 0).x, 10);
  EXPECT_EQ(impl().medal_row.cell(1, 0).y, 17);
}

TEST_F(RendererMotionTest, ARestingMedalWritesItsCountFromTwoOn) {
  set_config<bool>("debug/@draw_medal_name", false);
  MedalStaticRenderer medal(desktop.get(), 1, 0, math::Point2<int>(50, 60));
  const std::vector<std::string> one = drawn(medal);
  ASSERT_EQ(one.size(), 1u);
  // A count of one draws only the image, centred on (50, 60).
  EXPECT_EQ(one[0], "Blit ? at 42,52 from 0,0,16,16 c=255,255,255,255 m0");
  medal.add_one();
  const std::vector<std::string> two = drawn(medal);
  ASSERT_EQ(two.size(), 2u);
  // The digit's right edge at the image's right edge (42 + 16), its baseline
  // at the image's bottom (52 + 16) less the glyph's ascent of 6.
  EXPECT_EQ(two[1].substr(0, two[1].find(" from")), "Blit ? at 54,62");
  EXPECT_NE(two[1].find("from 8,0,4,6"), std::string::npos) << two[1];
  EXPECT_NE(two[1].find("c=255,255,0,255"), std::string::npos) << two[1];
}

TEST_F(RendererMotionTest, TheMedalRowSavesAndLoads) {
  impl().fly_medal(3, 0);
  impl().fly_medal(3, 0);
  impl().fly_medal(20, 0);
  run(100, 0.1f);
  // Kind 3 flies twice and kind 20 once. The run lets all three flights arrive before saving.
  std::stringbuf buffer;
  io::OStream out(&buffer);
  impl().medal_row.save(out);
  // The saved length is fixed by these constants, whatever the number of medals.
  EXPECT_EQ(buffer.str().size(), 1u + 4u + 24u * 3u * 12u);

  // Renderers and the row are cleared before loading, so a load must rebuild the resting renderers
  // itself: one per used cell.
  renderers().clear();
  impl().medal_row.reset();
  EXPECT_EQ(impl().medal_row.cell(3, 0).count, 0);
  io::IStream in(&buffer);
  impl().medal_row.load(in);
  const MedalRow& row = impl().medal_row;
  EXPECT_EQ(row.places_used(), 2);
  EXPECT_EQ(row.cell(3, 0).count, 2);
  EXPECT_EQ(row.cell(20, 0).x, 130);
  ASSERT_TRUE(row.cell(3, 0).renderer);
  EXPECT_EQ(row.cell(3, 0).renderer->count(), 2);
  EXPECT_FALSE(row.cell(4, 0).renderer);
  EXPECT_EQ(in_list<MedalStaticRenderer>().size(), 2u);
}

TEST_F(RendererMotionTest, AMedalRowCutShortChangesNothing) {
  impl().fly_medal(6, 1);
  std::stringbuf buffer;
  io::OStream out(&buffer);
  impl().medal_row.save(out);
  std::stringbuf cut(buffer.str().substr(0, 100));
  io::IStream in(&cut);
  // The load throws on a truncated stream and leaves the existing row, its counts and used places,
  // untouched.
  EXPECT_ANY_THROW(impl().medal_row.load(in));
  EXPECT_EQ(impl().medal_row.cell(6, 1).count, 1);
  EXPECT_EQ(impl().medal_row.places_used(), 1);
}

} // namespace
} // namespace vorsk::zv::gui
