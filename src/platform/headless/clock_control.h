#pragma once
// The headless backend's virtual clock, which tests set and advance. Its
// services read it instead of a real clock; sleeping advances it.
#include <cstdint>

namespace platform::headless {

std::uint64_t virtual_clock_ns();
void set_virtual_clock_ns(std::uint64_t ns);
void advance_virtual_clock_ms(std::uint32_t ms);

} // namespace platform::headless
