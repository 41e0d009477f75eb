// Language guesses over held-out texts: sentences of Debian's translated
// manual pages (manpages-de, -fr, -es, -it, -nl and the English pages),
// which the sample's trigram training never saw. The engine scores each
// text under the six sample language-guess definitions and takes the best;
// the peer in the same run is the compact language detector of Debian's
// libcld2, which knows some eighty languages (a guess outside the six counts
// as wrong). Rates are texts per second; accuracy is given overall and by
// text length (under 30 characters, 30 to 100, longer). Without the manual
// pages the program says so and measures nothing.
#include <benchmark/benchmark.h>
#include <ctype.h>
#include <stdio.h>
#include <string.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#if VQ_HAVE_CLD2
#include <cld2/public/compact_lang_det.h>
#endif

#include "bench_util.h"

namespace {

struct Language {
  const char* name;     // the sample definition
  const char* man_dir;  // its manual pages
#if VQ_HAVE_CLD2
  CLD2::Language cld2;
#endif
};
const Language kLanguages[] = {
#if VQ_HAVE_CLD2
    {"English", "/usr/share/man/man1", CLD2::ENGLISH}, {"French", "/usr/share/man/fr/man1", CLD2::FRENCH},
    {"German", "/usr/share/man/de/man1", CLD2::GERMAN}, {"Spanish", "/usr/share/man/es/man1", CLD2::SPANISH},
    {"Italian", "/usr/share/man/it/man1", CLD2::ITALIAN}, {"Dutch", "/usr/share/man/nl/man1", CLD2::DUTCH},
#else
    {"English", "/usr/share/man/man1"}, {"French", "/usr/share/man/fr/man1"},
    {"German", "/usr/share/man/de/man1"}, {"Spanish", "/usr/share/man/es/man1"},
    {"Italian", "/usr/share/man/it/man1"}, {"Dutch", "/usr/share/man/nl/man1"},
#endif
};
constexpr int kLanguageCount = 6;
constexpr size_t kPerBucket = 100;  // texts per language and length class

struct Text {
  std::string text;
  int language;
};

int bucket_of(size_t length) { return length < 30 ? 0 : length <= 100 ? 1 : 2; }
const char* const kBuckets[] = {"under 30", "30 to 100", "over 100"};

// The running text of a manual page: request lines dropped, font escapes
// removed, blanks squeezed. A line with any other escape (special
// characters, strings, numbers) is dropped whole, so that no word comes out
// with letters missing.
std::string page_text(const std::string& path) {
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) return "";
  std::string out;
  char line[4096];
  while (gzgets(f, line, sizeof line)) {
    if (line[0] == '.' || line[0] == '\'') continue;
    std::string kept;
    bool whole = true;
    for (const char* p = line; *p && whole; p++) {
      if (*p != '\\') {
        kept += (*p == '\n' || *p == '\t') ? ' ' : *p;
        continue;
      }
      p++;
      if (*p == 'f' && p[1] && p[1] != '[' && p[1] != '(') p++;  // \fB, \fI, \fR, \fP
      else if (*p == '-') kept += '-';
      else if (*p == '&') continue;
      else whole = false;
    }
    if (whole) out += kept;
  }
  gzclose(f);
  std::string squeezed;
  for (char c : out)
    if (!(c == ' ' && (squeezed.empty() || squeezed.back() == ' '))) squeezed += c;
  return squeezed;
}

// Translated pages keep some sentences in English: a sentence of another
// language with two or more of these words is left out.
bool english_left_in(const std::string& s) {
  static const char* const kWords[] = {"the", "and", "of", "to", "that", "with", "for",
                                       "are", "this", "from", "when", "which", "by"};
  int found = 0;
  size_t start = 0;
  while (start < s.size()) {
    size_t end = s.find(' ', start);
    if (end == std::string::npos) end = s.size();
    std::string w = s.substr(start, end - start);
    for (const char* k : kWords) found += w == k;
    start = end + 1;
  }
  return found >= 2;
}

// A sentence worth guessing: mostly letters and blanks, at least three
// words, no option lists or file names.
bool prose(const std::string& s) {
  size_t letters = 0, words = 1;
  for (unsigned char c : s) {
    if (isalpha(c) || c >= 0x80) letters++;
    if (c == ' ') words++;
    if (c == '/' || c == '=' || c == '<' || c == '>' || c == '[' || c == '{') return false;
  }
  return words >= 3 && letters * 10 >= s.size() * 8;
}

// Up to kPerBucket texts of each length class from one language's pages:
// whole sentences give the middle and long classes, the first words of a
// sentence the short one.
void collect(int language, std::vector<Text>& texts) {
  size_t have[3] = {0, 0, 0};
  std::error_code ec;
  std::vector<std::filesystem::path> pages;
  for (const auto& e : std::filesystem::directory_iterator(kLanguages[language].man_dir, ec))
    pages.push_back(e.path());
  std::sort(pages.begin(), pages.end());
  for (const auto& page : pages) {
    if (have[0] >= kPerBucket && have[1] >= kPerBucket && have[2] >= kPerBucket) break;
    std::string body = page_text(page.string());
    size_t start = 0;
    for (size_t i = 0; i + 1 < body.size(); i++) {
      if (!(body[i] == '.' && body[i + 1] == ' ')) continue;
      std::string s = body.substr(start, i - start);
      start = i + 2;
      while (!s.empty() && s[0] == ' ') s.erase(0, 1);
      if (!prose(s) || (language != 0 && english_left_in(s))) continue;
      int b = bucket_of(s.size());
      if (b > 0 && have[b] < kPerBucket) {
        texts.push_back({s, language});
        have[b]++;
      }
      size_t cut = s.find(' ', 12);
      if (cut != std::string::npos && cut < 30 && have[0] < kPerBucket) {
        texts.push_back({s.substr(0, cut), language});
        have[0]++;
      }
    }
  }
}

const std::vector<Text>& held_out() {
  static std::vector<Text> texts = [] {
    std::vector<Text> t;
    for (int l = 0; l < kLanguageCount; l++) collect(l, t);
    return t;
  }();
  return texts;
}

vq_session* handle() {
  static vq_session* h = [] {
    vq_session* s = vqbench::sample_kb_handle("vq_bench_langguess");
    if (vq_session_encoding_set(s, 13) != 0) abort();  // UTF-8
    return s;
  }();
  return h;
}

// The engine's guess: the definition with the highest score.
int engine_guess(vq_session* h, const std::string& text) {
  int best = -1;
  uint32_t best_score = 0;
  for (int l = 0; l < kLanguageCount; l++) {
    uint32_t score = 0;
    if (vq_language_guess_score(h, kLanguages[l].name, text.c_str(), &score) < 0) abort();
    if (best < 0 || score > best_score) best = l, best_score = score;
  }
  return best;
}

#if VQ_HAVE_CLD2
int cld2_guess(const std::string& text) {
  bool reliable = false;
  CLD2::Language got = CLD2::DetectLanguage(text.data(), (int)text.size(), true, &reliable);
  for (int l = 0; l < kLanguageCount; l++)
    if (kLanguages[l].cld2 == got) return l;
  return -1;
}
#endif

void BM_EngineGuess(benchmark::State& state) {
  const auto& texts = held_out();
  if (texts.empty()) {
    state.SkipWithError("no manual pages installed");
    return;
  }
  vq_session* h = handle();
  size_t right = 0;
  for (auto _ : state)
    for (const Text& t : texts) right += engine_guess(h, t.text) == t.language;
  state.SetItemsProcessed((int64_t)(state.iterations() * texts.size()));
  benchmark::DoNotOptimize(right);
}
BENCHMARK(BM_EngineGuess)->Unit(benchmark::kMillisecond);

#if VQ_HAVE_CLD2
void BM_Cld2Guess(benchmark::State& state) {
  const auto& texts = held_out();
  if (texts.empty()) {
    state.SkipWithError("no manual pages installed");
    return;
  }
  size_t right = 0;
  for (auto _ : state)
    for (const Text& t : texts) right += cld2_guess(t.text) == t.language;
  state.SetItemsProcessed((int64_t)(state.iterations() * texts.size()));
  benchmark::DoNotOptimize(right);
}
BENCHMARK(BM_Cld2Guess)->Unit(benchmark::kMillisecond);
#endif

// Accuracy of one guesser, overall and by length class.
template <class Guess>
void accuracy(const char* who, Guess&& guess) {
  const auto& texts = held_out();
  size_t right[4] = {}, all[4] = {};
  for (const Text& t : texts) {
    int b = bucket_of(t.text.size());
    bool ok = guess(t.text) == t.language;
    right[b] += ok;
    all[b]++;
    right[3] += ok;
    all[3]++;
  }
  printf("%-8s accuracy %5.1f%% of %zu texts;", who, all[3] ? 100.0 * right[3] / all[3] : 0.0,
         all[3]);
  for (int b = 0; b < 3; b++)
    printf(" %s: %5.1f%% of %zu;", kBuckets[b], all[b] ? 100.0 * right[b] / all[b] : 0.0, all[b]);
  printf("\n");
}

void summary() {
  const auto& texts = held_out();
  if (texts.empty()) {
    printf("language guess: no manual pages installed (manpages-de, -fr, -es, -it, -nl)\n");
    return;
  }
  vq_session* h = handle();
  accuracy("engine", [&](const std::string& t) { return engine_guess(h, t); });
#if VQ_HAVE_CLD2
  accuracy("libcld2", [](const std::string& t) { return cld2_guess(t); });
  size_t sink = 0;
  auto engine = [&] {
    for (const Text& t : texts) sink += engine_guess(h, t.text);
  };
  auto peer = [&] {
    for (const Text& t : texts) sink += cld2_guess(t.text);
  };
  vqbench::report("language guess, six definitions", vqbench::compare_rates(engine, peer, texts.size(), 3),
                  "libcld2 DetectLanguage", 0.5);
  if (sink == 1) printf(" ");
#else
  printf("language guess: built without libcld2 (libcld2-dev): no peer\n");
#endif
}

}  // namespace

int main(int argc, char** argv) {
  return vqbench::run_with_summary(argc, argv, summary, "bench_langguess");
}
