/*
** The type operations of locale-guess definitions (type 5, "Locale Guess")
** as the definitions store calls them: recognising the element name, and the
** life cycle of the type part. The type's own settings are not read or
** written yet: its part holds only the definition index below, so init,
** read, write, copy, free and compare leave the definition's common part as
** the store made it. It already holds the language-guess definition index
** the store rebases when a definition is copied down, and the default data
** types of the definitions that name none.
*/
#include <stdlib.h>
#include <string.h>

#include "vqi_defn.h"

[[maybe_unused]] static const char VQ_MODULE[] = "tmlcgdef";

/* Element names of the type: every name that begins with these bytes. */
#define ALGORITHM_PREFIX "Riderivazid"
#define ALGORITHM_PREFIX_LENGTH 11

/* 1 for every name whose first 11 bytes are "Riderivazid". */
int vqi_guess_defn_algorithm_check(const char* name) {
  return name && strncmp(name, ALGORITHM_PREFIX, ALGORITHM_PREFIX_LENGTH) == 0;
}

/* The type part: the language-guess definition, -1 for none. -600. */
int vqi_guess_defn_part_init(vq_session* h, vq_defn* defn) {
  (void)h;
  free(defn->part);
  vq_guess_defn_part* part = (vq_guess_defn_part*)calloc(1, sizeof *part);
  defn->part = part;
  if (!part) return VQ_E_MEMORY;
  part->lang_defn_index = VQ_DEFN_NONE;
  return 0;
}

/* The type's settings of the element: none read yet (the part keeps its
** defaults). 0. */
int vqi_guess_defn_part_read(vq_session* h, const struct vq_xml* element, vq_defn* defn) {
  (void)h;
  (void)element;
  (void)defn;
  return 0;
}

/* The type's settings: none written yet. 0. */
int vqi_guess_defn_part_write(vq_session* h, struct vq_xml* doc, const vq_defn* defn) {
  (void)h;
  (void)doc;
  (void)defn;
  return 0;
}

/* Replaces the target's part by a copy of the source's. -600. */
int vqi_guess_defn_part_copy(vq_session* h, const vq_defn* source, vq_defn* target,
                              uint32_t no_refs) {
  (void)h;
  (void)no_refs;
  free(target->part);
  target->part = NULL;
  if (!source->part) return 0;
  vq_guess_defn_part* part = (vq_guess_defn_part*)malloc(sizeof *part);
  if (!part) return VQ_E_MEMORY;
  memcpy(part, source->part, sizeof *part);
  target->part = part;
  return 0;
}

/* Releases the part. 0. */
int vqi_guess_defn_part_free(vq_session* h, vq_defn* defn, uint32_t no_refs) {
  (void)h;
  (void)no_refs;
  free(defn->part);
  defn->part = NULL;
  return 0;
}

/* No settings of the type part to compare: the level stays. */
int vqi_guess_defn_part_compare(vq_session* h, vq_session* other, const vq_defn* a,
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

/* Rebases the language-guess definition index of the part, when set, by
** the parent steps of base. 0, or -800 when the steps do not fit. */
int vqi_guess_defn_refs_rebase(vq_session* h, vq_defn* defn, uint32_t base) {
  (void)h;
  vq_guess_defn_part* part = (vq_guess_defn_part*)defn->part;
  if (!part || part->lang_defn_index == VQ_DEFN_NONE) return 0;
  return vqi_defn_index_rebase(base, part->lang_defn_index, &part->lang_defn_index);
}

/* No definition name has a default data type yet: the output stays
** empty. 0. */
int vqi_guess_defn_datatype_default_get(vq_session* h, const char* name, char* datatype) {
  (void)h;
  (void)name;
  if (datatype) datatype[0] = '\0';
  return 0;
}
