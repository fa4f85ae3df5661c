#pragma once
// The headless backend's virtual clock, which tests set and advance. Its
// services read it instead of a real clock; sleeping advances it.
#include <chrono>
#include <cstdint>
#include <functional>

namespace platform::headless {

std::uint64_t virtual_clock_ns();
void set_virtual_clock_ns(std::uint64_t ns);
void advance_virtual_clock_ms(std::uint32_t ms);

// Other threads sleep in real time, unless a test puts them on the virtual
// clock too: each then sleeps until the clock has passed its time, so a
// thread is held at its sleep for as long as the clock stands still. Turning
// it off wakes them all.
void set_other_threads_sleep_on_virtual_clock(bool on);

struct VirtualClockSleepers {
  int held = 0;  // asleep, their time not yet come
  int alive = 0; // that slept so and have not ended
};
// Waits until `done` holds for the sleepers, up to `limit` of real time;
// answers whether it came.
bool wait_for_virtual_clock_sleepers(const std::function<bool(const VirtualClockSleepers&)>& done,
                                     std::chrono::milliseconds limit);

} // namespace platform::headless
