/*
 * Tests Obj, the base of objects placed in a game: position, layer, angle and rotation kept in a
 * wrapped range, a game pointer set by attach, named shared properties, and a list of attached
 * properties it notifies. A recording subclass and a recording property append every notification
 * to one shared Log. The tests compare the full order of hooks across attach, update_all, detach,
 * relink and set_property. Clone, copy assignment, the live count and the save form, which keeps
 * exact float bits but drops the game and all properties, are checked too.
 */
#include "logic/Obj.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "LogicHarness.h"
#include "logic/ObjProperty.h"

namespace {

using logic_test::MemoryIn;
using logic_test::Point;
using vorsk::zv::logic::Game;
using vorsk::zv::logic::Obj;
using vorsk::zv::logic::ObjProperty;
using vorsk::zv::logic::two_pi;

// Records every notification, in one log shared with the object under test.
struct Log {
  std::vector<std::string> lines;
};

// Property that logs its name with each call, and whether attach or detach received a game.
class RecordingProperty : public ObjProperty {
public:
  RecordingProperty(Log& log, std::string name) : log_(log), name_(std::move(name)) {}
  void attach(Game* g) override {
    log_.lines.push_back(name_ + " attach " + (g ? "game" : "null"));
  }
  void detach(Game* g) override {
    log_.lines.push_back(name_ + " detach " + (g ? "game" : "null"));
  }
  void update(float) override { log_.lines.push_back(name_ + " update"); }

private:
  Log& log_;
  std::string name_;
};

// Obj that logs its own hooks and whether game() is set while each one runs.
class RecordingObj : public Obj {
public:
  explicit RecordingObj(Log& log) : log_(log) {}
  void update(float) override { log_.lines.push_back("obj update"); }
  void on_attach() override {
    log_.lines.push_back(std::string("obj on_attach ") + (game() ? "game" : "null"));
  }
  void on_detach() override {
    log_.lines.push_back(std::string("obj on_detach ") + (game() ? "game" : "null"));
  }
  void on_loaded() override {
    log_.lines.push_back(std::string("obj on_loaded ") + (game() ? "game" : "null"));
  }

private:
  Log& log_;
};

// A Game is only ever passed by pointer here.
Game* fake_game() {
  // Static, so every call yields the same address and tests can compare game() and a clone's game
  // against it.
  static int storage;
  return reinterpret_cast<Game*>(&storage);
}

// Angles wrap into [-2π, 2π): 7 loses 2π, -2π stays, 2π becomes 0 and -7 gains 2π. The last
// expected value subtracts 2π three times in float, because the comparison is exact.
TEST(ObjAngleTest, AnglesWrapIntoTheHalfOpenRange) {
  struct Case {
    float in, out;
  } cases[] = {
      {7.0f, 7.0f - two_pi},   {-two_pi, -two_pi},
      {two_pi, 0.0f},          {0.5f, 0.5f},
      {-7.0f, -7.0f + two_pi}, {3 * two_pi + 1.0f, 3 * two_pi + 1.0f - two_pi - two_pi - two_pi},
  };
  for (const Case& c : cases) {
    Obj o;
    o.set_angle(c.in);
    o.set_rotation(c.in);
    EXPECT_EQ(o.angle(), c.out) << c.in;
    EXPECT_EQ(o.rotation(), c.out) << c.in;
  }
}

// Magnitudes like 1e30 still end inside the range; infinity stays infinite and NaN stays NaN.
TEST(ObjAngleTest, HugeAndInfiniteAnglesDoNotHang) {
  Obj o;
  o.set_angle(1e30f);
  EXPECT_GE(o.angle(), -two_pi);
  EXPECT_LT(o.angle(), two_pi);
  o.set_angle(-1e30f);
  EXPECT_GE(o.angle(), -two_pi);
  EXPECT_LT(o.angle(), two_pi);
  o.set_angle(std::numeric_limits<float>::infinity());
  EXPECT_TRUE(std::isinf(o.angle()));
  o.set_rotation(std::numeric_limits<float>::quiet_NaN());
  EXPECT_TRUE(std::isnan(o.rotation()));
}

// A default object has layer -1 at the origin. The two-argument constructor sets position and
// layer and leaves angle 0 and no game.
TEST(ObjTest, ConstructionGivesPositionLayerAndNoGame) {
  Obj plain;
  EXPECT_EQ(plain.layer(), -1);
  EXPECT_EQ(plain.position(), Point(0, 0));
  Obj o(Point(3, 4), 2000);
  EXPECT_EQ(o.position(), Point(3, 4));
  EXPECT_EQ(o.layer(), 2000);
  EXPECT_EQ(o.angle(), 0.0f);
  EXPECT_EQ(o.game(), nullptr);
  o.position().x = 10; // writable in place
  EXPECT_EQ(o.position(), Point(10, 4));
}

// On attach, update and detach alike, the object's own hook runs first, then its attached
// properties in the order they were added. Detach then clears game() and empties the list.
TEST(ObjTest, AttachAndDetachNotifyInOrder) {
  Log log;
  RecordingObj o(log);
  RecordingProperty a(log, "a"), b(log, "b");
  o.add_attached(&a);
  o.add_attached(&b);

  o.attach(fake_game());
  o.update_all(0.1f);
  o.detach();
  EXPECT_EQ(o.game(), nullptr);
  EXPECT_EQ(o.attached_count(), 0u);
  const std::vector<std::string> expected = {
      "obj on_attach game",
      "a attach game",
      "b attach game",
      "obj update",
      "a update",
      "b update",
      // on_detach still sees the game; the properties are told which game was left.
      "obj on_detach game",
      "a detach game",
      "b detach game",
  };
  EXPECT_EQ(log.lines, expected);

  log.lines.clear();
  // With the list now empty, relink logs only on_loaded, with the game already set.
  o.relink(fake_game());
  EXPECT_EQ(log.lines, std::vector<std::string>{"obj on_loaded game"});
}

// A stored property gets its owner at once but hears attach or detach only while the object is in
// a game. Replacing it then detaches the old one before attaching the new one.
TEST(ObjTest, SetPropertyReplacesAndNotifiesOnlyInAGame) {
  Log log;
  Obj o;
  auto first = boost::shared_ptr<ObjProperty>(new RecordingProperty(log, "first"));
  auto second = boost::shared_ptr<ObjProperty>(new RecordingProperty(log, "second"));

  o.set_property("image", first);
  EXPECT_TRUE(log.lines.empty()); // not in a game: nobody is told
  EXPECT_EQ(first->owner(), &o);
  EXPECT_TRUE(o.has_property("image"));
  EXPECT_FALSE(o.has_property("shadow"));
  EXPECT_FALSE(o.property("shadow"));

  o.attach(fake_game());
  EXPECT_TRUE(log.lines.empty()); // stored properties are not in the attached list
  o.set_property("image", second);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"first detach game", "second attach game"}));
  EXPECT_EQ(o.property("image"), second);
  // A use_count of 1 means the test holds the only handle left.
  EXPECT_EQ(first.use_count(), 1); // the object dropped its handle
}

TEST(ObjTest, CloneSharesPropertiesAndGameButNotTheAttachedList) {
  Log log;
  Obj o(Point(1, 2), 3000);
  o.set_angle(1.5f);
  o.set_rotation(-2.5f);
  auto p = boost::shared_ptr<ObjProperty>(new RecordingProperty(log, "p"));
  o.set_property("image", p);
  RecordingProperty attached(log, "attached");
  o.add_attached(&attached);
  o.attach(fake_game());

  // The clone copies position, angle, rotation, layer, the game pointer and the same property
  // handle, but not the attached list.
  std::unique_ptr<Obj> copy(o.clone());
  EXPECT_EQ(copy->position(), Point(1, 2));
  EXPECT_EQ(copy->angle(), 1.5f);
  EXPECT_EQ(copy->rotation(), -2.5f);
  EXPECT_EQ(copy->layer(), 3000);
  EXPECT_EQ(copy->game(), fake_game());
  EXPECT_EQ(copy->property("image"), p);
  EXPECT_EQ(copy->attached_count(), 0u);
  // The copy is its own: moving it leaves the original alone.
  copy->set_position(Point(9, 9));
  EXPECT_EQ(o.position(), Point(1, 2));
}

TEST(ObjTest, TheLiveCountFollowsMadeClonedAndDestroyedObjects) {
  // Each constructor and each clone adds one, each destruction removes one, and copy assignment
  // adds none. Three objects give before + 3, releasing the clone gives + 2, and leaving the block
  // gives before.
  const int before = Obj::live_count();
  {
    Obj o(Point(1, 2), 3);
    std::unique_ptr<Obj> copy(o.clone());
    Obj assigned;
    assigned = o;
    EXPECT_EQ(Obj::live_count(), before + 3) << "an assignment makes no object";
    copy.reset();
    EXPECT_EQ(Obj::live_count(), before + 2);
  }
  EXPECT_EQ(Obj::live_count(), before);
}

// Saved form: a zero byte, 8 bytes of position and three 4-byte fields, 21 bytes in all. Position
// is compared with memcmp, so -0 and the denormal must keep their bits. Load clears the game and
// every property, including the one the target held before.
TEST(ObjTest, SaveAndLoadKeepExactBitsAndDropGameAndProperties) {
  Log log;
  Obj o(Point(-0.0f, 1e-40f), 7); // a negative zero and a denormal survive
  o.set_angle(std::nextafter(1.0f, 2.0f));
  o.set_rotation(-3.0f);
  o.set_property("image", boost::shared_ptr<ObjProperty>(new RecordingProperty(log, "p")));
  o.attach(fake_game());

  const std::string bytes = logic_test::saved_body(o);
  ASSERT_EQ(bytes.size(), 1u + 8 + 4 + 4 + 4);
  EXPECT_EQ(bytes[0], '\0');

  Obj back(Point(5, 5), 1);
  back.attach(fake_game());
  back.set_property("shadow", boost::shared_ptr<ObjProperty>(new RecordingProperty(log, "q")));
  MemoryIn in(bytes);
  back.load(in.stream());
  EXPECT_EQ(in.remaining(), 0u);
  EXPECT_EQ(std::memcmp(&back.position(), &o.position(), 8), 0);
  EXPECT_EQ(back.angle(), o.angle());
  EXPECT_EQ(back.rotation(), -3.0f);
  EXPECT_EQ(back.layer(), 7);
  EXPECT_EQ(back.game(), nullptr);
  EXPECT_FALSE(back.has_property("shadow"));
  EXPECT_FALSE(back.has_property("image"));
}

} // namespace
