/*
** Steps shared by the parse and standardization definition families
** (tmpardefapi.cc, tmstddefapi.cc, tmstdzmei.cc): taking a definition and its
** type part for reading or change, giving a change back, the library-name
** import, the token separator calls, the list of prerequisite items, and
** the back ends that only forward to the definitions store with the
** family's type. Implemented in tmdefxcom.cc.
*/
#ifndef VQI_DEFXCOM_H
#define VQI_DEFXCOM_H

#include <stdint.h>

#include "vqi_defn.h"
#include "vqi_encoding.h"
#include "vqi_session.h"
#include "vqi_zmei.h"

/* ---- the definition and its type part ---------------------------------------- */

/* Definition index of type for reading, with its type part (none when the
** record is of another type). 0, the lookup's failure, or -603 for a
** record without a part. */
int vqi_defx_read(vq_session* h, uint32_t type, uint32_t index, vq_defn** defn, void** part);

/* As vqi_defx_read for change: the write lock is held until
** vqi_defx_release. On failure nothing is held and *defn is none. */
int vqi_defx_change(vq_session* h, uint32_t type, uint32_t index, vq_defn** defn, void** part);

/* Gives the change of defn back; the earlier result rc wins when it is a
** failure or a warning, else the release's. */
int vqi_defx_release(vq_session* h, vq_defn* defn, int rc);

/* The same for a token taken for change. */
int vqi_defx_token_release(vq_session* h, vq_defn_token* t, int rc);

/* One field of the type part (of record type Part) of definition index:
** the getter copies it into *out (left as it is on failure) and gives the
** read's result; the setter stores value, raises the definition's version
** to at least raise_to when one is given, and gives the change back. */
template <typename Part, typename T>
int vqi_defx_field_get(vq_session* h, uint32_t type, uint32_t index, T Part::*field, T* out) {
  vq_defn* defn = NULL;
  void* part = NULL;
  int rc = vqi_defx_read(h, type, index, &defn, &part);
  if (rc == 0) *out = static_cast<const Part*>(part)->*field;
  return rc;
}

template <typename Part, typename T>
int vqi_defx_field_set(vq_session* h, uint32_t type, uint32_t index, T Part::*field, T value,
                       const char* raise_to) {
  vq_defn* defn = NULL;
  void* part = NULL;
  int rc = vqi_defx_change(h, type, index, &defn, &part);
  if (rc != 0) return rc;
  static_cast<Part*>(part)->*field = value;
  rc = raise_to ? vqi_defn_version_raise(h, defn, raise_to) : 0;
  return vqi_defx_release(h, defn, rc);
}

/* ---- texts ------------------------------------------------------------------------- */

/* A library name from the caller (name class, session encoding) into
** buffer (VQ_IMPORT_NAME_BUFFER bytes): at most 1024 characters, else
** -805. The import's failure or warning, else 0. */
int vqi_defx_library_name_in(vq_session* h, const char* name, char* buffer);

/* ---- token separators ------------------------------------------------------------ */

/* The separator (sep: the caller's 68 bytes, emptied first) and the
** use-separator flag (0 first) of token of definition index of type, and
** their setters (the token taken for change; the setting's failure or
** warning wins over the release's). */
int vqi_defx_token_sep_get(vq_session* h, uint32_t type, uint32_t index, uint32_t token,
                           char* sep);
int vqi_defx_token_sep_set(vq_session* h, uint32_t type, uint32_t index, uint32_t token,
                           const char* sep);
int vqi_defx_token_use_sep_flag_get(vq_session* h, uint32_t type, uint32_t index,
                                    uint32_t token, uint32_t* use_sep);
int vqi_defx_token_use_sep_flag_set(vq_session* h, uint32_t type, uint32_t index,
                                    uint32_t token, uint32_t flag);

/* ---- prerequisite items --------------------------------------------------------- */

/* The list being filled: room for cap items. */
typedef struct vq_defx_prereqs {
  vq_zmei_item** items;
  uint32_t cap;
  uint32_t count;
} vq_defx_prereqs;

/* Appends an item (name, kind, locale code, library flag). -800 when the
** counted room is used up (an inconsistency; nothing added), or the
** item's creation failure. */
int vqi_defx_prereq_add(vq_session* h, vq_defx_prereqs* list, const char* name, uint32_t kind,
                        int32_t code, uint32_t library);

/* Library index of type, requested so that it is loaded, with its file's
** locale code (-1 when unknown); none (-1) gives no item. */
int vqi_defx_prereq_library_add(vq_session* h, vq_defx_prereqs* list, uint32_t type,
                                uint32_t index);

/* The data type of defn, when it has one, with the code of the locale
** that holds it (seen from the definition's locale). */
int vqi_defx_prereq_datatype_add(vq_session* h, vq_defx_prereqs* list, const vq_defn* defn);

/* A definition of type (index seen from the locale of code) with the code
** of the locale that holds it; none (-1) gives no item. */
int vqi_defx_prereq_defn_add(vq_session* h, vq_defx_prereqs* list, uint32_t type, int32_t code,
                             uint32_t index, uint32_t kind);

/* The parse definition whose tokens a caller's parsed input carries: the
** remapping's source when the remapping has items, else the incoming
** tokenize definition (-708 without one), with the definition's own
** locale code in *code. */
int vqi_defx_input_parse_defn(vq_session* h, uint32_t type, uint32_t index, uint32_t* parse,
                              int32_t* code);

/*
** The calls on the parse definition of a family's parsed input:
** _incoming_tokenize_defn_index_get, _parse_defn_token_count_get and
** _parse_defn_token_key_get_by_name (the parse definition seen from the
** definition's locale).
*/
#define VQI_DEFX_INPUT_PARSE_EXPORTS(prefix, TYPE)                                               \
  int vqx_##prefix##_incoming_tokenize_defn_index_get(vq_session* h, uint32_t index,             \
                                                      uint32_t* is_extract,                      \
                                                      uint32_t* tok_def_idx) {                   \
    return vqi_defn_incoming_tokenize_defn_index_get(h, TYPE, index, is_extract, tok_def_idx);   \
  }                                                                                              \
  int vqx_##prefix##_parse_defn_token_count_get(vq_session* h, uint32_t index,                   \
                                                uint32_t* count) {                               \
    *count = 0;                                                                                  \
    uint32_t parse = VQ_DEFN_NONE;                                                               \
    int32_t code = 0;                                                                            \
    int rc = vqi_defx_input_parse_defn(h, TYPE, index, &parse, &code);                           \
    if (rc != 0) return rc;                                                                      \
    return vqi_defn_token_count_get_by_locale(h, VQ_DEFN_PARSE, parse, code, count);             \
  }                                                                                              \
  int vqx_##prefix##_parse_defn_token_key_get_by_name(vq_session* h, uint32_t index,             \
                                                      const char* name, uint32_t* key) {         \
    *key = VQ_DEFN_NONE;                                                                         \
    uint32_t parse = VQ_DEFN_NONE;                                                               \
    int32_t code = 0;                                                                            \
    int rc = vqi_defx_input_parse_defn(h, TYPE, index, &parse, &code);                           \
    if (rc != 0) return rc;                                                                      \
    return vqi_defn_token_key_get_by_name_and_locale(h, VQ_DEFN_PARSE, parse, code, name,        \
                                                     VQ_STR_CONVERT, key);                       \
  }

/* The parse definitions of defn's parse remapping (the source first),
** seen from the locale of code. */
int vqi_defx_prereq_remap_add(vq_session* h, vq_defx_prereqs* list, const vq_defn* defn,
                              int32_t code);

/* Frees each item and the array; none is accepted, with a count of 0 only
** the array is freed. A failure to free an item ends the call and leaves
** the array. */
int vqi_defx_prereqs_free(vq_session* h, vq_zmei_item** items, uint32_t count);

/* ---- back ends that forward with the family's type --------------------------- */

/*
** The common settings that a definition family answers through the store
** with its type: vqx_<prefix>_comments_get/_set, _datatype_index_get/_set,
** _deprecated_info_get/_set, _editable_flag_get, _incomplete_get/_set.
*/
#define VQI_DEFX_SETTINGS_EXPORTS(prefix, TYPE) VQI_DEFX_SETTINGS_EXPORTS_POST(prefix, TYPE, vqi_defx_post_none)

/* A post-step that leaves the definition as the edit left it. */
static inline int vqi_defx_post_none(vq_session* h, uint32_t index, int rc) {
  (void)h;
  (void)index;
  return rc;
}

/* As VQI_DEFX_SETTINGS_EXPORTS, with changed (h, index, rc) taken after a
** data-type change: a family's post-step that marks what its run time
** prepared as stale. */
#define VQI_DEFX_SETTINGS_EXPORTS_POST(prefix, TYPE, changed)                                    \
  int vqx_##prefix##_comments_get(vq_session* h, uint32_t index, vq_xml** comments) {            \
    return vqi_defn_comments_get(h, TYPE, index, comments);                                      \
  }                                                                                              \
  int vqx_##prefix##_comments_set(vq_session* h, uint32_t index, vq_xml* comments) {             \
    return vqi_defn_comments_set(h, TYPE, index, comments);                                      \
  }                                                                                              \
  int vqx_##prefix##_datatype_index_get(vq_session* h, uint32_t index, uint32_t* dtype_index) {  \
    return vqi_defn_datatype_index_get(h, TYPE, index, dtype_index);                             \
  }                                                                                              \
  int vqx_##prefix##_datatype_index_set(vq_session* h, uint32_t index, uint32_t dtype_index) {   \
    return changed(h, index, vqi_defn_datatype_index_set(h, TYPE, index, dtype_index));          \
  }                                                                                              \
  int vqx_##prefix##_deprecated_info_get(vq_session* h, uint32_t index, uint32_t* deprecated,    \
                                         char* replacement) {                                    \
    return vqi_defn_deprecated_info_get(h, TYPE, index, deprecated, replacement,                 \
                                        VQ_STR_CONVERT);                                         \
  }                                                                                              \
  int vqx_##prefix##_deprecated_info_set(vq_session* h, uint32_t index, uint32_t deprecated,     \
                                         const char* replacement) {                              \
    return vqi_defn_deprecated_info_set(h, TYPE, index, deprecated, replacement,                 \
                                        VQ_STR_CONVERT);                                         \
  }                                                                                              \
  int vqx_##prefix##_editable_flag_get(vq_session* h, uint32_t index, uint32_t* flag) {          \
    return vqi_defn_editable_flag_get(h, TYPE, index, flag);                                     \
  }                                                                                              \
  int vqx_##prefix##_incomplete_get(vq_session* h, uint32_t index, uint32_t* incomplete) {       \
    return vqi_defn_incomplete_get(h, TYPE, index, incomplete);                                  \
  }                                                                                              \
  int vqx_##prefix##_incomplete_set(vq_session* h, uint32_t index, uint32_t incomplete) {        \
    return vqi_defn_incomplete_set(h, TYPE, index, incomplete);                                  \
  }

/*
** The metadata-item comparison and names that a family answers through
** the store with its type: _zmei_compare (*result 0 the same, 1 different,
** 2 a referenced object is among the items; runs without the
** knowledge-base lock), _zmei_filename_get and _zmei_objname_get (buffers
** emptied first).
*/
#define VQI_DEFX_ZMEI_NAME_EXPORTS(prefix, TYPE)                                                 \
  int vqx_##prefix##_zmei_compare(vq_session* h, vq_session* other, uint32_t index,              \
                                  uint32_t other_index, vq_zmei_item** items,                    \
                                  uint32_t item_count, uint32_t* result) {                       \
    *result = 0;                                                                                 \
    if (!other) return VQ_E_NULL_HANDLE;                                                         \
    if (!items) item_count = 0;                                                                  \
    return vqi_defn_zmei_compare_by_index(h, other, TYPE, index, other_index, items, item_count, \
                                          result);                                               \
  }                                                                                              \
  int vqx_##prefix##_zmei_filename_get(vq_session* h, uint32_t index, char* buf) {               \
    buf[0] = '\0';                                                                               \
    return vqi_defn_zmei_filename_get(h, TYPE, index, buf);                                      \
  }                                                                                              \
  int vqx_##prefix##_zmei_objname_get(vq_session* h, uint32_t index, char* buf) {                \
    buf[0] = '\0';                                                                               \
    return vqi_defn_zmei_objname_get(h, TYPE, index, buf);                                       \
  }

/*
** The settings above, the token separators and the metadata-item names
** and comparison that a family answers through the store with its type:
** _token_sep_get/_set, _token_use_sep_flag_get/_set and the
** VQI_DEFX_ZMEI_NAME_EXPORTS.
*/
#define VQI_DEFX_COMMON_EXPORTS(prefix, TYPE)                                                    \
  VQI_DEFX_SETTINGS_EXPORTS(prefix, TYPE)                                                        \
  int vqx_##prefix##_token_sep_get(vq_session* h, uint32_t index, uint32_t token, char* sep) {   \
    return vqi_defx_token_sep_get(h, TYPE, index, token, sep);                                   \
  }                                                                                              \
  int vqx_##prefix##_token_sep_set(vq_session* h, uint32_t index, uint32_t token,                \
                                   const char* sep) {                                            \
    return vqi_defx_token_sep_set(h, TYPE, index, token, sep);                                   \
  }                                                                                              \
  int vqx_##prefix##_token_use_sep_flag_get(vq_session* h, uint32_t index, uint32_t token,       \
                                            uint32_t* use_sep) {                                 \
    return vqi_defx_token_use_sep_flag_get(h, TYPE, index, token, use_sep);                      \
  }                                                                                              \
  int vqx_##prefix##_token_use_sep_flag_set(vq_session* h, uint32_t index, uint32_t token,       \
                                            uint32_t flag) {                                     \
    return vqi_defx_token_use_sep_flag_set(h, TYPE, index, token, flag);                         \
  }                                                                                              \
  VQI_DEFX_ZMEI_NAME_EXPORTS(prefix, TYPE)

/*
** The chopper that a family answers through the store with its type:
** _chopper_name_get/_set (names in the session encoding); the change is
** followed by changed (h, index, rc).
*/
#define VQI_DEFX_CHOPPER_EXPORTS(prefix, TYPE, changed)                                          \
  int vqx_##prefix##_chopper_name_get(vq_session* h, uint32_t index, char* name) {               \
    return vqi_defn_chopper_name_get(h, TYPE, index, VQ_STR_CONVERT, name);                      \
  }                                                                                              \
  int vqx_##prefix##_chopper_name_set(vq_session* h, uint32_t index, const char* name) {         \
    return changed(h, index, vqi_defn_chopper_name_set(h, TYPE, index, name, VQ_STR_CONVERT));   \
  }

/*
** The analyzer settings that a family answers through the store with its
** type: _automatic_uppercasing_get/_set (the setter followed by upper),
** the VQI_DEFX_CHOPPER_EXPORTS, the default categories (_default_category_add,
** _count_get, _delete, _info_get, _info_set, _default_categories_delete_all)
** and the fuzzy lookup of the first vocabulary (_fuzzy_vocab_lookup_params_
** get/_set); every change is followed by changed (h, index, rc).
*/
#define VQI_DEFX_ANALYZER_EXPORTS(prefix, TYPE, upper, changed)                                  \
  int vqx_##prefix##_automatic_uppercasing_get(vq_session* h, uint32_t index,                    \
                                               uint32_t* auto_upper) {                           \
    return vqi_defn_automatic_uppercasing_get(h, TYPE, index, auto_upper);                       \
  }                                                                                              \
  int vqx_##prefix##_automatic_uppercasing_set(vq_session* h, uint32_t index, uint32_t flag) {   \
    return upper(h, index, vqi_defn_automatic_uppercasing_set(h, TYPE, index, flag));            \
  }                                                                                              \
  VQI_DEFX_CHOPPER_EXPORTS(prefix, TYPE, changed)                                                \
  int vqx_##prefix##_default_category_count_get(vq_session* h, uint32_t index,                   \
                                                uint32_t* count) {                               \
    return vqi_defn_default_category_count_get(h, TYPE, index, count);                           \
  }                                                                                              \
  int vqx_##prefix##_default_category_info_get(vq_session* h, uint32_t index, uint32_t position, \
                                               char* category, uint32_t* likelihood) {           \
    return vqi_defn_default_category_info_get(h, TYPE, index, position, VQ_STR_CONVERT,          \
                                              category, likelihood);                             \
  }                                                                                              \
  int vqx_##prefix##_default_categories_delete_all(vq_session* h, uint32_t index) {              \
    return changed(h, index, vqi_defn_default_categories_delete_all(h, TYPE, index));            \
  }                                                                                              \
  int vqx_##prefix##_default_category_add(vq_session* h, uint32_t index, uint32_t* cat_index) {  \
    return changed(h, index, vqi_defn_default_category_add(h, TYPE, index, cat_index));          \
  }                                                                                              \
  int vqx_##prefix##_default_category_delete(vq_session* h, uint32_t index, uint32_t position) { \
    return changed(h, index, vqi_defn_default_category_delete(h, TYPE, index, position));        \
  }                                                                                              \
  int vqx_##prefix##_default_category_info_set(vq_session* h, uint32_t index, uint32_t position, \
                                               const char* category, uint32_t likelihood) {      \
    return changed(h, index,                                                                     \
                   vqi_defn_default_category_info_set(h, TYPE, index, position, category,        \
                                                      likelihood, VQ_STR_CONVERT));              \
  }                                                                                              \
  int vqx_##prefix##_fuzzy_vocab_lookup_params_get(vq_session* h, uint32_t index,                \
                                                   uint32_t* enabled, uint32_t* threshold) {     \
    return vqi_defn_fuzzy_vocab_lookup_params_get_by_index(h, TYPE, index, 0, enabled,           \
                                                           threshold);                           \
  }                                                                                              \
  int vqx_##prefix##_fuzzy_vocab_lookup_params_set(vq_session* h, uint32_t index,                \
                                                   uint32_t enabled, uint32_t threshold) {       \
    return changed(h, index,                                                                     \
                   vqi_defn_fuzzy_vocab_lookup_params_set_by_index(h, TYPE, index, 0, enabled,   \
                                                                   threshold));                  \
  }

#endif /* VQI_DEFXCOM_H */
