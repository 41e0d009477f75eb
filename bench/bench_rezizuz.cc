// The phonetic key of the sample knowledge base's name-sounds library
// (vq_rezizuz_execute on enusa_names) over 20,000 words of Debian's American
// English list and over 200 tokens of 1000 letters, beside the Metaphone,
// Soundex and NYSIIS of jellyfish's C functions (Debian python3-jellyfish,
// called through dlopen) on the same words in the same run. A last line
// gives the rule engine alone (vqi_phx_execute, without the public call
// around it) beside Metaphone, with its time per word; it is printed only,
// not added to the summary.
//
// The engine's keys are checked against the keys kept in
// testdata/rezizuz/enusa_names_keys.tsv (word, tab, key; one a line): a
// faster rule engine must give every key as before.
//
//   bench_rezizuz [--record=<file>]   writes the keys of today's engine
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_util.h"
#include "jellyfish.h"
#include "vqi_encoding.h"
#include "vqi_rezizuz.h"

namespace {

constexpr size_t kWords = 20000;
constexpr size_t kLongTokens = 200;
constexpr size_t kLongLetters = 1000;

// The keys file beside the sources.
std::string keys_file() {
  return (vqbench::source_dir() / "testdata" / "rezizuz" /
          "enusa_names_keys.tsv")
      .string();
}

// 200 tokens of 1000 letters each: the letters of consecutive words run
// together.
std::vector<std::string> long_tokens(const std::vector<std::string>& words) {
  std::vector<std::string> tokens;
  size_t w = 0;
  for (size_t t = 0; t < kLongTokens && !words.empty(); t++) {
    std::string token;
    while (token.size() < kLongLetters) {
      for (char c : words[w++ % words.size()])
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) token += c;
    }
    token.resize(kLongLetters);
    tokens.push_back(token);
  }
  return tokens;
}

// The engine's keys of the texts, or an empty list when a call fails.
std::vector<std::string> engine_keys(vq_session* h, int32_t lib, const std::vector<std::string>& in) {
  std::vector<std::string> keys;
  char out[1025];
  for (const std::string& s : in) {
    if (vq_rezizuz_execute(h, lib, s.c_str(), out, 1024) < 0) return {};
    keys.push_back(out);
  }
  return keys;
}

}  // namespace

int main(int argc, char** argv) {
  setlocale(LC_CTYPE, "C.UTF-8");
  std::string record;
  for (int i = 1; i < argc; i++)
    if (strncmp(argv[i], "--record=", 9) == 0) record = argv[i] + 9;
  vq_session* h = vqbench::sample_kb_handle("vqbench-rezizuz");
  int32_t lib = -1;
  if (vq_rezizuz_load(h, "enusa_names", &lib) < 0) {
    fprintf(stderr, "bench_rezizuz: the library enusa_names does not load\n");
    return 1;
  }
  vq_session_encoding_set(h, VQ_ENCODING_UTF8);
  std::vector<std::string> words = vqbench::dictionary_words(kWords, 5);
  if (words.size() < kWords) {
    fprintf(stderr, "bench_rezizuz: the word list (Debian wamerican) is missing\n");
    return 1;
  }
  std::vector<std::string> longs = long_tokens(words);
  std::vector<std::string> all = words;
  all.insert(all.end(), longs.begin(), longs.end());
  std::vector<std::string> keys = engine_keys(h, lib, all);
  if (keys.size() != all.size()) {
    fprintf(stderr, "bench_rezizuz: the engine failed on a word\n");
    return 1;
  }
  if (!record.empty()) {
    std::ofstream f(record);
    for (size_t i = 0; i < all.size(); i++) f << all[i] << '\t' << keys[i] << '\n';
    printf("bench_rezizuz: %zu keys written to %s\n", all.size(), record.c_str());
    return 0;
  }
  // Every key as kept.
  {
    std::ifstream f(keys_file());
    std::string line;
    size_t checked = 0, differ = 0;
    std::vector<std::string> in, want;
    while (std::getline(f, line)) {
      size_t tab = line.find('\t');
      if (tab == std::string::npos) continue;
      in.push_back(line.substr(0, tab));
      want.push_back(line.substr(tab + 1));
    }
    std::vector<std::string> got = engine_keys(h, lib, in);
    for (size_t i = 0; i < in.size() && i < got.size(); i++, checked++)
      if (got[i] != want[i] && differ++ < 5)
        printf("  key differs: %s -> %s, kept %s\n", in[i].c_str(), got[i].c_str(), want[i].c_str());
    printf("phonetic keys: %zu of %zu as kept in %s\n", checked - differ, in.size(),
           keys_file().c_str());
    if (in.empty() || differ || got.size() != in.size()) return 1;
  }
  if (vqbench::check_only()) return 0;
  vqbench::Jellyfish jf;
  if (!jf.ready()) {
    fprintf(stderr, "bench_rezizuz: jellyfish's C functions (Debian python3-jellyfish) not found\n");
    return 1;
  }
  std::vector<std::wstring> wide;
  for (const std::string& w : words) wide.push_back(vqbench::widen(w));
  char out[1025];
  size_t sink = 0;
  auto engine_over = [&](const std::vector<std::string>& v) {
    return [&, p = &v] {
      for (const std::string& s : *p) {
        vq_rezizuz_execute(h, lib, s.c_str(), out, 1024);
        sink += (unsigned char)out[0];
      }
    };
  };
  auto peer_over = [&](const std::vector<std::string>& v, int which) {
    return [&, p = &v, which] {
      for (const std::string& s : *p) {
        void* r = which == 0 ? (void*)jf.metaphone(s.c_str()) : (void*)jf.soundex(s.c_str());
        sink += r != nullptr;
        free(r);
      }
    };
  };
  auto nysiis_over = [&](const std::vector<std::wstring>& v) {
    return [&, p = &v] {
      for (const std::wstring& s : *p) {
        void* r = jf.nysiis(s.c_str(), (int)s.size());
        sink += r != nullptr;
        free(r);
      }
    };
  };
  printf("phonetic key, enusa_names: %zu words, %zu tokens of %zu letters\n", words.size(),
         longs.size(), kLongLetters);
  vqbench::report("phonetic key, 20k words", vqbench::compare_rates(engine_over(words), peer_over(words, 0), words.size()),
                  "jellyfish metaphone (C)", 0.5);
  vqbench::report("phonetic key, 20k words", vqbench::compare_rates(engine_over(words), peer_over(words, 1), words.size()),
                  "jellyfish soundex (C)", 0.5);
  vqbench::report("phonetic key, 20k words", vqbench::compare_rates(engine_over(words), nysiis_over(wide), words.size()),
                  "jellyfish nysiis (C)", 0.5);
  vqbench::report("phonetic key, 1000-letter tokens",
                  vqbench::compare_rates(engine_over(longs), peer_over(longs, 0), longs.size()),
                  "jellyfish metaphone (C)", 0.5);
  // The rule engine alone, without the public call around it, in turns with
  // metaphone: what the engine's own work per word costs.
  {
    vq_rezizuz* rules = nullptr;
    if (vqi_rezizuz_get(h, (uint32_t)lib, &rules) == 0) {
      vq_rezizuz_context* ctx = (vq_rezizuz_context*)h->rezizuz_context;
      auto alone = [&] {
        for (const std::string& s : words) {
          vqi_phx_execute(h, rules, ctx, s.c_str(), out, 1024);
          sink += (unsigned char)out[0];
        }
      };
      vqbench::Comparison c = vqbench::compare_rates(alone, peer_over(words, 0), words.size());
      printf("%-44s engine %12.0f/s  %-28s %12.0f/s  ratio %.2fx (%.0f ns a word)\n",
             "rule engine alone, 20k words", c.engine, "jellyfish metaphone (C)", c.peer,
             c.ratio(), c.engine > 0 ? 1e9 / c.engine : 0);
    }
  }
  if (sink == 1) printf(" ");
  vq_rezizuz_unload(h, lib);
  vqbench::print_peak_rss("bench_rezizuz");
  return 0;
}
