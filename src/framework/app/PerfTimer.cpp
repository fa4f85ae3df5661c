#include "framework/app/PerfTimer.h"

#include "platform/time.h"

#include <atomic>

namespace Kit {

void PerfTimer::Start() {
  mRunning = true;
  mStart = platform::time::performance_counter();
}

void PerfTimer::Stop() {
  if (!mRunning) return;
  CalcDuration();
  mRunning = false;
}

double PerfTimer::GetDuration() {
  if (mRunning) CalcDuration();
  return mDuration;
}

void PerfTimer::CalcDuration() {
  const int64_t frequency = platform::time::performance_frequency();
  if (frequency <= 0) return;
  mDuration = static_cast<double>((platform::time::performance_counter() - mStart) * 1000) /
              static_cast<double>(frequency);
}

// The profiler counts on the performance counter (its ticks are steady and,
// headless, virtual), so its speed is the counter's frequency: measuring it
// against itself by busy-waiting would never end on a virtual clock.
int64_t PerfTimer::GetCpuSpeed() {
  const int64_t frequency = platform::time::performance_frequency();
  return frequency > 0 ? frequency : 0;
}

int PerfTimer::EnterSection(bool leave) {
  static std::atomic<int> depth{0};
  if (!leave) return ++depth;
  int current = depth.load();
  while (current > 0 && !depth.compare_exchange_weak(current, current - 1)) {
  }
  return current > 0 ? current - 1 : 0;
}

} // namespace Kit
