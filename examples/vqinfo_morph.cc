// vqinfo: the morphology section of the sample job. It lists the word
// categories of the sample name and address grammars, then parses a few
// names with the "Name" parse definition and a few addresses with the
// "Address" definition and prints what morphological analysis made of each
// word on the way: the word's categories with their likelihoods, in the
// order the analyzer ranked them. Everything goes through the public calls:
// the parse keeps its stages in a parse info, whose morphological-analyzer
// info is read with the vq_morph_analyzer_info_ calls.
#include <stdint.h>
#include <stdio.h>

#include "vqinfo.h"

namespace {

struct Sample {
  const char* grammar;  // grammar whose word categories are listed
  const char* defn;     // parse definition that analyses the values
  const char* values[4];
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

// One line per analysed word of info: "word  CAT like, CAT like".
void print_analysis(vq_session* h, vq_morph_analyzer_info* info) {
  uint32_t words = 0;
  int rc = vq_morph_analyzer_info_analyzed_word_list_count_get(h, info, &words);
  if (rc < 0) {
    vqinfo_error(h, "vq_morph_analyzer_info_analyzed_word_list_count_get", rc);
    return;
  }
  for (uint32_t w = 0; w < words; w++) {
    char word[VQ_SHORT_TEXT_SIZE] = "";
    uint32_t cats = 0;
    if (vq_morph_analyzer_info_analyzed_word_string_get(h, info, w, word) < 0 ||
        vq_morph_analyzer_info_analyzed_word_cat_count_get(h, info, w, &cats) < 0)
      continue;
    printf("    %-12s", word);
    for (uint32_t k = 0; k < cats; k++) {
      char abbr[VQ_SHORT_TEXT_SIZE] = "";
      uint32_t like = 0;
      if (vq_morph_analyzer_info_analyzed_word_cat_abbr_get(h, info, w, k, abbr) < 0 ||
          vq_morph_analyzer_info_analyzed_word_cat_like_get(h, info, w, k, &like) < 0)
        break;
      printf("%s %s %u", k ? "," : "", abbr, like);
    }
    printf("%s\n", cats ? "" : " (none)");
  }
}

// Parses one value with the definition and prints its analysed words.
void analyze_value(vq_session* h, const char* defn, const char* value) {
  vq_parse_info* info = nullptr;
  int rc = vq_parse_info_init(h, &info);
  if (rc != 0) {
    vqinfo_error(h, "vq_parse_info_init", rc);
    return;
  }
  vq_parse_result_token tokens[VQ_PARSE_RESULT_TOKENS];
  uint32_t count = 0;
  rc = vq_parse_with_info(h, defn, value, tokens, &count, info);
  vq_morph_analyzer_info* morph = nullptr;
  if (rc >= 0) rc = vq_parse_info_morph_analyzer_info_get(h, info, &morph);
  if (rc < 0) {
    vqinfo_error(h, value, rc);
  } else if (!morph) {
    printf("  \"%s\": no analysis kept\n", value);
  } else {
    printf("  \"%s\"\n", value);
    print_analysis(h, morph);
  }
  vq_parse_info_free(h, info);  // the analyzer info goes with it
}

}  // namespace

void show_morphology(vq_session* h) {
  static const Sample samples[] = {
      {"enusa_name_grammar", "Name",
       {"Mary Ann Smith", "Dr John Q Public Jr", "van der Berg, Anna", "Zorbek Quellmark"}},
      {"enusa_address_grammar", "Address",
       {"100 North Main Street", "42 Elm St Apt 7", "PO Box 7", "1600 Pennsylvania Ave NW"}},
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
    printf("  words as analysed by parse definition \"%s\"\n", s.defn);
    for (const char* value : s.values) analyze_value(h, s.defn, value);
    vq_grammar_unload(h, g);
  }
}
