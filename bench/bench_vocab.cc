// Exact vocabulary lookup over the 73,000-odd distinct upper-cased words of
// Debian's American English list (wamerican), in a vocabulary made through
// the public calls (vq_vocabulary_create, vq_vocab_edit_word_set,
// vq_vocab_edit_prepare), beside std::unordered_map<std::string, int> over
// the same words. The probes are every word in a shuffled order and as many
// words that are not in the list; both sides find the same ones.
// Vocabularies have no public exact lookup: the engine's own lookup
// (vqi_vocab_word_find, which chopping, parsing and standardization use) is
// timed.
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench_util.h"
#include "vqi_vocab.h"

int main() {
  std::set<std::string> unique;
  for (std::string w : vqbench::dictionary_words(200000)) {
    if (w.find('\'') != std::string::npos) continue;
    for (char& c : w)
      if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
    unique.insert(w);
  }
  if (unique.size() < 50000) {
    fprintf(stderr, "bench_vocab: the word list (Debian wamerican) is missing\n");
    return 1;
  }
  std::vector<std::string> words(unique.begin(), unique.end());
  vq_session* h = vqbench::edit_handle("vqbench-vocab");
  int32_t index = -1;
  if (vq_vocabulary_create(h, &index) != 0 || vq_vocab_edit_numcategories_set(h, index, 1) != 0 ||
      vq_vocab_edit_category_set(h, index, 0, "WORD", "Word") != 0 ||
      vq_vocab_edit_numwords_set(h, index, (int32_t)words.size()) != 0)
    abort();
  for (size_t i = 0; i < words.size(); i++)
    if (vq_vocab_edit_word_set(h, index, (int32_t)i, words[i].c_str(), 1) != 0 ||
        vq_vocab_edit_wordcat_set(h, index, (int32_t)i, 0, "WORD", 10 + (int32_t)(i % 80)) != 0)
      abort();
  if (vq_vocab_edit_prepare(h, index) != 0) abort();
  vq_vocab* vocab = nullptr;
  if (vqi_vocab_get(h, (uint32_t)index, &vocab) != 0) abort();

  std::unordered_map<std::string, int> map;
  for (size_t i = 0; i < words.size(); i++) map.emplace(words[i], (int)i);
  std::vector<std::string> probes = words;
  for (const std::string& w : words) probes.push_back(w + "Q");
  std::shuffle(probes.begin(), probes.end(), std::mt19937(42));

  size_t engine_found = 0, peer_found = 0;
  for (const std::string& p : probes) {
    uint32_t found = 0;
    const vq_vocab_word_entry* e = nullptr;
    vqi_vocab_word_find(vocab, p.c_str(), &found, &e);
    engine_found += found;
    peer_found += map.count(p);
  }
  printf("vocabulary: %zu words, %zu probes; found %zu (engine) and %zu (map)\n", words.size(),
         probes.size(), engine_found, peer_found);
  if (engine_found != peer_found) return 1;
  size_t sink = 0;
  auto engine = [&] {
    for (const std::string& p : probes) {
      uint32_t found = 0;
      const vq_vocab_word_entry* e = nullptr;
      vqi_vocab_word_find(vocab, p.c_str(), &found, &e);
      sink += found;
    }
  };
  auto peer = [&] {
    for (const std::string& p : probes) {
      auto it = map.find(p);
      sink += it != map.end();
    }
  };
  vqbench::report("vocabulary exact lookup, 73k words", vqbench::compare_rates(engine, peer, probes.size()),
                  "std::unordered_map", 1.0);
  if (sink == 1) printf(" ");
  vq_vocabulary_unload(h, index);
  vq_close(h);
  vqbench::print_peak_rss("bench_vocab");
  return 0;
}
