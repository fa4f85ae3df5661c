#pragma once
// The application's step clock over the performance counter.
#include <cstdint>

namespace vorsk {

// Ticks per second of the performance counter, read once and kept; 1000 when
// there is no counter (time is then counted in milliseconds).
std::uint64_t performance_frequency();
// The counter now, or the millisecond tick count when there is no counter.
std::uint64_t performance_ticks();

class PerformanceTimer {
public:
  // Started now, not frozen.
  PerformanceTimer();

  // Ticks since the start, or the frozen value while frozen.
  std::uint64_t elapsed() const;

  void set_start(std::uint64_t ticks) { start_ = ticks; }
  std::uint64_t start() const { return start_; }
  void restart() { start_ = performance_ticks(); }

  // Holds elapsed() at its present value until unfrozen; the time spent
  // frozen is then left out.
  void freeze();
  void unfreeze();
  bool frozen() const { return frozen_; }

private:
  std::uint64_t start_;
  std::uint64_t frozen_value_ = 0;
  bool frozen_ = false;
};

} // namespace vorsk
