/*
** The back ends of the standardization definition family (vq_stdzn_defn_*)
** that are the type's own or that forward to the definitions store with
** the standardization type: the definition's case and post-processing case
** settings, the per-token case, trim and transformation regex libraries,
** the common settings the per-kind table does not carry, the incoming
** tokenize definition's tokens, and the metadata-item calls between two
** knowledge bases.
**
** Versions. Settings whose file properties a later file version brought
** raise the definition's version text when they are set: the
** post-processing case and the three transformation-list changes to "9.0"
** (the deprecation setter raises its own in the store, the post-processing
** regex library set raises to "9.6" in tmdefapi.cc). The other setters
** leave it as it is.
**
** Output buffers, whole sizes the caller provides: definition, token and
** case-definition names 324 bytes, separators 68, library names 4100,
** metadata file and object names 1028.
*/
#include <string.h>

#include "vqi_defn.h"
#include "vqi_defxcom.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_library.h"
#include "vqi_mrl.h"
#include "vqi_stdzn.h"
#include "vqi_util.h"
#include "vqi_zmei.h"
#include "vqx.h"

[[maybe_unused]] static const char VQ_MODULE[] = "tmstddefapi";

#define STDZN VQ_DEFN_STANDARDIZATION

/* The version the transformation lists and the post-processing case were
** brought with. */
static const char VERSION_90[] = "9.0";

#define NAME_OUT 324u

/* ======================================================================
** Helpers
*/

/* 1 for a case type the casing module knows (None, Upper, Lower, Proper). */
static int case_type_known(uint32_t value) { return value <= VQ_CASE_PROPER; }

static int defn_read(vq_session* h, uint32_t index, vq_defn** defn,
                     vq_stdzn_defn_part_rec** part) {
  void* p = NULL;
  int rc = vqi_defx_read(h, STDZN, index, defn, &p);
  *part = (vq_stdzn_defn_part_rec*)p;
  return rc;
}

static int defn_change(vq_session* h, uint32_t index, vq_defn** defn,
                       vq_stdzn_defn_part_rec** part) {
  void* p = NULL;
  int rc = vqi_defx_change(h, STDZN, index, defn, &p);
  *part = (vq_stdzn_defn_part_rec*)p;
  return rc;
}

/* The token and its part for reading. */
static int token_read(vq_session* h, uint32_t index, uint32_t token, vq_defn** defn,
                      vq_defn_token** t, vq_stdzn_token_part** tp) {
  *t = NULL;
  int rc = vqi_defn_get(h, STDZN, index, defn);
  if (rc != 0) return rc;
  if ((rc = vqi_defn_token_get(h, STDZN, index, token, t)) != 0) return rc;
  *tp = vqi_stdzn_token_part(*t);
  return *tp ? 0 : VQ_E_STATE;
}

/*
** The token for change (write lock held until vqi_defx_token_release) with its
** definition record and part. The record is fetched under the lock the
** token request holds, so it stays where it is until the release.
*/
static int token_change(vq_session* h, uint32_t index, uint32_t token, vq_defn** defn,
                        vq_defn_token** t, vq_stdzn_token_part** tp) {
  *t = NULL;
  int rc = vqi_defn_token_request_modify(h, STDZN, index, token, t);
  if (rc != 0) return rc;
  rc = vqi_defn_get(h, STDZN, index, defn);
  *tp = vqi_stdzn_token_part(*t);
  if (rc == 0 && !*tp) rc = VQ_E_STATE;
  if (rc == 0) return 0;
  (void)vqi_defn_token_release_modify(h, *t);
  *t = NULL;
  return rc;
}

/* One field of a token's part: the getter copies it into *out (left as it
** is on failure) and gives the read's result; the setter stores value and
** gives the change back. The version is not raised. */
template <typename T>
static int token_field_get(vq_session* h, uint32_t index, uint32_t token,
                           T vq_stdzn_token_part::*field, T* out) {
  vq_defn* defn = NULL;
  vq_defn_token* t = NULL;
  vq_stdzn_token_part* tp = NULL;
  int rc = token_read(h, index, token, &defn, &t, &tp);
  if (rc == 0) *out = tp->*field;
  return rc;
}

template <typename T>
static int token_field_set(vq_session* h, uint32_t index, uint32_t token,
                           T vq_stdzn_token_part::*field, T value) {
  vq_defn* defn = NULL;
  vq_defn_token* t = NULL;
  vq_stdzn_token_part* tp = NULL;
  int rc = token_change(h, index, token, &defn, &t, &tp);
  if (rc != 0) return rc;
  tp->*field = value;
  return vqi_defx_token_release(h, t, 0);
}

/*
** The target case of the Case definition at index of the current locale:
** the first field of its type part. The lookup's failure; -802 when the
** definition keeps no part (its target case cannot be known then).
*/
static int case_target_get(vq_session* h, uint32_t index, uint32_t* target) {
  vq_defn* cdefn = NULL;
  int rc = vqi_defn_get(h, VQ_DEFN_CASE, index, &cdefn);
  if (rc != 0) return rc;
  if (!cdefn->part) return VQ_E_ARG;
  memcpy(target, cdefn->part, sizeof *target);
  return 0;
}

/* The name of the Case definition case_index in the locale of defn,
** exported into the caller's 324 bytes; 0 with an empty name for -1. */
static int case_name_out(vq_session* h, const vq_defn* defn, uint32_t case_index, char* name) {
  name[0] = '\0';
  if (case_index == VQ_DEFN_NONE) return 0;
  vq_defn* cdefn = NULL;
  int rc = vqi_defn_get_by_locale(h, VQ_DEFN_CASE, (int32_t)defn->locale_code, case_index, &cdefn,
                                  NULL);
  if (rc < 0) return VQ_E_NOT_FOUND;
  return vqi_string_export(h, cdefn->name, name, NAME_OUT - VQ_EXPORT_TERMINATOR_ROOM,
                           VQ_STR_CONVERT);
}

/* ======================================================================
** The definition's case settings
*/

int vqx_stdzn_defn_case_get(vq_session* h, uint32_t index, uint32_t* scase) {
  *scase = VQ_CASE_UPPER;
  return vqi_defx_field_get(h, STDZN, index, &vq_stdzn_defn_part_rec::case_type, scase);
}

int vqx_stdzn_defn_case_set(vq_session* h, uint32_t index, uint32_t value) {
  if (!case_type_known(value)) return VQ_E_ARG;
  return vqi_defx_field_set(h, STDZN, index, &vq_stdzn_defn_part_rec::case_type, value, NULL);
}

int vqx_stdzn_defn_case_defn_index_get(vq_session* h, uint32_t index, uint32_t* cdefn_index) {
  *cdefn_index = VQ_DEFN_NONE;
  return vqi_defx_field_get(h, STDZN, index, &vq_stdzn_defn_part_rec::case_defn_index,
                            cdefn_index);
}

/* Sets the definition's or its post-processing case definition: -1 as is,
** another index must name a Case definition of the current locale (its
** target case is not compared). */
static int case_defn_set(vq_session* h, uint32_t index, uint32_t cdefn, int post) {
  if (cdefn != VQ_DEFN_NONE) {
    vq_defn* c = NULL;
    int rc = vqi_defn_get(h, VQ_DEFN_CASE, cdefn, &c);
    if (rc != 0) return rc;
  }
  vq_defn* defn = NULL;
  vq_stdzn_defn_part_rec* part = NULL;
  int rc = defn_change(h, index, &defn, &part);
  if (rc != 0) return rc;
  if (post) part->post_case_defn_index = cdefn;
  else part->case_defn_index = cdefn;
  return vqi_defx_release(h, defn, 0);
}

int vqx_stdzn_defn_case_defn_index_set(vq_session* h, uint32_t index, uint32_t cdefn_index) {
  return case_defn_set(h, index, cdefn_index, 0);
}

/* The name of the definition's or its post-processing case definition
** (empty for none) into the caller's 324 bytes. */
static int case_defn_name_get(vq_session* h, uint32_t index, int post, char* name) {
  name[0] = '\0';
  vq_defn* defn = NULL;
  vq_stdzn_defn_part_rec* part = NULL;
  int rc = defn_read(h, index, &defn, &part);
  if (rc != 0) return rc;
  return case_name_out(h, defn, post ? part->post_case_defn_index : part->case_defn_index, name);
}

int vqx_stdzn_defn_case_defn_name_get(vq_session* h, uint32_t index, char* name) {
  return case_defn_name_get(h, index, 0, name);
}

/* Not preset: the caller's value stays on failure. */
int vqx_stdzn_defn_post_case_get(vq_session* h, uint32_t index, uint32_t* scase) {
  return vqi_defx_field_get(h, STDZN, index, &vq_stdzn_defn_part_rec::post_case_type, scase);
}

int vqx_stdzn_defn_post_case_set(vq_session* h, uint32_t index, uint32_t value) {
  if (!case_type_known(value)) return VQ_E_ARG;
  return vqi_defx_field_set(h, STDZN, index, &vq_stdzn_defn_part_rec::post_case_type, value,
                            VERSION_90);
}

int vqx_stdzn_defn_post_case_defn_index_get(vq_session* h, uint32_t index,
                                            uint32_t* cdefn_index) {
  return vqi_defx_field_get(h, STDZN, index, &vq_stdzn_defn_part_rec::post_case_defn_index,
                            cdefn_index);
}

int vqx_stdzn_defn_post_case_defn_index_set(vq_session* h, uint32_t index, uint32_t cdefn_index) {
  return case_defn_set(h, index, cdefn_index, 1);
}

int vqx_stdzn_defn_post_case_defn_name_get(vq_session* h, uint32_t index, char* name) {
  return case_defn_name_get(h, index, 1, name);
}

/* ======================================================================
** Token case and trim
*/

/*
** Adds a token with the store's token add (a shelved token of that name is
** brought back instead of a new one); the token then has its own case:
** own_case 1 with the case type it has, None for a new token, so a later
** change of the definition's case leaves it alone. The store's warnings
** are not passed on.
*/
int vqx_stdzn_defn_token_add(vq_session* h, uint32_t index, const char* name, uint32_t* tok_idx) {
  int rc = vqi_defn_token_add(h, STDZN, index, name, tok_idx);
  if (rc < 0) return rc;
  vq_defn* defn = NULL;
  vq_defn_token* t = NULL;
  vq_stdzn_token_part* tp = NULL;
  if ((rc = token_change(h, index, *tok_idx, &defn, &t, &tp)) != 0) return rc;
  tp->own_case = 1;
  rc = vqi_defx_token_release(h, t, 0);
  return rc < 0 ? rc : 0;
}

int vqx_stdzn_defn_token_case_get(vq_session* h, uint32_t index, uint32_t token,
                                  uint32_t* scase) {
  *scase = VQ_CASE_NONE;
  vq_defn* defn = NULL;
  vq_defn_token* t = NULL;
  vq_stdzn_token_part* tp = NULL;
  int rc = token_read(h, index, token, &defn, &t, &tp);
  if (rc == 0) vqi_stdzn_token_case_get(defn, t, scase, NULL);
  return rc;
}

/* The value is stored as given; the token has its own case afterwards and
** keeps its case definition. */
int vqx_stdzn_defn_token_case_set(vq_session* h, uint32_t index, uint32_t token, uint32_t value) {
  vq_defn* defn = NULL;
  vq_defn_token* t = NULL;
  vq_stdzn_token_part* tp = NULL;
  int rc = token_change(h, index, token, &defn, &t, &tp);
  if (rc != 0) return rc;
  tp->case_type = value;
  tp->own_case = 1;
  return vqi_defx_token_release(h, t, 0);
}

int vqx_stdzn_defn_token_case_defn_index_get(vq_session* h, uint32_t index, uint32_t token,
                                             uint32_t* cdefn_index) {
  *cdefn_index = VQ_DEFN_NONE;
  vq_defn* defn = NULL;
  vq_defn_token* t = NULL;
  vq_stdzn_token_part* tp = NULL;
  int rc = token_read(h, index, token, &defn, &t, &tp);
  if (rc == 0) vqi_stdzn_token_case_get(defn, t, NULL, cdefn_index);
  return rc;
}

/*
** -1 is taken as is. Another index must name a Case definition of the
** current locale whose target case equals the token's case type (else
** -802). Nothing changes on failure; own_case is left as it is.
*/
int vqx_stdzn_defn_token_case_defn_index_set(vq_session* h, uint32_t index, uint32_t token,
                                             uint32_t cdefn_index) {
  uint32_t target = 0;
  if (cdefn_index != VQ_DEFN_NONE) {
    int rc = case_target_get(h, cdefn_index, &target);
    if (rc != 0) return rc;
  }
  vq_defn* defn = NULL;
  vq_defn_token* t = NULL;
  vq_stdzn_token_part* tp = NULL;
  int rc = token_change(h, index, token, &defn, &t, &tp);
  if (rc != 0) return rc;
  if (cdefn_index != VQ_DEFN_NONE && target != tp->case_type) rc = VQ_E_ARG;
  else tp->case_defn_index = cdefn_index;
  return vqi_defx_token_release(h, t, rc);
}

int vqx_stdzn_defn_token_trim_get(vq_session* h, uint32_t index, uint32_t token, uint32_t* trim) {
  return token_field_get(h, index, token, &vq_stdzn_token_part::trim, trim);
}

/* Stored as given; the version is not raised. */
int vqx_stdzn_defn_token_trim_set(vq_session* h, uint32_t index, uint32_t token, uint32_t value) {
  return token_field_set(h, index, token, &vq_stdzn_token_part::trim, value);
}

/* ======================================================================
** Transformation regex libraries of a token
*/

int vqx_stdzn_defn_token_trans_regexlib_add(vq_session* h, uint32_t index, uint32_t token,
                                            const char* name) {
  char text[VQ_IMPORT_NAME_BUFFER];
  int warn = vqi_defx_library_name_in(h, name, text);
  if (warn < 0) return warn;
  vq_defn* defn = NULL;
  vq_defn_token* t = NULL;
  vq_stdzn_token_part* tp = NULL;
  int rc = token_change(h, index, token, &defn, &t, &tp);
  if (rc != 0) return rc;
  rc = vqi_stdzn_token_trans_append(h, t, text);
  if (rc >= 0) rc = vqi_defn_version_raise(h, defn, VERSION_90);
  rc = vqi_defx_token_release(h, t, rc < 0 ? rc : 0);
  return rc != 0 ? rc : warn;
}

int vqx_stdzn_defn_token_trans_regexlib_count_get(vq_session* h, uint32_t index, uint32_t token,
                                                  uint32_t* count) {
  *count = 0;
  return token_field_get(h, index, token, &vq_stdzn_token_part::trans_regexlib_count, count);
}

/* name: the caller's 4100 bytes; an entry of -1 writes nothing. */
int vqx_stdzn_defn_token_trans_regexlib_name_get(vq_session* h, uint32_t index, uint32_t token,
                                                 uint32_t position, char* name) {
  vq_defn* defn = NULL;
  vq_defn_token* t = NULL;
  vq_stdzn_token_part* tp = NULL;
  int rc = token_read(h, index, token, &defn, &t, &tp);
  if (rc != 0) return rc;
  if (position >= tp->trans_regexlib_count) return VQ_E_RANGE;
  uint32_t lib = tp->trans_regexlibs[position];
  if (lib == VQ_DEFN_NONE) return 0;
  vq_library_stub* stub = NULL;
  if ((rc = vqi_library_get(h, VQ_LIB_REGEX, lib, &stub)) < 0) return rc;
  return vqi_string_export_name(h, stub->name, name, VQ_STR_CONVERT);
}

int vqx_stdzn_defn_token_trans_regexlib_name_set(vq_session* h, uint32_t index, uint32_t token,
                                                 uint32_t position, const char* name) {
  char text[VQ_IMPORT_NAME_BUFFER];
  int warn = vqi_defx_library_name_in(h, name, text);
  if (warn < 0) return warn;
  vq_defn* defn = NULL;
  vq_defn_token* t = NULL;
  vq_stdzn_token_part* tp = NULL;
  int rc = token_change(h, index, token, &defn, &t, &tp);
  if (rc != 0) return rc;
  vq_library_stub* stub = NULL;
  if (position >= tp->trans_regexlib_count || tp->trans_regexlibs[position] == VQ_DEFN_NONE)
    rc = VQ_E_RANGE;
  else if ((rc = vqi_library_get(h, VQ_LIB_REGEX, tp->trans_regexlibs[position], &stub)) >= 0)
    rc = 0;
  if (rc == 0 && strcmp(stub->name, text) != 0) {
    rc = vqi_stdzn_token_trans_replace(h, t, position, text);
    if (rc >= 0) rc = vqi_defn_version_raise(h, defn, VERSION_90);
  }
  rc = vqi_defx_token_release(h, t, rc < 0 ? rc : 0);
  return rc != 0 ? rc : warn;
}

/* Every library reference given back, the list emptied, the version
** raised; the raise's result. */
int vqx_stdzn_defn_token_trans_regexlibs_delete_all(vq_session* h, uint32_t index,
                                                    uint32_t token) {
  vq_defn* defn = NULL;
  vq_defn_token* t = NULL;
  vq_stdzn_token_part* tp = NULL;
  int rc = token_change(h, index, token, &defn, &t, &tp);
  if (rc != 0) return rc;
  vqi_stdzn_token_trans_clear(h, t, 0);
  rc = vqi_defn_version_raise(h, defn, VERSION_90);
  return vqi_defx_token_release(h, t, rc);
}

/* ======================================================================
** Common settings and token fields the per-kind table does not carry
*/

/* Comments, data type, deprecation, editable flag, incomplete flag, the
** token separators and the metadata-item names and comparison. */
VQI_DEFX_COMMON_EXPORTS(stdzn_defn, STDZN)

/* The incoming tokenize definition and the parse definition of the parsed
** input. */
VQI_DEFX_INPUT_PARSE_EXPORTS(stdzn_defn, STDZN)

/* ======================================================================
** Metadata items between two knowledge bases
*/

/* The file argument is checked by the frame and not used. */
int vqx_stdzn_defn_zmei_copy(vq_session* h, vq_session* source, uint32_t source_index,
                             const char* file, const char* obj, vq_zmei_item** items,
                             uint32_t item_count, uint32_t* index_dst) {
  (void)file;
  *index_dst = VQ_DEFN_NONE;
  if (!source) return VQ_E_NULL_HANDLE;
  if (!items) item_count = 0;
  return vqi_stdzn_defn_zmei_copy(h, source, source_index, obj, items, item_count, index_dst);
}

/* The items are not used. */
int vqx_stdzn_defn_zmei_replace(vq_session* h, vq_session* source, uint32_t index,
                                uint32_t source_index, vq_zmei_item** items,
                                uint32_t item_count) {
  (void)items;
  (void)item_count;
  if (!source) return VQ_E_NULL_HANDLE;
  return vqi_stdzn_defn_zmei_replace(h, source, index, source_index);
}

int vqx_stdzn_defn_zmei_prereqs_get(vq_session* h, uint32_t index, vq_zmei_item*** arr,
                                    uint32_t* sz) {
  return vqi_stdzn_defn_zmei_prereqs_get(h, index, arr, sz);
}

int vqx_stdzn_defn_zmei_prereqs_free(vq_session* h, vq_zmei_item** arr, uint32_t sz) {
  return vqi_stdzn_defn_zmei_prereqs_free(h, arr, sz);
}
