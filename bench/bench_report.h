// Rates, ratios against a peer and the rows of make bench's summary table,
// shared by every benchmark; it needs nothing of the engine, so benchmarks
// of the libraries beside it include it alone.
#ifndef BENCH_REPORT_H
#define BENCH_REPORT_H

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <string.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vqbench {

/* The root of the source tree (VQ_SOURCE_DIR, which the build gives every
** benchmark), where the stored digests and fixtures the benchmarks check
** against live. Not found from __FILE__: a compiler launcher may make that
** relative to the build folder. */
inline std::filesystem::path source_dir() { return VQ_SOURCE_DIR; }

/* Whether this run only checks (VQ_BENCH_CHECK set and not "0", as make
** bench-check and so CI run the benchmarks): a program makes its
** self-checks (outputs against stored digests, against the peer's) and
** ends, 0 when they hold, before anything is timed. */
inline bool check_only() {
  const char* v = getenv("VQ_BENCH_CHECK");
  return v && *v && strcmp(v, "0") != 0;
}

// Items per second of one call of work over items items.
template <class Work>
double rate_of(Work&& work, size_t items) {
  auto start = std::chrono::steady_clock::now();
  work();
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return took.count() > 0 ? (double)items / took.count() : 0;
}

// The median of the rates.
inline double median(std::vector<double> rates) {
  if (rates.empty()) return 0;
  std::sort(rates.begin(), rates.end());
  return rates[rates.size() / 2];
}

// The engine's and the peer's rates over the same items, measured in turns
// (engine, peer, engine, ...) so that the load of the machine falls on both
// alike; each is the median of its rounds.
struct Comparison {
  double engine = 0, peer = 0;
  double ratio() const { return peer > 0 ? engine / peer : 0; }
};
template <class Engine, class Peer>
Comparison compare_rates(Engine&& engine, Peer&& peer, size_t items, int rounds = 5) {
  std::vector<double> e, p;
  engine();  // warm both up once
  peer();
  for (int i = 0; i < rounds; i++) {
    e.push_back(rate_of(engine, items));
    p.push_back(rate_of(peer, items));
  }
  return {median(e), median(p)};
}

// Peak resident memory of this process in MiB.
inline double peak_rss_mib() {
  struct rusage usage = {};
  getrusage(RUSAGE_SELF, &usage);
  return (double)usage.ru_maxrss / 1024.0;
}

// A field of /proc/self/status in KiB ("VmHWM", "VmRSS"), 0 when absent.
inline long status_kib(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  size_t n = strlen(field);
  while (std::getline(in, line))
    if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':') return atol(line.c_str() + n + 1);
  return 0;
}

// Resets the peak resident memory to what is resident now (clear_refs 5,
// where the system allows it), after giving back what earlier runs freed.
inline void reset_peak() {
  malloc_trim(0);
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

// Prints the peak resident memory of the program, as its last line.
inline void print_peak_rss(const char* program) {
  printf("%s: peak resident memory %.1f MiB\n", program, peak_rss_mib());
  fflush(stdout);
}

// Prints one comparison and adds it to the summary file that VQ_BENCH_SUMMARY
// names (make bench prints that file as one table at the end). goal is the
// smallest ratio aimed at; none when 0.
inline void report(const char* operation, const Comparison& c, const char* peer, double goal) {
  char aim[32] = "-";
  if (goal > 0) snprintf(aim, sizeof aim, "%.2fx", goal);
  printf("%-44s engine %12.0f/s  %-28s %12.0f/s  ratio %.2fx (goal %s)\n", operation, c.engine,
         peer, c.peer, c.ratio(), aim);
  fflush(stdout);
  const char* summary = getenv("VQ_BENCH_SUMMARY");
  if (!summary || !summary[0]) return;
  std::ofstream f(summary, std::ios::app);
  char line[512];
  snprintf(line, sizeof line, "%s\t%.0f\t%s\t%.0f\t%.2fx\t%s\n", operation, c.engine, peer,
           c.peer, c.ratio(), aim);
  f << line;
}

// Prints a share of ours against a peer's, in percent, and adds it to the
// summary file: the ratio column holds the difference in points, the goal
// column the least difference aimed at.
inline void report_points(const char* operation, double ours, const char* peer, double theirs,
                          double least_points) {
  printf("%-44s engine %11.1f%%  %-28s %11.1f%%  %+.1f points (goal %+.1f)\n", operation, ours, peer, theirs,
         ours - theirs, least_points);
  fflush(stdout);
  const char* summary = getenv("VQ_BENCH_SUMMARY");
  if (!summary || !summary[0]) return;
  std::ofstream f(summary, std::ios::app);
  char line[512];
  snprintf(line, sizeof line, "%s\t%.1f%%\t%s\t%.1f%%\t%+.1f pts\t>= %+.1f pts\n", operation, ours, peer, theirs,
           ours - theirs, least_points);
  f << line;
}

// The main of a benchmark program that ends with a summary: the registered
// benchmarks, then summary(), then the peak memory line.
inline int run_with_summary(int argc, char** argv, void (*summary)(), const char* program) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  summary();
  print_peak_rss(program);
  return 0;
}

}  // namespace vqbench

#endif  // BENCH_REPORT_H
