// vqinfo: the morphology section of the sample job. It loads the sample
// name and address grammars, lists their word categories, and shows the
// categories that morphological analysis gives each word of a few names and
// addresses: the words are chopped with the built-in whitespace chopper and
// looked up in the sample vocabularies of the same names when the knowledge
// base has them; numbers get "NUM" and other words the grammar's fallback
// category. The analysis runs through the engine's own analyzer, whose info
// object is read with the public vq_morph_analyzer_info_ calls; that part
// needs the engine's internals, so it is there when the job is linked with
// the static engine (which defines VQ_BUILDING_ENGINE), and the shared
// library build lists the grammars only.
#include <stdio.h>
#include <string.h>

#include "vqinfo.h"
#if defined(VQ_BUILDING_ENGINE)
#include "vqi_chop.h"
#include "vqi_morph.h"
#include "vqi_vocab.h"
#endif

namespace {

struct Sample {
  const char* grammar;   // grammar and vocabulary name
  const char* fallback;  // default category of unknown words
  const char* values[3];
};

// The word categories (those without rules) of a grammar, on one line.
void print_word_categories(vq_session* h, int32_t g) {
  int32_t count = 0;
  vq_grammar_category_count_get(h, g, &count);
  printf("  word categories:");
  for (int32_t c = 0; c < count; c++) {
    char abbrev[VQ_SHORT_TEXT_SIZE] = "", name[VQ_SHORT_TEXT_SIZE] = "";
    int32_t rules = 0;
    if (vq_grammar_category_info_get(h, g, c, abbrev, name, &rules) == 0 && rules == 0)
      printf(" %s", abbrev);
  }
  printf("\n");
}

#if defined(VQ_BUILDING_ENGINE)
// Analyses one value and prints "word: CAT likelihood, ..." per word.
void analyze_value(vq_session* h, const vq_morph_analyzer* analyzer, const char* value) {
  vq_chop_result chop;
  memset(&chop, 0, sizeof chop);
  int rc = vqi_chopper_chop(h, nullptr, -2, value, &chop);
  vq_morph_analyzer_info* info = nullptr;
  if (rc >= 0) rc = vqi_morph_analyzer_info_create(&info);
  vq_word_list* list = nullptr;
  if (rc >= 0) rc = vqi_morph_analyze(h, analyzer, &chop, VQ_MORPH_KEEP_TEXT, &list, info);
  if (rc < 0) {
    vqinfo_error(h, value, rc);
  } else {
    printf("  \"%s\"\n", value);
    uint32_t words = 0;
    vq_morph_analyzer_info_analyzed_word_list_count_get(h, info, &words);
    for (uint32_t w = 0; w < words; w++) {
      char word[VQ_SHORT_TEXT_SIZE] = "";
      uint32_t cats = 0;
      vq_morph_analyzer_info_analyzed_word_string_get(h, info, w, word);
      vq_morph_analyzer_info_analyzed_word_cat_count_get(h, info, w, &cats);
      printf("    %-12s", word);
      for (uint32_t k = 0; k < cats; k++) {
        char abbr[VQ_SHORT_TEXT_SIZE] = "";
        uint32_t like = 0;
        vq_morph_analyzer_info_analyzed_word_cat_abbr_get(h, info, w, k, abbr);
        vq_morph_analyzer_info_analyzed_word_cat_like_get(h, info, w, k, &like);
        printf("%s %s %u", k ? "," : "", abbr, like);
      }
      printf("%s\n", cats ? "" : " (none)");
    }
  }
  if (list) vqi_word_list_clear(list);
  vqi_morph_analyzer_info_free(info);
  vqi_chop_result_free(&chop);
}

// Analyses the sample values with the vocabulary of the grammar's name.
void analyze_values(vq_session* h, const Sample& s) {
  vq_defn_vocab vocab = {VQ_LIB_NO_INDEX, 0};
  vq_fuzzy_vocab_lookup_params fuzzy = {0, 80, nullptr, 0};
  uint32_t vocab_count = 0;
  if (vqi_vocab_instantiate(h, s.grammar, nullptr, VQ_VOCAB_FORM_XML, &vocab.library) == 0) {
    vq_vocab* loaded = nullptr;
    if (vqi_vocab_get(h, vocab.library, &loaded) == 0) vocab_count = 1;
  }
  if (!vocab_count) printf("  (no vocabulary %s: numbers and fallbacks only)\n", s.grammar);
  vq_ptrarray defaults;
  vq_morph_analyzer analyzer;
  vqi_default_cat_list_init(h, &defaults);
  vqi_default_cat_list_append(h, &defaults, s.fallback, 10);
  vqi_morph_analyzer_init(h, &analyzer);
  vqi_morph_analyzer_set(h, &analyzer, 0, nullptr, nullptr, 0, &defaults, 1, 1, VQ_LIB_NO_INDEX,
                         vocab_count, vocab_count ? &vocab : nullptr, &fuzzy);
  for (const char* value : s.values) analyze_value(h, &analyzer, value);
  vqi_morph_analyzer_init(h, &analyzer);
  vqi_default_cat_list_free(h, &defaults);
}
#else
// Without the engine's internals: the values and their words as chopped.
void analyze_values(vq_session* h, const Sample& s) {
  for (const char* value : s.values) {
    static char buffers[8][VQ_SHORT_TEXT_SIZE];
    char* words[8];
    for (int i = 0; i < 8; i++) words[i] = buffers[i];
    int32_t count = 8;
    if (vq_chop_string(h, -2, value, words, &count) < 0) continue;
    printf("  \"%s\":", value);
    for (int32_t w = 0; w < count; w++) printf(" [%s]", words[w]);
    printf(" (word categories need the static engine build)\n");
  }
}
#endif

}  // namespace

void show_morphology(vq_session* h) {
  static const Sample samples[] = {
      {"enusa_name_grammar", "FAMILY", {"Mary Ann Smith", "Dr John Q Public Jr", "van der Berg Anna"}},
      {"enusa_address_grammar", "WORD", {"100 North Main Street", "42 Elm St Apt 7", "PO Box 7"}},
  };
  for (const Sample& s : samples) {
    int32_t g = -1;
    int rc = vq_grammar_load(h, s.grammar, &g);
    int32_t count = 0;
    if (rc >= 0) rc = vq_grammar_category_count_get(h, g, &count);
    if (rc < 0) {
      vqinfo_error(h, s.grammar, rc);
      continue;
    }
    printf("grammar:           %s, %d categories\n", s.grammar, count);
    print_word_categories(h, g);

    analyze_values(h, s);
    vq_grammar_unload(h, g);
  }
}
