/*
 * Tests the renderers of game objects by recording their drawing. drawn() runs draw or draw_shadow
 * into a RecordingImage and returns its call strings, which tests compare whole or up to " clip"
 * or " from". Objects are announced to the fixture, which attaches properties and renderers that
 * renderer_of finds by type; some renderers are built directly instead. set_3d toggles between
 * rotated or float-placed blits and plain whole-pixel blits. Expected numbers come from the test
 * skin's cel sizes and offsets. PlatformRendererTest starts its game with options of its own.
 */
#include <cmath>
#include <string>
#include <vector>

#include <boost/pointer_cast.hpp>

#include "DesktopFixture.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "gui/DoorRenderer.h"
#include "gui/GorvathRegionRenderer.h"
#include "gui/ObjRenderer.h"
#include "gui/ObjectProperty.h"
#include "gui/PlatformRenderer.h"
#include "logic/Ball.h"
#include "logic/FallingBonus.h"
#include "logic/GameBonuses.h"
#include "logic/GorvathRegion.h"
#include "logic/Lift.h"
#include "logic/Platform.h"
#include "logic/PowerBalls.h"
#include "support/RecordingImage.h"
#include "vorsk/app/gui/Skin.h"

namespace vorsk::zv::gui {
namespace {

using gui_test::set_config;
using Point = math::Point2<float>;
using Calls = std::vector<std::string>;

constexpr float pi = 3.1415927f;

class DrawingFixture : public gui_test::DesktopFixture {
protected:
  // A fresh 1000 × 1000 frame for each call, so calls from earlier draws never mix in.
  Calls drawn(BasicRenderer& r, bool shadow = false) {
    test::RecordingImage frame(1000, 1000);
    Kit::Graphics g(&frame);
    if (shadow)
      r.draw_shadow(&g);
    else
      r.draw(&g);
    return frame.mCalls;
  }

  // A ball of the colour with the factory's properties and renderer.
  boost::shared_ptr<logic::Ball> ball_at(Point p, int colour = 1) {
    boost::shared_ptr<logic::Ball> b(new logic::Ball(p, 0, logic::BallType(0, colour)));
    announce(b);
    return b;
  }
  template <class R>
  R& renderer_of(const logic::Obj* o) {
    // Returns the first renderer of type R attached to the object; with none, the exception fails
    // the test.
    for (const auto& r : renderers_of(o))
      if (auto* found = dynamic_cast<R*>(r.get())) return *found;
    throw std::runtime_error("no such renderer");
  }
};

class ObjRendererTest : public DrawingFixture {
protected:
  // Each test here starts with a running game.
  ObjRendererTest() { start_game(); }
};

TEST_F(ObjRendererTest, ARotationStripShowsItsPhasesCelWith3DAndTheFirstCelWithout) {
  boost::shared_ptr<logic::Ball> ball = ball_at(Point(100.7f, 50.2f));
  ball->set_rotation(pi);
  ball->set_angle(0.5f);
  ObjRenderer& r = renderer_of<ObjRenderer>(ball.get());
  r.update(0);
  // Phase π of 16 cels gives cel 8; with cels 8 wide its source x is 64.
  EXPECT_EQ(r.cel(), 8);
  const Calls with = drawn(r);
  ASSERT_EQ(with.size(), 1u);
  // Centred: the cel's top-left at the position less the integer half cel.
  EXPECT_EQ(with[0].substr(0, with[0].find(" clip")), "BlitRotated ? at 96.7,46.2 from 64,0,8,8");
  EXPECT_NE(with[0].find("angle 0.5 centre 4,4"), std::string::npos) << with[0];

  set_3d(false);
  // Without 3-D the first cel is shown, unrotated, at a whole-pixel position: 96.7 becomes 97 and
  // 46.2 becomes 46.
  EXPECT_EQ(drawn(r), Calls{"Blit ? at 97,46 from 0,0,8,8 c=255,255,255,255 m0"});
}

TEST_F(ObjRendererTest, ThePhaseCelIntoAFrame) {
  // Drawn for real into a frame: the pixel under the ball is cel 8's colour.
  boost::shared_ptr<logic::Ball> ball = ball_at(Point(40, 30));
  ball->set_rotation(pi);
  ObjRenderer& r = renderer_of<ObjRenderer>(ball.get());
  r.update(0);
  Kit::MemoryImage frame(&app);
  frame.Create(80, 60);
  Kit::Graphics g(&frame);
  r.draw(&g);
  // Cels differ by 10 in red; blending may round by one.
  const auto red = [&] { return static_cast<int>((frame.GetBits()[30 * 80 + 40] >> 16) & 0xFF); };
  const auto cel_red = [](int k) {
    return static_cast<int>((gui_test::cel_colour(k) >> 16) & 0xFF);
  };
  EXPECT_NEAR(red(), cel_red(8), 2);
  set_3d(false);
  frame.Clear();
  r.draw(&g);
  EXPECT_NEAR(red(), cel_red(0), 2);
}

TEST_F(ObjRendererTest, CelsFromPhases) {
  // A phase just below 0 wraps to 2π in float arithmetic: the last cel, not
  // one past it.
  const struct {
    float phase;
    int cels, cel;
  } cases[] = {{0, 16, 0},           {pi, 16, 8},      {-pi / 2, 16, 12}, {2 * pi + 0.1f, 16, 0},
               {6.2831850f, 16, 15}, {-1e-9f, 16, 15}, {1.0f, 1, 0},      {1.0f, 0, 0}};
  for (const auto& c : cases) EXPECT_EQ(cel_from_phase(c.phase, c.cels), c.cel) << c.phase;
}

TEST_F(ObjRendererTest, AShadowSlidesTowardItsTarget) {
  const struct {
    float speed;
    Point after_one, after_two;
  } cases[] = {{100, Point(5, 0), Point(10, 0)}, {0, Point(0, 0), Point(0, 0)}};
  for (const auto& c : cases) {
    boost::shared_ptr<logic::Obj> o(new logic::Obj(Point(50, 50), 2000));
    impl().attach_image_property(*o, "stop", 1);
    impl().attach_shadow(*o, "stop_shadow", Point(0, 0), Point(10, 0), c.speed);
    ObjRenderer r(desktop.get(), o, false, 0);
    r.update(0.05f);
    EXPECT_EQ(r.shadow_offset(), c.after_one) << c.speed;
    r.update(0.05f);
    EXPECT_EQ(r.shadow_offset(), c.after_two) << c.speed;
  }
}

TEST_F(ObjRendererTest, ShadowsShowOnlyWith3D) {
  boost::shared_ptr<logic::Ball> ball = ball_at(Point(20, 20));
  ObjRenderer& r = renderer_of<ObjRenderer>(ball.get());
  const Calls with = drawn(r, true);
  ASSERT_EQ(with.size(), 1u);
  // The 8 × 8 shadow centred on the ball moved by the skin's (2, 3).
  EXPECT_EQ(with[0].substr(0, with[0].find(" clip")), "BlitAtFloat ? at 18,19 from 0,0,8,8");
  set_3d(false);
  // Without 3-D the shadow pass draws nothing for a ball.
  EXPECT_TRUE(drawn(r, true).empty());
}

TEST_F(ObjRendererTest, AJewelsGlowIsDrawnInTheShadowPassEvenWithout3D) {
  boost::shared_ptr<logic::Obj> jewel(
      new logic::BonusJewel(&impl().game.bonuses(), Point(60, 60), 1));
  announce(jewel);
  ObjRenderer& r = renderer_of<ObjRenderer>(jewel.get());
  r.update(0.01f);
  set_3d(false);
  const Calls shadow = drawn(r, true);
  ASSERT_EQ(shadow.size(), 1u);
  // The glow's top-left lies 3 pixels up and left of the jewel's position (60, 60).
  EXPECT_EQ(shadow[0].substr(0, shadow[0].find(" from")), "Blit ? at 57,57");
}

TEST_F(ObjRendererTest, BonusNamesAreWrittenOnlyWhenConfigured) {
  logic::GameBonuses& m = impl().game.bonuses();
  const struct {
    boost::shared_ptr<logic::Obj> bonus;
    const char* name;
  } cases[] = {
      {boost::shared_ptr<logic::Obj>(new logic::BonusBomb(&m, Point(30, 40))), "Bomb"},
      {boost::shared_ptr<logic::Obj>(new logic::BonusJewel(&m, Point(30, 40), 2)), "Jewel2"},
      {boost::shared_ptr<logic::Obj>(new logic::BonusCoin(&m, Point(30, 40))), ""},
      {boost::shared_ptr<logic::Obj>(new logic::BonusSequenceAcceleration(&m, Point(30, 40))),
       "SequenceAcceleration"},
  };
  for (const auto& c : cases) {
    announce(c.bonus);
    // Each bonus type gives its own name, the jewel's including its number; the coin gets none.
    EXPECT_EQ(renderer_of<ObjRenderer>(c.bonus.get()).debug_name(), c.name);
  }
  // Only the bomb announced after this change is checked for the setting.
  set_config<bool>("debug/@draw_bonus_name", false);
  boost::shared_ptr<logic::Obj> bomb(new logic::BonusBomb(&m, Point(30, 40)));
  announce(bomb);
  ObjRenderer& quiet = renderer_of<ObjRenderer>(bomb.get());
  EXPECT_EQ(quiet.debug_name(), "");
  // With no name, the only drawing call is the image.
  EXPECT_EQ(drawn(quiet).size(), 1u) << "the image only";
}

TEST_F(ObjRendererTest, AnAdditiveObjectDrawsAdditivelyAndRestoresTheMode) {
  boost::shared_ptr<logic::Obj> o(new logic::Obj(Point(50, 50), 0));
  impl().attach_image_property(*o, "ball-red", 0);
  ObjRenderer r(desktop.get(), o, true, 0);
  test::RecordingImage frame(800, 600);
  Kit::Graphics g(&frame);
  r.draw(&g);
  ASSERT_EQ(frame.mCalls.size(), 1u);
  // "m1" in the recorded call is the draw mode of the blit; afterwards the graphics is back in
  // Normal mode.
  EXPECT_NE(frame.mCalls[0].find("m1"), std::string::npos) << frame.mCalls[0];
  EXPECT_EQ(g.GetDrawMode(), Kit::DrawMode::Normal);
}

TEST_F(ObjRendererTest, AnObjectWithoutImageDrawsNothingButLives) {
  boost::shared_ptr<logic::Obj> o(new logic::Obj(Point(50, 50), 0));
  ObjRenderer r(desktop.get(), o, false, 0);
  EXPECT_EQ(r.image(), nullptr);
  EXPECT_TRUE(drawn(r).empty());
  // An object without an image draws nothing but is not finished, so it is kept.
  EXPECT_FALSE(r.is_finished());
}

TEST_F(ObjRendererTest, ASpinningObjectTurnsItsLogicPhaseAndFollowsItsLayer) {
  boost::shared_ptr<logic::Ball> bomb(new logic::BallBomb(2000));
  bomb->set_position(Point(10, 10));
  announce(bomb);
  GlowingObjRenderer& r = renderer_of<GlowingObjRenderer>(bomb.get());
  r.update(0.25f);
  // One turn a second: 0.25 s gives a quarter turn, 2π × 0.25, which shows cel 4.
  EXPECT_NEAR(bomb->rotation(), 6.2831855f * 0.25f, 1e-5);
  EXPECT_EQ(r.cel(), 4);
  bomb->set_layer(3000);
  r.update(0.01f);
  // A layer change on the object is taken up by the next update.
  EXPECT_EQ(r.layer(), 3000);
}

TEST_F(ObjRendererTest, AGlowShowsAOnThePlatformAndBOtherwise) {
  boost::shared_ptr<logic::Ball> bomb(new logic::BallBomb(2000));
  bomb->set_position(Point(100, 100));
  announce(bomb);
  GlowingObjRenderer& r = renderer_of<GlowingObjRenderer>(bomb.get());
  r.update(0.3f); // glows of 0.5 s over four cels: cel 2
  set_3d(false);
  const Calls away = drawn(r);
  ASSERT_EQ(away.size(), 2u);
  // Glow cel 2 of cels 6 wide is source x 12, placed at 100 − 3 = 97.
  EXPECT_EQ(away[1], "Blit ? at 97,97 from 12,0,6,6 c=255,255,255,255 m0");
  bomb->set_layer(3000);
  // On layer 3000 the bomb still draws two calls, but no longer draws a shadow.
  EXPECT_EQ(drawn(r).size(), 2u);
  EXPECT_TRUE(drawn(r, true).empty()) << "no shadow on the platform";
}

TEST_F(ObjRendererTest, TheWildBallAnimatesWithItsStarsOnTop) {
  boost::shared_ptr<logic::Ball> wild = ball_at(Point(200, 100), 9);
  AnimatedObjRenderer& r = renderer_of<AnimatedObjRenderer>(wild.get());
  r.update(0.2f);
  wild->set_position(Point(210, 100));
  r.update(0.2f);
  set_3d(false);
  const Calls calls = drawn(r);
  ASSERT_EQ(calls.size(), 2u);
  // Ball animation 0.5 s over four cels: 0.4 s in shows cel 3; the stars'
  // 1.5 s over four: cel 1. Both follow the ball.
  EXPECT_EQ(calls[0], "Blit ? at 207,97 from 18,0,6,6 c=255,255,255,255 m0");
  // The ball moved to x 210 before the second update, so both calls use 210 − 3 = 207. The star
  // cel 1 is source x 6.
  EXPECT_EQ(calls[1], "Blit ? at 207,97 from 6,0,6,6 c=255,255,255,255 m0");
}

TEST_F(ObjRendererTest, DoorCelsFollowTheDoorsValue) {
  boost::shared_ptr<logic::Door> door(new logic::Door);
  door->set_position(Point(300, 200));
  DoorRenderer r(desktop.get(), door);
  const struct {
    float v;
    int cel;
  } cases[] = {{0.5f, 4}, {1.0f, 0}, {0.0f, 7}, {-0.5f, 7}, {1.5f, 0}, {0.99f, 0}, {0.01f, 7}};
  // The cases map 1 to cel 0 and 0 to cel 7, with values outside 0..1 clamped to the end cels.
  // 0.99 still gives 0 and 0.01 gives 7.
  for (const auto& c : cases) EXPECT_EQ(r.cel_for(c.v), c.cel) << c.v;
  // A new door's value is 0: the last cel, centred.
  EXPECT_EQ(drawn(r), Calls{"Blit ? at 295,195 from 70,0,10,10 c=255,255,255,255 m0"});
  door->reset();
  // After reset the first cel shows.
  EXPECT_EQ(drawn(r), Calls{"Blit ? at 295,195 from 0,0,10,10 c=255,255,255,255 m0"});
  set_3d(false);
  EXPECT_EQ(drawn(r), Calls{"Blit ? at 295,195 from 0,0,10,10 c=255,255,255,255 m0"});
  // The door keeps drawing while the game is paused.
  EXPECT_TRUE(r.draw_while_paused());
}

TEST_F(ObjRendererTest, HeadsAndTailsCycleTheirCelsAlongTheirAngle) {
  boost::shared_ptr<logic::GorvathRegion> tail(
      new logic::GorvathRegion(logic::GorvathRegion::tail, nullptr));
  tail->set_position(Point(100, 100));
  tail->set_angle(pi / 2);
  tail->set_layer(7);
  GorvathRegionRenderer r(desktop.get(), tail);
  // The layer is −1 until the first update copies the region's layer 7.
  EXPECT_EQ(r.layer(), -1);
  r.update(0.5f); // one cycle a second: half a turn, cel 2 of 4
  EXPECT_EQ(r.layer(), 7);
  EXPECT_NEAR(tail->rotation(), pi, 1e-5);
  const Calls calls = drawn(r);
  ASSERT_EQ(calls.size(), 1u);
  // Offset −20 along (sin a, cos a) = (1, 0): centre (80, 100).
  EXPECT_EQ(calls[0].substr(0, calls[0].find(" clip")), "BlitRotated ? at 77,97 from 12,0,6,6");
  set_3d(false);
  EXPECT_EQ(drawn(r), calls) << "the same without 3-D";
}

TEST_F(ObjRendererTest, ACycleTimeOfZeroStopsTheAnimation) {
  set_config<float>("render/@gorvath_head_time_animation", 0.0f);
  boost::shared_ptr<logic::GorvathRegion> head(new logic::GorvathRegion);
  GorvathRegionRenderer r(desktop.get(), head);
  // A cycle time of zero gives a phase speed of zero, so the rotation stays 0 however long the
  // update.
  EXPECT_EQ(r.phase_speed(), 0);
  r.update(1);
  EXPECT_EQ(head->rotation(), 0);
}

class PlatformRendererTest : public DrawingFixture {
protected:
  PlatformRendererTest() {
    GameOptions options;
    options.storage = 2;
    options.chain_size = 3;
    start_game(options);
  }
  logic::Platform& platform() { return *impl().game.platform(); }
  PlatformRenderer& renderer() { return renderer_of<PlatformRenderer>(&platform()); }
  void intensify() {
    // Catching an intensifier bonus intensifies the platform until the bonuses end it.
    logic::BonusIntensifier bonus(&impl().game.bonuses(), Point());
    bonus.on_catch();
  }
};

TEST_F(PlatformRendererTest, TheLoadedBallShowsInBothSlots) {
  ASSERT_NE(platform().current_ball(), nullptr);
  PlatformRenderer& r = renderer();
  r.update(0.01f);
  ASSERT_NE(r.ball_image(), nullptr);
  const Calls calls = drawn(r);
  // Three calls: the platform, then the same ball in two slots.
  ASSERT_EQ(calls.size(), 3u) << "the platform, then the ball twice; no lightning idle";
  // The platform centred on (400, 560); the slots from its top-left (380, 550).
  EXPECT_EQ(calls[0].substr(0, calls[0].find(" from")), "BlitAtFloat ? at 380,550");
  EXPECT_EQ(calls[1].substr(0, calls[1].find(" from")), "BlitAtFloat ? at 415,563");
  EXPECT_EQ(calls[2].substr(0, calls[2].find(" from")), "BlitAtFloat ? at 480,563");
  // Both slots show the same cel of the ball.
  EXPECT_EQ(calls[1].substr(calls[1].find(" from")), calls[2].substr(calls[2].find(" from")));
  // Its shadow lies at its position moved by the skin's (4, 5), with 3-D or not.
  set_3d(false);
  const Calls shadow = drawn(r, true);
  ASSERT_EQ(shadow.size(), 1u);
  EXPECT_EQ(shadow[0].substr(0, shadow[0].find(" from")), "BlitAtFloat ? at 404,565");
}

TEST_F(PlatformRendererTest, WithoutABallNeitherSlotIsDrawn) {
  impl().game.set_phase(logic::losing); // the platform may not load
  PlatformRenderer& r = renderer();
  r.update(0.01f);
  EXPECT_EQ(r.ball_image(), nullptr);
  EXPECT_EQ(drawn(r).size(), 1u);
}

TEST_F(PlatformRendererTest, LightningsComeOnlyWhileIntensifiedAtMostOnePerUpdate) {
  PlatformRenderer& r = renderer();
  ASSERT_EQ(r.lightnings().size(), 3u);
  const auto playing = [&] {
    int n = 0;
    for (const auto& l : r.lightnings()) n += l->is_playing() ? 1 : 0;
    return n;
  };
  for (int i = 0; i < 5; ++i) r.update(0.05f);
  EXPECT_EQ(playing(), 0);
  // While the platform is not intensified no lightning starts, and the next time stays infinite.
  EXPECT_TRUE(std::isinf(r.next_lightning_time()));

  intensify();
  ASSERT_TRUE(platform().is_intensified());
  r.update(0.01f);
  EXPECT_EQ(playing(), 1) << "the first comes at once";
  // Within the skin's bounds as the run read them, once: a skin an earlier
  // test loaded may have given them.
  const float next = r.next_lightning_time();
  const LightningTiming& timing = platform_lightning_timing();
  EXPECT_GE(next, impl().game.time() + timing.dtime_min);
  EXPECT_LE(next, impl().game.time() + timing.dtime_max);
  r.update(0.01f);
  EXPECT_EQ(playing(), 1) << "not before the drawn time";
  // Time passes in the game, one update at a time: never two starts in one.
  int most = 0;
  // 200 updates of 0.05 s are 10 s of game time, checked one update at a time.
  for (int i = 0; i < 200; ++i) {
    const int before = playing();
    impl().game.update(0.05f);
    r.update(0.05f);
    most = std::max(most, playing() - before);
  }
  EXPECT_LE(most, 1);
  // Ending the intensifier makes the next update set the next time back to infinity.
  impl().game.bonuses().end_intensifier();
  r.update(0.01f);
  EXPECT_TRUE(std::isinf(r.next_lightning_time()));
}

TEST_F(PlatformRendererTest, AnIdleLiftIsNotDrawnButLives) {
  LiftRenderer* r = nullptr;
  // Searches all renderers; the last LiftRenderer found is kept.
  for (const auto& each : renderers())
    if (auto* found = dynamic_cast<LiftRenderer*>(each.get())) r = found;
  ASSERT_NE(r, nullptr);
  auto lift = boost::dynamic_pointer_cast<logic::Lift>(r->get_obj().lock());
  ASSERT_TRUE(lift);
  ASSERT_EQ(lift->state(), logic::Lift::idle);
  // An idle lift draws nothing but is not finished, so its renderer is kept.
  EXPECT_TRUE(drawn(*r).empty());
  EXPECT_FALSE(r->is_finished());
  lift->launch({logic::Color::red});
  ASSERT_NE(lift->state(), logic::Lift::idle);
  // Left edge centred (the lift image is 16 wide), top edge at the lift's y.
  const Calls calls = drawn(*r);
  ASSERT_EQ(calls.size(), 1u);
  // The position is rounded by adding 0.5 and truncating: a lift at x 100.3 gives 100.3 − 8 + 0.5
  // = 92.8, truncated to 92.
  EXPECT_EQ(calls[0].substr(0, calls[0].find(" from")),
            "Blit ? at " + std::to_string(static_cast<int>(lift->position().x - 8 + 0.5f)) + "," +
                std::to_string(static_cast<int>(lift->position().y + 0.5f)));
  // Lifts keep drawing while the game is paused.
  EXPECT_TRUE(r->draw_while_paused());
}

} // namespace
} // namespace vorsk::zv::gui
