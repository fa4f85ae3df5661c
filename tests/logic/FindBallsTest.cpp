// Area queries: what they find, where their edges are, and what consuming
// their findings does.
#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "ShotFixture.h"
#include "logic/BallColorSet.h"
#include "logic/FindBalls.h"

namespace logic_test {
namespace {

using logic::AreaRect;
using logic::Color;
using logic::GameActionType;
// Colour codes as in logic::Color: red 1, green 2, blue 3, yellow 4 and wild 9.
constexpr int R = 1, G = 2, B = 3, Y = 4, W = 9;

class FindBallsTest : public ShotFixture {
protected:
  void SetUp() override {
    ShotFixture::SetUp();
    start_field();
  }

  static AreaRect rect(float l, float t, float r, float b) {
    AreaRect a;
    a.left = l;
    a.top = t;
    a.right = r;
    a.bottom = b;
    return a;
  }

  // The runs found as (x of the first ball, count).
  static std::vector<std::pair<float, int>> runs_of(const logic::FindBalls& q) {
    std::vector<std::pair<float, int>> out;
    for (const auto& r : q.runs) out.emplace_back(r.first->position().x, r.count);
    return out;
  }

  // Runs a temporary query once and returns its runs.
  static std::vector<std::pair<float, int>> found(logic::FindBalls&& q) {
    q.run();
    return runs_of(q);
  }
};

TEST_F(FindBallsTest, ColourQueryCollectsMaximalRunsRearToFront) {
  // Balls sit 25 apart, ending at the front: R at 300, R at 325, B at 350, R at 375 and W at 400.
  line({R, R, B, R, W}, 400); // x 300 .. 400
  logic::FindBallsWithColorInRect_WithOutEntryWay q(game.get(), rect(0, 0, 800, 600), Color::red);
  q.run();
  // The red runs are 300 with two balls and 375 alone; the wild ball is not joined to a red run,
  // and a wild query finds only that ball.
  EXPECT_EQ(runs_of(q), (std::vector<std::pair<float, int>>{{300, 2}, {375, 1}}));
  // A second run appends the same findings again.
  q.run();
  // run() does not clear earlier findings: 2 runs plus 2 more gives 4.
  EXPECT_EQ(q.runs.size(), 4u);
  EXPECT_EQ(found(logic::FindBallsWithColorInRect_WithOutEntryWay(game.get(), rect(0, 0, 800, 600),
                                                                  Color::wild)),
            (std::vector<std::pair<float, int>>{{400, 1}}));
}

TEST_F(FindBallsTest, EdgesOfTheAreas) {
  line({R}, 0);
  line({G}, 35);
  line({B}, 350);
  using Runs = std::vector<std::pair<float, int>>;
  const auto in_rect = [&](AreaRect a) {
    return found(logic::FindBallsInRect_WithOutEntryWay(game.get(), a));
  };
  // The ball at x 35 is outside a right edge of 35, while top = way_y still holds the ball at
  // way_y and bottom = way_y leaves it out.
  EXPECT_EQ(in_rect(rect(0, 0, 35, 600)), (Runs{{0, 1}}));
  EXPECT_EQ(in_rect(rect(0, way_y, 35, 600)), (Runs{{0, 1}}));
  EXPECT_EQ(in_rect(rect(0, 0, 35, way_y)), Runs{});
  const auto in_circle = [&](Point c, float r) {
    return found(logic::FindBallsInCircle_WithOutEntryWay(game.get(), c, r));
  };
  // A ball exactly 100 from the centre is inside a radius of 100; at 100.5 it is outside.
  EXPECT_EQ(in_circle(Point(350, way_y + 100), 100), (Runs{{350, 1}}));
  EXPECT_EQ(in_circle(Point(350, way_y + 100.5f), 100), Runs{});
}

TEST_F(FindBallsTest, LiftWayBallsAreNeverFoundButShotsAre) {
  ASSERT_TRUE(game->lift_way());
  const logic::Way& lift = *game->lift_way();
  const Point top = lift.end_position().point();
  boost::shared_ptr<logic::Sequence> column(
      new logic::Sequence(game.get(), game->lift_way().get(), logic::SpeedRecord()));
  // One red ball stands at the top of the lift way, inside the query circle along with the shot.
  column->add_balls(
      1, 1, lift.end_position(), -1, [] { return Color::red; }, false);
  game->add_sequence(column);
  // A shot flying right past the top of the lift way.
  game->move_platform(top.x);
  load(R);
  game->fire();
  ASSERT_EQ(live_shots(), 1u);
  logic::BallFree& shot = *game->shots().front();
  // The shot is moved to 5 right of the lift top, well within radius 50.
  shot.ball->set_position(top + Point(5, 0));

  logic::FindBallsInCircle_WithOutEntryWay q(game.get(), top, 50);
  q.run();
  EXPECT_TRUE(q.runs.empty());
  ASSERT_EQ(q.shots.size(), 1u);
  EXPECT_FALSE(q.found_on_main_way());
  const boost::shared_ptr<logic::Ball> flying = shot.ball;
  // consume drops the shot and reports it in a single consuming action; it leaves the lift ball in
  // place and awards no points.
  q.consume();
  EXPECT_TRUE(game->is_dropped(&shot));
  EXPECT_TRUE(q.shots.empty());
  const auto consumed = recorder.actions_of(GameActionType::consuming_balls);
  ASSERT_EQ(consumed.size(), 1u);
  EXPECT_EQ(consumed[0]->record<logic::GameActionConsumingBalls>()->balls,
            std::vector<boost::shared_ptr<logic::Ball>>{flying});
  EXPECT_EQ(column->size(), 1u);
  EXPECT_EQ(game->points(), 0);
}

TEST_F(FindBallsTest, ConsumingRemovesEachRunAsNotThePlayers) {
  line({R, G, G, B, G, Y}, 425); // G at 325 350 and 400
  logic::FindBallsWithColorInRect_WithOutEntryWay q(game.get(), rect(0, 0, 800, 600), Color::green);
  q.run();
  EXPECT_TRUE(q.found_on_main_way());
  // The greens at 325 and 350 form one run and the green at 400 another; removing both splits the
  // chain into R, B and Y.
  q.consume();
  EXPECT_TRUE(q.runs.empty());
  std::vector<std::vector<int>> parts;
  for (logic::Sequence* c : chains_on(0)) parts.push_back(colours_of(*c));
  EXPECT_EQ(parts, (std::vector<std::vector<int>>{{R}, {B}, {Y}}));
  // Two removals of plain points, each with its effect.
  EXPECT_EQ(game->points(), 300);
  // 300 is 200 for the run of two plus 100 for the single ball. Each points action comes before
  // its consuming action, and neither counts as a combo or chain.
  EXPECT_EQ(actions_among({GameActionType::points, GameActionType::consuming_balls}),
            (std::vector<int>{0, 1, 0, 1}));
  const auto* first =
      recorder.actions_of(GameActionType::points)[0]->record<logic::GameActionPoints>();
  EXPECT_EQ(first->points, 200);
  EXPECT_FALSE(first->combo.present || first->chain.present);
  // The mission progresses by 100.001 / 1000 for each of the three removed balls.
  EXPECT_FLOAT_EQ(game->mission_progress(), 3 * (100.001f / 1000));
}

TEST_F(FindBallsTest, ColourSetsListRealColoursInOrder) {
  logic::Sequence* s = line({R, W, B, R}, 400);
  // Wild is dropped and duplicate colours collapse to one entry.
  EXPECT_EQ(logic::BallColorSet(*s).colours, (std::vector<Color>{Color::red, Color::blue}));
  // Ascending codes, whatever the order of the balls.
  EXPECT_EQ(logic::BallColorSet(*game, rect(350, 0, 800, 600)).colours,
            (std::vector<Color>{Color::red, Color::blue}));
  const logic::BallColorSet none(*game, rect(0, 0, 10, 10));
  EXPECT_TRUE(none.colours.empty());
  for (int i = 0; i < 20; ++i) {
    // An empty set's random() still draws from the colours in play.
    const Color c = none.random();
    EXPECT_NE(std::find(logic::colors_in_play().begin(), logic::colors_in_play().end(), c),
              logic::colors_in_play().end());
  }
}

TEST_F(FindBallsTest, ColourBagDealsEachColourOnceBeforeRepeating) {
  logic::RandColorForInit bag({Color::red, Color::green, Color::blue});
  std::set<Color> first;
  // Three draws from a bag of three colours give each colour exactly once.
  for (int i = 0; i < 3; ++i) first.insert(bag.next());
  EXPECT_EQ(first.size(), 3u);
  EXPECT_EQ(bag.bag.size(), 3u); // refilled after the third
  bag.next();
  // The fourth draw starts on the refilled bag, leaving two colours in it.
  EXPECT_EQ(bag.bag.size(), 2u);
  // An empty bag deals colours in play rather than dividing by zero.
  logic::RandColorForInit empty({});
  const Color c = empty.next();
  EXPECT_NE(std::find(logic::colors_in_play().begin(), logic::colors_in_play().end(), c),
            logic::colors_in_play().end());
}

} // namespace
} // namespace logic_test
