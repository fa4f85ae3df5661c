/*
 * Checks processor identification and the performance timer. CpuInfo can be built from a ready
 * identification table, which these tests make from a vendor text and a leaf 1. That table yields
 * a vendor index and feature bits, including vendor and model exceptions. CpuInfo can also probe a
 * processor by index, falling back to a fixed frequency when the headless clock cannot measure, or
 * staying unprobed when the processor cannot be used. PerformanceTimer counts virtual-clock ticks
 * and stops counting while frozen.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <unistd.h>

#include "platform/cpu.h"
#include "platform/headless/clock_control.h"
#include "vorsk/CpuInfo.h"
#include "vorsk/PerformanceTimer.h"

using vorsk::CpuInfo;

namespace {

// Leaf 0 of a processor whose vendor text is `vendor`.
CpuInfo::Leaf vendor_leaf(const char* vendor, std::uint32_t highest) {
  // eax holds the highest basic leaf. The twelve vendor characters go four at a time into ebx, edx
  // and ecx, in that order.
  CpuInfo::Leaf l{highest, 0, 0, 0};
  std::memcpy(&l.ebx, vendor, 4);
  std::memcpy(&l.edx, vendor + 4, 4);
  std::memcpy(&l.ecx, vendor + 8, 4);
  return l;
}

CpuInfo::IdentificationTable table_of(const char* vendor, std::uint32_t eax1, std::uint32_t edx1) {
  CpuInfo::IdentificationTable t;
  t.highest_basic = 1;
  // Two basic leaves, leaf 0 with the vendor and leaf 1 with the identity and feature words,
  // matching highest_basic of 1.
  t.basic = {vendor_leaf(vendor, 1), CpuInfo::Leaf{eax1, 0, edx1, 0}};
  return t;
}

// Single-bit masks at positions 0, 4, 11, 24 and 25 of the feature word in leaf 1.
constexpr std::uint32_t fpu = 1u << 0, tsc = 1u << 4, sep = 1u << 11, fxsr = 1u << 24,
                        sse = 1u << 25;

} // namespace

TEST(CpuInfo, VendorTextsGiveTheirIndex) {
  const std::pair<const char*, int> cases[] = {
      {"GenuineIntel", 0}, {"AuthenticAMD", 1},  {"AMD ISBETTER", 1},  {"CyrixInstead", 2},
      {"CentaurHauls", 3}, {"UMC UMC UMC ", 4},  {"NexGenDriven", 5},  {"RiseRiseRise", 6},
      {"GenuineTMx86", 7}, {"HygonGenuine", -1}, {"genuineintel", -1},
  };
  for (const auto& [text, index] : cases) {
    EXPECT_EQ(vorsk::cpu_vendor_index(text), index) << text;
    EXPECT_EQ(CpuInfo(table_of(text, 0, 0)).cpu_vendor(), index) << text;
  }
}

TEST(CpuInfo, FeatureBitsComeFromLeafOne) {
  struct Case {
    const char* vendor;
    std::uint32_t eax, edx;
    std::uint8_t features;
  };
  // Family sits in bits 8 to 11, model in bits 4 to 7 and stepping in bits 0 to 3. Family 6, model
  // 2, stepping 2 is (6 << 8) | (2 << 4) | 2 = 0x622.
  const std::uint32_t family6_model2_stepping2 = (6u << 8) | (2u << 4) | 2u;
  const std::uint32_t family6_model3 = (6u << 8) | (3u << 4);
  const Case cases[] = {
      {"GenuineIntel", 0, 0, 0},
      {"GenuineIntel", 0, fpu | tsc, CpuInfo::feature_fpu | CpuInfo::feature_time_stamp_counter},
      {"AuthenticAMD", 0, sep, CpuInfo::feature_fast_system_call},
      // Early family-6 Intel parts claim fast system calls they do not have.
      {"GenuineIntel", family6_model2_stepping2, sep, 0},
      {"AuthenticAMD", family6_model2_stepping2, sep, CpuInfo::feature_fast_system_call},
      {"GenuineIntel", family6_model3, sep, CpuInfo::feature_fast_system_call},
      // FXSAVE counts only with SSE.
      {"GenuineIntel", 0, fxsr, 0},
      {"GenuineIntel", 0, fxsr | sse, CpuInfo::feature_fxsave | CpuInfo::feature_sse},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CpuInfo(table_of(c.vendor, c.eax, c.edx)).features(), c.features)
        << c.vendor << " " << c.eax << " " << c.edx;
  }
}

TEST(CpuInfo, FrequencyFallsBackWhenTheCounterCannotMeasureIt) {
  // The headless clock stands still, so there is nothing to measure against.
  const CpuInfo info(-1, CpuInfo::request_identify | CpuInfo::request_frequency);
  // The headless clock does not advance during measurement, so the fixed fallback value is
  // reported instead.
  EXPECT_EQ(info.time_stamp_frequency(), CpuInfo::fallback_frequency);
  if (platform::cpu::has_cpuid()) {
    EXPECT_EQ(info.cpu_class(), 4);
    ASSERT_NE(info.identification(), nullptr);
    // One basic leaf is kept for each index from 0 to highest_basic.
    EXPECT_EQ(info.identification()->basic.size(), info.identification()->highest_basic + 1);
  }
}

TEST(CpuInfo, AProcessorThatCannotBeUsedLeavesTheRecordUnprobed) {
  // Beyond every processor the machine has, whatever mask the run inherited
  // (the index counts modulo 32).
  const long missing = sysconf(_SC_NPROCESSORS_CONF);
  ASSERT_GT(missing, 0);
  if (missing >= 32) GTEST_SKIP() << "every index modulo 32 names a processor";
  const CpuInfo info(int(missing), CpuInfo::request_identify | CpuInfo::request_frequency);
  EXPECT_EQ(info.cpu_class(), -1);
  EXPECT_EQ(info.identification(), nullptr);
  // An unusable processor leaves every field unprobed: class -1, no identification table and a
  // frequency of 0.
  EXPECT_EQ(info.time_stamp_frequency(), 0u);
}

TEST(PerformanceTimer, CountsCounterTicksAndHoldsWhileFrozen) {
  platform::headless::set_virtual_clock_ns(1'000'000);
  // The virtual clock counts nanoseconds, so one tick is 1 ns and 5 ms is 5,000,000 ticks.
  EXPECT_EQ(vorsk::performance_frequency(), 1'000'000'000u);
  vorsk::PerformanceTimer timer;
  platform::headless::advance_virtual_clock_ms(5);
  EXPECT_EQ(timer.elapsed(), 5'000'000u);
  timer.freeze();
  platform::headless::advance_virtual_clock_ms(7);
  EXPECT_EQ(timer.elapsed(), 5'000'000u);
  EXPECT_EQ(timer.elapsed(), 5'000'000u);
  timer.unfreeze();
  platform::headless::advance_virtual_clock_ms(1);
  // The 7 ms spent frozen is not counted: 5 ms before the freeze plus 1 ms after it gives
  // 6,000,000.
  EXPECT_EQ(timer.elapsed(), 6'000'000u);
  // Setting the start to the current tick count restarts the timer at 0.
  timer.set_start(vorsk::performance_ticks());
  EXPECT_EQ(timer.elapsed(), 0u);
}
