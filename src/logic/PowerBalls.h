#pragma once
// Balls that are more than a colour: the placeholder a shot puts into a chain,
// and the special balls the platform receives from falling bonuses (bomb,
// lightning, aiming hit), each of which can be intensified once.
#include <boost/weak_ptr.hpp>

#include "logic/Ball.h"
#include "logic/BallKind.h"

namespace vorsk::zv::logic {

class BallFree;

// Colourless, so it stops every run; linked to the shot flying into its place.
class BallEmpty : public Ball {
public:
  BallEmpty();
  BallEmpty(Point position, const boost::weak_ptr<BallFree>& shot);
  // A slot that vanishes takes its shot with it.
  ~BallEmpty() override;

  void save(io::OStream& out) const override;
  void load(io::IStream& in) override;
  // Carried through a portal: the shot lands at once.
  void on_portal() override;

  const boost::weak_ptr<BallFree>& shot() const { return shot_; }

private:
  boost::weak_ptr<BallFree> shot_;
};

class BallBonus : public Ball {
public:
  BallBonus() = default;
  BallBonus(int layer, BallKind kind);

  void save(io::OStream& out) const override;
  void load(io::IStream& in) override;
  // Strengthens the ball; false when it already was. Never sets intensive.
  virtual bool intensify() = 0;

  // intensify(); on success marks the ball, announces its new look and emits
  // the intensify action at its position.
  bool intensify_and_announce();
  bool intensive() const { return intensive_; }

protected:
  bool intensive_ = false;
};

class BallBomb : public BallBonus {
public:
  BallBomb();
  explicit BallBomb(int layer);

  void save(io::OStream& out) const override;
  void load(io::IStream& in) override;
  bool intensify() override;

  // Emits the explosion; the circle query that removes the balls around it
  // is run by the shot that carries the bomb.
  void explode();
  float radius_explosion() const { return radius_; }

private:
  float radius_ = 0;
};

class BallLightning : public BallBonus {
public:
  BallLightning();
  explicit BallLightning(int layer);

  void save(io::OStream& out) const override;
  void load(io::IStream& in) override;
  bool intensify() override;

  float width() const { return width_; }

private:
  float width_ = 0;
};

class BallAimingHit : public BallBonus {
public:
  BallAimingHit();
  explicit BallAimingHit(int layer);

  bool intensify() override;
  float radius() const;
};

} // namespace vorsk::zv::logic
