// A 50,000-word vocabulary: its load from a compiled file (read, decode
// and model build), exact lookups of words that are in it and of words that
// are not, and fuzzy lookups (threshold 80) of misspelt words and of words
// that find nothing.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "bench_util.h"
#include "vqi_encoding.h"
#include "vqi_vocab.h"
#include "vqi_xml.h"

namespace {

constexpr int kWords = 50000;

// Pronounceable words: syllables drawn from a fixed generator, then a
// letter code of the word's number.
std::string word_of(uint32_t n) {
  static const char* syl[] = {"BA", "KER", "SON", "MIL", "TON", "RO", "BERT", "LA", "NE", "VAN",
                              "DER", "WOOD", "HAR", "RIS", "MOR", "GAN", "STE", "PHEN", "AL",
                              "LEN", "CAR", "TER", "JO", "NES", "SMI", "TH", "WIL", "KIN"};
  std::string w;
  uint32_t x = n * 2654435761u + 12345u;
  int parts = 2 + (int)(x % 3);
  for (int i = 0; i < parts; i++) {
    w += syl[x % 28];
    x = x * 1103515245u + 12345u;
  }
  // A letter code of n keeps every word distinct.
  for (uint32_t k = n; k > 0 || w.size() < 6; k /= 26) {
    w += (char)('A' + k % 26);
    if (k == 0) break;
  }
  return w;
}

struct Fixture {
  vq_session* h = nullptr;
  std::string path;
  vq_vocab vocab;
  std::vector<std::string> hits, misses, near, far;
  Fixture() {
    h = vqbench::open_handle("vqbench-vocab");
    memset(&vocab, 0, sizeof vocab);
    vq_xml* doc = nullptr;
    vq_xml* cats = nullptr;
    vqi_xml_create(h, VQ_VOCAB_FILE_TYPE, VQ_VOCAB_FILE_VERSION, &doc);
    vqi_xml_create(h, VQ_VOCAB_CAT_FILE_TYPE, VQ_VOCAB_FILE_VERSION, &cats);
    vqi_xml_addcol(h, cats, VQ_VOCAB_COL_CATNAME, VQ_XML_TYPE_STRING);
    const char* abbrevs[] = {"GIVEN", "SURNAME", "STREET", "CITY"};
    for (const char* a : abbrevs) {
      vq_xml_field f;
      f.type = VQ_XML_TYPE_STRING;
      f.text = (char*)a;
      vqi_xml_addrec(h, cats, a, nullptr, &f);
    }
    vqi_xml_addref(h, doc, VQ_VOCAB_CAT_FILE_TYPE, VQ_XML_REF_EMBEDDED, cats);
    vqi_xml_addcol(h, doc, VQ_VOCAB_COL_LIKELIHOOD, VQ_XML_TYPE_INT);
    vqi_xml_addcol(h, doc, VQ_VOCAB_COL_ABBREV, VQ_XML_TYPE_STRING);
    vqi_xml_addprop(h, doc, "Locale Code", "29840");
    vqi_xml_addprop(h, doc, "Locale ISO Code", "ENUSA");
    vqi_xml_addprop(h, doc, "Locale Description", "English (United States)");
    for (int i = 0; i < kWords; i++) {
      std::string w = word_of((uint32_t)i);
      for (int k = 0; k < 1 + i % 2; k++) {
        vq_xml_field fs[2];
        fs[0].type = VQ_XML_TYPE_INT;
        fs[0].number = 10 + 20 * ((i + k) % 5);
        fs[1].type = VQ_XML_TYPE_STRING;
        fs[1].text = (char*)abbrevs[(i + k) % 4];
        vqi_xml_addrec(h, doc, w.c_str(), nullptr, fs);
      }
    }
    vqi_xml_recs_sort(h, doc, nullptr);
    // A word generated twice becomes one entry with the pairs of both.
    path = (vqbench::temp_dir("vqbench-vocab") / "names50k").string();
    if (vqi_vocab_bake(h, doc, VQ_VOCAB_BAKED_ENCODE, path.c_str()) != 0) abort();
    vqx_xml_free(h, doc);
    load();
    for (int i = 0; i < 1000; i++) {
      std::string w = word_of((uint32_t)(i * 37));
      hits.push_back(w);
      misses.push_back(w + "Q");
      std::string n = w;
      n[n.size() / 2] = n[n.size() / 2] == 'E' ? 'A' : 'E';
      near.push_back(n);
      far.push_back("ZZ" + w);
    }
  }
  void load() {
    vq_xml* doc = nullptr;
    int32_t enc = 0;
    if (vqi_vocab_baked_load(h, path.c_str(), VQ_VOCAB_BAKED_DECODE, &doc, &enc) != 0) abort();
    if (vqi_vocab_model_build(h, &vocab, enc, doc) != 0) abort();
    vqx_xml_free(h, doc);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_Load(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) f.load();
  state.counters["words"] = f.vocab.entry_count;
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

void exact(benchmark::State& state, const std::vector<std::string>& words, uint32_t want) {
  Fixture& f = fixture();
  size_t i = 0, found_count = 0;
  for (auto _ : state) {
    uint32_t found = 0;
    const vq_vocab_word_entry* e = nullptr;
    vqi_vocab_word_find(&f.vocab, words[i++ % words.size()].c_str(), &found, &e);
    found_count += found;
    benchmark::DoNotOptimize(e);
  }
  if (want && (int64_t)found_count != (int64_t)state.iterations()) state.SkipWithError("hits not found");
}

void BM_ExactHit(benchmark::State& state) { exact(state, fixture().hits, 1); }
void BM_ExactMiss(benchmark::State& state) { exact(state, fixture().misses, 0); }
BENCHMARK(BM_ExactHit);
BENCHMARK(BM_ExactMiss);

void fuzzy(benchmark::State& state, const std::vector<std::string>& words) {
  Fixture& f = fixture();
  vq_fuzzy_vocab_lookup_params p;
  vqi_fuzzy_vocab_lookup_params_init(f.h, &p);
  vqi_fuzzy_vocab_lookup_params_set(f.h, &p, 1, 80);
  size_t i = 0, found_count = 0;
  for (auto _ : state) {
    uint32_t found = 0;
    const vq_vocab_word_entry* e = nullptr;
    vqi_vocab_word_lookup(f.h, &f.vocab, words[i++ % words.size()].c_str(), &p, &found, &e);
    found_count += found;
  }
  state.counters["found"] = (double)found_count / (double)state.iterations();
  vqi_fuzzy_vocab_lookup_params_free(f.h, &p);
}

void BM_FuzzyHit(benchmark::State& state) { fuzzy(state, fixture().near); }
void BM_FuzzyMiss(benchmark::State& state) { fuzzy(state, fixture().far); }
BENCHMARK(BM_FuzzyHit);
BENCHMARK(BM_FuzzyMiss);

}  // namespace
BENCHMARK_MAIN();
