#include "platform/time.h"

#include "platform/backend.h"

#include <time.h>

namespace platform::time {

namespace {
std::int64_t monotonic_ns() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return std::int64_t(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

std::int64_t now_ns() {
  return is_headless() ? std::int64_t(headless::virtual_clock_ns()) : monotonic_ns();
}
} // namespace

std::uint32_t tick_count() { return std::uint32_t(std::uint64_t(now_ns()) / 1000000ULL); }

std::int64_t performance_counter() { return now_ns(); }

std::int64_t performance_frequency() { return 1000000000LL; }

void sleep_ms(std::uint32_t ms) {
  if (is_headless()) {
    headless::advance_virtual_clock_ms(ms);
    return;
  }
  timespec ts{time_t(ms / 1000), long(ms % 1000) * 1000000L};
  while (::nanosleep(&ts, &ts) != 0) {
  }
}

} // namespace platform::time
