// Input forwarded to the platform, and which store ball it loads.
#include <gtest/gtest.h>

#include "ShotFixture.h"

namespace logic_test {
namespace {

constexpr int R = 1, G = 2, B = 3;

class GameInputTest : public ShotFixture {
protected:
  void SetUp() override {
    ShotFixture::SetUp();
    // Setting block_shoot to 0 and clearing the recorder after moving the platform to x = 400
    // leaves each test with only its own events.
    block_shoot = 0;
    start_field();
    game->move_platform(400);
    recorder.clear();
  }
};

TEST_F(GameInputTest, EmptyStoreLeavesThePlatformEmpty) {
  line({R, G}, 300); // main-way balls are never loaded
  EXPECT_EQ(game->next_ball_for_platform(), nullptr);
  game->change_ball();
  EXPECT_FALSE(game->platform()->loaded());
}

TEST_F(GameInputTest, NearestStoreBallIsTakenFirstFoundWinsATie) {
  // Both store balls stand 25 from the platform at x = 400, so they tie, and the one found first,
  // the left one, is loaded.
  logic::Sequence* left = chain_on(rim.get(), {G}, 375, rim_y);
  logic::Sequence* right = chain_on(rim.get(), {B}, 425, rim_y);
  line({G, B}, 300);
  logic::Ball* expected = left->front_ball();
  EXPECT_EQ(game->next_ball_for_platform(), expected);
  game->change_ball();
  ASSERT_EQ(game->platform()->loaded().get(), expected);
  EXPECT_EQ(expected->sequence(), nullptr);
  EXPECT_EQ(expected->position(), Point(400, platform_y - 20));
  // Taking its only ball empties the left chain, which is then dropped. The right chain keeps its
  // ball.
  EXPECT_TRUE(game->is_dropped(left));
  EXPECT_EQ(right->size(), 1u);
}

TEST_F(GameInputTest, ChangingSwapsTheLoadedBallIntoTheStoreSlot) {
  logic::Sequence* store = chain_on(rim.get(), {G, B, G}, 425, rim_y); // B at 400
  line({G, B}, 300);
  load(R);
  const boost::shared_ptr<logic::Ball> red = game->platform()->loaded();
  // neighbour with -1 gives the ball behind the front one, which is the blue ball in the middle.
  logic::Ball* blue = store->neighbour(*store->front_ball(), -1);
  const Point slot = blue->position();
  recorder.clear();
  game->change_ball();
  EXPECT_EQ(game->platform()->loaded().get(), blue);
  EXPECT_EQ(colours_of(*store), (std::vector<int>{G, R, G}));
  EXPECT_EQ(red->sequence(), store);
  // The red ball takes the blue ball's place and position in the chain, while the blue ball leaves
  // the chain for the platform.
  EXPECT_EQ(red->position(), slot);
  EXPECT_EQ(blue->sequence(), nullptr);
  // Both stay in the game: nothing is announced.
  EXPECT_TRUE(recorder.events().empty());
}

} // namespace
} // namespace logic_test
