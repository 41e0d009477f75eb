// Match codes from prepared token records of the definition NAME of
// testdata/matchrun (real normalization, noise, nickname, transformation
// and phonetics libraries): single codes at one sensitivity and at all
// ten, and multicodes of NAME_MC with a canned speller that gives 3 and 4
// candidates to its two tokens; then multicodes of NAME_MC with the real
// speller over its known family names against the same definition without
// a speller (values per second). Baseline in the same run: a bare loop
// that upper-cases the same values and copies them, padded, into their
// positions, the floor of code building. Rates in codes per second.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "../engine/match/matchrun_kb.h"
#include "bench_util.h"
#include "vqi_case.h"
#include "vqi_util.h"

namespace {

const char* const kValues[][3] = {{"Mr. John", "Q", "Smith"},     {"Bob", "", "McDonald"},
                                  {"Philby", "A", "Phelps"},      {"Alexander", "", "Knack"},
                                  {"Dr Mary Ann", "Lee", "Brown"}, {"Liz", "", "Mc Kay"}};
constexpr int kSets = sizeof kValues / sizeof kValues[0];

vq_session* handle() {
  static vq_session* h = nullptr;
  if (!h) {
    std::string home = (vqbench::temp_dir("vqbench-matchcode-home") / "libtamsl98.so").string();
    vq_close(vqbench::open_handle("vqbench-matchcode-home"));
    h = vqmatchrun::open("vqbench-matchcode-kb", home);
  }
  return h;
}

std::vector<vq_match_token_record> records(int set) {
  std::vector<vq_match_token_record> out(VQ_MATCH_MAX_TOKENS);
  for (auto& r : out) {
    r.key = VQ_MATCH_NO_KEY;
    r.text[0] = 0;
  }
  for (uint32_t t = 0; t < 3; t++) {
    out[t].key = t;
    snprintf(out[t].text, sizeof out[t].text, "%s", kValues[set][t]);
  }
  return out;
}

vq_defn* name_defn() {
  static vq_defn* d = nullptr;
  if (!d) d = vqmatchrun::definition(handle(), "NAME");
  return d;
}

void codes(benchmark::State& state, const std::vector<uint32_t>& sens) {
  vq_session* h = handle();
  vq_defn* d = name_defn();
  std::vector<std::vector<char>> buffers(sens.size(), std::vector<char>(64));
  std::vector<char*> outs;
  for (auto& b : buffers) outs.push_back(b.data());
  std::vector<std::vector<vq_match_token_record>> sets;
  for (int i = 0; i < kSets; i++) sets.push_back(records(i));
  int64_t n = 0;
  for (auto _ : state) {
    for (int i = 0; i < kSets; i++) {
      std::vector<vq_match_token_record> v = sets[i];
      if (vqi_match_codes_generate(h, d, sens.data(), (uint32_t)sens.size(), v.data(), 0,
                                   outs.data(), nullptr) != 0)
        abort();
      benchmark::DoNotOptimize(outs[0][0]);
      n += (int64_t)sens.size();
    }
  }
  state.SetItemsProcessed(n);
}

void BM_CodesOneSensitivity(benchmark::State& state) { codes(state, {85}); }
void BM_CodesTenSensitivities(benchmark::State& state) {
  codes(state, {95, 90, 85, 80, 75, 70, 65, 60, 55, 50});
}

// The floor: the same values upper-cased and copied, padded, into their
// positions at 85.
void BM_BaselineUpperAndPlace(benchmark::State& state) {
  vq_session* h = handle();
  vq_defn* d = name_defn();
  std::vector<std::vector<vq_match_token_record>> sets;
  for (int i = 0; i < kSets; i++) sets.push_back(records(i));
  int64_t n = 0;
  for (auto _ : state) {
    for (int i = 0; i < kSets; i++) {
      uint32_t code[VQ_MATCH_CODE_POINTS];
      for (uint32_t& c : code) c = ' ';
      for (uint32_t t = 0; t < 3; t++) {
        char value[VQ_MATCH_TEXT_BUFFER];
        memcpy(value, sets[i][t].text, sizeof value);
        vqi_upper(h, value, sizeof value);
        uint16_t start = 0, end = 0;
        vqi_match_token_sens_positions_get(d, 85, t, &start, &end);
        if (start == VQ_MATCH_NO_POSITION) continue;
        const char* cursor = value;
        uint32_t p = start, cp = 0;
        while (p <= end && (vqi_utf8_get_codepoint(&cursor, &cp), cp != 0)) code[p++] = cp;
        for (; p <= end; p++) code[p] = ' ';
      }
      code[15] = 0;
      char out[VQ_MATCH_TEXT_BUFFER];
      vqi_utf8_from_codepoints(code, out, sizeof out);
      benchmark::DoNotOptimize(out[0]);
      n++;
    }
  }
  state.SetItemsProcessed(n);
}

// A speller that gives each word n candidates, n set per word length.
int canned_spell(vqpm_speller*, const char* word, double, double, uint32_t, uint32_t max,
                 uint32_t, double, vqpm_speller_output* out, int* flag) {
  out->count = 0;
  uint32_t n = strlen(word) % 2 ? 3 : 4;
  for (uint32_t k = 0; k < n && k < max && k < out->capacity; k++) {
    vqpm_speller_result* r = &out->results[out->count++];
    snprintf(r->text, sizeof r->text, "%s%c", word, 'A' + k);
    r->score = 100.0 - 5.0 * k;
  }
  *flag = 0;
  return 0;
}
int canned_create(vqpm_speller** out, const vqpm_speller_params*) {
  static int token;
  *out = (vqpm_speller*)&token;
  return 0;
}
int canned_destroy(vqpm_speller*) { return 0; }

// Multicodes of NAME_MC definition d at 85 over given and family names,
// counted per code made or per value.
void multicodes_at_85(benchmark::State& state, vq_session* h, vq_defn* d,
                      std::vector<std::pair<const char*, const char*>> values, bool per_code) {
  vq_match_context* ctx = (vq_match_context*)h->match_context;
  vq_match_multicode_output out = nullptr;
  if (vq_match_multicode_output_create(h, "NAME_MC", &out) != 0) abort();
  int64_t n = 0, codes = 0, runs = 0;
  uint32_t sens = 85;
  for (auto _ : state) {
    for (const auto& v : values) {
      std::vector<vq_match_token_record> recs(VQ_MATCH_MAX_TOKENS);
      for (uint32_t t = 0; t < VQ_MATCH_MAX_TOKENS; t++) {
        recs[t].key = t < 2 ? t : VQ_MATCH_NO_KEY;
        snprintf(recs[t].text, sizeof recs[t].text, "%s", t == 0 ? v.first : t == 1 ? v.second : "");
      }
      uint32_t count = 0;
      if (vqi_match_speller_output_prepare(h, ctx, d) != 0) abort();
      if (vqi_match_multicodes_generate(h, d, ctx, &sens, 1, recs.data(), 0, &out, &count,
                                        nullptr) != 0)
        abort();
      n += per_code ? count : 1;
      codes += count;
      runs++;
    }
  }
  state.SetItemsProcessed(n);
  state.counters["codes_per_value"] = runs ? (double)codes / (double)runs : 0;
  vq_match_multicode_output_destroy(h, out);
}

void BM_MulticodesThreeByFour(benchmark::State& state) {
  vq_session* h = handle();
  static const vq_match_speller_api api = {canned_create,
                                           canned_destroy,
                                           vqpm_speller_output_init,
                                           vqpm_speller_output_prepare,
                                           vqpm_speller_output_free,
                                           canned_spell,
                                           vqpm_dblcmp_todp};
  vqi_match_speller_api_set(&api);
  static vq_defn* d = nullptr;
  if (!d) {
    d = vqmatchrun::definition(h, "NAME_MC", false);
    vq_match_token_part* given = vqi_match_token_part_of(&d->tokens.items[0]);
    if (vqi_match_speller_settings_create(h, &given->speller_settings) != 0) abort();
    for (uint32_t t = 0; t < 2; t++) {
      vq_match_speller_settings* s = vqi_match_token_part_of(&d->tokens.items[t])->speller_settings;
      s->presets[s->selected_level].max_suggestions_total = t == 0 ? 3 : 4;
    }
    vqi_match_defn_part_of(d)->final_score_threshold = 0;
    if (vqi_match_defn_configure(h, d) != 0) abort();
  }
  multicodes_at_85(state, h, d, {{"JOHN", "SMITH"}, {"SMITH", "JON"}, {"MARY", "BROWN"}}, true);
  vqi_match_speller_api_set(nullptr);
}

// Multicodes of NAME_MC with the real speller over its family names, and
// of the same definition without a speller.
void multicodes_of(benchmark::State& state, bool with_speller) {
  vq_session* h = handle();
  // Read once per variant: a definition stays valid until the next is read.
  static vq_defn* made[2] = {};
  vq_defn*& d = made[with_speller];
  if (!d) {
    d = vqmatchrun::definition(h, "NAME_MC", false);
    for (uint32_t t = 0; !with_speller && t < d->tokens.count; t++) {
      vq_match_token_part* part = vqi_match_token_part_of(&d->tokens.items[t]);
      vqi_match_speller_settings_free(h, part->speller_settings, 0);
      part->speller_settings = nullptr;
    }
    vqi_match_defn_part_of(d)->final_score_threshold = 0;
    if (vqi_match_defn_configure(h, d) != 0) abort();
  }
  multicodes_at_85(state, h, d, {{"JOHN", "SMIHT"}, {"MARY", "BROWNE"}, {"ANNA", "JOHNSON"}}, false);
}
void BM_MulticodesRealSpeller(benchmark::State& state) { multicodes_of(state, true); }
void BM_MulticodesNoSpeller(benchmark::State& state) { multicodes_of(state, false); }

BENCHMARK(BM_BaselineUpperAndPlace);
BENCHMARK(BM_CodesOneSensitivity);
BENCHMARK(BM_CodesTenSensitivities);
BENCHMARK(BM_MulticodesThreeByFour);
BENCHMARK(BM_MulticodesRealSpeller);
BENCHMARK(BM_MulticodesNoSpeller);

}  // namespace

BENCHMARK_MAIN();
