#pragma once
// Medal bookkeeping of the current run of one game mode.
#include <cstdint>
#include <vector>

namespace vorsk::io {
class OStream;
class IStream;
} // namespace vorsk::io

namespace vorsk::zv::core {

class MedalRun {
public:
  MedalRun() { reset(); }

  std::int32_t add_counter0() { return ++counter0_; }
  std::int32_t add_counter1() { return ++counter1_; }
  std::int32_t add_counter2() { return ++counter2_; }
  void clear_counter0() { counter0_ = 0; }
  void clear_counter1() { counter1_ = 0; }
  std::int32_t counter0() const { return counter0_; }
  std::int32_t counter1() const { return counter1_; }
  std::int32_t counter2() const { return counter2_; }

  bool no_continue() const { return no_continue_; }
  bool no_life_lost() const { return no_life_lost_; }
  void clear_no_continue() { no_continue_ = false; }
  void clear_no_life_lost() { no_life_lost_ = false; }
  void clear_flags() { no_continue_ = no_life_lost_ = false; }
  // After a lost life or a failed mission: the run's counters start again and
  // the run no longer counts as one without a lost life. The per-index
  // counters stay.
  void clear_counters();

  std::int32_t count_at(std::size_t i) const { return i < counts_.size() ? counts_[i] : 0; }
  std::int32_t add_count_at(std::size_t i);

  // Counters 0, both flags true, no per-index counters.
  void reset();

  // byte 0 (version), counter 1, counter 0, counter 2, no_continue,
  // no_life_lost, the per-index counters.
  void write(io::OStream& out) const;
  void read(io::IStream& in);

private:
  std::int32_t counter0_ = 0;
  std::int32_t counter1_ = 0;
  std::int32_t counter2_ = 0;
  bool no_continue_ = true;
  bool no_life_lost_ = true;
  std::vector<std::int32_t> counts_;
};

} // namespace vorsk::zv::core
