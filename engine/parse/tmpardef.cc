/*
** The type operations of parse definitions (type 7, "Parse") as the
** definitions store calls them: recognising the element name, and the life
** cycle of the type part. The type's own settings are not read or written
** yet: its part holds nothing, so init, read, write, copy, free and compare
** leave the definition's common part as the store made it. The tokens check,
** which the store runs after the active tokens were read, is complete.
*/
#include <stdlib.h>
#include <string.h>

#include "vqi_defn.h"

[[maybe_unused]] static const char VQ_MODULE[] = "tmpardef";

/* The element name of the type and its edition variant, compared whole
** and case-sensitively. */
static const char ALGORITHM_NAME[] = "Zoridevoda";
static const char ALGORITHM_EDITION[] = "Velquor Zoridevoda";

/* 1 when name is an element name of the type (whole, case-sensitive). */
int vqi_parse_defn_algorithm_check(const char* name) {
  return name && (strcmp(name, ALGORITHM_NAME) == 0 || strcmp(name, ALGORITHM_EDITION) == 0);
}

/* The type part's defaults: none. 0. */
int vqi_parse_defn_part_init(vq_session* h, vq_defn* defn) {
  (void)h;
  defn->part = NULL;
  return 0;
}

/* The type's settings of the element: none read yet. 0. */
int vqi_parse_defn_part_read(vq_session* h, const struct vq_xml* element, vq_defn* defn) {
  (void)h;
  (void)element;
  (void)defn;
  return 0;
}

/* The type's settings: none written yet. 0. */
int vqi_parse_defn_part_write(vq_session* h, struct vq_xml* doc, const vq_defn* defn) {
  (void)h;
  (void)doc;
  (void)defn;
  return 0;
}

/* Nothing to copy: the copy has no part either. 0. */
int vqi_parse_defn_part_copy(vq_session* h, const vq_defn* source, vq_defn* target,
                              uint32_t no_refs) {
  (void)h;
  (void)source;
  (void)no_refs;
  target->part = NULL;
  return 0;
}

/* Nothing to release. 0. */
int vqi_parse_defn_part_free(vq_session* h, vq_defn* defn, uint32_t no_refs) {
  (void)h;
  (void)no_refs;
  defn->part = NULL;
  return 0;
}

/* No settings of the type part to compare: the level stays. */
int vqi_parse_defn_part_compare(vq_session* h, vq_session* other, const vq_defn* a,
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

/* A parse definition must have as many active tokens as its data type:
** -300 with message 1403 otherwise. */
int vqi_parse_defn_tokens_check(vq_session* h, vq_defn* defn) {
  return vqi_defn_tokens_count_check(h, defn);
}
