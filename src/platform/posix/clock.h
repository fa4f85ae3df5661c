#pragma once
// The host's monotonic clock, for the backends that run in real time.
#include <cstdint>

namespace platform::posix {

std::int64_t monotonic_ns();
void sleep_ms(std::uint32_t ms);

} // namespace platform::posix
