// Fuzzes the locale guess: random texts guessed over the four locales of
// the locale-guess test knowledge base (testdata/guess) with word analysis
// on (ENUSA's definitions chop, analyse and match patterns by element and
// by phrase), with and without an info object whose getters are walked.
// The caller's current locale must come back after every run.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_util.h"
#include "tamsel.h"

// Session shared by every run: the initializer builds the knowledge base, opens this handle and
// makes 29840 its current locale. Each input then guesses and scores on it, and the info walk
// reads through it, so any state one run leaves behind reaches the next.
static vq_session* handle = nullptr;
static const int32_t kLocales[] = {800000, 29000, 29840, 29124, 12345};
static const char* const kNames[] = {"Guess", "Weights", "PhraseAddress", "Any", "Stopper"};

static std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  namespace fs = std::filesystem;
  // Derived from the path the compiler was given for this source, two levels up; if that path is
  // relative, the test data is found only from the matching working directory.
  fs::path source = fs::path(__FILE__).parent_path().parent_path() / "testdata" / "guess";
  std::string kb = vqfuzz::make_kb_root("vqfuzz-guess-kb");
  fs::path root(kb);
  vq_session* plain = vqfuzz::open_handle();
  const char* const files[][2] = {
      {"gs_digits.xml", "regexlib/gs_digits.mrl"}, {"gs_lower.xml", "regexlib/gs_lower.mrl"},
      {"gs_upper.xml", "regexlib/gs_upper.mrl"},   {"gs_grammar.xml", "grammar/gs_grammar.mrl"},
      {"gs_words.xml", "vocab/gs_words.mrl"},      {"gs_more.xml", "vocab/gs_more.mrl"},
      {"l1.loc.xml", "locale/l1.loc.mrl"},         {"en.loc.xml", "locale/en.loc.mrl"},
      {"enusa.loc.xml", "locale/enusa.loc.mrl"},   {"encan.loc.xml", "locale/encan.loc.mrl"}};
  for (const auto& f : files) {
    // A file that cannot be opened yields an empty string here, not an error.
    std::string text = read_all(source / f[0]);
    vqfuzz::install_scrambled(plain, text.data(), text.size(), (root / f[1]).string());
  }
  vq_close(plain);
  fs::path exec = fs::temp_directory_path() / "vqfuzz-guess-exec";
  fs::create_directories(exec / "bin");
  // The stream does not create directories, so bin has to exist first; the file holds a single
  // newline.
  std::ofstream(exec / "bin" / "libtamsl98.so").put('\n');
  setenv("VQEXEC_HOME", exec.string().c_str(), 1);
  vq_session* edit = nullptr;
  int rc = vq_init_edit_mode(&edit, kb.c_str());
  // Once one conversion fails the rest are skipped, so rc keeps the first failing code for the
  // message below.
  for (const char* v : {"gs_words", "gs_more"}) {
    std::string compiled = (root / "vocab" / (std::string(v) + ".mrv")).string();
    if (rc == 0) rc = vq_vocab_file_convert(edit, 0, v, compiled.c_str());
  }
  if (rc != 0) {
    fprintf(stderr, "fuzz_guess_locale: the vocabularies could not be compiled (%d)\n", rc);
    abort();
  }
  vq_close(edit);
  handle = vqfuzz::open_kb_handle(kb);
  for (int32_t code : {29840, 29124})
    if (vq_mrl_locale_load(handle, (uint32_t)code, 0xFFFFFFFFu) < 0) abort();
  // The check at the end of every run compares against this same code, so the two must change
  // together.
  if (vq_locale_set(handle, 29840) != 0) abort();
  return 0;
}

// Reads every getter of a filled info object; scores stay in range.
static void walk(vq_guess_info* info) {
  char text[1028];
  uint32_t n = 0, count = 0, a = 0, b = 0, c = 0;
  double s = 0, w = 0;
  int32_t code = 0;
  vq_guess_info_pruned_locales_count_get(handle, info, &n);
  // Runs one past the last index on purpose, here and in the inner loops, so the getters also meet
  // an out-of-range index.
  for (uint32_t l = 0; l <= n; l++) {
    vq_guess_info_pruned_locale_get(handle, info, l, &code);
    // The range test applies only when the call succeeded; s is reused by other getters below and
    // may hold an unrelated value.
    if (vq_guess_info_score_get(handle, info, l, &s) == 0 && (s < 0 || s > 1000)) abort();
    vq_guess_info_known_regexlib_count_get(handle, info, l, &count);
    for (uint32_t k = 0; k <= count; k++)
      vq_guess_info_known_regexlib_info_get(handle, info, l, k, text, &a, &b, &s);
    vq_guess_info_chopped_word_list_count_get(handle, info, l, &count);
    // The cap of 40 bounds the work: a count of 3 tries 0 to 3, while a count of 100 stops at 39.
    for (uint32_t k = 0; k <= count && k < 40; k++) vq_guess_info_chopped_word_get(handle, info, l, k, text);
    vq_guess_info_pattern_score_get(handle, info, l, &s, &w);
    vq_guess_info_pattern_count_get(handle, info, l, &count);
    for (uint32_t p = 0; p <= count; p++) {
      vq_guess_info_pattern_info_get(handle, info, l, p, &a, &b, &c, &s);
      uint32_t phrases = 0;
      vq_guess_info_pattern_phrase_count_get(handle, info, l, p, &phrases);
      for (uint32_t e = 0; e <= phrases && e < 40; e++) {
        vq_guess_info_pattern_phrase_string_get(handle, info, l, p, e, text);
        uint32_t sols = 0;
        vq_guess_info_pattern_phrase_solution_count_get(handle, info, l, p, e, &sols);
        // Reset for each phrase, so a rule already freed is never seen again.
        vq_solution_rule* rule = nullptr;
        if (vq_guess_info_pattern_best_phrase_solution_rule_get(handle, info, l, p, e, &rule) == 0 &&
            rule) {
          vq_guess_info_pattern_phrase_solution_rule_string_get(handle, info, l, rule, text);
          vq_solution_rule_free(handle, rule);
        }
      }
    }
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (size > 4096) size = 4096;
  // The first byte picks the definition and the caller's list.
  const char* name = kNames[data[0] % 5];
  // Gives 1 to 5, the length of the prefix of kLocales in use. For byte 27, 27 % 5 = 2 picks
  // "PhraseAddress" and 27 >> 3 = 3 gives a count of 4, leaving out 12345.
  uint32_t count = 1 + (data[0] >> 3) % 5;
  // The calls get c_str(), so the guessed text ends at the first zero byte.
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  int32_t locales[5];
  memcpy(locales, kLocales, sizeof locales);
  int32_t guessed = 0, score = 0;
  if (vq_guess_locale(handle, name, text.c_str(), locales, nullptr, count, &guessed) == 0 &&
      guessed != -1) {
    bool listed = false;
    // Only the first count entries are valid answers; a code further along the array aborts.
    for (uint32_t i = 0; i < count; i++) listed = listed || guessed == locales[i];
    if (!listed) abort();
  }
  if (vq_guess_locale_score(handle, name, text.c_str(), 29840, &score) == 0 &&
      (score < 0 || score > 1000))
    abort();
  vq_guess_info* info = nullptr;
  if (vq_guess_info_init(handle, &info) != 0) abort();
  if (vq_guess_locale_with_info(handle, name, text.c_str(), locales, nullptr, count, &guessed,
                                info) == 0)
    walk(info);
  vq_guess_info_free(handle, info);
  int32_t current = 0;
  // The handle outlives the run, so a changed locale would also affect later inputs.
  if (vq_locale_get(handle, &current) != 0 || current != 29840) abort();
  return 0;
}
