/*
 * Keeps three counters, two flags and a growable list of per-index counts for one run, and
 * serialises them behind a one-byte version.
 */
#include "Core/MedalRun.h"

#include "vorsk/Stream.h"

namespace vorsk::zv::core {

void MedalRun::clear_counters() {
  counter0_ = counter1_ = counter2_ = 0;
  no_life_lost_ = false;
}

std::int32_t MedalRun::add_count_at(std::size_t i) {
  // The list grows on demand with zeros: adding at index 4 on an empty list makes it five long,
  // with only the last count set to 1.
  if (counts_.size() <= i) counts_.resize(i + 1, 0);
  return ++counts_[i];
}

void MedalRun::reset() {
  counter0_ = counter1_ = counter2_ = 0;
  no_continue_ = no_life_lost_ = true;
  counts_.clear();
}

void MedalRun::write(io::OStream& out) const {
  const std::uint8_t version = 0;
  const std::uint8_t no_continue = no_continue_ ? 1 : 0;
  const std::uint8_t no_life_lost = no_life_lost_ ? 1 : 0;
  out.write_byte(version);
  // Counter 1 is written before counter 0 and read keeps the same order, so any change to one must
  // be made to both.
  out.write_int32(counter1_);
  out.write_int32(counter0_);
  out.write_int32(counter2_);
  out.write_byte(no_continue);
  out.write_byte(no_life_lost);
  io::write_vector(out, counts_);
}

void MedalRun::read(io::IStream& in) {
  std::uint8_t version = 0;
  // The version byte is read but not checked.
  io::read_byte(in, version);
  io::read_int32(in, counter1_);
  io::read_int32(in, counter0_);
  io::read_int32(in, counter2_);
  io::read_byte(in, no_continue_);
  io::read_byte(in, no_life_lost_);
  io::read_vector(in, counts_);
}

} // namespace vorsk::zv::core
