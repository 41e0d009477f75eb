/*
** What prepares a match definition's input before its tokens are built:
** the pre-processing regex libraries (a common list of the definitions
** store) and the pre-processing schemes of the match part. The regex
** libraries are edited through the store; an added one also raises the
** definition to "9.6" and clears its configured state, because the run
** reads the list when it configures the definition. The scheme calls keep
** one instantiation per entry: a scheme is taken by name and options when
** it is added or set and given back when it leaves the list.
** Tested by matlist_test.cc.
*/
#include <stdlib.h>

#include "vqi_defxcom.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_library.h"
#include "vqi_match.h"
#include "vqi_match_edit.h"
#include "vqi_scheme.h"
#include "vqi_upper.h"
#include "vqx.h"

static const char VQ_MODULE[] = "tmmatpre";

#define MATCH VQ_DEFN_MATCH
#define VQ_MATCH_V96 "9.6"

/* ======================================================================
** Pre-processing regex libraries
*/

int vqx_match_defn_preprocessing_regexlib_add(vq_session* h, uint32_t index, const char* name) {
  int rc = vqi_defn_preprocessing_regexlib_add(h, MATCH, index, name, VQ_STR_CONVERT);
  if (rc < 0) return rc;
  int raised = vqi_defn_version_raise_by_index(h, MATCH, index, VQ_MATCH_V96);
  if (raised < 0) return raised;
  int cleared = vqi_match_mark_changed(h, index, 0, 0);
  return cleared < 0 ? cleared : 0;
}

int vqx_match_defn_preprocessing_regexlib_delete_all(vq_session* h, uint32_t index) {
  return vqi_defn_preprocessing_regexlib_delete_all(h, MATCH, index);
}

int vqx_match_defn_preprocessing_regexlib_name_get_by_index(vq_session* h, uint32_t index,
                                                            uint32_t position, char* name) {
  return vqi_defn_preprocessing_regexlib_name_get_by_index(h, MATCH, index, position,
                                                           VQ_STR_CONVERT, name);
}

int vqx_match_defn_preprocessing_regexlib_name_set_by_index(vq_session* h, uint32_t index,
                                                            uint32_t position, const char* name) {
  return vqi_defn_preprocessing_regexlib_name_set_by_index(h, MATCH, index, position,
                                                           VQ_STR_CONVERT, name);
}

/* ======================================================================
** Pre-processing schemes
*/

/* Registers scheme name (session encoding, up to 16384 bytes) with its
** options, for no match definition and sensitivity 0. Positive answers
** other than a conversion warning are success. */
static int scheme_take(vq_session* h, const char* name, uint32_t options, uint32_t* index) {
  int rc = vqi_scheme_instantiate(h, name, options, -1, 0, NULL, VQ_STR_CONVERT, index);
  return rc == VQ_W_LIB_INSTANTIATED ? 0 : rc;
}

/* The definition's match part for change (held until vqi_defx_release). */
static int part_change(vq_session* h, uint32_t index, vq_defn** defn,
                       vq_match_defn_part** part) {
  void* p = NULL;
  int rc = vqi_defx_change(h, MATCH, index, defn, &p);
  *part = (vq_match_defn_part*)p;
  return rc;
}

int vqx_match_defn_scheme_add(vq_session* h, uint32_t index, const char* name, uint32_t options) {
  vq_defn* defn = NULL;
  vq_match_defn_part* part = NULL;
  int rc = part_change(h, index, &defn, &part);
  if (rc != 0) return rc;
  uint32_t n = part->preproc_scheme_count;
  uint32_t* grown = (uint32_t*)realloc(part->preproc_schemes, ((size_t)n + 1) * sizeof *grown);
  if (!grown) return vqi_defx_release(h, defn, VQ_E_MEMORY);
  part->preproc_schemes = grown;
  grown[n] = VQ_DEFN_NONE;
  uint32_t taken = VQ_DEFN_NONE;
  rc = scheme_take(h, name, options, &taken);
  if (rc >= 0) {
    grown[n] = taken;
    part->preproc_scheme_count = n + 1;
  }
  return vqi_defx_release(h, defn, rc);
}

int vqx_match_defn_scheme_count_get(vq_session* h, uint32_t index, uint32_t* count) {
  *count = 0;
  return vqi_defx_field_get(h, MATCH, index, &vq_match_defn_part::preproc_scheme_count, count);
}

/* The scheme is loaded on first use; its effective options (the handle's
** pushed options for it, else its own). */
int vqx_match_defn_scheme_info_get(vq_session* h, uint32_t index, uint32_t position, char* name,
                                   uint32_t* options) {
  vqi_string_export_clear(h, name);
  vq_defn* defn = NULL;
  void* p = NULL;
  int rc = vqi_defx_read(h, MATCH, index, &defn, &p);
  if (rc != 0) return rc;
  const vq_match_defn_part* part = (const vq_match_defn_part*)p;
  if (position >= part->preproc_scheme_count) return VQ_E_RANGE;
  vq_library_stub* stub = NULL;
  uint32_t effective = 0;
  if ((rc = vqi_scheme_get(h, part->preproc_schemes[position], &stub, &effective)) < 0) return rc;
  *options = effective;
  return vqi_string_export_name(h, stub->name, name, VQ_STR_CONVERT);
}

/* The new scheme is registered before the old one is given back, so a
** failed set leaves the entry, and the old scheme's count, as they were. */
int vqx_match_defn_scheme_info_set(vq_session* h, uint32_t index, uint32_t position,
                                   const char* name, uint32_t options) {
  vq_defn* defn = NULL;
  vq_match_defn_part* part = NULL;
  int rc = part_change(h, index, &defn, &part);
  if (rc != 0) return rc;
  if (position >= part->preproc_scheme_count) return vqi_defx_release(h, defn, VQ_E_RANGE);
  char* text = (char*)malloc(VQ_IMPORT_NAME_BUFFER);
  if (!text) return vqi_defx_release(h, defn, VQ_E_MEMORY);
  int warn = vqi_defx_library_name_in(h, name, text);
  uint32_t taken = VQ_DEFN_NONE;
  rc = warn < 0 ? warn : vqi_scheme_instantiate(h, text, options, -1, 0, NULL, 0, &taken);
  free(text);
  if (rc == VQ_W_LIB_INSTANTIATED) rc = 0;
  if (rc >= 0) {
    (void)vqx_transf_scheme_unload(h, (int32_t)part->preproc_schemes[position]);
    part->preproc_schemes[position] = taken;
    if (rc == 0) rc = warn;
  }
  return vqi_defx_release(h, defn, rc);
}

int vqx_match_defn_schemes_delete_all(vq_session* h, uint32_t index) {
  vq_defn* defn = NULL;
  vq_match_defn_part* part = NULL;
  int rc = part_change(h, index, &defn, &part);
  if (rc != 0) return rc;
  vqi_match_preproc_schemes_free(h, part, 0);
  return vqi_defx_release(h, defn, 0);
}
