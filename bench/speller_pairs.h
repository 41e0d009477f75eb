// The 2,000 misspellings the speller benchmarks share: codespell's
// dictionary.txt lines with one correction, the correction in the American
// English word list and the misspelling not, Latin-1 letters only,
// shuffled with a fixed seed; and the Hunspell dictionary they compare with.
#ifndef BENCH_SPELLER_PAIRS_H
#define BENCH_SPELLER_PAIRS_H

#include <algorithm>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bench_rates.h"

namespace vqbench {

inline const char kCodespell[] = "/usr/lib/python3/dist-packages/codespell_lib/data/dictionary.txt";
inline const char kAff[] = "/usr/share/hunspell/en_US.aff";
inline const char kDic[] = "/usr/share/hunspell/en_US.dic";
inline constexpr size_t kPairs = 2000;

struct pair {
  std::string wrong, right;
};

// Every code point of a UTF-8 text a Latin-1 letter.
inline bool latin1_letters(const std::string& s) {
  for (size_t i = 0; i < s.size(); i++) {
    unsigned char c = (unsigned char)s[i];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) continue;
    if ((c == 0xC3) && i + 1 < s.size()) {  // U+00C0 .. U+00FF
      unsigned cp = 0xC0 + ((unsigned char)s[i + 1] & 0x3F);
      if (cp == 0xD7 || cp == 0xF7) return false;
      i++;
      continue;
    }
    return false;
  }
  return !s.empty();
}

inline const std::vector<pair>& pairs() {
  static std::vector<pair> list = [] {
    std::set<std::string> known(vqbench::word_list().begin(), vqbench::word_list().end());
    std::vector<pair> all;
    std::ifstream in(kCodespell);
    for (std::string line; std::getline(in, line);) {
      size_t arrow = line.find("->");
      if (arrow == std::string::npos) continue;
      std::string wrong = line.substr(0, arrow), right = line.substr(arrow + 2);
      if (right.find(',') != std::string::npos || right.find(' ') != std::string::npos) continue;
      if (!known.count(right) || known.count(wrong)) continue;
      if (!latin1_letters(wrong) || !latin1_letters(right)) continue;
      all.push_back({wrong, right});
    }
    std::mt19937 rng(20260729);
    for (size_t i = all.size(); i > 1; i--) std::swap(all[i - 1], all[rng() % i]);  // a fixed order everywhere
    if (all.size() > kPairs) all.resize(kPairs);
    return all;
  }();
  return list;
}

// The share of the pairs whose correction suggest(pair) puts first, and
// among its first five.
struct accuracy {
  double top1 = 0, top5 = 0;
};

template <typename F>
accuracy measure(F suggest) {
  accuracy a;
  for (const pair& p : pairs()) {
    std::vector<std::string> got = suggest(p);
    if (!got.empty() && got[0] == p.right) a.top1++;
    for (size_t k = 0; k < got.size() && k < 5; k++)
      if (got[k] == p.right) {
        a.top5++;
        break;
      }
  }
  a.top1 /= (double)pairs().size();
  a.top5 /= (double)pairs().size();
  return a;
}

}  // namespace vqbench

#endif  // BENCH_SPELLER_PAIRS_H
