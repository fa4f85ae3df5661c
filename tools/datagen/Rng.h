#pragma once
// The generator's own random numbers: a fixed algorithm and explicit seeds, so
// the data set never depends on the C library, the time or the build.
#include <cstdint>

namespace datagen {

class Rng {
public:
  explicit Rng(uint64_t seed) : mState(seed) {}

  // splitmix64: every seed, including 0, gives a full-quality sequence.
  uint64_t next() {
    uint64_t z = (mState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // In [0, 1), from the top 53 bits.
  double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
  double uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }
  // In [lo, hi], both included.
  int range(int lo, int hi) { return lo + int(next() % uint64_t(hi - lo + 1)); }

private:
  uint64_t mState;
};

} // namespace datagen
