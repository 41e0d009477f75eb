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
#include "vqi_encoding.h"

[[maybe_unused]] static const char VQ_MODULE[] = "tmlcgdef";

/* Element names of the type: every name that begins with these bytes. */
#define ALGORITHM_PREFIX "Riderivazid"
#define ALGORITHM_PREFIX_LENGTH 11

/* 1 for every name whose first 11 bytes are "Riderivazid". */
int vqi_guess_defn_algorithm_check(const char* name) {
  return name && strncmp(name, ALGORITHM_PREFIX, ALGORITHM_PREFIX_LENGTH) == 0;
}

/* The type part: the record below, its index -1 for none (init, read,
** write, copy, free and compare are placeholders until the type's
** settings are read and written). */
VQI_DEFN_INDEX_PART_PLACEHOLDER(guess, vq_guess_defn_part, lang_defn_index)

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
  if (datatype) vqi_string_export_clear(h, datatype);
  return 0;
}
