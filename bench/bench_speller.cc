// The speller as the engine uses it, through vqpm_speller.h: created with
// vqpm_speller_create from all of the American English word list (Debian
// wamerican; the checking and candidate lists are the words, the other five
// lists are empty, one phase: the sample knowledge base's English preset,
// the Medium preset of the Name match definition's family-name speller, read
// from its plain source), then spelling the first 2,000 misspellings of the
// codespell-derived list (speller_pairs.h) with that preset's limits per
// token and in all, normalise 1 and the margin of its identity cost. Beside it, in the same process, Hunspell's suggest
// (Debian libhunspell-dev with hunspell-en-us) on the same list, and the
// "hunspell -a" program over the whole list as a second reference. Prints
// the build time and memory, words per second and the top-1 and top-5
// accuracy of each, and the spelling rate on 8 threads with 8 handles and
// with one shared handle against 1 thread.
#include <benchmark/benchmark.h>
#include <hunspell/hunspell.hxx>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_rates.h"
#include "bench_util.h"
#include "speller_lists.h"
#include "speller_pairs.h"
#include "syschar.h"
#include "vqpm_speller.h"

namespace {

using vqbench::kAff;
using vqbench::kDic;
using vqbench::pair;
using vqbench::pairs;

constexpr int kThreads = 8;

// A speller from every word of the list; seconds and the growth of the
// peak memory of the build when asked.
// The sample knowledge base's English preset (its phase and limits).
const speller_lists::preset& english() {
  static speller_lists::preset p = [] {
    speller_lists::preset r;
    if (!speller_lists::read_preset(speller_lists::kSampleNameMatch, "Medium", &r)) {
      fprintf(stderr, "no Medium speller preset in %s\n", speller_lists::kSampleNameMatch);
      abort();
    }
    return r;
  }();
  return p;
}

vqpm_speller* build_speller(double* seconds = nullptr, double* grown_mib = nullptr) {
  speller_lists::creation c;
  c.phases = {english().phase};
  for (const std::string& w : vqbench::word_list()) {
    c.lists[0].items.push_back({w, ""});
    c.lists[2].items.push_back({w, ""});
  }
  c.params.max_suggestions = english().per_word;
  double before = vqbench::peak_rss_mib();
  auto start = std::chrono::steady_clock::now();
  vqpm_speller* s = nullptr;
  int rc = vqpm_speller_create(&s, c.get());
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  if (seconds) *seconds = took.count();
  if (grown_mib) *grown_mib = vqbench::peak_rss_mib() - before;
  if (rc != 0) fprintf(stderr, "vqpm_speller_create: %d\n", rc);
  return rc == 0 ? s : nullptr;
}

double build_seconds = 0, build_mib = 0;

vqpm_speller* shared_speller() {
  static vqpm_speller* s = [] {
    if (vqpm_speller_subsystem_init() != 0 || vqbench::word_list().empty()) return (vqpm_speller*)nullptr;
    return build_speller(&build_seconds, &build_mib);
  }();
  return s;
}

// One speller per thread, made on first use.
vqpm_speller* thread_speller(int thread) {
  static vqpm_speller* each[kThreads] = {};
  static bool made = [] {
    if (shared_speller() == nullptr) return false;
    for (int i = 0; i < kThreads; i++) each[i] = build_speller();
    return true;
  }();
  return made ? each[thread % kThreads] : nullptr;
}

// The suggestions of a speller for a UTF-8 word, in UTF-8, best first.
std::vector<std::string> spell(vqpm_speller* s, const std::string& word) {
  thread_local vqpm_speller_output out = [] {
    vqpm_speller_output o;
    vqpm_speller_output_init(&o);
    vqpm_speller_output_prepare(&o, english().total);
    return o;
  }();
  char latin[VQPM_SPELLER_TEXT_MAX + 1];
  np_uchar_decode(NP_CS_LATIN1, word.c_str(), latin, sizeof latin);
  int none = 0;
  vqpm_speller_output_prepare(&out, english().total);
  const double margin = english().phase.identity_cost < 0 ? -english().phase.identity_cost : 0.0;
  vqpm_speller_spell(s, latin, 45.0, 60.0, english().per_word, english().total, 1, margin, &out, &none);
  std::vector<std::string> got;
  for (uint32_t i = 0; i < out.count; i++) {
    char utf8[3 * VQPM_SPELLER_TEXT_MAX + 1];
    np_uchar_encode(NP_CS_LATIN1, out.results[i].text, utf8, sizeof utf8);
    got.emplace_back(utf8);
  }
  return got;
}

Hunspell& hunspell() {
  static Hunspell h(kAff, kDic);
  return h;
}

bool ready(benchmark::State& state) {
  if (shared_speller() != nullptr && !pairs().empty()) return true;
  state.SkipWithError("the word list, codespell or the speller is missing");
  return false;
}

void BM_speller_spell(benchmark::State& state) {
  if (!ready(state)) return;
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(spell(shared_speller(), pairs()[i++ % pairs().size()].wrong));
  state.SetItemsProcessed((int64_t)state.iterations());
}
BENCHMARK(BM_speller_spell)->Unit(benchmark::kMicrosecond)->Iterations(vqbench::kPairs);

void BM_hunspell_suggest(benchmark::State& state) {
  if (!ready(state)) return;
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(hunspell().suggest(pairs()[i++ % pairs().size()].wrong));
  state.SetItemsProcessed((int64_t)state.iterations());
}
BENCHMARK(BM_hunspell_suggest)->Unit(benchmark::kMicrosecond)->Iterations(vqbench::kPairs);

// Every thread spells the whole list: with its own handle, or all with the
// one shared handle (whose calls are serialised).
void spell_threads(benchmark::State& state, bool own) {
  if (!ready(state) || (own && thread_speller(0) == nullptr)) {
    if (state.thread_index() == 0 && own) state.SkipWithError("the handles could not be made");
    return;
  }
  vqpm_speller* s = own ? thread_speller(state.thread_index()) : shared_speller();
  size_t i = (size_t)state.thread_index() * 97;
  for (auto _ : state) benchmark::DoNotOptimize(spell(s, pairs()[i++ % pairs().size()].wrong));
  state.SetItemsProcessed((int64_t)state.iterations());
}
void BM_spell_own_handles(benchmark::State& state) { spell_threads(state, true); }
void BM_spell_shared_handle(benchmark::State& state) { spell_threads(state, false); }
BENCHMARK(BM_spell_own_handles)->Threads(1)->Threads(kThreads)->Iterations(500)->UseRealTime();
BENCHMARK(BM_spell_shared_handle)->Threads(kThreads)->Iterations(500)->UseRealTime();

// "hunspell -a" over the whole list: its suggestions per word (empty for
// one it accepts or knows nothing for) and its words per second.
std::vector<std::vector<std::string>> hunspell_program(double* rate) {
  std::vector<std::vector<std::string>> answers;
  *rate = 0;
  char in_name[] = "/tmp/bench_speller_XXXXXX";
  int fd = mkstemp(in_name);
  if (fd < 0) return answers;
  {
    std::ofstream in(in_name);
    for (const pair& p : pairs()) in << "^" << p.wrong << "\n";
  }
  std::string command = std::string("hunspell -a -i utf-8 -d ") +
                        std::string(kDic).substr(0, std::string(kDic).size() - 4) + " < " + in_name + " 2>/dev/null";
  auto start = std::chrono::steady_clock::now();
  FILE* out = popen(command.c_str(), "r");
  if (out != nullptr) {
    char line[4096];
    bool header = true;
    while (fgets(line, sizeof line, out)) {
      std::string l(line);
      if (header) {  // the version line
        header = false;
        continue;
      }
      if (l == "\n") continue;
      std::vector<std::string> got;
      size_t colon = l.find(": ");
      if (l[0] == '&' && colon != std::string::npos) {
        std::string rest = l.substr(colon + 2);
        size_t start_at = 0;
        while (start_at < rest.size()) {
          size_t end = rest.find_first_of(",\n", start_at);
          if (end == std::string::npos) end = rest.size();
          got.push_back(rest.substr(start_at, end - start_at));
          start_at = end + 1;
          while (start_at < rest.size() && rest[start_at] == ' ') start_at++;
        }
      }
      answers.push_back(got);
    }
    pclose(out);
  }
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  unlink(in_name);
  if (answers.size() == pairs().size() && took.count() > 0) *rate = (double)answers.size() / took.count();
  else answers.clear();
  return answers;
}

vqbench::RateReporter* reporter = nullptr;

void print_accuracy(const char* what, double ours, const char* peer, double theirs) {
  printf("%-44s engine %11.1f%%  %-28s %11.1f%%  ratio %.2fx\n", what, 100 * ours, peer, 100 * theirs,
         theirs > 0 ? ours / theirs : 0);
}

void summary() {
  if (shared_speller() == nullptr || pairs().empty()) return;
  printf("word list: %zu words of wamerican; misspellings: %zu pairs from codespell\n", vqbench::word_list().size(),
         pairs().size());
  printf("speller build: %.2f s, peak resident memory grew by %.1f MiB\n", build_seconds, build_mib);
  vqbench::accuracy mine = vqbench::measure([](const pair& p) { return spell(shared_speller(), p.wrong); });
  vqbench::accuracy theirs = vqbench::measure([](const pair& p) { return hunspell().suggest(p.wrong); });
  vqbench::Comparison c;
  c.engine = reporter->rates["BM_speller_spell/iterations:2000"];
  c.peer = reporter->rates["BM_hunspell_suggest/iterations:2000"];
  vqbench::report("speller: words spelled per second", c, "Hunspell suggest", 0);
  print_accuracy("speller: top-1 accuracy", mine.top1, "Hunspell suggest", theirs.top1);
  print_accuracy("speller: top-5 accuracy", mine.top5, "Hunspell suggest", theirs.top5);

  double program_rate = 0;
  std::vector<std::vector<std::string>> answers = hunspell_program(&program_rate);
  if (!answers.empty()) {
    size_t k = 0;
    vqbench::accuracy program = vqbench::measure([&](const pair&) { return answers[k++]; });
    vqbench::Comparison p{c.engine, program_rate};
    vqbench::report("speller: words spelled per second", p, "hunspell -a", 0);
    print_accuracy("speller: top-1 accuracy", mine.top1, "hunspell -a", program.top1);
    print_accuracy("speller: top-5 accuracy", mine.top5, "hunspell -a", program.top5);
  } else {
    printf("hunspell -a: not run (the hunspell program or its en_US dictionary is missing)\n");
  }

  double one = reporter->rates["BM_spell_own_handles/iterations:500/real_time/threads:1"];
  vqbench::Comparison own{reporter->rates["BM_spell_own_handles/iterations:500/real_time/threads:8"], one};
  vqbench::Comparison shared{reporter->rates["BM_spell_shared_handle/iterations:500/real_time/threads:8"], one};
  vqbench::report("speller: 8 threads, 8 handles", own, "1 thread", 0);
  vqbench::report("speller: 8 threads, one shared handle", shared, "1 thread", 0);
}

}  // namespace

int main(int argc, char** argv) { return vqbench::run_with_rates(argc, argv, &reporter, summary, "bench_speller"); }
