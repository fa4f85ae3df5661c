// Every class a running-game save can hold is registered under the exact
// type name its records carry, and its factory makes that class again.
#include <memory>
#include <set>
#include <string>
#include <typeinfo>

#include <gtest/gtest.h>

#include "logic/LogicClasses.h"
#include "vorsk/AbstractFactory.h"

namespace {

namespace logic = vorsk::zv::logic;

TEST(LogicClassesTest, EveryListedNameMakesItsOwnClassAgain) {
  logic::register_logic_classes();
  logic::register_logic_classes(); // twice changes nothing

  const std::set<std::string> listed = {
      "Way", "Mission", "Sequence", "Ball", "BallFree", "Platform", "GorvathRegion", "BallEmpty",
      "BallBomb", "BallLightning", "BonusWordBonus", "BonusWordLife", "BonusSpeed",
      "BonusPullInApplier", "BonusIntensifierApplier", "BonusWildBall", "BonusSlowing",
      "BonusGoBack", "BonusStop", "BonusBomb", "BonusLightning", "BonusColorBomb", "BonusPullIn",
      "BonusIntensifier", "BonusProgress", "BonusJewel", "BonusCoin", "BonusLetter", "Door", "Lift",
      // an aiming-hit ball and two falling kinds end up in saves too: without
      // them some saves would not load
      "BallAimingHit", "BonusAimingHit", "BonusSequenceAcceleration"};

  std::set<std::string> in_table;
  for (std::size_t i = 0; i < logic::logic_class_count(); ++i)
    in_table.insert(logic::logic_classes()[i].type_name);
  std::set<std::string> expected;
  for (const std::string& name : listed) expected.insert("class vorsk::zv::logic::" + name);
  EXPECT_EQ(in_table, expected);
  EXPECT_EQ(logic::logic_class_count(), listed.size()) << "a class listed twice";

  for (const std::string& name : expected) {
    vorsk::AbstractFactory* factory = vorsk::find_factory(name);
    ASSERT_NE(factory, nullptr) << name;
    EXPECT_EQ(factory->name(), name);
    std::unique_ptr<vorsk::io::Object> made(static_cast<vorsk::io::Object*>(factory->create()));
    ASSERT_TRUE(made) << name;
    // A saved object is written under the name of its dynamic class: that
    // name must be the one it is read back by.
    EXPECT_EQ(vorsk::type_name(typeid(*made)), name);
  }
}

} // namespace
