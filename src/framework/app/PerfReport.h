#pragma once
#include <cstdint>
#include <string>

namespace Kit {

// The section profiler: named sections timed between StartTiming and
// StopTiming while a report runs. Timing only appends a record; the records
// are folded into sections when the report ends, and the time spent folding
// is taken off the total. Main thread only.
class PerfReport {
public:
  struct Record {
    const char* mName; // a string that outlives the report (a literal)
    int64_t mTime;     // ticks
    bool mIsStart;
  };

  // Clears everything; with overheadOnly the report is not marked running, so
  // the timing calls record nothing and only their own cost is left.
  static void Begin(bool overheadOnly = false);
  static void End();
  static bool IsRunning();
  // "Total Time: ..." and one line per section in name order, after End.
  static std::string Build();

  static void StartTiming(const char* name);
  static void StopTiming(const char* name);

  static void FlushRecords();
  static void ApplyRecord(const Record& record);
};

} // namespace Kit
