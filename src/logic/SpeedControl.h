#pragma once
// Speed rules of the chains on the level's ways: a fixed priority list; the
// first rule that applies to a chain sets its max and acceleration. The rules
// never set the speed itself.
#include <boost/shared_ptr.hpp>
#include <vector>

namespace vorsk::io {
class IStream;
class OStream;
} // namespace vorsk::io

namespace vorsk::zv::logic {

class Game;
class Sequence;

class SpeedChanger {
public:
  explicit SpeedChanger(Game* game) : game_(game) {}
  virtual ~SpeedChanger();
  virtual bool applies(Sequence& s) = 0;
  virtual void apply(Sequence& s) = 0;
  // For failure messages and tests.
  virtual const char* name() const = 0;

protected:
  Game* game_;
};

namespace speed_changer {

#define VORSK_SPEED_CHANGER(Name)                       \
  class Name : public SpeedChanger {                    \
  public:                                               \
    explicit Name(Game* game) : SpeedChanger(game) {}   \
    bool applies(Sequence& s) override;                 \
    void apply(Sequence& s) override;                   \
    const char* name() const override { return #Name; } \
  };

// In priority order.
VORSK_SPEED_CHANGER(RollIn)
VORSK_SPEED_CHANGER(RollOut)
VORSK_SPEED_CHANGER(SameColorConnection)
VORSK_SPEED_CHANGER(BonusGoBack)
VORSK_SPEED_CHANGER(BonusStop)
VORSK_SPEED_CHANGER(SmallSeqs)
VORSK_SPEED_CHANGER(BonusSlowing)
VORSK_SPEED_CHANGER(UsualMovement)
VORSK_SPEED_CHANGER(Idle)

#undef VORSK_SPEED_CHANGER

// The pull-back test: no tail, a rear neighbour, and matching colours at the
// gap. Also resets a chain's connection count when it stops holding.
bool pulls_back(Game& game, Sequence& s);

} // namespace speed_changer

class SpeedControl {
public:
  explicit SpeedControl(Game& game);

  // The nine rules again, in priority order.
  void build();
  // Sets the limits of a chain on a main way; others keep their record.
  void apply(Sequence& s);
  // The rule that would set the chain's limits; null off the main ways.
  SpeedChanger* rule_for(Sequence& s);

  // One version byte; loading rebuilds the list for the game.
  void save(io::OStream& out) const;
  void load(io::IStream& in, Game& game);

  const std::vector<boost::shared_ptr<SpeedChanger>>& rules() const { return rules_; }

private:
  Game* game_;
  std::vector<boost::shared_ptr<SpeedChanger>> rules_;
};

} // namespace vorsk::zv::logic
