/*
** The match-code run calls: the back ends of the exports (by name among
** surfaced definitions, by any name, by index; text or parsed records; one
** or several sensitivities; single codes or candidate lists; with or
** without info), the four workers they all reach, the exact code of a text
** and the threshold scan of two texts. Texts are imported from the session
** encoding into buffers on the stack; the runs keep their scratch in the
** handle's work area.
*/
#include <string.h>

#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_match_run.h"
#include "vqi_rc.h"
#include "vqx.h"

// Funnels the public match calls, exact codes aside, into two shared paths, text_worker and
// parsed_worker. A call by name first resolves the name to an index, and a call with one
// sensitivity wraps its values in one-element arrays, so both paths see only an index and arrays.
// Each path takes the definition and the handle's work area, copies the input to the stack, then
// produces single codes or candidate lists depending on whether a list array was passed. The
// threshold scan drives the text path repeatedly with text it has already converted. Negative
// results are errors and end a call, positive ones are warnings, zero is plain success.
static const char VQ_MODULE[] = "tmmatcall";

namespace {

// Room for one code in the session's internal form, before it is exported to the caller's
// encoding.
constexpr uint32_t kCodeBuffer = VQ_MATCH_TEXT_MAX + 16;  /* 1040 bytes */
constexpr int kMsgArgument = 1527;                      /* the standard text of -802 */

/* Flags of the name lookup: surfaced definitions only, or every one. */
constexpr uint32_t kSurfaced = 1;
// 3 contains the bit of kSurfaced (1), so a lookup with kAny still asks for the surfaced
// definitions and adds the others.
constexpr uint32_t kAny = 3;

// Any nonzero flag asks for conversion. The exports pass 1; the threshold scan passes 0 because
// its texts were converted beforehand and a second conversion could alter them.
uint32_t import_flags(uint32_t flag) { return flag ? VQ_STR_CONVERT : 0; }

// Fetches the scratch area the runs need. The area is only borrowed from the handle, so nothing
// here frees it, and a handle without one yields VQ_E_STATE before any run starts.
int area_of(vq_session* h, vq_match_context** ctx) {
  *ctx = (vq_match_context*)h->match_context;
  return *ctx ? 0 : VQ_E_STATE;
}

/* The run result, else the kept import warning, else the run's warning. */
int result_of(int run, int warning) {
  // Example: run -2 with warning 5 gives -2; run 3 with warning 5 gives 5; run 3 with warning 0
  // gives 3. An error must win, or the caller would read output that was not completed.
  if (run < 0) return run;
  if (warning > 0) return warning;
  return run > 0 ? run : 0;
}

/* Copies and imports the caller's records; refuses more than 32 records
** and keys that are neither unused nor below 32 before copying any. */
int records_import(vq_session* h, const vq_match_token_record* records, uint32_t count,
                   uint32_t flag, vq_match_token_record* copies, int* warning) {
  // The copies array of the caller holds exactly VQ_MATCH_MAX_TOKENS records, so this bound keeps
  // the loops below inside it: 32 passes, 33 is refused.
  if (count > VQ_MATCH_MAX_TOKENS) return VQI_ERROR(h, VQ_E_ARG, kMsgArgument);
  // A null array is accepted together with count 0, since no record is then read.
  if (count && !records) return VQ_E_ARG;
  // Keys get a pass of their own so that one bad key in the last record is found before any text
  // is imported. Keys are unsigned, so a negative value stored by a caller shows up as a large
  // number and is refused, unless it equals VQ_MATCH_NO_KEY. Repeated keys are let through.
  for (uint32_t k = 0; k < count; k++)
    if (records[k].key != VQ_MATCH_NO_KEY && records[k].key >= VQ_MATCH_MAX_TOKENS)
      return VQI_ERROR(h, VQ_E_ARG, kMsgArgument);
  // The runs work on these copies, so the caller's records stay untouched by the import.
  for (uint32_t k = 0; k < count; k++) {
    copies[k].key = records[k].key;
    // The text of a record marked unused is imported too, so a failing import there still ends the
    // call.
    int rc = vqi_string_import(h, records[k].text, copies[k].text, VQ_MATCH_TEXT_MAX,
                               import_flags(flag));
    if (rc < 0) return rc;
    // A later warning overwrites an earlier one: if records 2 and 5 both warn, the result carries
    // the warning of record 5.
    if (rc > 0) *warning = rc;
  }
  // Warnings leave through the warning parameter only; the return value is zero or an error.
  return 0;
}

int index_of(vq_session* h, const char* name, uint32_t flags, uint32_t* index) {
  // The flags decide which definitions the name may find. On success the index goes through
  // vqi_defn_get again in the worker, so names and indexes share one loading path.
  return vqi_defn_index_get_by_name(h, VQ_DEFN_MATCH, name, flags, index);
}

/* The by-index paths with one sensitivity and one output. */
int codes_one(vq_session* h, uint32_t index, uint32_t sens, const char* data, char* code,
              vq_match_info* info) {
  // The workers take an array of output pointers, so the single buffer is wrapped in an array that
  // lives for the duration of this call. The literal 1 before outputs is the flag that turns
  // conversion on; the 1 after &sens is the number of sensitivities.
  char* outputs[1] = {code};
  return vqi_match_codes_get_by_index(h, index, &sens, 1, data, 1, outputs, info);
}
// With one sensitivity, the address of its level, the list pointer and num each serve as an array
// of one element. Passing outputs on as vq_match_multicode_entry** works because
// vq_match_multicode_output is itself a pointer to an entry.
int multicode_one(vq_session* h, uint32_t index, uint32_t sens, const char* data,
                  vq_match_multicode_output* outputs, uint32_t* num, vq_match_info* info) {
  return vqi_match_multicode_by_index(h, index, &sens, 1, data, 1, outputs, num, info);
}
// Counterpart of codes_one for parsed records. Here count is the number of records, while the 1
// after it is the conversion flag; both are plain unsigned integers, so the compiler will not
// notice a swap.
int parsed_one(vq_session* h, uint32_t index, uint32_t sens, const vq_match_token_record* records,
               uint32_t count, char* code, vq_match_info* info) {
  char* outputs[1] = {code};
  return vqi_match_parsed_by_index(h, index, &sens, 1, records, count, 1, outputs, info);
}
int parsed_multicode_one(vq_session* h, uint32_t index, uint32_t sens,
                         const vq_match_token_record* records, uint32_t count,
                         vq_match_multicode_output* outputs, uint32_t* num, vq_match_info* info) {
  return vqi_match_parsed_multicode_by_index(h, index, &sens, 1, records, count, 1, outputs, num,
                                             info);
}

/* Warnings of the parsed by-name calls do not reach the caller. */
int warnings_dropped(int rc) { return rc < 0 ? rc : 0; }

// Needs neither a definition nor the handle's work area, which is why it does not go through the
// workers. The text is converted on the way in and the code on the way out, so the code is built
// wholly in the session's encoding.
int exact_code(vq_session* h, const char* data, uint32_t code_length, char* matchcode,
               uint32_t no_pad) {
  char text[VQ_IMPORT_SHORT_BUFFER];
  int warning = vqi_string_import_short(h, data, text, VQ_STR_CONVERT);
  if (warning < 0) return warning;
  // The code is built in a local buffer, so the caller's matchcode is not written before the run
  // has succeeded and the export begins.
  char code[kCodeBuffer];
  int rc = vqi_match_exact(h, text, code_length, code, no_pad);
  if (rc < 0) return rc;
  rc = vqi_string_export_short(h, code, matchcode, VQ_STR_CONVERT);
  if (rc < 0) return rc;
  // An import warning takes precedence, since it says the code was made from altered or shortened
  // input; otherwise the result of the export is returned.
  return warning > 0 ? warning : rc;
}

}  // namespace

/* ---- the workers ---------------------------------------------------------------- */

namespace {

/* The definition by index in the current locale and the handle's work area. */
int definition_take(vq_session* h, uint32_t index, vq_defn** defn, vq_match_context** ctx) {
  // The definition is loaded before the work area is looked at, so a bad index is reported even on
  // a handle that has no work area.
  int rc = vqi_defn_get(h, VQ_DEFN_MATCH, index, defn);
  return rc < 0 ? rc : area_of(h, ctx);
}

}  // namespace

/* The text workers: one path, single codes (lists none) or candidate lists. */
static int text_worker(vq_session* h, uint32_t index, const uint32_t* sens, uint32_t num_sens,
                       const char* text, uint32_t flag, char** codes,
                       vq_match_multicode_entry** lists, uint32_t* counts, vq_match_info* info) {
  // Both outputs of definition_take start as null and are used only after its result has been
  // checked.
  vq_defn* defn = nullptr;
  vq_match_context* ctx = nullptr;
  // Taking the definition before importing the text fixes the order of errors: an invalid index is
  // reported ahead of a text that cannot be converted.
  int rc = definition_take(h, index, &defn, &ctx);
  if (rc < 0) return rc;
  char copy[VQ_MATCH_TEXT_BUFFER];
  // The run gets a private copy, bounded by VQ_MATCH_TEXT_MAX. A positive result is kept and does
  // not stop the call, because a code can still be made from the text.
  int warning = vqi_string_import(h, text, copy, VQ_MATCH_TEXT_MAX, import_flags(flag));
  if (warning < 0) return warning;
  // The lists pointer alone selects the path. Callers must therefore pass exactly one of codes and
  // lists; a null list array means single codes, whatever counts holds.
  rc = lists ? vqi_match_multicode_run(h, defn, ctx, sens, num_sens, copy, flag, lists, counts,
                                       info)
             : match(h, defn, ctx, sens, num_sens, copy, flag, codes, info);
  // The run's error outranks the import warning, and the import warning outranks the run's own
  // warning.
  return result_of(rc, warning);
}

// Entry for single codes, also used by the threshold scan with flag 0. The null list array is what
// steers text_worker to the single-code path.
int vqi_match_codes_get_by_index(vq_session* h, uint32_t index, const uint32_t* sens,
                                 uint32_t num_sens, const char* text, uint32_t flag,
                                 char** outputs, vq_match_info* info) {
  return text_worker(h, index, sens, num_sens, text, flag, outputs, nullptr, nullptr, info);
}

int vqi_match_multicode_by_index(vq_session* h, uint32_t index, const uint32_t* sens,
                                 uint32_t num_sens, const char* text, uint32_t flag,
                                 vq_match_multicode_entry** outputs, uint32_t* counts,
                                 vq_match_info* info) {
  // A null list array would make text_worker take the single-code path with a null codes array, so
  // it is refused here whenever there is a sensitivity to serve. With num_sens 0 it is let
  // through, as no output is asked for.
  if (num_sens && !outputs) return VQ_E_ARG;
  return text_worker(h, index, sens, num_sens, text, flag, nullptr, outputs, counts, info);
}

/* The parsed workers: one path, single codes (lists none) or candidate lists. */
static int parsed_worker(vq_session* h, uint32_t index, const uint32_t* sens, uint32_t num_sens,
                         const vq_match_token_record* records, uint32_t count, uint32_t flag,
                         char** codes, vq_match_multicode_entry** lists, uint32_t* counts,
                         vq_match_info* info) {
  vq_defn* defn = nullptr;
  vq_match_context* ctx = nullptr;
  int rc = definition_take(h, index, &defn, &ctx);
  if (rc < 0) return rc;
  // Up to 32 records with their texts sit on the stack; at an import limit of 1024 bytes per text
  // that is about 32 KB, which matters when calling from threads with small stacks.
  vq_match_token_record copies[VQ_MATCH_MAX_TOKENS];
  int warning = 0;
  // records_import checks count and keys before anything is copied, and this has to precede the
  // run, which receives the same count along with the copies.
  rc = records_import(h, records, count, flag, copies, &warning);
  if (rc < 0) return rc;
  // Same rule as in text_worker: a non-null lists array selects candidate lists. The run receives
  // copies and never the caller's records.
  rc = lists ? vqi_match_parsed_multicode_run(h, defn, ctx, sens, num_sens, copies, count, flag,
                                              lists, counts, info)
             : vqi_match_parsed_run(h, defn, ctx, sens, num_sens, copies, count, flag, codes,
                                    info);
  return result_of(rc, warning);
}

// Passes null lists and counts, which selects single codes in parsed_worker. Record checks and the
// import happen there, so this entry adds none.
int vqi_match_parsed_by_index(vq_session* h, uint32_t index, const uint32_t* sens,
                              uint32_t num_sens, const vq_match_token_record* records,
                              uint32_t count, uint32_t flag, char** outputs,
                              vq_match_info* info) {
  return parsed_worker(h, index, sens, num_sens, records, count, flag, outputs, nullptr, nullptr,
                       info);
}

int vqi_match_parsed_multicode_by_index(vq_session* h, uint32_t index, const uint32_t* sens,
                                        uint32_t num_sens, const vq_match_token_record* records,
                                        uint32_t count, uint32_t flag,
                                        vq_match_multicode_entry** outputs, uint32_t* counts,
                                        vq_match_info* info) {
  // Guards the choice made in parsed_worker, where a null list array stands for single codes and
  // would otherwise send this call down the wrong path.
  if (num_sens && !outputs) return VQ_E_ARG;
  return parsed_worker(h, index, sens, num_sens, records, count, flag, nullptr, outputs, counts,
                       info);
}

/* ---- single codes ------------------------------------------------------------------ */

int vqx_match_by_index(vq_session* handle, uint32_t defn_index, uint32_t sensitivity,
                       const char* data, char* matchcode) {
  // A null info means the caller wants no details. Import and run warnings reach the caller as
  // positive results, so success is any value that is not negative.
  return codes_one(handle, defn_index, sensitivity, data, matchcode, nullptr);
}
int vqx_match_by_index_with_info(vq_session* handle, uint32_t defn_index, uint32_t sensitivity,
                                 const char* data, char* matchcode, vq_match_info* match_info) {
  return codes_one(handle, defn_index, sensitivity, data, matchcode, match_info);
}
// Shared body of the four by-name single-code exports, which differ only in the lookup flags and
// in whether info is passed.
static int by_name_codes(vq_session* h, const char* name, uint32_t flags, uint32_t sensitivity,
                         const char* data, char* matchcode, vq_match_info* info) {
  uint32_t index = 0;
  int rc = index_of(h, name, flags, &index);
  // Only a negative lookup result stops the call. A positive one is not passed on; the returned
  // value then comes from the code run.
  return rc < 0 ? rc : codes_one(h, index, sensitivity, data, matchcode, info);
}
int vqx_match(vq_session* handle, const char* match_defn, uint32_t sensitivity, const char* data,
              char* matchcode) {
  return by_name_codes(handle, match_defn, kSurfaced, sensitivity, data, matchcode, nullptr);
}
int vqx_match_nonsurfaced(vq_session* handle, const char* match_defn, uint32_t sensitivity,
                          const char* data, char* matchcode) {
  // kAny widens the search without excluding surfaced definitions, so a name that vqx_match finds
  // is within the range of this call as well.
  return by_name_codes(handle, match_defn, kAny, sensitivity, data, matchcode, nullptr);
}
int vqx_match_with_info(vq_session* handle, const char* match_defn, uint32_t sensitivity,
                        const char* data, char* matchcode, vq_match_info* match_info) {
  return by_name_codes(handle, match_defn, kSurfaced, sensitivity, data, matchcode, match_info);
}
int vqx_match_with_info_nonsurfaced(vq_session* handle, const char* match_defn,
                                    uint32_t sensitivity, const char* data, char* matchcode,
                                    vq_match_info* match_info) {
  return by_name_codes(handle, match_defn, kAny, sensitivity, data, matchcode, match_info);
}
// Hands the caller's arrays on unchanged. The one-level calls show the expected shape: as many
// output pointers in matchcodes as there are entries in sensitivities.
int vqx_match_multiple_sens_by_index(vq_session* handle, uint32_t defn_index,
                                     const uint32_t* sensitivities, uint32_t num_sens,
                                     const char* data, char** matchcodes) {
  return vqi_match_codes_get_by_index(handle, defn_index, sensitivities, num_sens, data, 1,
                                      matchcodes, nullptr);
}
int vqx_match_multiple_sens(vq_session* handle, const char* match_defn,
                            const uint32_t* sensitivities, uint32_t num_sens, const char* data,
                            char** matchcodes) {
  uint32_t index = 0;
  int rc = index_of(handle, match_defn, kSurfaced, &index);
  // Continues through the by-index export, so both forms use the same conversion flag, pass no
  // info and report warnings alike.
  return rc < 0 ? rc
                : vqx_match_multiple_sens_by_index(handle, index, sensitivities, num_sens, data,
                                                   matchcodes);
}

/* ---- multicodes ---------------------------------------------------------------------- */

int vqx_match_by_index_multicode(vq_session* handle, uint32_t defn_index, uint32_t sensitivity,
                                 const char* data, vq_match_multicode_output* matchcodes,
                                 uint32_t* num) {
  // Goes through the list path; num receives the counter for the single sensitivity.
  return multicode_one(handle, defn_index, sensitivity, data, matchcodes, num, nullptr);
}
int vqx_match_by_index_with_info_multicode(vq_session* handle, uint32_t defn_index,
                                           uint32_t sensitivity, const char* data,
                                           vq_match_multicode_output* matchcodes, uint32_t* num,
                                           vq_match_info* match_info) {
  return multicode_one(handle, defn_index, sensitivity, data, matchcodes, num, match_info);
}
// Shared body of the four by-name candidate-list exports, the counterpart of by_name_codes with
// num added to the outputs.
static int by_name_multicode(vq_session* h, const char* name, uint32_t flags, uint32_t sensitivity,
                             const char* data, vq_match_multicode_output* matchcodes,
                             uint32_t* num, vq_match_info* info) {
  uint32_t index = 0;
  int rc = index_of(h, name, flags, &index);
  // On a failed lookup neither matchcodes nor num is written here, so the caller must check the
  // result before reading them.
  return rc < 0 ? rc : multicode_one(h, index, sensitivity, data, matchcodes, num, info);
}
int vqx_match_multicode(vq_session* handle, const char* match_defn, uint32_t sensitivity,
                        const char* data, vq_match_multicode_output* matchcodes, uint32_t* num) {
  return by_name_multicode(handle, match_defn, kSurfaced, sensitivity, data, matchcodes, num,
                           nullptr);
}
int vqx_match_multicode_nonsurfaced(vq_session* handle, const char* match_defn,
                                    uint32_t sensitivity, const char* data,
                                    vq_match_multicode_output* matchcodes, uint32_t* num) {
  return by_name_multicode(handle, match_defn, kAny, sensitivity, data, matchcodes, num, nullptr);
}
int vqx_match_with_info_multicode(vq_session* handle, const char* match_defn,
                                  uint32_t sensitivity, const char* data,
                                  vq_match_multicode_output* matchcodes, uint32_t* num,
                                  vq_match_info* match_info) {
  return by_name_multicode(handle, match_defn, kSurfaced, sensitivity, data, matchcodes, num,
                           match_info);
}
int vqx_match_with_info_multicode_nonsurfaced(vq_session* handle, const char* match_defn,
                                              uint32_t sensitivity, const char* data,
                                              vq_match_multicode_output* matchcodes,
                                              uint32_t* num, vq_match_info* match_info) {
  return by_name_multicode(handle, match_defn, kAny, sensitivity, data, matchcodes, num,
                           match_info);
}
// Here num is handed on as the counts array beside matchcodes, whereas the one-level calls pass
// the address of a single counter.
int vqx_match_multiple_sens_by_index_multicode(vq_session* handle, uint32_t defn_index,
                                               const uint32_t* sensitivities, uint32_t num_sens,
                                               const char* data,
                                               vq_match_multicode_output* matchcodes,
                                               uint32_t* num) {
  return vqi_match_multicode_by_index(handle, defn_index, sensitivities, num_sens, data, 1,
                                      matchcodes, num, nullptr);
}
int vqx_match_multiple_sens_multicode(vq_session* handle, const char* match_defn,
                                      const uint32_t* sensitivities, uint32_t num_sens,
                                      const char* data, vq_match_multicode_output* matchcodes,
                                      uint32_t* num) {
  uint32_t index = 0;
  int rc = index_of(handle, match_defn, kSurfaced, &index);
  return rc < 0 ? rc
                : vqx_match_multiple_sens_by_index_multicode(handle, index, sensitivities,
                                                             num_sens, data, matchcodes, num);
}

/* ---- parsed input ------------------------------------------------------------------------ */

int vqx_match_parsed_by_index(vq_session* handle, uint32_t defn_index, uint32_t sensitivity,
                              const vq_match_token_record* input_array, uint32_t token_count,
                              char* matchcode) {
  // Being a by-index call, this one returns warnings to the caller, unlike vqx_match_parsed, which
  // turns them into 0.
  return parsed_one(handle, defn_index, sensitivity, input_array, token_count, matchcode,
                    nullptr);
}
// Returns warnings untouched; each export above it decides whether to pass them on or drop them.
static int by_name_parsed(vq_session* h, const char* name, uint32_t flags, uint32_t sensitivity,
                          const vq_match_token_record* records, uint32_t count, char* matchcode,
                          vq_match_info* info) {
  uint32_t index = 0;
  int rc = index_of(h, name, flags, &index);
  return rc < 0 ? rc : parsed_one(h, index, sensitivity, records, count, matchcode, info);
}
int vqx_match_parsed(vq_session* handle, const char* match_defn, uint32_t sensitivity,
                     const vq_match_token_record* input_array, uint32_t token_count,
                     char* matchcode) {
  // A positive result becomes 0 here while errors stay negative. For example, an import warning of
  // 5 from a record is returned as 0, and the code in matchcode is still filled in.
  return warnings_dropped(by_name_parsed(handle, match_defn, kSurfaced, sensitivity, input_array,
                                         token_count, matchcode, nullptr));
}
int vqx_match_parsed_nonsurfaced(vq_session* handle, const char* match_defn, uint32_t sensitivity,
                                 const vq_match_token_record* input_array, uint32_t token_count,
                                 char* matchcode) {
  return warnings_dropped(by_name_parsed(handle, match_defn, kAny, sensitivity, input_array,
                                         token_count, matchcode, nullptr));
}
int vqx_match_parsed_with_info(vq_session* handle, const char* match_defn, uint32_t sensitivity,
                               const vq_match_token_record* input_array, uint32_t token_count,
                               char* matchcode, vq_match_info* match_info) {
  // Unlike the form without info, this one does not go through warnings_dropped, so a caller that
  // switches to it must be ready for positive results.
  return by_name_parsed(handle, match_defn, kSurfaced, sensitivity, input_array, token_count,
                        matchcode, match_info);
}
int vqx_match_parsed_with_info_nonsurfaced(vq_session* handle, const char* match_defn,
                                           uint32_t sensitivity,
                                           const vq_match_token_record* input_array,
                                           uint32_t token_count, char* matchcode,
                                           vq_match_info* match_info) {
  return by_name_parsed(handle, match_defn, kAny, sensitivity, input_array, token_count,
                        matchcode, match_info);
}
int vqx_match_parsed_by_index_multicode(vq_session* handle, uint32_t defn_index,
                                        uint32_t sensitivity,
                                        const vq_match_token_record* input_array,
                                        uint32_t token_count,
                                        vq_match_multicode_output* matchcodes, uint32_t* num) {
  return parsed_multicode_one(handle, defn_index, sensitivity, input_array, token_count,
                              matchcodes, num, nullptr);
}
// Same shape as by_name_parsed, but with lists. None of the four exports built on it drops
// warnings, so positive results reach the caller.
static int by_name_parsed_multicode(vq_session* h, const char* name, uint32_t flags,
                                    uint32_t sensitivity, const vq_match_token_record* records,
                                    uint32_t count, vq_match_multicode_output* matchcodes,
                                    uint32_t* num, vq_match_info* info) {
  uint32_t index = 0;
  int rc = index_of(h, name, flags, &index);
  return rc < 0 ? rc
                : parsed_multicode_one(h, index, sensitivity, records, count, matchcodes, num,
                                       info);
}
int vqx_match_parsed_multicode(vq_session* handle, const char* match_defn, uint32_t sensitivity,
                               const vq_match_token_record* input_array, uint32_t token_count,
                               vq_match_multicode_output* matchcodes, uint32_t* num) {
  return by_name_parsed_multicode(handle, match_defn, kSurfaced, sensitivity, input_array,
                                  token_count, matchcodes, num, nullptr);
}
int vqx_match_parsed_multicode_nonsurfaced(vq_session* handle, const char* match_defn,
                                           uint32_t sensitivity,
                                           const vq_match_token_record* input_array,
                                           uint32_t token_count,
                                           vq_match_multicode_output* matchcodes, uint32_t* num) {
  return by_name_parsed_multicode(handle, match_defn, kAny, sensitivity, input_array, token_count,
                                  matchcodes, num, nullptr);
}
int vqx_match_parsed_with_info_multicode(vq_session* handle, const char* match_defn,
                                         uint32_t sensitivity,
                                         const vq_match_token_record* input_array,
                                         uint32_t token_count,
                                         vq_match_multicode_output* matchcodes, uint32_t* num,
                                         vq_match_info* match_info) {
  return by_name_parsed_multicode(handle, match_defn, kSurfaced, sensitivity, input_array,
                                  token_count, matchcodes, num, match_info);
}
int vqx_match_parsed_with_info_multicode_nonsurfaced(vq_session* handle, const char* match_defn,
                                                     uint32_t sensitivity,
                                                     const vq_match_token_record* input_array,
                                                     uint32_t token_count,
                                                     vq_match_multicode_output* matchcodes,
                                                     uint32_t* num, vq_match_info* match_info) {
  return by_name_parsed_multicode(handle, match_defn, kAny, sensitivity, input_array, token_count,
                                  matchcodes, num, match_info);
}
int vqx_match_multiple_sens_parsed_by_index(vq_session* handle, uint32_t defn_index,
                                            const uint32_t* sensitivities, uint32_t num_sens,
                                            const vq_match_token_record* token_array,
                                            uint32_t token_count, char** matchcodes) {
  // The 1 after token_count is the conversion flag: the texts of the records are taken to be in
  // the caller's encoding.
  return vqi_match_parsed_by_index(handle, defn_index, sensitivities, num_sens, token_array,
                                   token_count, 1, matchcodes, nullptr);
}
int vqx_match_multiple_sens_parsed(vq_session* handle, const char* match_defn,
                                   const uint32_t* sensitivities, uint32_t num_sens,
                                   const vq_match_token_record* token_array, uint32_t token_count,
                                   char** matchcodes) {
  uint32_t index = 0;
  int rc = index_of(handle, match_defn, kSurfaced, &index);
  // The lookup error is returned directly; only the result of the run below has its warnings
  // removed.
  if (rc < 0) return rc;
  // The by-index export called here does return warnings, so they are removed at this level and
  // the two forms differ in that respect.
  return warnings_dropped(vqx_match_multiple_sens_parsed_by_index(
      handle, index, sensitivities, num_sens, token_array, token_count, matchcodes));
}
int vqx_match_multiple_sens_parsed_by_index_multicode(vq_session* handle, uint32_t defn_index,
                                                      const uint32_t* sensitivities,
                                                      uint32_t num_sens,
                                                      const vq_match_token_record* token_array,
                                                      uint32_t token_count,
                                                      vq_match_multicode_output* matchcodes,
                                                      uint32_t* num) {
  return vqi_match_parsed_multicode_by_index(handle, defn_index, sensitivities, num_sens,
                                             token_array, token_count, 1, matchcodes, num,
                                             nullptr);
}
int vqx_match_multiple_sens_parsed_multicode(vq_session* handle, const char* match_defn,
                                             const uint32_t* sensitivities, uint32_t num_sens,
                                             const vq_match_token_record* token_array,
                                             uint32_t token_count,
                                             vq_match_multicode_output* matchcodes,
                                             uint32_t* num) {
  uint32_t index = 0;
  int rc = index_of(handle, match_defn, kSurfaced, &index);
  if (rc < 0) return rc;
  // Warnings are dropped here although vqx_match_parsed_multicode, the form with one sensitivity,
  // lets them through. Callers may depend on either behavior.
  return warnings_dropped(vqx_match_multiple_sens_parsed_by_index_multicode(
      handle, index, sensitivities, num_sens, token_array, token_count, matchcodes, num));
}

/* ---- exact codes and the threshold -------------------------------------------------------- */

int vqx_match_exact(vq_session* handle, const char* data, uint32_t code_length,
                    char* matchcode) {
  // The last argument is no_pad: 0 keeps the padding, and the sibling below passes 1 to leave it
  // out.
  return exact_code(handle, data, code_length, matchcode, 0);
}
int vqx_match_exact_no_pad(vq_session* handle, const char* data, uint32_t code_length,
                           char* matchcode) {
  return exact_code(handle, data, code_length, matchcode, 1);
}

// Finds the highest sensitivity, from 95 down to 50 in steps of 5, at which both texts get the
// same code. No match is not an error: the result may be 0 while *sens stays 0, so callers must
// look at *sens. The sens pointer is required, because it is written before anything else;
// matchcode may be null.
int vqx_match_sensitivity_threshold_get(vq_session* handle, uint32_t defn_index,
                                        const char* data1, const char* data2, int wildcard,
                                        uint32_t* sens, char* matchcode) {
  *sens = 0;
  vq_defn* defn = nullptr;
  // Loaded only to reject a bad index before the texts are imported. The pointer is not used
  // afterwards, as each run in the loop takes the definition again by index.
  int rc = vqi_defn_get(handle, VQ_DEFN_MATCH, defn_index, &defn);
  if (rc < 0) return rc;
  char text1[VQ_IMPORT_SHORT_BUFFER];
  char text2[VQ_IMPORT_SHORT_BUFFER];
  // Each text is converted once here instead of at every level, which is why the runs below are
  // given flag 0.
  int warning1 = vqi_string_import_short(handle, data1, text1, VQ_STR_CONVERT);
  if (warning1 < 0) return warning1;
  int warning2 = vqi_string_import_short(handle, data2, text2, VQ_STR_CONVERT);
  if (warning2 < 0) return warning2;
  // Both codes stay in the session's encoding for the comparison; only the winning one is
  // exported.
  char code1[kCodeBuffer];
  char code2[kCodeBuffer];
  uint32_t found = 0;
  // If the codes first agree at 85, the levels run are 95, 90 and 85; found becomes 85, level
  // drops to 80 and the loop ends with code1 still holding the code for 85. Without any match the
  // last level is 50, and 45 ends the loop well before the unsigned value could wrap. That is at
  // most 10 levels and 20 runs.
  for (uint32_t level = 95; level >= 50 && !found; level -= 5) {
    char* out1[1] = {code1};
    char* out2[1] = {code2};
    // An error at any level ends the whole scan with *sens still 0. Warnings of these runs are not
    // kept.
    rc = vqi_match_codes_get_by_index(handle, defn_index, &level, 1, text1, 0, out1, nullptr);
    if (rc < 0) return rc;
    rc = vqi_match_codes_get_by_index(handle, defn_index, &level, 1, text2, 0, out2, nullptr);
    if (rc < 0) return rc;
    // A wildcard comparison counts as equal only when it returns 0; any other result moves the
    // scan on to the next level. The plain comparison is byte for byte, so two empty codes count
    // as equal too.
    int same = wildcard ? vqi_match_code_compare_wildcard(handle, code1, code2) == 0
                        : strcmp(code1, code2) == 0;
    if (same) found = level;
  }
  int written = 0;
  if (found) {
    *sens = found;
    // The caller may ask for the sensitivity alone by passing a null matchcode.
    if (matchcode) {
      // The exported code is that of data1. With wildcard set, the code of data2 may differ from
      // it in its characters. *sens has already been set at this point, so it holds the level even
      // if the export fails.
      written = vqi_string_export_short(handle, code1, matchcode, VQ_STR_CONVERT);
      if (written < 0) return written;
    }
  }
  // One warning can be returned, and the first text comes before the second, then the export. If
  // both texts warn, the caller sees only the warning for data1.
  if (warning1 > 0) return warning1;
  if (warning2 > 0) return warning2;
  return written > 0 ? written : 0;
}
