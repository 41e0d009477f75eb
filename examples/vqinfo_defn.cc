// vqinfo: the definitions section of the sample job. For each kind of
// definition the current locale sees, every definition by index with its
// name (surfaced or not), its valid and surface flags and its owner, then
// the number of surfaced definitions of the kind.
#include <stdio.h>

#include "vqinfo.h"

namespace {

struct Kind {
  const char* name;
  int (*count)(vq_session*, uint32_t*);
  int (*name_get)(vq_session*, uint32_t, char*);
  int (*valid_get)(vq_session*, uint32_t, uint32_t*);
  int (*surface_get)(vq_session*, uint32_t, uint32_t*);
  int (*owner_get)(vq_session*, uint32_t, char*);
  int (*surfaced_count)(vq_session*, uint32_t*);
};

#define KIND(text, word)                                                                    \
  {text, vq_##word##_defn_count_get, vq_##word##_defn_name_get_by_index_ex,                 \
   vq_##word##_defn_valid_get, vq_##word##_defn_surface_flag_get, vq_##word##_defn_owner_get, \
   vq_surfaced_##word##_defn_count_get}

const Kind kinds[] = {KIND("case", case),
                      KIND("extraction", extraction),
                      KIND("gender", gender),
                      KIND("identification", identification),
                      KIND("language guess", lang),
                      KIND("locale guess", guess),
                      KIND("match", match),
                      KIND("parse", parse),
                      KIND("pattern analysis", patrn),
                      KIND("standardization", stdzn)};

#undef KIND

}  // namespace

void show_definitions(vq_session* h) {
  printf("definition names:\n");
  for (const Kind& k : kinds) {
    uint32_t count = 0;
    int rc = k.count(h, &count);
    if (rc != 0) {
      vqinfo_error(h, k.name, rc);
      continue;
    }
    if (count == 0) continue;
    for (uint32_t i = 0; i < count; i++) {
      char name[VQ_SHORT_TEXT_SIZE] = "";
      char owner[VQ_SHORT_TEXT_SIZE] = "";
      uint32_t valid = 0, surface = 0;
      if ((rc = k.name_get(h, i, name)) != 0) {
        vqinfo_error(h, "definition name", rc);
        continue;
      }
      (void)k.valid_get(h, i, &valid);
      (void)k.surface_get(h, i, &surface);
      (void)k.owner_get(h, i, owner);
      printf("  %-16s %3u  %-24s valid %u, surface %u%s%s\n", k.name, i, name, valid, surface,
             owner[0] ? ", owner " : "", owner);
    }
    uint32_t surfaced = 0;
    if (k.surfaced_count(h, &surfaced) == 0)
      printf("  %-16s surfaced: %u of %u\n", k.name, surfaced, count);
  }
}
