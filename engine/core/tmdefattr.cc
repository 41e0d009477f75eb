/*
** This file implements the generic operations on single attributes of a
** definition that every type family's exports reach: the name with its
** check, the owner, the version raises and the format level, the valid,
** surface, parsed-input, remove-empty-words and layout flags, the layouts
** document, the normalization and preprocessing regex-library lists and
** the postprocessing library, the tokenizing definition with the
** parse-definition accessors built on it, and the locale just below a
** root. See vqi_defn.h.
**
** Getters read under the shared lock the public frame holds; every change
** runs between vqi_defn_request_modify and vqi_defn_release_modify, and
** the release is made on every path.
*/
#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_defn.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_library.h"
#include "vqi_locale.h"
#include "vqi_mrl.h"
#include "vqi_util.h"
#include "vqi_xml.h"
#include "vqx.h"

static const char VQ_MODULE[] = "tmdefattr";

/* The version an owner change raises a definition to. */
#define OWNER_VERSION "9.0"

/* ======================================================================
** Helpers
*/

/* The name of a library of the manager ("" when it has none). */
static int library_name(vq_session* h, uint32_t library_type, uint32_t index, const char** name) {
  *name = "";
  vq_library_stub* stub = NULL;
  int rc = vqi_library_get(h, library_type, index, &stub);
  if (rc == 0) *name = stub->name;
  return rc;
}

/* The result of a change: the step's failure, else the release's, else
** the import's positive warning, else 0. */
static int change_result(int rc, int released, int imported) {
  if (rc < 0) return rc;
  if (released < 0) return released;
  return imported > 0 ? imported : 0;
}

/* ======================================================================
** Name, owner, version
*/

/*
** Checks a candidate name for a new definition of the type in the current
** locale (-707 without one): 81 or more code points -805 (message 1835);
** nothing left after trimming -806 (message 174); '/' or '\' -801
** (message 182); else the store's validation (duplicate -807, comma -801).
*/
int vqi_defn_name_check(vq_session* h, uint32_t type, const char* name, uint32_t flags) {
  vq_mrl_locale* entry = NULL;
  int rc = vqi_locale_current_get(h, &entry);
  if (rc != 0) return rc;
  char first[VQ_TRIM_BUFFER_SIZE];
  rc = vqi_string_import(h, name, first, VQ_DEFN_NAME_MAX, flags & VQ_STR_CONVERT);
  if (rc < 0) return rc;
  char* second = (char*)malloc(2 * VQ_DEFN_NAME_MAX + 1);
  if (!second) return VQ_E_MEMORY;
  rc = vqi_string_import(h, name, second, 2 * VQ_DEFN_NAME_MAX, VQ_STR_CONVERT);
  uint32_t points = 0;
  if (rc >= 0) rc = vqi_utf8_length(second, &points);
  free(second);
  if (rc < 0) return rc;
  if (points > VQ_DEFN_NAME_MAX_CHARS)
    return VQI_ERROR(h, VQ_E_NAME_TOO_LONG, VQ_MSG_DEFN_NAME_LENGTH, (int)VQ_DEFN_NAME_MAX_CHARS);
  vqi_utf8_trim(first);
  if (first[0] == '\0') return VQI_ERROR(h, VQ_E_NAME_EMPTY, VQ_MSG_DEFN_NAME_EMPTY);
  if ((rc = vqi_defn_name_path_check(h, type, first)) != 0) return rc;
  return vqi_defn_name_validate(h, type, entry, first);
}

/* The name of a definition; one that is not surfaced is refused with -701
** (message 175) unless flags has VQ_DEFN_FIND_ANY. */
int vqi_defn_name_get_by_index(vq_session* h, uint32_t type, uint32_t index, uint32_t flags,
                               char* name) {
  vqi_string_export_clear(h, name);
  vq_defn* defn = NULL;
  int rc = vqi_defn_get(h, type, index, &defn);
  if (rc != 0) return rc;
  uint32_t surfaced = 0;
  if ((rc = vqi_defn_surfaced_check(h, type, index, &surfaced)) != 0) return rc;
  if (!surfaced && !(flags & VQ_DEFN_FIND_ANY))
    return VQI_ERROR(h, VQ_E_NOT_SURFACED, VQ_MSG_DEFN_NOT_USABLE, defn->name);
  return vqi_string_export(h, defn->name, name, VQ_DEFN_NAME_MAX, flags & VQ_STR_CONVERT);
}

/* Renames a definition with the store's rules (the same name changes
** nothing); a name with '/' or '\' is refused with -801. */
int vqi_defn_name_set(vq_session* h, uint32_t type, uint32_t index, const char* name,
                      uint32_t flags) {
  char wanted[VQ_DEFN_NAME_BUFFER];
  int imported = vqi_string_import(h, name, wanted, VQ_DEFN_NAME_MAX, flags & VQ_STR_CONVERT);
  if (imported < 0) return imported;
  vq_defn* defn = NULL;
  int rc = vqi_defn_request_modify(h, type, index, &defn);
  if (rc != 0) return rc;
  vq_mrl_locale* entry = NULL;
  rc = vqi_locale_current_get(h, &entry);
  if (rc == 0 && strcmp(wanted, defn->name) != 0) rc = vqi_defn_name_path_check(h, type, wanted);
  if (rc == 0) rc = vqi_defn_name_store(h, entry, defn, wanted);
  return change_result(rc, vqi_defn_release_modify(h, defn), imported);
}

int vqi_defn_owner_get(vq_session* h, uint32_t type, uint32_t index, uint32_t flags, char* owner) {
  vqi_string_export_clear(h, owner);
  vq_defn* defn = NULL;
  int rc = vqi_defn_get(h, type, index, &defn);
  if (rc != 0) return rc;
  return vqi_string_export(h, defn->owner, owner, VQ_DEFN_NAME_MAX, flags & VQ_STR_CONVERT);
}

/* Stores the owner trimmed and raises the version to "9.0"; the import's
** warning is not passed on. */
int vqi_defn_owner_set(vq_session* h, uint32_t type, uint32_t index, const char* owner,
                       uint32_t flags) {
  char text[VQ_DEFN_NAME_BUFFER];
  int imported = vqi_string_import(h, owner, text, VQ_DEFN_NAME_MAX, flags & VQ_STR_CONVERT);
  if (imported < 0) return imported;
  vq_defn* defn = NULL;
  int rc = vqi_defn_request_modify(h, type, index, &defn);
  if (rc != 0) return rc;
  rc = vqi_defn_owner_store(h, NULL, defn, text);
  if (rc == 0) rc = vqi_defn_version_raise(h, defn, OWNER_VERSION);
  return change_result(rc, vqi_defn_release_modify(h, defn), 0);
}

/* Raises the version of a definition taken for change (an unloaded one is
** refused as by every setter). */
int vqi_defn_version_raise_by_index(vq_session* h, uint32_t type, uint32_t index,
                                    const char* version) {
  vq_defn* defn = NULL;
  int rc = vqi_defn_request_modify(h, type, index, &defn);
  if (rc != 0) return rc;
  rc = vqi_defn_version_raise(h, defn, version);
  return change_result(rc, vqi_defn_release_modify(h, defn), 0);
}

/* format_level := max(format_level, level). */
int vqi_defn_version_level_raise(vq_session* h, uint32_t type, uint32_t index, int32_t level) {
  vq_defn* defn = NULL;
  int rc = vqi_defn_request_modify(h, type, index, &defn);
  if (rc != 0) return rc;
  if (level > defn->format_level) defn->format_level = level;
  return vqi_defn_release_modify(h, defn);
}

/* ======================================================================
** Flags
*/

/* A u32 field of a record: get (out cleared first) and set (stored as
** given, no range check). */
#define FLAG_ACCESSORS(op, field)                                                        \
  int vqi_defn_##op##_get(vq_session* h, uint32_t type, uint32_t index, uint32_t* out) { \
    if (!h) return VQ_E_NULL_HANDLE;                                                     \
    *out = 0;                                                                            \
    vq_defn* defn = NULL;                                                                \
    int rc = vqi_defn_get(h, type, index, &defn);                                        \
    if (rc == 0) *out = defn->field;                                                     \
    return rc;                                                                           \
  }                                                                                      \
  int vqi_defn_##op##_set(vq_session* h, uint32_t type, uint32_t index, uint32_t value) { \
    if (!h) return VQ_E_NULL_HANDLE;                                                     \
    vq_defn* defn = NULL;                                                                \
    int rc = vqi_defn_request_modify(h, type, index, &defn);                             \
    if (rc != 0) return rc;                                                              \
    defn->field = value;                                                                 \
    return vqi_defn_release_modify(h, defn);                                             \
  }
FLAG_ACCESSORS(valid, valid)
FLAG_ACCESSORS(valid_flag_info, valid_flag_info)
FLAG_ACCESSORS(surface_flag, surface)
FLAG_ACCESSORS(layout_user_modified, layout_user_modified)
FLAG_ACCESSORS(parsed_input_flag, allow_parsed_input)
#undef FLAG_ACCESSORS

/* 1 for every definition under VQ_OPT_ALLOW_PARSED_INPUT, else the flag. */
int vqi_defn_parsed_input_allowed(vq_session* h, const vq_defn* defn, uint32_t* flag) {
  assert(defn && flag);
  *flag = (h->options & VQ_OPT_ALLOW_PARSED_INPUT) ? 1u : defn->allow_parsed_input;
  return 0;
}

/* The out value is 1 when the look-up fails. */
int vqi_defn_remove_empty_words_get(vq_session* h, uint32_t type, uint32_t index,
                                    uint32_t* flag) {
  *flag = 1;
  vq_defn* defn = NULL;
  int rc = vqi_defn_get(h, type, index, &defn);
  if (rc == 0) *flag = defn->remove_empty_words;
  return rc;
}

int vqi_defn_remove_empty_words_set(vq_session* h, uint32_t type, uint32_t index, uint32_t flag) {
  vq_defn* defn = NULL;
  int rc = vqi_defn_request_modify(h, type, index, &defn);
  if (rc != 0) return rc;
  defn->remove_empty_words = flag;
  return vqi_defn_release_modify(h, defn);
}

/* ======================================================================
** Layouts
*/

/* The record's own layouts document (not a copy), or none. */
int vqi_defn_layouts_get(vq_session* h, uint32_t type, uint32_t index, vq_xml** layouts) {
  return vqi_defn_document_get(h, type, index, VQ_DEFN_DOC_LAYOUTS, layouts);
}

/* The old document is freed; the record keeps the given one when it has
** an include, else holds none and the caller keeps it. */
int vqi_defn_layouts_set(vq_session* h, uint32_t type, uint32_t index, vq_xml* layouts) {
  return vqi_defn_document_set(h, type, index, VQ_DEFN_DOC_LAYOUTS, layouts);
}

/* ======================================================================
** Regex-library lists
*/

/* Which list of a record. */
typedef enum { LIST_NORMAL, LIST_PREPROC } list_kind;

static uint32_t* list_count(vq_defn* defn, list_kind kind) {
  return kind == LIST_NORMAL ? &defn->normalization_regexlib_count
                             : &defn->preprocessing_regexlib_count;
}

static uint32_t** list_array(vq_defn* defn, list_kind kind) {
  return kind == LIST_NORMAL ? &defn->normalization_regexlibs : &defn->preprocessing_regexlibs;
}

/* Appends the instantiated library of name to a list: -600 when the list
** cannot grow (nothing instantiated); the instantiation's failure leaves
** the list as it was. */
static int list_append(vq_session* h, vq_defn* defn, list_kind kind, const char* name) {
  uint32_t* count = list_count(defn, kind);
  uint32_t** array = list_array(defn, kind);
  uint32_t* grown = (uint32_t*)realloc(*array, (size_t)(*count + 1) * sizeof *grown);
  if (!grown) return VQ_E_MEMORY;
  *array = grown;
  uint32_t made = VQ_DEFN_NONE;
  int rc = vqi_defn_library_instantiate(h, VQ_LIB_REGEX, name, &made);
  if (rc < 0) return rc;
  grown[(*count)++] = made;
  return 0;
}

/* Unloads every library of a list and empties it. */
static void list_clear(vq_session* h, vq_defn* defn, list_kind kind) {
  vqi_defn_regexlibs_free(h, list_count(defn, kind), list_array(defn, kind), 0);
}

/* Imports a library name in the 4100-byte class into a heap buffer. */
static int name_import(vq_session* h, const char* name, uint32_t flags, char** out) {
  *out = (char*)malloc(VQ_IMPORT_NAME_BUFFER);
  if (!*out) return VQ_E_MEMORY;
  int rc = vqi_string_import_name(h, name ? name : "", *out, flags & VQ_STR_CONVERT);
  if (rc < 0) {
    free(*out);
    *out = NULL;
  }
  return rc;
}

/* Appends the library of name to a list of definition (type, index) under
** the modify protocol; imported is the name's import result. */
static int list_add(vq_session* h, uint32_t type, uint32_t index, list_kind kind,
                    const char* name, int imported) {
  vq_defn* defn = NULL;
  int rc = vqi_defn_request_modify(h, type, index, &defn);
  if (rc == 0) {
    rc = list_append(h, defn, kind, name);
    rc = change_result(rc, vqi_defn_release_modify(h, defn), imported);
  }
  return rc;
}

static int list_count_get(vq_session* h, uint32_t type, uint32_t index, list_kind kind,
                          uint32_t* count) {
  *count = 0;
  vq_defn* defn = NULL;
  int rc = vqi_defn_get(h, type, index, &defn);
  if (rc == 0) *count = *list_count(defn, kind);
  return rc;
}

static int list_delete_all(vq_session* h, uint32_t type, uint32_t index, list_kind kind) {
  vq_defn* defn = NULL;
  int rc = vqi_defn_request_modify(h, type, index, &defn);
  if (rc != 0) return rc;
  list_clear(h, defn, kind);
  return vqi_defn_release_modify(h, defn);
}

static int list_name_get(vq_session* h, uint32_t type, uint32_t index, list_kind kind,
                         uint32_t position, uint32_t flags, char* name) {
  vqi_string_export_clear(h, name);
  vq_defn* defn = NULL;
  int rc = vqi_defn_get(h, type, index, &defn);
  if (rc != 0) return rc;
  if (position >= *list_count(defn, kind)) return VQ_E_RANGE;
  const char* text = "";
  if ((*list_array(defn, kind))[position] != VQ_DEFN_NONE &&
      (rc = library_name(h, VQ_LIB_REGEX, (*list_array(defn, kind))[position], &text)) != 0)
    return rc;
  return vqi_string_export_name(h, text, name, flags & VQ_STR_CONVERT);
}

/*
** Replaces the library at a position. Position 0 with an empty name empties
** the list; the same name changes nothing. The normalization list unloads
** the old library first (the slot -1 when the new one cannot be had); the
** preprocessing list instantiates the new one first and keeps the old one
** when that fails.
*/
static int list_name_set(vq_session* h, uint32_t type, uint32_t index, list_kind kind,
                         uint32_t position, uint32_t flags, const char* name) {
  vq_defn* defn = NULL;
  int rc = vqi_defn_request_modify(h, type, index, &defn);
  if (rc != 0) return rc;
  char* wanted = NULL;
  int imported = 0;
  if (position >= *list_count(defn, kind)) rc = VQ_E_RANGE;
  if (rc == 0 && (imported = name_import(h, name, flags, &wanted)) < 0) rc = imported;
  if (rc == 0 && position == 0 && wanted[0] == '\0') {
    list_clear(h, defn, kind);
  } else if (rc == 0) {
    uint32_t* slot = &(*list_array(defn, kind))[position];
    const char* current = "";
    if (*slot != VQ_DEFN_NONE) rc = library_name(h, VQ_LIB_REGEX, *slot, &current);
    if (rc == 0 && (*slot == VQ_DEFN_NONE || strcmp(current, wanted) != 0)) {
      if (kind == LIST_NORMAL) {
        vqi_defn_library_unload(h, VQ_LIB_REGEX, *slot);
        *slot = VQ_DEFN_NONE;
        uint32_t made = VQ_DEFN_NONE;
        rc = vqi_defn_library_instantiate(h, VQ_LIB_REGEX, wanted, &made);
        if (rc == 0) *slot = made;
      } else {
        uint32_t made = VQ_DEFN_NONE;
        rc = vqi_defn_library_instantiate(h, VQ_LIB_REGEX, wanted, &made);
        if (rc == 0) {
          vqi_defn_library_unload(h, VQ_LIB_REGEX, *slot);
          *slot = made;
        }
      }
    }
  }
  free(wanted);
  return change_result(rc, vqi_defn_release_modify(h, defn), imported);
}

/* An empty name empties the list; else one library is appended. */
int vqi_defn_normalization_regexlib_add(vq_session* h, uint32_t type, uint32_t index,
                                        const char* name, uint32_t flags) {
  char* wanted = NULL;
  int imported = name_import(h, name, flags, &wanted);
  if (imported < 0) return imported;
  if (wanted[0] == '\0') {
    free(wanted);
    int rc = vqi_defn_normalization_regexlib_delete_all(h, type, index);
    return rc < 0 ? rc : imported;
  }
  int rc = list_add(h, type, index, LIST_NORMAL, wanted, imported);
  free(wanted);
  return rc;
}

int vqi_defn_normalization_regexlib_count_get(vq_session* h, uint32_t type, uint32_t index,
                                              uint32_t* count) {
  return list_count_get(h, type, index, LIST_NORMAL, count);
}

int vqi_defn_normalization_regexlib_count_of(vq_session* h, const vq_defn* defn,
                                             uint32_t* count) {
  (void)h;
  *count = defn ? defn->normalization_regexlib_count : 0;
  return defn ? 0 : VQ_E_ARG;
}

int vqi_defn_normalization_regexlib_delete_all(vq_session* h, uint32_t type, uint32_t index) {
  return list_delete_all(h, type, index, LIST_NORMAL);
}

int vqi_defn_normalization_regexlib_name_get_by_index(vq_session* h, uint32_t type,
                                                      uint32_t index, uint32_t position,
                                                      uint32_t flags, char* name) {
  return list_name_get(h, type, index, LIST_NORMAL, position, flags, name);
}

int vqi_defn_normalization_regexlib_name_set_by_index(vq_session* h, uint32_t type,
                                                      uint32_t index, uint32_t position,
                                                      uint32_t flags, const char* name) {
  return list_name_set(h, type, index, LIST_NORMAL, position, flags, name);
}

/* Appends the library of name (an empty name is instantiated too). */
int vqi_defn_preprocessing_regexlib_add(vq_session* h, uint32_t type, uint32_t index,
                                        const char* name, uint32_t flags) {
  char* wanted = NULL;
  int imported = name_import(h, name, flags, &wanted);
  if (imported < 0) return imported;
  int rc = list_add(h, type, index, LIST_PREPROC, wanted, imported);
  free(wanted);
  return rc;
}

int vqi_defn_preprocessing_regexlib_count_get(vq_session* h, uint32_t type, uint32_t index,
                                              uint32_t* count) {
  return list_count_get(h, type, index, LIST_PREPROC, count);
}

int vqi_defn_preprocessing_regexlib_count_of(vq_session* h, const vq_defn* defn,
                                             uint32_t* count) {
  (void)h;
  *count = defn ? defn->preprocessing_regexlib_count : 0;
  return defn ? 0 : VQ_E_ARG;
}

int vqi_defn_preprocessing_regexlib_delete_all(vq_session* h, uint32_t type, uint32_t index) {
  return list_delete_all(h, type, index, LIST_PREPROC);
}

/* The first library's name, empty for an empty list. */
int vqi_defn_preprocessing_regexlib_name_get(vq_session* h, uint32_t type, uint32_t index,
                                             uint32_t flags, char* name) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!name) return VQ_E_ARG;
  vqi_string_export_clear(h, name);
  vq_defn* defn = NULL;
  int rc = vqi_defn_get(h, type, index, &defn);
  if (rc != 0 || defn->preprocessing_regexlib_count == 0) return rc;
  return list_name_get(h, type, index, LIST_PREPROC, 0, flags, name);
}

int vqi_defn_preprocessing_regexlib_name_get_by_index(vq_session* h, uint32_t type,
                                                      uint32_t index, uint32_t position,
                                                      uint32_t flags, char* name) {
  return list_name_get(h, type, index, LIST_PREPROC, position, flags, name);
}

/* Makes the library of name the list's only one; an empty name empties
** the list. */
int vqi_defn_preprocessing_regexlib_name_set(vq_session* h, uint32_t type, uint32_t index,
                                             const char* name, uint32_t flags) {
  char* wanted = NULL;
  int imported = name_import(h, name, flags, &wanted);
  if (imported < 0) return imported;
  if (wanted[0] == '\0') {
    free(wanted);
    int rc = vqi_defn_preprocessing_regexlib_delete_all(h, type, index);
    return rc < 0 ? rc : imported;
  }
  vq_defn* defn = NULL;
  int rc = vqi_defn_request_modify(h, type, index, &defn);
  if (rc == 0) {
    if (defn->preprocessing_regexlib_count == 1) {
      const char* current = "";
      uint32_t only = defn->preprocessing_regexlibs[0];
      if (only != VQ_DEFN_NONE) rc = library_name(h, VQ_LIB_REGEX, only, &current);
      if (rc == 0 && (only == VQ_DEFN_NONE || strcmp(current, wanted) != 0)) {
        list_clear(h, defn, LIST_PREPROC);
        rc = list_append(h, defn, LIST_PREPROC, wanted);
      }
    } else {
      list_clear(h, defn, LIST_PREPROC);
      rc = list_append(h, defn, LIST_PREPROC, wanted);
    }
    rc = change_result(rc, vqi_defn_release_modify(h, defn), imported);
  }
  free(wanted);
  return rc;
}

int vqi_defn_preprocessing_regexlib_name_set_by_index(vq_session* h, uint32_t type,
                                                      uint32_t index, uint32_t position,
                                                      uint32_t flags, const char* name) {
  return list_name_set(h, type, index, LIST_PREPROC, position, flags, name);
}

/* The postprocessing library's name, empty without one. */
int vqi_defn_postprocessing_regexlib_name_get(vq_session* h, uint32_t type, uint32_t index,
                                              uint32_t flags, char* name) {
  vqi_string_export_clear(h, name);
  vq_defn* defn = NULL;
  int rc = vqi_defn_get(h, type, index, &defn);
  if (rc != 0) return rc;
  const char* text = "";
  if (defn->postprocessing_regexlib != VQ_DEFN_NONE &&
      (rc = library_name(h, VQ_LIB_REGEX, defn->postprocessing_regexlib, &text)) != 0)
    return rc;
  return vqi_string_export_name(h, text, name, flags & VQ_STR_CONVERT);
}

/* Another name replaces the library (the old one unloaded), the same name
** keeps it, an empty name drops it. */
int vqi_defn_postprocessing_regexlib_name_set(vq_session* h, uint32_t type, uint32_t index,
                                              const char* name, uint32_t flags) {
  vq_defn* defn = NULL;
  int rc = vqi_defn_request_modify(h, type, index, &defn);
  if (rc != 0) return rc;
  char* wanted = NULL;
  int imported = name_import(h, name, flags, &wanted);
  if (imported < 0) rc = imported;
  if (rc == 0 && defn->postprocessing_regexlib != VQ_DEFN_NONE) {
    const char* current = "";
    rc = library_name(h, VQ_LIB_REGEX, defn->postprocessing_regexlib, &current);
    if (rc == 0 && strcmp(current, wanted) != 0) {
      vqi_defn_library_unload(h, VQ_LIB_REGEX, defn->postprocessing_regexlib);
      defn->postprocessing_regexlib = VQ_DEFN_NONE;
    }
  }
  if (rc == 0 && defn->postprocessing_regexlib == VQ_DEFN_NONE && wanted[0]) {
    uint32_t made = VQ_DEFN_NONE;
    rc = vqi_defn_library_instantiate(h, VQ_LIB_REGEX, wanted, &made);
    if (rc == 0) defn->postprocessing_regexlib = made;
  }
  free(wanted);
  return change_result(rc, vqi_defn_release_modify(h, defn), imported);
}

/* ======================================================================
** The tokenizing definition
*/

/* kind 1 (extraction) or 7 (parse) and the index; -708 when the
** definition cannot be found (kind -2, index -1 then). */
int vqi_defn_tokenize_defn_index_get(vq_session* h, uint32_t type, uint32_t index,
                                     uint32_t* kind, uint32_t* defn_index) {
  *kind = (uint32_t)-2;
  *defn_index = VQ_DEFN_NONE;
  vq_defn* defn = NULL;
  if (vqi_defn_get(h, type, index, &defn) != 0) return VQ_E_NOT_FOUND;
  *kind = defn->uses_extraction_defn ? VQ_DEFN_EXTRACTION : VQ_DEFN_PARSE;
  *defn_index = defn->tokenize_defn_index;
  return 0;
}

/* Gaining or losing a tokenizing definition frees both token lists; a
** change from one to another keeps them. */
int vqi_defn_tokenize_defn_index_set(vq_session* h, uint32_t type, uint32_t index,
                                     uint32_t kind, uint32_t defn_index) {
  vq_defn* defn = NULL;
  int rc = vqi_defn_request_modify(h, type, index, &defn);
  if (rc != 0) return rc;
  int had = defn->tokenize_defn_index != VQ_DEFN_NONE;
  int has = defn_index != VQ_DEFN_NONE;
  defn->uses_extraction_defn = kind == VQ_DEFN_EXTRACTION;
  defn->tokenize_defn_index = defn_index;
  if (had != has) rc = vqi_defn_tokens_free_all(h, defn);
  int released = vqi_defn_release_modify(h, defn);
  if (rc < 0) return rc;
  return released < 0 ? released : 0;
}

int vqi_defn_parse_defn_index_get(vq_session* h, uint32_t type, uint32_t index,
                                  uint32_t* defn_index) {
  uint32_t kind = 0;
  return vqi_defn_tokenize_defn_index_get(h, type, index, &kind, defn_index);
}

int vqi_defn_parse_defn_index_set(vq_session* h, uint32_t type, uint32_t index,
                                  uint32_t defn_index) {
  return vqi_defn_tokenize_defn_index_set(h, type, index, VQ_DEFN_PARSE, defn_index);
}

/* The name of the parse definition in the definition's own locale; empty
** (result 0) without one. */
int vqi_defn_parse_defn_name_get(vq_session* h, uint32_t type, uint32_t index, uint32_t flags,
                                 char* name) {
  vqi_string_export_clear(h, name);
  vq_defn* defn = NULL;
  int rc = vqi_defn_get(h, type, index, &defn);
  if (rc != 0 || defn->tokenize_defn_index == VQ_DEFN_NONE) return rc;
  vq_defn* parse = NULL;
  rc = vqi_defn_get_by_locale(h, VQ_DEFN_PARSE, (int32_t)defn->locale_code,
                              defn->tokenize_defn_index, &parse, NULL);
  if (rc != 0) return rc;
  return vqi_string_export(h, parse->name, name, VQ_DEFN_NAME_MAX, flags & VQ_STR_CONVERT);
}

/* The locale whose parent is a root, climbing from the definition's
** locale; -1 when that locale is itself a root. */
int vqi_defn_locale_second_level_get(vq_session* h, const vq_defn* defn, int32_t* code) {
  assert(defn && code);
  *code = VQ_LOCALE_NONE;
  int32_t current = (int32_t)defn->locale_code;
  int32_t parent = VQ_LOCALE_NONE;
  int rc = vqx_supported_locale_parent_get(h, current, &parent);
  if (rc < 0) return rc;
  if (parent == VQ_LOCALE_NONE) return 0;
  for (int steps = 0; steps < 64; steps++) {
    int32_t grand = VQ_LOCALE_NONE;
    if ((rc = vqx_supported_locale_parent_get(h, parent, &grand)) < 0) return rc;
    if (grand == VQ_LOCALE_NONE) {
      *code = current;
      return 0;
    }
    current = parent;
    parent = grand;
  }
  return VQ_E_GENERIC;
}
