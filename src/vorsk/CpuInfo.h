#pragma once
// What the processor is and offers, probed once per process.
#include <cstdint>
#include <memory>
#include <vector>

namespace vorsk {

// Vendor indexes: 0 Intel, 1 AMD, 2 Cyrix, 3 Centaur, 4 UMC, 5 NexGen,
// 6 Rise, 7 Transmeta; -1 for any other vendor text (12 characters compared).
int cpu_vendor_index(const char* vendor_text);

class CpuInfo {
public:
  enum Feature : std::uint8_t {
    feature_fpu = 1,
    feature_time_stamp_counter = 2,
    feature_fast_system_call = 4,
    feature_fxsave = 8,
    feature_sse = 16,
  };
  enum Request { request_identify = 1, request_frequency = 2 };

  // One leaf of the identification instruction. The order puts the 12 vendor
  // characters of leaf 0 side by side from ebx on.
  struct Leaf {
    std::uint32_t eax, ebx, edx, ecx;
  };
  struct IdentificationTable {
    std::uint32_t highest_basic = 0;
    std::uint32_t highest_extended = 0; // 0: no extended leaves
    std::vector<Leaf> basic;            // leaves 0 .. highest_basic
    std::vector<Leaf> extended;         // leaves 0x80000000 .. highest_extended
  };

  // A negative processor index probes on the calling thread; otherwise the
  // probe runs on a thread restricted to that processor, and when that thread
  // cannot be restricted the record keeps its initial values.
  CpuInfo(int processor, int request);
  // A record of a given identification table (how other processors answer).
  explicit CpuInfo(const IdentificationTable& table);
  ~CpuInfo();

  // The process's record: processor 0, identify and measure.
  static const CpuInfo& instance();

  void probe_cpu(int request);

  int cpu_class() const { return class_; }
  int cpu_vendor() const;
  std::uint64_t time_stamp_frequency() const { return frequency_; }
  std::uint8_t features() const { return features_; }
  bool has(Feature f) const { return (features_ & f) != 0; }
  const IdentificationTable* identification() const { return table_.get(); }

  // The time-stamp frequency when nothing better is known.
  static constexpr std::uint64_t fallback_frequency = 100000000;

private:
  void features_from_table();
  std::uint64_t measure_frequency() const;

  int class_ = -1;
  int vendor_ = -1;
  std::uint64_t frequency_ = 0;
  std::unique_ptr<IdentificationTable> table_;
  std::uint8_t features_ = 0;
};

} // namespace vorsk
