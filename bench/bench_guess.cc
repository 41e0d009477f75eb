// Locale guesses per second. First over the sample knowledge base's seven
// candidate locales with the "Address" definitions (language, regex and
// pattern evidence), with and without word analysis and with and without
// an info object; the baseline in the same run is the part of a guess that
// language scoring takes: the seven vq_language_guess_score calls of the
// same text under the candidates' language-guess definitions. Then the cost
// of a reconfiguration on the locale-guess test knowledge base
// (testdata/guess): an edit that marks the definition for configuring,
// followed by the next guess, against a guess on a configured definition.
// The sample knowledge base is the one the build makes in
// <build>/samples/kb; VQ_BENCH_KB names another root.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_util.h"
#include "vqi_defn.h"
#include "vqi_guess.h"
#include "vqi_xml.h"

namespace {

const int32_t kLocales[] = {29840, 29826, 35250, 39276, 109724, 54380, 28528};
const int kCount = 7;
const char* const kLanguages[] = {"English", "English", "French", "German",
                                  "Spanish", "Italian", "Dutch"};
const char* const kAddresses[] = {
    "1600 Pennsylvania Avenue Washington DC 20500 (202) 456-1111",
    "10 Downing Street London SW1A 2AA +44 20 7925 0918",
    "55 rue du Faubourg Saint Honore 75008 Paris 01 42 92 81 00",
    "Unter den Linden 77 Berliner Strasse 10117 Berlin +49 30 22730",
    "Calle de Alcala 45 28014 Madrid telefono +34 915 23 16 00",
    "Via del Corso 12 piazza Colonna 00186 Roma +39 06 6779 1",
    "Lange Voorhout 34 Binnenhof straat 2514 EE Den Haag +31 70 356 4000",
};
const size_t kTexts = 7;

// The sample knowledge base with the seven locales loaded, ENUSA current.
vq_session* sample() {
  static vq_session* h = nullptr;
  if (h) return h;
  std::string home = (vqbench::temp_dir("vq_bench_guess") / "libtamsl98.so").string();
  std::ofstream(home).put('\n');
  std::string root = vqbench::sample_kb_root();
  int rc = vq_init2(&h, home.c_str(), root.c_str());
  for (int i = kCount - 1; rc >= 0 && i >= 0; i--)
    rc = vq_mrl_locale_load(h, (uint32_t)kLocales[i], 0xFFFFFFFFu);
  if (rc < 0 || vq_locale_set(h, kLocales[0]) != 0) {
    fprintf(stderr, "the sample knowledge base %s does not open with its seven locales\n",
            root.c_str());
    abort();
  }
  return h;
}

// Word analysis of every candidate's "Address" switched on or off.
void word_analysis(vq_session* h, uint32_t on) {
  for (int32_t code : kLocales) {
    uint32_t index = 0;
    vq_defn* d = nullptr;
    if (vqi_defn_index_get_by_name_and_locale(h, VQ_DEFN_LOCALE_GUESS, "Address", code,
                                              VQ_DEFN_FIND_ANY, &index) != 0 ||
        vqi_defn_get_by_locale(h, VQ_DEFN_LOCALE_GUESS, code, index, &d, nullptr) != 0)
      abort();
    vqi_guess_defn_part_of(d)->word_analysis = on;
  }
}

size_t guess_all(vq_session* h, vq_guess_info* info) {
  size_t found = 0;
  int32_t locales[kCount];
  for (const char* text : kAddresses) {
    for (int i = 0; i < kCount; i++) locales[i] = kLocales[i];
    int32_t guessed = -1;
    if (vq_guess_locale_with_info(h, "Address", text, locales, nullptr, kCount, &guessed, info) != 0)
      abort();
    found += guessed != -1;
  }
  return found;
}

size_t language_scores(vq_session* h) {
  size_t sum = 0;
  for (const char* text : kAddresses)
    for (const char* lang : kLanguages) {
      uint32_t score = 0;
      if (vq_language_guess_score(h, lang, text, &score) != 0) abort();
      sum += score;
    }
  return sum;
}

void BM_GuessLocale(benchmark::State& state) {
  vq_session* h = sample();
  word_analysis(h, (uint32_t)state.range(0));
  vq_guess_info* info = nullptr;
  if (state.range(1) && vq_guess_info_init(h, &info) != 0) abort();
  size_t found = 0;
  for (auto _ : state) found += guess_all(h, info);
  vq_guess_info_free(h, info);
  word_analysis(h, 1);
  state.SetItemsProcessed((int64_t)(state.iterations() * kTexts));
  state.SetLabel(std::string(state.range(0) ? "word analysis" : "no word analysis") +
                 (state.range(1) ? ", with info" : ""));
  benchmark::DoNotOptimize(found);
}

void BM_LanguageScoresBaseline(benchmark::State& state) {
  vq_session* h = sample();
  size_t sum = 0;
  for (auto _ : state) sum += language_scores(h);
  state.SetItemsProcessed((int64_t)(state.iterations() * kTexts));
  benchmark::DoNotOptimize(sum);
}

BENCHMARK(BM_GuessLocale)->ArgsProduct({{1, 0}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LanguageScoresBaseline)->Unit(benchmark::kMicrosecond);

// ---- reconfiguration on the test knowledge base ----------------------------

std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// An edit handle on testdata/guess written scrambled into a fresh root,
// with ENUSA loaded and current; *index: its "Guess".
vq_session* test_kb(uint32_t* index) {
  namespace fs = std::filesystem;
  static vq_session* e = nullptr;
  static uint32_t guess = 0;
  if (e) {
    *index = guess;
    return e;
  }
  fs::path source = vqbench::source_dir() / "testdata" / "guess";
  vq_session* plain = vqbench::edit_handle("vq_bench_guess_kb");
  fs::path root = vqbench::temp_dir("vq_bench_guess_kb") / "kb";
  const char* const files[][2] = {
      {"gs_digits.xml", "regexlib/gs_digits.mrl"}, {"gs_lower.xml", "regexlib/gs_lower.mrl"},
      {"gs_upper.xml", "regexlib/gs_upper.mrl"},   {"gs_grammar.xml", "grammar/gs_grammar.mrl"},
      {"gs_words.xml", "vocab/gs_words.mrl"},      {"gs_more.xml", "vocab/gs_more.mrl"},
      {"l1.loc.xml", "locale/l1.loc.mrl"},         {"en.loc.xml", "locale/en.loc.mrl"},
      {"enusa.loc.xml", "locale/enusa.loc.mrl"},   {"encan.loc.xml", "locale/encan.loc.mrl"}};
  for (const auto& f : files) {
    std::string text = read_all(source / f[0]);
    vq_xml* doc = nullptr;
    if (vqi_xml_read_buffer(plain, "guess", text.data(), text.size(), 0, &doc) != 0 ||
        vqi_xml_write(plain, 0, (root / f[1]).c_str(), VQ_XML_SCRAMBLED | VQ_XML_NAME_COMPLETE,
                      doc) != 0)
      abort();
    vqx_xml_free(plain, doc);
  }
  for (const char* v : {"gs_words", "gs_more"})
    if (vq_vocab_file_convert(plain, 0, v, (root / "vocab" / (std::string(v) + ".mrv")).c_str()) != 0)
      abort();
  e = plain;
  if (vq_mrl_locale_load(e, 29840, 0xFFFFFFFFu) < 0 || vq_locale_set(e, 29840) != 0 ||
      vq_nonsurfaced_guess_defn_index_get_by_name(e, "Guess", &guess) != 0)
    abort();
  *index = guess;
  return e;
}

const char kStreet[] = "12 main street";

void score_once(vq_session* e, uint32_t index) {
  int32_t s = 0;
  if (vq_guess_locale_score_by_index(e, index, kStreet, 29840, &s) != 0) abort();
  benchmark::DoNotOptimize(s);
}

void reconfigure_once(vq_session* e, uint32_t index) {
  if (vq_guess_defn_automatic_uppercasing_set(e, index, 1) != 0) abort();
  score_once(e, index);
}

void BM_GuessAfterEdit(benchmark::State& state) {
  uint32_t index = 0;
  vq_session* e = test_kb(&index);
  for (auto _ : state) {
    if (state.range(0)) reconfigure_once(e, index);
    else score_once(e, index);
  }
  state.SetItemsProcessed((int64_t)state.iterations());
  state.SetLabel(state.range(0) ? "edit marked conf., then guess" : "guess, configured");
}
BENCHMARK(BM_GuessAfterEdit)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void summary() {
  vq_session* h = sample();
  vq_guess_info* info = nullptr;
  if (vq_guess_info_init(h, &info) != 0) abort();
  size_t sink = 0;
  auto baseline = [&] { sink += language_scores(h); };
  for (uint32_t wa = 2; wa-- > 0;) {
    for (int with_info = 0; with_info < 2; with_info++) {
      word_analysis(h, wa);
      auto engine = [&] { sink += guess_all(h, with_info ? info : nullptr); };
      std::string op = std::string("locale guess, 7 locales") + (wa ? ", words" : "") +
                       (with_info ? ", info" : "");
      vqbench::report(op.c_str(), vqbench::compare_rates(engine, baseline, kTexts, 5),
                      "7 language-guess scores", 0);
    }
  }
  word_analysis(h, 1);
  vq_guess_info_free(h, info);
  uint32_t index = 0;
  vq_session* e = test_kb(&index);
  const size_t n = 200;
  auto edited = [&] {
    for (size_t i = 0; i < n; i++) reconfigure_once(e, index);
  };
  auto configured = [&] {
    for (size_t i = 0; i < n; i++) score_once(e, index);
  };
  vqbench::report("edit marked conf. + guess", vqbench::compare_rates(edited, configured, n, 5),
                  "guess, configured", 0);
  if (sink == 1) printf(" ");
}

}  // namespace

int main(int argc, char** argv) { return vqbench::run_with_summary(argc, argv, summary, "bench_guess"); }
