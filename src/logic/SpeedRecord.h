#pragma once
// Speed along a way with its limit and acceleration, integrated with friction.
namespace vorsk::io {
class IStream;
class OStream;
} // namespace vorsk::io

namespace vorsk::zv::logic {

struct SpeedRecord {
  float speed = 0;        // signed, distance per second
  float max = 0;          // limit of the absolute speed
  float acceleration = 0; // signed, distance per second squared

  SpeedRecord() = default;
  SpeedRecord(float speed_, float max_, float acceleration_)
      : speed(speed_), max(max_), acceleration(acceleration_) {}

  // Advances by dt seconds with the configured friction ("speed/@k_friction");
  // returns the distance covered.
  float step(float dt);
  // The same with a given friction deceleration.
  float step(float dt, float friction);

  void scale(float k);
  // Takes max and acceleration from other; the current speed stays.
  void set_limits(const SpeedRecord& other);
  bool same_limits(const SpeedRecord& other) const;

  void write(io::OStream& out) const;
  void read(io::IStream& in);

  SpeedRecord operator+(const SpeedRecord& o) const {
    return {speed + o.speed, max + o.max, acceleration + o.acceleration};
  }
  bool operator==(const SpeedRecord& o) const {
    return speed == o.speed && max == o.max && acceleration == o.acceleration;
  }
  bool operator!=(const SpeedRecord& o) const { return !(*this == o); }
};

} // namespace vorsk::zv::logic
