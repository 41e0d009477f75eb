/*
** The back ends of the language-guess definition calls that work on the
** type part: the known-pattern regex libraries with their likelihoods, the
** training schemes, the window size, the scoring bias, the options and
** training; the common settings that forward to the definitions store;
** and the copy, replace and compare calls between two knowledge bases.
**
** Readers take the definition as it is (shared lock of the frame); every
** change runs between vqi_defx_change and vqi_defx_release (write lock).
** A failed edit leaves the lists and the libraries' reference counts as
** they were; a list entry that holds none has nothing to give back.
** Tested by lngapi_test.cc.
*/
#include <stdlib.h>
#include <string.h>

#include "vqi_defxcom.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_lang.h"
#include "vqi_library.h"
#include "vqi_mrl.h"
#include "vqi_regexlib.h"
#include "vqi_scheme.h"
#include "vqi_util.h"
#include "vqi_zmei.h"
#include "vqx.h"

// Goes with __LINE__ into the argument checks of the training scheme calls, so that a rejected
// name is reported against this module and line.
static const char VQ_MODULE[] = "tmlngapi";

// The definition kind that goes along with an index into the shared store functions; the calls
// here work on this one kind only.
#define LANG VQ_DEFN_LANG_GUESS

/* The common settings that forward to the store. */
VQI_DEFX_SETTINGS_EXPORTS(lang_defn, LANG)

/* The definition and its part for reading, or for change. */
static int lang_read(vq_session* h, uint32_t index, vq_defn** defn, vq_lang_defn_part** part) {
  // The store hands the part out as an untyped pointer. It goes through a local void* and is cast
  // afterwards, because passing the caller's typed pointer as a void** would write it through the
  // wrong type.
  void* p = NULL;
  // Callers return at once on any result other than 0, positive ones included, and touch the
  // definition and part only after a 0.
  int rc = vqi_defx_read(h, LANG, index, defn, &p);
  *part = (vq_lang_defn_part*)p;
  return rc;
}
// Opens a change. After a 0 the caller owes exactly one vqi_defx_release on every path out, early
// errors included; after any other result it returns without calling release.
static int lang_change(vq_session* h, uint32_t index, vq_defn** defn, vq_lang_defn_part** part) {
  void* p = NULL;
  // The third argument is the caller's own defn pointer, which has to be kept for the whole change
  // because vqi_defx_release takes it back together with the result.
  int rc = vqi_defx_change(h, LANG, index, defn, &p);
  *part = (vq_lang_defn_part*)p;
  return rc;
}

/* The name of library (type, index) out in the caller's 4100 bytes; ""
** for an entry of none. A positive warning of the export is not passed on. */
static int library_name_out(vq_session* h, uint32_t type, uint32_t index, char* out) {
  // Clearing comes first so that the return for an entry of none and the one for a failed lookup
  // both leave an empty name, not the caller's old bytes.
  vqi_string_export_clear(h, out);
  if (index == VQ_DEFN_NONE) return 0;
  vq_library_stub* stub = NULL;
  int rc = vqi_library_get(h, type, index, &stub);
  if (rc < 0) return rc;
  rc = vqi_string_export_name(h, stub->name, out, VQ_STR_CONVERT);
  return rc < 0 ? rc : 0;
}

/* ======================================================================
** Known-pattern regex libraries
*/

int vqx_lang_defn_known_ptrn_rgx_count_get(vq_session* handle, uint32_t index, uint32_t* count) {
  return vqi_defx_field_get(handle, LANG, index, &vq_lang_defn_part::known_regexlib_count, count);
}

// Gets the likelihood straight from the list entry and the name by looking up the library that the
// entry refers to. Both outputs have their defaults before the definition is opened, so a bad
// index or position still leaves an empty name and the default likelihood.
int vqx_lang_defn_known_ptrn_rgx_info_get(vq_session* handle, uint32_t index, uint32_t position,
                                          uint32_t* likelihood, char* rlib_name) {
  vqi_string_export_clear(handle, rlib_name);
  *likelihood = VQ_LANG_LIKELIHOOD_DEFAULT;
  vq_defn* defn = NULL;
  vq_lang_defn_part* part = NULL;
  int rc = lang_read(handle, index, &defn, &part);
  if (rc != 0) return rc;
  // Valid positions are 0 to count - 1. With 3 entries, position 2 is read and position 3 gives
  // VQ_E_RANGE; an empty list refuses every position.
  if (position >= part->known_regexlib_count) return VQ_E_RANGE;
  *likelihood = part->known_regexlibs[position].likelihood;
  // The likelihood is already written at this point, so it is delivered even if the name lookup
  // then fails.
  return library_name_out(handle, VQ_LIB_REGEX, part->known_regexlibs[position].regexlib_index,
                          rlib_name);
}

/* The likelihood is stored as given (a value outside the scale scores and
** is written as Medium). */
int vqx_lang_defn_known_ptrn_rgx_add(vq_session* handle, uint32_t index, uint32_t likelihood,
                                     const char* rlib_name) {
  char name[VQ_IMPORT_PATH_BUFFER];
  // The name is imported before the change is opened, so a bad name returns without a release. A
  // positive result is a warning, kept in warn and returned if the whole call succeeds.
  int warn = vqi_string_import_path(handle, rlib_name, name, VQ_STR_CONVERT);
  if (warn < 0) return warn;
  vq_defn* defn = NULL;
  vq_lang_defn_part* part = NULL;
  int rc = lang_change(handle, index, &defn, &part);
  if (rc != 0) return rc;
  // Room is made before the library is instantiated: if memory runs out, there is no new reference
  // to give back. A failed realloc leaves the old block valid and still owned by the part.
  vq_lang_known_regexlib* grown = (vq_lang_known_regexlib*)realloc(
      part->known_regexlibs, (part->known_regexlib_count + 1) * sizeof *grown);
  if (!grown) return vqi_defx_release(handle, defn, VQ_E_MEMORY);
  // Stored at once, since realloc may have moved the block and the old pointer is then dead. If
  // the next step fails, the part just has one spare slot past its count, which the next add
  // resizes to the same length.
  part->known_regexlibs = grown;
  uint32_t lib = VQ_DEFN_NONE;
  rc = vqi_regexlib_instantiate(handle, name, NULL, &lib, 0);
  // Zero and positive results both count as success here; the return value then becomes the import
  // warning, not the positive result of the instantiation.
  if (rc >= 0) {
    grown[part->known_regexlib_count].regexlib_index = lib;
    grown[part->known_regexlib_count].likelihood = likelihood;
    // Raised last, so that the count never covers a slot whose library index and likelihood are
    // not filled in yet.
    part->known_regexlib_count++;
    rc = warn;
  }
  return vqi_defx_release(handle, defn, rc);
}

int vqx_lang_defn_known_ptrn_rgx_info_set(vq_session* handle, uint32_t index, uint32_t position,
                                          uint32_t likelihood, const char* rlib_name) {
  char name[VQ_IMPORT_PATH_BUFFER];
  // As in the add call, the name is converted before the change is opened, so an import error
  // needs no release.
  int warn = vqi_string_import_path(handle, rlib_name, name, VQ_STR_CONVERT);
  if (warn < 0) return warn;
  vq_defn* defn = NULL;
  vq_lang_defn_part* part = NULL;
  int rc = lang_change(handle, index, &defn, &part);
  if (rc != 0) return rc;
  // Checked inside the change, because the count can only be relied on while no other call can
  // edit the list.
  if (position >= part->known_regexlib_count) return vqi_defx_release(handle, defn, VQ_E_RANGE);
  vq_lang_known_regexlib* entry = &part->known_regexlibs[position];
  rc = vqi_lang_defn_regexlib_release(handle, entry->regexlib_index);
  if (rc < 0) return vqi_defx_release(handle, defn, rc);
  entry->regexlib_index = VQ_DEFN_NONE;
  uint32_t lib = VQ_DEFN_NONE;
  rc = vqi_regexlib_instantiate(handle, name, NULL, &lib, 0);
  if (rc >= 0) {
    entry->regexlib_index = lib;
    entry->likelihood = likelihood;
    rc = warn;
  }
  return vqi_defx_release(handle, defn, rc);
}

// Gives back the entry's library reference and then closes the gap, so later entries move down by
// one and positions a caller remembered beyond this one are no longer right.
int vqx_lang_defn_known_ptrn_rgx_delete(vq_session* handle, uint32_t index, uint32_t position) {
  vq_defn* defn = NULL;
  vq_lang_defn_part* part = NULL;
  int rc = lang_change(handle, index, &defn, &part);
  if (rc != 0) return rc;
  if (position >= part->known_regexlib_count) return vqi_defx_release(handle, defn, VQ_E_RANGE);
  rc = vqi_lang_defn_regexlib_release(handle, part->known_regexlibs[position].regexlib_index);
  if (rc == 0) {
    // Moves the entries behind the deleted one. With 4 entries and position 1, 4 - 1 - 1 = 2
    // entries move from slots 2 and 3 to slots 1 and 2; for the last position the length is 0. The
    // regions overlap, which is why this is memmove and not memcpy.
    memmove(&part->known_regexlibs[position], &part->known_regexlibs[position + 1],
            (part->known_regexlib_count - position - 1) * sizeof *part->known_regexlibs);
    // The block is not shrunk while entries remain; the realloc of the next add sets its size
    // again. When the last entry goes, the pointer is set to null along with the free, and a later
    // realloc of null allocates afresh.
    if (--part->known_regexlib_count == 0) {
      free(part->known_regexlibs);
      part->known_regexlibs = NULL;
    }
  }
  return vqi_defx_release(handle, defn, rc);
}

// Works in two passes: first every library reference is given back, then the array is freed. The
// array has to outlive the first pass, as it holds the indexes to release.
int vqx_lang_defn_known_ptrn_rgx_delete_all(vq_session* handle, uint32_t index) {
  vq_defn* defn = NULL;
  vq_lang_defn_part* part = NULL;
  int rc = lang_change(handle, index, &defn, &part);
  if (rc != 0) return rc;
  for (uint32_t i = 0; rc == 0 && i < part->known_regexlib_count; i++) {
    rc = vqi_lang_defn_regexlib_release(handle, part->known_regexlibs[i].regexlib_index);
    // Marked as none right after its release, so that a reference is not given back twice if a
    // later entry stops the loop. With 3 entries and a failure on the second, entry 0 is none,
    // entries 1 and 2 keep their indexes and the count stays 3.
    if (rc == 0) part->known_regexlibs[i].regexlib_index = VQ_DEFN_NONE;
  }
  if (rc == 0) {
    free(part->known_regexlibs);
    part->known_regexlibs = NULL;
    part->known_regexlib_count = 0;
  }
  return vqi_defx_release(handle, defn, rc);
}

/* ======================================================================
** Training schemes
*/

int vqx_lang_defn_training_scheme_count_get(vq_session* handle, uint32_t index,
                                            uint32_t* count) {
  return vqi_defx_field_get(handle, LANG, index, &vq_lang_defn_part::training_scheme_count, count);
}

int vqx_lang_defn_training_scheme_info_get(vq_session* handle, uint32_t index, uint32_t position,
                                           char* sch_name) {
  vq_defn* defn = NULL;
  vq_lang_defn_part* part = NULL;
  int rc = lang_read(handle, index, &defn, &part);
  if (rc != 0) return rc;
  // Positions run from 0 to count - 1; the check has to come before the array is indexed in the
  // next statement.
  if (position >= part->training_scheme_count) return VQ_E_RANGE;
  return library_name_out(handle, VQ_LIB_SCHEME, part->training_schemes[position], sch_name);
}

int vqx_lang_defn_training_scheme_add(vq_session* handle, uint32_t index, const char* sch_name) {
  // An empty name is refused before the change is opened, so this return owes no release.
  int rc = vqi_api_arg_empty_check(handle, VQ_MODULE, __LINE__,
                                   VQ_ARGCHK_EMPTY | VQ_ARGCHK_SESSION, "sch_name", sch_name);
  if (rc < 0) return rc;
  vq_defn* defn = NULL;
  vq_lang_defn_part* part = NULL;
  rc = lang_change(handle, index, &defn, &part);
  if (rc != 0) return rc;
  // The array must have its extra slot before the instantiation below, which is given the current
  // count as the position of the new scheme. With 2 schemes the array grows to 3 slots and
  // position 2 is used.
  uint32_t* grown =
      (uint32_t*)realloc(part->training_schemes, (part->training_scheme_count + 1) * sizeof *grown);
  if (!grown) return vqi_defx_release(handle, defn, VQ_E_MEMORY);
  part->training_schemes = grown;
  rc = vqi_lang_defn_training_scheme_instantiate(handle, defn, part->training_scheme_count,
                                                 sch_name, 1);
  // Only now does the count take in the new slot. The set of schemes differs from the one last
  // configured and trained with, so both flags are cleared; on failure the count and both flags
  // stay as they were.
  if (rc == 0) {
    part->training_scheme_count++;
    part->configured = 0;
    part->trained = 0;
  }
  return vqi_defx_release(handle, defn, rc);
}

// Replaces one scheme in place: finds the name of the one now at the position, then hands old
// name, new name and position to the replace helper. The count does not change.
int vqx_lang_defn_training_scheme_info_set(vq_session* handle, uint32_t index, uint32_t position,
                                           const char* sch_name) {
  int rc = vqi_api_arg_empty_check(handle, VQ_MODULE, __LINE__,
                                   VQ_ARGCHK_EMPTY | VQ_ARGCHK_SESSION, "sch_name", sch_name);
  if (rc < 0) return rc;
  char name[VQ_IMPORT_NAME_BUFFER];
  // Converts the caller's name into a local buffer, again ahead of the change; from here on only
  // this converted form is used.
  rc = vqi_defx_library_name_in(handle, sch_name, name);
  if (rc < 0) return rc;
  vq_defn* defn = NULL;
  vq_lang_defn_part* part = NULL;
  rc = lang_change(handle, index, &defn, &part);
  if (rc != 0) return rc;
  if (position >= part->training_scheme_count) return vqi_defx_release(handle, defn, VQ_E_RANGE);
  // Stays null when the entry holds none, which tells the replace helper that there is no current
  // scheme name. Otherwise it points at the name inside the library's stub.
  const char* current = NULL;
  uint32_t scheme = part->training_schemes[position];
  if (scheme != VQ_DEFN_NONE) {
    vq_library_stub* stub = NULL;
    rc = vqi_scheme_get(handle, scheme, &stub, NULL);
    if (rc < 0) return vqi_defx_release(handle, defn, rc);
    current = stub->name;
  }
  // The case argument is the masked option bit itself, so it is zero or non-zero and not
  // necessarily 1.
  rc = vqi_lang_defn_training_scheme_replace(handle, defn, current, position, name,
                                             part->options & VQ_LANG_OPT_CASE_SENSITIVE);
  return vqi_defx_release(handle, defn, rc);
}

int vqx_lang_defn_training_schemes_delete_all(vq_session* handle, uint32_t index) {
  vq_defn* defn = NULL;
  vq_lang_defn_part* part = NULL;
  int rc = lang_change(handle, index, &defn, &part);
  if (rc != 0) return rc;
  // The helper gives back the schemes of the whole list; the trained flag is cleared only once it
  // has reported 0.
  rc = vqi_lang_defn_training_schemes_release(handle, defn);
  if (rc == 0) part->trained = 0;
  return vqi_defx_release(handle, defn, rc);
}

/* ======================================================================
** Settings and training
*/

int vqx_lang_defn_window_size_get(vq_session* handle, uint32_t index, uint32_t* size) {
  return vqi_defx_field_get(handle, LANG, index, &vq_lang_defn_part::window_size, size);
}

/* Sizes 2 to 4 only; any accepted size, the current one too, untrains. */
int vqx_lang_defn_window_size_set(vq_session* handle, uint32_t index, uint32_t size) {
  // Tested before the definition is looked up, so a size such as 1 or 5 gives VQ_E_ARG whatever
  // the index is, and nothing is locked or changed.
  if (size < 2 || size > 4) return VQ_E_ARG;
  vq_defn* defn = NULL;
  vq_lang_defn_part* part = NULL;
  int rc = lang_change(handle, index, &defn, &part);
  if (rc != 0) return rc;
  part->window_size = size;
  part->trained = 0;
  return vqi_defx_release(handle, defn, 0);
}

int vqx_lang_defn_scoring_bias_get(vq_session* handle, uint32_t index, uint32_t* bias) {
  return vqi_defx_field_get(handle, LANG, index, &vq_lang_defn_part::scoring_bias, bias);
}

/* Stored as given (a value outside the scale scores and is written as
** Equal); no flag changes. */
int vqx_lang_defn_scoring_bias_set(vq_session* handle, uint32_t index, uint32_t bias) {
  return vqi_defx_field_set(handle, LANG, index, &vq_lang_defn_part::scoring_bias, bias, NULL);
}

int vqx_lang_defn_options_get(vq_session* handle, uint32_t index, uint32_t* options) {
  return vqi_defx_field_get(handle, LANG, index, &vq_lang_defn_part::options, options);
}

/*
** The same word changes nothing. Otherwise it is stored; a change of the
** case switch instantiates every training scheme again with the new
** case-sensitivity (the first failure ends the call); then the definition
** is untrained.
*/
int vqx_lang_defn_options_set(vq_session* handle, uint32_t index, uint32_t options) {
  vq_defn* defn = NULL;
  vq_lang_defn_part* part = NULL;
  int rc = lang_change(handle, index, &defn, &part);
  if (rc != 0) return rc;
  // The stored word can only be compared inside the change, so even this path with nothing to do
  // must release. It leaves the trained flag alone.
  if (options == part->options) return vqi_defx_release(handle, defn, 0);
  // The exclusive or leaves the bits that differ, and the mask keeps just the case bit. If both
  // words have that bit set and differ elsewhere, the result is 0 and the loop below does not run,
  // though the definition is still untrained.
  uint32_t case_changed = (options ^ part->options) & VQ_LANG_OPT_CASE_SENSITIVE;
  part->options = options;
  for (uint32_t i = 0; case_changed && rc == 0 && i < part->training_scheme_count; i++) {
    uint32_t scheme = part->training_schemes[i];
    // An entry of none has no scheme name to instantiate from, so it is passed over and stays
    // none.
    if (scheme == VQ_DEFN_NONE) continue;
    vq_library_stub* stub = NULL;
    rc = vqi_scheme_get(handle, scheme, &stub, NULL);
    if (rc < 0) break;
    char name[VQ_IMPORT_NAME_BUFFER];
    // The name is copied because the replace call gets it as both the old and the new name while
    // it exchanges the very library that the stub describes; the copy does not depend on the stub
    // staying in place.
    vqi_strlcpy(name, stub->name, sizeof name);
    rc = vqi_lang_defn_training_scheme_replace(handle, defn, name, i, name,
                                               options & VQ_LANG_OPT_CASE_SENSITIVE);
  }
  if (rc >= 0) {
    rc = 0;
    part->trained = 0;
  }
  return vqi_defx_release(handle, defn, rc);
}

int vqx_lang_defn_train(vq_session* handle, uint32_t index) {
  vq_defn* defn = NULL;
  vq_lang_defn_part* part = NULL;
  int rc = lang_change(handle, index, &defn, &part);
  if (rc != 0) return rc;
  // The training is an argument of the release call and so is finished before release runs: all of
  // it happens within the change, and its result is passed on through release.
  return vqi_defx_release(handle, defn, vqi_lang_defn_train(handle, defn));
}

/* ======================================================================
** Between two knowledge bases
*/

/* A second handle that is null: -802 naming it, nothing else done. */
static int other_check(vq_session* h, vq_session* other, const char* name) {
  // The first handle is used only for reporting here; the check concerns the second one, which the
  // store functions called afterwards need.
  if (other) return 0;
  return VQI_ERROR(h, VQ_E_ARG, VQ_MSG_DEFN_NULL_ARG, name);
}

int vqx_lang_defn_zmei_compare(vq_session* handle, vq_session* other, uint32_t index,
                               uint32_t other_index, vq_zmei_item** items, uint32_t item_count,
                               uint32_t* result) {
  *result = 0;
  int rc = other_check(handle, other, "other");
  if (rc < 0) return rc;
  // A null list counts as empty whatever count came with it, so the store is not told of items
  // that do not exist. The copy call does the same.
  if (!items) item_count = 0;
  return vqi_defn_zmei_compare_by_index(handle, other, LANG, index, other_index, items,
                                        item_count, result);
}

// The destination index is set to none before the handle check, so a caller that ignores the
// result of a refused call does not go on with a stale index.
int vqx_lang_defn_zmei_copy(vq_session* handle, vq_session* other, uint32_t other_index,
                            const char* file, const char* obj, vq_zmei_item** items,
                            uint32_t item_count, uint32_t* index_dst) {
  (void)file;
  *index_dst = VQ_DEFN_NONE;
  int rc = other_check(handle, other, "other");
  if (rc < 0) return rc;
  if (!items) item_count = 0;
  return vqi_defn_zmei_copy(handle, other, LANG, other_index, obj, items, item_count, index_dst);
}

int vqx_lang_defn_zmei_replace(vq_session* handle, vq_session* other, uint32_t index,
                               uint32_t other_index, vq_zmei_item** items, uint32_t item_count) {
  (void)items;
  (void)item_count;
  // The null handle is refused before the store is called, so the definition to be replaced is
  // still untouched at that point.
  int rc = other_check(handle, other, "other");
  if (rc < 0) return rc;
  return vqi_defn_zmei_replace(handle, other, LANG, index, other_index);
}

int vqx_lang_defn_zmei_filename_get(vq_session* handle, uint32_t index, char* buf) {
  // The caller's buffer must exist and hold at least one byte. It is made an empty string up front
  // so that it can be read as a string even when the lookup fails early.
  buf[0] = '\0';
  return vqi_defn_zmei_filename_get(handle, LANG, index, buf);
}

int vqx_lang_defn_zmei_objname_get(vq_session* handle, uint32_t index, char* buf) {
  buf[0] = '\0';
  return vqi_defn_zmei_objname_get(handle, LANG, index, buf);
}

/* The data type, then the preprocessing regex libraries, the training
** schemes and the known-pattern regex libraries, skipping entries of none. */
int vqx_lang_defn_zmei_prereqs_get(vq_session* handle, uint32_t index, vq_zmei_item*** arr,
                                   uint32_t* sz) {
  *arr = NULL;
  *sz = 0;
  vq_defn* defn = NULL;
  vq_lang_defn_part* part = NULL;
  int rc = lang_read(handle, index, &defn, &part);
  if (rc != 0) return rc;
  // The most items there can be: one for each list entry, plus one for the data type. With 2
  // known-pattern libraries, 3 schemes and 1 preprocessing library that is 7. Entries of none are
  // skipped, so the final count may be lower, but the array needs no growing.
  uint32_t cap = part->known_regexlib_count + part->training_scheme_count +
                 defn->preprocessing_regexlib_count + 1;
  vq_defx_prereqs list = {(vq_zmei_item**)calloc(cap, sizeof(vq_zmei_item*)), cap, 0};
  if (!list.items) return VQI_ERROR(handle, VQ_E_MEMORY, VQ_MSG_DEFN_MEMORY, "Allocating items.");
  rc = vqi_defx_prereq_datatype_add(handle, &list, defn);
  // This loop and the two after it run only while no step has failed, so the first negative result
  // falls through to the cleanup with its code intact.
  for (uint32_t i = 0; rc >= 0 && i < defn->preprocessing_regexlib_count; i++)
    rc = vqi_defx_prereq_library_add(handle, &list, VQ_LIB_REGEX, defn->preprocessing_regexlibs[i]);
  for (uint32_t i = 0; rc >= 0 && i < part->training_scheme_count; i++)
    rc = vqi_defx_prereq_library_add(handle, &list, VQ_LIB_SCHEME, part->training_schemes[i]);
  for (uint32_t i = 0; rc >= 0 && i < part->known_regexlib_count; i++)
    rc = vqi_defx_prereq_library_add(handle, &list, VQ_LIB_REGEX,
                                     part->known_regexlibs[i].regexlib_index);
  // The cleanup passes the full capacity, not the count: calloc has set the unfilled slots to
  // null. The result of the cleanup is dropped so that the caller sees the first error, and the
  // outputs stay null and 0.
  if (rc < 0) {
    (void)vqi_defx_prereqs_free(handle, list.items, list.cap);
    return rc;
  }
  *arr = list.items;
  *sz = list.count;
  return 0;
}

// Takes the array and count as delivered by the get call. A null array returns 0, so a caller may
// free without condition after a get that failed.
int vqx_lang_defn_zmei_prereqs_free(vq_session* handle, vq_zmei_item** arr, uint32_t sz) {
  if (!arr) return 0;
  return vqi_defx_prereqs_free(handle, arr, sz);
}

/* ======================================================================
** Preprocessing regex libraries: the store's operations, a positive
** result of the changing ones returned as 0
*/

int vqx_lang_defn_preprocessing_regexlib_add(vq_session* handle, uint32_t index,
                                             const char* name) {
  int rc = vqi_defn_preprocessing_regexlib_add(handle, LANG, index, name, VQ_STR_CONVERT);
  return rc < 0 ? rc : 0;
}

int vqx_lang_defn_preprocessing_regexlib_delete_all(vq_session* handle, uint32_t index) {
  int rc = vqi_defn_preprocessing_regexlib_delete_all(handle, LANG, index);
  return rc < 0 ? rc : 0;
}

int vqx_lang_defn_preprocessing_regexlib_name_get_by_index(vq_session* handle, uint32_t index,
                                                           uint32_t position, char* name) {
  // A reading call, so the store's result is returned unchanged and a positive one does reach the
  // caller, unlike in the calls around it that change the list.
  return vqi_defn_preprocessing_regexlib_name_get_by_index(handle, LANG, index, position,
                                                           VQ_STR_CONVERT, name);
}

int vqx_lang_defn_preprocessing_regexlib_name_set_by_index(vq_session* handle, uint32_t index,
                                                           uint32_t position, const char* name) {
  int rc = vqi_defn_preprocessing_regexlib_name_set_by_index(handle, LANG, index, position,
                                                             VQ_STR_CONVERT, name);
  return rc < 0 ? rc : 0;
}
