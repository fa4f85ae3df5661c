/*
 * Checks that run_on_processor runs its body on the named processor and waits for it, and that it
 * refuses a processor that cannot be used. Also checks that the cpuid wrapper answers leaf 0 with
 * a sensible vendor text.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <sched.h>
#include <unistd.h>

#include "platform/cpu.h"
#include "platform/sync.h"

namespace {

TEST(Cpu, RunOnProcessorRunsTheBodyOnThatProcessorAndWaits) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  // The lowest processor in this process's affinity mask is one the run is allowed to use.
  int first = 0;
  while (first < CPU_SETSIZE && !CPU_ISSET(first, &allowed)) ++first;
  ASSERT_LT(first, CPU_SETSIZE);

  int seen = -1;
  EXPECT_TRUE(platform::cpu::run_on_processor(first, [&] { seen = sched_getcpu(); }));
  // seen is read only after the call returns, so the call must have waited for the body.
  EXPECT_EQ(seen, first);
}

TEST(Cpu, ABodyForAProcessorThatCannotBeUsedNeverRuns) {
  // Beyond every processor the machine has, whatever mask the run inherited
  // (the index counts modulo 32).
  const long missing = sysconf(_SC_NPROCESSORS_CONF);
  ASSERT_GT(missing, 0);
  if (missing >= 32) GTEST_SKIP() << "every index modulo 32 names a processor";

  bool ran = false;
  EXPECT_FALSE(platform::cpu::run_on_processor(int(missing), [&] { ran = true; }));
  EXPECT_FALSE(ran);
}

TEST(Cpu, IdentificationAnswersTheVendorLeaf) {
  if (!platform::cpu::has_cpuid()) GTEST_SKIP() << "no identification instruction";
  const platform::cpu::Registers leaf0 = platform::cpu::cpuid(0);
  // Leaf 0 reports the highest leaf in eax and the vendor text in ebx, edx and ecx; each
  // register's four bytes are taken lowest first.
  EXPECT_GE(leaf0.eax, 1u);
  // Vendor texts are printable characters.
  for (std::uint32_t word : {leaf0.ebx, leaf0.edx, leaf0.ecx}) {
    for (int i = 0; i < 4; ++i) {
      const unsigned char c = (word >> (8 * i)) & 0xFF;
      EXPECT_TRUE(c >= 0x20 && c < 0x7F) << int(c);
    }
  }
}

} // namespace
