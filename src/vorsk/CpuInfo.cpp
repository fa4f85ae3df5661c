#include "vorsk/CpuInfo.h"

#include <cstring>

#include "platform/cpu.h"
#include "platform/time.h"

namespace vorsk {

namespace {

struct Vendor {
  const char* text;
  int index;
};

const Vendor vendors[] = {
    {"GenuineIntel", 0}, {"AuthenticAMD", 1}, {"AMD ISBETTER", 1},
    {"CyrixInstead", 2}, {"CentaurHauls", 3}, {"UMC UMC UMC ", 4},
    {"NexGenDriven", 5}, {"RiseRiseRise", 6}, {"GenuineTMx86", 7},
};

// A processor that reports absurd leaf counts must not make us allocate for them.
constexpr std::uint32_t max_leaves = 0x100;
constexpr std::uint32_t extended_base = 0x80000000u;

CpuInfo::Leaf leaf(std::uint32_t n) {
  const platform::cpu::Registers r = platform::cpu::cpuid(n);
  return CpuInfo::Leaf{r.eax, r.ebx, r.edx, r.ecx};
}

bool same(const CpuInfo::Leaf& a, const CpuInfo::Leaf& b) {
  return a.eax == b.eax && a.ebx == b.ebx && a.edx == b.edx && a.ecx == b.ecx;
}

std::unique_ptr<CpuInfo::IdentificationTable> read_identification() {
  auto table = std::make_unique<CpuInfo::IdentificationTable>();
  const CpuInfo::Leaf first = leaf(0);
  table->highest_basic = first.eax < max_leaves ? first.eax : max_leaves - 1;
  for (std::uint32_t n = 0; n <= table->highest_basic; ++n) table->basic.push_back(leaf(n));

  const CpuInfo::Leaf ext = leaf(extended_base);
  // Old processors echo the highest basic leaf for unknown leaves.
  if (ext.eax >= extended_base && !same(ext, table->basic.back())) {
    const std::uint32_t count = ext.eax - extended_base;
    table->highest_extended = extended_base + (count < max_leaves ? count : max_leaves - 1);
    for (std::uint32_t n = extended_base; n <= table->highest_extended; ++n)
      table->extended.push_back(leaf(n));
  }
  return table;
}

} // namespace

int cpu_vendor_index(const char* vendor_text) {
  if (!vendor_text) return -1;
  for (const Vendor& v : vendors) {
    if (std::memcmp(v.text, vendor_text, 12) == 0) return v.index;
  }
  return -1;
}

CpuInfo::CpuInfo(int processor, int request) {
  if (processor < 0) {
    probe_cpu(request);
    return;
  }
  // The time-stamp counters of different processors need not agree, so the
  // measurement stays on one. The process's priority is left alone.
  platform::cpu::run_on_processor(processor, [this, request] { probe_cpu(request); });
}

CpuInfo::CpuInfo(const IdentificationTable& table)
    : class_(4), table_(std::make_unique<IdentificationTable>(table)) {
  features_from_table();
}

CpuInfo::~CpuInfo() = default;

const CpuInfo& CpuInfo::instance() {
  static const CpuInfo info(0, request_identify | request_frequency);
  return info;
}

void CpuInfo::probe_cpu(int request) {
  // Every processor this runs on lets the alignment-check flag toggle; the
  // identification instruction decides the rest.
  const bool cpuid = platform::cpu::has_cpuid();
  class_ = cpuid ? 4 : 3;
  if (cpuid && (request & (request_identify | request_frequency))) {
    table_ = read_identification();
    features_from_table();
  }
  if (request & request_frequency) frequency_ = measure_frequency();
}

void CpuInfo::features_from_table() {
  features_ &= ~0x1F;
  if (!table_ || table_->basic.size() < 2) return;
  const Leaf& l1 = table_->basic[1];
  const std::uint32_t edx = l1.edx;
  if (edx & (1u << 0)) features_ |= feature_fpu;
  if (edx & (1u << 4)) features_ |= feature_time_stamp_counter;
  if (edx & (1u << 11)) {
    // Early family-6 Intel parts report the fast calls without having them.
    const std::uint32_t family = (l1.eax >> 8) & 0xF;
    const std::uint32_t model = (l1.eax >> 4) & 0xF;
    const std::uint32_t stepping = l1.eax & 0xF;
    const bool early = cpu_vendor() == 0 && family == 6 && model < 3 && stepping < 3;
    if (!early) features_ |= feature_fast_system_call;
  }
  if (edx & (1u << 25)) {
    if (edx & (1u << 24)) features_ |= feature_fxsave;
    // The host system saves and restores the SSE state of every thread.
    features_ |= feature_sse;
  }
}

int CpuInfo::cpu_vendor() const {
  if (!table_ || table_->basic.empty()) return vendor_;
  const Leaf& l0 = table_->basic[0];
  char text[12];
  std::memcpy(text, &l0.ebx, 4);
  std::memcpy(text + 4, &l0.edx, 4);
  std::memcpy(text + 8, &l0.ecx, 4);
  return cpu_vendor_index(text);
}

std::uint64_t CpuInfo::measure_frequency() const {
  const std::int64_t counter_frequency = platform::time::performance_frequency();
  if (!has(feature_time_stamp_counter) || counter_frequency <= 0) return fallback_frequency;
  std::uint64_t sum = 0;
  for (int sample = 0; sample < 20; ++sample) {
    const std::int64_t q0 = platform::time::performance_counter();
    const std::uint64_t t0 = platform::cpu::time_stamp_counter();
    std::int64_t q1 = q0;
    for (int i = 0; i < 1000; ++i) q1 = platform::time::performance_counter();
    const std::uint64_t t1 = platform::cpu::time_stamp_counter();
    // A counter that did not move (a stopped clock) gives no measurement.
    if (q1 <= q0) return fallback_frequency;
    sum += (t1 - t0) * std::uint64_t(counter_frequency) / std::uint64_t(q1 - q0);
  }
  return sum / 20;
}

} // namespace vorsk
