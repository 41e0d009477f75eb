/*
** This file implements the surfaced definitions: the definitions of a
** type that are flagged (or every one under VQ_OPT_ALL_SURFACED) and
** valid, counted in store order and addressed by surfaced position, which
** is turned into the store index every other definition operation takes.
** The surfaced check itself is tmdeflook.cc's. See vqi_defn.h.
*/
#include <assert.h>

#include "vqi_defn.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_locale.h"

static const char VQ_MODULE[] = "tmdefsurf";

/* The surfaced definitions of the type in the locale of code; a failing
** check ends the count with its failure. */
int vqi_defn_surfaced_count_get_by_locale(vq_session* h, uint32_t type, int32_t code,
                                          uint32_t* count) {
  assert(count);
  *count = 0;
  uint32_t total = 0;
  int rc = vqi_defn_count_get_by_locale(h, type, code, &total);
  if (rc != 0) return rc;
  for (uint32_t i = 0; i < total; i++) {
    uint32_t surfaced = 0;
    if ((rc = vqi_defn_surfaced_check_by_locale(h, type, code, i, &surfaced)) != 0) return rc;
    *count += surfaced;
  }
  return 0;
}

/* The same in the current locale (edit handles refused with -500). */
int vqi_defn_surfaced_count_get(vq_session* h, uint32_t type, uint32_t* count) {
  assert(count);
  *count = 0;
  uint32_t total = 0;
  int rc = vqi_defn_count_get(h, type, &total);
  if (rc != 0) return rc;
  for (uint32_t i = 0; i < total; i++) {
    uint32_t surfaced = 0;
    if ((rc = vqi_defn_surfaced_check(h, type, i, &surfaced)) != 0) return rc;
    *count += surfaced;
  }
  return 0;
}

/* The store index of the surfaced definition at position; -800 (nothing
** recorded) at or beyond the surfaced count. */
int vqi_defn_surfaced_index_get(vq_session* h, uint32_t type, uint32_t position,
                                uint32_t* index) {
  assert(index);
  *index = VQ_DEFN_NONE;
  uint32_t count = 0;
  int rc = vqi_defn_surfaced_count_get(h, type, &count);
  if (rc != 0) return rc;
  if (position >= count) return VQ_E_RANGE;
  uint32_t seen = 0;
  for (uint32_t i = 0;; i++) {
    uint32_t surfaced = 0;
    if ((rc = vqi_defn_surfaced_check(h, type, i, &surfaced)) != 0) return rc;
    if (surfaced && seen++ == position) {
      *index = i;
      return 0;
    }
  }
}

/* The name of the surfaced definition at position (VQ_SHORT_TEXT_SIZE
** bytes, the session encoding). */
int vqi_defn_surfaced_name_get(vq_session* h, uint32_t type, uint32_t position, char* name) {
  assert(name);
  vqi_string_export_clear(h, name);
  uint32_t index = VQ_DEFN_NONE;
  int rc = vqi_defn_surfaced_index_get(h, type, position, &index);
  if (rc != 0) return rc;
  return vqi_defn_name_get_by_index(h, type, index, VQ_DEFN_FIND_CONVERT, name);
}
