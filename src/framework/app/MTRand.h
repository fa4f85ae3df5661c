#pragma once
#include <cstdint>

namespace Kit {

// The framework's Mersenne-Twister state. Its seed is what demo files record.
class MTRand {
public:
  static constexpr int kStateSize = 624;
  static constexpr uint32_t kDefaultSeed = 4357;

  MTRand() { SRand(kDefaultSeed); }
  // Seed 0 stands for the default seed.
  void SRand(uint32_t seed);

  uint32_t mMT[kStateSize];
  int mMTI = kStateSize;
};

// The process-wide generator, and seeding it.
MTRand& TheMTRand();
void SRand(uint32_t seed);

} // namespace Kit
