// Editing match definitions through the public calls on an edit handle:
// building a copy of the sample "Name" (its data type, tokens, sensitivity
// stops, rules with positions and conditions) per iteration, and single
// token and rule getters and setters. Baseline in the same run: a framed
// export with a trivial back end (the session encoding getter, as
// bench_frame.cc measures it), so that the ratio shows what a back end
// adds to the frame.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench_util.h"

namespace {

constexpr int32_t kENUSA = 29840;

struct Sample {
  vq_session* h = nullptr;
  uint32_t name = 0;  // the sample "Name"
  uint32_t dtype = 0;
  std::vector<std::string> tokens;
};

// An edit handle on a private copy of the sample knowledge base.
Sample& sample() {
  static Sample s;
  if (s.h) return s;
  auto dir = vqbench::temp_dir("vqbench-match-edit");
  std::filesystem::remove_all(dir / "kb");
  std::filesystem::copy(vqbench::sample_kb_root(), dir / "kb",
                        std::filesystem::copy_options::recursive);
  std::filesystem::create_directories(dir / "bin");
  std::ofstream((dir / "bin" / "libtamsl98.so").string()).put('\n');
  setenv("VQEXEC_HOME", dir.c_str(), 1);
  int rc = vq_init_edit_mode(&s.h, (dir / "kb").c_str());
  if (rc == 0 && (rc = vq_mrl_locale_load(s.h, kENUSA, 0xFFFFFFFFu)) > 0) rc = 0;
  if (rc == 0) rc = vq_match_defn_index_get_by_name(s.h, "Name", &s.name);
  if (rc == 0) rc = vq_match_defn_datatype_index_get(s.h, s.name, &s.dtype);
  if (rc != 0) {
    fprintf(stderr, "the sample knowledge base does not open for editing: %d\n", rc);
    abort();
  }
  uint32_t count = 0;
  if (vq_match_defn_token_count_get(s.h, s.name, &count) != 0) abort();
  for (uint32_t t = 0; t < count; t++) {
    char buffer[VQ_SHORT_TEXT_SIZE];
    if (vq_match_defn_token_name_get(s.h, s.name, t, buffer) != 0) abort();
    s.tokens.push_back(buffer);
  }
  return s;
}

void check(int rc) {
  if (rc < 0) {
    fprintf(stderr, "an editing call failed: %d\n", rc);
    abort();
  }
}

void BM_FramedTrivialExport(benchmark::State& state) {
  vq_session* h = sample().h;
  uint32_t enc = 0;
  for (auto _ : state) benchmark::DoNotOptimize(vq_session_encoding_get(h, &enc));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FramedTrivialExport);

void BM_BuildNameDefinition(benchmark::State& state) {
  Sample& s = sample();
  vq_session* h = s.h;
  static int serial = 0;
  for (auto _ : state) {
    std::string name = "Bench " + std::to_string(serial++);
    uint32_t d = 0;
    check(vq_match_defn_add(h, name.c_str(), &d));
    check(vq_match_defn_datatype_index_set(h, d, s.dtype));
    for (size_t t = 0; t < s.tokens.size(); t++) {
      uint32_t at = 0;
      check(vq_match_defn_token_add(h, d, s.tokens[t].c_str(), &at));
      for (uint32_t i = 0; i < 10; i++)
        check(vq_match_defn_token_sensitivity_info_set(h, d, at, i, 1 + 4 * at, 4 + 4 * at));
    }
    for (int r = 0; r < 2; r++) {
      uint32_t rule = 0, cond = 0;
      check(vq_match_defn_token_combination_rule_add(h, d, &rule));
      for (size_t t = 0; t < s.tokens.size(); t++)
        check(vq_match_defn_token_combination_rule_position_set(
            h, d, rule, s.tokens[t].c_str(), s.tokens[s.tokens.size() - 1 - t].c_str()));
      check(vq_match_defn_token_combination_rule_condition_add(h, d, rule, s.tokens[0].c_str(),
                                                               "INIT", 50, 0, &cond));
      check(vq_match_defn_token_combination_rule_weight_set(h, d, rule, 80.0));
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BuildNameDefinition)->Iterations(300);

void BM_TokenGetter(benchmark::State& state) {
  Sample& s = sample();
  uint32_t sense = 0, start = 0, stop = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(
        vq_match_defn_token_sensitivity_info_get(s.h, s.name, 0, 3, &sense, &start, &stop));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TokenGetter);

void BM_TokenSetter(benchmark::State& state) {
  Sample& s = sample();
  uint32_t flag = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(vq_match_defn_sort_words_flag_set(s.h, s.name, 0, flag ^= 1));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TokenSetter);

void BM_RuleGetter(benchmark::State& state) {
  Sample& s = sample();
  double wt = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(vq_match_defn_token_combination_rule_weight_get(s.h, s.name, 0, &wt));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RuleGetter);

void BM_RuleSetter(benchmark::State& state) {
  Sample& s = sample();
  uint32_t lo = 50;
  for (auto _ : state)
    benchmark::DoNotOptimize(
        vq_match_defn_token_combination_rule_sensitivities_set(s.h, s.name, 0, lo, 100));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RuleSetter);

}  // namespace

BENCHMARK_MAIN();
