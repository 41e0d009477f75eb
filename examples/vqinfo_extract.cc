// vqinfo: the extraction section of the sample job. It splits a few
// free-form contact lines with the sample "Contact" extraction definition
// and prints each line's named tokens (the empty ones left out).
#include <stdio.h>

#include "vqinfo.h"

namespace {

constexpr const char* kDefinition = "Contact";

void extract_value(vq_session* h, const char* value, const char* const* names, uint32_t count) {
  vq_parse_result_token tokens[VQ_PARSE_RESULT_TOKENS];
  uint32_t written = 0;
  int rc = vq_extract(h, kDefinition, value, tokens, &written);
  if (rc < 0) {
    vqinfo_error(h, value, rc);
    return;
  }
  printf("  %s\n", value);
  for (uint32_t i = 0; i < written && i < count; i++)
    if (tokens[i].text[0]) printf("      %-12s %s\n", names[i], tokens[i].text);
}

}  // namespace

void show_extraction(vq_session* h) {
  printf("\nExtraction with \"%s\":\n", kDefinition);
  static const char* const names[] = {"Title", "Given Name", "Family Name", "State", "Other"};
  static const char* const values[] = {"Dr John Smith Texas", "mary johnson NY ext 5",
                                       "Patricia Brown Ohio 555 0100", "call Robert Miller"};
  for (const char* value : values) extract_value(h, value, names, 5);
}
