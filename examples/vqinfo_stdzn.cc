// vqinfo: the standardization section of the sample job. Sample values
// pattern-analysed with the English (United States) character-pattern
// definition: capitals become A, small letters a and digits 9.
#include <stdio.h>

#include "vqinfo.h"

// Sample values standardized with the English (United States) name,
// address, phone and organization definitions; each line shows the result
// code (103: the value was standard already).
static void show_standardize(vq_session* h) {
  struct {
    const char* defn;
    const char* values[3];
  } samples[] = {
      {"Name", {"bob smith", "Dr. Bill  Jones Jr", "MARY LEE"}},
      {"Address", {"100 north main street", "12 Elm St. W", "1 OAK AVE"}},
      {"Phone", {"(919) 555-0142", "1 919 555 0142", "9195550142"}},
      {"Organization", {"acme  tools, inc.", "Blue Sky Co", "GLOBEX INSTITUTE"}},
  };
  printf("standardization:\n");
  for (const auto& sample : samples) {
    for (const char* value : sample.values) {
      char standard[VQ_SHORT_TEXT_SIZE];
      int rc = vq_standardize(h, sample.defn, value, standard);
      if (rc < 0) {
        vqinfo_error(h, sample.defn, rc);
        break;
      }
      printf("  %-13s %-24s -> \"%s\" (%d)\n", sample.defn, value, standard, rc);
    }
  }
}

void show_standardization(vq_session* h) {
  show_standardize(h);
  const char* defn = "Character Pattern";
  const char* values[] = {"Ab-12", "(919) 555-0100", "John Q. Smith", "SW1A 1AA", "--"};
  vq_patrn_info* info = nullptr;
  int rc = vq_patrn_info_init(h, &info);
  if (rc < 0) {
    vqinfo_error(h, "pattern info", rc);
    return;
  }
  uint32_t index = 0;
  rc = vq_patrn_defn_index_get_by_name(h, defn, &index);
  if (rc < 0) {
    vqinfo_error(h, defn, rc);
    vq_patrn_info_free(h, info);
    return;
  }
  printf("pattern analysis:  %s\n", defn);
  for (const char* value : values) {
    char pattern[VQ_SHORT_TEXT_SIZE];
    rc = vq_pattern_analyze_by_index_with_info(h, index, value, pattern, info);
    if (rc < 0) {
      vqinfo_error(h, value, rc);
      continue;
    }
    uint32_t matched = 0;
    vq_patrn_info_matched_get(h, info, &matched);
    printf("  %-22s -> \"%s\"%s\n", value, pattern, matched ? "" : " (no rule matched)");
  }
  vq_patrn_info_free(h, info);
}
