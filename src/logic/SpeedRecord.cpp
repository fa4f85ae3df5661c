#include "logic/SpeedRecord.h"

#include <cmath>
#include <cstdint>

#include "logic/Tunables.h"
#include "vorsk/Stream.h"

namespace vorsk::zv::logic {
namespace {

float sign(float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); }

} // namespace

float SpeedRecord::step(float dt) { return step(dt, tunables::speed_k_friction.value()); }

float SpeedRecord::step(float dt, float friction) {
  const float old = speed;
  // Friction acts first: an acceleration below it in the direction of motion
  // cannot keep a speed up.
  const float braking = friction * dt;
  const float braked = braking >= std::fabs(old) ? 0.0f : old - braking * sign(old);
  if (std::fabs(braked) >= max && sign(acceleration) == sign(braked)) {
    speed = braked;
    return dt * (old + braked) / 2;
  }
  const float pushed = braked + dt * acceleration;
  // A speed already above the limit is let down by friction, not clamped.
  if (std::fabs(pushed) <= max || std::fabs(braked) > max)
    speed = pushed;
  else
    speed = sign(pushed) * max;
  return dt * (old + speed) / 2;
}

void SpeedRecord::scale(float k) {
  speed *= k;
  max *= k;
  acceleration *= k;
}

void SpeedRecord::set_limits(const SpeedRecord& other) {
  max = other.max;
  acceleration = other.acceleration;
}

bool SpeedRecord::same_limits(const SpeedRecord& other) const {
  return max == other.max && acceleration == other.acceleration;
}

void SpeedRecord::write(io::OStream& out) const {
  const std::uint8_t version = 0;
  out.write_byte(version);
  out.write_int32(speed);
  out.write_int32(max);
  out.write_int32(acceleration);
}

void SpeedRecord::read(io::IStream& in) {
  std::uint8_t version = 0;
  io::read_byte(in, version);
  io::read_int32(in, speed);
  io::read_int32(in, max);
  io::read_int32(in, acceleration);
}

} // namespace vorsk::zv::logic
