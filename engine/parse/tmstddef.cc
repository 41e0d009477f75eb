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

/* The type part: the parse definition, -1 for none. -600. */
int vqi_stdzn_defn_part_init(vq_session* h, vq_defn* defn) {
  (void)h;
  free(defn->part);
  vq_stdzn_defn_part* part = (vq_stdzn_defn_part*)calloc(1, sizeof *part);
  defn->part = part;
  if (!part) return VQ_E_MEMORY;
  part->parse_defn_index = VQ_DEFN_NONE;
  return 0;
}

/* The type's settings of the element: none read yet (the part keeps its
** defaults). 0. */
int vqi_stdzn_defn_part_read(vq_session* h, const struct vq_xml* element, vq_defn* defn) {
  (void)h;
  (void)element;
  (void)defn;
  return 0;
}

/* The type's settings: none written yet. 0. */
int vqi_stdzn_defn_part_write(vq_session* h, struct vq_xml* doc, const vq_defn* defn) {
  (void)h;
  (void)doc;
  (void)defn;
  return 0;
}

/* Replaces the target's part by a copy of the source's. -600. */
int vqi_stdzn_defn_part_copy(vq_session* h, const vq_defn* source, vq_defn* target,
                              uint32_t no_refs) {
  (void)h;
  (void)no_refs;
  free(target->part);
  target->part = NULL;
  if (!source->part) return 0;
  vq_stdzn_defn_part* part = (vq_stdzn_defn_part*)malloc(sizeof *part);
  if (!part) return VQ_E_MEMORY;
  memcpy(part, source->part, sizeof *part);
  target->part = part;
  return 0;
}

/* Releases the part. 0. */
int vqi_stdzn_defn_part_free(vq_session* h, vq_defn* defn, uint32_t no_refs) {
  (void)h;
  (void)no_refs;
  free(defn->part);
  defn->part = NULL;
  return 0;
}

/* No settings of the type part to compare: the level stays. */
int vqi_stdzn_defn_part_compare(vq_session* h, vq_session* other, const vq_defn* a,
                                 const vq_defn* b, struct vq_zmei_item** items,
                                 uint32_t item_count, uint32_t* level) {
  (void)h;
  (void)other;
  (void)a;
  (void)b;
  (void)items;
  (void)item_count;
  (void)level;
  return 0;
}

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
