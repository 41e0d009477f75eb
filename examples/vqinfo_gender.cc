// vqinfo: the gender section of the sample job. It gives the gender of a
// list of sample names with the sample "Name" gender definition and prints
// each name's gender with the word that decided it (read from a gender
// info), then passes the same names through an include and an exclude name
// filter.
#include <stdio.h>

#include <initializer_list>

#include "vqinfo.h"

namespace {

constexpr const char* kDefinition = "Name";

void gender_of(vq_session* h, const char* name) {
  vq_gender_info* info = nullptr;
  int rc = vq_gender_info_init(h, &info);
  if (rc != 0) {
    vqinfo_error(h, "vq_gender_info_init", rc);
    return;
  }
  char gender[8];
  rc = vq_gender_determine_with_info(h, kDefinition, name, gender, info);
  if (rc < 0) {
    vqinfo_error(h, name, rc);
    vq_gender_info_free(h, info);
    return;
  }
  // The first word record that scored names the evidence.
  uint32_t words = 0;
  vq_gender_info_word_count_get(h, info, &words);
  char word[1028] = "", norm[1028], fuzzy[1028], scored[1028] = "";
  for (uint32_t i = 0; i < words && !scored[0]; i++)
    vq_gender_info_word_info_get(h, info, i, word, norm, fuzzy, scored);
  if (scored[0])
    printf("  %-24s -> %s (%s)\n", name, gender, word);
  else
    printf("  %-24s -> %s (no evidence: the default)\n", name, gender);
  vq_gender_info_free(h, info);
}

constexpr const char* const kNames[] = {"John Smith",   "Mary Anna Johnson", "Dr. Robert Brown",
                                        "Paula Garcia", "Jordan Lee",        "Annette Miller",
                                        "Zed Quinn"};

// The names a filter of that mode over the patterns passes, joined.
void show_filter(vq_session* h, uint32_t mode, const char* label) {
  vq_filter* filter = nullptr;
  int rc = vq_filter_create(h, mode, &filter);
  if (rc != 0) {
    vqinfo_error(h, "vq_filter_create", rc);
    return;
  }
  for (const char* pattern : {"^Dr\\.", "(?i)\\b(lee|quinn)$"}) {
    rc = vq_filter_append(h, filter, pattern);
    if (rc < 0) vqinfo_error(h, pattern, rc);
  }
  printf("  %s:", label);
  for (const char* name : kNames) {
    uint32_t passes = 0;
    if (vq_filter_apply(h, filter, name, &passes) == 0 && passes) printf(" \"%s\"", name);
  }
  printf("\n");
  vq_filter_destroy(h, filter);
}

}  // namespace

void show_gender(vq_session* h) {
  printf("\nGender with \"%s\":\n", kDefinition);
  for (const char* name : kNames) gender_of(h, name);
  printf("\nName filters over the same names (a title \"Dr.\" or the family names Lee and Quinn):\n");
  show_filter(h, 1, "include");
  show_filter(h, 0, "exclude");
}
