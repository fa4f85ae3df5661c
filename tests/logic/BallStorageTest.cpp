// The ball store on the rim: the first fill, the size it keeps, discarding
// colours that left the field, ordering colours from the lift, feeding the
// middle and receiving the lift's balls.
#include <iterator>
#include <vector>

#include "BonusFixture.h"
#include "logic/LiftSystem.h"
#include "logic/Sequence.h"
#include "logic/Way.h"

namespace logic_test {
namespace {

class BallStorageTest : public BonusFixture {
protected:
  // A store of the given size whose platform loads nothing, with no chains yet.
  void start_store(int storage) {
    Options o;
    o.storage = storage;
    o.contour = true;
    o.block_shoot = 1e6f;
    start_field(o);
  }
  // A still chain on the contour from its start, colours rear to front.
  logic::Sequence* rim_chain(const std::vector<int>& colours) {
    const boost::shared_ptr<logic::Way>& rim = game->contour();
    boost::shared_ptr<logic::Sequence> s(new logic::Sequence(game.get(), rim.get(), {}));
    std::size_t k = 0;
    s->add_balls(
        static_cast<int>(colours.size()), 1, rim->start_position(), 1,
        [&] { return static_cast<logic::Color>(colours[k++]); }, false);
    game->add_sequence(s);
    return s.get();
  }
  std::vector<logic::Sequence*> chains_of(const logic::Way* w) const {
    std::vector<logic::Sequence*> out;
    for (const auto& s : game->sequences())
      if (s->way() == w && !game->is_dropped(s.get())) out.push_back(s.get());
    return out;
  }
  // The colours of the column the lift is raising, top first.
  std::vector<int> ordered() const {
    std::vector<int> out;
    const logic::Sequence* column = nullptr;
    for (const auto& s : game->sequences())
      if (s->way() == game->lift_way().get() && !game->is_dropped(s.get())) column = s.get();
    if (column)
      for (auto it = column->balls().rbegin(); it != column->balls().rend(); ++it)
        out.push_back((*it)->color());
    return out;
  }
  std::vector<std::size_t> removals() const {
    std::vector<std::size_t> out;
    for (const auto& a : recorder.actions_of(logic::GameActionType::consuming_balls))
      out.push_back(a->record<logic::GameActionConsumingBalls>()->balls.size());
    return out;
  }
};

TEST_F(BallStorageTest, AFreshGameFillsBothEndsOfTheRimAndTheMiddle) {
  Options o;
  o.storage = 5;
  o.contour = true;
  o.chain_size = 6;
  o.block_shoot = 1e6f;
  start_field(o);
  const auto rim = chains_of(game->contour().get());
  ASSERT_EQ(rim.size(), 2u);
  EXPECT_EQ(rim[0]->size(), 5u);
  EXPECT_EQ(rim[1]->size(), 5u);
  EXPECT_EQ(rim[0]->rear_ball()->position(), Point(50, 500));
  EXPECT_EQ(rim[1]->front_ball()->position(), Point(750, 500));
  EXPECT_LT(rim[0]->speed().acceleration, 0) << "held against the start";
  EXPECT_GT(rim[1]->speed().acceleration, 0) << "held against the end";
  const auto middle = chains_of(game->start_feed_way().get());
  ASSERT_EQ(middle.size(), 1u);
  ASSERT_EQ(middle[0]->size(), 1u);
  EXPECT_EQ(middle[0]->front_ball()->position(), Point(400, 500));
  // Every store colour comes from the leading chain.
  std::vector<bool> in_chain(10, false);
  for (const auto& b : chains_on(0).front()->balls()) in_chain[b->color()] = true;
  for (const logic::Sequence* s : {rim[0], rim[1], middle[0]})
    for (const auto& b : s->balls()) EXPECT_TRUE(in_chain[b->color()]) << b->color();
}

TEST_F(BallStorageTest, ABallOverTheSizeIsDiscardedFromTheMostFrequentColour) {
  start_store(2); // at most 5 balls
  line({1, 2, 3}, 300);
  logic::Sequence* rim = rim_chain({1, 1, 2, 1, 2, 3});
  const logic::Ball* last_red = std::next(rim->balls().begin(), 3)->get();
  step(*game, 1, 0);
  const auto gone = recorder.actions_of(logic::GameActionType::consuming_balls);
  ASSERT_EQ(gone.size(), 1u);
  const auto& balls = gone[0]->record<logic::GameActionConsumingBalls>()->balls;
  ASSERT_EQ(balls.size(), 1u);
  EXPECT_EQ(balls[0].get(), last_red);
  EXPECT_TRUE(ordered().empty()) << "the store is full";
}

TEST_F(BallStorageTest, ColoursThatLeftTheFieldLeaveTheStoreAndAreNeverOrdered) {
  start_store(3); // at most 7 balls
  line({2, 3}, 300);
  rim_chain({1, 2, 1, 3});
  step(*game, 1, 0);
  const auto rim = chains_of(game->contour().get());
  ASSERT_FALSE(rim.empty());
  for (const logic::Sequence* s : rim)
    for (const auto& b : s->balls()) EXPECT_NE(b->color(), 1);
  EXPECT_EQ(removals(), std::vector<std::size_t>{2}) << "both reds in one removal";
  // Two in store: five more, always the scarcer colour, the lower one first.
  EXPECT_EQ(ordered(), (std::vector<int>{2, 3, 2, 3, 2}));
  EXPECT_TRUE(game->lift_system().busy());
  // Nothing more is ordered while the lift is at work.
  step(*game, 1, 0);
  EXPECT_EQ(ordered().size(), 5u);
}

TEST_F(BallStorageTest, AColourAtTheFrontMissingFromTheStoreIsOrderedFirst) {
  start_store(2);
  line({4, 1}, 300);
  rim_chain({1, 1, 1});
  step(*game, 1, 0);
  EXPECT_EQ(ordered(), (std::vector<int>{4, 4}));
}

TEST_F(BallStorageTest, AnIdleStoreSendsABallFromTheRimIntoAFeedWay) {
  start_store(2);
  line({1, 2}, 300);
  // A full store (nothing is ordered) whose feed ways are empty.
  logic::Sequence* rim = rim_chain({1, 2, 1, 2, 1});
  step(*game, 1, 0);
  const auto feed = chains_of(game->start_feed_way().get());
  ASSERT_EQ(feed.size(), 1u);
  EXPECT_EQ(feed[0]->front_ball()->color(), 1);
  EXPECT_EQ(feed[0]->front_ball()->position(), Point(50, 500));
  EXPECT_EQ(feed[0]->speed(), game->contour_speed());
  EXPECT_EQ(colours_of(*rim), (std::vector<int>{2, 1, 2, 1}));
}

TEST_F(BallStorageTest, ABallFromTheLiftPushesTheMiddleBallOutToTheRimStart) {
  start_store(2);
  line({1, 2, 3}, 300);
  game->fill_storage();
  const auto before = chains_of(game->start_feed_way().get());
  ASSERT_EQ(before.size(), 1u);
  const int waiting = before[0]->front_ball()->color();
  boost::shared_ptr<logic::Ball> delivered(new logic::Ball({400, 500}, 0, logic::BallType(0, 3)));
  game->receive_lift_ball(delivered);
  const auto middle = chains_of(game->start_feed_way().get());
  ASSERT_EQ(middle.size(), 1u);
  EXPECT_EQ(middle[0]->front_ball(), delivered.get());
  EXPECT_EQ(delivered->position(), Point(400, 500));
  bool at_start = false;
  for (const logic::Sequence* s : chains_of(game->contour().get()))
    if (s->rear_ball()->color() == waiting && s->rear_ball()->position() == Point(50, 500))
      at_start = true;
  EXPECT_TRUE(at_start);
}

TEST_F(BallStorageTest, AGameWithoutAChainOnAMainWayStartsWithAnEmptyStore) {
  start_store(5);
  EXPECT_TRUE(chains_of(game->contour().get()).empty());
  EXPECT_TRUE(chains_of(game->start_feed_way().get()).empty());
}

} // namespace
} // namespace logic_test

namespace logic_test {
namespace {

// Many frames of the whole loop: the lift fills the store up to its size and
// never beyond, and the balls it brings end up on the rim.
TEST_F(BallStorageTest, OverManyFramesTheStoreFillsToItsSizeAndStaysThere) {
  Options o;
  o.storage = 3;
  o.contour = true;
  o.chain_size = 6;
  o.block_shoot = 1e6f;
  start_field(o);
  // Three balls short: the store orders them.
  game->drop_sequence(chains_of(game->contour().get()).front());
  const int limit = 7;
  int launches = 0;
  bool was_busy = false;
  for (int f = 0; f < 3000; ++f) {
    step(*game);
    int store = game->lift_system().ball_count();
    for (const logic::Way* w :
         {game->contour().get(), game->start_feed_way().get(), game->end_feed_way().get()})
      for (const logic::Sequence* s : chains_of(w)) store += static_cast<int>(s->size());
    ASSERT_LE(store, limit) << "frame " << f;
    const bool busy = game->lift_system().busy();
    launches += busy && !was_busy;
    was_busy = busy;
  }
  EXPECT_GE(launches, 1);
  EXPECT_FALSE(game->lift_system().busy());
  int on_rim = 0;
  for (const logic::Sequence* s : chains_of(game->contour().get()))
    on_rim += static_cast<int>(s->size());
  int fed = 0;
  for (const logic::Way* w : {game->start_feed_way().get(), game->end_feed_way().get()})
    for (const logic::Sequence* s : chains_of(w)) fed += static_cast<int>(s->size());
  EXPECT_EQ(on_rim + fed, limit);
  EXPECT_LE(fed, 2) << "the middle holds a ball or two, the rest is on the rim";
}

} // namespace
} // namespace logic_test
