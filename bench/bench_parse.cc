// Parsing personal names and street addresses with the sample knowledge
// base's "Name" and "Address" parse definitions (vocabularies of about
// 2,000 and 800 words, the sample grammars, the clean-up pre-processing
// library). Each run parses a fixed mix of values of two to six words
// through the public vq_parse call with the handle's input-length override
// set to Short (the chart parser), Long (the LR parser) or Automatic (the
// chart parser below four words, LR from four), and reports values per
// second. The knowledge base is the one the build makes in
// <build>/samples/kb; VQ_BENCH_KB names another root.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench_util.h"

namespace {

const char* const kNames[] = {
    "John Smith",           "Mr. John Q. Public, Jr.",   "Dr Mary Ellen Jones",
    "Ludwig van Beethoven", "Prof. Ana Lucia Garcia PhD", "Robert James Wilson III",
    "Susan B Anthony",      "Mrs Patricia Ann O Brien",  "William Henry Harrison Sr",
    "Emily Rose",           "Ms. Karen Lee Thompson",    "James Earl Carter Jr",
};
const char* const kAddresses[] = {
    "123 Main St",         "4500 N Washington Ave Apt 12", "77 Sunset Boulevard",
    "1600 Pennsylvania Ave NW", "9 W 42nd St Ste 100",     "350 Fifth Avenue",
    "12 Oak Lane",         "800 S Maple Dr Unit 3",        "1 Park Pl",
    "2200 E Lake Shore Dr", "45 Elm St Apt 2B",            "15 River Rd",
};

vq_session* open_kb() { return vqbench::sample_kb_handle("vq_bench_parse"); }

// Parses every value of the list once per iteration with the input-length
// override mode (0 Short, 1 Long, 2 Automatic).
template <size_t N>
void run(benchmark::State& state, const char* defn, const char* const (&values)[N]) {
  vq_session* h = open_kb();
  if (vq_parse_opt_params_input_length_override_set(h, (uint32_t)state.range(0)) != 0) abort();
  vq_parse_result_token tokens[VQ_PARSE_RESULT_TOKENS];
  uint32_t count = 0;
  int64_t parsed = 0, solved = 0;
  for (auto _ : state) {
    for (const char* v : values) {
      int rc = vq_parse(h, defn, v, tokens, &count);
      if (rc < 0) state.SkipWithError("parse failed");
      if (rc == 0) solved++;
      parsed++;
    }
    benchmark::DoNotOptimize(tokens);
  }
  vq_parse_opt_params_input_length_override_remove(h);
  state.SetItemsProcessed(parsed);
  state.counters["solved"] = parsed ? (double)solved / (double)parsed : 0;
  state.SetLabel(state.range(0) == 0 ? "chart" : state.range(0) == 1 ? "LR" : "Automatic");
}

void BM_ParseNames(benchmark::State& state) { run(state, "Name", kNames); }
void BM_ParseAddresses(benchmark::State& state) { run(state, "Address", kAddresses); }

BENCHMARK(BM_ParseNames)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_ParseAddresses)->Arg(0)->Arg(1)->Arg(2);

}  // namespace

BENCHMARK_MAIN();
