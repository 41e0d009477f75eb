// The speller through the engine's own spelling path on the sample
// knowledge base: a copy of the built sample knowledge base whose family-
// name scheme (the known words of the Name match definition's speller)
// holds the American English word list (Debian wamerican) instead, so that
// the speller is built by the match definition's configuration from its
// own speller settings (vqi_match_speller_build: the word lists read from
// the scheme, the selected preset's phases, costs and limits) and spells
// through vqi_match_speller_spell (the locale's character set, the preset's
// scores and limits). It spells the 2,000 codespell misspellings of
// speller_pairs.h beside Hunspell's suggest (Debian libhunspell-dev with
// hunspell-en-us) in the same process: the top-1 and top-5 accuracy of
// each, words per second, and the build time. The accuracy rows go to the
// summary table in points: the goal is a top-1 at least Hunspell's and a
// top-5 at most two points below it.
#include <benchmark/benchmark.h>
#include <hunspell/hunspell.hxx>
#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_util.h"
#include "speller_pairs.h"
#include "vqi_defn.h"
#include "vqi_match.h"
#include "vqi_xml.h"

namespace {

namespace fs = std::filesystem;
using vqbench::pair;
using vqbench::pairs;

constexpr int32_t kEnglishUs = 29840;

vq_session* g_handle = nullptr;
const vq_match_speller* g_speller = nullptr;
uint32_t g_results = 0;  // the most results a spelling gives
double g_build_seconds = 0;

// Writes the word list as the scheme of that file name (scrambled, as the
// knowledge base keeps it) into the scheme folder of root.
void write_word_scheme(vq_session* h, const fs::path& root, const char* stem) {
  vq_xml* doc = nullptr;
  if (vqi_xml_create(h, "scheme", "7.0", &doc) != 0) abort();
  vqi_xml_addprop(h, doc, "Vault Object Name", "Family Names");
  vqi_xml_addprop(h, doc, "Description", "The American English word list, for the speller benchmark");
  vqi_xml_addprop(h, doc, "Locale ISO Code", "ENUSA");
  vqi_xml_addprop(h, doc, "Locale Description", "English (United States)");
  vqi_xml_addprop(h, doc, "Locale Code", "29840");
  vqi_xml_addprop(h, doc, "std_type", "element");
  vqi_xml_addprop(h, doc, "Case Insensitive", "No");
  for (const std::string& w : vqbench::word_list())
    if (vqi_xml_addrec(h, doc, w.c_str(), w.c_str(), nullptr) != 0) abort();
  if (vqi_xml_write(h, 0, (root / "scheme" / stem).c_str(), VQ_XML_SCRAMBLED, doc) != 0) abort();
  vqx_xml_free(h, doc);
}

// The copy of the sample knowledge base with the word list, a handle on
// it with English (United States) current, and the family-name token's
// speller built by configuring the Name definition.
bool set_up() {
  if (vqbench::word_list().empty() || pairs().empty()) return false;
  fs::path copy = vqbench::temp_dir("bench_speller_engine") / "kb";
  std::error_code ec;
  fs::remove_all(copy, ec);
  fs::copy(vqbench::sample_kb_root(), copy, fs::copy_options::recursive, ec);
  if (ec) {
    fprintf(stderr, "cannot copy the sample knowledge base %s: %s\n", vqbench::sample_kb_root().c_str(),
            ec.message().c_str());
    return false;
  }
  vq_session* writer = vqbench::open_handle("bench_speller_engine_writer");
  write_word_scheme(writer, copy, "enusa_family_names.sch");
  vq_close(writer);

  std::string home = (vqbench::temp_dir("bench_speller_engine") / "libtamsl98.so").string();
  std::ofstream(home).put('\n');
  if (vq_init2(&g_handle, home.c_str(), copy.c_str()) < 0 ||
      vq_mrl_locale_load(g_handle, kEnglishUs, 0xFFFFFFFFu) < 0 || vq_locale_set(g_handle, kEnglishUs) != 0) {
    fprintf(stderr, "the copy of the sample knowledge base does not open\n");
    return false;
  }
  vq_defn* name = nullptr;
  if (vqi_defn_get_by_name(g_handle, VQ_DEFN_MATCH, "Name", 0, &name) != 0) return false;
  auto start = std::chrono::steady_clock::now();
  int rc = vqi_match_defn_configure(g_handle, name);
  g_build_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (rc != 0) {
    fprintf(stderr, "configuring the Name match definition: %d\n", rc);
    return false;
  }
  for (uint32_t i = 0; i < name->tokens.count && g_speller == nullptr; i++) {
    const vq_match_token_part* part = vqi_match_token_part_of(&name->tokens.items[i]);
    if (part != nullptr && part->speller != nullptr) {
      g_speller = part->speller;
      g_results = part->speller->max_suggestions_total;
    }
  }
  return g_speller != nullptr;
}

bool ready() {
  static bool ok = set_up();
  return ok;
}

// The suggestions of the engine's spelling path, best first.
std::vector<std::string> engine_spell(const std::string& word) {
  static vqpm_speller_output out = [] {
    vqpm_speller_output o;
    vqpm_speller_output_init(&o);
    vqpm_speller_output_prepare(&o, g_results > 0 ? g_results : 1);
    return o;
  }();
  int none = 0;
  std::vector<std::string> got;
  if (vqi_match_speller_spell(g_handle, g_speller, word.c_str(), &out, &none) != 0) return got;
  for (uint32_t i = 0; i < out.count; i++) got.emplace_back(out.results[i].text);
  return got;
}

Hunspell& hunspell() {
  static Hunspell h(vqbench::kAff, vqbench::kDic);
  return h;
}

// The answers of each side for every pair, kept from its timed run (one
// spelling a pair), so that the accuracy needs no second run.
std::vector<std::vector<std::string>> g_engine_answers, g_hunspell_answers;

template <typename Spell>
void spell_every_pair(benchmark::State& state, std::vector<std::vector<std::string>>* answers, Spell spell) {
  answers->clear();
  size_t i = 0;
  for (auto _ : state) answers->push_back(spell(pairs()[i++ % pairs().size()].wrong));
  state.SetItemsProcessed((int64_t)state.iterations());
}

void BM_engine_spell(benchmark::State& state) {
  if (!ready()) {
    state.SkipWithError("the word list, codespell, the sample knowledge base or its speller is missing");
    return;
  }
  spell_every_pair(state, &g_engine_answers, engine_spell);
}
BENCHMARK(BM_engine_spell)->Unit(benchmark::kMicrosecond)->Iterations(vqbench::kPairs);

void BM_hunspell_suggest(benchmark::State& state) {
  if (pairs().empty()) {
    state.SkipWithError("codespell is missing");
    return;
  }
  spell_every_pair(state, &g_hunspell_answers, [](const std::string& w) { return hunspell().suggest(w); });
}
BENCHMARK(BM_hunspell_suggest)->Unit(benchmark::kMicrosecond)->Iterations(vqbench::kPairs);

// The accuracy of a side's kept answers.
vqbench::accuracy accuracy_of(const std::vector<std::vector<std::string>>& answers) {
  size_t k = 0;
  return vqbench::measure([&](const pair&) { return answers[k++]; });
}

vqbench::RateReporter* reporter = nullptr;

void summary() {
  if (!ready()) {
    printf("speller, engine path: not run (the word list, codespell or the sample knowledge base is missing)\n");
    return;
  }
  printf("word list: %zu words of wamerican as the sample Name definition's family-name scheme; "
         "misspellings: %zu pairs from codespell; at most %u results a word\n",
         vqbench::word_list().size(), pairs().size(), g_results);
  printf("speller built by configuring the Name definition: %.2f s\n", g_build_seconds);
  if (g_engine_answers.size() != pairs().size() || g_hunspell_answers.size() != pairs().size()) {
    if (g_engine_answers.size() == pairs().size()) {
      vqbench::accuracy mine = accuracy_of(g_engine_answers);
      printf("speller, engine path: top-1 %.1f%%, top-5 %.1f%% (Hunspell not run)\n", 100 * mine.top1,
             100 * mine.top5);
    }
    return;
  }
  vqbench::accuracy mine = accuracy_of(g_engine_answers);
  vqbench::accuracy theirs = accuracy_of(g_hunspell_answers);
  vqbench::Comparison c{reporter->rates["BM_engine_spell/iterations:2000"],
                        reporter->rates["BM_hunspell_suggest/iterations:2000"]};
  vqbench::report("speller, engine path: words per second", c, "Hunspell suggest", 0);
  vqbench::report_points("speller, engine path: top-1 accuracy", 100 * mine.top1, "Hunspell suggest",
                         100 * theirs.top1, 0.0);
  vqbench::report_points("speller, engine path: top-5 accuracy", 100 * mine.top5, "Hunspell suggest",
                         100 * theirs.top5, -2.0);
}

}  // namespace

int main(int argc, char** argv) { return vqbench::run_with_rates(argc, argv, &reporter, summary, "bench_speller_engine"); }
