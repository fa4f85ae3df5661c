/*
 * Runs the lasting bonus effects that sit in the game's timed slots. Each effect is asked every
 * frame through is_over and can be lengthened through prolong. Speed effects end at a fixed game
 * time, the pull-in effect also bends the sideways velocity of falling bonuses, and the
 * intensifier prolongs what the slots hold. Each save writes the class's own version byte before
 * the base body, and load reads them in that order. After load, game() is null until set_game is
 * called, and is_over and apply dereference it.
 */
#include "logic/TimedBonusEffects.h"

#include <cmath>

#include "logic/Game.h"
#include "logic/Platform.h"
#include "logic/PowerBalls.h"
#include "logic/Tunables.h"

namespace vorsk::zv::logic {

void BonusBase::save(io::OStream& out) const {
  out.write_byte(std::uint8_t(0));
  out.write_int32(slot_);
}

void BonusBase::load(io::IStream& in) {
  std::uint8_t version = 0;
  io::read_byte(in, version);
  io::read_int32(in, slot_);
  game_ = nullptr;
}

// --- BonusSpeed ---------------------------------------------------------------------

BonusSpeed::BonusSpeed(Game* game, TimedBonusSlot slot, float duration)
    : BonusBase(game, slot), end_time_(game->time() + duration), duration_(duration) {}

void BonusSpeed::save(io::OStream& out) const {
  out.write_byte(std::uint8_t(0));
  BonusBase::save(out);
  out.write_int32(duration_);
  out.write_int32(end_time_);
}

void BonusSpeed::load(io::IStream& in) {
  std::uint8_t version = 0;
  io::read_byte(in, version);
  BonusBase::load(in);
  io::read_int32(in, duration_);
  io::read_int32(in, end_time_);
}

bool BonusSpeed::is_over(float) { return game()->time() >= end_time_; }

// From the running end, not from now.
bool BonusSpeed::prolong() {
  // With an end of 20, a duration of 10 and the game time at 15, the effect now ends at 30.
  end_time_ += duration_;
  return true;
}

// --- BonusPullInApplier -------------------------------------------------------------

BonusPullInApplier::BonusPullInApplier(Game* game)
    : BonusBase(game, TimedBonusSlot::pull_in),
      end_time_(game->time() + tunables::bonuses_time_pull_in.value()) {}

void BonusPullInApplier::save(io::OStream& out) const {
  out.write_byte(std::uint8_t(0));
  BonusBase::save(out);
  out.write_int32(end_time_);
}

void BonusPullInApplier::load(io::IStream& in) {
  std::uint8_t version = 0;
  io::read_byte(in, version);
  BonusBase::load(in);
  io::read_int32(in, end_time_);
}

float pull_in_acceleration(math::Point2<float> p, float vx, float vy, math::Point2<float> q,
                           float g) {
  // Positive h means q lies further along y than p, which is where the bonus falls under a
  // positive g. NaN inputs also fail these tests and give 0.
  const float h = q.y - p.y;
  if (!(h > 0) || !(g > 0)) return 0;
  const float half_g = g / 2;
  // The time the bonus needs to fall to q's height.
  const float t = (std::sqrt(vy * vy - 4 * half_g * -h) - vy) / (2 * half_g);
  // Solves q.x = p.x + vx·t + a·t²/2 for a. With p (0,0), q (100,60), v (0,0) and g 30, t is 2 and
  // a is 50.
  float a = 2 * ((q.x - p.x) - vx * t) / (t * t);
  if (std::fabs(a) > 200) a = a > 0 ? 200.0f : -200.0f;
  return a;
}

bool BonusPullInApplier::is_over(float dt) {
  Game& g = *game();
  if (g.time() >= end_time_) return true;
  // Without a platform the effect keeps running but steers nothing.
  const boost::shared_ptr<Platform> platform = g.platform();
  if (!platform) return false;
  const math::Point2<float> q = platform->position();
  const float gravity = tunables::bonuses_gravitation.value();
  const GameBonuses::FallingList falling = g.bonuses().falling();
  for (const boost::shared_ptr<BonusFall>& b : falling) {
    const math::Point2<float> p = b->position();
    if (!(q.y > p.y)) continue;
    const float a = pull_in_acceleration(p, b->vx(), b->vy(), q, gravity);
    // Only vx changes, by a·dt. Each frame a is worked out again from the bonus's current position
    // and velocity.
    b->set_velocity(b->vx() + a * dt, b->vy());
  }
  return false;
}

bool BonusPullInApplier::prolong() {
  end_time_ += tunables::bonuses_time_pull_in.value();
  return true;
}

// --- BonusIntensifierApplier --------------------------------------------------------

BonusIntensifierApplier::BonusIntensifierApplier(Game* game, std::int32_t strength)
    : BonusBase(game, TimedBonusSlot::intensifier), strength_(strength) {}

void BonusIntensifierApplier::save(io::OStream& out) const {
  out.write_byte(std::uint8_t(0));
  BonusBase::save(out);
  out.write_int32(strength_);
}

void BonusIntensifierApplier::load(io::IStream& in) {
  std::uint8_t version = 0;
  io::read_byte(in, version);
  BonusBase::load(in);
  io::read_int32(in, strength_);
}

bool BonusIntensifierApplier::apply() {
  Game& g = *game();
  bool affected = false;
  const GameBonuses::TimedSlots slots = g.bonuses().timed();
  // Every filled slot is prolonged strength_ times. An effect whose prolong returns false, such as
  // another intensifier, does not count as affected.
  for (const boost::shared_ptr<BonusBase>& effect : slots) {
    if (!effect) continue;
    for (std::int32_t i = 0; i < strength_; ++i)
      if (effect->prolong()) affected = true;
  }
  if (g.platform()) {
    // dynamic_cast gives null when the loaded ball is not a BallBonus, and then no ball is
    // intensified.
    if (BallBonus* special = dynamic_cast<BallBonus*>(g.platform()->loaded().get()))
      for (std::int32_t i = 0; i < strength_; ++i)
        if (special->intensify_and_announce()) affected = true;
  }
  return affected;
}

} // namespace vorsk::zv::logic
