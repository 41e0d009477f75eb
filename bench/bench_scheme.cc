// Schemes of 10,000 entries applied to values of 10 and 30 words: a phrase
// scheme (the whole value looked up) and an element scheme (runs of words
// looked up, the longest first), both case-insensitive, through the
// application of the scheme kind (vqi_scheme_apply). Rates are values per
// second.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "bench_util.h"
#include "vqi_scheme.h"

namespace {

constexpr int kEntries = 10000;

// A word of the scheme's vocabulary.
std::string word(int i) {
  std::string w = "w";
  w += std::to_string(i * 7919 % 100000);
  return w;
}

// Appends piece to s after a space unless s is empty.
void join(std::string& s, const std::string& piece) {
  if (!s.empty()) s += ' ';
  s += piece;
}

// A prepared scheme of kEntries entries in a stub of its own (no knowledge
// base needed): one-word data for the element scheme, whole values of
// `words` words for the phrase scheme.
vq_library_stub* build(vq_session* h, uint32_t options, int words) {
  vq_library_stub* stub = static_cast<vq_library_stub*>(calloc(1, sizeof(vq_library_stub)));
  if (!stub || vqi_scheme_data_init(h, stub) != 0) abort();
  vq_scheme* s = vqi_scheme_data(stub);
  for (int i = 0; i < kEntries; i++) {
    std::string data;
    if (options & VQ_SCHEME_OPT_ELEMENT)
      data = word(i);
    else
      for (int k = 0; k < words; k++) join(data, word(i + k));
    std::string standard = "S";
    standard += std::to_string(i);
    if (vqi_scheme_entry_append(s, data.c_str(), standard.c_str()) != 0) abort();
  }
  s->options = options;
  if (vqi_scheme_prepare(h, stub, options) != 0) abort();
  return stub;
}

// Values of `words` words: every other one known to the scheme.
std::vector<std::string> values(int words, int count) {
  std::vector<std::string> v;
  for (int n = 0; n < count; n++) {
    std::string s;
    for (int k = 0; k < words; k++) {
      int i = (n * 31 + k) % kEntries;
      std::string unknown = "x";
      unknown += std::to_string(i);
      join(s, (n + k) % 2 ? word(i) : unknown);
    }
    v.push_back(s);
  }
  return v;
}

vq_session* handle() {
  static vq_session* h = [] {
    vq_session* s = vqbench::open_handle("vq_bench_scheme");
    vq_session_encoding_set(s, 13);
    return s;
  }();
  return h;
}

void run(benchmark::State& state, int32_t options) {
  int words = (int)state.range(0);
  vq_session* h = handle();
  vq_library_stub* stub = build(h, (uint32_t)options, words);
  uint32_t eff = (uint32_t)options;
  std::vector<std::string> in = values(words, 1000);
  // Phrase values: every other one is an entry's data.
  if (!(options & VQ_SCHEME_OPT_ELEMENT))
    for (size_t n = 0; n < in.size(); n += 2) {
      std::string s;
      for (int k = 0; k < words; k++) join(s, word((int)n + k));
      in[n] = s;
    }
  char out[VQ_SCHEME_TEXT_BUFFER];
  char* outs[1] = {out};
  size_t i = 0;
  uint64_t found_total = 0;
  for (auto _ : state) {
    uint32_t count = 0, found = 0;
    vqi_scheme_apply(h, stub, in[i].c_str(), 1, 1024, 0, eff, 0, outs, &count, &found);
    found_total += found;
    benchmark::DoNotOptimize(out);
    if (++i == in.size()) i = 0;
  }
  state.counters["values/s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
  state.counters["found/value"] = (double)found_total / (double)(state.iterations() ? state.iterations() : 1);
  vqi_scheme_unloader(h, stub, nullptr);
  free(stub);
}

void BM_PhraseScheme(benchmark::State& state) { run(state, VQ_SCHEME_OPT_NOCASE); }
void BM_ElementScheme(benchmark::State& state) {
  run(state, VQ_SCHEME_OPT_ELEMENT | VQ_SCHEME_OPT_NOCASE);
}

BENCHMARK(BM_PhraseScheme)->Arg(10)->Arg(30);
BENCHMARK(BM_ElementScheme)->Arg(10)->Arg(30);

}  // namespace

BENCHMARK_MAIN();
