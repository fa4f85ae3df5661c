/*
 * Checks which renderers the desktop creates for each kind of game object and which image and
 * shadow properties it attaches to them. A test announces an object to the desktop, then looks up
 * its renderers by object and reads the properties attached to the object. Further tests check
 * that renderers end when their objects go, that a change of look replaces only that object's
 * renderers, and that live counts and configuration values are respected. RunningGameTest repeats
 * these checks for the objects of a game started with set options.
 */
#include <string>
#include <vector>

#include <boost/pointer_cast.hpp>

#include "DesktopFixture.h"
#include "gui/DoorRenderer.h"
#include "gui/EffectRenderer.h"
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
#include "logic/Sequence.h"

namespace vorsk::zv::gui {
namespace {

using Point = math::Point2<float>;
using gui_test::set_config;

class RendererFactoryTest : public gui_test::DesktopFixture {
protected:
  // Every test starts from a running game, so the platform and the bonus manager already exist.
  RendererFactoryTest() { start_game(); }

  // A null result means the object has no image property, or one of a different type under that
  // key.
  static boost::shared_ptr<ObjectPropertyImage> image_of(const logic::Obj& o) {
    return boost::dynamic_pointer_cast<ObjectPropertyImage>(o.property(ObjectPropertyImage::key()));
  }
  static boost::shared_ptr<ObjectPropertyShadow> shadow_of(const logic::Obj& o) {
    return boost::dynamic_pointer_cast<ObjectPropertyShadow>(
        o.property(ObjectPropertyShadow::key()));
  }

  // The class names of an object's renderers, in list order.
  std::vector<std::string> kinds_of(const logic::Obj* o) {
    std::vector<std::string> out;
    for (const auto& r : renderers_of(o)) {
      BasicRenderer* p = r.get();
      if (dynamic_cast<GlowingObjRenderer*>(p))
        out.push_back("glowing");
      else if (dynamic_cast<ObjRenderer*>(p))
        out.push_back("obj");
      else if (dynamic_cast<AnimatedObjRenderer*>(p))
        out.push_back("animated");
      else if (dynamic_cast<EffectRendererTail*>(p))
        out.push_back("tail");
      else if (dynamic_cast<EffectRendererShining*>(p))
        out.push_back("shining");
      else if (dynamic_cast<PlatformRenderer*>(p))
        out.push_back("platform");
      else if (dynamic_cast<GorvathRegionRenderer*>(p))
        out.push_back("region");
      else if (dynamic_cast<DoorRenderer*>(p))
        out.push_back("door");
      else if (dynamic_cast<LiftRenderer*>(p))
        out.push_back("lift");
      else
        out.push_back("other");
    }
    return out;
  }

  // The game's bonus manager, which every falling bonus is built with.
  logic::GameBonuses& bonuses() { return impl().game.bonuses(); }
};

using Kinds = std::vector<std::string>;

TEST_F(RendererFactoryTest, ThePlatformGetsItsImageShadowAndRenderer) {
  logic::Platform* platform = impl().game.platform().get();
  ASSERT_NE(platform, nullptr);
  EXPECT_EQ(kinds_of(platform), Kinds{"platform"});
  EXPECT_EQ(image_of(*platform)->resource_id(), "platform");
  EXPECT_EQ(image_of(*platform)->rotation_strip(), 0);
  EXPECT_EQ(shadow_of(*platform)->resource_id(), "platform_shadow");
  // The platform's shadow has a fixed offset of (4, 5) and speed 0, so it never drifts.
  EXPECT_EQ(shadow_of(*platform)->offset(), Point(4, 5));
  EXPECT_EQ(shadow_of(*platform)->speed(), 0);
}

TEST_F(RendererFactoryTest, BallsByKindAndColour) {
  const struct {
    const char* what;
    boost::shared_ptr<logic::Ball> ball;
    const char* image; // empty: no image property
    bool shadow;
    Kinds kinds;
    // Expected rotation_speed of the ball's ObjRenderer. 6.2831855f is 2π as a float, and 0 means
    // the ball does not rotate.
    float rotation_speed;
  } cases[] = {
      {"plain red",
       boost::shared_ptr<logic::Ball>(new logic::Ball(Point(10, 10), 0, logic::BallType(0, 1))),
       "ball-red",
       true,
       {"obj"},
       0},
      {"plain white",
       boost::shared_ptr<logic::Ball>(new logic::Ball(Point(10, 10), 0, logic::BallType(0, 8))),
       "ball-white",
       true,
       {"obj"},
       0},
      {"plain of an unknown colour",
       boost::shared_ptr<logic::Ball>(new logic::Ball(Point(), 0, logic::BallType(0, 12))),
       "ball-red",
       true,
       {"obj"},
       0},
      {"wild",
       boost::shared_ptr<logic::Ball>(new logic::Ball(Point(10, 10), 0, logic::BallType(0, 9))),
       "",
       true,
       {"animated"},
       0},
      {"bomb",
       boost::shared_ptr<logic::Ball>(new logic::BallBomb(0)),
       "ball-bomb",
       false,
       {"glowing"},
       6.2831855f},
      {"lightning",
       boost::shared_ptr<logic::Ball>(new logic::BallLightning(0)),
       "ball-lightning",
       false,
       {"glowing"},
       6.2831855f},
      {"aiming hit",
       boost::shared_ptr<logic::Ball>(new logic::BallAimingHit(0)),
       "ball-aiming_hit",
       false,
       {"obj"},
       6.2831855f},
  };
  for (const auto& c : cases) {
    announce(c.ball);
    EXPECT_EQ(kinds_of(c.ball.get()), c.kinds) << c.what;
    const auto image = image_of(*c.ball);
    // An empty image string means no image property is expected; `*c.image` is false only for "".
    if (*c.image) {
      ASSERT_TRUE(image) << c.what;
      EXPECT_EQ(image->resource_id(), c.image) << c.what;
      EXPECT_EQ(image->rotation_strip(), 1) << c.what;
    } else {
      EXPECT_FALSE(image) << c.what;
    }
    const auto shadow = shadow_of(*c.ball);
    // Bonus balls (bomb, lightning, aiming hit) get no shadow; plain and wild balls get
    // "ball_shadow" at offset (2, 3).
    EXPECT_EQ(bool(shadow), c.shadow) << c.what;
    if (shadow) {
      EXPECT_EQ(shadow->resource_id(), "ball_shadow");
      EXPECT_EQ(shadow->offset(), Point(2, 3));
    }
    for (const auto& r : renderers_of(c.ball.get())) {
      // Glowing renderers also match this cast, so their rotation speed is checked too. The
      // animated wild-ball renderer is skipped.
      if (auto* obj = dynamic_cast<ObjRenderer*>(r.get())) {
        EXPECT_EQ(obj->rotation_speed(), c.rotation_speed) << c.what;
      }
    }
  }
  // The wild ball's stars are its animation's own spot.
  const auto wild = renderers_of(cases[3].ball.get());
  // cases[3] is the wild ball, whose one renderer is animated.
  EXPECT_TRUE(dynamic_cast<AnimatedObjRenderer&>(*wild[0]).own_spot());
}

// Colour 0 yields no renderer and no properties, so the desktop's list keeps its size.
TEST_F(RendererFactoryTest, AnEmptyPlainBallGetsNothing) {
  const std::size_t before = renderers().size();
  boost::shared_ptr<logic::Ball> empty(new logic::Ball(Point(), 0, logic::BallType(0, 0)));
  announce(empty);
  EXPECT_EQ(renderers().size(), before);
  EXPECT_FALSE(image_of(*empty));
  EXPECT_FALSE(shadow_of(*empty));
}

TEST_F(RendererFactoryTest, EveryFallingBonusKind) {
  logic::GameBonuses& m = bonuses();
  const Point p(200, 200);
  const struct {
    boost::shared_ptr<logic::Obj> bonus;
    const char* image;
    const char* shadow;
    Kinds kinds;
  } cases[] = {
      {boost::shared_ptr<logic::Obj>(new logic::BonusWildBall(&m, p)),
       "wild_ball",
       "wild_ball_shadow",
       {"tail", "obj"}},
      {boost::shared_ptr<logic::Obj>(new logic::BonusSlowing(&m, p)),
       "slowing",
       "slowing_shadow",
       {"tail", "obj"}},
      {boost::shared_ptr<logic::Obj>(new logic::BonusGoBack(&m, p)),
       "go_back",
       "go_back_shadow",
       {"tail", "obj"}},
      {boost::shared_ptr<logic::Obj>(new logic::BonusStop(&m, p)),
       "stop",
       "stop_shadow",
       {"tail", "obj"}},
      {boost::shared_ptr<logic::Obj>(new logic::BonusBomb(&m, p)),
       "bomb",
       "bomb_shadow",
       {"tail", "obj"}},
      {boost::shared_ptr<logic::Obj>(new logic::BonusLightning(&m, p)),
       "lightning",
       "lightning_shadow",
       {"tail", "obj"}},
      {boost::shared_ptr<logic::Obj>(new logic::BonusColorBomb(&m, p, 3)),
       "colorbomb-blue",
       "colorbomb_shadow",
       {"tail", "obj"}},
      {boost::shared_ptr<logic::Obj>(new logic::BonusColorBomb(&m, p, 9)),
       "colorbomb-red",
       "colorbomb_shadow",
       {"tail", "obj"}},
      {boost::shared_ptr<logic::Obj>(new logic::BonusPullIn(&m, p)),
       "pull_in",
       "pull_in_shadow",
       {"tail", "obj"}},
      {boost::shared_ptr<logic::Obj>(new logic::BonusIntensifier(&m, p)),
       "intensifier",
       "intensifier_shadow",
       {"tail", "obj"}},
      {boost::shared_ptr<logic::Obj>(new logic::BonusProgress(&m, p)),
       "progress",
       "progress_shadow",
       {"tail", "obj"}},
      {boost::shared_ptr<logic::Obj>(new logic::BonusJewel(&m, p, 2)),
       "jewel2",
       "jewel2_shadow",
       {"tail", "obj"}},
      {boost::shared_ptr<logic::Obj>(new logic::BonusCoin(&m, p)),
       "coin",
       "coin_shadow",
       {"tail", "obj", "shining"}},
      {boost::shared_ptr<logic::Obj>(new logic::BonusLetter(&m, p, 'L')),
       "letter_2",
       "letter_2_shadow",
       {"tail", "obj"}},
      {boost::shared_ptr<logic::Obj>(new logic::BonusLetter(&m, p, 'Q')),
       "letter_0",
       "letter_0_shadow",
       {"tail", "obj"}},
      {boost::shared_ptr<logic::Obj>(new logic::BonusAimingHit(&m, p)),
       "aiming_hit",
       "aiming_hit_shadow",
       {"tail", "obj"}},
      {boost::shared_ptr<logic::Obj>(new logic::BonusSequenceAcceleration(&m, p)),
       "sequence_acceleration",
       "sequence_acceleration_shadow",
       {"tail", "obj"}},
  };
  for (const auto& c : cases) {
    announce(c.bonus);
    EXPECT_EQ(kinds_of(c.bonus.get()), c.kinds) << c.image;
    ASSERT_TRUE(image_of(*c.bonus)) << c.image;
    EXPECT_EQ(image_of(*c.bonus)->resource_id(), c.image);
    EXPECT_EQ(image_of(*c.bonus)->rotation_strip(), 1);
    const auto shadow = shadow_of(*c.bonus);
    ASSERT_TRUE(shadow) << c.image;
    EXPECT_EQ(shadow->resource_id(), c.shadow);
    // Falling-bonus shadows share one setup: offset (1, 1), moving toward (10, 10) at speed 10,
    // unless the configuration overrides it.
    EXPECT_EQ(shadow->offset(), Point(1, 1));
    EXPECT_EQ(shadow->target(), Point(10, 10));
    EXPECT_EQ(shadow->speed(), 10);
  }
  // The jewel glows once a turn.
  const auto jewel = renderers_of(cases[11].bonus.get());
  const auto& glow = dynamic_cast<ObjRenderer&>(*jewel[1]).extra_spot();
  ASSERT_TRUE(glow);
  EXPECT_EQ(glow->duration_ms(), 1000);
}

TEST_F(RendererFactoryTest, RegionsDoorsAndLifts) {
  boost::shared_ptr<logic::Obj> head(new logic::GorvathRegion(logic::GorvathRegion::head, nullptr));
  boost::shared_ptr<logic::Obj> tail(new logic::GorvathRegion(logic::GorvathRegion::tail, nullptr));
  boost::shared_ptr<logic::Obj> door(new logic::Door);
  boost::shared_ptr<logic::Obj> lift(new logic::Lift);
  // A bare Obj matches no kind, so it gets nothing. That is why four renderers are added for five
  // objects.
  boost::shared_ptr<logic::Obj> other(new logic::Obj(Point(), 0));
  const std::size_t before = renderers().size();
  for (const auto& o : {head, tail, door, lift, other}) announce(o);
  EXPECT_EQ(kinds_of(head.get()), Kinds{"region"});
  EXPECT_EQ(kinds_of(tail.get()), Kinds{"region"});
  EXPECT_EQ(kinds_of(door.get()), Kinds{"door"});
  EXPECT_EQ(kinds_of(lift.get()), Kinds{"lift"});
  EXPECT_TRUE(kinds_of(other.get()).empty());
  EXPECT_EQ(renderers().size(), before + 4);
  const auto& tail_renderer = dynamic_cast<GorvathRegionRenderer&>(*renderers_of(tail.get())[0]);
  // The tail region's renderer is offset by -20 and the head's by 1.
  EXPECT_EQ(tail_renderer.offset(), -20);
  EXPECT_EQ(dynamic_cast<GorvathRegionRenderer&>(*renderers_of(head.get())[0]).offset(), 1);
  EXPECT_FALSE(image_of(*door));
}

TEST_F(RendererFactoryTest, RenderersLeaveWithTheirObjects) {
  logic::GameBonuses& m = bonuses();
  boost::shared_ptr<logic::Obj> ball(new logic::Ball(Point(10, 10), 0, logic::BallType(0, 2)));
  boost::shared_ptr<logic::Obj> coin(new logic::BonusCoin(&m, Point(20, 20)));
  boost::shared_ptr<logic::Obj> door(new logic::Door);
  for (const auto& o : {ball, coin, door}) announce(o);
  std::vector<boost::shared_ptr<BasicRenderer>> made;
  for (const auto& o : {ball, coin, door})
    for (const auto& r : renderers_of(o.get())) made.push_back(r);
  // The ball has one renderer, the coin three (tail, obj, shining) and the door one: five in all,
  // in announce order.
  ASSERT_EQ(made.size(), 1u + 3u + 1u);
  for (const auto& r : made) r->update(0.05f); // the tail makes a star
  for (const auto& r : made) EXPECT_FALSE(r->is_finished());
  impl().game.remove_obj(ball); // ignored: the renderer goes with the object itself
  EXPECT_FALSE(made[0]->is_finished());
  ball.reset();
  coin.reset();
  door.reset();
  // Once the last owning pointers are released, each renderer sees its object is gone and reports
  // finished. The tail alone keeps running.
  for (std::size_t i = 0; i < made.size(); ++i) {
    if (!dynamic_cast<EffectRendererTail*>(made[i].get())) {
      EXPECT_TRUE(made[i]->is_finished()) << i;
    }
  }
  // The tail lets its last star play out.
  EffectRendererTail& tail = dynamic_cast<EffectRendererTail&>(*made[1]);
  EXPECT_FALSE(tail.is_finished());
  // Twenty updates of 0.05 s give one second, enough for the last star to play out.
  for (int i = 0; i < 20; ++i) tail.update(0.05f);
  EXPECT_TRUE(tail.is_finished());
}

TEST_F(RendererFactoryTest, TheLiveCountFollowsTheRenderersTheDesktopHolds) {
  // The desktop's list is the only owner of its renderers.
  const int elsewhere = BasicRenderer::live_count() - static_cast<int>(renderers().size());
  boost::shared_ptr<logic::Obj> ball(new logic::Ball(Point(10, 10), 0, logic::BallType(0, 2)));
  boost::shared_ptr<logic::Obj> door(new logic::Door);
  const std::size_t listed = renderers().size();
  for (const auto& o : {ball, door}) announce(o);
  ASSERT_EQ(renderers().size(), listed + 2);
  EXPECT_EQ(BasicRenderer::live_count(), elsewhere + static_cast<int>(listed) + 2);
  renderers().clear();
  // Clearing the list must destroy its renderers, so nothing else may keep a shared pointer to
  // them.
  EXPECT_EQ(BasicRenderer::live_count(), elsewhere);
}

TEST_F(RendererFactoryTest, ALookChangeReplacesEveryRendererOfThatObjectOnly) {
  const struct {
    boost::shared_ptr<logic::BallBonus> ball;
    const char* image;
    bool glowing;
  } cases[] = {
      {boost::shared_ptr<logic::BallBonus>(new logic::BallBomb(0)), "ball-bomb_intensive", true},
      {boost::shared_ptr<logic::BallBonus>(new logic::BallLightning(0)), "ball-lightning_intensive",
       true},
      {boost::shared_ptr<logic::BallBonus>(new logic::BallAimingHit(0)),
       "ball-aiming_hit_intensive", false},
  };
  // A plain ball announced first, whose renderers must come through all three intensifications
  // unchanged.
  boost::shared_ptr<logic::Obj> neighbour(new logic::Ball(Point(10, 10), 0, logic::BallType(0, 3)));
  announce(neighbour);
  const auto old_neighbour = renderers_of(neighbour.get());
  for (const auto& c : cases) {
    announce(c.ball);
    const auto old = renderers_of(c.ball.get());
    ASSERT_EQ(old.size(), 1u);
    const std::size_t count = renderers().size();
    // The ball is attached to the game only for intensify_and_announce, then detached, so each
    // case leaves the game as it found it.
    c.ball->attach(&impl().game);
    ASSERT_TRUE(c.ball->intensify_and_announce()) << c.image;
    const auto now = renderers_of(c.ball.get());
    ASSERT_EQ(now.size(), 1u) << c.image;
    // The renderer is replaced, not updated: the shared pointer differs while the list keeps the
    // same size. Bomb and lightning get a glowing renderer again; aiming hit gets a plain
    // ObjRenderer.
    EXPECT_NE(now[0], old[0]) << c.image;
    EXPECT_EQ(dynamic_cast<GlowingObjRenderer*>(now[0].get()) != nullptr, c.glowing) << c.image;
    EXPECT_TRUE(dynamic_cast<ObjRenderer*>(now[0].get())) << c.image;
    EXPECT_EQ(image_of(*c.ball)->resource_id(), c.image);
    EXPECT_FALSE(shadow_of(*c.ball)) << c.image;
    EXPECT_EQ(renderers().size(), count) << c.image;
    c.ball->detach();
  }
  EXPECT_EQ(renderers_of(neighbour.get()), old_neighbour);
}

TEST_F(RendererFactoryTest, AChangedFallingBonusLosesItsTailAndGetsANewOne) {
  boost::shared_ptr<logic::Obj> coin(new logic::BonusCoin(&bonuses(), Point(5, 5)));
  announce(coin);
  const auto before = renderers_of(coin.get());
  // A changed falling coin drops all three of its renderers, tail included, and gets three new
  // ones.
  desktop->on_object_changed(coin.get());
  const auto after = renderers_of(coin.get());
  ASSERT_EQ(after.size(), 3u);
  for (const auto& r : after)
    for (const auto& old : before) EXPECT_NE(r, old);
  // An object with no renderer makes nothing.
  boost::shared_ptr<logic::Obj> stranger(new logic::Ball(Point(), 0, logic::BallType(0, 1)));
  const std::size_t count = renderers().size();
  // An object that was never announced has nothing to replace, so no renderer is created for it.
  desktop->on_object_changed(stranger.get());
  EXPECT_EQ(renderers().size(), count);
}

TEST_F(RendererFactoryTest, AnExpiredObjectMakesNothing) {
  const std::size_t count = renderers().size();
  boost::weak_ptr<logic::Obj> gone;
  {
    // The only owner leaves scope here, so `gone` has already expired when the desktop receives
    // it.
    boost::shared_ptr<logic::Obj> ball(new logic::Ball(Point(), 0, logic::BallType(0, 1)));
    gone = ball;
  }
  desktop->on_object_created(gone);
  EXPECT_EQ(renderers().size(), count);
}

TEST_F(RendererFactoryTest, PropertiesAreKeyedByStableNamesAndReplaced) {
  logic::Obj o(Point(), 0);
  // The second attach replaces the first, so the image reads "b".
  impl().attach_image_property(o, "a", 0);
  impl().attach_image_property(o, "b", 1);
  // Properties are looked up by these fully qualified class-name strings.
  EXPECT_TRUE(o.has_property("vorsk::zv::gui::ObjectPropertyImage"));
  EXPECT_EQ(image_of(o)->resource_id(), "b");
  impl().attach_shadow(o, "s", Point(1, 2));
  EXPECT_TRUE(o.has_property("vorsk::zv::gui::ObjectPropertyShadow"));
  EXPECT_EQ(shadow_of(o)->target(), Point(1, 2));
}

TEST_F(RendererFactoryTest, FallingBonusShadowsFollowTheConfiguration) {
  // Only the x of the shadow's target and its speed are set. The target becomes (20, 10): y keeps
  // its default of 10 and the speed is 5.
  set_config<float>("render/@bonusfall_shadow_offset1_x", 20.0f);
  set_config<float>("render/@bonusfall_shadow_speed", 5.0f);
  boost::shared_ptr<logic::Obj> stop(new logic::BonusStop(&bonuses(), Point(1, 1)));
  announce(stop);
  EXPECT_EQ(shadow_of(*stop)->target(), Point(20, 10));
  EXPECT_EQ(shadow_of(*stop)->speed(), 5);
}

class RunningGameTest : public gui_test::DesktopFixture {
protected:
  // Unlike RendererFactoryTest, this game is started with storage 2 and chain size 4, so its
  // chains hold balls when the tests run.
  RunningGameTest() {
    GameOptions options;
    options.storage = 2;
    options.chain_size = 4;
    start_game(options);
  }
};

TEST_F(RunningGameTest, EveryObjectOfTheGameIsShownAndLeavesWithIt) {
  int balls = 0, regions = 0;
  for (const auto& chain : impl().game.sequences()) {
    for (const auto& ball : chain->balls()) {
      ++balls;
      EXPECT_EQ(renderers_of(ball.get()).size(), 1u);
    }
    // Chains may lack a head or tail region; null ones are skipped and not counted.
    for (logic::Obj* region : {static_cast<logic::Obj*>(chain->head().get()),
                               static_cast<logic::Obj*>(chain->tail().get())}) {
      if (region == nullptr) continue;
      ++regions;
      ASSERT_EQ(renderers_of(region).size(), 1u);
      EXPECT_TRUE(dynamic_cast<GorvathRegionRenderer*>(renderers_of(region)[0].get()));
    }
  }
  EXPECT_GE(balls, 4 + 2 * 2);
  EXPECT_GE(regions, 2);
  EXPECT_EQ(renderers_of(impl().game.platform().get()).size(), 1u);

  // Cleared, the game lets its objects go and their renderers finish; the
  // lift and its door live as long as the game does.
  const std::vector<boost::shared_ptr<BasicRenderer>> before(renderers().begin(),
                                                             renderers().end());
  impl().game.clear();
  for (const auto& r : before) {
    const bool lift_system = dynamic_cast<DoorRenderer*>(r.get()) != nullptr ||
                             dynamic_cast<LiftRenderer*>(r.get()) != nullptr;
    // Each renderer except the door and lift renderers must report finished.
    EXPECT_EQ(r->is_finished(), !lift_system) << typeid(*r).name();
  }
}

} // namespace
} // namespace vorsk::zv::gui
