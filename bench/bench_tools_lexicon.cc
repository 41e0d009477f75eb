// The lexicon, the phrase matcher and the default tokenizer over the
// 104,334 words of the American English list, each beside a peer in the
// same run: build_lexicon and lookup_lexicon against cmph's BDZ minimal
// perfect hash with the numbers in an array beside it (cmph keeps no keys,
// so it answers every lookup, known or not); match_info_cl over 10 MB of
// the words joined by "/" with 5,000 two- and three-word phrases stored;
// the default tokenizer over the same text against ICU's word
// BreakIterator. After the usual table it prints each rate with its ratio
// to the peer, and the bits per key of both sides.
#include <benchmark/benchmark.h>
#include <cmph.h>
#include <stdio.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "bench_icu_words.h"
#include "bench_rates.h"
#include "classifier.h"
#include "p_file.h"
#include "tokenizer_o.h"
#include "vqpm_speller.h"

namespace {

using vqbench::print_ratio;
using vqbench::RateReporter;

const size_t kTextBytes = 10u << 20;
const size_t kPhrases = 5000;
// Bits per key, left behind by the two build benchmarks for main to print. Zero means that the
// build did not run.
double lexicon_bits = 0, cmph_bits = 0;

void put(const char* name, const std::string& bytes) {
  vstream* vs = p_fopen(name, "w");
  p_fwrite(bytes.data(), 1, bytes.size(), vs);
  p_fclose(vs);
}

// The entry file of the words numbered by their line.
const std::string& entries() {
  // Each line is a key, a comma and a number, so a comma inside a word is written as \c: "a,b" on
  // the first line becomes "a\cb,1". Numbers start at 1, which matches the i + 1 that build_cmph
  // stores for the same word.
  static std::string e = [] {
    std::string s;
    uint32_t n = 1;
    for (const auto& w : vqbench::word_list()) {
      for (char c : w) s += c == ',' ? std::string("\\c") : std::string(1, c);
      s += "," + std::to_string(n++) + "\n";
    }
    return s;
  }();
  return e;
}

// The words joined by "/", repeated up to 10 MB.
const std::string& text() {
  static std::string t = [] {
    std::string s;
    const auto& w = vqbench::word_list();
    // An empty list must leave here, because the loop below takes the index modulo the number of
    // words.
    if (w.empty()) return s;
    // i runs on past the end of the list and the modulo starts it over. The text ends with a whole
    // word and without a closing slash.
    for (size_t i = 0; s.size() < kTextBytes; i++) {
      if (!s.empty()) s += '/';
      s += w[i % w.size()];
    }
    return s;
  }();
  return t;
}

lexicon* word_lexicon() {
  // Built on the first call and shared by both lookup benchmarks, which therefore must not release
  // it. They set classifier_build_progress before the call, since the first call is the one that
  // builds.
  static lexicon* lex = [] {
    put("words.ent", entries());
    return build_lexicon("words.ent", nullptr);
  }();
  return lex;
}

// The peer's counterpart of a lexicon: cmph_search turns a key into an index and values holds the
// number at that index. The struct has no destructor, so whoever holds it has to call cmph_destroy
// on mph.
struct cmph_side {
  cmph_t* mph = nullptr;
  std::vector<uint32_t> values;
};
cmph_side build_cmph() {
  const auto& w = vqbench::word_list();
  std::vector<char*> keys;
  // Only pointers are gathered, no copies; they stay good because the word list outlives the
  // build. The cast is there for the adapter's char** parameter.
  for (const auto& k : w) keys.push_back(const_cast<char*>(k.c_str()));
  cmph_io_adapter_t* source = cmph_io_vector_adapter(keys.data(), (cmph_uint32)keys.size());
  cmph_config_t* config = cmph_config_new(source);
  cmph_config_set_algo(config, CMPH_BDZ);
  cmph_side side;
  side.mph = cmph_new(config);
  // The configuration and the key source serve only the construction. The finished function keeps
  // no keys, so both can go before the first search.
  cmph_config_destroy(config);
  cmph_io_vector_adapter_destroy(source);
  side.values.assign(keys.size(), 0);
  // A minimal perfect hash sends n keys to the n different indexes 0 to n - 1, so each slot is
  // written exactly once and none stays at 0. A word that is not in the list would also get some
  // index, and with it a wrong number.
  for (size_t i = 0; i < keys.size(); i++) side.values[cmph_search(side.mph, keys[i], (cmph_uint32)w[i].size())] = (uint32_t)i + 1;
  return side;
}

// SkipWithError only marks the run as failed and does not leave the benchmark, so each caller has
// to return at once when this gives false.
bool have_words(benchmark::State& state) {
  if (!vqbench::word_list().empty()) return true;
  state.SkipWithError("the word list is missing (Debian package wamerican)");
  return false;
}

void BM_BuildLexicon(benchmark::State& state) {
  if (!have_words(state)) return;
  put("words.ent", entries());
  classifier_build_progress = 0;
  for (auto _ : state) {
    lexicon* lex = build_lexicon("words.ent", nullptr);
    // Size of the key data, the slots and the filter in bytes, times 8, over the number of
    // entries. The filter is counted in 16-bit units of two bytes: 1,024 filter bits are 64 units
    // or 128 bytes, which the 8.0 turns back into 1,024 bits.
    lexicon_bits = 8.0 * (lex->data->byte_count + lex->slots->byte_count + 2.0 * (lex->filter_bits / 16)) /
                   lex->entry_count;
    // Released inside the loop, so the rate covers building and tearing down. BM_BuildCmph
    // destroys its hash inside the loop as well.
    rm_lexicon(lex, 0);
  }
  state.SetItemsProcessed(state.iterations() * vqbench::word_list().size());
}

void BM_BuildCmph(benchmark::State& state) {
  if (!have_words(state)) return;
  for (auto _ : state) {
    cmph_side side = build_cmph();
    // The packed size of the hash function plus 32 bits for each stored number; without the array
    // the peer could not give the answer a lexicon gives.
    cmph_bits = (8.0 * cmph_packed_size(side.mph) + 32.0 * side.values.size()) / side.values.size();
    cmph_destroy(side.mph);
  }
  state.SetItemsProcessed(state.iterations() * vqbench::word_list().size());
}

void BM_LookupLexicon(benchmark::State& state) {
  if (!have_words(state)) return;
  classifier_build_progress = 0;
  lexicon* lex = word_lexicon();
  const auto& w = vqbench::word_list();
  // Adding up the results and handing the sum to DoNotOptimize keeps the compiler from dropping
  // the lookups.
  uint64_t sum = 0;
  for (auto _ : state) {
    uint32_t out;
    for (const auto& k : w) sum += lookup_lexicon(k.c_str(), &out, lex);
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * w.size());
}

void BM_LookupCmph(benchmark::State& state) {
  if (!have_words(state)) return;
  // Static because the library may call this function several times while it looks for a suitable
  // iteration count. It stands after have_words, so it is never built from an empty list.
  static cmph_side side = build_cmph();
  const auto& w = vqbench::word_list();
  uint64_t sum = 0;
  for (auto _ : state)
    for (const auto& k : w) sum += side.values[cmph_search(side.mph, k.c_str(), (cmph_uint32)k.size())];
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * w.size());
}

void BM_MatchInfoCl(benchmark::State& state) {
  if (!have_words(state)) return;
  classifier_build_progress = 0;
  const auto& w = vqbench::word_list();
  std::string phrases;
  for (size_t i = 0; i < kPhrases; i++) {
    // Taking the modulo of size - 3 keeps at + 2 inside the list. With 104,334 words the largest
    // product, 4,999 * 20 = 99,980, does not wrap, so each phrase begins at a different word.
    size_t at = (i * 20) % (w.size() - 3);
    std::string p = w[at] + "/" + w[at + 1];
    // Odd numbers get a third word, so half of the 5,000 phrases have two words and half have
    // three. All are neighbours in the list and so stand side by side in text(), where they can be
    // found.
    if (i % 2) p += "/" + w[at + 2];
    std::string key;
    // The comma ends the key in an entry line, so commas inside the words are escaped here as in
    // entries().
    for (char c : p) key += c == ',' ? std::string("\\c") : std::string(1, c);
    phrases += key + ",phrase " + std::to_string(i) + "\n";
  }
  put("phrases.ent", phrases);
  classifier_o* c = build_str_classifier("phrases.ent", 1);
  // A copy of its own, since the matcher is given a writable pointer and text() is shared with
  // other benchmarks.
  std::string seq = text();
  iarr* words = init_iarr(1000);
  iarr* chars = init_iarr(1000);
  dstr* info = init_dstr(1000);
  match_vals* vals = init_match_vals();
  uint32_t matches = 0;
  // Assigned and not added: the counter shows the matches of one pass over the text, whatever the
  // number of iterations. The result containers are made once and reused by every pass.
  for (auto _ : state) matches = match_info_cl(words, chars, info, seq.data(), 0, c, 0, 0, vals);
  state.counters["matches"] = matches;
  state.SetBytesProcessed(state.iterations() * seq.size());
  rm_match_vals(vals);
  rm_dstr(info);
  rm_iarr(words);
  rm_iarr(chars);
  free_classifier(c, 0);
}

// Speller-style matching has no peer in the same run; the phrase matcher
// is measured against a plain lexicon lookup of every single word.
void BM_WordLookupsText(benchmark::State& state) {
  if (!have_words(state)) return;
  classifier_build_progress = 0;
  lexicon* lex = word_lexicon();
  std::string seq = text();
  uint64_t sum = 0;
  for (auto _ : state) {
    size_t start = 0;
    // The loop runs one step past the last character, so the end of the text closes the last word
    // like a slash. In "cat/dog" the word "cat" is looked up at i = 3 and "dog" at i = 7.
    for (size_t i = 0; i <= seq.size(); i++) {
      if (i < seq.size() && seq[i] != '/') continue;
      // Each word is cut out in place: a zero overwrites the slash for the lookup, and the slash
      // is put back afterwards so that the next iteration finds the text whole. This spares a
      // string copy per word, which would otherwise be timed too.
      char saved = seq[i];
      seq[i] = 0;
      uint32_t out;
      sum += lookup_lexicon(seq.c_str() + start, &out, lex);
      if (i < seq.size()) seq[i] = saved;
      start = i + 1;
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetBytesProcessed(state.iterations() * seq.size());
}

void BM_DefaultTokenizer(benchmark::State& state) {
  if (!have_words(state)) return;
  tokenizer_o* t = init_default_tokenizer_o();
  // One token state serves all iterations; firstToken starts it over at the beginning of the text.
  // It is freed through the tokenizer's own function, so that has to happen before the tokenizer
  // is released.
  token_state* s = t->newTokenState(t);
  const std::string& seq = text();
  uint64_t tokens = 0;
  for (auto _ : state)
    for (token_state* k = t->firstToken(t, s, seq.c_str()); k != nullptr; k = t->nextToken(t, s, seq.c_str())) tokens++;
  benchmark::DoNotOptimize(tokens);
  state.SetBytesProcessed(state.iterations() * seq.size());
  t->freeTokenState(t, s, 0);
  t->release(t, 0);
}

void BM_IcuWordBreak(benchmark::State& state) {
  if (!have_words(state)) return;
  vqbench::icu_word_break(state, text());
}

BENCHMARK(BM_BuildLexicon)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BuildCmph)->Unit(benchmark::kMillisecond)->Iterations(3);
// Without a fixed count or real time the reported name is just the function's name, which is how
// main looks up both lookup rates.
BENCHMARK(BM_LookupLexicon)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookupCmph)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchInfoCl)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WordLookupsText)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DefaultTokenizer)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_IcuWordBreak)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (vqpm_speller_subsystem_init() != 0) return 1;
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  printf("\nlexicon, phrases and tokens against their peers (ratio > 1: ours is faster)\n");
  print_ratio(reporter, "build_lexicon, 104,334 words", "keys/s", 1, "BM_BuildLexicon/iterations:3",
              "BM_BuildCmph/iterations:3", "cmph BDZ + value array");
  print_ratio(reporter, "lookup_lexicon", "Mkeys/s", 1e6, "BM_LookupLexicon", "BM_LookupCmph", "cmph_search + array");
  print_ratio(reporter, "match_info_cl, 10 MB", "MB/s", 1e6, "BM_MatchInfoCl/iterations:3",
              "BM_WordLookupsText/iterations:3", "lookup_lexicon per word");
  print_ratio(reporter, "default tokenizer, 10 MB", "MB/s", 1e6, "BM_DefaultTokenizer/iterations:3",
              "BM_IcuWordBreak/iterations:3", "ICU word BreakIterator");
  // Both sizes are needed, and cmph_bits is the divisor. Unlike the speed ratios above, a ratio
  // below 1 is the good one here: the lexicon is then the smaller.
  if (lexicon_bits > 0 && cmph_bits > 0)
    printf("%-34s %12.2f bits/key %-30s %12.2f bits/key ratio %.3f\n", "lexicon size (keys and numbers)",
           lexicon_bits, "cmph BDZ + 32-bit values", cmph_bits, lexicon_bits / cmph_bits);
  vqpm_speller_subsystem_free();
  benchmark::Shutdown();
  return 0;
}
