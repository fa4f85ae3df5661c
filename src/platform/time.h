#pragma once
// Clocks: a real one with a window, a virtual one that tests set when headless.
#include <cstdint>

namespace platform::time {

// Milliseconds since start, 32 bits, wrapping.
std::uint32_t tick_count();
// High-resolution counter and its ticks per second.
std::int64_t performance_counter();
std::int64_t performance_frequency();
// Waits the time out on the backend's clock.
void sleep_ms(std::uint32_t ms);

} // namespace platform::time
