/*
** The type operations of pattern-analysis definitions (type 8, "Pattern
** Analysis") as the definitions store calls them: recognising the element
** name, and the life cycle of the type part, which names one regex library
** (property "Regexlib") and holds one reference on it while it does.
*/
#include <stdlib.h>
#include <string.h>

#include "vqi_defn.h"
#include "vqi_error.h"
#include "vqi_library.h"
#include "vqi_regexlib.h"
#include "vqi_stdzn.h"
#include "vqi_util.h"
#include "vqi_xml.h"
#include "vqi_zmei.h"

static const char VQ_MODULE[] = "tmpatdef";

/* The element name of the type and its edition variant, compared whole
** and case-sensitively. */
static const char ALGORITHM_NAME[] = "Pattern Analysis Def";
static const char ALGORITHM_EDITION[] = "Velquor Pattern Analysis Def";

/* The property that names the library. */
static const char PROP_REGEXLIB[] = "Regexlib";

/* 1 when name is an element name of the type (whole, case-sensitive). */
int vqi_patrn_defn_algorithm_check(const char* name) {
  return name && (strcmp(name, ALGORITHM_NAME) == 0 || strcmp(name, ALGORITHM_EDITION) == 0);
}

/* The part of a record, or none. */
static vq_patrn_defn_part* part_of(const vq_defn* defn) {
  return defn ? (vq_patrn_defn_part*)defn->part : NULL;
}

/* See vqi_stdzn.h. */
uint32_t vqi_patrn_defn_regexlib_of(const vq_defn* defn) {
  const vq_patrn_defn_part* part = part_of(defn);
  return part ? part->regexlib_index : VQ_DEFN_NONE;
}

/* Makes the part (library -1), replacing any old record without giving
** its reference back. -100 without a handle, -802 without a definition,
** -600 (part none) when memory is short. */
int vqi_patrn_defn_part_init(vq_session* h, vq_defn* defn) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!defn) return VQ_E_ARG;
  free(defn->part);
  vq_patrn_defn_part* part = (vq_patrn_defn_part*)malloc(sizeof *part);
  defn->part = part;
  if (!part) return VQ_E_MEMORY;
  part->regexlib_index = VQ_DEFN_NONE;
  return 0;
}

/* Gives the library reference back (unless no_refs) and frees the part;
** the record's part is none afterwards. 0. */
int vqi_patrn_defn_part_free(vq_session* h, vq_defn* defn, uint32_t no_refs) {
  if (!h || !defn) return 0;
  vq_patrn_defn_part* part = part_of(defn);
  if (part && part->regexlib_index != VQ_DEFN_NONE && !no_refs)
    vqi_defn_library_unload(h, VQ_LIB_REGEX, part->regexlib_index);
  free(part);
  defn->part = NULL;
  return 0;
}

/*
** Reads "Regexlib" of the definition element into a fresh part. An empty
** or missing name records -300 (message 213); a library that cannot be
** registered records its failure (message 201). Either is noted on the
** definition (not valid, warning bit); the result is a critical failure,
** else 105 when something was noted, else 0.
*/
int vqi_patrn_defn_part_read(vq_session* h, const struct vq_xml* element, vq_defn* defn) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!element || !defn) return VQ_E_ARG;
  if (part_of(defn) && part_of(defn)->regexlib_index != VQ_DEFN_NONE)
    vqi_defn_library_unload(h, VQ_LIB_REGEX, part_of(defn)->regexlib_index);
  int rc = vqi_patrn_defn_part_init(h, defn);
  if (rc < 0) return rc;
  char name[VQ_DEFN_LIBRARY_NAME_MAX + 1];
  vqi_strlcpy(name, vqi_xml_getprop(h, (const vq_xml*)element, PROP_REGEXLIB), sizeof name);
  int step = 0;
  if (!name[0]) {
    step = VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_PATRN_NO_LIB, defn->name);
  } else {
    uint32_t index = VQ_DEFN_NONE;
    int r = vqi_regexlib_instantiate(h, name, NULL, &index, 0);
    if (r >= 0) {
      part_of(defn)->regexlib_index = index;
    } else {
      step = VQI_ERROR(h, r, VQ_MSG_PATRN_LIB, name, vqi_defn_type_name_get(VQ_DEFN_PATTERN),
                       defn->name);
    }
  }
  int note = 0;
  int critical = vqi_defn_load_result_note(h, defn, step, &note);
  if (critical < 0) return critical;
  return note != 0 ? VQ_W_NOTES : 0;
}

/* Adds "Regexlib" with the library's name when the part names one. 0, or
** the failure of the lookup or of the property. */
int vqi_patrn_defn_part_write(vq_session* h, struct vq_xml* doc, const vq_defn* defn) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!doc || !defn) return VQ_E_ARG;
  uint32_t index = vqi_patrn_defn_regexlib_of(defn);
  if (index == VQ_DEFN_NONE) return 0;
  vq_library_stub* stub = NULL;
  int rc = vqi_library_get(h, VQ_LIB_REGEX, index, &stub);
  if (rc < 0) return rc;
  rc = vqi_xml_addprop(h, doc, PROP_REGEXLIB, stub->name);
  return rc < 0 ? rc : 0;
}

/* Gives target a part of its own with the source's library index; with
** no_refs 0 the index takes one more reference. On failure the target's
** part is released (none) and the failure returned. */
int vqi_patrn_defn_part_copy(vq_session* h, const vq_defn* source, vq_defn* target,
                             uint32_t no_refs) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!source || !target) return VQ_E_ARG;
  free(target->part);
  target->part = NULL;
  int rc = vqi_patrn_defn_part_init(h, target);
  if (rc < 0) return rc;
  uint32_t index = vqi_patrn_defn_regexlib_of(source);
  if (index != VQ_DEFN_NONE && !no_refs) {
    rc = vqi_library_ref(h, VQ_LIB_REGEX, index);
    if (rc < 0) {
      free(target->part);
      target->part = NULL;
      return rc;
    }
  }
  part_of(target)->regexlib_index = index;
  return 0;
}

/* Raises *level: 2 when b's library is among the items copied under a new
** name, else the library compare (0 same, 1 differs, 2 not comparable).
** 0 or the failure of a check. */
int vqi_patrn_defn_part_compare(vq_session* h, vq_session* other, const vq_defn* a,
                                const vq_defn* b, struct vq_zmei_item** items, uint32_t item_count,
                                uint32_t* level) {
  if (!h || !other) return VQ_E_NULL_HANDLE;
  if (!a || !b || !level) return VQ_E_ARG;
  uint32_t la = vqi_patrn_defn_regexlib_of(a), lb = vqi_patrn_defn_regexlib_of(b);
  uint32_t status = 0;
  int rc = 0;
  if (lb != VQ_DEFN_NONE) {
    uint32_t hit = 0;
    rc = vqi_library_zmei_item_check(other, h, lb, VQ_LIB_REGEX, items, item_count, &hit);
    if (rc < 0) return rc;
    if (hit) status = 2;
  }
  if (status < 2) {
    uint32_t one = 0;
    rc = vqi_library_zmei_compare(h, other, la, lb, VQ_LIB_REGEX, items, item_count, &one);
    if (rc < 0) return rc;
    if (one > status) status = one;
  }
  if (status > *level) *level = status;
  return 0;
}
