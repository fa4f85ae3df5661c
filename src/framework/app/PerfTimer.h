#pragma once
#include <cstdint>

namespace Kit {

// A stopwatch on the performance counter, in milliseconds.
class PerfTimer {
public:
  void Start();
  // Fixes the duration; a timer that does not run keeps its last one.
  void Stop();
  // While running, the time so far (the timer keeps running).
  double GetDuration();

  // Ticks per second of the counter the section profiler reads; 0 without one.
  static int64_t GetCpuSpeed();
  // A process-wide nesting counter: false enters (+1), true leaves (-1, never
  // below 0). Answers the new depth.
  static int EnterSection(bool leave);

private:
  void CalcDuration();

  int64_t mStart = 0;
  double mDuration = 0;
  bool mRunning = false;
};

} // namespace Kit
