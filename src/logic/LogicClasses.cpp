/*
 * Lists each class a save may hold, with the type name its records carry and a function that
 * registers its factory. register_logic_classes runs each entry in table order. enrol registers
 * only when the factory does not already carry that exact name.
 */
#include "logic/LogicClasses.h"

#include "logic/Ball.h"
#include "logic/BallFree.h"
#include "logic/BonusWord.h"
#include "logic/FallingBonus.h"
#include "logic/GorvathRegion.h"
#include "logic/Lift.h"
#include "logic/Mission.h"
#include "logic/Platform.h"
#include "logic/PowerBalls.h"
#include "logic/Sequence.h"
#include "logic/TimedBonusEffects.h"
#include "logic/Way.h"
#include "vorsk/Factory.h"

namespace vorsk::zv::logic {

namespace {

// Under the listed name, whatever the compiler would call the class.
template <class T>
void enrol(const char* type_name) {
  AbstractFactory& factory = factory_of<T>();
  if (factory.name() != type_name) factory.register_factory(type_name);
}

// The name is the namespace-qualified class name with a "class " prefix. Saved records are matched
// against this text, so changing it changes which saves can be read back.
#define VORSK_ZV_LOGIC_CLASS(Name) \
  { "class vorsk::zv::logic::" #Name, &enrol<Name> }

// The entry order here is the registration order that logic_classes exposes.
const LogicClass table[] = {
    VORSK_ZV_LOGIC_CLASS(Way),
    VORSK_ZV_LOGIC_CLASS(Mission),
    VORSK_ZV_LOGIC_CLASS(Sequence),
    VORSK_ZV_LOGIC_CLASS(Ball),
    VORSK_ZV_LOGIC_CLASS(BallFree),
    VORSK_ZV_LOGIC_CLASS(Platform),
    VORSK_ZV_LOGIC_CLASS(GorvathRegion),
    VORSK_ZV_LOGIC_CLASS(BallEmpty),
    VORSK_ZV_LOGIC_CLASS(BallBomb),
    VORSK_ZV_LOGIC_CLASS(BallLightning),
    VORSK_ZV_LOGIC_CLASS(BonusWordBonus),
    VORSK_ZV_LOGIC_CLASS(BonusWordLife),
    VORSK_ZV_LOGIC_CLASS(BonusSpeed),
    VORSK_ZV_LOGIC_CLASS(BonusPullInApplier),
    VORSK_ZV_LOGIC_CLASS(BonusIntensifierApplier),
    VORSK_ZV_LOGIC_CLASS(BonusWildBall),
    VORSK_ZV_LOGIC_CLASS(BonusSlowing),
    VORSK_ZV_LOGIC_CLASS(BonusGoBack),
    VORSK_ZV_LOGIC_CLASS(BonusStop),
    VORSK_ZV_LOGIC_CLASS(BonusBomb),
    VORSK_ZV_LOGIC_CLASS(BonusLightning),
    VORSK_ZV_LOGIC_CLASS(BonusColorBomb),
    VORSK_ZV_LOGIC_CLASS(BonusPullIn),
    VORSK_ZV_LOGIC_CLASS(BonusIntensifier),
    VORSK_ZV_LOGIC_CLASS(BonusProgress),
    VORSK_ZV_LOGIC_CLASS(BonusJewel),
    VORSK_ZV_LOGIC_CLASS(BonusCoin),
    VORSK_ZV_LOGIC_CLASS(BonusLetter),
    VORSK_ZV_LOGIC_CLASS(Door),
    VORSK_ZV_LOGIC_CLASS(Lift),
    // A loaded aiming-hit ball and these two falling kinds end up in saves
    // too; without their factories such a save could never be read back.
    VORSK_ZV_LOGIC_CLASS(BallAimingHit),
    VORSK_ZV_LOGIC_CLASS(BonusAimingHit),
    VORSK_ZV_LOGIC_CLASS(BonusSequenceAcceleration),
};

#undef VORSK_ZV_LOGIC_CLASS

} // namespace

const LogicClass* logic_classes() { return table; }
// The count comes from the array size, so adding an entry needs no other change.
std::size_t logic_class_count() { return sizeof(table) / sizeof(table[0]); }

void register_logic_classes() {
  for (const LogicClass& c : table) c.enrol(c.type_name);
}

} // namespace vorsk::zv::logic
