#include "platform/headless/clock_control.h"
#include "platform/headless/services.h"

#include <atomic>
#include <condition_variable>
#include <iterator>
#include <mutex>
#include <set>

namespace platform::headless {

namespace {
std::atomic<std::uint64_t> g_clock_ns{0};
// Whether a test holds other threads on the clock. Read first, so that a
// run no test holds never takes the sleepers' lock (nor makes it, which needs
// memory: the clock also moves after memory ran out).
std::atomic<bool> g_sleepers_on{false};

struct Sleepers {
  std::mutex mutex;
  std::condition_variable changed;
  // When each thread asleep now is to wake.
  std::multiset<std::uint64_t> wake_times;
  int alive = 0;
};
// Never destroyed: a thread may end after the process's statics have gone.
Sleepers& sleepers() {
  static Sleepers& s = *new Sleepers;
  return s;
}

// Counts its thread among the living sleepers until the thread ends.
struct Alive {
  bool counted = false;
  ~Alive() {
    if (!counted) return;
    Sleepers& s = sleepers();
    {
      std::lock_guard<std::mutex> lock(s.mutex);
      --s.alive;
    }
    s.changed.notify_all();
  }
};
thread_local Alive t_alive;

// A sleeper checks the clock under the lock: a change made before it waits is
// seen, one made after wakes it.
void clock_changed() {
  if (!g_sleepers_on.load()) return;
  Sleepers& s = sleepers();
  { std::lock_guard<std::mutex> lock(s.mutex); }
  s.changed.notify_all();
}
} // namespace

std::uint64_t virtual_clock_ns() { return g_clock_ns.load(); }

void set_virtual_clock_ns(std::uint64_t ns) {
  g_clock_ns.store(ns);
  clock_changed();
}

void advance_virtual_clock_ms(std::uint32_t ms) {
  g_clock_ns.fetch_add(std::uint64_t(ms) * 1000000ULL);
  clock_changed();
}

void set_other_threads_sleep_on_virtual_clock(bool on) {
  Sleepers& s = sleepers();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    g_sleepers_on.store(on);
  }
  s.changed.notify_all();
}

bool sleep_on_virtual_clock(std::uint32_t ms) {
  if (!g_sleepers_on.load()) return false;
  Sleepers& s = sleepers();
  std::unique_lock<std::mutex> lock(s.mutex);
  if (!g_sleepers_on.load()) return false;
  if (!t_alive.counted) {
    t_alive.counted = true;
    ++s.alive;
  }
  const std::uint64_t until = g_clock_ns.load() + std::uint64_t(ms) * 1000000ULL;
  const auto asleep = s.wake_times.insert(until);
  s.changed.notify_all();
  s.changed.wait(lock, [&] { return !g_sleepers_on.load() || g_clock_ns.load() >= until; });
  s.wake_times.erase(asleep);
  s.changed.notify_all();
  return true;
}

bool wait_for_virtual_clock_sleepers(const std::function<bool(const VirtualClockSleepers&)>& done,
                                     std::chrono::milliseconds limit) {
  Sleepers& s = sleepers();
  std::unique_lock<std::mutex> lock(s.mutex);
  return s.changed.wait_for(lock, limit, [&] {
    // A sleeper whose time has come is as good as awake: it only waits for the lock.
    VirtualClockSleepers counts;
    counts.held =
        int(std::distance(s.wake_times.upper_bound(g_clock_ns.load()), s.wake_times.end()));
    counts.alive = s.alive;
    return done(counts);
  });
}

} // namespace platform::headless
