/*
 * Checks the effect builders and the renderers they put together: how many stars each builder
 * makes, their layer and start time, how configured counts and the seeded random generator shape
 * them, and how the time-driven renderers move forward. Builders return owned EffectRendererSimple
 * objects, or for the level-complete effect a BasicRenderer that may be a single SpotRenderer, and
 * the tests look inside through entries(). Config values set with set_config are set before the
 * builder that reads them runs. Random draws are checked by seeding platform::crt, drawing the
 * same numbers first, seeding again and then building.
 */
#include <cmath>
#include <memory>

#include <boost/shared_ptr.hpp>

#include "PlayFieldFixture.h"
#include "gui/EffectBuilders.h"
#include "gui/EffectRenderer.h"
#include "gui/SpotRenderer.h"
#include "gui/TextRenderer.h"
#include "logic/Obj.h"
#include "platform/crt.h"
#include "vorsk/app/gui/Skin.h"

namespace vorsk::zv::gui {
namespace {

using gui_test::set_config;
using Point = math::Point2<float>;

constexpr float pi = 3.1415927f;

class EffectRendererTest : public gui_test::PlayFieldFixture {};

// A null effect counts as no stars, which covers a dynamic_cast that finds no
// EffectRendererSimple.
std::size_t stars(const EffectRendererSimple* e) { return e == nullptr ? 0 : e->entries().size(); }

// Throws std::bad_cast if the i-th entry's child is not a SpotRenderer.
const SpotRenderer& star(const EffectRendererSimple& e, std::size_t i) {
  auto it = e.entries().begin();
  std::advance(it, i);
  return dynamic_cast<const SpotRenderer&>(*it->child);
}

TEST_F(EffectRendererTest, EveryBuilderMakesItsStars) {
  const Point p(100, 200);
  const struct {
    const char* what;
    std::unique_ptr<EffectRendererSimple> effect;
    std::size_t count;
  } cases[] = {
      {"catch bonus", std::unique_ptr<EffectRendererSimple>(make_catch_bonus_effect(nullptr, p)),
       13},
      {"lightning", std::unique_ptr<EffectRendererSimple>(make_lightning_effect(nullptr, p, false)),
       1},
      {"explosion", std::unique_ptr<EffectRendererSimple>(make_explosion_effect(nullptr, p, false)),
       1 + 21 + 31},
      {"intensive explosion",
       std::unique_ptr<EffectRendererSimple>(make_explosion_effect(nullptr, p, true)), 1 + 31 + 46},
      {"intensify", std::unique_ptr<EffectRendererSimple>(make_intensify_effect(nullptr, p)), 1},
      {"roll-in: centre and six bursting spots",
       std::unique_ptr<EffectRendererSimple>(make_roll_in_effect(nullptr, p)), 7},
      {"head and tail",
       std::unique_ptr<EffectRendererSimple>(make_head_and_tail_destroying_effect(nullptr, p)),
       6 + 9},
      {"medal", std::unique_ptr<EffectRendererSimple>(make_medal_effect(nullptr, p, Point())), 11},
      {"consuming", std::unique_ptr<EffectRendererSimple>(make_consuming_effect(nullptr, p, 3)), 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(stars(c.effect.get()), c.count) << c.what;
    // Every builder puts its effect in effect_layer and starts all its stars at once.
    EXPECT_EQ(c.effect->layer(), effect_layer) << c.what;
    for (const EffectEntry& e : c.effect->entries()) EXPECT_EQ(e.start, 0) << c.what;
  }
  // The roll-in's bursting spots each carry six stars for their second stage.
  const std::unique_ptr<EffectRendererSimple> roll_in(make_roll_in_effect(nullptr, p));
  // The second entry, the first of the bursting spots after the centre one.
  auto it = std::next(roll_in->entries().begin());
  EXPECT_EQ(dynamic_cast<const ExplosiveSpotRenderer&>(*it->child).second().entries().size(), 6u);
}

TEST_F(EffectRendererTest, ConfiguredCountsMakeOneMoreStarOrNone) {
  const Point p(10, 10);
  const struct {
    int configured;
    std::size_t medal, level_complete, head_and_tail;
  } cases[] = {{-1, 0, 0, 0}, {0, 1, 2, 2}, {3, 4, 8, 8}};
  for (const auto& c : cases) {
    set_config<int>("effect_medal/@num_stars", c.configured);
    set_config<int>("level_complete_effect/@num_stars0", c.configured);
    set_config<int>("level_complete_effect/@num_stars1", c.configured);
    set_config<int>("effect_head_and_tail_destroing/@num_stars0", c.configured);
    set_config<int>("effect_head_and_tail_destroing/@num_stars1", c.configured);
    std::unique_ptr<EffectRendererSimple> medal(make_medal_effect(nullptr, p, Point()));
    std::unique_ptr<BasicRenderer> complete(make_level_complete_effect(nullptr, 7000, p, true));
    std::unique_ptr<EffectRendererSimple> destroy(make_head_and_tail_destroying_effect(nullptr, p));
    EXPECT_EQ(stars(medal.get()), c.medal) << c.configured;
    // With true the level-complete effect is a burst, so the cast finds an EffectRendererSimple.
    EXPECT_EQ(stars(dynamic_cast<EffectRendererSimple*>(complete.get())), c.level_complete);
    EXPECT_EQ(stars(destroy.get()), c.head_and_tail) << c.configured;
    // No star: finished at once.
    EXPECT_EQ(medal->is_finished(), c.medal == 0) << c.configured;
  }
}

TEST_F(EffectRendererTest, TheLevelCompleteEffectIsABurstInItsLayerOrOneStar) {
  std::unique_ptr<BasicRenderer> burst(
      make_level_complete_effect(nullptr, 7000, Point(5, 5), true));
  auto* simple = dynamic_cast<EffectRendererSimple*>(burst.get());
  ASSERT_NE(simple, nullptr);
  EXPECT_EQ(simple->layer(), 7000);
  EXPECT_EQ(stars(simple), 21u + 31u);
  EXPECT_EQ(star(*simple, 0).layer(), 7000);

  std::unique_ptr<BasicRenderer> single(
      make_level_complete_effect(nullptr, 7000, Point(5, 5), false));
  auto* spot = dynamic_cast<SpotRenderer*>(single.get());
  ASSERT_NE(spot, nullptr);
  EXPECT_EQ(spot->layer(), 7000);
  // Without the burst it is one spot that lives 0.5 s, in the layer asked for.
  EXPECT_FLOAT_EQ(spot->time_left(), 0.5f);
}

TEST_F(EffectRendererTest, ColourZeroConsumesWithoutAnyRenderer) {
  // Colour 0 gives no renderer at all, so callers must handle null.
  EXPECT_EQ(make_consuming_effect(nullptr, Point(1, 1), 0), nullptr);
}

TEST_F(EffectRendererTest, StarsDrawFromTheSeededGeneratorInTheStatedOrder) {
  // Catch bonus: each small star draws its speed, then its angle.
  platform::crt::srand(7);
  const float r1 = static_cast<float>(platform::crt::rand());
  const float r2 = static_cast<float>(platform::crt::rand());
  platform::crt::srand(7);
  std::unique_ptr<EffectRendererSimple> effect(make_catch_bonus_effect(nullptr, Point(50, 60)));
  // The first draw scaled by 200 / 32767 is the speed; the second puts the angle between pi and 2
  // pi, where sine is at most zero, so the star's y velocity is never positive.
  const float speed = r1 * 200 / 32767;
  const float angle = pi + r2 * (2 * pi - pi) / 32767;
  const SpotRenderer& first = star(*effect, 0);
  EXPECT_NEAR(first.velocity().x, std::cos(angle) * speed, 1e-3);
  EXPECT_NEAR(first.velocity().y, std::sin(angle) * speed, 1e-3);
  // Each small star falls back under a downward acceleration of 300 from the point it was made at.
  EXPECT_EQ(first.acceleration(), Point(0, 300));
  EXPECT_EQ(first.centre(), Point(50, 60));
  // The two big stars fly at 400 up and to the left and right.
  const SpotRenderer& left = star(*effect, 11);
  const SpotRenderer& right = star(*effect, 12);
  EXPECT_LT(left.velocity().x, -380);
  EXPECT_GT(right.velocity().x, 380);
  EXPECT_LE(left.velocity().y, 0);
  EXPECT_LE(right.velocity().y, 0);

  // Consuming: play time, then start time, then angle.
  platform::crt::srand(11);
  const float c1 = static_cast<float>(platform::crt::rand());
  const float c2 = static_cast<float>(platform::crt::rand());
  platform::crt::srand(11);
  std::unique_ptr<EffectRendererSimple> consuming(make_consuming_effect(nullptr, Point(), 2));
  // Play time lies between 0.52 and 0.78 s and the start falls within its first fifth; time_left
  // is what remains, so a first draw of 0 and a second of 0 give 0.52.
  const float play = 0.52f + c1 * 0.26f / 32767;
  const float start = c2 * (0.2f * play) / 32767;
  EXPECT_NEAR(star(*consuming, 0).time_left(), play - start, 1e-5);
}

TEST_F(EffectRendererTest, MedalStarsCarryTheAddedVelocity) {
  // With no speed dispersion every star's own speed is exactly 50, which is what remains after the
  // added (30, -40) is taken away.
  set_config<float>("effect_medal/@speed_dispersion", 0.0f);
  std::unique_ptr<EffectRendererSimple> effect(make_medal_effect(nullptr, Point(), Point(30, -40)));
  for (const EffectEntry& e : effect->entries()) {
    const auto& s = dynamic_cast<const SpotRenderer&>(*e.child);
    const Point own = s.velocity() - Point(30, -40);
    EXPECT_NEAR(std::sqrt(own.x * own.x + own.y * own.y), 50, 1e-3);
  }
}

TEST_F(EffectRendererTest, TheLightningStandsOnItsPoint) {
  std::unique_ptr<EffectRendererSimple> effect(
      make_lightning_effect(nullptr, Point(30, 100), true));
  // The lightning's strip is raised by half its height, so its lower end stands on the point
  // given.
  EXPECT_EQ(star(*effect, 0).centre(), Point(30, 100 - gui_test::lightning_height / 2));
}

TEST_F(EffectRendererTest, TheCatchBonusEffectEndsAfterTwoSeconds) {
  std::unique_ptr<EffectRendererSimple> effect(make_catch_bonus_effect(nullptr, Point(10, 10)));
  // Three half-second steps make 1.5 s: still running with all 13 stars; the fourth reaches 2 s
  // and ends it.
  for (int i = 0; i < 3; ++i) effect->update(0.5f);
  EXPECT_FALSE(effect->is_finished());
  EXPECT_EQ(stars(effect.get()), 13u);
  effect->update(0.5f);
  EXPECT_TRUE(effect->is_finished());
}

TEST_F(EffectRendererTest, ATimelineStartsEachChildAtItsTime) {
  Kit::Image* strip = app::Skin::instance()->image("star_tail");
  EffectEntries entries;
  for (float start : {0.0f, 0.5f})
    entries.push_back(EffectEntry{start, boost::shared_ptr<BasicRenderer>(new SpotRenderer(
                                             nullptr, strip, Point(), 0, Point(0, 10), Point(), 0,
                                             0.4f, true, 5000, false, true))});
  EffectRendererSimple effect(nullptr, entries, 5000);
  effect.update(0.25f);
  const auto& late = dynamic_cast<const SpotRenderer&>(*std::next(effect.entries().begin())->child);
  EXPECT_EQ(late.centre(), Point()) << "not started: not updated";
  // At 0.5 s the first has outlived its 0.4 s and is removed, while the second starts and is given
  // the whole step: 10 × 0.25 = 2.5.
  effect.update(0.25f); // the first ends, the second starts
  ASSERT_EQ(effect.entries().size(), 1u);
  EXPECT_NEAR(late.centre().y, 2.5f, 1e-5);
  // 0.65 s of life for the second, more than its 0.4 s, so nothing is left.
  effect.update(0.4f);
  EXPECT_TRUE(effect.is_finished());
}

TEST_F(EffectRendererTest, ASecondStageStartsWhereTheFirstEnded) {
  Kit::Image* strip = app::Skin::instance()->image("roll_in_star0");
  // The first stage moves at 100 along x for 0.5 s; the second stage is one spot moving at 10 down
  // y.
  boost::shared_ptr<SpotRenderer> first(new SpotRenderer(
      nullptr, strip, Point(0, 0), 0, Point(100, 0), Point(), 0, 0.5f, true, 5000, false, true));
  EffectEntries second;
  second.push_back(EffectEntry{0, boost::shared_ptr<BasicRenderer>(new SpotRenderer(
                                      nullptr, strip, Point(0, 0), 0, Point(0, 10), Point(), 0,
                                      0.5f, true, 5000, false, true))});
  ExplosiveSpotRenderer burst(nullptr, first, second);
  const auto& child = dynamic_cast<const SpotRenderer&>(*burst.second().entries().front().child);
  burst.update(0.25f);
  burst.update(0.25f);
  EXPECT_TRUE(burst.first().is_finished());
  // The first stage ends after 0.5 s, but the burst waits for the next update.
  EXPECT_FALSE(burst.burst());
  EXPECT_EQ(child.centre(), Point(0, 0)) << "the second stage waits";
  burst.update(0.1f);
  EXPECT_TRUE(burst.burst());
  // The second stage starts where the first ended, 100 × 0.5 = 50, and moves 10 × 0.1 = 1 in y
  // during the step that started it.
  EXPECT_NEAR(child.centre().x, 50, 1e-4);
  EXPECT_NEAR(child.centre().y, 1, 1e-4);
  EXPECT_FALSE(burst.is_finished());
  // With 0.5 s of the second stage's life used up, the burst is over.
  burst.update(0.4f);
  EXPECT_TRUE(burst.is_finished());
}

TEST_F(EffectRendererTest, ATailTrailsItsObjectAndEndsWithItsLastStar) {
  boost::shared_ptr<logic::Obj> obj(new logic::Obj(Point(100, 100), 2000));
  EffectRendererTail tail(nullptr, obj, 10, 10);
  tail.update(0.01f);
  // The first star appears within 10 of the object and rises at 10.
  ASSERT_EQ(tail.stars().size(), 1u);
  const Point c = tail.stars().front()->centre();
  EXPECT_LE(std::fabs(c.x - 100), 10);
  EXPECT_LE(std::fabs(c.y - 100), 10);
  EXPECT_EQ(tail.stars().front()->velocity(), Point(0, -10));
  tail.update(0.01f);
  // 0.02 s have passed, and the next star waits until 0.03 s after the first.
  EXPECT_EQ(tail.stars().size(), 1u) << "the next star waits 0.03 s";
  tail.update(0.03f);
  EXPECT_EQ(tail.stars().size(), 2u);
  EXPECT_EQ(tail.get_obj().lock(), obj);

  obj.reset();
  tail.update(0.03f);
  // Once the object is gone no new stars come, but the existing ones live on.
  EXPECT_EQ(tail.stars().size(), 2u) << "no star without the object";
  EXPECT_FALSE(tail.is_finished());
  // Twelve steps of 0.05 s, 0.6 s in all, are enough for the last stars to end.
  for (int i = 0; i < 12 && !tail.is_finished(); ++i) tail.update(0.05f);
  EXPECT_TRUE(tail.stars().empty());
  EXPECT_TRUE(tail.is_finished());
}

TEST_F(EffectRendererTest, ShiningStarsMoveWithTheirObjectAndEndWithIt) {
  boost::shared_ptr<logic::Obj> obj(new logic::Obj(Point(50, 50), 2000));
  EffectRendererShining shining(nullptr, obj, 10, 2);
  shining.update(0.01f);
  ASSERT_EQ(shining.stars().size(), 1u);
  const Point before = shining.stars().front()->centre();
  shining.update(0.01f);
  // Stars stay in place while the object does not move.
  EXPECT_EQ(shining.stars().front()->centre(), before) << "a still object leaves its stars";
  obj->set_position(Point(53, 48));
  shining.update(0.01f);
  // When the object moves by (3, -2), its stars move by the same amount.
  EXPECT_EQ(shining.stars().front()->centre(), before + Point(3, -2));
  shining.update(0.1f);
  shining.update(0.1f);
  // After two more 0.1 s steps the star count stops at 2.
  EXPECT_EQ(shining.stars().size(), 2u) << "never more than the maximum";
  EXPECT_FALSE(shining.is_finished());
  obj.reset();
  // Finished as soon as the object is gone, without another update.
  EXPECT_TRUE(shining.is_finished());
}

} // namespace
} // namespace vorsk::zv::gui
