// A ball on a way: the colour rule, heading alignment, rolling, portals and
// contact with free balls.
#include <cmath>

#include "GameFixture.h"
#include "logic/Tunables.h"

namespace {

namespace logic = vorsk::zv::logic;
using logic::GameActionType;
using logic_test::GameFixture;

constexpr float pi = 3.1415927f;

// Colour 0 matches nothing, not even itself; 9 matches every colour but 0, itself included; any
// other colour matches only its own value, so 2 with 2 holds and 2 with 3 fails.
TEST(BallColourTest, WildMatchesEverythingButEmptyWhichMatchesNothing) {
  const struct {
    int a, b;
    bool match;
  } cases[] = {{0, 0, false}, {0, 9, false}, {9, 0, false}, {9, 9, true},
               {9, 3, true},  {2, 2, true},  {2, 3, false}, {3, 9, true}};
  for (const auto& c : cases)
    EXPECT_EQ(logic::Ball::matches(c.a, c.b), c.match) << c.a << "," << c.b;
}

// A default-constructed ball reports -1 for kind and colour and 0 for its rolling sense.
TEST(BallColourTest, ALoadingBallHasNoKindColourOrRollingSense) {
  const logic::Ball b;
  EXPECT_EQ(b.kind(), -1);
  EXPECT_EQ(b.color(), -1);
  EXPECT_EQ(b.roll_direction(), 0.0f);
}

// Each test gets a still game with one chain of colours 1, 2, 3 laid up to 400; front() is that
// chain's front ball.
class BallTest : public GameFixture {
protected:
  void SetUp() override {
    GameFixture::SetUp();
    start({logic_test::still_settings()});
    s = chain({1, 2, 3}, 400);
  }
  logic::Ball& front() { return *s->front_ball(); }
  logic::Sequence* s = nullptr;
};

TEST_F(BallTest, AHeadingPointingBackwardsFlipsTheRollingSenseInsteadOfTurningRound) {
  // The way runs along +y: direction angle 0.
  logic::Ball& b = front();
  // 100 degrees is more than a quarter turn from the way's direction 0, so aligning reverses the
  // rolling sense and leaves the heading near pi rather than swinging it back to 0.
  b.set_angle(100 * pi / 180);
  b.align_heading(0.01f);
  EXPECT_EQ(b.roll_direction(), -1.0f);
  EXPECT_LT(std::fabs(std::fabs(b.angle()) - pi), pi / 2);

  // With forward rolling restored, align_heading turns by at most its argument: a step of 0.25
  // closes the 0.25 gap and returns true, while a step of 0.1 leaves 0.15 and returns false.
  b.set_roll_direction(1);
  b.set_angle(0.25f);
  EXPECT_TRUE(b.align_heading(0.25f));
  EXPECT_EQ(b.angle(), 0.0f);
  b.set_angle(0.25f);
  EXPECT_FALSE(b.align_heading(0.1f));
  EXPECT_FLOAT_EQ(b.angle(), 0.15f);
}

TEST_F(BallTest, RotationFollowsTheDistanceAndStaysWithinATurnOfFullCircle) {
  logic::Ball& b = front();
  b.set_rotation(0);
  // The turn is distance over radius in radians, so rolling exactly one radius gives 1.
  b.move_along(logic::Ball::radius());
  EXPECT_FLOAT_EQ(b.rotation(), 1.0f);
  for (const float d : {10.0f, 200.0f, 500.0f, -900.0f, -3.0f}) {
    b.move_along(d);
    EXPECT_LT(std::fabs(b.rotation()), logic::two_pi) << d;
  }
}

TEST_F(BallTest, FreeBallsTouchChainBallsOnlyWhereTheWayCanBeHit) {
  std::vector<logic::WayPoint> points = way()->points();
  // Clearing hittable on every point turns the copied way into a tunnel whose chain balls can't be
  // struck.
  for (auto& p : points) p.hittable = false;
  boost::shared_ptr<logic::Way> tunnel(new logic::Way(logic::WayFile(
      points, way()->roll_in_position(), way()->finish_position(), way()->finish_position())));
  logic::Sequence hidden_chain(game.get(), tunnel.get(), {});
  logic::Ball free_ball({100, 410}, 1000, logic::BallType(0, 1));
  logic::Ball hidden_ball({100, 400}, -1, &hidden_chain, logic::BallType(0, 1));

  // Overlap is twice the radius minus the distance: these centres are 10 apart and overlap by 15,
  // so two radii make 25.
  EXPECT_FLOAT_EQ(logic::ball_overlap(free_ball, front()), 15.0f);
  EXPECT_FLOAT_EQ(logic::ball_contact_overlap(free_ball, front()), 15.0f);
  EXPECT_FLOAT_EQ(logic::ball_contact_overlap(front(), free_ball), 15.0f);
  EXPECT_FLOAT_EQ(logic::ball_overlap(free_ball, hidden_ball), 15.0f);
  // The raw overlap is still 15, but the hidden ball rides the tunnel, so it gives no contact.
  EXPECT_EQ(logic::ball_contact_overlap(free_ball, hidden_ball), 0.0f);
  // Two chain balls always count, two free balls never.
  EXPECT_FLOAT_EQ(logic::ball_contact_overlap(hidden_ball, front()), 25.0f);
  logic::Ball other_free({100, 420}, 1000, logic::BallType(0, 2));
  EXPECT_EQ(logic::ball_contact_overlap(free_ball, other_free), 0.0f);
}

TEST_F(BallTest, PassingAPortalSnapsTheHeadingAndIsAnnounced) {
  // Down x = 100 to y = 300, jump to (400, 0), then down x = 400.
  std::vector<logic::WayPoint> points(4);
  const float xy[4][2] = {{100, 0}, {100, 300}, {400, 0}, {400, 600}};
  for (int i = 0; i < 4; ++i) {
    points[i].x = xy[i][0];
    points[i].y = xy[i][1];
    points[i].hittable = true;
    points[i].layer = 0;
  }
  // Point 1 carries portal 7, so a ball reaching (100, 300) jumps to the next point, (400, 0).
  points[1].portal = 7;
  boost::shared_ptr<logic::Way> portal_way(new logic::Way(logic::WayFile(points, {}, {}, {})));
  logic::Sequence carrier(game.get(), portal_way.get(), {});
  boost::shared_ptr<logic::Ball> b(
      new logic::Ball({100, 290}, -1, &carrier, logic::BallType(0, 1)));
  b->set_segment(0);
  b->set_angle(0.5f);
  // Clearing the recorder first leaves only the actions caused by this one move.
  recorder.clear();
  // 10 of the 20 reach the portal and the other 10 run on from (400, 0), ending at (400, 10) on
  // segment 2.
  b->move_along(20);
  EXPECT_EQ(b->segment(), 2);
  EXPECT_FLOAT_EQ(b->position().x, 400.0f);
  EXPECT_FLOAT_EQ(b->position().y, 10.0f);
  // Snapped at once, to the direction of the segment it left.
  EXPECT_EQ(b->angle(), portal_way->angle_at(0));
  const auto actions = recorder.actions_of(GameActionType::teleportation);
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0]->record<logic::GameActionTeleportation>()->portal, 7);
}

TEST_F(BallTest, AClonedBallIsAPlainCopy) {
  logic::Ball& b = front();
  // The heading-correction flag is set first to show that the clone carries it too.
  b.set_correcting_heading(true);
  std::unique_ptr<logic::Obj> copy(b.clone());
  const auto* c = dynamic_cast<const logic::Ball*>(copy.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(typeid(*c), typeid(logic::Ball));
  EXPECT_EQ(c->color(), b.color());
  EXPECT_EQ(c->segment(), b.segment());
  EXPECT_EQ(c->position(), b.position());
  EXPECT_TRUE(c->correcting_heading());
}

} // namespace
