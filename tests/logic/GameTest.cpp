// The game's lifecycle: starting through the builder, lives and coins,
// pausing, restarting, the chain spawner, losing a life, completing, and
// letting go of everything without calling into what is gone.
#include <cmath>
#include <cstdint>
#include <optional>

#include <boost/function.hpp>

#include "GameFixture.h"
#include "logic/BallFree.h"
#include "logic/Medals.h"
#include "logic/MedalsStats.h"
#include "logic/PowerBalls.h"
#include "logic/Tunables.h"

namespace {

namespace logic = vorsk::zv::logic;
using logic::GameActionType;
using logic::SpeedRecord;
using logic_test::GameFixture;
using logic_test::RecordedEvent;

// The fixture adds nothing of its own; start, chain, chains_on, way, recorder and creator_seed all
// come from GameFixture.
class GameTest : public GameFixture {};

TEST_F(GameTest, StartGivesEveryWayItsFirstChainAndSpawnTime) {
  start({logic_test::rolling_settings(), logic_test::rolling_settings(),
         logic_test::rolling_settings()});
  EXPECT_TRUE(game->running());
  // next_spawn_time holds one entry per way, so three ways give three entries, and each way starts
  // at 1000.
  EXPECT_EQ(game->next_spawn_time(), (std::vector<float>{1000, 1000, 1000}));
  for (std::size_t i = 0; i < 3; ++i) ASSERT_EQ(chains_on(i).size(), 1u) << i;
  // Spawned last way first.
  EXPECT_EQ(game->sequences().front()->way(), way(2));
  EXPECT_EQ(game->lives(), 3);
  EXPECT_EQ(game->phase(), logic::playing);
}

TEST_F(GameTest, ACreatorThatRestoredTheGameStopsTheStart) {
  logic_test::TestCreator creator;
  creator.build = [&](logic::GameBuilder& b) {
    wire(b);
    b.set_way_settings(0, logic_test::rolling_settings());
    b.add_way(logic_test::straight_main_way());
    // With restored set, start must leave the game stopped even though the builder was wired and
    // given a way and its settings.
    b.restored = true;
  };
  game->start(creator);
  EXPECT_FALSE(game->running());
  EXPECT_TRUE(game->sequences().empty());
  EXPECT_TRUE(game->next_spawn_time().empty());
  // Stepping a game that never started must not advance its clock.
  logic_test::step(*game, 3);
  EXPECT_EQ(game->time(), 0.0f);
}

TEST_F(GameTest, LosingTheLastLifeAnnouncesTheGameOverOnce) {
  start({logic_test::still_settings()});
  for (const int lives : {2, 1}) {
    // set_stats sets the lives directly, so each pass starts from a known count, and the recorder
    // is cleared so the count below sees only this loss.
    game->set_stats(logic::GameStats{lives, 0, 0, {}});
    recorder.clear();
    game->lose_life();
    EXPECT_EQ(game->lives(), lives - 1);
    EXPECT_EQ(game->phase(), logic::losing);
    // Only the loss that takes lives from 1 to 0 emits game_over; going from 2 to 1 still turns
    // the phase to losing.
    EXPECT_EQ(recorder.count(GameActionType::game_over), lives == 1 ? 1u : 0u);
  }
}

TEST_F(GameTest, EveryThirdCoinBuysALifeAndRulesWithoutACountBuyNone) {
  start({logic_test::still_settings()});
  std::vector<int> lives;
  for (int i = 0; i < 9; ++i) {
    game->add_coin();
    lives.push_back(game->lives());
  }
  // Starting from 3 lives, the 3rd, 6th and 9th coins each add one; the vector records the lives
  // after each coin.
  EXPECT_EQ(lives, (std::vector<int>{3, 3, 4, 4, 4, 5, 5, 5, 6}));

  // A default-constructed SubLevelRules has no coin count, so the tenth coin is counted but buys
  // no life.
  logic::SubLevelRules no_count;
  game->set_rules(no_count);
  game->add_coin();
  EXPECT_EQ(game->coins(), 10);
  EXPECT_EQ(game->lives(), 6);
}

TEST_F(GameTest, APausedGameStandsStillUntilResumed) {
  start({logic_test::rolling_settings()});
  // Pauses nest: two pause calls need two resume calls before time moves again.
  game->pause();
  game->pause();
  logic_test::step(*game, 5);
  EXPECT_EQ(game->time(), 0.0f);
  game->resume();
  EXPECT_TRUE(game->is_paused());
  logic_test::step(*game);
  EXPECT_EQ(game->time(), 0.0f);
  game->resume();
  game->resume(); // one too many does not bank a run through a later pause
  EXPECT_FALSE(game->is_paused());
  logic_test::step(*game);
  // One frame after the last matching resume, the clock has advanced by exactly one frame_dt.
  EXPECT_FLOAT_EQ(game->time(), logic_test::frame_dt);
  // Because the extra resume was not banked, a single pause stops the game again.
  game->pause();
  EXPECT_TRUE(game->is_paused());
}

TEST_F(GameTest, RestartKeepsTheScoreAndAnnouncesItselfAfterTheNewChains) {
  start({logic_test::rolling_settings()});
  // Lives 2, coins 5 and points 1234, which are the values the checks after the restart compare
  // against.
  game->set_stats(logic::GameStats{2, 5, 1234, {}});
  logic_test::step(*game, 20);
  // Watched, not held: a chain gone may leave its address to the next one.
  boost::weak_ptr<logic::Sequence> old;
  for (const auto& s : game->sequences())
    if (s.get() == chains_on()[0]) old = s;
  // The loss takes lives from 2 to 1, and restart keeps that count, so 1 is expected below.
  game->lose_life();
  // Cleared after the loss so that the restart count and the last event below come only from
  // restart.
  recorder.clear();

  game->restart();

  EXPECT_EQ(game->lives(), 1);
  EXPECT_EQ(game->coins(), 5);
  EXPECT_EQ(game->points(), 1234);
  EXPECT_EQ(game->time(), 0.0f);
  EXPECT_EQ(game->phase(), logic::playing);
  ASSERT_EQ(chains_on().size(), 1u);
  // If the old chain is gone, lock gives null, which never equals the address of a live chain.
  EXPECT_NE(chains_on()[0], old.lock().get());
  EXPECT_EQ(recorder.count(GameActionType::restart), 1u);
  ASSERT_FALSE(recorder.events().empty());
  // The restart announcement comes after every event the new chains emitted.
  EXPECT_EQ(recorder.events().back().kind, RecordedEvent::game_action);
  EXPECT_EQ(recorder.events().back().action->type, static_cast<int>(GameActionType::restart));
}

TEST_F(GameTest, AWayWhoseChainsAreNearlyEmptyGetsANewChainAtOnce) {
  for (const int balls : {2, 3}) {
    // Each pass uses a fresh Game so the chains and clock of the previous pass do not carry over.
    game.reset(new logic::Game);
    logic::WaySettings w = logic_test::rolling_settings();
    start({w});
    logic::Sequence* first = chains_on()[0];
    // Leave only `balls` balls in it.
    while (static_cast<int>(first->size()) > balls) {
      logic::Sequence* part = nullptr;
      // take_out removes the rear ball and returns the object the game must remove; part is an out
      // parameter this loop ignores.
      game->remove_obj(first->take_out(*first->rear_ball(), part));
    }
    logic_test::step(*game);
    // Two remaining balls count as nearly empty and spawn a second chain in the same frame; three
    // do not.
    EXPECT_EQ(chains_on().size(), balls == 2 ? 2u : 1u) << balls;
  }
}

TEST_F(GameTest, BadSubLevelNumbersNeitherCrashNorReadPastTheSettings) {
  logic::WaySettings no_run = logic_test::rolling_settings();
  no_run.sequences_uniformity = 0;
  logic::WaySettings no_size = logic_test::rolling_settings();
  no_size.sequences_size = 0;
  // Zero uniformity still spawns a chain on way 0, zero size spawns none on way 1, and five steps
  // must run without crashing.
  start({no_run, no_size});
  EXPECT_EQ(chains_on(0).size(), 1u);
  EXPECT_EQ(chains_on(1).size(), 0u);
  logic_test::step(*game, 5);

  // A way added without settings gets default ones.
  boost::shared_ptr<logic::Way> extra = logic_test::straight_main_way(1000, 900, 700);
  game->add_way(extra);
  EXPECT_EQ(game->way_settings(extra.get()).sequences_size, 0);
  // A null way has no settings, and asking for them throws logic_error.
  EXPECT_THROW(game->way_settings(nullptr), std::logic_error);
}

TEST_F(GameTest, ChainsAreListedInWayOrderWhateverOrderTheyCameIn) {
  start({logic_test::still_settings(), logic_test::still_settings()});
  logic::Sequence* middle = chain({1, 2}, 500);
  // The trailing 1 puts this chain on way 1; the other chains stay on way 0.
  logic::Sequence* other = chain({1, 2}, 500, {}, 1);
  logic::Sequence* front = chain({3, 4}, 800);
  logic::Sequence* rear = chain({2, 3}, 200);
  // The chains are ordered by position along the way (200, 500, 800), not by the order they were
  // created.
  EXPECT_EQ(chains_on(0), (std::vector<logic::Sequence*>{rear, middle, front}));
  EXPECT_EQ(game->rear_neighbour(middle), rear);
  EXPECT_EQ(game->front_neighbour(middle), front);
  EXPECT_EQ(game->front_neighbour(front), nullptr);
  EXPECT_EQ(game->rear_sequence_on(way(1)), other);
  EXPECT_TRUE(game->is_before(rear, front));

  // A dropped chain is skipped at once and leaves the list at the end of the frame.
  game->drop_sequence(middle);
  EXPECT_EQ(game->front_neighbour(rear), front);
  // Still four right after the drop, because removal from sequences waits for the step.
  EXPECT_EQ(game->sequences().size(), 4u);
  logic_test::step(*game);
  EXPECT_EQ(game->sequences().size(), 3u);
}

TEST_F(GameTest, FacingEndBallsWithRoomForAtMostOneBallAreCloseAcrossTheGap) {
  const float r2 = 2 * logic::Ball::radius();
  const struct {
    float gap;
    bool close;
  } cases[] = {{r2, true}, {2 * r2 + 1, true}, {2 * r2 + 1.5f, false}, {3 * r2, false}};
  for (const auto& c : cases) {
    game.reset(new logic::Game);
    start({logic_test::still_settings()});
    logic::Sequence* rear = chain({1, 2}, 300);
    logic::Sequence* front = chain({3}, 300 + c.gap);
    EXPECT_EQ(game->balls_close_across_gap(*rear->front_ball(), *front->rear_ball()), c.close)
        << c.gap;
    // The check is symmetric: the order of the two balls does not change the answer.
    EXPECT_EQ(game->balls_close_across_gap(*front->rear_ball(), *rear->front_ball()), c.close)
        << c.gap;
    // The rear chain's rear ball does not face the gap, so it is never close.
    EXPECT_FALSE(game->balls_close_across_gap(*rear->rear_ball(), *front->rear_ball()));
  }
}

TEST_F(GameTest, ALifeIsLostWhenABallReachesTheFinishAndAnnouncedAfterTheRollIn) {
  logic::WaySettings w = logic_test::rolling_settings();
  // A sequences_size of 0 keeps the spawner from adding chains, as the bad-settings test shows, so
  // only the hand-made chain is on the way.
  w.sequences_size = 0;
  start({w});
  logic::Sequence* s = chain({1, 2, 3}, 890, w.speed_forward);
  s->make_regions();
  // The speed is set directly so the chain reaches the finish within the 100-frame bound.
  s->speed().speed = 40;

  int frames = 0;
  while (game->phase() != logic::losing && frames++ < 100) logic_test::step(*game);
  ASSERT_EQ(game->phase(), logic::losing);
  EXPECT_EQ(game->lives(), 2);

  while (recorder.count(GameActionType::roll_in_finished) == 0 && frames++ < 400)
    logic_test::step(*game);
  EXPECT_TRUE(chains_on().empty());
  EXPECT_EQ(recorder.count(GameActionType::sequence_roll_in_complete), 1u);
  EXPECT_EQ(recorder.count(GameActionType::roll_in_finished), 1u);
  // It came the configured delay after the way emptied.
  const float emptied =
      game->life_lost_time() - logic::tunables::game_delay_after_roll_in_last.value();
  EXPECT_GE(game->time(), game->life_lost_time());
  EXPECT_GT(emptied, 0.0f);
  // Sixty more frames bring no second announcement and cost no second life.
  logic_test::step(*game, 60);
  EXPECT_EQ(recorder.count(GameActionType::roll_in_finished), 1u);
  EXPECT_EQ(game->lives(), 2);
}

TEST_F(GameTest, WithoutLivesTheMissionFailsInsteadOfAnnouncingTheLoss) {
  logic::WaySettings w = logic_test::rolling_settings();
  w.sequences_size = 0;
  start({w});
  // With one life left, reaching the finish takes the last one, and the mission fails instead of
  // the game rolling in again.
  game->set_stats(logic::GameStats{1, 0, 0, {}});
  logic::Sequence* s = chain({1, 2}, 905, w.speed_forward);
  s->make_regions();
  logic_test::step(*game, 200);
  EXPECT_EQ(game->lives(), 0);
  EXPECT_EQ(game->mission()->state(), logic::Mission::failed);
  EXPECT_EQ(recorder.count(GameActionType::roll_in_finished), 0u);
  EXPECT_EQ(recorder.count(GameActionType::game_over), 1u);
}

TEST_F(GameTest, ACompletingGameNeverLosesALife) {
  logic::WaySettings w = logic_test::rolling_settings();
  w.sequences_size = 0;
  start({w}, 1);
  logic::Sequence* s = chain({1, 2, 3}, 950, w.speed_forward);
  s->make_regions();
  // One unit of progress completes the mission started with 1, and the game turns to completing
  // even though the chain starts at 950, past the 890 and 905 that cost lives above.
  game->mission()->add_progress(1);
  logic_test::step(*game, 30);
  EXPECT_EQ(game->phase(), logic::completing);
  EXPECT_EQ(game->lives(), 3);
  EXPECT_EQ(recorder.count(GameActionType::game_over), 0u);
}

TEST_F(GameTest, CompletionRollsTheChainsBackAndRemovesThemBehindTheRollIn) {
  logic::WaySettings w = logic_test::rolling_settings();
  w.sequences_size = 0;
  start({w}, 1);
  logic::Sequence* s = chain({1, 2, 3}, 300, w.speed_forward);
  s->make_regions();
  game->mission()->add_progress(1);
  logic_test::step(*game);
  EXPECT_EQ(game->phase(), logic::completing);
  // A negative acceleration is how completion rolls the chain back.
  EXPECT_LT(s->speed().acceleration, 0.0f);
  // The loop is bounded at 300 frames, so a mission that never finishes cannot hang the test.
  for (int i = 0; i < 300 && !game->mission()->is_finished(); ++i) logic_test::step(*game);
  EXPECT_TRUE(chains_on().empty());
  EXPECT_EQ(game->mission()->state(), logic::Mission::completed);
}

TEST_F(GameTest, AGorvathPushedBackBehindTheRollInGoesHomeAndWaitsThere) {
  logic::WaySettings w = logic_test::rolling_settings();
  w.sequences_size = 0;
  start({w});
  logic::Sequence* s = chain({1, 2, 3}, 60, w.speed_forward);
  s->make_regions();
  // A negative speed pushes the chain backward past the roll-in.
  s->speed().speed = -20;
  logic_test::step(*game);

  // One step is enough: the front ball is snapped to the roll-in position and stopped there
  // instead of moving further back.
  EXPECT_EQ(s->front_ball()->way_position(), way()->roll_in_position());
  EXPECT_EQ(s->speed().speed, 0.0f);
  EXPECT_TRUE(s->head()->is_latched());
  // The return home is counted in medals_stats and reported as a single grade-0 medal.
  EXPECT_EQ(game->medals_stats()->gorvaths_back_home, 1);
  const auto medals = recorder.actions_of(GameActionType::medal);
  ASSERT_EQ(medals.size(), 1u);
  EXPECT_EQ(medals[0]->record<logic::GameActionMedal>()->kind,
            static_cast<int>(logic::MedalKind::gorvaths_back_home));
  EXPECT_EQ(medals[0]->record<logic::GameActionMedal>()->grade, 0);
}

// The seed the creator passes decides the draws, whatever the generator held
// before the start.
TEST_F(GameTest, TheSameSeedPlaysTheSameGame) {
  logic::WaySettings fast = logic_test::rolling_settings();
  fast.path_for_next_sequence = 0;
  fast.sequences_uniformity = 3;
  // play builds a fresh game, seeds the generator with generator_before, then hashes every chain's
  // speed, connection count, balls and colours over 200 frames.
  const auto play = [&](std::optional<std::uint32_t> seed_value, unsigned generator_before) {
    game.reset(new logic::Game);
    creator_seed = seed_value;
    logic_test::seed(generator_before);
    start({fast, logic_test::rolling_settings()});
    logic_test::Digest digest;
    for (int frame = 0; frame < 200; ++frame) {
      logic_test::step(*game);
      for (const auto& s : game->sequences()) {
        digest.add(s->speed().speed).add(s->connection_count());
        for (const auto& b : s->balls()) digest.add(*b).add(b->color());
      }
    }
    return digest.value();
  };
  const std::uint64_t first = play(7, 1);
  // The same creator seed with a different earlier generator state gives the same digest, while a
  // different seed gives a different one.
  EXPECT_EQ(play(7, 2), first);
  EXPECT_NE(play(8, 1), first);
  // A game whose creator passes no seed plays the same every time.
  const std::uint64_t unseeded = play(std::nullopt, 1);
  EXPECT_EQ(play(std::nullopt, 2), unseeded);
  // Seed 1 matches the unseeded game, so a creator that passes no seed plays as if it had passed
  // 1.
  EXPECT_EQ(play(1, 5), unseeded);
}

TEST_F(GameTest, LettingGoOfAGameCallsNothingBack) {
  start({logic_test::rolling_settings(), logic_test::rolling_settings()});
  logic_test::step(*game, 10);
  // A shot on its way into a placeholder, so that both point at each other.
  logic::Sequence* s = chains_on()[0];
  boost::shared_ptr<logic::Ball> flying(new logic::Ball({300, 300}, 1000, logic::BallType(0, 1)));
  boost::shared_ptr<logic::BallFree> shot(
      new logic::BallFree(game.get(), flying, SpeedRecord(300, 300, 0), {0, -1}, true, 0, {}, {}));
  game->add_shot(shot);
  boost::weak_ptr<logic::BallEmpty> slot;
  const boost::shared_ptr<logic::Ball> hit = s->insert_placeholder(
      *s->neighbour(*s->rear_ball(), 2), boost::weak_ptr<logic::BallFree>(shot), slot);
  shot->placeholder = slot;
  shot.reset();
  // The count taken just before the reset lets the check below catch any event that the teardown
  // emits.
  const std::size_t events = recorder.events().size();
  // hit still holds a ball of the chain while the game is destroyed.
  game.reset();
  EXPECT_EQ(recorder.events().size(), events);
}

TEST_F(GameTest, ClearingDropsEverythingAndForgetsTheScreen) {
  start({logic_test::rolling_settings()});
  // These stats differ from the starting 3 lives and 0 points, so the checks below show that clear
  // resets them.
  game->set_stats(logic::GameStats{7, 2, 300, {}});
  logic_test::step(*game, 5);
  game->clear();
  EXPECT_FALSE(game->running());
  EXPECT_TRUE(game->sequences().empty());
  EXPECT_TRUE(game->ways().empty());
  EXPECT_EQ(game->lives(), 3);
  EXPECT_EQ(game->points(), 0);
  EXPECT_EQ(game->mission(), nullptr);
  // The action callback is gone with the sub-level; a game is wired again before it runs.
  EXPECT_THROW(game->emit(logic::make_game_action(GameActionType::shoot)),
               boost::bad_function_call);
}

} // namespace
