/*
 * Implements the pacing counter with the platform rand and saves its four floats in one fixed
 * order.
 */
#include "logic/RandomCounter.h"

#include <cstdint>

#include "platform/crt.h"
#include "vorsk/Stream.h"

namespace vorsk::zv::logic {

void RandomCounter::redraw() {
  count = 0;
  // Example: min 10, max 20 and a draw of 16383 give a target of about 15.0.
  target = min + (max - min) * static_cast<float>(platform::crt::rand()) / 32767.0f;
}

bool RandomCounter::advance(float amount) {
  count += amount;
  if (count < target) return false;
  redraw();
  return true;
}

void RandomCounter::save(io::OStream& out) const {
  out.write_byte(std::uint8_t(0));
  out.write_int32(count);
  out.write_int32(target);
  out.write_int32(min);
  out.write_int32(max);
}

void RandomCounter::load(io::IStream& in) {
  std::uint8_t version = 0;
  io::read_byte(in, version);
  io::read_int32(in, count);
  io::read_int32(in, target);
  io::read_int32(in, min);
  io::read_int32(in, max);
}

} // namespace vorsk::zv::logic
