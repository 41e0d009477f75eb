// vqinfo: the identification section of the sample job. It identifies a
// list of sample values with the sample "Individual or Organization"
// definition and prints each value's entity value, with the score that
// decided it (read from an identification info) or the known organization
// that answered at once.
#include <stdio.h>

#include "vqinfo.h"

namespace {

constexpr const char* kDefinition = "Individual or Organization";

void identify_value(vq_session* h, const char* value) {
  vq_ident_info* info = nullptr;
  int rc = vq_ident_info_init(h, &info);
  if (rc != 0) {
    vqinfo_error(h, "vq_ident_info_init", rc);
    return;
  }
  char result[1028];
  rc = vq_identify_with_info(h, kDefinition, value, result, info);
  if (rc < 0) {
    vqinfo_error(h, value, rc);
    vq_ident_info_free(h, info);
    return;
  }
  char known[132] = "";
  vq_ident_info_known_identity_get(h, info, known);
  if (known[0]) {
    printf("  %-30s -> %s (a known organization)\n", value, result);
  } else {
    uint32_t count = 0;
    int32_t best = 0;
    vq_ident_info_id_count_get(h, info, &count);
    for (uint32_t k = 0; k < count; k++) {
      int32_t score = 0;
      vq_ident_info_id_score_get(h, info, k, &score);
      if (score > best) best = score;
    }
    printf("  %-30s -> %s (best score %d)\n", value, result, best);
  }
  vq_ident_info_free(h, info);
}

}  // namespace

void show_identification(vq_session* h) {
  printf("\nIdentification with \"%s\":\n", kDefinition);
  static const char* const values[] = {
      "John Smith",      "Mary Anna Johnson", "Acme Corp",    "Brown & Lee Associates",
      "united nations",  "Garcia Holdings Inc", "David",      "Northwind"};
  for (const char* value : values) identify_value(h, value);
}
