// The stopwatch and the section profiler, on the virtual clock.

#include <gtest/gtest.h>

#include "framework/app/PerfReport.h"
#include "framework/app/PerfTimer.h"
#include "platform/headless/clock_control.h"

namespace {

using Kit::PerfReport;
using Kit::PerfTimer;
using platform::headless::advance_virtual_clock_ms;

TEST(PerfTimer, RunningTimerReportsTheTimeSoFarAndAStoppedOneStaysFixed) {
  PerfTimer timer;
  // A timer that was never started reports exactly zero.
  EXPECT_EQ(0.0, timer.GetDuration());
  timer.Start();
  advance_virtual_clock_ms(15);
  // While the timer runs, GetDuration measures up to the current virtual time, here 15 ms after
  // Start.
  EXPECT_DOUBLE_EQ(15.0, timer.GetDuration());
  advance_virtual_clock_ms(5);
  timer.Stop();
  EXPECT_DOUBLE_EQ(20.0, timer.GetDuration());
  advance_virtual_clock_ms(100);
  EXPECT_DOUBLE_EQ(20.0, timer.GetDuration());
  timer.Stop(); // not running: keeps its duration
  EXPECT_DOUBLE_EQ(20.0, timer.GetDuration());
}

TEST(PerfTimer, NestingCounterNeverGoesBelowZero) {
  // Each false call raises the returned count by one and each true call lowers it, stopping at 0.
  // That is why the true calls at the start and at the end both return 0.
  EXPECT_EQ(0, PerfTimer::EnterSection(true));
  EXPECT_EQ(1, PerfTimer::EnterSection(false));
  EXPECT_EQ(2, PerfTimer::EnterSection(false));
  EXPECT_EQ(1, PerfTimer::EnterSection(true));
  EXPECT_EQ(0, PerfTimer::EnterSection(true));
  EXPECT_EQ(0, PerfTimer::EnterSection(true));
}

TEST(PerfReport, ReportWithoutSectionsIsTheTotalLine) {
  PerfReport::Begin();
  EXPECT_TRUE(PerfReport::IsRunning());
  advance_virtual_clock_ms(250);
  PerfReport::End();
  EXPECT_FALSE(PerfReport::IsRunning());
  // With no sections timed, the report is just the total, printed with two decimals.
  EXPECT_EQ("Total Time: 250.00\n", PerfReport::Build());
}

// Nested timings of one section count its outermost span once; sections are
// listed by name with their share of the whole.
TEST(PerfReport, SectionsCountOutermostSpansInNameOrder) {
  PerfReport::Begin();
  PerfReport::StartTiming("Update");
  advance_virtual_clock_ms(10);
  PerfReport::StartTiming("Update"); // nested inside the first
  advance_virtual_clock_ms(10);
  PerfReport::StopTiming("Update");
  advance_virtual_clock_ms(10);
  PerfReport::StopTiming("Update");
  PerfReport::StartTiming("Draw");
  advance_virtual_clock_ms(40);
  PerfReport::StopTiming("Draw");
  PerfReport::StartTiming("Update");
  advance_virtual_clock_ms(20);
  PerfReport::StopTiming("Update");
  advance_virtual_clock_ms(10);
  PerfReport::StopTiming("Never started"); // ignored
  PerfReport::End();
  // Update's first span counts once as 10+10+10 = 30, and its later span adds 20, for 50 in total.
  // All three starts count as calls, so the average is 50/3 = 16.67 and the longest span is 30.
  // Its share is 50 of the 100 ms total.
  EXPECT_EQ(
      "Total Time: 100.00\n"
      "Draw (1 calls, %40.00 time): 40.00 (40.00 avg, 40.00 longest)\n"
      "Update (3 calls, %50.00 time): 50.00 (16.67 avg, 30.00 longest)\n",
      PerfReport::Build());
}

TEST(PerfReport, OverheadOnlyRecordsNothing) {
  // Begin(true) does not mark the report as running, so the Update span below is not recorded and
  // only the 10 ms total remains.
  PerfReport::Begin(true);
  EXPECT_FALSE(PerfReport::IsRunning());
  PerfReport::StartTiming("Update");
  advance_virtual_clock_ms(10);
  PerfReport::StopTiming("Update");
  PerfReport::End();
  EXPECT_EQ("Total Time: 10.00\n", PerfReport::Build());
}

} // namespace
