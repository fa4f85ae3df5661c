#include "platform/headless/clock_control.h"

#include <atomic>

namespace platform::headless {

namespace {
std::atomic<std::uint64_t> g_clock_ns{0};
} // namespace

std::uint64_t virtual_clock_ns() { return g_clock_ns.load(); }

void set_virtual_clock_ns(std::uint64_t ns) { g_clock_ns.store(ns); }

void advance_virtual_clock_ms(std::uint32_t ms) {
  g_clock_ns.fetch_add(std::uint64_t(ms) * 1000000ULL);
}

} // namespace platform::headless
