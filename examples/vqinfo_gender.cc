// vqinfo: the gender section of the sample job. It gives the gender of a
// list of sample names with the sample "Name" gender definition and prints
// each name's gender with the word that decided it (read from a gender
// info).
#include <stdio.h>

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

}  // namespace

void show_gender(vq_session* h) {
  printf("\nGender with \"%s\":\n", kDefinition);
  static const char* const names[] = {"John Smith",     "Mary Anna Johnson", "Dr. Robert Brown",
                                      "Paula Garcia",   "Jordan Lee",        "Annette Miller",
                                      "Zed Quinn"};
  for (const char* name : names) gender_of(h, name);
}
