/*
** Editing of identification definitions: the back ends of the
** vq_identification_defn_ exports of the format level, the entity values,
** known identities, patterns with their grammars and parse values, the
** categorization items, the regex-library lists whose reading depends on
** the format level, the store forwarders with their post-steps, the
** metadata items and the surfaced value calls.
**
** Every changing back end takes its definition with vqi_defx_change and
** gives it back through vqi_ident_defn_release on every path, so the write
** lock never stays taken. A successful edit is "raised" there: the format
** level goes to 8 and `configured` is cleared, so that the next
** identification configures again and the next save writes the level-8
** form. A failed edit leaves level and flag as they were.
*/
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "vqi_defxcom.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_grammar.h"
#include "vqi_ident.h"
#include "vqi_ident_edit.h"
#include "vqi_library.h"
#include "vqi_scheme.h"
#include "vqi_upper.h"
#include "vqi_util.h"
#include "vqx.h"

// Back ends that read and change identification definitions. A changing call imports the caller's
// texts into its own buffers, takes the definition, alters the arrays in its part and gives it
// back with a post-step. A reading call clears its outputs, looks the definition up and exports
// what it finds. Known identities and patterns name entity values by index and hold registrations
// of schemes and grammars, which have to be unloaded when an entry goes. Negative results are
// failures; positive ones are warnings and count as success.
static const char VQ_MODULE[] = "tmidedit";

#define TYPE VQ_DEFN_IDENTIFICATION
// One byte more than the longest text, for the terminating null.
#define TEXT_BUFFER (VQ_IDENT_TEXT_MAX + 1)
#define GRAMMAR_NAME_BUFFER (VQ_IDENT_STRING_MAX + 1)
/* The version text whose "Known Entities" document has the "Scheme Type"
** column. */
static const char SCHEME_TYPE_VERSION[] = "9.6";
/* Below this level the one preprocessing library is kept in the
** normalization list. */
#define PREPROC_LIST_LEVEL 6

/* The definition for change with its part. */
static int take(vq_session* h, uint32_t index, vq_defn** defn,
                vq_identification_defn_part** part) {
  // With result 0 the definition is held for change and has to go back through done or
  // vqi_ident_defn_release. With another result callers give nothing back: they free their buffers
  // and return.
  return vqi_ident_edit_take(h, TYPE, index, defn, part);
}

/* The definition for reading with its part. */
static int look(vq_session* h, uint32_t index, vq_defn** defn,
                const vq_identification_defn_part** part) {
  // Needs no give-back, unlike take. The part is const, so a reading call cannot change it by
  // mistake.
  return vqi_ident_edit_look(h, TYPE, index, defn, part);
}

/* Gives an edit back: raised when it succeeded, as it was otherwise. */
static int done(vq_session* h, vq_defn* defn, int rc) {
  // A positive rc is a warning on a finished edit, so it raises the definition just as 0 does.
  return vqi_ident_defn_release(h, defn, rc < 0 ? VQ_IDENT_POST_NONE : VQ_IDENT_POST_RAISE, rc);
}

/* The first warning of a, b; a failure first. */
static int merge(int rc, int warning) { return rc < 0 ? rc : (rc > 0 ? rc : warning); }

/* See vqi_upper.h: the post-steps of the store forwarders. */
int vqi_identification_defn_configured_clear(vq_session* h, uint32_t index, int rc) {
  // The store call has already run when this is entered, as its result comes in as rc. After a
  // failure there is nothing to reset. After a success the definition is taken once more, just to
  // clear the flag, and rc is handed on so that a warning of the store call still reaches the
  // caller.
  if (rc < 0) return rc;
  vq_defn* defn = NULL;
  vq_identification_defn_part* part = NULL;
  int taken = take(h, index, &defn, &part);
  if (taken != 0) return taken;
  return vqi_ident_defn_release(h, defn, VQ_IDENT_POST_CLEAR, rc);
}

// Two steps follow a successful store call: the level is raised, then the flag is cleared. A
// warning from the raise is dropped, while the store call's own warning in rc is returned.
int vqi_identification_defn_raised(vq_session* h, uint32_t index, int rc) {
  if (rc < 0) return rc;
  int raised = vqi_defn_version_level_raise(h, TYPE, index, VQ_IDENT_EDIT_LEVEL);
  if (raised < 0) return raised;
  return vqi_identification_defn_configured_clear(h, index, rc);
}

/* ======================================================================
** Store forwarders
*/

VQI_DEFX_SETTINGS_EXPORTS_POST(identification_defn, TYPE, vqi_identification_defn_raised)
VQI_DEFX_ANALYZER_EXPORTS(identification_defn, TYPE, vqi_identification_defn_configured_clear,
                          vqi_identification_defn_raised)

/* The data type set without raising the level. */
int vqx_identification_defn_datatype_index_set_no_upcast(vq_session* h, uint32_t index,
                                                         uint32_t dtype_index) {
  if (!h) return VQ_E_NULL_HANDLE;
  // Using the step that clears the flag, and not vqi_identification_defn_raised, is what leaves
  // the format level alone. The flag still has to go, because the definition was configured with
  // the former data type.
  return vqi_identification_defn_configured_clear(
      h, index, vqi_defn_datatype_index_set(h, TYPE, index, dtype_index));
}

/* ======================================================================
** The format level
*/

int vqx_identification_defn_version_get(vq_session* h, uint32_t index, int32_t* value) {
  *value = 0;
  vq_defn* defn = NULL;
  const vq_identification_defn_part* part = NULL;
  int rc = look(h, index, &defn, &part);
  if (rc == 0) *value = defn->format_level;
  return rc;
}

/* Only negative results are given. */
int vqx_identification_defn_touch(vq_session* h, uint32_t index) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!vqi_is_edit(h)) return VQ_E_EDIT_HANDLE;
  int rc = vqi_defn_version_level_raise(h, TYPE, index, VQ_IDENT_EDIT_LEVEL);
  return rc < 0 ? rc : 0;
}

/* ======================================================================
** Regex-library lists by format level
*/

/* Whether defn keeps its preprocessing library in the normalization list. */
static int old_level(const vq_defn* defn) { return defn->format_level < PREPROC_LIST_LEVEL; }

// old is written just on success, so callers preset it and test the result before relying on it.
static int level_of(vq_session* h, uint32_t index, int* old) {
  vq_defn* defn = NULL;
  const vq_identification_defn_part* part = NULL;
  int rc = look(h, index, &defn, &part);
  if (rc == 0) *old = old_level(defn);
  return rc;
}

int vqx_identification_defn_normalization_regexlib_add(vq_session* h, uint32_t index,
                                                       const char* name) {
  // An empty name is refused before the store call, so list, level and flag stay as they were.
  if (vqi_string_is_empty(h, name, VQ_STR_CONVERT)) return VQ_E_ARG;
  return vqi_identification_defn_raised(
      h, index, vqi_defn_normalization_regexlib_add(h, TYPE, index, name, VQ_STR_CONVERT));
}

// Below level 6 the entry in this list is the preprocessing library, so it is not counted here. A
// level-5 definition with one entry gives 0 from this call and 1 from the preprocessing count; at
// level 6 the same entry gives 1 here.
int vqx_identification_defn_normalization_regexlib_count_get(vq_session* h, uint32_t index,
                                                             uint32_t* count) {
  *count = 0;
  int old = 0;
  int rc = level_of(h, index, &old);
  if (rc != 0 || old) return rc;
  return vqi_defn_normalization_regexlib_count_get(h, TYPE, index, count);
}

int vqx_identification_defn_normalization_regexlib_delete_all(vq_session* h, uint32_t index) {
  return vqi_identification_defn_raised(h, index,
                                        vqi_defn_normalization_regexlib_delete_all(h, TYPE, index));
}

// Reads the stored list whatever the level. On a level-5 definition position 0 therefore gives the
// library that the normalization count leaves out.
int vqx_identification_defn_normalization_regexlib_name_get_by_index(vq_session* h,
                                                                     uint32_t index,
                                                                     uint32_t position,
                                                                     char* name) {
  return vqi_defn_normalization_regexlib_name_get_by_index(h, TYPE, index, position,
                                                           VQ_STR_CONVERT, name);
}

int vqx_identification_defn_normalization_regexlib_name_get(vq_session* h, uint32_t index,
                                                            char* name) {
  return vqx_identification_defn_normalization_regexlib_name_get_by_index(h, index, 0, name);
}

int vqx_identification_defn_normalization_regexlib_name_set_by_index(vq_session* h,
                                                                     uint32_t index,
                                                                     uint32_t position,
                                                                     const char* name) {
  return vqi_identification_defn_raised(
      h, index,
      vqi_defn_normalization_regexlib_name_set_by_index(h, TYPE, index, position,
                                                        VQ_STR_CONVERT, name));
}

/* The list holds just that name afterwards. */
int vqx_identification_defn_normalization_regexlib_name_set(vq_session* h, uint32_t index,
                                                            const char* name) {
  int rc = vqi_defn_normalization_regexlib_delete_all(h, TYPE, index);
  // The add runs just after a successful delete, and its result replaces the delete's, so one rc
  // decides whether the definition is raised.
  if (rc >= 0) rc = vqi_defn_normalization_regexlib_add(h, TYPE, index, name, VQ_STR_CONVERT);
  return vqi_identification_defn_raised(h, index, rc);
}

int vqx_identification_defn_preprocessing_regexlib_add(vq_session* h, uint32_t index,
                                                       const char* name) {
  return vqi_identification_defn_raised(
      h, index, vqi_defn_preprocessing_regexlib_add(h, TYPE, index, name, VQ_STR_CONVERT));
}

int vqx_identification_defn_preprocessing_regexlib_delete_all(vq_session* h, uint32_t index) {
  return vqi_identification_defn_raised(h, index,
                                        vqi_defn_preprocessing_regexlib_delete_all(h, TYPE, index));
}

// Counts the list that holds the preprocessing libraries at this level, the counterpart of the
// choice made in the normalization count.
int vqx_identification_defn_preprocessing_regexlib_count_get(vq_session* h, uint32_t index,
                                                             uint32_t* count) {
  *count = 0;
  int old = 0;
  int rc = level_of(h, index, &old);
  if (rc != 0) return rc;
  return old ? vqi_defn_normalization_regexlib_count_get(h, TYPE, index, count)
             : vqi_defn_preprocessing_regexlib_count_get(h, TYPE, index, count);
}

/* Below level 6 the first normalization library answers for every index. */
int vqx_identification_defn_preprocessing_regexlib_name_get_by_index(vq_session* h,
                                                                     uint32_t index,
                                                                     uint32_t position,
                                                                     char* name) {
  int old = 0;
  int rc = level_of(h, index, &old);
  if (rc != 0) return rc;
  return old ? vqi_defn_normalization_regexlib_name_get_by_index(h, TYPE, index, 0,
                                                                 VQ_STR_CONVERT, name)
             : vqi_defn_preprocessing_regexlib_name_get_by_index(h, TYPE, index, position,
                                                                 VQ_STR_CONVERT, name);
}

/* Below level 6 the library moves from the normalization list to the
** preprocessing list. */
int vqx_identification_defn_preprocessing_regexlib_name_set_by_index(vq_session* h,
                                                                     uint32_t index,
                                                                     uint32_t position,
                                                                     const char* name) {
  // The level has to be read before the change, because the raise at the end lifts it past 6 and
  // the list would then be chosen wrongly.
  int old = 0;
  int rc = level_of(h, index, &old);
  if (rc != 0) return rc;
  // The normalization list is emptied because after the raise its entry would count as a
  // normalization library. A level-5 definition whose normalization list holds A, set to B, ends
  // at level 8 with no normalization library and B in the preprocessing list. position plays no
  // part in this branch.
  if (old) {
    rc = vqi_defn_normalization_regexlib_delete_all(h, TYPE, index);
    if (rc >= 0) rc = vqi_defn_preprocessing_regexlib_add(h, TYPE, index, name, VQ_STR_CONVERT);
  } else {
    rc = vqi_defn_preprocessing_regexlib_name_set_by_index(h, TYPE, index, position,
                                                           VQ_STR_CONVERT, name);
  }
  return vqi_identification_defn_raised(h, index, rc);
}

/* ======================================================================
** Entity values
*/

/* Both texts are imported before anything is appended. */
int vqx_identification_defn_value_add(vq_session* h, uint32_t index, const char* value,
                                      const char* desc, uint32_t dflt_flag) {
  if (vqi_string_is_empty(h, value, VQ_STR_CONVERT)) return VQ_E_ARG;
  char text[VQ_IMPORT_SHORT_BUFFER];
  int a = vqi_string_import(h, value, text, VQ_IDENT_TEXT_MAX, VQ_STR_CONVERT);
  if (a < 0) return a;
  char* description = (char*)malloc(VQ_IMPORT_NAME_BUFFER);
  if (!description) return VQ_E_MEMORY;
  int b = vqi_string_import(h, desc, description, VQ_IDENT_DESC_MAX, VQ_STR_CONVERT);
  vq_defn* defn = NULL;
  vq_identification_defn_part* part = NULL;
  // The take comes last and is skipped after a failed description import. The exit below therefore
  // has just the buffer to free and no definition to give back.
  int rc = b < 0 ? b : take(h, index, &defn, &part);
  if (rc != 0) {
    free(description);
    return rc;
  }
  // The result goes to its own pointer: if realloc fails, part->values still holds the old array
  // and fits the unchanged count.
  vq_ident_value* grown =
      (vq_ident_value*)realloc(part->values, (part->value_count + 1) * sizeof *grown);
  if (!grown) {
    free(description);
    return vqi_ident_defn_release(h, defn, VQ_IDENT_POST_NONE, VQ_E_MEMORY);
  }
  part->values = grown;
  vq_ident_value* v = &grown[part->value_count++];
  memset(v, 0, sizeof *v);
  vqi_strlcpy(v->value, text, sizeof v->value);
  vqi_strlcpy(v->desc, description, sizeof v->desc);
  v->dflt_flag = dflt_flag;
  free(description);
  // The value's warning is reported before the description's: results 0 and 2 give 2, results 1
  // and 2 give 1.
  return done(h, defn, a > 0 ? a : b);
}

int vqx_identification_defn_value_count_get(vq_session* h, uint32_t index, uint32_t* count) {
  *count = 0;
  vq_defn* defn = NULL;
  const vq_identification_defn_part* part = NULL;
  // A failed lookup is reported as VQ_E_RANGE whatever code it gave, unlike in the other reading
  // calls here.
  if (look(h, index, &defn, &part) != 0) return VQ_E_RANGE;
  *count = part->value_count;
  return 0;
}

int vqx_identification_defn_value_info_get(vq_session* h, uint32_t index, uint32_t entry,
                                           char* value, char* desc, uint32_t* dflt_flag) {
  // The outputs are emptied before the first test that can fail, so the caller finds defined
  // values after an error as well.
  vqi_string_export_clear(h, value);
  vqi_string_export_clear(h, desc);
  *dflt_flag = 0;
  vq_defn* defn = NULL;
  const vq_identification_defn_part* part = NULL;
  int rc = look(h, index, &defn, &part);
  if (rc != 0) return rc;
  if (entry >= part->value_count) return VQ_E_RANGE;
  const vq_ident_value* v = &part->values[entry];
  *dflt_flag = v->dflt_flag;
  rc = vqi_string_export(h, v->value, value, TEXT_BUFFER, VQ_STR_CONVERT);
  if (rc < 0) return rc;
  // If both exports warn, the description's warning is the one returned, since merge prefers its
  // first argument.
  return merge(vqi_string_export(h, v->desc, desc, VQ_IDENT_STRING_BUFFER, VQ_STR_CONVERT), rc);
}

int vqx_identification_defn_values_delete_all(vq_session* h, uint32_t index) {
  vq_defn* defn = NULL;
  vq_identification_defn_part* part = NULL;
  int rc = take(h, index, &defn, &part);
  if (rc != 0) return rc;
  free(part->values);
  // The pointer has to become null with the count: the next value_add hands it to realloc, which
  // allocates for null but must not get a freed block.
  part->values = NULL;
  part->value_count = 0;
  return done(h, defn, 0);
}

/* The name of entity value index, or the empty text when it names none. */
static const char* value_name(const vq_identification_defn_part* part, uint32_t index) {
  const vq_ident_value* v = vqi_ident_value_at(part, index);
  return v ? v->value : "";
}

/* The index of the value named name (empty: none); -1 for an unknown one. */
static int value_resolve(vq_session* h, const vq_defn* defn, const char* name, uint32_t* out) {
  *out = VQ_IDENT_NONE;
  // The empty name is a valid way to say "no value" and succeeds with VQ_IDENT_NONE. For other
  // names the error count is saved first and given to vqi_defn_errors_put_back after the lookup,
  // so an unknown name is reported through the result, VQ_E_GENERIC.
  if (!name[0]) return 0;
  uint32_t saved = h->error_count;
  int rc = vqi_identification_defn_value_index_find(h, defn, name, out);
  vqi_defn_errors_put_back(h, saved);
  return rc < 0 ? VQ_E_GENERIC : 0;
}

/* ======================================================================
** Known identities
*/

int vqx_identification_defn_known_identity_count_get(vq_session* h, uint32_t index,
                                                     uint32_t* count) {
  // The pointer to member selects the field, so one shared getter serves the counts of known
  // identities, patterns and categorization items.
  return vqi_defx_field_get(h, TYPE, index, &vq_identification_defn_part::known_identity_count,
                            count);
}

int vqx_identification_defn_known_identity_info_get(vq_session* h, uint32_t index, uint32_t entry,
                                                    char* scheme, uint32_t* options,
                                                    char* value) {
  vqi_string_export_clear(h, scheme);
  vqi_string_export_clear(h, value);
  *options = 0;
  vq_defn* defn = NULL;
  const vq_identification_defn_part* part = NULL;
  int rc = look(h, index, &defn, &part);
  if (rc != 0) return rc;
  if (entry >= part->known_identity_count) return VQ_E_RANGE;
  const vq_ident_known_identity* k = &part->known_identities[entry];
  // An entry without a scheme gives an empty scheme text and options 0; its value is exported all
  // the same.
  if (k->scheme_index != VQ_IDENT_NONE) {
    *options = k->options;
    rc = vqi_string_export_short(
        h, vqi_ident_doc_library_name(h, VQ_LIB_SCHEME, k->scheme_index), scheme, VQ_STR_CONVERT);
    if (rc < 0) return rc;
  }
  return merge(vqi_string_export(h, value_name(part, k->value_index), value, TEXT_BUFFER,
                                 VQ_STR_CONVERT),
               rc);
}

/* The texts of a known-identity call: the scheme name (not empty, at
** most 1024 characters) and the identity (not empty, 128 bytes). */
static int identity_texts_in(vq_session* h, const char* scheme, const char* identity,
                             char* scheme_name, char* ident, int* warning) {
  // Both texts are tested for emptiness before either is imported. The identity is imported first,
  // and its warning goes before that of the scheme name. warning is written just on success, so
  // callers preset it to 0.
  if (vqi_string_is_empty(h, scheme, VQ_STR_CONVERT) || vqi_string_is_empty(h, identity, VQ_STR_CONVERT)) return VQ_E_ARG;
  int a = vqi_string_import(h, identity, ident, VQ_IDENT_TEXT_MAX, VQ_STR_CONVERT);
  if (a < 0) return a;
  int b = vqi_defx_library_name_in(h, scheme, scheme_name);
  if (b < 0) return b;
  *warning = a > 0 ? a : b;
  return 0;
}

/* Registers the scheme with options as its instance options. */
static int scheme_register(vq_session* h, const char* name, uint32_t options, uint32_t* index) {
  *index = VQ_IDENT_NONE;
  // A positive result is a warning that callers merge with their own. A successful call leaves a
  // registration that the entry holds until vqx_transf_scheme_unload takes it back.
  return vqi_scheme_instantiate(h, name, options, -1, 0, NULL, 0, index);
}

/* A scheme that cannot be registered takes its entry out again; an Element
** scheme raises the version text so that the scheme type is written. */
int vqx_identification_defn_known_identity_add(vq_session* h, uint32_t index, const char* scheme,
                                               uint32_t options, const char* identity) {
  char* name = (char*)malloc(VQ_IMPORT_NAME_BUFFER);
  if (!name) return VQ_E_MEMORY;
  char ident[VQ_IMPORT_SHORT_BUFFER];
  int warning = 0;
  int rc = identity_texts_in(h, scheme, identity, name, ident, &warning);
  vq_defn* defn = NULL;
  vq_identification_defn_part* part = NULL;
  // Taken just after both texts are in, so a refused text returns without the write lock having
  // been taken.
  if (rc == 0) rc = take(h, index, &defn, &part);
  if (rc != 0) {
    free(name);
    return rc;
  }
  vq_ident_known_identity* grown = (vq_ident_known_identity*)realloc(
      part->known_identities, (part->known_identity_count + 1) * sizeof *grown);
  if (!grown) {
    free(name);
    return vqi_ident_defn_release(h, defn, VQ_IDENT_POST_NONE, VQ_E_MEMORY);
  }
  part->known_identities = grown;
  vq_ident_known_identity* k = &grown[part->known_identity_count++];
  // realloc leaves the new slot unset, so the entry first names no value and no scheme. The scheme
  // index is filled in after the registration has succeeded.
  k->value_index = VQ_IDENT_NONE;
  k->scheme_index = VQ_IDENT_NONE;
  k->options = 0;
  uint32_t registered = VQ_IDENT_NONE;
  rc = scheme_register(h, name, options, &registered);
  free(name);
  if (rc < 0) {
    // Lowering the count is enough to take the entry out: the array keeps its larger size, and the
    // next add writes over the slot.
    part->known_identity_count--;
    return vqi_ident_defn_release(h, defn, VQ_IDENT_POST_NONE, rc);
  }
  // The import's warning goes before the registration's. rc is used again below, so a warning has
  // to be saved here.
  warning = merge(warning, rc);
  k->scheme_index = registered;
  k->options = options;
  if ((options & VQ_IDENT_SCHEME_ELEMENT) &&
      (rc = vqi_defn_version_raise(h, defn, SCHEME_TYPE_VERSION)) < 0)
    return done(h, defn, rc);
  rc = value_resolve(h, defn, ident, &k->value_index);
  return done(h, defn, rc < 0 ? rc : warning);
}

/* The new scheme is registered before the old one is released; when that
** fails the entry keeps its old scheme and options. */
int vqx_identification_defn_known_identity_info_set(vq_session* h, uint32_t index, uint32_t entry,
                                                    const char* scheme, uint32_t options,
                                                    const char* identity) {
  char* name = (char*)malloc(VQ_IMPORT_NAME_BUFFER);
  if (!name) return VQ_E_MEMORY;
  char ident[VQ_IMPORT_SHORT_BUFFER];
  int warning = 0;
  int rc = identity_texts_in(h, scheme, identity, name, ident, &warning);
  vq_defn* defn = NULL;
  vq_identification_defn_part* part = NULL;
  if (rc == 0) rc = take(h, index, &defn, &part);
  if (rc != 0) {
    free(name);
    return rc;
  }
  if (entry >= part->known_identity_count) {
    free(name);
    return vqi_ident_defn_release(h, defn, VQ_IDENT_POST_NONE, VQ_E_RANGE);
  }
  vq_ident_known_identity* k = &part->known_identities[entry];
  // The current name is read from the loaded scheme; an entry without one is compared as the empty
  // name.
  const char* current = k->scheme_index == VQ_IDENT_NONE
                            ? ""
                            : vqi_ident_doc_library_name(h, VQ_LIB_SCHEME, k->scheme_index);
  // If name and options are both unchanged, nothing is registered or unloaded and just the value
  // is looked up again. A change of options alone is enough for a new registration, because the
  // options belong to the scheme instance.
  if (strcmp(current, name) != 0 || k->options != options) {
    uint32_t registered = VQ_IDENT_NONE;
    rc = scheme_register(h, name, options, &registered);
    if (rc < 0) {
      free(name);
      return vqi_ident_defn_release(h, defn, VQ_IDENT_POST_NONE, rc);
    }
    warning = merge(warning, rc);
    // The exclusive or finds a change of the Element bit in either direction: setting it or
    // removing it raises the version text, while a change of other bits does not. If the raise
    // fails, the fresh registration is unloaded and the entry, not yet touched, keeps its old one.
    if (((k->options ^ options) & VQ_IDENT_SCHEME_ELEMENT) &&
        (rc = vqi_defn_version_raise(h, defn, SCHEME_TYPE_VERSION)) < 0) {
      (void)vqx_transf_scheme_unload(h, registered);
      free(name);
      return vqi_ident_defn_release(h, defn, VQ_IDENT_POST_NONE, rc);
    }
    // The old registration goes just here, after the last step that could still make the call keep
    // it.
    if (k->scheme_index != VQ_IDENT_NONE) (void)vqx_transf_scheme_unload(h, k->scheme_index);
    k->scheme_index = registered;
    k->options = options;
  }
  free(name);
  rc = value_resolve(h, defn, ident, &k->value_index);
  return done(h, defn, rc < 0 ? rc : warning);
}

int vqx_identification_defn_known_identities_delete_all(vq_session* h, uint32_t index) {
  vq_defn* defn = NULL;
  vq_identification_defn_part* part = NULL;
  int rc = take(h, index, &defn, &part);
  if (rc != 0) return rc;
  // Each entry with a scheme holds a registration of its own, so two entries naming the same
  // scheme need two unloads. This has to happen before the array is freed, as the indexes are
  // stored in it.
  for (uint32_t i = 0; i < part->known_identity_count; i++)
    if (part->known_identities[i].scheme_index != VQ_IDENT_NONE)
      (void)vqx_transf_scheme_unload(h, part->known_identities[i].scheme_index);
  free(part->known_identities);
  part->known_identities = NULL;
  part->known_identity_count = 0;
  return done(h, defn, 0);
}

/* ======================================================================
** Patterns
*/

int vqx_identification_defn_pattern_count_get(vq_session* h, uint32_t index, uint32_t* count) {
  return vqi_defx_field_get(h, TYPE, index, &vq_identification_defn_part::pattern_count, count);
}

static int pattern_look(vq_session* h, uint32_t index, uint32_t pattern,
                        const vq_identification_defn_part** part, const vq_ident_pattern** out) {
  return vqi_ident_edit_pattern_look(h, TYPE, index, pattern, part, out);
}

/* The texts of a pattern call, in the order root_cat, sought_cat, id_val
** (128 bytes each), grammar_name (1024). */
typedef struct pattern_texts {
  char root[VQ_IMPORT_SHORT_BUFFER];
  char sought[VQ_IMPORT_SHORT_BUFFER];
  char value[VQ_IMPORT_SHORT_BUFFER];
  char grammar[GRAMMAR_NAME_BUFFER];
  // The first positive result of the four imports, kept so that it can be returned once the edit
  // itself has succeeded.
  int warning;
} pattern_texts;

static int pattern_texts_in(vq_session* h, const char* grammar_name, const char* root_cat,
                            const char* sought_cat, const char* id_val, pattern_texts* t) {
  // in and out run in parallel, so their order must match. It also decides which warning survives:
  // results 0, 3 and 1 leave 3, because merge keeps an earlier positive value.
  const char* in[3] = {root_cat, sought_cat, id_val};
  char* out[3] = {t->root, t->sought, t->value};
  t->warning = 0;
  for (int i = 0; i < 3; i++) {
    int rc = vqi_string_import(h, in[i], out[i], VQ_IDENT_TEXT_MAX, VQ_STR_CONVERT);
    if (rc < 0) return rc;
    t->warning = merge(t->warning, rc);
  }
  int rc = vqi_string_import(h, grammar_name, t->grammar, VQ_IDENT_STRING_MAX, VQ_STR_CONVERT);
  if (rc < 0) return rc;
  t->warning = merge(t->warning, rc);
  return 0;
}

/* The id of category abbr in the loaded grammar (empty: all ones); -802
** when the grammar lacks it. */
static int category_id(vq_library_stub* grammar, const char* abbr, uint32_t* id) {
  *id = VQ_IDENT_NONE;
  // A null grammar is treated like an empty abbreviation: the id stays all ones and the call
  // succeeds.
  if (!grammar || !abbr[0]) return 0;
  int32_t found = vqi_grammar_category_index_get(grammar, abbr);
  if (found < 0) return VQ_E_ARG;
  *id = (uint32_t)found;
  return 0;
}

/* Steps 3 to 5 of an add or set on p: grammar, categories, options,
** value, weight and stop. */
static int pattern_fill(vq_session* h, const vq_defn* defn, vq_ident_pattern* p,
                        const pattern_texts* t, uint32_t options, uint32_t weight, uint32_t stop) {
  // The indexes are reset before anything can fail. In a set the former grammar has just been
  // unloaded, and without the reset a failed fill would leave the pattern naming a registration it
  // no longer holds.
  p->grammar_index = VQ_IDENT_NONE;
  p->root_cat_id = VQ_IDENT_NONE;
  p->sought_cat_id = VQ_IDENT_NONE;
  int rc = 0;
  // With no grammar name the categories cannot be looked up. Their ids stay all ones, yet the
  // texts are still stored below, so they can be read back.
  if (t->grammar[0]) {
    uint32_t grammar = VQ_IDENT_NONE;
    if ((rc = vqi_grammar_instantiate(h, t->grammar, NULL, &grammar)) < 0) return rc;
    // Stored at once, before the categories are looked up: if one is unknown, the pattern still
    // names the grammar it has loaded, and a later set or delete can unload it.
    p->grammar_index = grammar;
    vq_library_stub* stub = NULL;
    if ((rc = vqi_grammar_get(h, grammar, &stub)) < 0) return rc;
    if ((rc = category_id(stub, t->root, &p->root_cat_id)) < 0) return rc;
    if ((rc = category_id(stub, t->sought, &p->sought_cat_id)) < 0) return rc;
  }
  vqi_strlcpy(p->root_cat, t->root, sizeof p->root_cat);
  vqi_strlcpy(p->sought_cat, t->sought, sizeof p->sought_cat);
  p->options = options;
  if ((rc = value_resolve(h, defn, t->value, &p->id_val)) < 0) return rc;
  p->weight = weight;
  // A nonzero stop is stored as 1, so 5 reads back as 1.
  p->stop = stop ? 1 : 0;
  return 0;
}

int vqx_identification_defn_pattern_add(vq_session* h, uint32_t index, const char* grammar_name,
                                        const char* root_cat, const char* sought_cat,
                                        uint32_t options, const char* id_val, uint32_t weight,
                                        uint32_t stop) {
  pattern_texts* t = (pattern_texts*)malloc(sizeof *t);
  if (!t) return VQ_E_MEMORY;
  // All four texts are brought in before the take, so a failed import leaves the definition
  // untouched and just t has to be freed.
  int rc = pattern_texts_in(h, grammar_name, root_cat, sought_cat, id_val, t);
  vq_defn* defn = NULL;
  vq_identification_defn_part* part = NULL;
  if (rc == 0) rc = take(h, index, &defn, &part);
  if (rc != 0) {
    free(t);
    return rc;
  }
  vq_ident_pattern* grown =
      (vq_ident_pattern*)realloc(part->patterns, (part->pattern_count + 1) * sizeof *grown);
  if (!grown) {
    free(t);
    return vqi_ident_defn_release(h, defn, VQ_IDENT_POST_NONE, VQ_E_MEMORY);
  }
  part->patterns = grown;
  // at is the place of the new pattern, read before the count goes up: with 2 patterns present, at
  // is 2 and the count becomes 3. The same number is given to vqi_ident_pattern_init.
  uint32_t at = part->pattern_count++;
  vqi_ident_pattern_init(&grown[at], at);
  rc = pattern_fill(h, defn, &grown[at], t, options, weight, stop);
  // Saved before t is freed. pattern_fill gives 0 or a failure, so on success the warning of the
  // imports is what the call returns.
  int warning = t->warning;
  free(t);
  return done(h, defn, rc < 0 ? rc : warning);
}

int vqx_identification_defn_pattern_info_get(vq_session* h, uint32_t index, uint32_t pattern,
                                             char* root_cat, char* sought_cat, uint32_t* options,
                                             char* id_val, uint32_t* weight, uint32_t* stop) {
  vqi_string_export_clear(h, root_cat);
  vqi_string_export_clear(h, sought_cat);
  vqi_string_export_clear(h, id_val);
  *options = 0;
  *weight = 0;
  *stop = 0;
  const vq_identification_defn_part* part = NULL;
  const vq_ident_pattern* p = NULL;
  int rc = pattern_look(h, index, pattern, &part, &p);
  if (rc != 0) return rc;
  *options = p->options;
  *weight = p->weight;
  *stop = p->stop;
  // The categories are given as the stored texts, not by their ids, so they come out for a pattern
  // without a grammar too. The value is kept as an index and is turned back into its name.
  const char* texts[3] = {p->root_cat, p->sought_cat, value_name(part, p->id_val)};
  char* outs[3] = {root_cat, sought_cat, id_val};
  int warning = 0;
  for (int i = 0; i < 3; i++) {
    if ((rc = vqi_string_export(h, texts[i], outs[i], TEXT_BUFFER, VQ_STR_CONVERT)) < 0) return rc;
    // The earliest warning is kept, but the loop goes on, so a warning on one text does not stop
    // the export of the others.
    warning = merge(warning, rc);
  }
  return warning;
}

/* Once a grammar of another name is released the definition is
** unconfigured, also when a later step fails. */
int vqx_identification_defn_pattern_info_set(vq_session* h, uint32_t index, uint32_t pattern,
                                             const char* grammar_name, const char* root_cat,
                                             const char* sought_cat, uint32_t options,
                                             const char* id_val, uint32_t weight, uint32_t stop) {
  pattern_texts* t = (pattern_texts*)malloc(sizeof *t);
  if (!t) return VQ_E_MEMORY;
  int rc = pattern_texts_in(h, grammar_name, root_cat, sought_cat, id_val, t);
  vq_defn* defn = NULL;
  vq_identification_defn_part* part = NULL;
  if (rc == 0) rc = take(h, index, &defn, &part);
  if (rc != 0) {
    free(t);
    return rc;
  }
  if (pattern >= part->pattern_count) {
    free(t);
    return vqi_ident_defn_release(h, defn, VQ_IDENT_POST_NONE, VQ_E_RANGE);
  }
  vq_ident_pattern* p = &part->patterns[pattern];
  // Used just when the fill fails; a success goes through done, which clears the flag in any case.
  uint32_t post = VQ_IDENT_POST_NONE;
  // The name has to be compared before the unload, because it is read from the loaded grammar. If
  // it equals the new one, post stays NONE and a later failure leaves the flag as it was.
  if (p->grammar_index != VQ_IDENT_NONE) {
    /* The same grammar is registered again below: one instantiation less. */
    if (strcmp(vqi_ident_doc_library_name(h, VQ_LIB_GRAMMAR, p->grammar_index), t->grammar) != 0)
      post = VQ_IDENT_POST_CLEAR;
    (void)vqx_grammar_unload(h, p->grammar_index);
  }
  rc = pattern_fill(h, defn, p, t, options, weight, stop);
  int warning = t->warning;
  free(t);
  if (rc < 0) return vqi_ident_defn_release(h, defn, post, rc);
  return done(h, defn, warning);
}

int vqx_identification_defn_patterns_delete_all(vq_session* h, uint32_t index) {
  vq_defn* defn = NULL;
  vq_identification_defn_part* part = NULL;
  int rc = take(h, index, &defn, &part);
  if (rc != 0) return rc;
  // A pattern can hold two things besides its own memory, a parser and a grammar registration. The
  // parser is released first, then the grammar is unloaded, and both happen before the array that
  // names them is freed.
  for (uint32_t i = 0; i < part->pattern_count; i++) {
    vq_ident_pattern* p = &part->patterns[i];
    if (p->parser) (void)vqi_parser_release(h, p->parser);
    if (p->grammar_index != VQ_IDENT_NONE) (void)vqx_grammar_unload(h, p->grammar_index);
  }
  free(part->patterns);
  part->patterns = NULL;
  part->pattern_count = 0;
  return done(h, defn, 0);
}

int vqx_identification_defn_grammar_name_get(vq_session* h, uint32_t index, uint32_t pattern,
                                             char* name) {
  return vqi_ident_edit_grammar_name_get<vq_identification_defn_part>(h, TYPE, index, pattern,
                                                                      name);
}

int vqx_identification_defn_grammar_name_set(vq_session* h, uint32_t index, uint32_t pattern,
                                             const char* name) {
  return vqi_ident_edit_grammar_name_set<vq_identification_defn_part>(h, TYPE, index, pattern,
                                                                      name, VQ_IDENT_POST_RAISE);
}

/* ======================================================================
** Parse values of a pattern
*/

VQI_IDENT_OPT_EXPORTS(identification_defn, vq_identification_defn_part, TYPE, VQ_IDENT_POST_RAISE,
                      VQ_IDENT_POST_NONE)

/* ======================================================================
** Categorization items
*/

int vqx_identification_defn_cat_regexlib_count_get(vq_session* h, uint32_t index,
                                                   uint32_t* count) {
  return vqi_defx_field_get(h, TYPE, index, &vq_identification_defn_part::cat_regexlib_count,
                            count);
}

int vqx_identification_defn_cat_regexlib_add(vq_session* h, uint32_t index, const char* cat_abbr,
                                             uint32_t likelihood, const char* rlib_name,
                                             uint32_t stop) {
  return vqi_ident_edit_cat_regexlib_add<vq_identification_defn_part>(
      h, TYPE, index, cat_abbr, likelihood, rlib_name, stop, VQ_IDENT_POST_RAISE,
      VQ_IDENT_POST_NONE);
}

int vqx_identification_defn_cat_regexlib_info_get(vq_session* h, uint32_t index, uint32_t position,
                                                  char* abbrev, uint32_t* likelihood,
                                                  char* rlib_name, uint32_t* stop) {
  return vqi_ident_edit_cat_regexlib_info_get<vq_identification_defn_part>(
      h, TYPE, index, position, abbrev, likelihood, rlib_name, stop);
}

/* Raised also after a failed set; the set's result is returned. */
int vqx_identification_defn_cat_regexlib_info_set(vq_session* h, uint32_t index,
                                                  uint32_t position, const char* cat_abbr,
                                                  uint32_t likelihood, const char* rlib_name,
                                                  uint32_t stop) {
  vq_defn* defn = NULL;
  vq_identification_defn_part* part = NULL;
  int rc = take(h, index, &defn, &part);
  if (rc != 0) return rc;
  if (position >= part->cat_regexlib_count)
    return vqi_ident_defn_release(h, defn, VQ_IDENT_POST_NONE, VQ_E_RANGE);
  // The category is passed by its abbreviation with VQ_DEFN_NONE as index, the same way
  // vqi_ident_cat_regexlib_append sets a new item.
  rc = vqi_cat_regexlib_info_set(h, part->cat_regexlibs[position], cat_abbr, VQ_DEFN_NONE,
                                 likelihood, rlib_name, stop, VQ_STR_CONVERT);
  return vqi_ident_defn_release(h, defn, VQ_IDENT_POST_RAISE, rc);
}

/* The later items move down one place, in order. */
int vqx_identification_defn_cat_identification_delete(vq_session* h, uint32_t index,
                                                      uint32_t position) {
  vq_defn* defn = NULL;
  vq_identification_defn_part* part = NULL;
  int rc = take(h, index, &defn, &part);
  if (rc != 0) return rc;
  if (position >= part->cat_regexlib_count)
    return vqi_ident_defn_release(h, defn, VQ_IDENT_POST_NONE, VQ_E_RANGE);
  // The array holds pointers to items allocated one by one. The item's contents are cleared and
  // its block is freed before the pointer is overwritten by the move.
  vqi_cat_regexlib_clear(h, part->cat_regexlibs[position], 0);
  free(part->cat_regexlibs[position]);
  // Moves the pointers behind position. With 4 items and position 1, 4 - 1 - 1 = 2 pointers move
  // down; for the last item the length is 0. The range test above keeps the subtraction from
  // wrapping.
  memmove(part->cat_regexlibs + position, part->cat_regexlibs + position + 1,
          (part->cat_regexlib_count - position - 1) * sizeof *part->cat_regexlibs);
  // Once the last item is gone the array is freed and the pointer is null, so a later append
  // starts from realloc of null.
  if (--part->cat_regexlib_count == 0) {
    free(part->cat_regexlibs);
    part->cat_regexlibs = NULL;
  }
  return done(h, defn, 0);
}

/* Raised in every case. */
int vqx_identification_defn_cat_regexlib_delete_all(vq_session* h, uint32_t index) {
  vq_defn* defn = NULL;
  vq_identification_defn_part* part = NULL;
  int rc = take(h, index, &defn, &part);
  if (rc != 0) return rc;
  vqi_cat_regexlib_list_free(h, &part->cat_regexlibs, &part->cat_regexlib_count, 0);
  return vqi_ident_defn_release(h, defn, VQ_IDENT_POST_RAISE, 0);
}

/* ======================================================================
** Metadata items between two knowledge bases
*/

VQI_DEFX_ZMEI_NAME_EXPORTS(identification_defn, TYPE)

/* The items the definition needs in another knowledge base, in order: its
** data type, the known identities' schemes, the preprocessing regex
** libraries, the chopper, the normalization regex libraries, the
** vocabularies, the categorization regex libraries and the patterns'
** grammars. */
int vqx_identification_defn_zmei_prereqs_get(vq_session* h, uint32_t index, vq_zmei_item*** arr,
                                             uint32_t* sz) {
  *arr = NULL;
  *sz = 0;
  vq_defn* defn = NULL;
  const vq_identification_defn_part* part = NULL;
  int rc = look(h, index, &defn, &part);
  if (rc != 0) return rc;
  // The indexes lie inside the entries, but vqi_ident_prereqs_make wants flat arrays, so they are
  // gathered here. Entries without a scheme or grammar are gathered too: their all-ones index is
  // dropped there by the test for negative values.
  std::vector<uint32_t> schemes, grammars;
  for (uint32_t i = 0; i < part->known_identity_count; i++)
    schemes.push_back(part->known_identities[i].scheme_index);
  for (uint32_t i = 0; i < part->pattern_count; i++)
    grammars.push_back(part->patterns[i].grammar_index);
  // The argument 1 puts the schemes before the preprocessing libraries. The vectors are needed
  // just during the call, and on success the list in arr goes to the caller.
  return vqi_ident_prereqs_make(h, defn, 1, schemes.data(), (uint32_t)schemes.size(),
                                part->cat_regexlibs, part->cat_regexlib_count, grammars.data(),
                                (uint32_t)grammars.size(), arr, sz);
}

VQI_IDENT_ZMEI_EXPORTS(identification_defn, TYPE)

/* ======================================================================
** Surfaced values
*/

/* The store index of the surfaced position; -800 at or past the count. */
static int surfaced_index(vq_session* h, uint32_t position, uint32_t* index) {
  // position runs over the surfaced definitions alone, while the other calls take the store index,
  // so it has to be translated first. index is not written when the count fails or the position is
  // out of range.
  uint32_t count = 0;
  int rc = vqi_defn_surfaced_count_get(h, TYPE, &count);
  if (rc < 0) return rc;
  if (position >= count) return VQ_E_RANGE;
  return vqi_defn_surfaced_index_get(h, TYPE, position, index);
}

int vqx_surfaced_identification_defn_value_count_get(vq_session* h, uint32_t position,
                                                     uint32_t* count) {
  *count = 0;
  uint32_t index = 0;
  int rc = surfaced_index(h, position, &index);
  // With a valid position the result is that of the plain count call, including its VQ_E_RANGE for
  // a failed lookup.
  return rc < 0 ? rc : vqx_identification_defn_value_count_get(h, index, count);
}

int vqx_surfaced_identification_defn_value_info_get(vq_session* h, uint32_t position,
                                                    uint32_t entry, char* value, char* desc,
                                                    uint32_t* dflt_flag) {
  uint32_t index = 0;
  int rc = surfaced_index(h, position, &index);
  if (rc < 0) {
    // The plain call clears the outputs itself, but it is not reached when the position cannot be
    // translated, so they are cleared here too.
    vqi_string_export_clear(h, value);
    vqi_string_export_clear(h, desc);
    *dflt_flag = 0;
    return rc;
  }
  return vqx_identification_defn_value_info_get(h, index, entry, value, desc, dflt_flag);
}
