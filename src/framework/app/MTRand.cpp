/*
 * Seeds the framework's Mersenne-Twister state and holds the one process-wide generator that the
 * free SRand seeds.
 */
#include "framework/app/MTRand.h"

namespace Kit {

void MTRand::SRand(uint32_t seed) {
  mMT[0] = seed != 0 ? seed : kDefaultSeed;
  for (int i = 1; i < kStateSize; ++i) mMT[i] = mMT[i - 1] * 69069u;
  mMTI = kStateSize;
}

MTRand& TheMTRand() {
  static MTRand generator;
  return generator;
}

void SRand(uint32_t seed) { TheMTRand().SRand(seed); }

} // namespace Kit
