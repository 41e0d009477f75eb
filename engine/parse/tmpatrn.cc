/*
** Pattern analysis: a value's pattern is the text that the regex library
** of a pattern-analysis definition (type 8) makes of it, every rule applied
** in order. This file holds the analysis, the info object vq_patrn_info
** that tells whether some rule matched, and the back ends of the
** pattern-analysis family that do more than forward to the definitions
** store: the library name, and copy, replace, compare, names and
** prerequisites between two knowledge bases.
**
** The analysis works on internal UTF-8 texts of at most 1024 bytes; the
** public calls import the caller's value and export the pattern in the
** session encoding. It runs under the shared knowledge-base lock of the
** public frame and only reads the definition and its library.
**
** Tested by patrn_test.cc.
*/
#include <stdlib.h>
#include <string.h>

#include "vqi_defn.h"
#include "vqi_defxcom.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_library.h"
#include "vqi_regexlib.h"
#include "vqi_stdzn.h"
#include "vqi_trace.h"
#include "vqi_util.h"
#include "vqi_zmei.h"
#include "vqx.h"

static const char VQ_MODULE[] = "tmpatrn";

/* The definition type of this family. */
#define PATRN VQ_DEFN_PATTERN

/* ======================================================================
** The analysis
*/

/* See vqi_stdzn.h. output holds VQ_EXPORT_SHORT_BUFFER bytes. */
int vqi_pattern_analyze_with_info(vq_session* h, uint32_t index, const char* input, char* output,
                                  uint32_t* matched) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!input || !output) return VQ_E_ARG;
  output[0] = '\0';
  vq_defn* defn = NULL;
  int rc = vqi_defn_get(h, PATRN, index, &defn);
  if (rc < 0) return rc;
  if ((rc = vqi_defn_runtime_check(h, defn)) < 0) return rc;
  uint32_t library = vqi_patrn_defn_regexlib_of(defn);
  if (library == VQ_DEFN_NONE) return 0;
  vq_library_stub* stub = NULL;
  if ((rc = vqi_regexlib_get(h, library, &stub)) < 0) return rc;
  int applied = 0;
  int any = vqi_regexlib_apply_rc(h, stub, input, output, 0, NULL, &applied);
  if (applied < 0) {
    output[0] = '\0';
    return applied;
  }
  if (matched) *matched = any ? 1u : 0u;
  if (VQI_TRACING(h))
    vqi_trace(h, 0, VQ_MODULE, "vqi_pattern_analyze", "\"%s\" -> \"%s\" (%s)", input, output,
              any ? "matched" : "no rule matched");
  return 0;
}

/* See vqi_stdzn.h. */
int vqi_pattern_analyze(vq_session* h, uint32_t index, const char* input, char* output) {
  return vqi_pattern_analyze_with_info(h, index, input, output, NULL);
}

/* The by-index run of the public calls: data imported (1024 bytes),
** analysed, the pattern exported into the caller's 1028 bytes. The
** import's warning, else the export's result; a failure clears pattern. */
static int analyze_public(vq_session* h, uint32_t index, const char* data, char* pattern,
                          uint32_t* matched) {
  if (!data || !pattern) return VQ_E_ARG;
  vqi_string_export_clear(h, pattern);
  char input[VQ_IMPORT_SHORT_BUFFER];
  char output[VQ_EXPORT_SHORT_BUFFER];
  int warn = vqi_string_import_short(h, data, input, VQ_STR_CONVERT);
  if (warn < 0) return warn;
  int rc = vqi_pattern_analyze_with_info(h, index, input, output, matched);
  if (rc < 0) return rc;
  rc = vqi_string_export_short(h, output, pattern, VQ_STR_CONVERT);
  if (rc < 0) {
    vqi_string_export_clear(h, pattern);
    return rc;
  }
  return warn > 0 ? warn : rc;
}

/* The by-name run: the index looked up (surfaced only unless any), then
** as by index. */
static int analyze_by_name(vq_session* h, const char* defn_name, uint32_t any, const char* data,
                           char* pattern) {
  if (!defn_name || !data || !pattern) return VQ_E_ARG;
  vqi_string_export_clear(h, pattern);
  uint32_t index = VQ_DEFN_NONE;
  int rc = vqi_defn_index_get_by_name(h, PATRN, defn_name,
                                      VQ_DEFN_FIND_CONVERT | (any ? VQ_DEFN_FIND_ANY : 0u), &index);
  if (rc < 0) return rc;
  return analyze_public(h, index, data, pattern, NULL);
}

/* vq_pattern_analyze: by name, surfaced definitions only. */
int vqx_pattern_analyze(vq_session* handle, const char* patrn_defn, const char* data,
                        char* pattern) {
  return analyze_by_name(handle, patrn_defn, 0, data, pattern);
}

/* vq_pattern_analyze_nonsurfaced: by name, surfaced or not. */
int vqx_pattern_analyze_nonsurfaced(vq_session* handle, const char* patrn_defn, const char* data,
                                    char* pattern) {
  return analyze_by_name(handle, patrn_defn, 1, data, pattern);
}

/* vq_pattern_analyze_by_index. */
int vqx_pattern_analyze_by_index(vq_session* handle, uint32_t index, const char* data,
                                 char* pattern) {
  return analyze_public(handle, index, data, pattern, NULL);
}

/* vq_pattern_analyze_by_index_with_info: info (may be none) takes the
** matched flag when the definition names a library. */
int vqx_pattern_analyze_by_index_with_info(vq_session* handle, uint32_t index, const char* data,
                                           char* pattern, vq_patrn_info* info) {
  return analyze_public(handle, index, data, pattern, info ? &info->matched : NULL);
}

/* ======================================================================
** The info object
*/

/* vq_patrn_info_init: a new info object, matched 0, into *patrn_info;
** -600 (and none) when memory is short. */
int vqx_patrn_info_init(vq_session* handle, vq_patrn_info** patrn_info) {
  *patrn_info = (vq_patrn_info*)calloc(1, sizeof **patrn_info);
  if (!*patrn_info)
    return VQI_ERROR(handle, VQ_E_MEMORY, VQ_MSG_DEFN_MEMORY, "Allocating pattern info.");
  return 0;
}

/* vq_patrn_info_matched_get. */
int vqx_patrn_info_matched_get(vq_session* handle, vq_patrn_info* info, uint32_t* matched) {
  (void)handle;
  *matched = info->matched;
  return 0;
}

/* vq_patrn_info_free: none is a success. */
int vqx_patrn_info_free(vq_session* handle, vq_patrn_info* info) {
  (void)handle;
  free(info);
  return 0;
}

/* ======================================================================
** The family's own back ends
*/

/* The common settings: comments, data type, deprecation, editable and
** incomplete flags, answered by the store with the family's type. */
VQI_DEFX_SETTINGS_EXPORTS(patrn_defn, PATRN)

/* vq_patrn_defn_regexlib_name_get: name cleared, then the library's name
** (4100-byte caller buffer, session encoding) when the definition names
** one. */
int vqx_patrn_defn_regexlib_name_get(vq_session* handle, uint32_t index, char* name) {
  vqi_string_export_clear(handle, name);
  vq_defn* defn = NULL;
  int rc = vqi_defn_get(handle, PATRN, index, &defn);
  if (rc < 0) return rc;
  uint32_t library = vqi_patrn_defn_regexlib_of(defn);
  if (library == VQ_DEFN_NONE) return 0;
  vq_library_stub* stub = NULL;
  if ((rc = vqi_library_get(handle, VQ_LIB_REGEX, library, &stub)) < 0) return rc;
  return vqi_string_export_name(handle, stub->name, name, VQ_STR_CONVERT);
}

/* vq_patrn_defn_regexlib_name_set: under the definition's change, the old
** reference goes, the named library (session encoding) is registered and
** its index kept. The registration's failure leaves the definition
** without a library. A warning that the library was registered before
** counts as success. */
int vqx_patrn_defn_regexlib_name_set(vq_session* handle, uint32_t index, const char* name) {
  vq_defn* defn = NULL;
  int rc = vqi_defn_request_modify(handle, PATRN, index, &defn);
  if (rc != 0) return rc;
  vq_patrn_defn_part* part = (vq_patrn_defn_part*)defn->part;
  if (!part) {
    rc = vqi_patrn_defn_part_init(handle, defn);
    part = (vq_patrn_defn_part*)defn->part;
  } else if (part->regexlib_index != VQ_DEFN_NONE) {
    vqi_defn_library_unload(handle, VQ_LIB_REGEX, part->regexlib_index);
    part->regexlib_index = VQ_DEFN_NONE;
  }
  if (rc >= 0) {
    uint32_t library = VQ_DEFN_NONE;
    rc = vqi_regexlib_instantiate(handle, name, NULL, &library, 1);
    if (rc >= 0) part->regexlib_index = library;
    if (rc == VQ_W_LIB_INSTANTIATED) rc = 0;
  }
  (void)vqi_defn_release_modify(handle, defn);
  return rc;
}

/* vq_patrn_defn_zmei_compare: *result the level of the two definitions. */
int vqx_patrn_defn_zmei_compare(vq_session* handle, vq_session* other, uint32_t index,
                                uint32_t other_index, vq_zmei_item** items, uint32_t item_count,
                                uint32_t* result) {
  return vqi_defn_zmei_compare_by_index(handle, other, PATRN, index, other_index, items,
                                        item_count, result);
}

/* vq_patrn_defn_zmei_copy: file is not used. */
int vqx_patrn_defn_zmei_copy(vq_session* handle, vq_session* source, uint32_t source_index,
                             const char* file, const char* obj, vq_zmei_item** items,
                             uint32_t item_count, uint32_t* index_dst) {
  (void)file;
  return vqi_defn_zmei_copy(handle, source, PATRN, source_index, obj, items, item_count,
                            index_dst);
}

/* vq_patrn_defn_zmei_replace: the items are not used by this type. */
int vqx_patrn_defn_zmei_replace(vq_session* handle, vq_session* source, uint32_t index,
                                uint32_t source_index, vq_zmei_item** items,
                                uint32_t item_count) {
  (void)items;
  (void)item_count;
  return vqi_defn_zmei_replace(handle, source, PATRN, index, source_index);
}

/* vq_patrn_defn_zmei_filename_get. */
int vqx_patrn_defn_zmei_filename_get(vq_session* handle, uint32_t index, char* buf) {
  return vqi_defn_zmei_filename_get(handle, PATRN, index, buf);
}

/* vq_patrn_defn_zmei_objname_get. */
int vqx_patrn_defn_zmei_objname_get(vq_session* handle, uint32_t index, char* buf) {
  return vqi_defn_zmei_objname_get(handle, PATRN, index, buf);
}

/* One new item (heap record as the metadata-item calls make it). */
static int item_make(vq_session* h, const char* name, uint32_t kind, int32_t code, uint32_t flags,
                     vq_zmei_item** out) {
  int rc = vqx_zmei_item_create(h, out);
  if (rc < 0) return rc;
  vqi_strlcpy((*out)->name, name, sizeof (*out)->name);
  (*out)->kind = kind;
  (*out)->locale_code = (uint32_t)code;
  (*out)->flags = flags;
  return 0;
}

/* vq_patrn_defn_zmei_prereqs_get: the data type (kind 6) when the
** definition has one, then its regex library (kind 3, flag bit 0). */
int vqx_patrn_defn_zmei_prereqs_get(vq_session* handle, uint32_t index, vq_zmei_item*** arr,
                                    uint32_t* sz) {
  *arr = NULL;
  *sz = 0;
  vq_defn* defn = NULL;
  int rc = vqi_defn_get(handle, PATRN, index, &defn);
  if (rc < 0) return rc;
  vq_zmei_item** items = (vq_zmei_item**)calloc(2, sizeof *items);
  if (!items) return VQI_ERROR(handle, VQ_E_MEMORY, VQ_MSG_DEFN_MEMORY, "Allocating items.");
  uint32_t count = 0;
  if (defn->datatype_index != VQ_DEFN_NONE) {
    vq_mrl_locale* entry = NULL;
    vq_mrl_locale* owner = NULL;
    vq_datatype* dt = NULL;
    rc = vqi_locale_entry_find(handle, (int32_t)defn->locale_code, &entry);
    if (rc >= 0) rc = vqi_datatype_resolve(handle, entry, defn->datatype_index, &dt, &owner);
    if (rc >= 0)
      rc = item_make(handle, dt->name, VQ_ZMEI_KIND_DATATYPE, owner ? owner->code : entry->code,
                     0, &items[count]);
    if (rc >= 0) count++;
  }
  uint32_t library = vqi_patrn_defn_regexlib_of(defn);
  if (rc >= 0 && library != VQ_DEFN_NONE) {
    vq_library_stub* stub = NULL;
    rc = vqi_regexlib_get(handle, library, &stub);
    const vq_regexlib* lib = rc >= 0 ? vqi_regexlib_data_const(stub) : NULL;
    if (rc >= 0)
      rc = item_make(handle, stub->name, VQ_LIB_REGEX,
                     lib ? (int32_t)lib->locale.code : VQ_LOCALE_NONE, VQ_ZMEI_FLAG_LIBRARY,
                     &items[count]);
    if (rc >= 0) count++;
  }
  if (rc < 0) {
    for (uint32_t i = 0; i < count; i++) (void)vqx_zmei_item_free(handle, items[i]);
    free(items);
    return rc;
  }
  *arr = items;
  *sz = count;
  return 0;
}

/* vq_patrn_defn_zmei_prereqs_free: each item freed (a failure ends the
** call), then the array; none is a success. */
int vqx_patrn_defn_zmei_prereqs_free(vq_session* handle, vq_zmei_item** arr, uint32_t sz) {
  if (!arr) return 0;
  for (uint32_t i = 0; i < sz; i++) {
    if (!arr[i]) continue;
    int rc = vqx_zmei_item_free(handle, arr[i]);
    if (rc < 0) return rc;
    arr[i] = NULL;
  }
  free(arr);
  return 0;
}
