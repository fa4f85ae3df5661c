#pragma once
// Paces bonus and coin drops: accumulates an amount and fires once it reaches
// a target drawn at random from [min, max].
namespace vorsk::io {
class OStream;
class IStream;
} // namespace vorsk::io

namespace vorsk::zv::logic {

struct RandomCounter {
  float count = 0;  // accumulated since the last firing
  float target = 0; // fires at this amount
  float min = 0;
  float max = 0;

  // count = 0 and a new target from [min, max].
  void redraw();
  // Adds the amount; fires (true) when the count is not below the target,
  // which also covers an unordered comparison. Firing restarts the count at 0
  // (the excess is dropped) and draws a new target.
  bool advance(float amount);

  // Version byte 0, then the four floats.
  void save(io::OStream& out) const;
  void load(io::IStream& in);
};

} // namespace vorsk::zv::logic
