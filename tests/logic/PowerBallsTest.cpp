// Special balls: intensifying once, their reach, the bomb's explosion action,
// and the placeholder that takes its shot with it.
#include "GameFixture.h"
#include "logic/BallFree.h"
#include "logic/PowerBalls.h"

namespace {

namespace logic = vorsk::zv::logic;
using logic::GameActionType;
using logic_test::GameFixture;
using logic_test::RecordedEvent;

// Fixture that starts one still way before each test.
class PowerBallsTest : public GameFixture {
protected:
  void SetUp() override {
    GameFixture::SetUp();
    start({logic_test::still_settings()});
  }

  // Owns the new ball, adds it to the game and clears the recorder, so a test sees only the events
  // it causes afterwards.
  template <class T>
  boost::shared_ptr<T> in_game(T* ball) {
    boost::shared_ptr<T> b(ball);
    game->add_obj(b);
    recorder.clear();
    return b;
  }
};

// Plain reach is bomb radius 100, lightning width 50 and aiming radius 100. The first intensify
// returns true, doubles the reach, and records an obj_changed for that ball before one intensify
// action. A second call returns false and records nothing.
TEST_F(PowerBallsTest, ASpecialBallIntensifiesOnceAndSaysSo) {
  auto bomb = in_game(new logic::BallBomb(3000));
  auto lightning = in_game(new logic::BallLightning(3000));
  auto aiming = in_game(new logic::BallAimingHit(3000));
  EXPECT_EQ(bomb->kind(), 1);
  EXPECT_EQ(bomb->color(), 0);
  EXPECT_EQ(bomb->radius_explosion(), 100.0f);
  EXPECT_EQ(lightning->width(), 50.0f);
  EXPECT_EQ(aiming->radius(), 100.0f);

  logic::BallBonus* balls[] = {bomb.get(), lightning.get(), aiming.get()};
  for (logic::BallBonus* b : balls) {
    recorder.clear();
    EXPECT_TRUE(b->intensify_and_announce());
    EXPECT_TRUE(b->intensive());
    ASSERT_EQ(recorder.events().size(), 2u);
    EXPECT_EQ(recorder.events()[0].kind, RecordedEvent::obj_changed);
    EXPECT_EQ(recorder.events()[0].raw, b);
    EXPECT_EQ(recorder.count(GameActionType::intensify), 1u);
    recorder.clear();
    EXPECT_FALSE(b->intensify_and_announce());
    EXPECT_TRUE(recorder.events().empty());
  }
  EXPECT_EQ(bomb->radius_explosion(), 200.0f);
  EXPECT_EQ(lightning->width(), 100.0f);
  EXPECT_EQ(aiming->radius(), 200.0f);
}

TEST_F(PowerBallsTest, ABombAnnouncesItsExplosionWithItsStrength) {
  auto bomb = in_game(new logic::BallBomb(3000));
  bomb->set_position({40, 50});
  // Intensified first so the recorded flag can be checked true; the recorder is cleared to drop
  // the intensify events.
  bomb->intensify_and_announce();
  recorder.clear();
  bomb->explode();
  const auto actions = recorder.actions_of(GameActionType::explosion);
  ASSERT_EQ(actions.size(), 1u);
  const auto* r = actions[0]->record<logic::GameActionExplosion>();
  EXPECT_EQ(logic_test::Point(r->x, r->y), logic_test::Point(40, 50));
  EXPECT_TRUE(r->intensive);
}

TEST_F(PowerBallsTest, APlaceholderThatGoesTakesItsShotWithIt) {
  // Runs with the shot left in the game and with it dropped and released; in both cases the game
  // ends with no shots.
  for (const bool shot_still_flying : {true, false}) {
    logic::Sequence* s = chain({1, 2, 3}, 400);
    boost::shared_ptr<logic::Ball> flying(new logic::Ball({100, 300}, 1000, logic::BallType(0, 2)));
    boost::shared_ptr<logic::BallFree> shot(new logic::BallFree(
        game.get(), flying, logic::SpeedRecord(300, 300, 0), {0, 1}, true, 0, {}, {}));
    game->add_shot(shot);
    boost::weak_ptr<logic::BallEmpty> slot;
    logic::Ball* middle = s->neighbour(*s->rear_ball(), 1);
    // The placeholder takes the middle ball's place between the same neighbours, and the middle
    // ball comes back detached from the chain.
    const boost::shared_ptr<logic::Ball> hit = s->insert_placeholder(*middle, shot, slot);
    EXPECT_EQ(hit.get(), middle);
    EXPECT_EQ(hit->sequence(), nullptr);
    ASSERT_FALSE(slot.expired());
    EXPECT_EQ(s->neighbour(*s->rear_ball(), 1), slot.lock().get());
    if (!shot_still_flying) game->drop_shot(shot.get());
    logic_test::step(*game); // the shot that landed leaves the list
    if (!shot_still_flying) shot.reset();

    // The placeholder's chain goes.
    game->drop_sequence(s);
    // Dropping the chain may release the slot at once or only detach it; after one more step it is
    // gone.
    EXPECT_TRUE(slot.expired() || slot.lock()->sequence() == nullptr);
    logic_test::step(*game);
    EXPECT_TRUE(slot.expired());
    EXPECT_TRUE(game->shots().empty()) << shot_still_flying;
    shot.reset();
  }
}

} // namespace
