// Wall-clock time of one run of a callable, averaged over runs: for the
// ratios that the server benchmarks print after their Google Benchmark runs.
#ifndef BENCH_TIMING_H
#define BENCH_TIMING_H

#include <chrono>

namespace vqbench {

template <typename F>
double seconds_per_run(F fn, int runs) {
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < runs; i++) fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / runs;
}

}  // namespace vqbench

#endif  // BENCH_TIMING_H
