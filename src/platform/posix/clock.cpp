#include "platform/posix/clock.h"

#include <cerrno>

#include <time.h>

namespace platform::posix {

std::int64_t monotonic_ns() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return std::int64_t(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

void sleep_ms(std::uint32_t ms) {
  timespec ts{time_t(ms / 1000), long(ms % 1000) * 1000000L};
  // A signal cuts the wait short; the rest is still waited.
  while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

} // namespace platform::posix
