/*
** The type operations of identification-analysis definitions (type 3,
** "Identification Analysis") as the definitions store calls them:
** recognising the element name, and the life cycle of the type part. The
** type's own settings are not read or written yet: its part holds nothing,
** so init, read, write, copy, free and compare leave the definition's common
** part as the store made it.
*/
#include <stdlib.h>
#include <string.h>

#include "vqi_defn.h"

[[maybe_unused]] static const char VQ_MODULE[] = "tmidndef";

/* Element names of the type: every name that begins with these bytes. */
#define ALGORITHM_PREFIX "Dovoviraduv"
#define ALGORITHM_PREFIX_LENGTH 11

/* 1 for every name whose first 11 bytes are "Dovoviraduv". */
int vqi_identification_defn_algorithm_check(const char* name) {
  return name && strncmp(name, ALGORITHM_PREFIX, ALGORITHM_PREFIX_LENGTH) == 0;
}

/* The type part's defaults: none. 0. */
int vqi_identification_defn_part_init(vq_session* h, vq_defn* defn) {
  (void)h;
  defn->part = NULL;
  return 0;
}

/* The type's settings of the element: none read yet. 0. */
int vqi_identification_defn_part_read(vq_session* h, const struct vq_xml* element, vq_defn* defn) {
  (void)h;
  (void)element;
  (void)defn;
  return 0;
}

/* The type's settings: none written yet. 0. */
int vqi_identification_defn_part_write(vq_session* h, struct vq_xml* doc, const vq_defn* defn) {
  (void)h;
  (void)doc;
  (void)defn;
  return 0;
}

/* Nothing to copy: the copy has no part either. 0. */
int vqi_identification_defn_part_copy(vq_session* h, const vq_defn* source, vq_defn* target,
                              uint32_t no_refs) {
  (void)h;
  (void)source;
  (void)no_refs;
  target->part = NULL;
  return 0;
}

/* Nothing to release. 0. */
int vqi_identification_defn_part_free(vq_session* h, vq_defn* defn, uint32_t no_refs) {
  (void)h;
  (void)no_refs;
  defn->part = NULL;
  return 0;
}

/* No settings of the type part to compare: the level stays. */
int vqi_identification_defn_part_compare(vq_session* h, vq_session* other, const vq_defn* a,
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
