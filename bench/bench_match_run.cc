// Match codes of whole personal names under the sample knowledge base's
// Name definition (pre-processing, the Name parse definition, nicknames,
// phonetics): vq_match at 85, vq_match_multiple_sens at all ten levels, and
// vq_match_multiple_sens_parsed on the same names already split into given,
// middle and family name, which shows the parse's share of a code. The
// names are 10,000 combinations of given names (with nicknames and spelling
// variants), middle initials and family names (with spelling variants).
// Rates in names per second; the ratios ten levels : one level and parsed :
// text come from the same run.
#include <benchmark/benchmark.h>

#include <string.h>

#include <string>
#include <vector>

#include "bench_util.h"

namespace {

const char* const kGiven[] = {"Robert", "Bob", "Rob", "Katherine", "Kathryn", "Kate", "William",
                              "Bill", "Jonathan", "Jon", "Elizabeth", "Liz", "Margaret",
                              "Peggy", "Michael", "Mike", "Stephen", "Steven", "Ann", "Anne"};
const char* const kMiddle[] = {"", "J.", "Q", "A.", "M"};
const char* const kFamily[] = {"Smith", "Smyth", "Johnson", "Jonson", "O'Neil", "O'Neill",
                               "McDonald", "MacDonald", "Brown", "Browne", "Thompson",
                               "Thomson", "Phelps", "Philips", "Phillips", "Clark", "Clarke",
                               "Schmidt", "Meyer", "Meier"};
constexpr size_t kNames = 10000;

struct Name {
  std::string text;
  std::string given, middle, family;
};

const std::vector<Name>& names() {
  static std::vector<Name> all;
  if (all.empty()) {
    for (size_t i = 0; all.size() < kNames; i++) {
      Name n;
      n.given = kGiven[i % 20];
      n.middle = kMiddle[(i / 20) % 5];
      n.family = kFamily[(i / 100 + i) % 20];
      n.text = n.given + (n.middle.empty() ? "" : " " + n.middle) + " " + n.family;
      all.push_back(n);
    }
  }
  return all;
}

vq_session* handle() { return vqbench::sample_kb_handle("vqbench-matchrun"); }

const uint32_t kLevels[10] = {95, 90, 85, 80, 75, 70, 65, 60, 55, 50};

void BM_MatchOneLevel(benchmark::State& state) {
  vq_session* h = handle();
  const auto& all = names();
  char code[4 * 1024 + 8];
  size_t i = 0;
  for (auto _ : state) {
    if (vq_match(h, "Name", 85, all[i].text.c_str(), code) < 0) state.SkipWithError("vq_match");
    benchmark::DoNotOptimize(code);
    i = (i + 1) % all.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MatchOneLevel);

void BM_MatchTenLevels(benchmark::State& state) {
  vq_session* h = handle();
  const auto& all = names();
  std::vector<std::vector<char>> bufs(10, std::vector<char>(4 * 1024 + 8));
  char* outs[10];
  for (int k = 0; k < 10; k++) outs[k] = bufs[k].data();
  size_t i = 0;
  for (auto _ : state) {
    if (vq_match_multiple_sens(h, "Name", kLevels, 10, all[i].text.c_str(), outs) < 0)
      state.SkipWithError("vq_match_multiple_sens");
    benchmark::DoNotOptimize(outs);
    i = (i + 1) % all.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MatchTenLevels);

// Records keyed by the Name data type's tokens: given 0, middle 1, family 2.
void BM_MatchParsed(benchmark::State& state) {
  vq_session* h = handle();
  vq_options_set(h, vq_options_get(h) | VQ_OPT_ALLOW_PARSED_INPUT);
  const auto& all = names();
  const uint32_t levels = (uint32_t)state.range(0);
  std::vector<std::vector<char>> bufs(10, std::vector<char>(4 * 1024 + 8));
  char* outs[10];
  for (int k = 0; k < 10; k++) outs[k] = bufs[k].data();
  std::vector<vq_match_token_record> records(3);
  size_t i = 0;
  for (auto _ : state) {
    const Name& n = all[i];
    const std::string* parts[3] = {&n.given, &n.middle, &n.family};
    for (uint32_t k = 0; k < 3; k++) {
      records[k].key = k;
      snprintf(records[k].text, sizeof records[k].text, "%s", parts[k]->c_str());
    }
    if (vq_match_multiple_sens_parsed(h, "Name", kLevels, levels, records.data(), 3, outs) < 0)
      state.SkipWithError("vq_match_multiple_sens_parsed");
    benchmark::DoNotOptimize(outs);
    i = (i + 1) % all.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MatchParsed)->Arg(1)->Arg(10);

}  // namespace

BENCHMARK_MAIN();
