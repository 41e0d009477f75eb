// vqinfo: the chopping section of the sample job. Sample names and
// addresses are chopped with the built-in whitespace-only chopper and with
// the sample knowledge base's English chopper "enusa_words"; every word is
// shown with what made it start (a separator, a rule or an implicit split).
#include <stdio.h>

#include "vqinfo.h"

namespace {

const char* const kValues[] = {
    "Dr. Mary-Ann O'Neil, Jr.",
    "221Baker Street Apt12",
    "Smith & Sons (Holdings) Ltd.",
    "P.O. Box 1234, Springfield, IL 62704",
    "#12 \"Old Mill\" Road",
};

// One line per value: its words in brackets, each with its source.
void chop_with(vq_session* h, int32_t chopper, const char* title, vq_chop_info* info) {
  printf("  %s\n", title);
  enum { kRoom = 32 };
  static char buffers[kRoom][VQ_SHORT_TEXT_SIZE];
  char* out[kRoom];
  for (int i = 0; i < kRoom; i++) out[i] = buffers[i];
  for (const char* value : kValues) {
    int32_t n = kRoom;
    int rc = vq_chop_string_with_info(h, chopper, value, out, &n, info);
    if (rc < 0) {
      vqinfo_error(h, "vq_chop_string_with_info", rc);
      continue;
    }
    printf("    %-40s ->", value);
    for (int32_t i = 0; i < n; i++) {
      int32_t type = 0, data = 0;
      vq_chop_info_source_type_get(h, info, i, &type);
      vq_chop_info_source_data_get(h, info, i, &data);
      const char* why = type == 1 ? "sep" : type == 2 ? "rule" : type == 3 ? "split" : "start";
      printf(" [%s]", out[i]);
      if (type == 1 || type == 3)
        printf("<%s U+%04X>", why, (unsigned)data);
      else if (type == 2)
        printf("<rule %d>", data);
    }
    printf("\n");
  }
}

}  // namespace

void show_chopping(vq_session* h) {
  printf("Chopping\n");
  vq_chop_info* info = nullptr;
  int rc = vq_chop_info_init(h, &info);
  if (rc < 0) {
    vqinfo_error(h, "vq_chop_info_init", rc);
    return;
  }
  chop_with(h, -1, "whitespace-only chopper (built in)", info);
  int32_t index = -1;
  rc = vq_chopper_load(h, "enusa_words", &index);
  if (rc < 0) {
    vqinfo_error(h, "vq_chopper_load", rc);
  } else {
    int32_t rules = 0, entries = 0;
    vq_chopper_rules_list_count(h, index, &rules);
    vq_chopper_table_char_count_get(h, index, &entries);
    char title[128];
    snprintf(title, sizeof title, "enusa_words (%d table entries, %d rules)", entries, rules);
    chop_with(h, index, title, info);
    vq_chopper_unload(h, index);
  }
  vq_chop_info_free(h, info);
}
