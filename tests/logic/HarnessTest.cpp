// The fixture itself: later tests trust it to wire, drive and compare games.
#include "LogicHarness.h"

#include <cmath>
#include <limits>

#include "logic/Color.h"
#include "logic/Tunables.h"
#include "vorsk/SkinLookup.h"

namespace {

namespace logic = vorsk::zv::logic;
using logic_test::Digest;
using logic_test::Point;
using logic_test::RecordedEvent;

// Stands in for the game builder: keeps what the recorder hands over.
struct FakeBuilder {
  // Each field holds the last callback handed to its setter, so the test can call them the way a
  // game would.
  boost::function<void(boost::weak_ptr<logic::Obj>)> added, removed;
  boost::function<void(logic::Obj*)> changed;
  logic::GameActionCallback action;
  boost::function<Point()> aim;
  // Setter names in call order; the first test compares this against the order wire() uses.
  std::vector<std::string> order;

  void set_obj_added_callback(const boost::function<void(boost::weak_ptr<logic::Obj>)>& f) {
    added = f;
    order.push_back("added");
  }
  void set_obj_changed_callback(const boost::function<void(logic::Obj*)>& f) {
    changed = f;
    order.push_back("changed");
  }
  void set_obj_removed_callback(const boost::function<void(boost::weak_ptr<logic::Obj>)>& f) {
    removed = f;
    order.push_back("removed");
  }
  void set_game_action_callback(const logic::GameActionCallback& f) {
    action = f;
    order.push_back("action");
  }
  void set_aim_point_callback(const boost::function<Point()>& f) {
    aim = f;
    order.push_back("aim");
  }
};

// Records every dt passed to update, so step() can be checked call by call.
struct FakeGame {
  std::vector<float> steps;
  void update(float dt) { steps.push_back(dt); }
};

class HarnessTest : public logic_test::LogicHarness {};

// The calls below produce five events in this order: added, shoot, changed, letter_activate,
// removed. So events[0], [2] and [4] are the object events and the actions sit at [1] and [3].
TEST_F(HarnessTest, WiresAllFiveCallbacksAndRecordsInOrder) {
  FakeBuilder builder;
  wire(builder);
  EXPECT_EQ(builder.order,
            (std::vector<std::string>{"added", "changed", "removed", "action", "aim"}));

  auto obj = boost::shared_ptr<logic::Obj>(new logic::Obj(Point(1, 2), 0));
  builder.added(obj);
  builder.action(logic::make_game_action(logic::GameActionType::shoot));
  builder.changed(obj.get());
  builder.action(logic::make_game_action<logic::GameActionLetterActivate>(
      logic::GameActionType::letter_activate, 3));
  builder.removed(obj);
  // The aim callback reads the recorder's point at each call, so a point set after wiring is what
  // the game gets.
  recorder.set_aim_point(Point(40, 50));
  EXPECT_EQ(builder.aim(), Point(40, 50));

  const auto& events = recorder.events();
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[0].kind, RecordedEvent::obj_added);
  EXPECT_EQ(events[0].raw, obj.get());
  EXPECT_EQ(events[0].object_type, "vorsk::zv::logic::Obj");
  EXPECT_EQ(events[2].kind, RecordedEvent::obj_changed);
  EXPECT_EQ(events[4].kind, RecordedEvent::obj_removed);
  // Shoot was sent before letter_activate, and action_types keeps that order: 12, then 14.
  EXPECT_EQ(recorder.action_types(), (std::vector<int>{12, 14}));
  EXPECT_EQ(recorder.count(logic::GameActionType::letter_activate), 1u);
  // The recorder keeps the action object itself, so the index 3 given to make_game_action comes
  // back through record<>().
  EXPECT_EQ(recorder.actions_of(logic::GameActionType::letter_activate)[0]
                ->record<logic::GameActionLetterActivate>()
                ->index,
            3);
  // On failure the whole trace is printed, to show what was recorded instead.
  EXPECT_NE(recorder.trace().find("action letter_activate (14)"), std::string::npos)
      << recorder.trace();
}

// Three frames at the default frame_dt give three 0.033 steps, followed by the explicit 0.01.
// Exact float equality holds because the same literals are compared.
TEST_F(HarnessTest, StepsWithTheFixedFrameTime) {
  FakeGame game;
  logic_test::step(game, 3);
  logic_test::step(game, 1, 0.01f);
  EXPECT_EQ(game.steps, (std::vector<float>{0.033f, 0.033f, 0.033f, 0.01f}));
}

TEST_F(HarnessTest, DigestSeesEveryBitAndTheOrder) {
  const auto digest = [](float a, float b) { return Digest().add(a).add(b).value(); };
  EXPECT_EQ(digest(1, 2), digest(1, 2));
  EXPECT_NE(digest(1, 2), digest(2, 1));
  // 0.0f and -0.0f compare equal as floats but differ in the sign bit, and the digest hashes bits.
  EXPECT_NE(digest(0.0f, 1), digest(-0.0f, 1));
  // A change of one ulp in the second value must change the hash.
  EXPECT_NE(digest(1, 2), digest(1, std::nextafter(2.0f, 3.0f)));

  logic::Obj a(Point(1, 2), 5), b(Point(1, 2), 5);
  EXPECT_EQ(Digest().add(a).value(), Digest().add(b).value());
  // Equal position, angle and layer gave equal digests; rotation alone now makes them differ.
  b.set_rotation(0.5f);
  EXPECT_NE(Digest().add(a).value(), Digest().add(b).value());
  // Enums go through the template overload as int32, so distinct colour values hash differently.
  EXPECT_NE(Digest().add(logic::Color::red).value(), Digest().add(logic::Color::green).value());
}

TEST_F(HarnessTest, StartsFromDefaultsWithTheTestSkinAndASeededGenerator) {
  EXPECT_EQ(logic::tunables::game_num_lifes.value(), 3);
  EXPECT_EQ(vorsk::SkinLookup::instance().text("menu/bonus_word"), logic_test::test_bonus_word);
  EXPECT_EQ(vorsk::SkinLookup::instance().text("menu/bonuses/stop"), "Stop");
  // The first draw after seed(1) is 41; a test that draws earlier shifts every later value.
  EXPECT_EQ(platform::crt::rand(), 41);
  logic_test::set_tunable("game/@num_lifes", 5);
  EXPECT_EQ(logic::tunables::game_num_lifes.value(), 5);
}

// Covers one int and one float tunable, both of which must read their defaults again after the
// reset.
TEST_F(HarnessTest, ResettingTheConfigurationBringsBackEveryDefault) {
  logic_test::set_tunable("game/@num_lifes", 5);
  logic_test::set_tunable("platform/@time_ball", 0.25f);
  logic_test::reset_configuration();
  EXPECT_EQ(logic::tunables::game_num_lifes.value(), 3);
  EXPECT_EQ(logic::tunables::platform_time_ball.value(), 0.5f);
}

} // namespace
