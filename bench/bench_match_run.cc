// Match codes of whole personal names under the sample knowledge base's
// Name definition (pre-processing, the Name parse definition, nicknames,
// phonetics): vq_match at 85, vq_match_multiple_sens at all ten levels, and
// vq_match_multiple_sens_parsed on the same names already split into given,
// middle and family name, which shows the parse's share of a code. The
// names are 10,000 combinations of given names (with nicknames and spelling
// variants), middle initials and family names (with spelling variants).
// Rates in names per second; the ratios ten levels : one level and parsed :
// text come from the same run. The peer is jellyfish's Metaphone and NYSIIS
// (Debian python3-jellyfish, its C functions) over the words of each name,
// which is the phonetic part of a match code alone.
#include <benchmark/benchmark.h>

#include <locale.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "bench_util.h"
#include "jellyfish.h"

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

// The words of each name, as jellyfish takes them.
size_t jellyfish_keys(const vqbench::Jellyfish& jf, bool nysiis, const std::vector<Name>& all) {
  size_t sink = 0;
  for (const Name& n : all)
    for (const std::string* w : {&n.given, &n.middle, &n.family}) {
      if (w->empty()) continue;
      if (nysiis) {
        std::wstring wide = vqbench::widen(*w);
        wchar_t* key = jf.nysiis(wide.c_str(), (int)wide.size());
        sink += key ? wcslen(key) : 0;
        free(key);
      } else {
        char* key = jf.metaphone(w->c_str());
        sink += key ? strlen(key) : 0;
        free(key);
      }
    }
  return sink;
}

// Parsed names at one level and at ten, the text path, and jellyfish per
// name, measured in turns.
void summary() {
  vq_session* h = handle();
  vq_options_set(h, vq_options_get(h) | VQ_OPT_ALLOW_PARSED_INPUT);
  const auto& all = names();
  std::vector<std::vector<char>> bufs(10, std::vector<char>(4 * 1024 + 8));
  char* outs[10];
  for (int k = 0; k < 10; k++) outs[k] = bufs[k].data();
  size_t sink = 0;
  auto parsed = [&](uint32_t levels) {
    vq_match_token_record records[3];
    for (const Name& n : all) {
      const std::string* parts[3] = {&n.given, &n.middle, &n.family};
      for (uint32_t k = 0; k < 3; k++) {
        records[k].key = k;
        snprintf(records[k].text, sizeof records[k].text, "%s", parts[k]->c_str());
      }
      sink += vq_match_multiple_sens_parsed(h, "Name", kLevels, levels, records, 3, outs) >= 0;
    }
  };
  auto one = [&] { parsed(1); };
  auto ten = [&] { parsed(10); };
  auto text = [&] {
    for (const Name& n : all) sink += vq_match(h, "Name", 85, n.text.c_str(), outs[0]) >= 0;
  };
  vqbench::report("match code, parsed names, ten levels", vqbench::compare_rates(ten, one, all.size(), 3),
                  "the same at one level", 0);
  vqbench::report("match code, names as text, one level", vqbench::compare_rates(text, one, all.size(), 3),
                  "parsed names, one level", 0);
  vqbench::Jellyfish jf;
  if (!jf.ready()) {
    printf("bench_match_run: jellyfish's C functions (Debian python3-jellyfish) not found\n");
    return;
  }
  for (bool nysiis : {false, true}) {
    auto peer = [&] { sink += jellyfish_keys(jf, nysiis, all); };
    vqbench::report("match code, parsed names, one level", vqbench::compare_rates(one, peer, all.size(), 3),
                    nysiis ? "jellyfish nysiis per name (C)" : "jellyfish metaphone per name (C)", 0);
  }
  if (sink == 1) printf(" ");
}

}  // namespace

int main(int argc, char** argv) {
  setlocale(LC_CTYPE, "C.UTF-8");
  return vqbench::run_with_summary(argc, argv, summary, "bench_match_run");
}
