// Shared pieces of the linguistic benchmarks: the word list, a console
// reporter that also keeps each run's rate, and the line that sets a rate
// beside its peer's.
#ifndef BENCH_RATES_H
#define BENCH_RATES_H

#include <benchmark/benchmark.h>
#include <stdio.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench_report.h"

namespace vqbench {

// The American English word list (Debian package wamerican), one word a
// line, read once; empty when the package is missing.
inline const std::vector<std::string>& word_list() {
  static std::vector<std::string> list = [] {
    std::vector<std::string> w;
    std::ifstream in("/usr/share/dict/american-english");
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) w.push_back(line);
    return w;
  }();
  return list;
}

// Keeps the rate of every run beside the normal console output.
class RateReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> rates;  // run name -> items or bytes per second
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      auto bytes = run.counters.find("bytes_per_second");
      auto items = run.counters.find("items_per_second");
      if (bytes != run.counters.end()) rates[run.benchmark_name()] = bytes->second;
      else if (items != run.counters.end()) rates[run.benchmark_name()] = items->second;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

// One line: our rate, the peer's, and ours divided by the peer's.
inline void print_ratio(const RateReporter& r, const char* what, const char* unit, double scale,
                        const std::string& ours, const std::string& peer, const char* peer_name) {
  auto a = r.rates.find(ours), b = r.rates.find(peer);
  if (a == r.rates.end() || b == r.rates.end()) return;
  printf("%-34s %12.1f %-8s %-32s %12.1f %-8s ratio %.2f\n", what, a->second / scale, unit, peer_name,
         b->second / scale, unit, a->second / b->second);
}

// The main of a benchmark program whose summary reads the rates of its
// runs: the registered benchmarks through a RateReporter (*reporter points
// at it meanwhile), then summary(), then the peak memory line.
inline int run_with_rates(int argc, char** argv, RateReporter** reporter, void (*summary)(), const char* program) {
  benchmark::Initialize(&argc, argv);
  RateReporter r;
  *reporter = &r;
  benchmark::RunSpecifiedBenchmarks(&r);
  benchmark::Shutdown();
  summary();
  print_peak_rss(program);
  *reporter = nullptr;
  return 0;
}

}  // namespace vqbench

#endif  // BENCH_RATES_H
