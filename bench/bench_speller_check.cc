// Word checks of a shared speller bundle against Hunspell's spell on the
// same words: every word of the American English word list (Debian
// wamerican) and the 2,000 misspellings of the search benchmark. The
// bundle's SPELLER is built from the whole word list with its fast list
// ("fcheck") and checking_complete 1, as the speller build makes it; on 8
// threads the threads share the one bundle, each with its own session
// (Hunspell gets one instance per thread). Prints checks per second, the
// ratios, and the share of each list that each checker accepts.
#include <benchmark/benchmark.h>
#include <hunspell/hunspell.hxx>
#include <stdio.h>
#include <stdlib.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bench_rates.h"
#include "bench_util.h"
#include "fs_frame.h"
#include "p_error.h"
#include "p_file.h"
#include "p_track.h"
#include "sp_bundle.h"
#include "speller.h"
#include "speller_kit.h"
#include "speller_pairs.h"
#include "tool_args.h"
#include "vqpm_speller.h"

namespace {

using speller_kit::put;
using speller_kit::run;

speller_bundle* the_bundle = nullptr;

// Runs inside p_protected_call and returns 0 on success or 1 at the first step that fails;
// the_bundle is set only at the end, so a failed build leaves it null.
int build(void*) {
  if (speller_kit::make_speller_core("a a\n", vqbench::word_list()) != 0) return 1;
  put("dic.list", speller_kit::text("words"));
  // The fast list takes two steps: the words in dic.list become dic.a, which the next call turns
  // into check.dir.
  if (run(_mkdic, {"_mkdic", "-dicnum_aut", "-f", "dic.list", "-no_num"}, nullptr, "dic.a") != 0) return 1;
  if (run(_trst, {"_trst", "-at_l13_at_dir_13"}, "dic.a", "check.dir") != 0) return 1;
  // These settings refer to one another by file name: speller.ini names core.init and pass_0, and
  // core.init names check.dir. A name changed in one place must change in the others.
  put("core.init", "zip\tcorr.fso\nmap\tmap.zip\nfcheck\tcheck.dir\nchecking_complete\t1\n");
  put("pass_0", "1\t0\tdo_identity\n1\t0\tdo_replacement\n0.2\t0\treplace_cost\n0.4\t0\tthreshold\n");
  put("speller.ini", "core_init\tcore.init\npasse\t0\tpass_0\n");
  vstream* ini = p_fopen("speller.ini", "r");
  SPELLER* s = init_speller_from_ini(ini);
  p_fclose(ini);
  if (s == nullptr) return 1;
  track_orphan_thread();
  the_bundle = init_speller_bundle();
  the_bundle->speller = s;
  return 0;
}

// The static initialiser runs once, even when several threads arrive together, and a failure is
// remembered: later calls return null without trying again.
speller_bundle* bundle() {
  static bool made = [] {
    if (vqpm_speller_subsystem_init() != 0) return false;
    return p_protected_call(build, nullptr) == 0 && the_bundle != nullptr;
  }();
  return made ? the_bundle : nullptr;
}

const std::vector<std::string>& misspellings() {
  static std::vector<std::string> list = [] {
    std::vector<std::string> w;
    for (const vqbench::pair& p : vqbench::pairs()) w.push_back(p.wrong);
    return w;
  }();
  return list;
}

// One Hunspell per thread: its objects are not shared.
Hunspell& hunspell(int thread) {
  // The lock covers only the lookup and the first creation. The reference is used after it is
  // released, so concurrent callers must pass different indexes, each from 0 to 7.
  static std::mutex lock;
  static std::unique_ptr<Hunspell> each[8];
  std::lock_guard<std::mutex> hold(lock);
  if (!each[thread]) each[thread] = std::make_unique<Hunspell>(vqbench::kAff, vqbench::kDic);
  return *each[thread];
}

// Returns nonzero for an accepted word. The word is copied because the call gets a writable
// pointer, while the lists are shared by all threads; the thread-local string keeps its capacity
// between checks.
uint32_t ours(const std::string& w, speller_session* session) {
  static thread_local std::string word;
  word = w;
  return accept_word_with_bundle(word.data(), bundle(), session);
}

template <typename F>
void check_all(benchmark::State& state, const std::vector<std::string>& words, F check) {
  if (words.empty()) {
    state.SkipWithError("the word list or codespell is missing");
    return;
  }
  // Spreads the threads over the list so that they do not check the same words in step. Thread 1
  // starts at 7919, which on a list of 2,000 words wraps to index 1919.
  size_t i = (size_t)state.thread_index() * 7919;
  for (auto _ : state) benchmark::DoNotOptimize(check(words[i++ % words.size()]));
  state.SetItemsProcessed((int64_t)state.iterations());
}

// Each benchmark thread makes its own session before the timed loop and frees it after, so neither
// counts in the rate.
void ours_on(benchmark::State& state, const std::vector<std::string>& words) {
  if (bundle() == nullptr) {
    state.SkipWithError("the speller could not be built");
    return;
  }
  speller_session* session = init_speller_session();
  check_all(state, words, [session](const std::string& w) { return ours(w, session); });
  free_speller_session(session);
}

void hunspell_on(benchmark::State& state, const std::vector<std::string>& words) {
  // Fetched before the loop, which keeps the dictionary load and the lock out of the timing.
  Hunspell& h = hunspell(state.thread_index());
  check_all(state, words, [&h](const std::string& w) { return h.spell(w); });
}

void BM_check_words_ours(benchmark::State& state) { ours_on(state, vqbench::word_list()); }
void BM_check_words_hunspell(benchmark::State& state) { hunspell_on(state, vqbench::word_list()); }
void BM_check_misspellings_ours(benchmark::State& state) { ours_on(state, misspellings()); }
void BM_check_misspellings_hunspell(benchmark::State& state) { hunspell_on(state, misspellings()); }

// The thread counts, real time and minimum time become part of each run's name, which summary()
// rebuilds to find the rates. Going above 8 threads also needs a larger array in hunspell().
BENCHMARK(BM_check_words_ours)->Threads(1)->Threads(8)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_check_words_hunspell)->Threads(1)->Threads(8)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_check_misspellings_ours)->Threads(1)->Threads(8)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_check_misspellings_hunspell)->Threads(1)->Threads(8)->UseRealTime()->MinTime(0.5);

// Points at a local of main, so it is valid only while main runs.
vqbench::RateReporter* reporter = nullptr;

// The percentage of words accepted: 1,500 of 2,000 gives 75. An empty list gives 0 rather than a
// division by zero.
template <typename F>
double share(const std::vector<std::string>& words, F check) {
  if (words.empty()) return 0;
  size_t yes = 0;
  for (const std::string& w : words) yes += check(w) ? 1 : 0;
  return 100.0 * (double)yes / (double)words.size();
}

void summary() {
  if (bundle() == nullptr) return;
  for (const char* list : {"words", "misspellings"})
    for (const char* threads : {"1", "8"}) {
      std::string what = std::string("speller check: ") + list + ", " + threads + " thread(s), checks/s";
      // Must match the registered names exactly, for example
      // BM_check_words_ours/min_time:0.500/real_time/threads:8.
      std::string suffix = std::string("/min_time:0.500/real_time/threads:") + threads;
      vqbench::print_ratio(*reporter, what.c_str(), "", 1, std::string("BM_check_") + list + "_ours" + suffix,
                           std::string("BM_check_") + list + "_hunspell" + suffix, "Hunspell spell");
    }
  speller_session* session = init_speller_session();
  Hunspell& h = hunspell(0);
  auto mine = [session](const std::string& w) { return ours(w, session) != 0; };
  auto theirs = [&h](const std::string& w) { return h.spell(w); };
  printf("%-44s engine %8.2f%%  %-20s %8.2f%%\n", "speller check: accepted of the word list", share(vqbench::word_list(), mine),
         "Hunspell spell", share(vqbench::word_list(), theirs));
  // Here a lower share is better, since accepting a misspelling means missing it; for the word
  // list above, higher is better.
  printf("%-44s engine %8.2f%%  %-20s %8.2f%%\n", "speller check: accepted of the misspellings", share(misspellings(), mine),
         "Hunspell spell", share(misspellings(), theirs));
  free_speller_session(session);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  vqbench::RateReporter r;
  reporter = &r;
  bundle();  // built before any timing
  benchmark::RunSpecifiedBenchmarks(&r);
  benchmark::Shutdown();
  // Comes after the runs because it reads the rates that the reporter collected from them.
  summary();
  vqbench::print_peak_rss("bench_speller_check");
  return 0;
}
