// Chains on straight ways: rolling as one body, groups, removal with its
// impulses, splitting, pulling back and joining, and the gorvath's ends.
#include <algorithm>
#include <cmath>

#include "GameFixture.h"
#include "logic/PowerBalls.h"
#include "logic/Tunables.h"

namespace {

namespace logic = vorsk::zv::logic;
using logic::GameActionType;
using logic::SpeedRecord;
using logic_test::GameFixture;

// Colour codes for chains. As the cases below show, 0 behaves as an empty slot and W joins groups
// on both sides.
constexpr int R = 1, G = 2, B = 3, Y = 4, W = 9;

// Centre distance of two touching balls, which is the spacing inside a chain.
float r2() { return 2 * logic::Ball::radius(); }

// Fixture whose check walks every chain on a way. Each ball must point back to its chain and sit
// 2r from its neighbour along the way within 1e-3, and the chains must follow one another without
// overlapping.
class SequenceTest : public GameFixture {
protected:
  // Every chain on the way keeps its balls exactly 2r apart, in order, and
  // the chains keep their order along the way.
  void expect_spacing_and_order(std::size_t way_index) {
    const logic::Way& w = *way(way_index);
    // Starts at -infinity so the first chain passes the order check.
    float last_front = -logic::infinity;
    for (logic::Sequence* s : chains_on(way_index)) {
      const logic::Ball* prev = nullptr;
      for (const auto& b : s->balls()) {
        EXPECT_EQ(b->sequence(), s);
        if (prev) {
          EXPECT_NEAR(w.distance_between(prev->way_position(), b->way_position()), r2(), 1e-3);
        }
        prev = b.get();
      }
      // The rear of each chain must lie beyond the front of the chain before it.
      EXPECT_LT(last_front, w.distance_of(s->rear_ball()->way_position()));
      last_front = w.distance_of(s->front_ball()->way_position());
    }
  }
};

TEST_F(SequenceTest, SpawnedChainsRollOutWithTwoRadiusSpacingAndKeepTheirOrder) {
  // Two rolling ways; on the second, a further chain is set to follow the first.
  logic::WaySettings second = logic_test::rolling_settings();
  second.path_for_next_sequence = 0; // a second chain follows once the first is in
  start({logic_test::rolling_settings(), second});

  // One spawn timer per way.
  ASSERT_EQ(game->next_spawn_time().size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    ASSERT_EQ(chains_on(i).size(), 1u);
    logic::Sequence& s = *chains_on(i)[0];
    EXPECT_EQ(s.size(), 6u);
    EXPECT_TRUE(s.head() && s.tail());
    // The front ball starts at the roll-in position, the others behind it.
    EXPECT_EQ(s.front_ball()->way_position(), way(i)->roll_in_position());
  }

  // Highest number of chains seen at once on the second way, to show that a second chain appeared
  // before it joined.
  std::size_t most_on_second = 0;
  // 150 frames. Spacing and order are checked after every frame except one in which a join
  // happened.
  for (int frame = 0; frame < 150; ++frame) {
    const std::size_t joins = recorder.count(GameActionType::sequences_connection);
    logic_test::step(*game);
    most_on_second = std::max(most_on_second, chains_on(1).size());
    // Joined balls close up with the next move.
    if (recorder.count(GameActionType::sequences_connection) != joins) continue;
    expect_spacing_and_order(0);
    expect_spacing_and_order(1);
  }
  // Afterwards the first way still holds one chain, and the second holds one of twelve balls, made
  // by a single join of two chains of six.
  EXPECT_EQ(chains_on(0).size(), 1u);
  // The second chain rolled out faster than the first went, caught it up and joined it.
  EXPECT_EQ(most_on_second, 2u);
  EXPECT_EQ(recorder.count(GameActionType::sequences_connection), 1u);
  EXPECT_EQ(chains_on(1).size(), 1u);
  EXPECT_EQ(chains_on(1)[0]->size(), 12u);
  EXPECT_GT(recorder.count(GameActionType::sequence_roll), 0u);
}

TEST_F(SequenceTest, RollOutBrakesDownToTheForwardSpeedAndHandsOverToUsualMovement) {
  // A chain starts at speed_roll_out under RollOut and, within 120 frames, passes to
  // UsualMovement. Its limits then equal speed_forward's, and its speed has reached that maximum
  // within 1e-3.
  start({logic_test::rolling_settings()});
  logic::Sequence& s = *chains_on()[0];
  const logic::WaySettings w = logic_test::rolling_settings();
  EXPECT_EQ(s.speed(), w.speed_roll_out);

  std::vector<std::string> rules;
  for (int frame = 0; frame < 120; ++frame) {
    // Records a rule name only when it changes, so the list shows the order in which rules took
    // over.
    const std::string name = game->speed_control().rule_for(s)->name();
    if (rules.empty() || rules.back() != name) rules.push_back(name);
    logic_test::step(*game);
  }
  EXPECT_EQ(rules, (std::vector<std::string>{"RollOut", "UsualMovement"}));
  EXPECT_TRUE(s.speed().same_limits(w.speed_forward));
  EXPECT_NEAR(s.speed().speed, w.speed_forward.max, 1e-3);
}

// tested is the index of the ball asked about. ahead and behind count the group's balls beyond it
// toward the front and toward the rear, and start is the index of the group's rearmost ball.
struct GroupCase {
  std::vector<int> colours; // rear to front
  int tested;
  int ahead, behind, start;
};

// Neighbours are compared pair by pair, not against the tested ball. In R, W, B both links match,
// so R and B fall in one group from either end though their colours differ. A 0 ends a group on
// both sides, and a run of 0s makes no group.
TEST_F(SequenceTest, GroupBoundsCompareLinkByLink) {
  start({logic_test::still_settings()});
  const GroupCase cases[] = {
      {{R, R, R}, 1, 1, 1, 0},    {{R, R, B}, 0, 1, 0, 0}, {{G, R, R}, 2, 0, 1, 1},
      {{R, W, B}, 1, 1, 1, 0},    {{R, W, B}, 0, 2, 0, 0}, {{R, 0, R, R}, 0, 0, 0, 0},
      {{R, 0, R, R}, 3, 0, 1, 2}, {{0, 0}, 0, 0, 0, 0},    {{W, W, G, B}, 0, 2, 0, 0},
  };
  // Each chain sits 150 further on so that no two touch.
  float y = 200;
  for (const GroupCase& c : cases) {
    logic::Sequence* s = chain(c.colours, y);
    y += 150;
    std::vector<logic::Ball*> balls;
    for (const auto& b : s->balls()) balls.push_back(b.get());
    logic::Ball* start_ball = nullptr;
    // ahead and behind start at -1 so the test sees them written.
    int ahead = -1, behind = -1;
    s->group_bounds(*balls[c.tested], start_ball, ahead, behind);
    EXPECT_EQ(ahead, c.ahead) << "case starting " << c.colours[0] << " at " << c.tested;
    EXPECT_EQ(behind, c.behind) << "case starting " << c.colours[0] << " at " << c.tested;
    EXPECT_EQ(start_ball, balls[c.start]);
  }
}

// A ball the chain does not hold (a damaged save can name the wrong chain)
// is not found: nothing is taken out, replaced or counted.
TEST_F(SequenceTest, LookUpsOfABallOfAnotherChainFindNothingAndChangeNothing) {
  start({logic_test::still_settings()});
  logic::Sequence* a = chain({R, R, G}, 300);
  logic::Sequence* b = chain({R, R}, 600);
  logic::Ball& stranger = *b->rear_ball();

  // part starts non-null so the test sees take_out set it to null.
  logic::Sequence* part = a;
  EXPECT_FALSE(a->take_out(stranger, part));
  EXPECT_EQ(part, nullptr);
  boost::weak_ptr<logic::BallEmpty> slot;
  EXPECT_FALSE(a->insert_placeholder(stranger, boost::weak_ptr<logic::BallFree>(), slot));
  EXPECT_TRUE(slot.expired());
  // start_ball starts non-null so the test sees group_bounds clear it.
  logic::Ball* start_ball = a->rear_ball();
  int ahead = -1, behind = -1;
  a->group_bounds(stranger, start_ball, ahead, behind);
  EXPECT_EQ(start_ball, nullptr);
  EXPECT_EQ(ahead, 0);
  EXPECT_EQ(behind, 0);

  // Both chains keep their balls, and the stranger still belongs to b.
  EXPECT_EQ(colours_of(*a), (std::vector<int>{R, R, G}));
  EXPECT_EQ(colours_of(*b), (std::vector<int>{R, R}));
  EXPECT_EQ(stranger.sequence(), b);
  EXPECT_EQ(chains_on().size(), 2u);
}

// Chain colours, index of the ball consumed from, how many balls that removes, and the chains
// left.
struct ConsumeCase {
  std::vector<int> colours;
  int tested;
  std::size_t removed;
  std::vector<std::vector<int>> left; // chains on the way afterwards, rear first
};

// consume_group removes the group round the tested ball when it holds three or more, and splits
// the chain at the gap. A group of two, or three cut by a 0, leaves the chain whole. A chain
// emptied entirely leaves the way, and removed balls no longer name a chain.
TEST_F(SequenceTest, GroupsOfThreeOrMoreAreRemovedAndTheChainSplitsWhereTheyWere) {
  const ConsumeCase cases[] = {
      {{G, R, R, R, B}, 2, 3, {{G}, {B}}},
      {{G, R, R, B}, 1, 0, {{G, R, R, B}}},
      {{R, R, R, B}, 0, 3, {{B}}},
      {{B, R, R, R}, 3, 3, {{B}}},
      {{R, R, R}, 1, 3, {}},
      {{R, W, B, G}, 0, 3, {{G}}},
      {{R, 0, R, R}, 2, 0, {{R, 0, R, R}}},
  };
  for (const ConsumeCase& c : cases) {
    // A fresh game for each case, so no chain from an earlier case stays on the way.
    game.reset(new logic::Game);
    start({logic_test::still_settings()});
    logic::Sequence* s = chain(c.colours, 400);
    std::vector<logic::Ball*> balls;
    for (const auto& b : s->balls()) balls.push_back(b.get());
    logic::BallVector removed;
    s->consume_group(*balls[c.tested], removed);
    EXPECT_EQ(removed.size(), c.removed);
    std::vector<std::vector<int>> left;
    for (logic::Sequence* part : chains_on()) left.push_back(colours_of(*part));
    EXPECT_EQ(left, c.left) << "case of " << c.colours.size() << " balls at " << c.tested;
    for (const auto& b : removed) EXPECT_EQ(b->sequence(), nullptr);
  }
}

TEST_F(SequenceTest, RemovedRunListsEveryBallButPlaceholders) {
  start({logic_test::still_settings()});
  // remove_run over all three balls lists the two coloured ones but not the 0. With nothing left,
  // no front part is made and the chain is dropped.
  logic::Sequence* s = chain({R, 0, R}, 400);
  logic::BallVector removed;
  logic::Sequence* part = nullptr;
  s->remove_run(s->rear_ball(), 3, removed, part);
  ASSERT_EQ(removed.size(), 2u);
  EXPECT_EQ(removed[0]->color(), R);
  EXPECT_EQ(part, nullptr);
  EXPECT_TRUE(game->is_dropped(s));
}

// Speed before the removal, and the expected speeds of the rear and front parts afterwards.
struct ImpulseCase {
  SpeedRecord before;
  SpeedRecord rear_after, front_after;
};

// The test removes R, R, R from G, R, R, R, B. The driving part keeps its other two values and
// moves 30 away from the gap; the other part is set to 30 away from it with those values zeroed.
// At 20 forward, the rear gets 20 - 30 = -10 and the front 30. At -20, the front gets -20 + 30 =
// 10 and the rear -30. At 5 with no drive, the rear gets -25 and the front 30.
TEST_F(SequenceTest, RemovalPushesThePartsApartAndStopsTheOneThatWasNotDriving) {
  const ImpulseCase cases[] = {
      // driven forward: the front part loses its drive
      {{20, 40, 300}, {-10, 40, 300}, {30, 0, 0}},
      // driven backward: the rear part loses it
      {{-20, 60, -300}, {-30, 0, 0}, {10, 60, -300}},
      // coasting forward counts as driven forward
      {{5, 0, 0}, {-25, 0, 0}, {30, 0, 0}},
  };
  for (const ImpulseCase& c : cases) {
    game.reset(new logic::Game);
    start({logic_test::still_settings()});
    logic::Sequence* s = chain({G, R, R, R, B}, 400, c.before);
    // Gives the chain a head and a tail, so the test can see which part each one goes to.
    s->make_regions();
    logic::Ball* middle = s->neighbour(*s->rear_ball(), 2);
    logic::BallVector removed;
    logic::Sequence* front = s->consume_group(*middle, removed);
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(s->speed(), c.rear_after);
    EXPECT_EQ(front->speed(), c.front_after);
    // Only the front part carries a connection count, of 1, after the split.
    EXPECT_EQ(front->connection_count(), 1);
    EXPECT_EQ(s->connection_count(), 0);
    // The tail stays behind, the head goes with the front part.
    EXPECT_TRUE(s->tail() && !s->head());
    EXPECT_TRUE(front->head() && !front->tail());
    EXPECT_EQ(front->head()->sequence(), front);
    EXPECT_TRUE(front->head()->is_latched());
  }
}

// Removing the three B's leaves R, R, G behind and G, G ahead. The matching G's at the gap put the
// front part under SameColorConnection, which pulls it back until the chains join. G, G, G then
// goes in one consuming action, leaving R, R with head and tail and adding mission progress.
TEST_F(SequenceTest, MatchingColoursPullTheFrontPartBackIntoAChainReaction) {
  logic::WaySettings w = logic_test::rolling_settings();
  w.sequences_size = 0;
  start({w});
  logic::Sequence* s = chain({R, R, G, B, B, B, G, G}, 500, SpeedRecord(0, 0, 0));
  s->make_regions();
  logic::BallVector removed;
  logic::Sequence* front = s->consume_group(*s->neighbour(*s->rear_ball(), 4), removed);
  ASSERT_NE(front, nullptr);
  EXPECT_EQ(game->speed_control().rule_for(*front)->name(), std::string("SameColorConnection"));
  recorder.clear();

  // Steps until the parts have joined, for at most 60 frames.
  for (int frame = 0; frame < 60 && chains_on().size() > 1; ++frame) logic_test::step(*game);

  ASSERT_EQ(chains_on().size(), 1u);
  logic::Sequence& joined = *chains_on()[0];
  EXPECT_EQ(colours_of(joined), (std::vector<int>{R, R}));
  EXPECT_TRUE(joined.head() && joined.tail());
  EXPECT_EQ(recorder.count(GameActionType::sequences_connection), 1u);
  const auto consumed = recorder.actions_of(GameActionType::consuming_balls);
  ASSERT_EQ(consumed.size(), 1u);
  EXPECT_EQ(consumed[0]->record<logic::GameActionConsumingBalls>()->balls.size(), 3u);
  EXPECT_GT(game->mission_progress(), 0.0f);
}

// Connection count set on the front chain, game phase, each chain's colours, and the expected
// speed and size of the joined chain.
struct ConnectCase {
  int front_count;
  int phase;
  std::vector<int> rear, front;
  float speed;       // of the joined chain
  std::size_t balls; // left in it
};

// Rear at 20 and front at 10 with no earlier connections average to 15. A front connection count
// of 1 gives -30, and 3 gives -50. G, G meeting G while playing removes all three balls and the
// speed becomes -60; losing or completing keeps the three balls at -30. The front chain is dropped
// in every case.
TEST_F(SequenceTest, JoiningAveragesTheSpeedsAndCapsItInAChainReaction) {
  const ConnectCase cases[] = {
      {0, logic::playing, {R}, {B}, 15, 2},    {1, logic::playing, {R}, {B}, -30, 2},
      {3, logic::playing, {R}, {B}, -50, 2},   {1, logic::playing, {G, G}, {G}, -30 - 30, 0},
      {1, logic::losing, {G, G}, {G}, -30, 3}, {1, logic::completing, {G, G}, {G}, -30, 3},
  };
  for (const ConnectCase& c : cases) {
    game.reset(new logic::Game);
    start({logic_test::still_settings()});
    logic::Sequence* rear = chain(c.rear, 300, SpeedRecord(20, 0, 0));
    // Placed so that the two chains just touch.
    logic::Sequence* front = chain(c.front, 300 + r2() * c.front.size(), SpeedRecord(10, 0, 0));
    front->set_connection_count(c.front_count);
    game->set_phase(c.phase);
    rear->try_connect(*front);
    EXPECT_TRUE(game->is_dropped(front));
    EXPECT_EQ(rear->size(), c.balls) << "front count " << c.front_count << ", phase " << c.phase;
    EXPECT_FLOAT_EQ(rear->speed().speed, c.speed)
        << "front count " << c.front_count << ", phase " << c.phase;
  }
}

TEST_F(SequenceTest, ChainsApartDoNotJoin) {
  start({logic_test::still_settings()});
  logic::Sequence* rear = chain({R}, 300);
  // Half a unit beyond touching, so there is no join and no connection action.
  logic::Sequence* front = chain({B}, 300 + r2() + 0.5f);
  rear->try_connect(*front);
  EXPECT_FALSE(game->is_dropped(front));
  EXPECT_EQ(recorder.count(GameActionType::sequences_connection), 0u);
}

// Only the rear chain's head and the front chain's tail remain. At a gap of 60 nothing happens. At
// 59.9 both are destroyed, with one action carrying their positions from before the call and one
// medals_stats action. The front chain is not dropped either way.
TEST_F(SequenceTest, AHeadMeetingATailCloserThanTheConnectPathDestroysBoth) {
  for (const float gap : {60.0f, 59.9f}) {
    game.reset(new logic::Game);
    recorder.clear();
    start({logic_test::still_settings()});
    logic::Sequence* rear = chain({R}, 300);
    rear->make_regions();
    game->remove_obj(rear->take_tail());
    logic::Sequence* front = chain({B}, 300 + gap);
    front->make_regions();
    game->remove_obj(front->take_head());
    const logic_test::Point head = rear->head()->position();
    const logic_test::Point tail = front->tail()->position();

    rear->try_connect(*front);

    const bool destroyed = gap < 60;
    EXPECT_EQ(!rear->head(), destroyed) << gap;
    EXPECT_EQ(!front->tail(), destroyed) << gap;
    const auto actions = recorder.actions_of(GameActionType::head_and_tail_destroing);
    ASSERT_EQ(actions.size(), destroyed ? 1u : 0u);
    if (destroyed) {
      const auto* r = actions[0]->record<logic::GameActionHeadAndTailDestroing>();
      EXPECT_EQ(logic_test::Point(r->x1, r->y1), head);
      EXPECT_EQ(logic_test::Point(r->x2, r->y2), tail);
      EXPECT_EQ(recorder.count(GameActionType::medals_stats), 1u);
    }
    EXPECT_FALSE(game->is_dropped(front));
  }
}

// Only a chain holding a single region hands it on: a lone head goes to the chain behind and a
// lone tail to the chain ahead, each latched there. A chain holding both has nowhere to hand them,
// and both are announced as removed.
TEST_F(SequenceTest, ADroppedChainHandsItsLoneRegionToItsNeighbour) {
  start({logic_test::still_settings()});
  logic::Sequence* rear = chain({R, G}, 200);
  logic::Sequence* with_head = chain({B, Y}, 350);
  logic::Sequence* with_tail = chain({G, R}, 500);
  logic::Sequence* ahead = chain({Y, B}, 650);
  logic::Sequence* whole = chain({R, B}, 800);
  with_head->make_regions();
  game->remove_obj(with_head->take_tail());
  with_tail->make_regions();
  game->remove_obj(with_tail->take_head());
  whole->make_regions();
  recorder.clear();

  game->drop_sequence(with_head);
  ASSERT_TRUE(rear->head());
  EXPECT_EQ(rear->head()->sequence(), rear);
  EXPECT_TRUE(rear->head()->is_latched());

  game->drop_sequence(with_tail);
  ASSERT_TRUE(ahead->tail());
  EXPECT_EQ(ahead->tail()->sequence(), ahead);
  EXPECT_TRUE(ahead->tail()->is_latched());

  std::size_t regions_before = 0;
  for (const auto& e : recorder.events())
    if (e.kind == logic_test::RecordedEvent::obj_removed &&
        e.object_type == "vorsk::zv::logic::GorvathRegion")
      ++regions_before;
  EXPECT_EQ(regions_before, 0u);
  game->drop_sequence(whole);
  std::size_t regions = 0;
  for (const auto& e : recorder.events())
    if (e.kind == logic_test::RecordedEvent::obj_removed &&
        e.object_type == "vorsk::zv::logic::GorvathRegion")
      ++regions;
  EXPECT_EQ(regions, 2u);
  EXPECT_FALSE(whole->head() || whole->tail());
}

// alone's head has no chain behind it, so dropping alone removes it. Joining rear with front keeps
// front's head and removes rear's, and the removals are announced in that order.
TEST_F(SequenceTest, RegionsWithNowhereToGoAreAnnouncedAsRemoved) {
  start({logic_test::still_settings()});
  // A head without a chain behind it, and a head given up when the chain
  // ahead brings its own.
  logic::Sequence* alone = chain({R, G}, 200);
  alone->make_regions();
  game->remove_obj(alone->take_tail());
  logic::Sequence* rear = chain({B}, 600);
  rear->make_regions();
  game->remove_obj(rear->take_tail());
  logic::Sequence* front = chain({Y}, 600 + r2());
  front->make_regions();
  game->remove_obj(front->take_tail());
  const logic::Obj* lone_head = alone->head().get();
  const logic::Obj* rear_head = rear->head().get();
  const logic::Obj* front_head = front->head().get();
  recorder.clear();

  game->drop_sequence(alone);
  rear->try_connect(*front);

  std::vector<const logic::Obj*> removed;
  for (const auto& e : recorder.events())
    if (e.kind == logic_test::RecordedEvent::obj_removed &&
        e.object_type == "vorsk::zv::logic::GorvathRegion")
      removed.push_back(e.raw);
  EXPECT_EQ(removed, (std::vector<const logic::Obj*>{lone_head, rear_head}));
  EXPECT_EQ(rear->head().get(), front_head);
  EXPECT_EQ(rear->head()->sequence(), rear);
}

// The gutter ends at (500, 300). The front ball stops exactly there, the speed drops to 0, and the
// three balls stay 2r apart. Colours cycle 1, 2, 3, so no group of three forms while the chain
// rolls.
TEST_F(SequenceTest, OnAClosedWayAChainStopsAtTheEnd) {
  start({logic_test::still_settings()});
  boost::shared_ptr<logic::Way> gutter = logic::make_straight_way({500, 0}, {500, 300});
  boost::shared_ptr<logic::Sequence> s(
      new logic::Sequence(game.get(), gutter.get(), SpeedRecord(0, 400, 2000)));
  int k = 0;
  s->add_balls(
      3, 1, logic::WayPosition(0, 500, 200), -1,
      [&] { return static_cast<logic::Color>(1 + k++ % 3); }, false);
  game->add_sequence(s);
  logic_test::step(*game, 30);
  EXPECT_EQ(s->speed().speed, 0.0f);
  EXPECT_FLOAT_EQ(s->front_ball()->position().y, 300.0f);
  EXPECT_NEAR(
      gutter->distance_between(s->rear_ball()->way_position(), s->front_ball()->way_position()),
      2 * r2(), 1e-3);
}

// Two balls cost twelve calls: one accepted for the first ball and eleven for the second before
// the repeat is let through.
TEST_F(SequenceTest, NewBallsComeInRunsAndAvoidRepeatingTheLastColour) {
  start({logic_test::still_settings()});
  boost::shared_ptr<logic::Sequence> s(new logic::Sequence(game.get(), way(), SpeedRecord()));
  int calls = 0;
  // Eleven reds in a row let the repeated colour through.
  s->add_balls(
      2, 1, logic::WayPosition(0, 100, 300), -1,
      [&] {
        ++calls;
        return logic::Color::red;
      },
      true);
  EXPECT_EQ(calls, 12);
  EXPECT_EQ(colours_of(*s), (std::vector<int>{R, R}));

  // A run length of 0 from the sub-level data is taken as 1.
  boost::shared_ptr<logic::Sequence> t(new logic::Sequence(game.get(), way(), SpeedRecord()));
  int n = 0;
  // The source gives R, G, R, G in call order, and the chain reads G, R, G, R from the rear, so
  // the first colour drawn ends up at the front.
  t->add_balls(
      4, 0, logic::WayPosition(0, 100, 600), -1,
      [&] { return static_cast<logic::Color>(1 + n++ % 2); }, true);
  EXPECT_EQ(colours_of(*t), (std::vector<int>{G, R, G, R}));
}

} // namespace
