/*
** The back ends of the gender definition family (vq_gender_defn_): the
** common settings answered through the store with type 2, the default
** definition, the parse definition's tokens, and the gender-specific
** settings of a definition and its tokens: gender values, substring
** categories, chopper, stop flag, vocabularies with their fuzzy-lookup
** parameters, normalization and match regex libraries.
**
** A changing call takes its definition or token for change and gives it
** back on every path. The calls that touch what the old layout keeps once
** per definition (the token's chopper, vocabularies, fuzzy-lookup
** switches and normalization regex libraries, and adding a token) convert
** the definition to the per-token layout after a successful change, while
** the token is still taken (the write lock counts its depth). Tested by
** gdredit_test.cc.
*/
#include <stdlib.h>
#include <string.h>

#include "vqi_defxcom.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_gender.h"
#include "vqi_library.h"
#include "vqi_mrl.h"
#include "vqi_util.h"
#include "vqx.h"

// Turns a definition or token index into its record, works on the gender part of that record and
// reports through one integer: negative for a failure, positive for a warning, zero otherwise.
// Token readers go through token_read; token changers pair token_change with token_release, and
// definition changers pair vqi_defx_change with vqi_defx_release. Caller texts are imported on the
// way in and exported on the way out. The lists grow by one slot at a time, and a slot is counted
// only once nothing has failed. Library indexes kept in a part are references, unloaded before
// they are replaced or dropped.
static const char VQ_MODULE[] = "tmgdrdefapi";

static const uint32_t GENDER = VQ_DEFN_GENDER;

/* The definition names the default lookup tries, in order. */
static const char DEFAULT_NAME[] = "Name";
static const char DEFAULT_FALLBACK[] = "Gender";

VQI_DEFX_SETTINGS_EXPORTS(gender_defn, GENDER)

/* ======================================================================
** Taking definitions and tokens
*/

/* The token of definition index for reading, with its gender part. */
static int token_read(vq_session* h, uint32_t index, uint32_t token_index, vq_defn_token** token,
                      vq_gender_token_part** part) {
  *part = NULL;
  // The part is already NULL here, so a caller that gets a non-zero result has no stale pointer to
  // follow. Nothing is taken for change, so readers have nothing to give back.
  int rc = vqi_defn_token_get(h, GENDER, index, token_index, token);
  if (rc != 0) return rc;
  *part = vqi_gender_token_part_of(*token);
  // A token can exist without a gender part. That is reported as VQ_E_STATE, so callers may use
  // the part unchecked once the result is 0.
  return *part ? 0 : VQ_E_STATE;
}

/* The same for change: the write lock is held until token_release. */
static int token_change(vq_session* h, uint32_t index, uint32_t token_index,
                        vq_defn_token** token, vq_gender_token_part** part) {
  *part = NULL;
  *token = NULL;
  // Callers must end each path after a 0 result with a single release. After any other result they
  // must not release, because they hold no token.
  int rc = vqi_defn_token_request_modify(h, GENDER, index, token_index, token);
  if (rc != 0) return rc;
  *part = vqi_gender_token_part_of(*token);
  // The token is already taken at this point. If its gender part is missing it has to be given
  // back here, since the caller will see a failure and skip the release.
  if (*part) return 0;
  (void)vqi_defn_token_release_modify(h, *token);
  *token = NULL;
  return VQ_E_STATE;
}

/* Gives the token back. After a successful change with convert set, the
** definition is converted to the per-token layout first; the conversion's
** failure becomes the result. */
static int token_release(vq_session* h, uint32_t index, vq_defn_token* token, int rc,
                         int convert) {
  // A failed change skips the conversion, so an error code never sets off a layout change.
  // Warnings are positive and still convert. A positive result of the conversion itself is
  // dropped, and the change's own code stays.
  if (rc >= 0 && convert) {
    int raised = vqi_gender_defn_layout_raise(h, index, VQ_GENDER_LEVEL_PER_TOKEN);
    if (raised < 0) rc = raised;
  }
  // The result travels through the release call, which lets callers write the release as their
  // return statement.
  return vqi_defx_token_release(h, token, rc);
}

/* The name of library (type, index), "" for none. 0 or the manager's
** failure. */
static int library_name(vq_session* h, uint32_t type, uint32_t index, const char** name) {
  *name = "";
  // An unset index is a normal state, not an error: the empty name stands for it, and the
  // comparisons in the setters rely on that.
  if (index == VQ_DEFN_NONE) return 0;
  vq_library_stub* stub = NULL;
  int rc = vqi_library_get(h, type, index, &stub);
  if (rc < 0) return rc;
  // The pointer is the stub's own text, not a copy. Callers compare or export it before they
  // unload the library it came from.
  if (stub) *name = stub->name;
  return 0;
}

/* The first positive of two results, both not negative. */
static int first_warning(int a, int b) { return a > 0 ? a : b > 0 ? b : 0; }

/* A u32 field of the gender part of a token into *out (0 first). */
static int token_field_get(vq_session* h, uint32_t index, uint32_t token_index,
                           uint32_t vq_gender_token_part::*field, uint32_t* out) {
  *out = 0;
  vq_defn_token* token = NULL;
  vq_gender_token_part* p = NULL;
  // The field is chosen by a pointer to member, so the plain count and flag getters share this one
  // body. The output stays 0 if the token cannot be read.
  int rc = token_read(h, index, token_index, &token, &p);
  if (rc == 0) *out = p->*field;
  return rc;
}

/* Two texts out, each cut to its byte limit: a negative export at once,
** else the first positive one, else 0. */
static int texts_out(vq_session* h, const char* a, char* a_out, uint32_t a_max, const char* b,
                     char* b_out, uint32_t b_max) {
  // A warning from the first text does not stop the second one. With results 0 and 5 the caller
  // gets 5, with 3 and 5 it gets 3, and with 3 and a negative code it gets the negative one.
  int ra = vqi_string_export(h, a, a_out, a_max, VQ_STR_CONVERT);
  if (ra < 0) return ra;
  int rb = vqi_string_export(h, b, b_out, b_max, VQ_STR_CONVERT);
  if (rb < 0) return rb;
  return first_warning(ra, rb);
}

/* ======================================================================
** Definitions
*/

int vqx_gender_defn_index_get_default(vq_session* h, uint32_t* index) {
  int rc = vqi_defn_index_get_by_name(h, GENDER, DEFAULT_NAME, 0, index);
  // Only an unknown name leads to the second try. Success and every other failure end the search
  // here, so a real error is not hidden behind the fallback's result.
  if (rc != VQ_E_NO_NAME) return rc;
  return vqi_defn_index_get_by_name(h, GENDER, DEFAULT_FALLBACK, 0, index);
}

/* The incoming tokenize definition and the parse definition of the parsed
** input. */
VQI_DEFX_INPUT_PARSE_EXPORTS(gender_defn, GENDER)

/* ======================================================================
** Gender values
*/

int vqx_gender_defn_value_add(vq_session* h, uint32_t index, const char* value, const char* desc,
                              uint32_t dflt_flag) {
  // An empty value is refused before anything is allocated or taken. The description is not tested
  // here and goes to the import as it is.
  if (vqi_string_is_empty(h, value, VQ_STR_CONVERT)) return VQ_E_ARG;
  char code[VQ_GENDER_VALUE_BUFFER];
  char* text = (char*)malloc(VQ_IMPORT_SHORT_BUFFER);
  if (!text) return VQ_E_MEMORY;
  // Both texts are imported before the definition is taken, so a bad text costs no lock and needs
  // no release. A failed value import skips the description and becomes the result.
  int in_value = vqi_string_import(h, value, code, VQ_GENDER_VALUE_MAX, VQ_STR_CONVERT);
  int in_desc = in_value < 0 ? 0 : vqi_string_import_short(h, desc, text, VQ_STR_CONVERT);
  int rc = in_value < 0 ? in_value : in_desc;
  vq_defn* defn = NULL;
  void* part = NULL;
  // Reached with a warning as well as with 0. The code of the take then replaces it in rc, which
  // is why the two import results are kept in variables of their own.
  if (rc >= 0) rc = vqi_defx_change(h, GENDER, index, &defn, &part);
  if (rc < 0) {
    free(text);
    return rc;
  }
  vq_gender_defn_part* p = (vq_gender_defn_part*)part;
  // The result goes to a separate pointer because a failed realloc leaves the old array alive;
  // assigning it straight to the part would lose the existing values.
  vq_gender_value* grown =
      (vq_gender_value*)realloc(p->values, (size_t)(p->value_count + 1) * sizeof *grown);
  if (!grown) {
    rc = VQ_E_MEMORY;
  } else {
    p->values = grown;
    // The old count is the index of the new entry. With two values stored, the array grows to
    // three, entry 2 is filled and the count becomes 3.
    vq_gender_value* v = &grown[p->value_count++];
    memset(v, 0, sizeof *v);
    vqi_utf8_copy(v->value, code, sizeof v->value);
    // The imported description can be longer than the field, so the copy is bounded by the size of
    // the field.
    vqi_utf8_copy(v->desc, text, sizeof v->desc);
    v->dflt_flag = dflt_flag;
    rc = first_warning(in_value, in_desc);
  }
  free(text);
  // The one exit once the definition is taken: both the memory failure and the success pass
  // through it, after the text buffer is freed.
  return vqi_defx_release(h, defn, rc);
}

int vqx_gender_defn_value_count_get(vq_session* h, uint32_t index, uint32_t* count) {
  *count = 0;
  vq_defn* defn = NULL;
  void* part = NULL;
  int rc = vqi_defx_read(h, GENDER, index, &defn, &part);
  if (rc == 0) *count = ((vq_gender_defn_part*)part)->value_count;
  return rc;
}

// Outputs are cleared before anything can fail, so a caller that ignores the result reads empty
// texts and a zero flag.
int vqx_gender_defn_value_info_get(vq_session* h, uint32_t index, uint32_t entry, char* value,
                                   char* desc, uint32_t* dflt_flag) {
  vqi_string_export_clear(h, value);
  vqi_string_export_clear(h, desc);
  *dflt_flag = 0;
  vq_defn* defn = NULL;
  void* part = NULL;
  int rc = vqi_defx_read(h, GENDER, index, &defn, &part);
  if (rc != 0) return rc;
  const vq_gender_defn_part* p = (const vq_gender_defn_part*)part;
  // Entries count from 0: with three values, 0 to 2 are valid and 3 gives VQ_E_RANGE. An empty
  // list refuses every entry, so its NULL array is never indexed.
  if (entry >= p->value_count) return VQ_E_RANGE;
  const vq_gender_value* v = &p->values[entry];
  *dflt_flag = v->dflt_flag;
  return texts_out(h, v->value, value, VQ_GENDER_VALUE_MAX, v->desc, desc, VQ_GENDER_DESC_MAX);
}

// The pointer is set to NULL along with the count because the next add passes it to realloc, which
// then allocates a new array. Calling this on an empty list is harmless, as free accepts NULL.
int vqx_gender_defn_values_delete_all(vq_session* h, uint32_t index) {
  vq_defn* defn = NULL;
  void* part = NULL;
  int rc = vqi_defx_change(h, GENDER, index, &defn, &part);
  if (rc != 0) return rc;
  vq_gender_defn_part* p = (vq_gender_defn_part*)part;
  free(p->values);
  p->values = NULL;
  p->value_count = 0;
  return vqi_defx_release(h, defn, 0);
}

/* ======================================================================
** Substring categories
*/

int vqx_gender_defn_token_category_add(vq_session* h, uint32_t index, uint32_t token_index,
                                       const char* abbrev, const char* value) {
  // Both texts must hold something; the test comes before the token is taken, so this return owes
  // no release.
  if (vqi_string_is_empty(h, abbrev, VQ_STR_CONVERT) || vqi_string_is_empty(h, value, VQ_STR_CONVERT)) return VQ_E_ARG;
  vq_defn_token* token = NULL;
  vq_gender_token_part* p = NULL;
  int rc = token_change(h, index, token_index, &token, &p);
  if (rc != 0) return rc;
  // On failure the old array and the count are untouched, so the existing categories remain
  // usable.
  vq_gender_category* grown = (vq_gender_category*)realloc(
      p->categories, (size_t)(p->category_count + 1) * sizeof *grown);
  if (!grown) return token_release(h, index, token, VQ_E_MEMORY, 0);
  p->categories = grown;
  // The imports write straight into the slot past the counted ones. Until the count is raised no
  // reader can reach it, so a half-filled slot needs no undoing.
  vq_gender_category* c = &grown[p->category_count];
  memset(c, 0, sizeof *c);
  int in_abbrev = vqi_string_import(h, abbrev, c->abbrev, VQ_GENDER_ABBREV_MAX, VQ_STR_CONVERT);
  int in_value =
      in_abbrev < 0 ? in_abbrev : vqi_string_import(h, value, c->value, VQ_GENDER_VALUE_MAX,
                                                    VQ_STR_CONVERT);
  /* A failed import adds nothing; its code is the result. */
  if (in_value < 0) return token_release(h, index, token, in_value, 0);
  // Counting comes last. After a failed import the extra slot simply stays allocated, and the next
  // add sizes the array from the same count again and clears the slot before use.
  p->category_count++;
  return token_release(h, index, token, first_warning(in_abbrev, in_value), 0);
}

int vqx_gender_defn_token_category_count_get(vq_session* h, uint32_t index, uint32_t token_index,
                                             uint32_t* count) {
  return token_field_get(h, index, token_index, &vq_gender_token_part::category_count, count);
}

int vqx_gender_defn_token_category_info_get(vq_session* h, uint32_t index, uint32_t token_index,
                                            uint32_t entry, char* abbrev, char* value) {
  vqi_string_export_clear(h, abbrev);
  vqi_string_export_clear(h, value);
  vq_defn_token* token = NULL;
  vq_gender_token_part* p = NULL;
  int rc = token_read(h, index, token_index, &token, &p);
  if (rc != 0) return rc;
  // The bound is the count, not the allocated size, which can be one larger after a failed import.
  if (entry >= p->category_count) return VQ_E_RANGE;
  return texts_out(h, p->categories[entry].abbrev, abbrev, VQ_GENDER_ABBREV_MAX,
                   p->categories[entry].value, value, VQ_GENDER_VALUE_MAX);
}

// Drops the whole list in one step; there are no library references in a category, so nothing has
// to be unloaded. The layout is not converted, as for the add.
int vqx_gender_defn_token_categories_delete_all(vq_session* h, uint32_t index,
                                                uint32_t token_index) {
  vq_defn_token* token = NULL;
  vq_gender_token_part* p = NULL;
  int rc = token_change(h, index, token_index, &token, &p);
  if (rc != 0) return rc;
  free(p->categories);
  p->categories = NULL;
  p->category_count = 0;
  return token_release(h, index, token, 0, 0);
}

/* ======================================================================
** Chopper and stop flag
*/

int vqx_gender_defn_token_chopper_name_get(vq_session* h, uint32_t index, uint32_t token_index,
                                           char* name) {
  vqi_string_export_clear(h, name);
  vq_defn_token* token = NULL;
  vq_gender_token_part* p = NULL;
  int rc = token_read(h, index, token_index, &token, &p);
  if (rc != 0) return rc;
  const char* text = "";
  // A token without a chopper yields an empty name with result 0, so callers cannot tell it from a
  // failure only by the text; the code decides.
  if ((rc = library_name(h, VQ_LIB_CHOPPER, p->chopper, &text)) < 0) return rc;
  return vqi_string_export_short(h, text, name, VQ_STR_CONVERT);
}

// Moves the token from its present chopper to the named one. The same name keeps the loaded
// chopper, a different name unloads it and loads the new one, and an empty name only unloads.
int vqx_gender_defn_token_chopper_name_set(vq_session* h, uint32_t index, uint32_t token_index,
                                           const char* name) {
  vq_defn_token* token = NULL;
  vq_gender_token_part* p = NULL;
  int rc = token_change(h, index, token_index, &token, &p);
  if (rc != 0) return rc;
  char wanted[VQ_IMPORT_SHORT_BUFFER];
  rc = vqi_string_import_short(h, name, wanted, VQ_STR_CONVERT);
  // Nothing has been touched yet, so a name that cannot be imported leaves the present chopper in
  // place.
  if (rc < 0) return token_release(h, index, token, rc, 0);
  if (p->chopper != VQ_DEFN_NONE) {
    const char* current = "";
    if ((rc = library_name(h, VQ_LIB_CHOPPER, p->chopper, &current)) < 0)
      return token_release(h, index, token, rc, 0);
    // The names are compared byte by byte. If they match, the index stays set and the load step
    // below is skipped, so no second reference is taken for the same chopper.
    if (strcmp(current, wanted) != 0) {
      rc = vqx_chopper_unload(h, p->chopper);
      if (rc < 0) return token_release(h, index, token, rc, 0);
      // The index is cleared as soon as the unload succeeds. If loading the new chopper then
      // fails, the token is left without one rather than with an index it no longer holds a
      // reference to.
      p->chopper = VQ_DEFN_NONE;
    }
  }
  rc = 0;
  // For example, going from chopper A to B arrives here with the index cleared and loads B; going
  // from A to an empty name also arrives cleared, but loads nothing.
  if (wanted[0] && p->chopper == VQ_DEFN_NONE) {
    uint32_t made = VQ_DEFN_NONE;
    rc = vqi_chopper_instantiate(h, wanted, NULL, &made);
    if (rc < 0) return token_release(h, index, token, rc, 0);
    p->chopper = made;
    // Warnings from the import and the load are not passed on; the caller sees 0 or a failure.
    rc = 0;
  }
  // Conversion is asked for even when the name was the same and nothing changed.
  return token_release(h, index, token, rc, 1);
}

int vqx_gender_defn_token_stop_flag_get(vq_session* h, uint32_t index, uint32_t token_index,
                                        uint32_t* stop_flag) {
  return token_field_get(h, index, token_index, &vq_gender_token_part::stop_flag, stop_flag);
}

// The flag is stored as given, without a range check, and the layout is left alone, since the stop
// flag is not among the settings that convert.
int vqx_gender_defn_token_stop_flag_set(vq_session* h, uint32_t index, uint32_t token_index,
                                        uint32_t stop_flag) {
  vq_defn_token* token = NULL;
  vq_gender_token_part* p = NULL;
  int rc = token_change(h, index, token_index, &token, &p);
  if (rc != 0) return rc;
  p->stop_flag = stop_flag;
  return token_release(h, index, token, 0, 0);
}

/* ======================================================================
** Vocabularies and their fuzzy lookup
*/

/* Registers the vocabulary name (UTF-8) for the definition of index:
** message 192 on failure. */
static int vocab_register(vq_session* h, uint32_t index, const char* name, uint32_t* library) {
  *library = VQ_DEFN_NONE;
  // Warnings are folded into 0, so callers only have to test for a negative code.
  int rc = vqi_vocab_instantiate(h, name, NULL, VQ_VOCAB_FORM_COMPILED, library);
  if (rc >= 0) return 0;
  vq_defn* defn = NULL;
  // The definition is looked up only for the message text. If that fails too, an empty name is
  // used and the message still carries the original failure code.
  const char* defn_name = vqi_defn_get(h, GENDER, index, &defn) == 0 ? defn->name : "";
  *library = VQ_DEFN_NONE;
  return VQI_ERROR(h, rc, VQ_MSG_DEFN_VOCAB, name, VQ_GENDER_TYPE_NAME, defn_name);
}

int vqx_gender_defn_token_vocabulary_add(vq_session* h, uint32_t index, uint32_t token_index,
                                         const char* name, uint32_t stop) {
  // The name buffer is on the heap, so each return before the registration has to free it; after
  // that a single free covers the rest.
  char* wanted = (char*)malloc(VQ_IMPORT_NAME_BUFFER);
  if (!wanted) return VQ_E_MEMORY;
  int imported = vqi_string_import_name(h, name, wanted, VQ_STR_CONVERT);
  if (imported < 0) {
    free(wanted);
    return imported;
  }
  vq_defn_token* token = NULL;
  vq_gender_token_part* p = NULL;
  int rc = token_change(h, index, token_index, &token, &p);
  if (rc != 0) {
    free(wanted);
    return rc;
  }
  uint32_t n = p->vocab_count;
  // Vocabularies and fuzzy-lookup records are two parallel arrays under one count: entry i of one
  // belongs to entry i of the other, so both must grow before an entry is added.
  vq_vocab_ref* vocabs = (vq_vocab_ref*)realloc(p->vocabs, (size_t)(n + 1) * sizeof *vocabs);
  // Each new pointer is stored at once, because a successful realloc has already released the old
  // block. If only the second array fails, the first is just one slot longer than needed and the
  // count still fits both.
  if (vocabs) p->vocabs = vocabs;
  vq_fuzzy_vocab_lookup_params* params = NULL;
  if (vocabs)
    params = (vq_fuzzy_vocab_lookup_params*)realloc(p->fuzzy_params,
                                                    (size_t)(n + 1) * sizeof *params);
  if (params) p->fuzzy_params = params;
  if (!vocabs || !params) {
    free(wanted);
    return token_release(h, index, token, VQ_E_MEMORY, 0);
  }
  uint32_t library = VQ_DEFN_NONE;
  // Registration comes after both arrays have grown. A memory failure therefore cannot leave a
  // registered vocabulary that no entry refers to.
  rc = vocab_register(h, index, wanted, &library);
  free(wanted);
  if (rc < 0) return token_release(h, index, token, rc, 0);
  // From here on nothing can fail before the count is raised. The fuzzy record is initialized
  // first, so the getters and the final free never meet an unprepared one.
  vocabs[n].library = library;
  vocabs[n].stop = stop;
  (void)vqi_fuzzy_vocab_lookup_params_init(h, &params[n]);
  p->vocab_count = n + 1;
  // A warning from the name import, such as a positive code, becomes the result unless the
  // conversion fails; the entry is stored in either case.
  return token_release(h, index, token, imported > 0 ? imported : 0, 1);
}

int vqx_gender_defn_token_vocabulary_count_get(vq_session* h, uint32_t index, uint32_t token_index,
                                               uint32_t* count) {
  return token_field_get(h, index, token_index, &vq_gender_token_part::vocab_count, count);
}

int vqx_gender_defn_token_vocabulary_info_get_by_index(vq_session* h, uint32_t index,
                                                       uint32_t token_index, uint32_t entry,
                                                       char* name, uint32_t* stop) {
  vqi_string_export_clear(h, name);
  *stop = 0;
  vq_defn_token* token = NULL;
  vq_gender_token_part* p = NULL;
  int rc = token_read(h, index, token_index, &token, &p);
  if (rc != 0) return rc;
  if (entry >= p->vocab_count) return VQ_E_RANGE;
  const char* text = "";
  // The stop flag is filled in only after the name has been found, so a failed lookup leaves it at
  // the 0 set above.
  if ((rc = library_name(h, VQ_LIB_VOCAB, p->vocabs[entry].library, &text)) < 0) return rc;
  *stop = p->vocabs[entry].stop;
  return vqi_string_export_name(h, text, name, VQ_STR_CONVERT);
}

// Replaces the name and stop flag of an existing entry. The vocabulary is reloaded only if its
// name differs, and the fuzzy-lookup record at the same position is left as it is.
int vqx_gender_defn_token_vocabulary_info_set_by_index(vq_session* h, uint32_t index,
                                                       uint32_t token_index, uint32_t entry,
                                                       const char* name, uint32_t stop) {
  vq_defn_token* token = NULL;
  vq_gender_token_part* p = NULL;
  int rc = token_change(h, index, token_index, &token, &p);
  if (rc != 0) return rc;
  if (entry >= p->vocab_count) return token_release(h, index, token, VQ_E_RANGE, 0);
  char* wanted = (char*)malloc(VQ_IMPORT_NAME_BUFFER);
  if (!wanted) return token_release(h, index, token, VQ_E_MEMORY, 0);
  int imported = vqi_string_import_name(h, name, wanted, VQ_STR_CONVERT);
  // Records whether the name or the flag really differed; setting an entry to what it already
  // holds does not convert the layout.
  int changed = 0;
  vq_vocab_ref* ref = &p->vocabs[entry];
  rc = 0;
  if (imported >= 0) {
    const char* current = "";
    rc = library_name(h, VQ_LIB_VOCAB, ref->library, &current);
    // The comparison has to come before the unload, because the current name is read from the
    // library's own stub.
    if (rc >= 0 && strcmp(current, wanted) != 0) {
      changed = 1;
      if (ref->library != VQ_DEFN_NONE) rc = vqx_vocabulary_unload(h, ref->library);
      // The new vocabulary is registered only after the old one was unloaded. If the unload fails
      // the entry keeps its library; if the registration fails the entry remains, but with no
      // library.
      if (rc >= 0) {
        ref->library = VQ_DEFN_NONE;
        rc = vocab_register(h, index, wanted, &ref->library);
      }
    }
  }
  free(wanted);
  // A failure in the library exchange returns before the stop flag is stored, so the flag keeps
  // its old value.
  if (rc < 0) return token_release(h, index, token, rc, 0);
  if (ref->stop != stop) {
    ref->stop = stop;
    changed = 1;
  }
  /* A failed name import leaves the vocabulary as it was; its code is
  ** the result, after the conversion a changed stop flag asks for. */
  if (imported < 0) {
    // The conversion is called directly because token_release skips it for a negative result, and
    // the import's code is negative here.
    if (changed) rc = vqi_gender_defn_layout_raise(h, index, VQ_GENDER_LEVEL_PER_TOKEN);
    return vqi_defx_token_release(h, token, rc < 0 ? rc : imported);
  }
  return token_release(h, index, token, imported > 0 ? imported : 0, changed);
}

int vqx_gender_defn_token_vocabulary_delete_all(vq_session* h, uint32_t index,
                                                uint32_t token_index) {
  vq_defn_token* token = NULL;
  vq_gender_token_part* p = NULL;
  int rc = token_change(h, index, token_index, &token, &p);
  if (rc != 0) return rc;
  // The unloads run first, while arrays and count are intact. Cleared indexes make a repeat
  // possible: if the second of three unloads fails, entry 0 is marked as none, and the next call
  // skips it and goes on with entry 1.
  for (uint32_t i = 0; i < p->vocab_count; i++) {
    if (p->vocabs[i].library == VQ_DEFN_NONE) continue;
    rc = vqx_vocabulary_unload(h, p->vocabs[i].library);
    if (rc < 0) return token_release(h, index, token, rc, 0);
    p->vocabs[i].library = VQ_DEFN_NONE;
  }
  // The records are freed one by one before their array, since each may hold a category list of
  // its own.
  for (uint32_t i = 0; i < p->vocab_count; i++)
    (void)vqi_fuzzy_vocab_lookup_params_free(h, &p->fuzzy_params[i]);
  free(p->vocabs);
  free(p->fuzzy_params);
  p->vocabs = NULL;
  p->fuzzy_params = NULL;
  p->vocab_count = 0;
  return token_release(h, index, token, 0, 1);
}

/* The fuzzy lookup record of vocabulary entry of a token, read or taken
** for change (token_out set: change). -800 for an entry past the count. */
static int fuzzy_take(vq_session* h, uint32_t index, uint32_t token_index, uint32_t entry,
                      int change, vq_defn_token** token, vq_fuzzy_vocab_lookup_params** params) {
  *params = NULL;
  vq_gender_token_part* p = NULL;
  // For a change, a 0 result leaves the token taken and the caller must release it; for a read
  // there is nothing to release.
  int rc = change ? token_change(h, index, token_index, token, &p)
                  : token_read(h, index, token_index, token, &p);
  if (rc != 0) return rc;
  if (entry >= p->vocab_count) {
    // The caller gets a failure and will not release, so the token is given back here. Passing 0
    // with no conversion makes this a plain release, and the range code is returned separately.
    if (change) (void)token_release(h, index, *token, 0, 0);
    return VQ_E_RANGE;
  }
  *params = &p->fuzzy_params[entry];
  return 0;
}

int vqx_gender_defn_token_fuzzy_vocab_lookup_params_get_by_index(vq_session* h, uint32_t index,
                                                                 uint32_t token_index,
                                                                 uint32_t entry,
                                                                 uint32_t* enabled,
                                                                 uint32_t* threshold) {
  vq_defn_token* token = NULL;
  vq_gender_token_part* p = NULL;
  int rc = token_read(h, index, token_index, &token, &p);
  // The outputs are set only once the token has been read: a token failure leaves them as the
  // caller had them, while an entry past the count returns them as 0.
  if (rc != 0) return rc;
  *enabled = 0;
  *threshold = 0;
  if (entry >= p->vocab_count) return VQ_E_RANGE;
  *enabled = p->fuzzy_params[entry].enabled;
  *threshold = p->fuzzy_params[entry].threshold;
  return 0;
}

// The record is changed in place through the pointer from fuzzy_take. This pointer is valid only
// while the vocabulary list is neither grown nor deleted.
int vqx_gender_defn_token_fuzzy_vocab_lookup_params_set_by_index(vq_session* h, uint32_t index,
                                                                 uint32_t token_index,
                                                                 uint32_t entry, uint32_t enabled,
                                                                 uint32_t threshold) {
  vq_defn_token* token = NULL;
  vq_fuzzy_vocab_lookup_params* params = NULL;
  int rc = fuzzy_take(h, index, token_index, entry, 1, &token, &params);
  if (rc != 0) return rc;
  rc = vqi_fuzzy_vocab_lookup_params_set(h, params, enabled, threshold);
  // Of the calls on a fuzzy record this is the only one that asks for the conversion; the category
  // calls release without it.
  return token_release(h, index, token, rc, 1);
}

/* A category of more than this many bytes would not fit the joined file
** form. */
#define FUZZY_CATEGORY_MAX VQ_VOCAB_ABBREV_MAX

int vqx_gender_defn_token_fuzzy_vocab_lookup_params_cat_add(vq_session* h, uint32_t index,
                                                            uint32_t token_index, uint32_t entry,
                                                            const char* abbr) {
  char text[VQ_IMPORT_SHORT_BUFFER];
  int imported = vqi_string_import_short(h, abbr, text, VQ_STR_CONVERT);
  if (imported < 0) return imported;
  // The length is that of the imported text in bytes, so a character encoded in several bytes
  // counts several times. A text of exactly the limit is accepted.
  if (strlen(text) > FUZZY_CATEGORY_MAX) return VQ_E_ARG;
  vq_defn_token* token = NULL;
  vq_fuzzy_vocab_lookup_params* params = NULL;
  int rc = fuzzy_take(h, index, token_index, entry, 1, &token, &params);
  if (rc != 0) return rc;
  rc = vqi_fuzzy_vocab_lookup_params_cat_add(h, params, text);
  // A successful add reports the import's code instead of its own, so a warning about the text
  // reaches the caller.
  if (rc >= 0) rc = imported;
  return token_release(h, index, token, rc, 0);
}

int vqx_gender_defn_token_fuzzy_vocab_lookup_params_cat_count_get(vq_session* h, uint32_t index,
                                                                  uint32_t token_index,
                                                                  uint32_t entry,
                                                                  uint32_t* count) {
  *count = 0;
  vq_defn_token* token = NULL;
  vq_fuzzy_vocab_lookup_params* params = NULL;
  int rc = fuzzy_take(h, index, token_index, entry, 0, &token, &params);
  if (rc != 0) return rc;
  return vqi_fuzzy_vocab_lookup_params_cat_count_get(h, params, count);
}

// The category passes through a local buffer in the internal encoding and is then exported, so the
// caller's buffer stays empty unless the lookup succeeds.
int vqx_gender_defn_token_fuzzy_vocab_lookup_params_cat_get(vq_session* h, uint32_t index,
                                                            uint32_t token_index, uint32_t entry,
                                                            uint32_t category, char* abbr) {
  vqi_string_export_clear(h, abbr);
  vq_defn_token* token = NULL;
  vq_fuzzy_vocab_lookup_params* params = NULL;
  int rc = fuzzy_take(h, index, token_index, entry, 0, &token, &params);
  if (rc != 0) return rc;
  char text[VQ_IMPORT_SHORT_BUFFER];
  rc = vqi_fuzzy_vocab_lookup_params_cat_get(h, params, category, text, sizeof text);
  if (rc < 0) return rc;
  return vqi_string_export_short(h, text, abbr, VQ_STR_CONVERT);
}

// Empties the category list of one vocabulary entry; the entry itself and its place in the
// parallel arrays remain.
int vqx_gender_defn_token_fuzzy_vocab_lookup_params_cats_delete_all(vq_session* h,
                                                                    uint32_t index,
                                                                    uint32_t token_index,
                                                                    uint32_t entry) {
  vq_defn_token* token = NULL;
  vq_fuzzy_vocab_lookup_params* params = NULL;
  int rc = fuzzy_take(h, index, token_index, entry, 1, &token, &params);
  if (rc != 0) return rc;
  rc = vqi_fuzzy_vocab_lookup_params_cats_delete_all(h, params);
  return token_release(h, index, token, rc, 0);
}

/* ======================================================================
** Match regex libraries
*/

/* Registers the regex library name (UTF-8) into *index: 100 when it was
** registered and in use already (one more reference taken), else 0, or
** the registration's failure. */
static int regexlib_register(vq_session* h, const char* name, uint32_t* index) {
  uint32_t known = VQ_DEFN_NONE;
  vq_library_stub* stub = NULL;
  // This has to be found out before the registration, which takes a reference itself and would
  // make any library look used. A library that is known but has no references does not count as in
  // use.
  int in_use = vqi_library_index_get_by_name(h, VQ_LIB_REGEX, name, &known) == 0 &&
               vqi_library_get(h, VQ_LIB_REGEX, known, &stub) == 0 && stub && stub->ref_count > 0;
  int rc = vqi_regexlib_instantiate(h, name, NULL, index, 0);
  if (rc < 0) return rc;
  return in_use ? VQ_W_LIB_INSTANTIATED : 0;
}

/* name (path size) and value (4 bytes) from the caller; empty ones -802. */
static int match_in(vq_session* h, const char* name, const char* value, char* name_buffer,
                    char* value_buffer, int* warning) {
  *warning = 0;
  // Either text being empty refuses the pair before any import. The warning goes out through its
  // own parameter, so the return value is 0 or a failure and callers can test it against 0.
  if (vqi_string_is_empty(h, name, VQ_STR_CONVERT) || vqi_string_is_empty(h, value, VQ_STR_CONVERT)) return VQ_E_ARG;
  int a = vqi_string_import_path(h, name, name_buffer, VQ_STR_CONVERT);
  if (a < 0) return a;
  int b = vqi_string_import(h, value, value_buffer, VQ_GENDER_VALUE_MAX, VQ_STR_CONVERT);
  if (b < 0) return b;
  *warning = first_warning(a, b);
  return 0;
}

int vqx_gender_defn_token_regexlib_add(vq_session* h, uint32_t index, uint32_t token_index,
                                       const char* name, const char* value) {
  char* wanted = (char*)malloc(VQ_IMPORT_PATH_BUFFER);
  if (!wanted) return VQ_E_MEMORY;
  char code[VQ_GENDER_VALUE_BUFFER];
  int warning = 0;
  // The texts are checked first and the token is taken only if they are good. The shared failure
  // branch below therefore frees the buffer but has no token to release.
  int rc = match_in(h, name, value, wanted, code, &warning);
  vq_defn_token* token = NULL;
  vq_gender_token_part* p = NULL;
  if (rc == 0) rc = token_change(h, index, token_index, &token, &p);
  if (rc != 0) {
    free(wanted);
    return rc;
  }
  vq_gender_regexlib* grown = (vq_gender_regexlib*)realloc(
      p->regexlibs, (size_t)(p->regexlib_count + 1) * sizeof *grown);
  if (!grown) {
    free(wanted);
    return token_release(h, index, token, VQ_E_MEMORY, 0);
  }
  p->regexlibs = grown;
  vq_gender_regexlib* e = &grown[p->regexlib_count];
  memset(e, 0, sizeof *e);
  // Clearing the slot to zeros is not enough, because the code marks an absent library with
  // VQ_DEFN_NONE; the index is set explicitly before the registration.
  e->regexlib = VQ_DEFN_NONE;
  rc = regexlib_register(h, wanted, &e->regexlib);
  free(wanted);
  // The count has not been raised, so the slot of a failed registration is not seen by readers and
  // is overwritten by the next add.
  if (rc < 0) return token_release(h, index, token, rc, 0);
  vqi_utf8_copy(e->value, code, sizeof e->value);
  p->regexlib_count++;
  // An import warning takes precedence over the notice that the library was already in use. With
  // no import warning and a library in use, the caller gets VQ_W_LIB_INSTANTIATED.
  return token_release(h, index, token, warning > 0 ? warning : rc, 0);
}

int vqx_gender_defn_token_regexlib_count_get(vq_session* h, uint32_t index, uint32_t token_index,
                                             uint32_t* count) {
  return token_field_get(h, index, token_index, &vq_gender_token_part::regexlib_count, count);
}

int vqx_gender_defn_token_regexlib_info_get(vq_session* h, uint32_t index, uint32_t token_index,
                                            uint32_t entry, char* name, char* value) {
  vqi_string_export_clear(h, name);
  vqi_string_export_clear(h, value);
  vq_defn_token* token = NULL;
  vq_gender_token_part* p = NULL;
  int rc = token_read(h, index, token_index, &token, &p);
  if (rc != 0) return rc;
  if (entry >= p->regexlib_count) return VQ_E_RANGE;
  const char* text = "";
  if ((rc = library_name(h, VQ_LIB_REGEX, p->regexlibs[entry].regexlib, &text)) < 0) return rc;
  // The name limit leaves room for the terminator within the path export buffer; the value has its
  // own, much shorter limit.
  return texts_out(h, text, name, VQ_EXPORT_PATH_BUFFER - VQ_EXPORT_TERMINATOR_ROOM,
                   p->regexlibs[entry].value, value, VQ_GENDER_VALUE_MAX);
}

// Replaces both the library and the value of an existing entry. With the same library name only
// the value is rewritten and no reference is taken or dropped.
int vqx_gender_defn_token_regexlib_info_set(vq_session* h, uint32_t index, uint32_t token_index,
                                            uint32_t entry, const char* name, const char* value) {
  char* wanted = (char*)malloc(VQ_IMPORT_PATH_BUFFER);
  if (!wanted) return VQ_E_MEMORY;
  char code[VQ_GENDER_VALUE_BUFFER];
  int warning = 0;
  int rc = match_in(h, name, value, wanted, code, &warning);
  vq_defn_token* token = NULL;
  vq_gender_token_part* p = NULL;
  if (rc == 0) rc = token_change(h, index, token_index, &token, &p);
  if (rc != 0) {
    free(wanted);
    return rc;
  }
  if (entry >= p->regexlib_count) {
    free(wanted);
    return token_release(h, index, token, VQ_E_RANGE, 0);
  }
  vq_gender_regexlib* e = &p->regexlibs[entry];
  const char* current = "";
  rc = library_name(h, VQ_LIB_REGEX, e->regexlib, &current);
  if (rc >= 0 && strcmp(current, wanted) != 0) {
    // The old library goes first and its index is cleared before the new one is registered. If
    // that registration fails, the entry stays in the list with its old value but no library.
    if (e->regexlib != VQ_DEFN_NONE) rc = vqx_regexlib_unload(h, e->regexlib);
    if (rc >= 0) {
      e->regexlib = VQ_DEFN_NONE;
      rc = regexlib_register(h, wanted, &e->regexlib);
    }
  }
  free(wanted);
  // The value is copied only after the library part succeeded, so a failed call does not pair the
  // new value with the old library.
  if (rc >= 0) vqi_utf8_copy(e->value, code, sizeof e->value);
  return token_release(h, index, token, rc < 0 ? rc : warning > 0 ? warning : rc, 0);
}

int vqx_gender_defn_token_regexlibs_delete_all(vq_session* h, uint32_t index,
                                               uint32_t token_index) {
  vq_defn_token* token = NULL;
  vq_gender_token_part* p = NULL;
  int rc = token_change(h, index, token_index, &token, &p);
  if (rc != 0) return rc;
  // An entry is emptied as the loop reaches it. If an unload fails, the entries before it have no
  // library, the count is unchanged, and a second call passes over those already unloaded.
  for (uint32_t i = 0; i < p->regexlib_count; i++) {
    p->regexlibs[i].value[0] = '\0';
    if (p->regexlibs[i].regexlib == VQ_DEFN_NONE) continue;
    rc = vqx_regexlib_unload(h, p->regexlibs[i].regexlib);
    if (rc < 0) return token_release(h, index, token, rc, 0);
    p->regexlibs[i].regexlib = VQ_DEFN_NONE;
  }
  free(p->regexlibs);
  p->regexlibs = NULL;
  p->regexlib_count = 0;
  return token_release(h, index, token, 0, 0);
}

/* ======================================================================
** Tokens and their normalization regex libraries: the store's calls,
** then the conversion to the per-token layout
*/

int vqx_gender_defn_token_add(vq_session* h, uint32_t index, const char* name,
                              uint32_t* token_index) {
  int rc = vqi_defn_token_add(h, GENDER, index, name, token_index);
  if (rc < 0) return rc;
  // Adding goes straight to the store, with no token taken here. If the conversion fails, its code
  // is returned and nothing here removes the token that was just added.
  rc = vqi_gender_defn_layout_raise(h, index, VQ_GENDER_LEVEL_PER_TOKEN);
  return rc < 0 ? rc : 0;
}

int vqx_gender_defn_token_normalization_regexlib_add(vq_session* h, uint32_t index,
                                                     uint32_t token_index, const char* name) {
  vq_defn_token* token = NULL;
  vq_gender_token_part* p = NULL;
  // The store call below finds the token again by its indexes. It is taken here first to make sure
  // it has a gender part and to keep it held until the conversion is done.
  int rc = token_change(h, index, token_index, &token, &p);
  if (rc != 0) return rc;
  rc = vqi_defn_token_regexlib_add(h, GENDER, index, token_index, name, VQ_STR_CONVERT, 0, 0);
  // A warning from the store is turned into 0 here, whereas the delete and rename calls below pass
  // the store's code on unchanged.
  return token_release(h, index, token, rc < 0 ? rc : 0, 1);
}

int vqx_gender_defn_token_normalization_regexlib_count_get(vq_session* h, uint32_t index,
                                                           uint32_t token_index,
                                                           uint32_t* count) {
  // Reading needs neither the gender part nor the conversion, so the store answers directly and
  // also sets the count.
  return vqi_defn_token_regexlib_count_get(h, GENDER, index, token_index, count);
}

int vqx_gender_defn_token_normalization_regexlib_delete_all(vq_session* h, uint32_t index,
                                                            uint32_t token_index) {
  vq_defn_token* token = NULL;
  vq_gender_token_part* p = NULL;
  int rc = token_change(h, index, token_index, &token, &p);
  if (rc != 0) return rc;
  rc = vqi_defn_token_regexlibs_delete_all(h, GENDER, index, token_index);
  // The conversion runs only if the store removed the libraries without a failure; a negative code
  // goes through the release unchanged.
  return token_release(h, index, token, rc, 1);
}

int vqx_gender_defn_token_normalization_regexlib_name_set_by_index(vq_session* h,
                                                                   uint32_t index,
                                                                   uint32_t token_index,
                                                                   uint32_t position,
                                                                   const char* name) {
  vq_defn_token* token = NULL;
  vq_gender_token_part* p = NULL;
  int rc = token_change(h, index, token_index, &token, &p);
  if (rc != 0) return rc;
  // The position is handed on unchecked, so the store decides whether it is valid, and a refusal
  // comes back as a failure that skips the conversion.
  rc = vqi_defn_token_regexlib_set(h, GENDER, index, token_index, position, name, VQ_STR_CONVERT,
                                   0, 0);
  return token_release(h, index, token, rc, 1);
}
