#pragma once
// Clocks. The headless backend drives them from a virtual clock that tests set.
#include <cstdint>

namespace platform::time {

// Milliseconds since start, 32 bits, wrapping.
std::uint32_t tick_count();
// High-resolution counter and its ticks per second.
std::int64_t performance_counter();
std::int64_t performance_frequency();
// Sleeps on a real clock; advances the virtual clock when headless.
void sleep_ms(std::uint32_t ms);

} // namespace platform::time

namespace platform::headless {

// The virtual clock in nanoseconds; only read when the headless backend runs.
std::uint64_t virtual_clock_ns();
void set_virtual_clock_ns(std::uint64_t ns);
void advance_virtual_clock_ms(std::uint32_t ms);

} // namespace platform::headless
