/*
 * Times named sections between Begin and End. While running, StartTiming and StopTiming only
 * append tick-stamped records; End folds them into per-name sections and converts ticks to
 * milliseconds with the CPU speed, measured once. Build formats the result. Nested starts of one
 * name form a single span, from the outermost start to its matching stop, though every start
 * counts as a call.
 */
#include "framework/app/PerfReport.h"

#include "framework/app/PerfTimer.h"
#include "framework/app/StringUtils.h"
#include "platform/time.h"

#include <map>
#include <vector>

namespace Kit {

namespace {

struct Section {
  int64_t mStartTime = 0;
  int64_t mTotalTicks = 0;
  double mTotalMs = 0;
  double mLongest = 0; // ticks while collecting, milliseconds after End
  int32_t mOpenCount = 0;
  int32_t mCalls = 0;
};

struct State {
  std::map<std::string, Section> mSections;
  std::vector<PerfReport::Record> mRecords;
  bool mRunning = false;
  int64_t mBeginTime = 0;
  int64_t mBookkeeping = 0;
  double mTotalMs = 0;
  int64_t mSpeed = 0; // measured once
};

State& TheState() {
  static State state;
  return state;
}

int64_t Ticks() { return platform::time::performance_counter(); }

} // namespace

void PerfReport::Begin(bool overheadOnly) {
  State& s = TheState();
  s.mSections.clear();
  s.mRecords.clear();
  s.mBookkeeping = 0;
  s.mRunning = !overheadOnly;
  // Taken after the clears, so setup work is not part of the total.
  s.mBeginTime = Ticks();
}

void PerfReport::End() {
  State& s = TheState();
  const int64_t flushStart = Ticks();
  FlushRecords();
  // Flushing time is kept as bookkeeping and taken off the total below.
  s.mBookkeeping += Ticks() - flushStart;
  s.mRunning = false;
  if (s.mSpeed == 0) {
    s.mSpeed = PerfTimer::GetCpuSpeed();
    // A speed of 0 would make every division infinite, so 1 stands in and the times come out in
    // ticks times 1000.
    if (s.mSpeed == 0) s.mSpeed = 1;
  }
  const double speed = static_cast<double>(s.mSpeed);
  // This is wall time from Begin minus flushing, not the sum of the sections.
  s.mTotalMs = static_cast<double>(Ticks() - s.mBeginTime - s.mBookkeeping) * 1000.0 / speed;
  for (auto& entry : s.mSections) {
    entry.second.mTotalMs = static_cast<double>(entry.second.mTotalTicks) * 1000.0 / speed;
    entry.second.mLongest = entry.second.mLongest * 1000.0 / speed;
  }
}

bool PerfReport::IsRunning() { return TheState().mRunning; }

void PerfReport::StartTiming(const char* name) {
  State& s = TheState();
  if (s.mRunning) s.mRecords.push_back(Record{name, Ticks(), true});
}

void PerfReport::StopTiming(const char* name) {
  State& s = TheState();
  if (s.mRunning) s.mRecords.push_back(Record{name, Ticks(), false});
}

void PerfReport::FlushRecords() {
  State& s = TheState();
  for (const Record& record : s.mRecords) ApplyRecord(record);
  s.mRecords.clear();
}

void PerfReport::ApplyRecord(const Record& record) {
  State& s = TheState();
  if (record.mIsStart) {
    Section& section = s.mSections[record.mName];
    section.mCalls += 1;
    section.mOpenCount += 1;
    // Start A, start A, stop A, stop A gives 2 calls and one span, from the first start to the
    // last stop.
    if (section.mOpenCount == 1) section.mStartTime = record.mTime;
    return;
  }
  auto found = s.mSections.find(record.mName);
  // A stop whose name was never started is ignored.
  if (found == s.mSections.end()) return;
  Section& section = found->second;
  section.mOpenCount -= 1;
  if (section.mOpenCount != 0) return;
  const int64_t span = record.mTime - section.mStartTime;
  section.mTotalTicks += span;
  // Until End, longest is kept in ticks so it compares directly with span.
  if (static_cast<double>(span) > section.mLongest) section.mLongest = static_cast<double>(span);
}

std::string PerfReport::Build() {
  const State& s = TheState();
  std::string text = StrFormat("Total Time: %.2f\n", s.mTotalMs);
  for (const auto& entry : s.mSections) {
    const Section& section = entry.second;
    // An empty report or a section never called would divide by zero.
    const double share = s.mTotalMs != 0 ? section.mTotalMs * 100.0 / s.mTotalMs : 0.0;
    // The average is per call, so nested starts lower it even though they add no time.
    const double average = section.mCalls != 0 ? section.mTotalMs / section.mCalls : 0.0;
    text += StrFormat("%s (%d calls, %%%.2f time): %.2f (%.2f avg, %.2f longest)\n",
                      entry.first.c_str(), section.mCalls, share, section.mTotalMs, average,
                      section.mLongest);
  }
  return text;
}

} // namespace Kit
