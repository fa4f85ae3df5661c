#pragma once
// The loop of the benches that draw a scene with our code and again with a
// compositing library, and the counters they report.
#include <benchmark/benchmark.h>

namespace benchreference {

// Once per iteration: ours, then the reference, the order alternating so that
// neither always finds the caches the other left. timed(draw) restores the
// destination, runs draw and returns its seconds. Reports both rates in
// Mpixel/s and their ratio (above 1: ours is faster).
template <class Timed, class Ours, class Reference>
void RunAlternating(benchmark::State& state, double pixelsPerDraw, Timed&& timed, Ours&& ours,
                    Reference&& reference) {
  double oursSeconds = 0, referenceSeconds = 0;
  bool oursFirst = true;
  for (auto _ : state) {
    if (oursFirst) {
      oursSeconds += timed(ours);
      referenceSeconds += timed(reference);
    } else {
      referenceSeconds += timed(reference);
      oursSeconds += timed(ours);
    }
    oursFirst = !oursFirst;
  }
  const double megapixels = pixelsPerDraw * double(state.iterations()) / 1e6;
  state.counters["ours_Mpx/s"] = megapixels / oursSeconds;
  state.counters["ref_Mpx/s"] = megapixels / referenceSeconds;
  state.counters["ratio"] = referenceSeconds / oursSeconds;
}

} // namespace benchreference
