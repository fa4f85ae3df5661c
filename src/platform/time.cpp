/*
 * Reads every clock from the current driver's nanosecond time, so counter ticks are nanoseconds.
 */
#include "platform/time.h"

#include "platform/driver.h"

namespace platform::time {

// Wraps after 2^32 ms, about 49.7 days.
std::uint32_t tick_count() {
  return std::uint32_t(std::uint64_t(current_driver().time->now_ns()) / 1000000ULL);
}

std::int64_t performance_counter() { return current_driver().time->now_ns(); }

std::int64_t performance_frequency() { return 1000000000LL; }

void sleep_ms(std::uint32_t ms) { current_driver().time->sleep_ms(ms); }

} // namespace platform::time
