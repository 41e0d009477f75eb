/*
** This file implements the back ends of the per-kind definition exports
** that edit definitions and read their attributes, tokens, vocabularies
** and parse remapping, the surfaced and nonsurfaced families, and the few
** calls of other families that only forward. Each back end passes its
** kind's type number (case 0 ... stdzn 9) and, for caller texts, the
** string flags 1 (the session encoding) to the generic operation; the
** operations are in tmdefedit.cc, tmdefattr.cc, tmdeftok.cc, tmdefremap.cc
** and tmdefsurf.cc (see vqi_defn.h). The list edits that configuring a
** parse definition reads clear its configured state afterwards; the parse
** add and the parse and standardization token adds are their modules' own
** (tmpardefapi.cc, tmstddefapi.cc).
**
** Tested by defn_edit_test.cc.
*/
#include <string.h>

#include "vqi_defn.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_locale.h"
#include "vqi_upper.h"
#include "vqx.h"

// Defines the entry points that edit and read definitions, mostly by macro: a macro pastes a
// kind's name into the function names and passes that kind's type constant to a shared operation.
// Functions written out by hand serve kinds that need a fixed argument, a lookup beforehand or a
// step afterwards. Results share one scheme: negative is a failure, zero is success and a positive
// value is a warning, which the helpers try to preserve. Where an edit has follow-ups, the edit
// runs first, then the format level is raised, then configured state is cleared, each step
// receiving the previous step's result. Definitions are reached through the session by type and
// index, and nothing is remembered here between calls.
static const char VQ_MODULE[] = "tmdefapi";

/* String flags of the public calls and of the _ex variants. */
#define PUBLIC_FLAGS VQ_STR_CONVERT
// The find-any bit is added to the conversion bit, so texts are converted exactly as with
// PUBLIC_FLAGS. It is passed by the _ex name getter, by the nonsurfaced index lookup and by the
// token name lists that start from a definition's name. The flag is the only difference between
// the plain name getter and its _ex twin, so swapping the two macros in a call compiles and
// quietly changes which definitions the call may answer for.
#define ANY_FLAGS (VQ_STR_CONVERT | VQ_DEFN_FIND_ANY)

/* After an edit of a setting that configuring a parse or extraction
** definition reads, the definition's configured state is cleared so that
** its next run configures it again; other kinds are left as they are. rc is
** the edit's result and is returned unless clearing fails. */
static int parse_cleared(vq_session* h, uint32_t type, uint32_t index, int rc) {
  // Callers write the edit itself as the rc argument, so it has already finished when this
  // function starts; clearing therefore follows the edit and never precedes it. A negative rc is
  // not filtered out here: it is handed on, and the clearing function decides what to do after a
  // failed edit and which result comes back.
  if (type == VQ_DEFN_PARSE) return vqi_parse_defn_configured_clear(h, index, rc);
  // Extraction definitions have a clearing function of their own, so the two kinds cannot share
  // one call. The index means something only together with its type: index 4 as a parse definition
  // and index 4 as an extraction definition are different definitions, and calling the wrong
  // function would clear an unrelated one.
  if (type == VQ_DEFN_EXTRACTION) return vqi_extraction_defn_configured_clear(h, index, rc);
  // This fall-through lets one macro serve every kind in its list. Setting the remove-empty-words
  // flag of a gender definition, for instance, passes through here with rc 0 and returns 0 with
  // nothing cleared, while the same macro expanded for parse takes the first branch.
  return rc;
}

/* ======================================================================
** Every kind
*/

/* Parse definitions are added for a data type (tmpardefapi.cc); the
** locale-guess back ends that mark a definition for configuring again are
** engine/case's (tmlcgapi.cc). */
#define ADD_BACKEND(kind, type)                                                                \
  int vqx_##kind##_defn_add(vq_session* handle, const char* name, uint32_t* index) {           \
    return vqi_defn_add(handle, type, name, PUBLIC_FLAGS, NULL, index);                        \
  }
// Each line defines one function: the first argument goes into the name and the second selects the
// kind, so this one gives vqx_case_defn_add. The two are not tied together by anything but this
// list, and some pairs differ in spelling, such as lang with VQ_DEFN_LANG_GUESS and patrn with
// VQ_DEFN_PATTERN. A mismatched pair still compiles and then adds definitions of another kind.
// Kinds whose add is defined in another module must stay off the list, or the function would be
// defined twice.
ADD_BACKEND(case, VQ_DEFN_CASE)
ADD_BACKEND(gender, VQ_DEFN_GENDER)
ADD_BACKEND(identification, VQ_DEFN_IDENTIFICATION)
ADD_BACKEND(lang, VQ_DEFN_LANG_GUESS)
ADD_BACKEND(match, VQ_DEFN_MATCH)
ADD_BACKEND(patrn, VQ_DEFN_PATTERN)
ADD_BACKEND(stdzn, VQ_DEFN_STANDARDIZATION)
#undef ADD_BACKEND

#define EDIT_BACKENDS(kind, type)                                                              \
  int vqx_##kind##_defn_copy(vq_session* handle, const char* source, const char* name,         \
                             uint32_t* index) {                                                \
    return vqi_defn_copy(handle, type, source, name, PUBLIC_FLAGS, index);                     \
  }                                                                                            \
  int vqx_##kind##_defn_delete(vq_session* handle, uint32_t index) {                           \
    return vqi_defn_delete(handle, type, index);                                               \
  }                                                                                            \
  int vqx_##kind##_defn_name_check(vq_session* handle, const char* name) {                     \
    return vqi_defn_name_check(handle, type, name, PUBLIC_FLAGS);                              \
  }                                                                                            \
  int vqx_##kind##_defn_name_get_by_index(vq_session* handle, uint32_t index, char* name) {    \
    return vqi_defn_name_get_by_index(handle, type, index, PUBLIC_FLAGS, name);                \
  }                                                                                            \
  int vqx_##kind##_defn_name_get_by_index_ex(vq_session* handle, uint32_t index, char* name) { \
    return vqi_defn_name_get_by_index(handle, type, index, ANY_FLAGS, name);                   \
  }                                                                                            \
  int vqx_##kind##_defn_name_set(vq_session* handle, uint32_t index, const char* name) {       \
    return vqi_defn_name_set(handle, type, index, name, PUBLIC_FLAGS);                         \
  }                                                                                            \
  int vqx_##kind##_defn_owner_get(vq_session* handle, uint32_t index, char* owner) {           \
    return vqi_defn_owner_get(handle, type, index, PUBLIC_FLAGS, owner);                       \
  }                                                                                            \
  int vqx_##kind##_defn_owner_set(vq_session* handle, uint32_t index, const char* owner) {     \
    return vqi_defn_owner_set(handle, type, index, owner, PUBLIC_FLAGS);                       \
  }                                                                                            \
  int vqx_##kind##_defn_valid_get(vq_session* handle, uint32_t index, uint32_t* valid) {       \
    return vqi_defn_valid_get(handle, type, index, valid);                                     \
  }                                                                                            \
  int vqx_##kind##_defn_valid_set(vq_session* handle, uint32_t index, uint32_t valid) {        \
    return vqi_defn_valid_set(handle, type, index, valid);                                     \
  }                                                                                            \
  int vqx_##kind##_defn_valid_flag_info_get(vq_session* handle, uint32_t index,                \
                                            uint32_t* valid_info) {                            \
    return vqi_defn_valid_flag_info_get(handle, type, index, valid_info);                      \
  }                                                                                            \
  int vqx_##kind##_defn_valid_flag_info_set(vq_session* handle, uint32_t index,                \
                                            uint32_t value) {                                  \
    return vqi_defn_valid_flag_info_set(handle, type, index, value);                           \
  }                                                                                            \
  int vqx_##kind##_defn_surface_flag_get(vq_session* handle, uint32_t index, uint32_t* flag) { \
    return vqi_defn_surface_flag_get(handle, type, index, flag);                               \
  }                                                                                            \
  int vqx_##kind##_defn_surface_flag_set(vq_session* handle, uint32_t index, uint32_t flag) {  \
    return vqi_defn_surface_flag_set(handle, type, index, flag);                               \
  }                                                                                            \
  int vqx_##kind##_defn_layouts_get(vq_session* handle, uint32_t index, vq_xml** layouts) {    \
    return vqi_defn_layouts_get(handle, type, index, layouts);                                 \
  }                                                                                            \
  int vqx_##kind##_defn_layouts_set(vq_session* handle, uint32_t index, vq_xml* layouts) {     \
    return vqi_defn_layouts_set(handle, type, index, layouts);                                 \
  }                                                                                            \
  int vqx_##kind##_defn_layout_user_modified_get(vq_session* handle, uint32_t index,           \
                                                 uint32_t* modified) {                         \
    return vqi_defn_layout_user_modified_get(handle, type, index, modified);                   \
  }                                                                                            \
  int vqx_##kind##_defn_layout_user_modified_set(vq_session* handle, uint32_t index,           \
                                                 uint32_t flag) {                              \
    return vqi_defn_layout_user_modified_set(handle, type, index, flag);                       \
  }                                                                                            \
  int vqx_surfaced_##kind##_defn_count_get(vq_session* handle, uint32_t* count) {              \
    return vqi_defn_surfaced_count_get(handle, type, count);                                   \
  }                                                                                            \
  int vqx_surfaced_##kind##_defn_count_get_by_locale(vq_session* handle, uint32_t locale,      \
                                                     uint32_t* count) {                        \
    return vqi_defn_surfaced_count_get_by_locale(handle, type, (int32_t)locale, count);        \
  }                                                                                            \
  int vqx_surfaced_##kind##_defn_name_get(vq_session* handle, uint32_t position, char* name) { \
    return vqi_defn_surfaced_name_get(handle, type, position, name);                           \
  }                                                                                            \
  int vqx_nonsurfaced_##kind##_defn_index_get_by_name(vq_session* handle, const char* name,    \
                                                      uint32_t* index) {                       \
    return vqi_defn_index_get_by_name(handle, type, name, ANY_FLAGS, index);                   \
  }
VQ_DEFN_FOR_EACH_KIND(EDIT_BACKENDS)
#undef EDIT_BACKENDS

/* ======================================================================
** Flags of some kinds
*/

#define PARSED_INPUT_BACKENDS(kind, type)                                                      \
  int vqx_##kind##_defn_parsed_input_flag_get(vq_session* handle, uint32_t index,              \
                                              uint32_t* flag) {                                \
    return vqi_defn_parsed_input_flag_get(handle, type, index, flag);                          \
  }                                                                                            \
  int vqx_##kind##_defn_parsed_input_flag_set(vq_session* handle, uint32_t index,              \
                                              uint32_t flag) {                                 \
    return vqi_defn_parsed_input_flag_set(handle, type, index, flag);                          \
  }                                                                                            \
  int vqx_surfaced_##kind##_defn_parsed_input_flag_get(vq_session* handle, uint32_t position,  \
                                                       uint32_t* flag) {                       \
    *flag = 0;                                                                                 \
    uint32_t index = VQ_DEFN_NONE;                                                             \
    int rc = vqi_defn_surfaced_index_get(handle, type, position, &index);                      \
    if (rc != 0) return rc;                                                                    \
    return vqi_defn_parsed_input_flag_get(handle, type, index, flag);                          \
  }
PARSED_INPUT_BACKENDS(gender, VQ_DEFN_GENDER)
PARSED_INPUT_BACKENDS(match, VQ_DEFN_MATCH)
PARSED_INPUT_BACKENDS(stdzn, VQ_DEFN_STANDARDIZATION)
#undef PARSED_INPUT_BACKENDS

#define EMPTY_WORDS_BACKENDS(kind, type)                                                       \
  int vqx_##kind##_defn_remove_empty_words_get(vq_session* handle, uint32_t index,             \
                                               uint32_t* remove) {                             \
    return vqi_defn_remove_empty_words_get(handle, type, index, remove);                       \
  }                                                                                            \
  int vqx_##kind##_defn_remove_empty_words_set(vq_session* handle, uint32_t index,             \
                                               uint32_t flag) {                                \
    return parse_cleared(handle, type, index,                                                  \
                         vqi_defn_remove_empty_words_set(handle, type, index, flag));          \
  }
EMPTY_WORDS_BACKENDS(extraction, VQ_DEFN_EXTRACTION)
EMPTY_WORDS_BACKENDS(gender, VQ_DEFN_GENDER)
EMPTY_WORDS_BACKENDS(identification, VQ_DEFN_IDENTIFICATION)
EMPTY_WORDS_BACKENDS(guess, VQ_DEFN_LOCALE_GUESS)
EMPTY_WORDS_BACKENDS(match, VQ_DEFN_MATCH)
EMPTY_WORDS_BACKENDS(parse, VQ_DEFN_PARSE)
EMPTY_WORDS_BACKENDS(stdzn, VQ_DEFN_STANDARDIZATION)
#undef EMPTY_WORDS_BACKENDS

/* ======================================================================
** Regex libraries
*/

#define NORMAL_BACKENDS(kind, word, type)                                                      \
  int vqx_##kind##_defn_##word##_add(vq_session* handle, uint32_t index, const char* name) {   \
    return parse_cleared(handle, type, index,                                                  \
                         vqi_defn_normalization_regexlib_add(handle, type, index, name,        \
                                                             PUBLIC_FLAGS));                   \
  }                                                                                            \
  int vqx_##kind##_defn_##word##_count_get(vq_session* handle, uint32_t index,                 \
                                           uint32_t* count) {                                  \
    return vqi_defn_normalization_regexlib_count_get(handle, type, index, count);              \
  }                                                                                            \
  int vqx_##kind##_defn_##word##_delete_all(vq_session* handle, uint32_t index) {              \
    return parse_cleared(handle, type, index,                                                  \
                         vqi_defn_normalization_regexlib_delete_all(handle, type, index));     \
  }                                                                                            \
  int vqx_##kind##_defn_##word##_name_get_by_index(vq_session* handle, uint32_t index,         \
                                                   uint32_t position, char* name) {            \
    return vqi_defn_normalization_regexlib_name_get_by_index(handle, type, index, position,    \
                                                             PUBLIC_FLAGS, name);              \
  }                                                                                            \
  int vqx_##kind##_defn_##word##_name_set_by_index(vq_session* handle, uint32_t index,         \
                                                   uint32_t position, const char* name) {      \
    return vqi_defn_normalization_regexlib_name_set_by_index(handle, type, index, position,    \
                                                             PUBLIC_FLAGS, name);              \
  }
NORMAL_BACKENDS(extraction, normalization_regexlib, VQ_DEFN_EXTRACTION)
NORMAL_BACKENDS(parse, normalization_regexlib, VQ_DEFN_PARSE)
#undef NORMAL_BACKENDS

#define NORMAL_FIRST_BACKEND(kind, word, type)                                                 \
  int vqx_##kind##_defn_##word##_name_get(vq_session* handle, uint32_t index, char* name) {    \
    return vqi_defn_normalization_regexlib_name_get_by_index(handle, type, index, 0,           \
                                                             PUBLIC_FLAGS, name);              \
  }
NORMAL_FIRST_BACKEND(parse, normalization_regexlib, VQ_DEFN_PARSE)
NORMAL_FIRST_BACKEND(guess, norm_rgx, VQ_DEFN_LOCALE_GUESS)
#undef NORMAL_FIRST_BACKEND

#define PREPROC_BACKENDS(kind, type)                                                           \
  int vqx_##kind##_defn_preprocessing_regexlib_add(vq_session* handle, uint32_t index,         \
                                                   const char* name) {                         \
    return parse_cleared(handle, type, index,                                                  \
                         vqi_defn_preprocessing_regexlib_add(handle, type, index, name,        \
                                                             PUBLIC_FLAGS));                   \
  }                                                                                            \
  int vqx_##kind##_defn_preprocessing_regexlib_delete_all(vq_session* handle, uint32_t index) { \
    return vqi_defn_preprocessing_regexlib_delete_all(handle, type, index);                    \
  }                                                                                            \
  int vqx_##kind##_defn_preprocessing_regexlib_name_get_by_index(                              \
      vq_session* handle, uint32_t index, uint32_t position, char* name) {                     \
    return vqi_defn_preprocessing_regexlib_name_get_by_index(handle, type, index, position,    \
                                                             PUBLIC_FLAGS, name);              \
  }                                                                                            \
  int vqx_##kind##_defn_preprocessing_regexlib_name_set_by_index(                              \
      vq_session* handle, uint32_t index, uint32_t position, const char* name) {               \
    return vqi_defn_preprocessing_regexlib_name_set_by_index(handle, type, index, position,    \
                                                             PUBLIC_FLAGS, name);              \
  }
#define PREPROC_COUNT_BACKEND(kind, type)                                                      \
  int vqx_##kind##_defn_preprocessing_regexlib_count_get(vq_session* handle, uint32_t index,   \
                                                         uint32_t* count) {                    \
    return vqi_defn_preprocessing_regexlib_count_get(handle, type, index, count);              \
  }
#define PREPROC_SINGLE_BACKENDS(kind, type)                                                    \
  int vqx_##kind##_defn_preprocessing_regexlib_name_get(vq_session* handle, uint32_t index,    \
                                                        char* name) {                          \
    return vqi_defn_preprocessing_regexlib_name_get(handle, type, index, PUBLIC_FLAGS, name);  \
  }                                                                                            \
  int vqx_##kind##_defn_preprocessing_regexlib_name_set(vq_session* handle, uint32_t index,    \
                                                        const char* name) {                    \
    return parse_cleared(handle, type, index,                                                  \
                         vqi_defn_preprocessing_regexlib_name_set(handle, type, index, name,   \
                                                                  PUBLIC_FLAGS));              \
  }
PREPROC_BACKENDS(extraction, VQ_DEFN_EXTRACTION)
PREPROC_BACKENDS(parse, VQ_DEFN_PARSE)
PREPROC_COUNT_BACKEND(extraction, VQ_DEFN_EXTRACTION)
PREPROC_COUNT_BACKEND(lang, VQ_DEFN_LANG_GUESS)
PREPROC_COUNT_BACKEND(match, VQ_DEFN_MATCH)
PREPROC_COUNT_BACKEND(parse, VQ_DEFN_PARSE)
PREPROC_SINGLE_BACKENDS(case, VQ_DEFN_CASE)
PREPROC_SINGLE_BACKENDS(parse, VQ_DEFN_PARSE)
#undef PREPROC_BACKENDS
#undef PREPROC_COUNT_BACKEND
#undef PREPROC_SINGLE_BACKENDS

int vqx_case_defn_postprocessing_regexlib_name_get(vq_session* handle, uint32_t index,
                                                   char* name) {
  // Reading converts the stored name to the session encoding because of PUBLIC_FLAGS. No length is
  // passed along with name, so neither this function nor the operation can tell how large the
  // caller's buffer is; the caller must provide one that holds the longest name the operation can
  // export.
  return vqi_defn_postprocessing_regexlib_name_get(handle, VQ_DEFN_CASE, index, PUBLIC_FLAGS,
                                                   name);
}

// A case definition needs no follow-up to this edit: the operation's result is returned directly,
// warnings included. The standardization setter below calls the same operation but has a version
// step after it, so the two are not interchangeable patterns for a new kind.
int vqx_case_defn_postprocessing_regexlib_name_set(vq_session* handle, uint32_t index,
                                                   const char* name) {
  // Here the name comes before the flags, while the getter takes the flags before the name, and
  // the setters that work by position also take flags first. The parameters are a pointer and an
  // integer, so a mix-up is rejected by the compiler, but the order has to be looked up for each
  // operation and not copied from its neighbour.
  return vqi_defn_postprocessing_regexlib_name_set(handle, VQ_DEFN_CASE, index, name,
                                                   PUBLIC_FLAGS);
}

// The exported name uses the short form postproc where the case function spells out
// postprocessing, yet both reach the same operation with a different type. A read leaves the
// definition's version as it is; only the setter below touches it.
int vqx_stdzn_defn_postproc_regexlib_name_get(vq_session* handle, uint32_t index, char* name) {
  return vqi_defn_postprocessing_regexlib_name_get(handle, VQ_DEFN_STANDARDIZATION, index,
                                                   PUBLIC_FLAGS, name);
}

/* The post-processing regex library of a standardization definition came
** with file version "9.6": a successful set raises the definition's
** version to it. The set's result (a conversion warning) unless the raise
** fails. */
int vqx_stdzn_defn_postproc_regexlib_name_set(vq_session* handle, uint32_t index,
                                              const char* name) {
  // The library is set before anything is done to the version, so a name that is refused, or
  // cannot be converted, leaves the version where it was.
  int rc = vqi_defn_postprocessing_regexlib_name_set(handle, VQ_DEFN_STANDARDIZATION, index,
                                                     name, PUBLIC_FLAGS);
  // Only a negative result stops the function. A positive one is a conversion warning: the library
  // has been set, so the version still has to follow. With rc 2 the function goes on, and 2 is
  // what the caller sees if the later steps succeed.
  if (rc < 0) return rc;
  // The set above worked from the type and index, but the version raise needs the definition
  // itself, which the modify request supplies through this pointer. It starts as NULL and is used
  // only after the request has returned 0.
  vq_defn* defn = NULL;
  // Request and release form a pair around the version change. The library has already been set by
  // this point, so a failure from here on reports an error although the new library name is in
  // place; nothing here puts the old name back.
  int raised = vqi_defn_request_modify(handle, VQ_DEFN_STANDARDIZATION, index, &defn);
  // Any nonzero result ends the function, not just a negative one, so the code below runs only
  // with a definition that was really handed over. There is no release on this path because the
  // request did not succeed.
  if (raised != 0) return raised;
  // The result is only stored at this point. Returning straight away on a failure would skip the
  // release that has to match the request above.
  raised = vqi_defn_version_raise(handle, defn, "9.6");
  // Runs whether or not the raise worked, so the modify access is given back on both paths. Its
  // own result goes into a separate variable, since the raise's result is still needed for the
  // decision below.
  int released = vqi_defn_release_modify(handle, defn);
  // The earliest failure wins. If the raise gives -5 and the release gives -7, the caller gets -5;
  // if only the release fails, it gets -7.
  if (raised < 0) return raised;
  // Positive results of the raise and the release are dropped, so a positive value from this
  // function stems from setting the name. With a raise of 0, a release of 0 and rc 2, the result
  // is 2.
  return released < 0 ? released : rc;
}

/* ======================================================================
** The tokenizing and parse definitions
*/

int vqx_match_defn_tokenize_defn_index_get(vq_session* handle, uint32_t index,
                                           uint32_t* is_extract, uint32_t* embed_index) {
  // The operation reports the tokenizing definition as a pair, a kind and an index, while the
  // public call offers only a yes-or-no flag for the kind. This local receives the kind so that it
  // can be reduced to that flag.
  uint32_t kind = 0;
  // The flag becomes 1 only when the call returns exactly 0 and the kind is extraction; the result
  // is tested first, so the kind counts for nothing after a failure. A flag of 0 can therefore
  // mean a parse definition or a call that did not succeed, and the caller has to look at the
  // result before reading it. The index goes straight into the caller's variable, without a
  // default being set here.
  int rc = vqi_defn_tokenize_defn_index_get(handle, VQ_DEFN_MATCH, index, &kind, embed_index);
  *is_extract = rc == 0 && kind == VQ_DEFN_EXTRACTION;
  return rc;
}

// The inverse of the getter above: a flag of 1 read there and written back here selects extraction
// again, and 0 selects parse. Any nonzero flag counts as extraction, so 2 acts like 1.
int vqx_match_defn_tokenize_defn_index_set(vq_session* handle, uint32_t index,
                                           uint32_t is_extract, uint32_t embed_index) {
  // The flag decides which kind embed_index refers to, so the two belong together: the same number
  // with the other flag names a different definition. The index is not checked here but left to
  // the operation, whose result is returned unchanged.
  return vqi_defn_tokenize_defn_index_set(handle, VQ_DEFN_MATCH, index,
                                          is_extract ? VQ_DEFN_EXTRACTION : VQ_DEFN_PARSE,
                                          embed_index);
}

/* The definition's parse definition and locale; -708 without one. */
static int parse_defn_of(vq_session* h, uint32_t type, uint32_t index, uint32_t* parse,
                         int32_t* code) {
  // Resolves a definition to the pair its callers need for token lookups: the index of the parse
  // definition, and the locale of the referring definition, not the session's current one. Both
  // outputs are written only when 0 is returned; on every other path they keep what the caller put
  // in them.
  vq_defn* defn = NULL;
  int rc = vqi_defn_get(h, type, index, &defn);
  // Every nonzero result is passed back, positive ones too, because the pointer is relied on only
  // after a clean 0. The callers test for nonzero in the same way.
  if (rc != 0) return rc;
  // The sentinel is caught before either output is written, so no caller can go on to use
  // VQ_DEFN_NONE as if it were a real index.
  if (defn->tokenize_defn_index == VQ_DEFN_NONE) return VQ_E_NOT_FOUND;
  *parse = defn->tokenize_defn_index;
  *code = (int32_t)defn->locale_code;
  return 0;
}

/* The name of a token of the definition's parse definition. */
static int parse_token_name(vq_session* h, uint32_t type, uint32_t index, uint32_t token_index,
                            char* name) {
  // The caller's text is cleared before any step that can fail, so an early return does not leave
  // the name of an earlier call in the buffer, where it could be taken for an answer.
  vqi_string_export_clear(h, name);
  uint32_t parse = VQ_DEFN_NONE;
  int32_t code = VQ_LOCALE_NONE;
  // Two indexes are in play. If the match definition with index 4 refers to parse definition 7,
  // index is 4, parse becomes 7, and token_index counts among the tokens of 7. Passing index on to
  // the token lookup would read from an unrelated definition.
  int rc = parse_defn_of(h, type, index, &parse, &code);
  if (rc != 0) return rc;
  // The lookup goes to VQ_DEFN_PARSE and not to type, since the tokens belong to the parse
  // definition. The locale passed is that of the referring definition, and as it is an argument,
  // the session's current locale need not be switched.
  rc = vqi_defn_parse_defn_token_name_get(h, VQ_DEFN_PARSE, parse, code, token_index,
                                          PUBLIC_FLAGS, name);
  // Positive results are turned into 0, so this getter reports no warnings: 2 becomes 0, while
  // -708 stays -708. Callers that test for nonzero as failure would be broken by letting the
  // warning through.
  return rc < 0 ? rc : 0;
}

// Three of the four functions forward directly; the token name getter goes through
// parse_token_name because it must first find the parse definition and its locale. The index
// setter is not wrapped in parse_cleared: that helper acts only on the parse and extraction kinds,
// and neither is in the list below, so it would change nothing. That has to be thought through
// again if one of those kinds is ever added.
#define PARSE_DEFN_BACKENDS(kind, type)                                                        \
  int vqx_##kind##_defn_parse_defn_index_get(vq_session* handle, uint32_t index,               \
                                             uint32_t* prthm_index) {                          \
    return vqi_defn_parse_defn_index_get(handle, type, index, prthm_index);                    \
  }                                                                                            \
  int vqx_##kind##_defn_parse_defn_index_set(vq_session* handle, uint32_t index,               \
                                             uint32_t prthm_index) {                           \
    return vqi_defn_parse_defn_index_set(handle, type, index, prthm_index);                    \
  }                                                                                            \
  int vqx_##kind##_defn_parse_defn_name_get(vq_session* handle, uint32_t index, char* name) {  \
    return vqi_defn_parse_defn_name_get(handle, type, index, PUBLIC_FLAGS, name);              \
  }                                                                                            \
  int vqx_##kind##_defn_parse_defn_token_name_get(vq_session* handle, uint32_t index,          \
                                                  uint32_t token_index, char* name) {          \
    return parse_token_name(handle, type, index, token_index, name);                           \
  }
// The kinds listed here are the ones that refer to a parse definition, and the same three have the
// parse remapping functions further down. This line yields, among others,
// vqx_gender_defn_parse_defn_index_get.
PARSE_DEFN_BACKENDS(gender, VQ_DEFN_GENDER)
PARSE_DEFN_BACKENDS(match, VQ_DEFN_MATCH)
PARSE_DEFN_BACKENDS(stdzn, VQ_DEFN_STANDARDIZATION)
#undef PARSE_DEFN_BACKENDS

/* Whether the match definition's parse definition is surfaced in the
** match definition's locale, made current for the check; -301 without a
** parse definition. The current locale is restored on every path. */
int vqx_match_defn_parse_defn_surfaced_get(vq_session* handle, uint32_t index,
                                           uint32_t* surfaced) {
  *surfaced = 0;
  // The output has just been set to 0, so a caller that ignores a failure sees the parse
  // definition as not surfaced.
  vq_defn* defn = NULL;
  int rc = vqi_defn_get(handle, VQ_DEFN_MATCH, index, &defn);
  if (rc != 0) return rc;
  // The parse index and the locale are copied out before the session's locale changes, so nothing
  // after the switch has to read through defn again.
  uint32_t parse = defn->tokenize_defn_index;
  int32_t code = (int32_t)defn->locale_code;
  // The previous locale must be read before the switch on the next line; taken afterwards it would
  // be the match definition's locale, and the session would be left in it.
  int32_t saved = handle->current_locale;
  // The surfaced check takes no locale argument and works from the session's current one, which is
  // why the switch is needed at all. A positive result is not let through but becomes VQ_E_ARG,
  // since callers read a positive value as success with a warning and would trust an output that
  // was never filled in: a result of 1 here turns into an error, and -5 stays -5.
  if ((rc = vqi_locale_current_set(handle, code)) != 0) return rc < 0 ? rc : VQ_E_ARG;
  // The missing parse definition is put into rc instead of being returned at once, so that control
  // still reaches the line that restores the locale. Because the test comes after the switch, a
  // locale that cannot be set is reported in preference to a missing parse definition.
  if (parse == VQ_DEFN_NONE) rc = VQ_E_DEFN_INCOMPLETE;
  else rc = vqi_defn_surfaced_check(handle, VQ_DEFN_PARSE, parse, surfaced);
  // The field is written directly and the setter is not called again, so this step has no result
  // of its own and rc still holds the outcome of the check. Any new exit added between the switch
  // and this line must restore the locale as well.
  handle->current_locale = saved;
  return rc;
}

// Counts the tokens of the parse definition that the match definition refers to, not the match
// definition's own tokens, which vqx_match_defn_token_count_get counts. The count is set to 0
// first, so it is defined on each failing path.
int vqx_match_defn_parse_defn_token_count_get(vq_session* handle, uint32_t index,
                                              uint32_t* count) {
  *count = 0;
  // Both locals start as sentinels because parse_defn_of writes them only on success. They are
  // passed on only after the result test below, so a sentinel never reaches the count.
  uint32_t parse = VQ_DEFN_NONE;
  int32_t code = VQ_LOCALE_NONE;
  int rc = parse_defn_of(handle, VQ_DEFN_MATCH, index, &parse, &code);
  if (rc != 0) return rc;
  // The match definition's locale is passed explicitly, so the count may differ from what the same
  // parse definition gives in the session's current locale. Unlike the surfaced check above, this
  // needs no switch and no restore.
  return vqi_defn_token_count_get_by_locale(handle, VQ_DEFN_PARSE, parse, code, count);
}

// Finds the key of a token by name in the parse definition behind a match definition. The key
// starts as VQ_DEFN_NONE and not 0, so that a failed lookup cannot be mistaken for a token whose
// key is 0.
int vqx_match_defn_parse_defn_token_key_get_by_name(vq_session* handle, uint32_t index,
                                                    const char* name, uint32_t* key) {
  *key = VQ_DEFN_NONE;
  uint32_t parse = VQ_DEFN_NONE;
  int32_t code = VQ_LOCALE_NONE;
  // Returns VQ_E_NOT_FOUND when the match definition refers to no parse definition. A caller that
  // needs to tell this apart from an unknown token name should ask for the parse definition first.
  int rc = parse_defn_of(handle, VQ_DEFN_MATCH, index, &parse, &code);
  if (rc != 0) return rc;
  // The name is passed on in the caller's encoding; PUBLIC_FLAGS tells the operation to convert
  // it, so it must not be converted here as well. The search uses the match definition's locale,
  // as the count above does, which keeps the two calls talking about the same set of tokens.
  return vqi_defn_token_key_get_by_name_and_locale(handle, VQ_DEFN_PARSE, parse, code, name,
                                                   PUBLIC_FLAGS, key);
}

/* ======================================================================
** Parse remapping: texts through 1024-byte buffers in the session
** encoding; a conversion warning is the result when the operation
** succeeds.
*/

/* Keeps the first positive warning; a failure replaces it. */
static int merge(int rc, int warning) { return rc < 0 ? rc : (rc > 0 ? rc : warning); }

/* The format level the vocabulary setters of identification and
** locale-guess definitions raise the definition to: the level of their
** newest element form, which carries the vocabulary list. */
#define VOCAB_FORMAT_LEVEL 8

/* After a successful vocabulary change of an identification or
** locale-guess definition, its format level is raised (an identification
** definition is also marked for configuring again); the change's result
** unless the raise fails. */
static int level_raised(vq_session* h, uint32_t type, uint32_t index, int rc) {
  // The test on rc keeps a failed change from raising anything. With rc -708 for an identification
  // definition this line is skipped and the next one returns -708. After a success or a warning,
  // rc is handed over so that the warning can survive the raise.
  if (rc >= 0 && type == VQ_DEFN_IDENTIFICATION) return vqi_identification_defn_raised(h, index, rc);
  // Parse and extraction definitions also come through here, because the vocabulary and fuzzy
  // lookup macros wrap every kind's edits in the same way. They leave at this line with rc
  // untouched, and their own follow-up happens in parse_cleared.
  if (rc < 0 || type != VQ_DEFN_LOCALE_GUESS) return rc;
  // Reached only for a locale-guess definition whose change succeeded, possibly with a warning.
  // The raise must follow the change: done first, a refused vocabulary would still have altered
  // the definition's level.
  int raised = vqi_defn_version_level_raise(h, type, index, VOCAB_FORMAT_LEVEL);
  // A raise of 0 or more gives back the change's own result, so rc 2 stays 2. A raise of -5 gives
  // -5 although the vocabulary has already been changed; the change is not taken back here.
  return raised < 0 ? raised : rc;
}

// The adds convert both caller texts into local buffers before they call the operation, so a text
// that fails to convert leaves the definition untouched. The result is then chosen in order: the
// operation's failure, its warning, the first text's warning, the second's. With the operation at
// 0, the first text at 0 and the second at 3, merge returns 3; with the operation at -5 it returns
// -5 whatever the texts gave. Merging in the warnings must come last, since w and w2 say nothing
// about whether the edit worked.
#define REMAP_BACKENDS(kind, type)                                                             \
  int vqx_##kind##_defn_parse_remapping_item_add(vq_session* handle, uint32_t index,           \
                                                 uint32_t action, const char* token,           \
                                                 const char* subsidiary) {                     \
    char t[VQ_IMPORT_SHORT_BUFFER], s[VQ_IMPORT_SHORT_BUFFER];                                 \
    int w = vqi_string_import_short(handle, token, t, PUBLIC_FLAGS);                           \
    if (w < 0) return w;                                                                       \
    int w2 = vqi_string_import_short(handle, subsidiary, s, PUBLIC_FLAGS);                     \
    if (w2 < 0) return w2;                                                                     \
    return merge(vqi_defn_parse_remapping_item_add(handle, type, index, action, t, s),         \
                 w ? w : w2);                                                                  \
  }                                                                                            \
  int vqx_##kind##_defn_parse_remapping_item_assignment_add(                                   \
      vq_session* handle, uint32_t index, uint32_t item, const char* first,                    \
      const char* second) {                                                                    \
    char a[VQ_IMPORT_SHORT_BUFFER], b[VQ_IMPORT_SHORT_BUFFER];                                 \
    int w = vqi_string_import_short(handle, first, a, PUBLIC_FLAGS);                           \
    if (w < 0) return w;                                                                       \
    int w2 = vqi_string_import_short(handle, second, b, PUBLIC_FLAGS);                         \
    if (w2 < 0) return w2;                                                                     \
    return merge(vqi_defn_parse_remapping_item_assignment_add(handle, type, index, item, a,    \
                                                              b),                              \
                 w ? w : w2);                                                                  \
  }                                                                                            \
  int vqx_##kind##_defn_parse_remapping_item_assignment_count_get(                             \
      vq_session* handle, uint32_t index, uint32_t item, uint32_t* count) {                    \
    return vqi_defn_parse_remapping_item_assignment_count_get(handle, type, index, item,       \
                                                              count);                          \
  }                                                                                            \
  int vqx_##kind##_defn_parse_remapping_item_assignment_delete_all(                            \
      vq_session* handle, uint32_t index, uint32_t item) {                                     \
    return vqi_defn_parse_remapping_item_assignment_delete_all(handle, type, index, item);     \
  }                                                                                            \
  int vqx_##kind##_defn_parse_remapping_item_assignment_get(                                   \
      vq_session* handle, uint32_t index, uint32_t item, uint32_t assignment, char* first,     \
      char* second) {                                                                          \
    char a[VQ_DEFN_NAME_BUFFER], b[VQ_DEFN_NAME_BUFFER];                                       \
    vqi_string_export_clear(handle, first); vqi_string_export_clear(handle, second);           \
    int rc = vqi_defn_parse_remapping_item_assignment_get(handle, type, index, item,           \
                                                          assignment, a, b);                   \
    if (rc < 0) return rc;                                                                     \
    int w = vqi_string_export_short(handle, a, first, PUBLIC_FLAGS);                           \
    if (w < 0) return w;                                                                       \
    int w2 = vqi_string_export_short(handle, b, second, PUBLIC_FLAGS);                         \
    return merge(w2, w);                                                                       \
  }                                                                                            \
  int vqx_##kind##_defn_parse_remapping_item_count_get(vq_session* handle, uint32_t index,     \
                                                       uint32_t* count) {                      \
    return vqi_defn_parse_remapping_item_count_get(handle, type, index, count);                \
  }                                                                                            \
  int vqx_##kind##_defn_parse_remapping_item_delete_all(vq_session* handle, uint32_t index) {  \
    return vqi_defn_parse_remapping_item_delete_all(handle, type, index);                      \
  }                                                                                            \
  int vqx_##kind##_defn_parse_remapping_item_get(vq_session* handle, uint32_t index,           \
                                                 uint32_t item, uint32_t* action_type,         \
                                                 char* token, char* subsidiary,                \
                                                 uint32_t* num_assignments) {                  \
    char t[VQ_DEFN_NAME_BUFFER], s[VQ_DEFN_NAME_BUFFER];                                       \
    vqi_string_export_clear(handle, token); vqi_string_export_clear(handle, subsidiary);       \
    int rc = vqi_defn_parse_remapping_item_get(handle, type, index, item, action_type, t, s,   \
                                               num_assignments);                               \
    if (rc < 0) return rc;                                                                     \
    int w = vqi_string_export_short(handle, t, token, PUBLIC_FLAGS);                           \
    if (w < 0) return w;                                                                       \
    int w2 = vqi_string_export_short(handle, s, subsidiary, PUBLIC_FLAGS);                     \
    return merge(w2, w);                                                                       \
  }                                                                                            \
  int vqx_##kind##_defn_parse_remapping_src_defn_get(vq_session* handle, uint32_t index,       \
                                                     char* name) {                             \
    char n[VQ_DEFN_NAME_BUFFER];                                                               \
    vqi_string_export_clear(handle, name);                                                     \
    int rc = vqi_defn_parse_remapping_src_defn_get(handle, type, index, n);                    \
    if (rc < 0) return rc;                                                                     \
    return vqi_string_export_short(handle, n, name, PUBLIC_FLAGS);                             \
  }                                                                                            \
  int vqx_##kind##_defn_parse_remapping_src_defn_set(vq_session* handle, uint32_t index,       \
                                                     const char* name) {                       \
    char n[VQ_IMPORT_SHORT_BUFFER];                                                            \
    int w = vqi_string_import_short(handle, name, n, PUBLIC_FLAGS);                            \
    if (w < 0) return w;                                                                       \
    return merge(vqi_defn_parse_remapping_src_defn_set(handle, type, index, n), w);            \
  }                                                                                            \
  int vqx_##kind##_defn_parse_remapping_used_get(vq_session* handle, uint32_t index,           \
                                                 uint32_t* used) {                             \
    return vqi_defn_parse_remapping_used_get(handle, type, index, used);                       \
  }
// In the expanded getters, the caller's texts are cleared first, the operation fills local
// buffers, and these are then exported one after the other. There merge gets the second export
// first, so that a failure of it is not hidden: 2 then 0 gives 2, 2 then 4 gives 4, and 2 then -5
// gives -5. In that last case the first text has already been written, so the caller must not use
// either text after a negative result. A positive result of the read operation itself is not
// passed on.
REMAP_BACKENDS(gender, VQ_DEFN_GENDER)
REMAP_BACKENDS(match, VQ_DEFN_MATCH)
REMAP_BACKENDS(stdzn, VQ_DEFN_STANDARDIZATION)
#undef REMAP_BACKENDS

/* ======================================================================
** Tokens
*/

#define TOKEN_BACKENDS(kind, type)                                                             \
  int vqx_##kind##_defn_token_count_get(vq_session* handle, uint32_t index, uint32_t* count) { \
    return vqi_defn_token_count_get(handle, type, index, count);                               \
  }                                                                                            \
  int vqx_##kind##_defn_token_name_get(vq_session* handle, uint32_t index,                     \
                                       uint32_t token_index, char* name) {                     \
    return vqi_defn_token_name_get(handle, type, index, token_index, PUBLIC_FLAGS, name);      \
  }                                                                                            \
  int vqx_##kind##_defn_token_name_set(vq_session* handle, uint32_t index,                     \
                                       uint32_t token_index, const char* name) {               \
    return vqi_defn_token_name_set(handle, type, index, token_index, name, PUBLIC_FLAGS);      \
  }                                                                                            \
  int vqx_##kind##_defn_token_key_get_by_name(vq_session* handle, uint32_t index,              \
                                              const char* name, uint32_t* key) {               \
    return vqi_defn_token_key_get_by_name(handle, type, index, name, PUBLIC_FLAGS, key);       \
  }
/* Parse and standardization tokens are added by their own modules. */
#define TOKEN_ADD_BACKEND(kind, type)                                                          \
  int vqx_##kind##_defn_token_add(vq_session* handle, uint32_t index, const char* name,        \
                                  uint32_t* token_index) {                                     \
    return vqi_defn_token_add(handle, type, index, name, token_index);                         \
  }
#define TOKEN_NAMES_BACKENDS(kind, type)                                                       \
  int vqx_##kind##_defn_token_names_get(vq_session* handle, const char* defn_name,             \
                                        char** names, uint32_t* count) {                       \
    return vqi_defn_token_names_get(handle, type, defn_name, ANY_FLAGS, names, count);         \
  }                                                                                            \
  int vqx_##kind##_defn_token_name_get_by_key(vq_session* handle, uint32_t index,              \
                                              uint32_t key, char* name) {                      \
    return vqi_defn_token_name_get(handle, type, index, key, PUBLIC_FLAGS, name);              \
  }
#define TOKEN_SHELF_BACKENDS(kind, type)                                                       \
  int vqx_##kind##_defn_token_delete(vq_session* handle, uint32_t index, uint32_t token_index, \
                                     uint32_t permanent, uint32_t* shelved_index) {            \
    return vqi_defn_token_delete(handle, type, index, token_index, permanent, shelved_index);  \
  }                                                                                            \
  int vqx_##kind##_defn_shelved_token_index_get(vq_session* handle, uint32_t index,            \
                                                const char* name, uint32_t* token_index) {     \
    return vqi_defn_shelved_token_index_get(handle, type, index, name, token_index);           \
  }
TOKEN_BACKENDS(extraction, VQ_DEFN_EXTRACTION)
TOKEN_BACKENDS(gender, VQ_DEFN_GENDER)
/* Match tokens are added, renamed and shelved by their own module, which
** keeps the combination rules in step (tmmatedit.cc). */
int vqx_match_defn_token_count_get(vq_session* handle, uint32_t index, uint32_t* count) {
  // The match functions are written out because TOKEN_BACKENDS would also define
  // vqx_match_defn_token_name_set, which belongs to the module that keeps the combination rules in
  // step. Using the macro here would define that function a second time; only the reading calls
  // can be shared.
  return vqi_defn_token_count_get(handle, VQ_DEFN_MATCH, index, count);
}
// Reads by token index. The getter by key that TOKEN_NAMES_BACKENDS defines for match makes the
// very same call with the key in the token index position, so a change to how this operation
// treats that argument affects both functions.
int vqx_match_defn_token_name_get(vq_session* handle, uint32_t index, uint32_t token_index,
                                  char* name) {
  return vqi_defn_token_name_get(handle, VQ_DEFN_MATCH, index, token_index, PUBLIC_FLAGS, name);
}
// Turns a token name into its key, with the name taken in the session encoding. Nothing is stored
// in key before the call, unlike in the lookup through the parse definition above, so what it
// holds after a failure is up to the operation.
int vqx_match_defn_token_key_get_by_name(vq_session* handle, uint32_t index, const char* name,
                                         uint32_t* key) {
  return vqi_defn_token_key_get_by_name(handle, VQ_DEFN_MATCH, index, name, PUBLIC_FLAGS, key);
}
// The token macros are split into groups because the kinds do not share one set of functions: the
// plain add is generated for extraction alone, the name lists for extraction, gender, match and
// parse, and the shelf calls for gender and standardization. Before adding a row, check that no
// module already defines one of the functions it produces. The name lists start from a
// definition's name, not its index, and pass ANY_FLAGS where the other token calls pass
// PUBLIC_FLAGS.
TOKEN_BACKENDS(parse, VQ_DEFN_PARSE)
TOKEN_BACKENDS(stdzn, VQ_DEFN_STANDARDIZATION)
TOKEN_ADD_BACKEND(extraction, VQ_DEFN_EXTRACTION)
TOKEN_NAMES_BACKENDS(extraction, VQ_DEFN_EXTRACTION)
TOKEN_NAMES_BACKENDS(gender, VQ_DEFN_GENDER)
TOKEN_NAMES_BACKENDS(match, VQ_DEFN_MATCH)
TOKEN_NAMES_BACKENDS(parse, VQ_DEFN_PARSE)
TOKEN_SHELF_BACKENDS(gender, VQ_DEFN_GENDER)
int vqx_match_defn_shelved_token_index_get(vq_session* handle, uint32_t index,
                                           const char* name, uint32_t* token_index) {
  // Only the lookup is offered for match at this point. The shelf macro would bring a token delete
  // along with it, and for match tokens that has to go through the module that also updates the
  // combination rules.
  return vqi_defn_shelved_token_index_get(handle, VQ_DEFN_MATCH, index, name, token_index);
}
// The delete passes both the permanent flag and the shelved_index output on untouched, so the
// operation alone decides between shelving a token and removing it. Token indexes a caller has
// kept should be read again after a delete, as the lookup by name exists for finding a shelved
// token's index.
TOKEN_SHELF_BACKENDS(stdzn, VQ_DEFN_STANDARDIZATION)
#undef TOKEN_BACKENDS
#undef TOKEN_ADD_BACKEND
#undef TOKEN_NAMES_BACKENDS
#undef TOKEN_SHELF_BACKENDS

int vqx_gender_defn_token_rearrange(vq_session* handle, uint32_t index, const uint32_t* order) {
  // No length goes with order, so the operation has no means of checking the array's size. The
  // caller must size it to the definition's tokens, asking vqx_gender_defn_token_count_get for
  // their number and making no token edits between the two calls.
  return vqi_defn_token_rearrange(handle, VQ_DEFN_GENDER, index, order);
}

// The same contract as for gender: the array has to match the token count of this very definition,
// and it is const, so the caller's array is read and not rewritten.
int vqx_stdzn_defn_token_rearrange(vq_session* handle, uint32_t index, const uint32_t* order) {
  return vqi_defn_token_rearrange(handle, VQ_DEFN_STANDARDIZATION, index, order);
}

// The middle part of the name is a parameter because the exported spellings differ: match and
// standardization use automatic_uppercasing, while gender has token_ in front of it. The first row
// gives vqx_match_defn_automatic_uppercasing_get and the last gives
// vqx_gender_defn_token_automatic_uppercasing_get. All of them act on a single token, chosen by
// token_index, whatever the name suggests.
#define TOKEN_UPPER_BACKENDS(kind, word, type)                                                 \
  int vqx_##kind##_defn_##word##_get(vq_session* handle, uint32_t index, uint32_t token_index, \
                                     uint32_t* flag) {                                         \
    return vqi_defn_token_automatic_uppercasing_get(handle, type, index, token_index, flag);   \
  }                                                                                            \
  int vqx_##kind##_defn_##word##_set(vq_session* handle, uint32_t index, uint32_t token_index, \
                                     uint32_t flag) {                                          \
    return vqi_defn_token_automatic_uppercasing_set(handle, type, index, token_index, flag);   \
  }
TOKEN_UPPER_BACKENDS(match, automatic_uppercasing, VQ_DEFN_MATCH)
TOKEN_UPPER_BACKENDS(stdzn, automatic_uppercasing, VQ_DEFN_STANDARDIZATION)
TOKEN_UPPER_BACKENDS(gender, token_automatic_uppercasing, VQ_DEFN_GENDER)
#undef TOKEN_UPPER_BACKENDS

#define TOKEN_RGX_BACKENDS(kind, add, count, del, type)                                        \
  int vqx_##kind##_defn_##add(vq_session* handle, uint32_t index, uint32_t token_index,        \
                              const char* name, uint32_t high, uint32_t low) {                 \
    return vqi_defn_token_regexlib_add(handle, type, index, token_index, name, PUBLIC_FLAGS,   \
                                       high, low);                                             \
  }                                                                                            \
  int vqx_##kind##_defn_##count(vq_session* handle, uint32_t index, uint32_t token_index,      \
                                uint32_t* count) {                                             \
    return vqi_defn_token_regexlib_count_get(handle, type, index, token_index, count);         \
  }                                                                                            \
  int vqx_##kind##_defn_##del(vq_session* handle, uint32_t index, uint32_t token_index) {      \
    return vqi_defn_token_regexlibs_delete_all(handle, type, index, token_index);              \
  }
TOKEN_RGX_BACKENDS(match, token_regexlib_add, token_regexlib_count_get,
                   token_regexlibs_delete_all, VQ_DEFN_MATCH)
#undef TOKEN_RGX_BACKENDS

/* A standardization token's library is added with the sensitivity range
** 0, 0. */
int vqx_stdzn_defn_token_regexlib_add(vq_session* handle, uint32_t index, uint32_t token_index,
                                      const char* name) {
  // The two zeros fill the high and low parameters, in that order, which the match version takes
  // from its caller. This function's signature has no place for them, so offering a choice for
  // standardization would mean changing the public call.
  return vqi_defn_token_regexlib_add(handle, VQ_DEFN_STANDARDIZATION, index, token_index, name,
                                     PUBLIC_FLAGS, 0, 0);
}

// Written out and not generated: TOKEN_RGX_BACKENDS produces add, count and delete together, and
// its add has high and low parameters, which would clash with the shorter add above. The count is
// per token, so a total for the definition has to be summed over its tokens.
int vqx_stdzn_defn_token_regexlib_count_get(vq_session* handle, uint32_t index,
                                            uint32_t token_index, uint32_t* count) {
  return vqi_defn_token_regexlib_count_get(handle, VQ_DEFN_STANDARDIZATION, index, token_index,
                                           count);
}

// Empties the library list of one token. No call here removes a single library; to replace one,
// set the name at its position, and to drop one, delete them all and add the others again in the
// wanted order.
int vqx_stdzn_defn_token_regexlibs_delete_all(vq_session* handle, uint32_t index,
                                              uint32_t token_index) {
  return vqi_defn_token_regexlibs_delete_all(handle, VQ_DEFN_STANDARDIZATION, index,
                                             token_index);
}

/* The gender token calls that convert the layout are engine/ident's
** (tmgdrdefapi.cc). */

int vqx_stdzn_defn_token_regexlib_name_get(vq_session* handle, uint32_t index,
                                           uint32_t token_index, uint32_t position, char* name) {
  // Three numbers lead to a name: the definition, the token within it and the position in that
  // token's library list. With index 4, token_index 2 and position 0 the call reads the library at
  // position 0 of token 2 in definition 4. All three are plain unsigned integers, so the compiler
  // does not notice when two of them are swapped.
  return vqi_defn_token_regexlib_name_get(handle, VQ_DEFN_STANDARDIZATION, index, token_index,
                                          position, PUBLIC_FLAGS, name);
}

// The long exported name hides that this is the same operation the standardization getter above
// uses, with only the type changed. A change to how that operation handles positions or failures
// shows up in both.
int vqx_gender_defn_token_normalization_regexlib_name_get_by_index(vq_session* handle,
                                                                   uint32_t index,
                                                                   uint32_t token_index,
                                                                   uint32_t position,
                                                                   char* name) {
  return vqi_defn_token_regexlib_name_get(handle, VQ_DEFN_GENDER, index, token_index, position,
                                          PUBLIC_FLAGS, name);
}

// Changes the name held at an existing position, where the add above supplies a new library with
// its sensitivity range. This call carries no range, so it offers no way to state one.
int vqx_stdzn_defn_token_regexlib_name_set(vq_session* handle, uint32_t index,
                                           uint32_t token_index, uint32_t position,
                                           const char* name) {
  // The flags stand before the name here, the reverse of the add for the same list.
  return vqi_defn_token_regexlib_name_set(handle, VQ_DEFN_STANDARDIZATION, index, token_index,
                                          position, PUBLIC_FLAGS, name);
}

// Two spellings are passed in because the functions for one scheme use the singular and the delete
// uses the plural. Setting and reading are not symmetrical: info_set takes the name, options,
// disable_phonetics, high and low, while info_get returns only the name and options. A caller that
// wants to change one of these values must therefore supply the others from its own knowledge, as
// reading first does not yield them all. The numeric arguments share one type, so a swap of high
// and low compiles without complaint.
#define TOKEN_SCHEME_BACKENDS(kind, word, words, type)                                         \
  int vqx_##kind##_defn_token_##word##_add(vq_session* handle, uint32_t index,                 \
                                           uint32_t token_index, const char* name,             \
                                           uint32_t options, uint32_t disable_phonetics,       \
                                           uint32_t high, uint32_t low) {                      \
    return vqi_defn_token_scheme_add(handle, type, index, token_index, name, options,          \
                                     disable_phonetics, high, low, PUBLIC_FLAGS);              \
  }                                                                                            \
  int vqx_##kind##_defn_token_##word##_count_get(vq_session* handle, uint32_t index,           \
                                                 uint32_t token_index, uint32_t* count) {      \
    return vqi_defn_token_scheme_count_get(handle, type, index, token_index, count);           \
  }                                                                                            \
  int vqx_##kind##_defn_token_##word##_info_get(vq_session* handle, uint32_t index,            \
                                                uint32_t token_index, uint32_t position,       \
                                                char* name, uint32_t* options) {               \
    return vqi_defn_token_scheme_info_get(handle, type, index, token_index, position,          \
                                          PUBLIC_FLAGS, name, options);                        \
  }                                                                                            \
  int vqx_##kind##_defn_token_##word##_info_set(                                               \
      vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position,             \
      const char* name, uint32_t options, uint32_t disable_phonetics, uint32_t high,           \
      uint32_t low) {                                                                          \
    return vqi_defn_token_scheme_info_set(handle, type, index, token_index, position, name,    \
                                          options, disable_phonetics, high, low, PUBLIC_FLAGS); \
  }                                                                                            \
  int vqx_##kind##_defn_token_##words##_delete_all(vq_session* handle, uint32_t index,         \
                                                   uint32_t token_index) {                     \
    return vqi_defn_token_schemes_delete_all(handle, type, index, token_index);                \
  }
// This row gives names such as vqx_stdzn_defn_token_scheme_add and
// vqx_stdzn_defn_token_schemes_delete_all. The scheme edits are not wrapped in parse_cleared,
// which returns the result unchanged for a standardization definition in any case.
TOKEN_SCHEME_BACKENDS(stdzn, scheme, schemes, VQ_DEFN_STANDARDIZATION)
#undef TOKEN_SCHEME_BACKENDS

/* ======================================================================
** Vocabularies
*/

#define VOCAB_BACKENDS(kind, add, del, get, set, type)                                         \
  int vqx_##kind##_defn_##add(vq_session* handle, uint32_t index, const char* name,            \
                              uint32_t stop) {                                                 \
    return parse_cleared(handle, type, index,                                                  \
                         level_raised(handle, type, index,                                     \
                                      vqi_defn_vocabulary_add(handle, type, index, name, stop, \
                                                              PUBLIC_FLAGS)));                 \
  }                                                                                            \
  int vqx_##kind##_defn_##del(vq_session* handle, uint32_t index) {                            \
    return parse_cleared(handle, type, index,                                                  \
                         level_raised(handle, type, index,                                     \
                                      vqi_defn_vocabulary_delete_all(handle, type, index)));   \
  }                                                                                            \
  int vqx_##kind##_defn_##get(vq_session* handle, uint32_t index, uint32_t position,           \
                              char* name, uint32_t* stop) {                                    \
    return vqi_defn_vocabulary_info_get_by_index(handle, type, index, position, PUBLIC_FLAGS,  \
                                                 name, stop);                                  \
  }                                                                                            \
  int vqx_##kind##_defn_##set(vq_session* handle, uint32_t index, uint32_t position,           \
                              const char* name, uint32_t stop) {                               \
    return parse_cleared(handle, type, index,                                                  \
                         level_raised(handle, type, index,                                     \
                                      vqi_defn_vocabulary_info_set_by_index(                   \
                                          handle, type, index, position, PUBLIC_FLAGS, name,   \
                                          stop)));                                             \
  }
VOCAB_BACKENDS(extraction, vocabulary_add, vocabulary_delete_all, vocabulary_info_get_by_index,
               vocabulary_info_set_by_index, VQ_DEFN_EXTRACTION)
VOCAB_BACKENDS(identification, vocabulary_add, vocabulary_delete_all,
               vocabulary_info_get_by_index, vocabulary_info_set_by_index,
               VQ_DEFN_IDENTIFICATION)
VOCAB_BACKENDS(parse, vocabulary_add, vocabulary_delete_all, vocabulary_info_get_by_index,
               vocabulary_info_set_by_index, VQ_DEFN_PARSE)
#undef VOCAB_BACKENDS

int vqx_extraction_defn_vocabulary_count_get(vq_session* handle, uint32_t index,
                                             uint32_t* count) {
  // Reading calls are not wrapped in level_raised or parse_cleared: counting vocabularies must
  // neither raise a definition's format level nor force it to be configured again. The wrappers
  // belong to the edits alone.
  return vqi_defn_vocabulary_count_get(handle, VQ_DEFN_EXTRACTION, index, count);
}

int vqx_identification_defn_vocabulary_count_get(vq_session* handle, uint32_t index,
                                                 uint32_t* count) {
  // Asking for the count leaves the format level alone, so a program can look through
  // identification definitions without altering them; the level goes up only with a successful
  // change.
  return vqi_defn_vocabulary_count_get(handle, VQ_DEFN_IDENTIFICATION, index, count);
}

int vqx_parse_defn_vocabulary_count_get(vq_session* handle, uint32_t index, uint32_t* count) {
  // The configured state of a parse definition survives this call, so counting between two runs
  // does not cost another configuring step.
  return vqi_defn_vocabulary_count_get(handle, VQ_DEFN_PARSE, index, count);
}

// Takes no position and returns no stop value, unlike
// vqx_identification_defn_vocabulary_info_get_by_index. A caller that has to deal with several
// vocabularies should use the count and the getter by position.
int vqx_identification_defn_vocabulary_name_get(vq_session* handle, uint32_t index,
                                                char* name) {
  return vqi_defn_vocabulary_name_get(handle, VQ_DEFN_IDENTIFICATION, index, PUBLIC_FLAGS, name);
}

// Only level_raised is applied here, while the generated vocabulary edits use parse_cleared as
// well. The outcome is the same, because parse_cleared returns the result unchanged for an
// identification definition.
int vqx_identification_defn_vocabulary_name_set(vq_session* handle, uint32_t index,
                                                const char* name) {
  // The edit is an argument of level_raised, so it has finished before the level is considered. A
  // failed edit comes back as it is with the level untouched, and a warning is carried through a
  // successful raise.
  return level_raised(handle, VQ_DEFN_IDENTIFICATION, index,
                      vqi_defn_vocabulary_name_set(handle, VQ_DEFN_IDENTIFICATION, index, name,
                                                   PUBLIC_FLAGS));
}

// The single-name getter for parse, with no position and no stop value, like the identification
// one above. Reading does not disturb the definition's configured state.
int vqx_parse_defn_vocabulary_name_get(vq_session* handle, uint32_t index, char* name) {
  return vqi_defn_vocabulary_name_get(handle, VQ_DEFN_PARSE, index, PUBLIC_FLAGS, name);
}

// The mirror image of the identification setter: parse_cleared is needed because a configured
// parse definition may still reflect the old vocabulary, whereas level_raised would simply return
// the result for this kind and is left out.
int vqx_parse_defn_vocabulary_name_set(vq_session* handle, uint32_t index, const char* name) {
  return parse_cleared(handle, VQ_DEFN_PARSE, index,
                       vqi_defn_vocabulary_name_set(handle, VQ_DEFN_PARSE, index, name,
                                                    PUBLIC_FLAGS));
}

// The edits nest from the inside out: the change runs, level_raised takes its result, and
// parse_cleared takes what that returns. For parse, level_raised passes the result on and the
// configured state is cleared; for identification, the level is raised and parse_cleared does
// nothing. Adding a category converts the text first and returns before any change if that fails.
// Its warning is merged before the follow-ups, so a change of 0 with a conversion warning of 2
// enters them as 2, which still counts as success.
#define FUZZY_BACKENDS(kind, type)                                                             \
  int vqx_##kind##_defn_fuzzy_vocab_lookup_params_get_by_index(                                \
      vq_session* handle, uint32_t index, uint32_t position, uint32_t* enabled,                \
      uint32_t* threshold) {                                                                   \
    return vqi_defn_fuzzy_vocab_lookup_params_get_by_index(handle, type, index, position,      \
                                                           enabled, threshold);                \
  }                                                                                            \
  int vqx_##kind##_defn_fuzzy_vocab_lookup_params_set_by_index(                                \
      vq_session* handle, uint32_t index, uint32_t position, uint32_t enabled,                 \
      uint32_t threshold) {                                                                    \
    return parse_cleared(handle, type, index,                                                  \
                         level_raised(handle, type, index,                                     \
                                      vqi_defn_fuzzy_vocab_lookup_params_set_by_index(         \
                                          handle, type, index, position, enabled, threshold))); \
  }                                                                                            \
  int vqx_##kind##_defn_fuzzy_vocab_lookup_params_cat_add(vq_session* handle, uint32_t index,  \
                                                          uint32_t position,                   \
                                                          const char* category) {              \
    char text[VQ_IMPORT_SHORT_BUFFER];                                                         \
    int w = vqi_string_import_short(handle, category, text, PUBLIC_FLAGS);                     \
    if (w < 0) return w;                                                                       \
    int rc = vqi_defn_fuzzy_vocab_lookup_params_cat_add(handle, type, index, position, text);  \
    return parse_cleared(handle, type, index, level_raised(handle, type, index, merge(rc, w))); \
  }                                                                                            \
  int vqx_##kind##_defn_fuzzy_vocab_lookup_params_cat_count_get(                               \
      vq_session* handle, uint32_t index, uint32_t position, uint32_t* count) {                \
    return vqi_defn_fuzzy_vocab_lookup_params_cat_count_get(handle, type, index, position,     \
                                                            count);                            \
  }                                                                                            \
  int vqx_##kind##_defn_fuzzy_vocab_lookup_params_cat_get(vq_session* handle, uint32_t index,  \
                                                          uint32_t position,                   \
                                                          uint32_t category_position,          \
                                                          char* category) {                    \
    return vqi_defn_fuzzy_vocab_lookup_params_cat_get(handle, type, index, position,           \
                                                      category_position, category);            \
  }                                                                                            \
  int vqx_##kind##_defn_fuzzy_vocab_lookup_params_cats_delete_all(                             \
      vq_session* handle, uint32_t index, uint32_t position) {                                 \
    return parse_cleared(handle, type, index,                                                  \
                         level_raised(handle, type, index,                                     \
                                      vqi_defn_fuzzy_vocab_lookup_params_cats_delete_all(      \
                                          handle, type, index, position)));                    \
  }
// In the expanded functions, position picks the vocabulary within the definition and
// category_position the category within that vocabulary's lookup settings, so index 3, position 1,
// category_position 0 is category 0 of vocabulary 1 in definition 3. The enabled flag and the
// threshold are written by one call: to change just one, read both first and pass the other back
// unchanged.
FUZZY_BACKENDS(extraction, VQ_DEFN_EXTRACTION)
FUZZY_BACKENDS(identification, VQ_DEFN_IDENTIFICATION)
FUZZY_BACKENDS(parse, VQ_DEFN_PARSE)
#undef FUZZY_BACKENDS

/* ======================================================================
** Forwarding
*/

/* Every locale-guess definition counts as implemented for every locale. */
int vqx_guess_defn_implemented_for_locale(vq_session* handle, uint32_t index, uint32_t locale,
                                          uint32_t* imp) {
  (void)handle;
  (void)index;
  (void)locale;
  *imp = 1;
  // Succeeds whatever it is given. The index is not looked up, so an index that names no
  // definition also yields 1, and the call cannot be used to test whether a definition exists.
  // Only imp is touched, and it must point to a valid variable.
  return 0;
}
