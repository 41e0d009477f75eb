// Chopping 1,000-byte and 50-byte values with choppers of 0, 5 and 50
// rules (regular-expression rules with split marks, some guarded by
// prerequisites over flags), through the chop engine with the handle's work
// area, as every run-time caller reaches it. Values per second are printed
// as the "items_per_second" counter.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "bench_util.h"
#include "vqi_chop.h"

namespace {

const char* const kPatterns[] = {
    "[0-9]+",           "(?i)apt",         "(?i)suite",        "(?<=[0-9])(?=[a-z])",
    "(?i)p\\.?o\\.?",   "#[0-9]+",         "(?i)mc(?=[a-z])",  "(?i)st\\.",
    "(?i)ave?\\b",      "(?i)n(orth)?e",   "[A-Z]{2}(?=[0-9])", "(?i)c/o",
};

// A chopper record of the whitespace-only kind with `rules` rules.
vq_chopper* make_chopper(vq_session* h, int rules) {
  vq_chopper* c = nullptr;
  if (vqi_chopper_builtin_create(-2, &c) != 0) abort();
  c->rules.rules_enabled = rules > 0;
  for (int i = 0; i < rules; i++) {
    const char* pattern = kPatterns[i % (sizeof kPatterns / sizeof kPatterns[0])];
    const char* prereq = i % 3 == 1 ? "!SEEN" : i % 3 == 2 ? "SEEN | NUM" : "";
    const char* flags = i % 2 ? "SEEN" : "NUM";
    uint32_t id = 0;
    if (vqi_chopper_rule_create(h, c, VQ_CHOPPER_METHOD_REGEX, pattern, nullptr, nullptr, 0,
                                prereq, flags, 1 + (uint32_t)(i % 3), "", &id) != 0)
      abort();
  }
  return c;
}

std::string value_of(size_t bytes) {
  static const char kText[] =
      "Dr. Mary-Ann McNeil 221Baker St. Apt12 P.O. Box 1234 Springfield IL62704 c/o "
      "Smith & Sons #12 North East Avenue Suite 300 ";
  std::string v;
  while (v.size() < bytes) v += kText;
  v.resize(bytes);
  return v;
}

void BM_Chop(benchmark::State& state) {
  vq_session* h = vqbench::open_handle("vqbench-chop");
  vq_chopper* c = make_chopper(h, (int)state.range(1));
  std::string value = value_of((size_t)state.range(0));
  size_t words = 0;
  for (auto _ : state) {
    vq_chop_result r;
    if (vqi_chopper_chop_record(h, nullptr, c, value.c_str(), &r, nullptr) != 0) abort();
    words += (size_t)vqi_chop_pieces_count(&r.words);
    vqi_chop_result_free(&r);
  }
  benchmark::DoNotOptimize(words);
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * state.range(0));
  vqi_chopper_rules_free_h(h, &c->rules);
  vqi_chopper_builtin_free(c);
  vq_close(h);
}

}  // namespace

BENCHMARK(BM_Chop)
    ->ArgNames({"bytes", "rules"})
    ->Args({1000, 0})
    ->Args({1000, 5})
    ->Args({1000, 50})
    ->Args({50, 0})
    ->Args({50, 5})
    ->Args({50, 50});

BENCHMARK_MAIN();
