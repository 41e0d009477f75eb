/*
** The type operations of match definitions (type 6, "Match") as the
** definitions store calls them: recognising the element name, and the life
** cycle of the type part. The type's own settings are not read or written
** yet: its part holds nothing, so init, read, write, copy, free and compare
** leave the definition's common part as the store made it. The rename step
** before a renamed definition is written only takes the new name as the
** loaded one: no scheme library refers to match definitions yet.
*/
#include <stdlib.h>
#include <string.h>

#include "vqi_defn.h"

[[maybe_unused]] static const char VQ_MODULE[] = "tmmatdef";

/* The element name of the type and its edition variant, compared whole
** and case-sensitively. */
static const char ALGORITHM_NAME[] = "Revidivirer";
static const char ALGORITHM_EDITION[] = "Velquor Revidivirer";

/* 1 when name is an element name of the type (whole, case-sensitive). */
int vqi_match_defn_algorithm_check(const char* name) {
  return name && (strcmp(name, ALGORITHM_NAME) == 0 || strcmp(name, ALGORITHM_EDITION) == 0);
}

/* The type part: none yet (init, read, write, copy, free and compare
** are placeholders until the type's settings are read and written). */
VQI_DEFN_PART_PLACEHOLDER(match)

/* The rename step: no scheme library names match definitions yet, so
** only the loaded name becomes the name. 0. */
int vqi_match_defn_scheme_refs_rename(vq_session* h, vq_defn* defn) {
  (void)h;
  memcpy(defn->loaded_name, defn->name, sizeof defn->loaded_name);
  return 0;
}
