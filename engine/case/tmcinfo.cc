/*
** The public side of casing runs: the calls that case with a case
** definition's own target case (or a given case type and no definition),
** and the three families of info-record calls (vq_case_info_,
** vq_ucase_info_, vq_lcase_info_), which share one record type and one set
** of back ends.
**
** Tested by casing_test.cc.
*/
#include <string.h>

#include "vqi_casing.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_util.h"
#include "vqx.h"

// Cases strings through the shared casing engine and lets the caller read back, step by step, how
// a run treated each word. The casing calls find a definition by name or index, or take none, and
// meet in common_run, which converts the text from the session encoding, runs vqi_case_apply and
// converts the result back. One of these calls also hands on a caller's vq_case_info record. That
// record must come from an init call, is read through getters that copy its texts out in the
// session encoding, and goes back through a free call.
[[maybe_unused]] static const char VQ_MODULE[] = "tmcinfo";

// Defined in tmcptl.cc. It returns 0 with *defn NULL for a null or empty name, so a caller that
// needs a definition must test the pointer as well as the return code.
int vqi_case_defn_find(vq_session* h, const char* name, uint32_t flags, vq_defn** defn);

/* ======================================================================
** Casing with the definition's target case
*/

/* Import, case, export: the common run of the case calls. Every target
** case is accepted and the definition's run-time check is not made. */
static int common_run(vq_session* h, const vq_defn* defn, uint32_t type, const char* in,
                      char* out, uint32_t max_len, vq_case_info* info) {
  // At most 1024 bytes of the caller's buffer are used, however large max_len is; the same bound
  // limits the import and the engine's result.
  uint32_t working = max_len < 1024 ? max_len : 1024;
  uint32_t unit = 1;
  // The terminator takes one smallest character of the session encoding, so its width has to be
  // known before any room is worked out.
  int rc = vqi_encoding_min_char_size(h, h->encoding, &unit);
  if (rc < 0) return rc;
  // There is no room for a character plus its terminator, so the output becomes empty and the call
  // succeeds. With a 2-byte unit, max_len 2 gives two zero bytes; with max_len 0 nothing is
  // written at all.
  if (working <= unit) {
    if (working) memset(out, 0, working);
    return 0;
  }
  // The engine reads one buffer and writes the other, so the caller's in and out are touched only
  // by the import and the export.
  char buffer[VQ_CASE_WORK_BUFFER], result[VQ_CASE_WORK_BUFFER];
  // One byte is held back here, but a whole unit at the export. With max_len 2000 and a 2-byte
  // unit, working is 1024, the import limit 1023 and the export limit 1022.
  int r1 = vqi_string_import(h, in, buffer, working - 1, VQ_STR_CONVERT);
  if (r1 < 0) return r1;
  // Only a negative result of the engine matters; a positive one is dropped and does not reach the
  // caller.
  rc = vqi_case_apply(h, defn, vqi_case_context_of(h), type, buffer, working, result, info);
  if (rc < 0) return rc;
  int r2 = vqi_string_export(h, result, out, working - unit, VQ_STR_CONVERT);
  if (r2 < 0) return r2;
  // A positive import result wins over a positive export result. If the import gives 0 and the
  // export 5, the caller gets 5; if both are positive, the import's is returned.
  return r1 > 0 ? r1 : (r2 > 0 ? r2 : 0);
}

// Runs the named definition with its own target case. Unlike the uppercase, lowercase and
// propercase calls, where a null or empty name means casing without a definition, a definition is
// required here.
static int with_defn(vq_session* h, const char* name, uint32_t flags, const char* in, char* out,
                     uint32_t max_len, vq_case_info* info) {
  // Null is refused as a bad argument without recording an error; an empty name passes this test
  // and is caught after the search.
  if (!name) return VQ_E_ARG;
  vq_defn* defn = NULL;
  int rc = vqi_case_defn_find(h, name, flags, &defn);
  // Scratch space for the name as it appears in the recorded error; both error branches below use
  // it.
  char shown[VQ_DEFN_NAME_BUFFER];
  /* A name that no definition bears is, for the surfaced search, one that
  ** no surfaced definition bears. */
  if (rc == VQ_E_NO_NAME && !(flags & VQ_DEFN_FIND_ANY))
    return VQI_ERROR(h, VQ_E_NOT_SURFACED, VQ_MSG_DEFN_NOT_USABLE,
                     vqi_defn_name_shown(h, name, flags, shown));
  // Passes on the other failures, and VQ_E_NO_NAME too when the search covered unsurfaced
  // definitions.
  if (rc < 0) return rc;
  // Reached when the search succeeded without a definition, which is what an empty name gives.
  // Without this test the target case would be read through a null pointer.
  if (!defn)
    return VQI_ERROR(h, VQ_E_NOT_SURFACED, vqi_error_msg_id_get(h, VQ_E_NOT_SURFACED),
                     vqi_defn_name_shown(h, name, flags, shown));
  return common_run(h, defn, vqi_case_defn_target_case(defn), in, out, max_len, info);
}

int vqx_case(vq_session* h, const char* name, const char* in, char* out, uint32_t max_len) {
  // Flag value 1 limits the search to surfaced definitions; the nonsurfaced calls pass 3 to reach
  // the others as well.
  return with_defn(h, name, 1, in, out, max_len, NULL);
}

/* The index -1 names no definition: the store's -800 for it, nothing cased. */
int vqx_case_by_index(vq_session* h, uint32_t index, const char* in, char* out,
                      uint32_t max_len) {
  vq_defn* defn = NULL;
  // The index is not compared with VQ_DEFN_NONE first, whereas the by-index calls in tmcptl.cc
  // take that value to mean casing without a definition.
  int rc = vqi_defn_get(h, VQ_DEFN_CASE, index, &defn);
  if (rc < 0) return rc;
  return common_run(h, defn, vqi_case_defn_target_case(defn), in, out, max_len, NULL);
}

// With no definition to supply a target case, the caller's type goes to vqi_case_apply as given.
int vqx_case_no_defn(vq_session* h, uint32_t type, const char* in, char* out, uint32_t max_len) {
  return common_run(h, NULL, type, in, out, max_len, NULL);
}

int vqx_case_nonsurfaced(vq_session* h, const char* name, const char* in, char* out,
                         uint32_t max_len) {
  return with_defn(h, name, 3, in, out, max_len, NULL);
}

int vqx_case_with_info_nonsurfaced(vq_session* h, const char* name, const char* in, char* out,
                                   uint32_t max_len, vq_case_info* info) {
  // The caller's record travels through common_run to vqi_case_apply; the other casing calls here
  // pass NULL in its place.
  return with_defn(h, name, 3, in, out, max_len, info);
}

/* ======================================================================
** The info record calls
*/

static int text_out(vq_session* h, const char* text, char* value) {
  // Clearing comes first so that a failed export does not leave the caller's earlier text in
  // value. A positive result of the export is returned as it is; callers that must not show it
  // wrap this call in quiet.
  vqi_string_export_clear(h, value);
  return vqi_string_export_short(h, text, value, VQ_STR_CONVERT);
}

/* A text getter that passes no warning on. */
static int quiet(int rc) { return rc < 0 ? rc : 0; }

int vqx_case_info_init(vq_session* h, vq_case_info** out) {
  (void)h;
  *out = vqi_case_info_new();
  // On failure *out is NULL. On success the caller owns the record and must hand it back through a
  // free call; since the families share one type and back end, any family's free call will do.
  return *out ? 0 : VQ_E_MEMORY;
}

int vqx_case_info_free(vq_session* h, vq_case_info* info) {
  (void)h;
  vqi_case_info_delete(info);
  return 0;
}

int vqx_case_info_chop_word_count_get(vq_session* h, vq_case_info* info, uint32_t* count) {
  (void)h;
  *count = info->chop_word_count;
  return 0;
}

int vqx_case_info_chop_word_get(vq_session* h, vq_case_info* info, uint32_t index,
                                char* value) {
  // The output is cleared before the index is checked, so an index out of range yields an empty
  // string together with VQ_E_RANGE.
  vqi_string_export_clear(h, value);
  // Chop words have a count of their own, separate from word_count, which bounds the other
  // per-word getters. With a count of 3, the indexes 0 to 2 are accepted.
  if (index >= info->chop_word_count) return VQ_E_RANGE;
  return quiet(text_out(h, info->chop_words[index], value));
}

int vqx_case_info_concat_string_get(vq_session* h, vq_case_info* info, char* value) {
  // A positive export result reaches the caller here, as it does for the preprocessed string,
  // while the getters of a single word text turn it into 0.
  return text_out(h, info->concat_string, value);
}

int vqx_case_info_default_casing_used_get(vq_session* h, vq_case_info* info, uint32_t* value) {
  (void)h;
  *value = info->default_casing_used;
  return 0;
}

int vqx_case_info_final_word_get(vq_session* h, vq_case_info* info, uint32_t index,
                                 char* value) {
  vqi_string_export_clear(h, value);
  if (index >= info->word_count) return VQ_E_RANGE;
  return quiet(text_out(h, info->word_final[index], value));
}

int vqx_case_info_known_pattern_regex_matched_get(vq_session* h, vq_case_info* info,
                                                  uint32_t* matched) {
  (void)h;
  *matched = info->known_pattern_regex_matched;
  // This flag belongs to the run as a whole; the flag of a single word comes from the getter
  // below.
  return 0;
}

int vqx_case_info_known_pattern_regex_word_get(vq_session* h, vq_case_info* info,
                                               uint32_t index, char* value, uint32_t* matched) {
  vqi_string_export_clear(h, value);
  // On a bad index value is already empty but *matched keeps what the caller had in it, so it must
  // not be read after VQ_E_RANGE.
  if (index >= info->word_count) return VQ_E_RANGE;
  *matched = info->word_regex_matched[index];
  return quiet(text_out(h, info->word_regexed[index], value));
}

int vqx_case_info_known_word_scheme_matched_get(vq_session* h, vq_case_info* info,
                                                uint32_t* matched) {
  (void)h;
  *matched = info->known_word_scheme_matched;
  return 0;
}

int vqx_case_info_known_word_scheme_word_get(vq_session* h, vq_case_info* info, uint32_t index,
                                             char* input, char* value) {
  // Both outputs are cleared before anything can fail, so value is empty even when exporting the
  // input word fails and the second export is never reached.
  vqi_string_export_clear(h, input);
  vqi_string_export_clear(h, value);
  if (index >= info->word_count) return VQ_E_RANGE;
  int rc = text_out(h, info->word_input[index], input);
  if (rc < 0) return rc;
  return quiet(text_out(h, info->word_standard[index], value));
}

int vqx_case_info_known_word_scheme_word_matched_get(vq_session* h, vq_case_info* info,
                                                     uint32_t index, uint32_t* value) {
  (void)h;
  // *value is left unchanged when the index is out of range.
  if (index >= info->word_count) return VQ_E_RANGE;
  *value = info->word_scheme_matched[index];
  return 0;
}

int vqx_case_info_postprocessed_matched_get(vq_session* h, vq_case_info* info,
                                            uint32_t* matched) {
  (void)h;
  *matched = info->postprocessed_matched;
  return 0;
}

int vqx_case_info_preprocessed_info_get(vq_session* h, vq_case_info* info, char* value,
                                        uint32_t* matched) {
  *matched = info->preprocessed_matched;
  // The flag has been stored by now, so it holds even if exporting the string fails.
  return text_out(h, info->preprocessed_string, value);
}

int vqx_case_info_preprocessed_string_get(vq_session* h, vq_case_info* info, char* value) {
  return text_out(h, info->preprocessed_string, value);
}

int vqx_case_info_word_count_get(vq_session* h, vq_case_info* info, uint32_t* count) {
  (void)h;
  *count = info->word_count;
  // The count is the exclusive upper bound for the index of the final, regex, scheme and word info
  // getters.
  return 0;
}

/* The first positive export result of the four is passed on. */
int vqx_case_info_word_info_get(vq_session* h, vq_case_info* info, uint32_t index, char* value,
                                char* standard, char* regexed, char* final_text) {
  // outs and texts are parallel arrays: entry k of one is exported into entry k of the other, so
  // their order must stay the same.
  char* outs[4] = {value, standard, regexed, final_text};
  // All four are cleared up front; after a range error or a failure midway, the outputs not yet
  // reached are empty.
  for (char* o : outs) vqi_string_export_clear(h, o);
  if (index >= info->word_count) return VQ_E_RANGE;
  const char* texts[4] = {info->word_input[index], info->word_standard[index],
                          info->word_regexed[index], info->word_final[index]};
  int warning = 0;
  for (int k = 0; k < 4; k++) {
    int rc = text_out(h, texts[k], outs[k]);
    // A failure ends the loop at once and replaces any warning noted so far; texts exported before
    // it stay in their buffers.
    if (rc < 0) return rc;
    // Only the first warning is kept: results of 0, 5, 7 and 0 return 5, and the remaining texts
    // are still exported.
    if (rc > 0 && !warning) warning = rc;
  }
  return warning;
}

/* The ucase and lcase families run the same back ends. */
#define CASE_INFO_FAMILY(fam)                                                                    \
  int vqx_##fam##_info_init(vq_session* h, vq_case_info** out) {                                 \
    return vqx_case_info_init(h, out);                                                           \
  }                                                                                              \
  int vqx_##fam##_info_free(vq_session* h, vq_case_info* info) {                                 \
    return vqx_case_info_free(h, info);                                                          \
  }                                                                                              \
  int vqx_##fam##_info_chop_word_count_get(vq_session* h, vq_case_info* i, uint32_t* c) {        \
    return vqx_case_info_chop_word_count_get(h, i, c);                                           \
  }                                                                                              \
  int vqx_##fam##_info_chop_word_get(vq_session* h, vq_case_info* i, uint32_t x, char* v) {      \
    return vqx_case_info_chop_word_get(h, i, x, v);                                              \
  }                                                                                              \
  int vqx_##fam##_info_concat_string_get(vq_session* h, vq_case_info* i, char* v) {              \
    return vqx_case_info_concat_string_get(h, i, v);                                             \
  }                                                                                              \
  int vqx_##fam##_info_default_casing_used_get(vq_session* h, vq_case_info* i, uint32_t* v) {    \
    return vqx_case_info_default_casing_used_get(h, i, v);                                       \
  }                                                                                              \
  int vqx_##fam##_info_final_word_get(vq_session* h, vq_case_info* i, uint32_t x, char* v) {     \
    return vqx_case_info_final_word_get(h, i, x, v);                                             \
  }                                                                                              \
  int vqx_##fam##_info_known_pattern_regex_matched_get(vq_session* h, vq_case_info* i,           \
                                                       uint32_t* m) {                            \
    return vqx_case_info_known_pattern_regex_matched_get(h, i, m);                               \
  }                                                                                              \
  int vqx_##fam##_info_known_pattern_regex_word_get(vq_session* h, vq_case_info* i, uint32_t x,  \
                                                    char* v, uint32_t* m) {                      \
    return vqx_case_info_known_pattern_regex_word_get(h, i, x, v, m);                            \
  }                                                                                              \
  int vqx_##fam##_info_known_word_scheme_matched_get(vq_session* h, vq_case_info* i,             \
                                                     uint32_t* m) {                              \
    return vqx_case_info_known_word_scheme_matched_get(h, i, m);                                 \
  }                                                                                              \
  int vqx_##fam##_info_known_word_scheme_word_get(vq_session* h, vq_case_info* i, uint32_t x,    \
                                                  char* in, char* v) {                           \
    return vqx_case_info_known_word_scheme_word_get(h, i, x, in, v);                             \
  }                                                                                              \
  int vqx_##fam##_info_known_word_scheme_word_matched_get(vq_session* h, vq_case_info* i,        \
                                                          uint32_t x, uint32_t* v) {             \
    return vqx_case_info_known_word_scheme_word_matched_get(h, i, x, v);                         \
  }                                                                                              \
  int vqx_##fam##_info_postprocessed_matched_get(vq_session* h, vq_case_info* i, uint32_t* m) {  \
    return vqx_case_info_postprocessed_matched_get(h, i, m);                                     \
  }                                                                                              \
  int vqx_##fam##_info_preprocessed_info_get(vq_session* h, vq_case_info* i, char* v,            \
                                             uint32_t* m) {                                      \
    return vqx_case_info_preprocessed_info_get(h, i, v, m);                                      \
  }                                                                                              \
  int vqx_##fam##_info_preprocessed_string_get(vq_session* h, vq_case_info* i, char* v) {        \
    return vqx_case_info_preprocessed_string_get(h, i, v);                                       \
  }                                                                                              \
  int vqx_##fam##_info_word_count_get(vq_session* h, vq_case_info* i, uint32_t* c) {             \
    return vqx_case_info_word_count_get(h, i, c);                                                \
  }                                                                                              \
  int vqx_##fam##_info_word_info_get(vq_session* h, vq_case_info* i, uint32_t x, char* v,        \
                                     char* s, char* r, char* f) {                                \
    return vqx_case_info_word_info_get(h, i, x, v, s, r, f);                                     \
  }

// Each line expands to a full set of function definitions, hence no semicolon; fam is pasted into
// the names, so ucase gives vqx_ucase_info_init and so on. A getter added to the case family
// reaches these two only once a forwarder is added to the macro.
CASE_INFO_FAMILY(ucase)
CASE_INFO_FAMILY(lcase)
