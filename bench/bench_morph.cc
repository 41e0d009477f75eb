// Morphological analysis of 10,000 names (three or four words each: given
// names, family names, initials, numbers and unknown words) against a
// vocabulary of 50,000 words, each chopped with the built-in whitespace
// chopper and analysed (uppercasing, vocabulary lookup, number check and
// default categories). The rate is printed as names and words per second;
// a second run adds the info object to every analysis, and a peer loop
// splits and upper-cases the same names and looks the words up in a
// std::unordered_map of the same vocabulary (no categories merged, no
// number check), as the floor such an analysis could reach.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench_util.h"
#include "vqi_category.h"
#include "vqi_encoding.h"
#include "vqi_chop.h"
#include "vqi_morph.h"
#include "vqi_vocab.h"

namespace {

constexpr int kWords = 50000;
constexpr int kNames = 10000;

// The i-th vocabulary word: three syllables, distinct for i < 8000 * 7.
std::string word(int i) {
  static const char* syl[] = {"BA", "KO", "MI", "RA", "TE", "LU", "SO", "NA", "DE", "VI",
                              "GO", "PA", "ZE", "HU", "FI", "JO", "WA", "YE", "CHA", "SHI"};
  std::string w = syl[i % 20];
  w += syl[(i / 20) % 20];
  w += syl[(i / 400) % 20];
  if (i >= 8000) w += std::to_string(i / 8000);  // keeps words distinct
  return w;
}

// Writes the vocabulary document into dir/vocab/benchvocab.mrl.
void write_vocabulary(vq_session* h, const std::filesystem::path& dir) {
  std::vector<std::string> words;
  for (int i = 0; i < kWords; i++) words.push_back(word(i));
  std::sort(words.begin(), words.end());
  vq_xml* doc = nullptr;
  vq_xml* cats = nullptr;
  if (vqi_xml_create(h, "Vocabulary", "7.0", &doc) != 0) abort();
  if (vqi_xml_create(h, "Category", "7.0", &cats) != 0) abort();
  vqi_xml_addprop(h, doc, "Locale ISO Code", "ENUSA");
  vqi_xml_addprop(h, doc, "Locale Description", "English (United States)");
  vqi_xml_addprop(h, doc, "Locale Code", "29840");
  vqi_xml_addcol(h, cats, "CategoryName", VQ_XML_TYPE_STRING);
  vq_xml_field name = {};
  name.type = VQ_XML_TYPE_STRING;
  name.text = (char*)"Family name";
  vqi_xml_addrec(h, cats, "FAMILY", nullptr, &name);
  name.text = (char*)"Given name";
  vqi_xml_addrec(h, cats, "GIVEN", nullptr, &name);
  vqi_xml_addref(h, doc, "Category", VQ_XML_REF_EMBEDDED, cats);
  vqi_xml_addcol(h, doc, "Likelihood", VQ_XML_TYPE_INT);
  vqi_xml_addcol(h, doc, "CategoryAbbreviation", VQ_XML_TYPE_STRING);
  vq_xml_field f[2] = {};
  f[0].type = VQ_XML_TYPE_INT;
  f[1].type = VQ_XML_TYPE_STRING;
  for (size_t i = 0; i < words.size(); i++) {
    // Every word is a family name; every third a given name as well.
    f[0].number = 60;
    f[1].text = (char*)"FAMILY";
    vqi_xml_addrec(h, doc, words[i].c_str(), nullptr, f);
    if (i % 3 == 0) {
      f[0].number = 40;
      f[1].text = (char*)"GIVEN";
      vqi_xml_addrec(h, doc, words[i].c_str(), nullptr, f);
    }
  }
  std::filesystem::create_directories(dir / "vocab");
  std::string path = (dir / "vocab" / "benchvocab.mrl").string();
  if (vqi_xml_write(h, 0, path.c_str(), VQ_XML_SCRAMBLED | VQ_XML_NAME_COMPLETE, doc) != 0) abort();
  vqx_xml_free(h, doc);
}

std::vector<std::string> names() {
  std::vector<std::string> v;
  v.reserve(kNames);
  for (int i = 0; i < kNames; i++) {
    std::string n = word((i * 7919) % kWords);
    if (i % 4 == 0) {  // an initial
      n += ' ';
      n += (char)('a' + i % 26);
    }
    n += ' ';
    n += word((i * 104729 + 13) % kWords);
    if (i % 5 == 0) {  // a number
      n += ' ';
      n += std::to_string(i % 300);
    }
    if (i % 7 == 0) n += " unknownword";                          // default category
    // Lower case, as values usually come.
    for (char& c : n) c = (char)((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
    v.push_back(n);
  }
  return v;
}

struct Setup {
  vq_session* h = nullptr;
  vq_morph_analyzer analyzer;
  vq_ptrarray defaults;
  vq_defn_vocab vocab = {VQ_LIB_NO_INDEX, 0};
  vq_fuzzy_vocab_lookup_params fuzzy = {0, 80, nullptr, 0};
  std::vector<std::string> values;
  Setup() {
    std::filesystem::path dir = vqbench::temp_dir("vqbench-morph");
    h = vqbench::open_handle("vqbench-morph");
    vq_session_encoding_set(h, VQ_ENCODING_UTF8);
    write_vocabulary(h, dir);
    vq_path_set(h, (dir / "vocab").string().c_str());
    if (vqi_vocab_instantiate(h, "benchvocab", nullptr, VQ_VOCAB_FORM_XML, &vocab.library) != 0)
      abort();
    vq_vocab* loaded = nullptr;
    if (vqi_vocab_get(h, vocab.library, &loaded) != 0) {
      int32_t code = 0;
      char text[VQ_NAME_TEXT_SIZE] = "";
      vq_error_info_get(h, &code, text);
      fprintf(stderr, "bench_morph: the vocabulary does not load: %d %s\n", code, text);
      abort();
    }
    vqi_default_cat_list_init(h, &defaults);
    vqi_default_cat_list_append(h, &defaults, "WORD", 10);
    vqi_morph_analyzer_init(h, &analyzer);
    vqi_morph_analyzer_set(h, &analyzer, 0, nullptr, nullptr, 0, &defaults, 1, 1,
                           VQ_LIB_NO_INDEX, 1, &vocab, &fuzzy);
    values = names();
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

// Chops and analyses every name once per iteration.
void run(benchmark::State& state, bool with_info) {
  Setup& s = setup();
  uint64_t words = 0, known = 0;
  vq_morph_analyzer_info* info = nullptr;
  if (with_info && vqi_morph_analyzer_info_create(&info) != 0) abort();
  for (auto _ : state) {
    for (const std::string& value : s.values) {
      vq_chop_result chop;
      memset(&chop, 0, sizeof chop);
      if (vqi_chopper_chop(s.h, nullptr, -2, value.c_str(), &chop) != 0) abort();
      vq_word_list* list = nullptr;
      if (vqi_morph_analyze(s.h, &s.analyzer, &chop, VQ_MORPH_KEEP_TEXT, &list, info) != 0) abort();
      int32_t n = vqi_word_list_count(list);
      words += (uint64_t)n;
      for (int32_t w = 0; w < n; w++) {
        const vq_cat_item_list* items = vqi_word_list_items_get(list, w);
        const vq_cat_likelihood* first = items ? vqi_cat_item_list_get(items, 0) : nullptr;
        if (first && first->likelihood >= 40) known++;
      }
      vqi_word_list_clear(list);
      vqi_chop_result_free(&chop);
    }
  }
  vqi_morph_analyzer_info_free(info);
  state.SetItemsProcessed(state.iterations() * kNames);
  state.counters["names/s"] =
      benchmark::Counter((double)state.iterations() * kNames, benchmark::Counter::kIsRate);
  state.counters["words/s"] = benchmark::Counter((double)words, benchmark::Counter::kIsRate);
  state.counters["known"] = benchmark::Counter(words ? (double)known / (double)words : 0);
}

// The peer: split at spaces, upper-case ASCII, hash lookup.
void BM_PeerHashLookup(benchmark::State& state) {
  Setup& s = setup();
  static std::unordered_map<std::string, int> table = [] {
    std::unordered_map<std::string, int> t;
    for (int i = 0; i < kWords; i++) t.emplace(word(i), i % 3 == 0 ? 2 : 1);
    return t;
  }();
  uint64_t words = 0, known = 0;
  for (auto _ : state) {
    for (const std::string& value : s.values) {
      size_t p = 0;
      while (p < value.size()) {
        size_t e = value.find(' ', p);
        if (e == std::string::npos) e = value.size();
        std::string w = value.substr(p, e - p);
        for (char& c : w) c = (char)((c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c);
        words++;
        if (table.find(w) != table.end()) known++;
        p = e + 1;
      }
    }
  }
  benchmark::DoNotOptimize(known);
  state.counters["names/s"] =
      benchmark::Counter((double)state.iterations() * kNames, benchmark::Counter::kIsRate);
  state.counters["words/s"] = benchmark::Counter((double)words, benchmark::Counter::kIsRate);
}

void BM_Analyze10kNames(benchmark::State& state) { run(state, false); }
void BM_Analyze10kNamesWithInfo(benchmark::State& state) { run(state, true); }

BENCHMARK(BM_Analyze10kNames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Analyze10kNamesWithInfo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerHashLookup)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
