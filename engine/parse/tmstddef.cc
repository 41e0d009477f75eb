/*
** The type operations of standardization definitions (type 9,
** "Standardization") as the definitions store calls them: recognising the
** element name, and the life cycle of the type part. The type's own settings
** are not read or written yet: its part holds only the definition index
** below, so init, read, write, copy, free and compare leave the definition's
** common part as the store made it. It already holds the parse-definition
** index the store rebases when a definition is copied down.
*/
#include <stdlib.h>
#include <string.h>

#include "vqi_defn.h"

[[maybe_unused]] static const char VQ_MODULE[] = "tmstddef";

/* The element name of the type and its edition variant, compared whole
** and case-sensitively. */
static const char ALGORITHM_NAME[] = "Ridozoreziz";
static const char ALGORITHM_EDITION[] = "Velquor Ridozoreziz";

/* 1 when name is an element name of the type (whole, case-sensitive). */
int vqi_stdzn_defn_algorithm_check(const char* name) {
  return name && (strcmp(name, ALGORITHM_NAME) == 0 || strcmp(name, ALGORITHM_EDITION) == 0);
}

/* The type part: the record below, its index -1 for none (init, read,
** write, copy, free and compare are placeholders until the type's
** settings are read and written). */
VQI_DEFN_INDEX_PART_PLACEHOLDER(stdzn, vq_stdzn_defn_part, parse_defn_index)

/* Rebases the parse-definition index of the part and of each token's part
** (tokens without a part have none), when set, by the parent steps of
** base. 0, or -800 when the steps do not fit. */
int vqi_stdzn_defn_refs_rebase(vq_session* h, vq_defn* defn, uint32_t base) {
  (void)h;
  vq_stdzn_defn_part* part = (vq_stdzn_defn_part*)defn->part;
  if (part && part->parse_defn_index != VQ_DEFN_NONE) {
    int rc = vqi_defn_index_rebase(base, part->parse_defn_index, &part->parse_defn_index);
    if (rc != 0) return rc;
  }
  for (uint32_t i = 0; i < defn->tokens.count; i++) {
    vq_stdzn_token_part_head* head = (vq_stdzn_token_part_head*)defn->tokens.items[i].part;
    if (!head || head->parse_defn_index == VQ_DEFN_NONE) continue;
    int rc = vqi_defn_index_rebase(base, head->parse_defn_index, &head->parse_defn_index);
    if (rc != 0) return rc;
  }
  return 0;
}
