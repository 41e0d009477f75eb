// The raw suggestion search of the speller, before any ranking by word
// frequency, against Hunspell's suggest in the same process on the same
// misspellings. The SPELLER is built from all of the American English word
// list (Debian wamerican) with the build's empty mapping ("a a") and one
// phase with the engine's default costs and switches (threshold 0.4, max
// states 5000); Hunspell uses the Debian hunspell-en-us dictionary. The
// misspellings come from codespell's dictionary.txt: lines with one
// correction, the correction in the word list and the misspelling not,
// Latin-1 letters only, shuffled with a fixed seed; the first 2,000 pairs.
// Prints suggestions per second and the top-1 and top-5 accuracy of both.
#include <benchmark/benchmark.h>
#include <hunspell/hunspell.hxx>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench_rates.h"
#include "bench_util.h"
#include "speller_pairs.h"
#include "fs_frame.h"
#include "p_error.h"
#include "p_file.h"
#include "speller.h"
#include "speller_kit.h"
#include "tool_args.h"
#include "vqpm_speller.h"

namespace {

using vqbench::kAff;
using vqbench::kDic;
using vqbench::kPairs;
using vqbench::pair;
using vqbench::pairs;

using speller_kit::put;

SPELLER* the_speller = nullptr;

int build(void*) {
  if (speller_kit::make_speller_core("a a\n", vqbench::word_list()) != 0) return 1;
  put("core.init", "zip\tcorr.fso\nmap\tmap.zip\n");
  put("pass_0",
      "1\t0\tmandatory\n0.2\t0\tinsert_cost\n0.15\t0\tdelete_cost\n-0.05\t0\tidentity_cost\n"
      "0.05\t0\tidentity_spell_cost\n0.1\t0\tidentity_phon_cost\n0.3\t0\twhitespace_cost\n"
      "0.2\t0\twhitespace_compound_cost\n0.1\t0\ttranspose_cost\n0.2\t0\treplace_cost\n"
      "0\t0\tfirst_letter_to_upper_weight\n0\t0\tupper_to_lower_cost\n1\t0\tdo_insertion\n1\t0\tdo_deletion\n"
      "1\t0\tdo_identity\n0\t0\tdo_whitespaceinsertion\n1\t0\tdo_whitespaceinsertion_compound\n"
      "1\t0\tdo_transposition\n1\t0\tdo_replacement\n0\t0\tdo_phonetics\n0.4\t0\tthreshold\n"
      "5000\t0\tmaxstates\n");
  put("speller.ini", "core_init\tcore.init\npasse\t0\tpass_0\n");
  vstream* ini = p_fopen("speller.ini", "r");
  the_speller = init_speller_from_ini(ini);
  p_fclose(ini);
  return 0;
}

SPELLER* speller() {
  static bool made = [] {
    if (vqpm_speller_subsystem_init() != 0) return false;
    return p_protected_call(build, nullptr) == 0 && the_speller != nullptr;
  }();
  return made ? the_speller : nullptr;
}

Hunspell& hunspell() {
  static Hunspell h(kAff, kDic);
  return h;
}

// The suggestions of the speller, in order.
std::vector<std::string> ours(const std::string& w) {
  static dstr* out = init_dstr(1000);
  static std::vector<uint32_t> offsets(100002);
  uint32_t n = suggest_word_sp(out, offsets.data(), '\n', w.c_str(), speller());
  std::vector<std::string> got;
  for (uint32_t i = 0; i < n; i++)
    got.emplace_back(out->text + offsets[i], offsets[i + 1] - offsets[i] - (i + 1 < n ? 1 : 0));
  return got;
}

void BM_speller_suggest(benchmark::State& state) {
  if (speller() == nullptr || pairs().empty()) {
    state.SkipWithError("the word list, codespell or the speller is missing");
    return;
  }
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(ours(pairs()[i++ % pairs().size()].wrong));
  state.SetItemsProcessed((int64_t)state.iterations());
}
BENCHMARK(BM_speller_suggest)->Unit(benchmark::kMicrosecond)->Iterations(kPairs);

void BM_hunspell_suggest(benchmark::State& state) {
  if (pairs().empty()) {
    state.SkipWithError("codespell or the word list is missing");
    return;
  }
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(hunspell().suggest(pairs()[i++ % pairs().size()].wrong));
  state.SetItemsProcessed((int64_t)state.iterations());
}
BENCHMARK(BM_hunspell_suggest)->Unit(benchmark::kMicrosecond)->Iterations(kPairs);

vqbench::RateReporter* reporter = nullptr;

void summary() {
  if (speller() == nullptr || pairs().empty()) return;
  vqbench::accuracy mine = vqbench::measure([](const pair& p) { return ours(p.wrong); });
  vqbench::accuracy theirs = vqbench::measure([](const pair& p) { return hunspell().suggest(p.wrong); });
  vqbench::Comparison c;
  c.engine = reporter->rates["BM_speller_suggest/iterations:2000"];
  c.peer = reporter->rates["BM_hunspell_suggest/iterations:2000"];
  printf("misspellings: %zu pairs from codespell\n", pairs().size());
  vqbench::report("speller search: suggestions per second", c, "Hunspell suggest", 0);
  printf("%-44s engine %11.1f%%  %-28s %11.1f%%  ratio %.2fx\n", "speller search: top-1 accuracy",
         100 * mine.top1, "Hunspell suggest", 100 * theirs.top1, theirs.top1 > 0 ? mine.top1 / theirs.top1 : 0);
  printf("%-44s engine %11.1f%%  %-28s %11.1f%%  ratio %.2fx\n", "speller search: top-5 accuracy",
         100 * mine.top5, "Hunspell suggest", 100 * theirs.top5, theirs.top5 > 0 ? mine.top5 / theirs.top5 : 0);
}

}  // namespace

int main(int argc, char** argv) { return vqbench::run_with_rates(argc, argv, &reporter, summary, "bench_speller_search"); }
