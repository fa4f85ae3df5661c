#pragma once
// Effects of caught bonuses that last: slowing, going back and stopping (read
// by the speed rules while their slot is held), pulling falling bonuses in
// towards the platform, and the intensifier that waits until it can
// strengthen something. Catching the same bonus again prolongs the running
// effect instead of starting a second one.
#include <cstdint>

#include "logic/GameBonuses.h"
#include "vorsk/Stream.h"

namespace vorsk::zv::logic {

class Game;

class BonusBase : public io::Object {
public:
  BonusBase() = default;
  BonusBase(Game* game, TimedBonusSlot slot)
      : game_(game), slot_(static_cast<std::int32_t>(slot)) {}

  // Version byte 0, slot.
  void save(io::OStream& out) const override;
  void load(io::IStream& in) override;

  // Asked once per frame while the effect holds its slot.
  virtual bool is_over(float dt) = 0;
  // One more of the effect's durations; false when it has none.
  virtual bool prolong() = 0;

  Game* game() const { return game_; }
  void set_game(Game* g) { game_ = g; }
  std::int32_t slot() const { return slot_; }

private:
  Game* game_ = nullptr;
  std::int32_t slot_ = static_cast<std::int32_t>(TimedBonusSlot::unset);
};

// Slowing, go back or stop: the speed rules act while the slot is held.
class BonusSpeed : public BonusBase {
public:
  BonusSpeed() = default;
  // Ends duration seconds after the game's time now.
  BonusSpeed(Game* game, TimedBonusSlot slot, float duration);
  // Version byte 0; the base body; duration; end time.
  void save(io::OStream& out) const override;
  void load(io::IStream& in) override;
  bool is_over(float dt) override;
  bool prolong() override;
  float end_time() const { return end_time_; }
  float duration() const { return duration_; }

private:
  float end_time_ = 0;
  float duration_ = 0;
};

// Steers every falling bonus above the platform so that it comes down over it.
class BonusPullInApplier : public BonusBase {
public:
  BonusPullInApplier() = default;
  explicit BonusPullInApplier(Game* game);
  void save(io::OStream& out) const override;
  void load(io::IStream& in) override;
  bool is_over(float dt) override;
  bool prolong() override;
  float end_time() const { return end_time_; }

private:
  float end_time_ = 0;
};

// Prolongs the running effects and intensifies a loaded special ball; waits in
// its slot, trying again every frame, until it affects something.
class BonusIntensifierApplier : public BonusBase {
public:
  BonusIntensifierApplier() = default;
  BonusIntensifierApplier(Game* game, std::int32_t strength);
  void save(io::OStream& out) const override;
  void load(io::IStream& in) override;
  // True when applying affected something.
  bool apply();
  bool is_over(float) override { return apply(); }
  bool prolong() override { return false; }
  std::int32_t strength() const { return strength_; }

private:
  std::int32_t strength_ = 0;
};

// The sideways acceleration that brings a bonus at p, moving with (vx, vy),
// over the x of q by the time it has fallen to q's height under gravity g;
// limited to ±200. 0 when the bonus is not above q.
float pull_in_acceleration(math::Point2<float> p, float vx, float vy, math::Point2<float> q,
                           float g);

} // namespace vorsk::zv::logic
