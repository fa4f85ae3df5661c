#pragma once
// Falling bonuses: prizes thrown up by a removal of balls. They fly, fall,
// bounce off the side walls and either land on the platform, which runs their
// effect, or leave the field at the bottom. One class per kind; what differs
// between the kinds (class, display name) is in one table.
#include <cstdint>
#include <string>

#include "logic/Obj.h"

namespace vorsk::zv::logic {

class GameBonuses;

enum class BonusKind : std::int32_t {
  empty_type = 0,
  wild_ball = 1,
  slowing = 2,
  go_back = 3,
  stop = 4,
  bomb = 5,
  lightning = 6,
  color_bomb = 7,
  pull_in = 8,
  intensifier = 9,
  progress = 10,
  jewel = 11,
  coin = 12,
  letter = 13,
  aiming_hit = 14,
  sequence_acceleration = 15,
};

constexpr int bonus_kind_count = 16;

// Falling bonuses are drawn above the chains and the platform.
constexpr int bonus_fall_layer = 2000;

class BonusFall : public Obj {
public:
  using Point = math::Point2<float>;

  // What the object factory makes before a saved body is read.
  BonusFall();
  // Launches upwards; the speed grows with the number of bonuses the manager
  // already made in this frame.
  BonusFall(GameBonuses* manager, BonusKind kind, Point position, std::string name);

  // Version byte 0; the Obj body; vx, vy; kind; name.
  void save(io::OStream& out) const override;
  // Reads the same and leaves the bonus without a manager until it is relinked.
  void load(io::IStream& in) override;

  // Moves with the velocity of the step before, then falls and spins.
  void update(float dt) override;
  // After loading: the manager is the one of the game the bonus joined.
  void on_loaded() override;
  // Caught by the platform: announces the catch, then the kind's effect.
  virtual void on_catch();

  // 0: the left wall, 1: the right wall. Only a velocity into the wall turns.
  void bounce(int side);

  GameBonuses* manager() const { return manager_; }
  void set_manager(GameBonuses* m) { manager_ = m; }
  BonusKind kind() const { return kind_; }
  const std::string& name() const { return name_; }
  float vx() const { return vx_; }
  float vy() const { return vy_; }
  void set_velocity(float vx, float vy) {
    vx_ = vx;
    vy_ = vy;
  }

protected:
  // The kind's effect, after the common part of the catch.
  virtual void effect() = 0;
  // The game the effect acts on: the manager's.
  Game& owner() const;

private:
  GameBonuses* manager_ = nullptr;
  float vx_ = 0;
  float vy_ = 0;
  BonusKind kind_ = static_cast<BonusKind>(-1);
  std::string name_;
};

// The kinds without a field of their own.
#define VORSK_ZV_PLAIN_BONUS(Name)              \
  class Name : public BonusFall {               \
  public:                                       \
    Name() = default;                           \
    Name(GameBonuses* manager, Point position); \
                                                \
  protected:                                    \
    void effect() override;                     \
  };

VORSK_ZV_PLAIN_BONUS(BonusWildBall)
VORSK_ZV_PLAIN_BONUS(BonusSlowing)
VORSK_ZV_PLAIN_BONUS(BonusGoBack)
VORSK_ZV_PLAIN_BONUS(BonusStop)
VORSK_ZV_PLAIN_BONUS(BonusBomb)
VORSK_ZV_PLAIN_BONUS(BonusLightning)
VORSK_ZV_PLAIN_BONUS(BonusPullIn)
VORSK_ZV_PLAIN_BONUS(BonusIntensifier)
VORSK_ZV_PLAIN_BONUS(BonusProgress)
VORSK_ZV_PLAIN_BONUS(BonusCoin)
VORSK_ZV_PLAIN_BONUS(BonusAimingHit)

#undef VORSK_ZV_PLAIN_BONUS

class BonusColorBomb : public BonusFall {
public:
  BonusColorBomb() = default;
  BonusColorBomb(GameBonuses* manager, Point position, int color);
  void save(io::OStream& out) const override;
  void load(io::IStream& in) override;
  int color() const { return color_; }

protected:
  void effect() override;

private:
  std::int32_t color_ = 0;
};

class BonusJewel : public BonusFall {
public:
  BonusJewel() = default;
  BonusJewel(GameBonuses* manager, Point position, int grade);
  void save(io::OStream& out) const override;
  void load(io::IStream& in) override;
  int grade() const { return grade_; }
  // "bonuses/@points_for_jewel" + grade × "bonuses/@increment_points_for_jewel".
  static int value_of(int grade);

protected:
  void effect() override;

private:
  std::int32_t grade_ = 0;
};

class BonusLetter : public BonusFall {
public:
  BonusLetter() = default;
  BonusLetter(GameBonuses* manager, Point position, char letter);
  void save(io::OStream& out) const override;
  void load(io::IStream& in) override;
  char letter() const { return letter_; }

protected:
  void effect() override;

private:
  char letter_ = 0;
};

class BonusSequenceAcceleration : public BonusFall {
public:
  BonusSequenceAcceleration() = default;
  BonusSequenceAcceleration(GameBonuses* manager, Point position);
  // Whether the last catch accelerated any chain (scratch, not saved).
  bool accelerated() const { return accelerated_; }

protected:
  void effect() override;

private:
  bool accelerated_ = false;
};

// A new bonus of the kind (1..15) at the position, made for the manager and
// not yet announced; null for another kind and when the kind has nothing to
// carry (no colour for a colour bomb, no unlit letter).
BonusFall* make_bonus(GameBonuses& manager, BonusKind kind, math::Point2<float> position);

// The skin key of a kind's display name ("menu/bonuses/slowing"); empty for
// the kinds named by their points (jewel, coin, letter) and for a kind
// outside 1..15.
std::string bonus_name_key(BonusKind kind);

} // namespace vorsk::zv::logic
