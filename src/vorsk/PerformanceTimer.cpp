/*
 * Reads time from the high-resolution counter when the platform reports a positive frequency for
 * it, and from the millisecond tick count otherwise; both that check and the frequency are read
 * once.
 */
#include "vorsk/PerformanceTimer.h"

#include "platform/time.h"

namespace vorsk {

namespace {
bool has_counter() {
  static const bool has = platform::time::performance_frequency() > 0;
  return has;
}
} // namespace

std::uint64_t performance_frequency() {
  static const std::uint64_t frequency =
      has_counter() ? std::uint64_t(platform::time::performance_frequency()) : 1000u;
  return frequency;
}

std::uint64_t performance_ticks() {
  return has_counter() ? std::uint64_t(platform::time::performance_counter())
                       : std::uint64_t(platform::time::tick_count());
}

PerformanceTimer::PerformanceTimer() : start_(performance_ticks()) {}

std::uint64_t PerformanceTimer::elapsed() const {
  return frozen_ ? frozen_value_ : performance_ticks() - start_;
}

void PerformanceTimer::freeze() {
  if (frozen_) return;
  frozen_value_ = elapsed();
  frozen_ = true;
}

void PerformanceTimer::unfreeze() {
  if (!frozen_) return;
  // Frozen at 500 and unfrozen when the ticks read 2000, start becomes 1500, so elapsed() resumes
  // from 500.
  start_ = performance_ticks() - frozen_value_;
  frozen_ = false;
}

} // namespace vorsk
