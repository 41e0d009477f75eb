/*
** The editing back ends of case definitions: the common settings that
** forward to the definitions store, and those that read or change the case
** part: target case, the two switches, the known-pattern regex library,
** the known-word scheme (set and configured at once), the check whether a
** scheme may serve as a known-word scheme, exchange between knowledge bases
** and the target case of the surfaced listing.
**
** Tested by casing_test.cc.
*/
#include <stdlib.h>
#include <string.h>

#include "syschar.h"
#include "vqi_casing.h"
#include "vqi_defxcom.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_library.h"
#include "vqi_mrl.h"
#include "vqi_regexlib.h"
#include "vqi_scheme.h"
#include "vqi_util.h"
#include "vqi_zmei.h"
#include "vqx.h"

static const char VQ_MODULE[] = "tmcrth";

static const uint32_t CASE = VQ_DEFN_CASE;

/* The standard and data outputs of the scheme check: the caller's buffers
** of 1028 bytes, at most 1027 bytes copied into each, cut at a character
** boundary. */
#define CASE_CHECK_TEXT_BUFFER 1028

/* ---- the settings every definition keeps ------------------------------------- */

/* Comments, data type, deprecation, the editable and incomplete flags and
** the chopper, answered by the store. Casing reads none of them when it
** configures, so a change needs no step after it. */
VQI_DEFX_SETTINGS_EXPORTS(case_defn, CASE)
VQI_DEFX_CHOPPER_EXPORTS(case_defn, CASE, vqi_defx_post_none)

/* ---- the case part's fields ------------------------------------------------- */

int vqx_case_defn_target_case_get(vq_session* h, uint32_t index, uint32_t* target_case) {
  *target_case = 0;
  return vqi_defx_field_get(h, CASE, index, &vq_case_defn_part::target_case, target_case);
}

int vqx_case_defn_target_case_set(vq_session* h, uint32_t index, uint32_t target_case) {
  if (!vqi_case_type_check(target_case)) return VQ_E_ARG;
  return vqi_defx_field_set(h, CASE, index, &vq_case_defn_part::target_case, target_case, NULL);
}

int vqx_case_defn_skip_regexlib_flag_get(vq_session* h, uint32_t index, uint32_t* flag) {
  *flag = 0;
  return vqi_defx_field_get(h, CASE, index, &vq_case_defn_part::skip_regexlib_on_scheme_xform,
                            flag);
}

int vqx_case_defn_skip_regexlib_flag_set(vq_session* h, uint32_t index, uint32_t flag) {
  return vqi_defx_field_set(h, CASE, index, &vq_case_defn_part::skip_regexlib_on_scheme_xform,
                            flag, NULL);
}

int vqx_case_defn_unicode_casing_flag_get(vq_session* h, uint32_t index, uint32_t* flag) {
  return vqi_defx_field_get(h, CASE, index, &vq_case_defn_part::unicode_casing, flag);
}

int vqx_case_defn_unicode_casing_flag_set(vq_session* h, uint32_t index, uint32_t flag) {
  return vqi_defx_field_set(h, CASE, index, &vq_case_defn_part::unicode_casing, flag, NULL);
}

/* ---- libraries ---------------------------------------------------------------- */

/* Exports a library name into the caller's 4100 bytes. */
static int name_out(vq_session* h, const char* name, char* out) {
  vqi_string_export_clear(h, out);
  return vqi_string_export(h, name, out, VQ_DEFN_LIBRARY_NAME_MAX - 4, VQ_STR_CONVERT);
}

int vqx_case_defn_known_patrn_rgx_name_get(vq_session* h, uint32_t index, char* name) {
  vqi_string_export_clear(h, name);
  vq_defn* defn = NULL;
  void* p = NULL;
  int rc = vqi_defx_read(h, CASE, index, &defn, &p);
  if (rc != 0) return rc;
  const vq_case_defn_part* part = (const vq_case_defn_part*)p;
  if (part->known_pattern_regexlib == VQ_DEFN_NONE) return 0;
  vq_library_stub* stub = NULL;
  rc = vqi_library_get(h, VQ_LIB_REGEX, part->known_pattern_regexlib, &stub);
  if (rc < 0) return rc;
  return name_out(h, stub->name, name);
}

/* Gives a library of the part back; a failure leaves the index set. */
static int library_release(vq_session* h, uint32_t type, uint32_t* index) {
  if (*index == VQ_DEFN_NONE) return 0;
  vq_library_stub* stub = NULL;
  int rc = vqi_library_get(h, type, *index, &stub);
  if (rc >= 0) rc = vqi_library_unref(h, stub);
  if (rc < 0) return rc;
  *index = VQ_DEFN_NONE;
  return 0;
}

int vqx_case_defn_known_patrn_rgx_name_set(vq_session* h, uint32_t index, const char* name) {
  vq_defn* defn = NULL;
  void* p = NULL;
  int rc = vqi_defx_change(h, CASE, index, &defn, &p);
  if (rc != 0) return rc;
  vq_case_defn_part* part = (vq_case_defn_part*)p;
  rc = library_release(h, VQ_LIB_REGEX, &part->known_pattern_regexlib);
  if (rc == 0 && !vqi_string_is_empty(h, name, VQ_STR_CONVERT)) {
    uint32_t lib = VQ_DEFN_NONE;
    rc = vqi_regexlib_instantiate(h, name, NULL, &lib, 1);
    if (rc >= 0) part->known_pattern_regexlib = lib;
  }
  return vqi_defx_release(h, defn, rc);
}

int vqx_case_defn_known_word_scheme_info_get(vq_session* h, uint32_t index, char* name,
                                             uint32_t* options) {
  vqi_string_export_clear(h, name);
  *options = 0;
  vq_defn* defn = NULL;
  void* p = NULL;
  int rc = vqi_defx_read(h, CASE, index, &defn, &p);
  if (rc != 0) return rc;
  const vq_case_defn_part* part = (const vq_case_defn_part*)p;
  if (part->known_word_scheme == VQ_DEFN_NONE) return 0;
  vq_library_stub* stub = NULL;
  uint32_t effective = 0;
  rc = vqi_scheme_get(h, part->known_word_scheme, &stub, &effective);
  if (rc < 0) return rc;
  *options = effective;
  return name_out(h, stub->name, name);
}

/* When the check of the new scheme fails, the scheme stays set and the
** definition unconfigured: every run then gives -706 until it is replaced. */
int vqx_case_defn_known_word_scheme_info_set(vq_session* h, uint32_t index, const char* name,
                                             uint32_t options) {
  vq_defn* defn = NULL;
  void* p = NULL;
  int rc = vqi_defx_change(h, CASE, index, &defn, &p);
  if (rc != 0) return rc;
  vq_case_defn_part* part = (vq_case_defn_part*)p;
  rc = library_release(h, VQ_LIB_SCHEME, &part->known_word_scheme);
  if (rc == 0) part->configured = 0;
  if (rc == 0 && !vqi_string_is_empty(h, name, VQ_STR_CONVERT)) {
    uint32_t lib = VQ_DEFN_NONE;
    rc = vqi_scheme_instantiate(h, name, options, VQ_SCHEME_NO_MDEF, 0, NULL, 1, &lib);
    if (rc >= 0) {
      part->known_word_scheme = lib;
      int checked = vqi_case_defn_configure(h, defn);
      if (checked < 0) rc = checked;
    }
  }
  return vqi_defx_release(h, defn, rc);
}

/* ---- the scheme check ------------------------------------------------------------ */

int vqx_case_defn_check_scheme_legal(vq_session* h, const char* filename, uint32_t* legal,
                                     char* standard, char* data) {
  *legal = 0;
  standard[0] = 0;
  data[0] = 0;
  int rc = vqi_mrl_write_lock_acquire(h, h->mrl);
  if (rc < 0) return rc;
  char name[VQ_IMPORT_NAME_BUFFER];
  uint32_t lib = VQ_DEFN_NONE;
  vq_library_stub* stub = NULL;
  rc = vqi_defx_library_name_in(h, filename, name);
  if (rc >= 0) rc = vqi_scheme_instantiate(h, name, 0xFFFFFFFFu, 0, 0, NULL, 0, &lib);
  if (rc >= 0) rc = vqi_scheme_get(h, lib, &stub, NULL);
  if (rc >= 0) {
    const vq_scheme* s = vqi_scheme_data(stub);
    rc = 0;
    for (uint32_t i = 0; s && i < s->count; i++) {
      const char* st = s->entries[i].standard ? s->entries[i].standard : "";
      const char* da = s->entries[i].data ? s->entries[i].data : "";
      if (np_uchar_length(st) != np_uchar_length(da)) {
        vqi_utf8_copy(standard, st, CASE_CHECK_TEXT_BUFFER);
        vqi_utf8_copy(data, da, CASE_CHECK_TEXT_BUFFER);
        rc = VQ_E_CASE_SCHEME_LENGTH;
        break;
      }
    }
    if (rc == 0) *legal = 1;
  }
  if (lib != VQ_DEFN_NONE) {
    vq_library_stub* own = NULL;
    if (vqi_library_get(h, VQ_LIB_SCHEME, lib, &own) == 0) (void)vqi_scheme_unref(h, own);
  }
  int released = vqi_mrl_write_lock_release(h, h->mrl);
  return rc < 0 ? rc : (released < 0 ? released : 0);
}

/* ---- between two knowledge bases ------------------------------------------------- */

/* A null other handle is refused before anything else. */
static int other_check(vq_session* h, const vq_session* other, const char* name) {
  if (other) return 0;
  char text[64];
  vqi_format(text, sizeof text, "'%s' is null.", name);
  return VQI_ERROR(h, VQ_E_ARG, VQ_MSG_NULL_ARG, text);
}

int vqx_case_defn_zmei_compare(vq_session* h, vq_session* other, uint32_t index,
                               uint32_t other_index, vq_zmei_item** items, uint32_t item_count,
                               uint32_t* result) {
  *result = 0;
  int rc = other_check(h, other, "other");
  if (rc < 0) return rc;
  return vqi_defn_zmei_compare_by_index(h, other, CASE, index, other_index, items, item_count,
                                        result);
}

int vqx_case_defn_zmei_copy(vq_session* h, vq_session* source, uint32_t source_index,
                            const char* file, const char* obj, vq_zmei_item** items,
                            uint32_t item_count, uint32_t* index_dst) {
  (void)file;
  *index_dst = VQ_DEFN_NONE;
  int rc = other_check(h, source, "source");
  if (rc < 0) return rc;
  return vqi_defn_zmei_copy(h, source, CASE, source_index, obj, items, item_count, index_dst);
}

int vqx_case_defn_zmei_replace(vq_session* h, vq_session* source, uint32_t index,
                               uint32_t source_index, vq_zmei_item** items,
                               uint32_t item_count) {
  (void)items;
  (void)item_count;
  int rc = other_check(h, source, "source");
  if (rc < 0) return rc;
  return vqi_defn_zmei_replace(h, source, CASE, index, source_index);
}

int vqx_case_defn_zmei_filename_get(vq_session* h, uint32_t index, char* buf) {
  return vqi_defn_zmei_filename_get(h, CASE, index, buf);
}

int vqx_case_defn_zmei_objname_get(vq_session* h, uint32_t index, char* buf) {
  return vqi_defn_zmei_objname_get(h, CASE, index, buf);
}

/* Data type, pre-processing, known-pattern and post-processing regex
** libraries, chopper, known-word scheme: each that is set, in this order. */
int vqx_case_defn_zmei_prereqs_get(vq_session* h, uint32_t index, vq_zmei_item*** arr,
                                   uint32_t* sz) {
  *arr = NULL;
  *sz = 0;
  vq_defn* defn = NULL;
  void* p = NULL;
  int rc = vqi_defx_read(h, CASE, index, &defn, &p);
  if (rc != 0) return rc;
  const vq_case_defn_part* part = (const vq_case_defn_part*)p;
  const uint32_t libs[5][2] = {
      {VQ_LIB_REGEX, defn->preprocessing_regexlib_count ? defn->preprocessing_regexlibs[0]
                                                        : VQ_DEFN_NONE},
      {VQ_LIB_REGEX, part->known_pattern_regexlib},
      {VQ_LIB_REGEX, defn->postprocessing_regexlib},
      {VQ_LIB_CHOPPER, defn->chopper_index},
      {VQ_LIB_SCHEME, part->known_word_scheme}};
  uint32_t cap = 1;
  for (const auto& lib : libs) cap += lib[1] != VQ_DEFN_NONE;
  vq_defx_prereqs list = {(vq_zmei_item**)calloc(cap, sizeof(vq_zmei_item*)), cap, 0};
  if (!list.items) return VQ_E_MEMORY;
  rc = vqi_defx_prereq_datatype_add(h, &list, defn);
  for (const auto& lib : libs)
    if (rc >= 0) rc = vqi_defx_prereq_library_add(h, &list, lib[0], lib[1]);
  if (rc < 0) {
    (void)vqi_defx_prereqs_free(h, list.items, list.cap);
    return rc;
  }
  *arr = list.items;
  *sz = list.count;
  return 0;
}

int vqx_case_defn_zmei_prereqs_free(vq_session* h, vq_zmei_item** arr, uint32_t sz) {
  return vqi_defx_prereqs_free(h, arr, sz);
}

/* ---- the surfaced listing ---------------------------------------------------------- */

int vqx_surfaced_case_defn_target_case_get(vq_session* h, uint32_t position,
                                           uint32_t* target_case) {
  *target_case = 0;
  uint32_t index = VQ_DEFN_NONE;
  int rc = vqi_defn_surfaced_index_get(h, CASE, position, &index);
  if (rc < 0) return rc;
  return vqx_case_defn_target_case_get(h, index, target_case);
}
