/*
** The match-code run: one input under one match definition for a list of
** requested sensitivities. The definition is checked and configured, the
** handle's work area sized for it and the outputs filled with the '$'
** placeholder; the text is pre-processed (regex libraries, then schemes),
** split into token values by the tokenizing definition (parse or
** extraction), and the values are mapped to the match tokens before the
** single-code or multicode path builds the codes. A text the tokenizing
** definition finds no solution for gets its exact code at every
** sensitivity (warning 101) unless that definition has no-solution tokens.
** The parsed routines take token records instead of a text.
*/
#include <stdarg.h>
#include <string.h>

#include "vqi_case.h"
#include "vqi_encoding.h"
#include "vqi_frame.h"
#include "vqi_parse.h"
#include "vqi_error.h"
#include "vqi_match_run.h"
#include "vqi_rc.h"
#include "vqi_regexlib.h"
#include "vqi_trace.h"
#include "vqi_upper.h"
#include "vqi_util.h"

static const char VQ_MODULE[] = "tmmatrun";

// The run hands ctx->tokenizing to the tokenizer and to the remapping through a reinterpret_cast.
// This check compares sizes only, so the order and types of the fields have to be kept in step by
// hand.
static_assert(sizeof(vq_match_token_record) == sizeof(vq_parsed_token),
              "token records and parsed tokens share one layout");

namespace {

constexpr uint32_t kRecordText = VQ_MATCH_TEXT_MAX + 4;
constexpr int kMsgArgument = 1527;  /* the standard text of -802 */

/* What one run is asked for: single codes or candidate lists. */
struct run_outputs {
  // A non-null lists is what sends a run down the multicode path; codes is null then. counts goes
  // with lists and has one element for each sensitivity.
  char** codes;                          /* single-code routines */
  vq_match_multicode_entry** lists;      /* multicode routines */
  uint32_t* counts;
};

// The format attribute lets the compiler check each call's arguments. It sits on a separate
// declaration because GCC does not accept it after the parameters of a definition.
void trace(vq_session* h, const char* format, ...) __attribute__((format(printf, 2, 3)));
void trace(vq_session* h, const char* format, ...) {
  // Tested first, so a run without tracing pays nothing for formatting.
  if (!VQI_TRACING(h)) return;
  char line[VQ_MATCH_TEXT_MAX * 2 + 256];
  va_list args;
  va_start(args, format);
  vqi_vformat(line, sizeof line, format, args);
  va_end(args);
  // The finished line is passed as data for "%s"; a percent sign in the input text would otherwise
  // be read as a format again.
  vqi_trace(h, 0, VQ_MODULE, "match", "%s", line);
}

// Both fields matter: the key marks the record as unused, and the empty text keeps code that reads
// only the text from seeing an old value.
void record_clear(vq_match_token_record* r) {
  r->key = VQ_MATCH_NO_KEY;
  r->text[0] = 0;
}

// Null is stored as an empty text, and a text too long for the field is cut.
void info_text(vq_match_info_text* t, const char* text) {
  vqi_utf8_copy(t->s, text ? text : "", sizeof t->s);
}

/* The placeholder of an output: min(4 x code length, 1024) '$', encoded. */
void placeholder(char* out, uint32_t code_length) {
  // Widened to 64 bits before multiplying, because a 32-bit product could wrap. A code length of
  // 10 gives 40 characters; 300 would give 1200 and is cut to 1024.
  uint64_t n = (uint64_t)code_length * 4;
  if (n > VQ_MATCH_TEXT_MAX) n = VQ_MATCH_TEXT_MAX;
  memset(out, '$', (size_t)n);
  // The terminator has to be in place before the encoding, which gets no length.
  out[n] = 0;
  vqx_match_encode(out);
}

/* The check, configuration and work-area sizing every routine starts with. */
int front(vq_session* h, vq_defn* defn, vq_match_context* ctx, uint32_t traced,
          uint32_t multicode) {
  int rc = vqi_defn_runtime_check(h, defn);
  if (rc < 0) return rc;
  vq_match_defn_part* part = vqi_match_defn_part_of(defn);
  if (!part || !ctx) return VQ_E_STATE;
  // A definition already marked configured skips this step, so the cost does not fall on each run.
  if (!part->configured) {
    if (traced) trace(h, "Configuring definition...");
    rc = vqi_match_defn_configure(h, defn);
    if (rc < 0) return rc;
    if (traced) trace(h, "Finished configuring definition");
  }
  // Only multicode runs reset the run arena, and they do it before the outputs are prepared;
  // nothing an earlier run left there may be used after this point.
  if (multicode) vqi_arena_reset(ctx->run_arena);
  rc = vqi_match_speller_output_prepare(h, ctx, defn);
  // Positive results become 0, so callers need to test only for negative ones.
  return rc < 0 ? rc : 0;
}

/* Fills each output with the placeholder; a null one gives -802 named
** "matchcodes[i]". A multicode output too small for the entries in use is
** refused before anything is filled. */
int outputs_prepare(vq_session* h, const vq_defn* defn, const vq_match_context* ctx,
                    uint32_t num_sens, const run_outputs& out) {
  // front has already refused a definition without a match part, so the pointer is used without
  // another test.
  const vq_match_defn_part* part = vqi_match_defn_part_of(defn);
  uint32_t length = part->code_length;
  if (out.lists) {
    if (num_sens && !out.counts) return VQ_E_ARG;
    // The loop ends at the first null list, and the fill loop below stops with an error at that
    // same index. Lists behind it are neither measured nor written.
    for (uint32_t i = 0; i < num_sens && out.lists[i]; i++)
      if (vqi_match_multicode_output_size(out.lists[i]) < ctx->entries_in_use)
        return VQI_ERROR(h, VQ_E_ARG, kMsgArgument);
  } else if (num_sens && !out.codes) {
    return VQ_E_ARG;
  }
  for (uint32_t i = 0; i < num_sens; i++) {
    const void* o = out.lists ? (const void*)out.lists[i] : (const void*)out.codes[i];
    // Outputs are checked as they are reached: with a null one at index 2, outputs 0 and 1 have
    // been filled when the error is returned.
    int rc = vqi_api_arg_null_check(h, VQ_MODULE, __LINE__, 1, "matchcodes[i]", o);
    if (rc < 0) return rc;
    if (out.lists) {
      // Each entry in use is reset, so those the run does not produce still hold a placeholder and
      // score 0. The count of 0 says that none is a result yet.
      for (uint32_t e = 0; e < ctx->entries_in_use; e++) {
        placeholder(out.lists[i][e].code, length);
        out.lists[i][e].score = 0;
      }
      out.counts[i] = 0;
    } else {
      placeholder(out.codes[i], length);
    }
  }
  return 0;
}

// The last step of both kinds of run. It reads ctx->values, so the token values must be in place
// before the call.
int generate(vq_session* h, vq_defn* defn, vq_match_context* ctx, const uint32_t* sens,
             uint32_t num_sens, uint32_t flag, const run_outputs& out, vq_match_info* info) {
  if (out.lists)
    return vqi_match_multicodes_generate(h, defn, ctx, sens, num_sens, ctx->values, flag,
                                         out.lists, out.counts, info);
  return vqi_match_codes_generate(h, defn, sens, num_sens, ctx->values, flag, out.codes, info);
}

/* Pre-processing regex libraries, in order, on the work area's text. */
int preproc_regexlibs(vq_session* h, const vq_defn* defn, vq_match_context* ctx,
                      vq_match_info* info) {
  // Each library works on the text the previous one left, so their order affects the result.
  for (uint32_t i = 0; i < defn->preprocessing_regexlib_count; i++) {
    vq_library_stub* stub = nullptr;
    int rc = vqi_regexlib_get(h, defn->preprocessing_regexlibs[i], &stub);
    if (rc < 0) return rc;
    char copy[kRecordText];
    char next[kRecordText];
    // Input and output are separate buffers, and ctx->text is replaced only when the library
    // reports a match.
    vqi_utf8_copy(copy, ctx->text, sizeof copy);
    rc = 0;
    uint32_t matched = (uint32_t)vqi_regexlib_apply_rc(h, stub, copy, next, 0, nullptr, &rc);
    if (rc < 0) return rc;
    if (matched) vqi_utf8_copy(ctx->text, next, sizeof ctx->text);
    // The text is recorded without a match too, so entry i shows the text as it stood after
    // library i. Entries beyond the prepared size are skipped.
    if (info && i < info->preproc_rgx.size()) {
      vqi_utf8_copy(info->preproc_rgx[i].text, ctx->text, sizeof info->preproc_rgx[i].text);
      info->preproc_rgx[i].matched = matched;
      if (matched) info->any_preproc_rgx = 1;
    }
  }
  return 0;
}

/* The exact code of the pre-processed text at every sensitivity. */
int exact_outputs(vq_session* h, const vq_defn* defn, vq_match_context* ctx, uint32_t num_sens,
                  uint32_t flag, const run_outputs& out, uint32_t traced) {
  const vq_match_defn_part* part = vqi_match_defn_part_of(defn);
  char upper[VQ_MATCH_TEXT_BUFFER];
  // Upper-casing works on a copy, so ctx->text keeps its case.
  vqi_utf8_copy(upper, ctx->text, sizeof upper);
  vqi_upper(h, upper, sizeof upper);
  uint32_t flags = flag ? VQ_STR_CONVERT : 0;
  uint32_t room = vqi_match_code_room(part->code_length);
  // The requested sensitivity values are not consulted: each output is made from the same text and
  // the same code length.
  for (uint32_t i = 0; i < num_sens; i++) {
    if (traced) trace(h, "Performing exact match for sens idx=%d, buf=|%s|", (int)i, upper);
    char code[VQ_MATCH_TEXT_BUFFER];
    int rc = vqi_match_exact(h, upper, part->code_length, code, 0);
    if (rc < 0) return rc;
    if (traced) trace(h, "Done performing exact match, mc=|%s|", code);
    // A multicode output gets the code in entry 0 with a count of 1; its other entries keep their
    // placeholders.
    char* target = out.lists ? out.lists[i][0].code : out.codes[i];
    rc = vqi_match_code_export(h, code, target, room, flags);
    if (rc < 0) return rc;
    if (out.lists) out.counts[i] = 1;
  }
  return 0;
}

/* The datatype token name of token k of the tokenizing definition. */
void tokenizing_token_name(vq_session* h, const vq_defn* defn, const vq_defn* tdef, uint32_t k,
                           uint32_t current_locale, char* name, uint32_t size) {
  // The name is emptied first, so each early return and a search without a hit leave an empty
  // text.
  name[0] = 0;
  if (!tdef || k >= tdef->tokens.count) return;
  int32_t dti = tdef->tokens.items[k].datatype_token_index;
  vq_datatype* dt = nullptr;
  // A nonzero current_locale looks the datatype up by index alone; zero adds the locale of the
  // match definition. text_run passes its multicode flag here, so the two kinds of run take
  // different lookups.
  int rc = current_locale ? vqi_datatype_get(h, defn->datatype_index, &dt)
                          : vqi_datatype_get_by_locale(h, (int32_t)defn->locale_code,
                                                       defn->datatype_index, &dt);
  if (rc < 0 || !dt || dti < 0) return;
  // The token is found by its index member, which need not equal its place in the array.
  for (uint32_t i = 0; i < dt->token_count; i++)
    if (dt->tokens[i].index == (uint32_t)dti) {
      vqi_utf8_copy(name, dt->tokens[i].text, size);
      return;
    }
}

/* The significant tokens of the info: each match token and its value. */
void info_sig_fill(vq_match_info* info, const vq_defn* defn, const vq_match_context* ctx,
                   uint32_t n) {
  // Three limits hold at once: the requested number, the room in info and the tokens of the
  // definition. The smallest one ends the loop.
  for (uint32_t t = 0; t < n && t < info->sig.size() && t < defn->tokens.count; t++) {
    info_text(&info->sig[t].name, defn->tokens.items[t].name);
    info_text(&info->sig[t].value, ctx->values[t].text);
  }
}

/* The text routines: pre-processing, tokenizing and the codes. */
int text_run(vq_session* h, vq_defn* defn, vq_match_context* ctx, const uint32_t* sens,
             uint32_t num_sens, const char* text, uint32_t flag, const run_outputs& out,
             vq_match_info* info) {
  // Single-code runs trace their steps, while multicode runs stay silent.
  const uint32_t traced = out.lists == nullptr;
  const uint32_t multicode = !traced;
  vq_match_defn_part* part = vqi_match_defn_part_of(defn);
  int rc = front(h, defn, ctx, traced, multicode);
  if (rc < 0) return rc;
  // Placed after front, which establishes that part and ctx exist, and before the text is touched,
  // so a later failure leaves placeholders in the outputs.
  rc = outputs_prepare(h, defn, ctx, num_sens, out);
  if (rc < 0) return rc;
  if (info) {
    vqi_match_info_reset(info);
    rc = vqi_match_info_preproc_prepare(info, defn->preprocessing_regexlib_count,
                                        part->preproc_scheme_count);
    if (rc < 0) return rc;
  }
  // From here on the work area's copy is edited and the caller's text is only read. A null text
  // counts as an empty one.
  vqi_utf8_copy(ctx->text, text ? text : "", sizeof ctx->text);
  rc = preproc_regexlibs(h, defn, ctx, info);
  if (rc < 0) return rc;
  if (part->preproc_scheme_count) {
    if (traced) trace(h, "Applying preproc schemes...");
    rc = vqi_match_preproc_schemes_apply(h, defn, ctx, ctx->text, info);
    // A scheme error is recorded together with the name of the definition.
    if (rc < 0) return VQI_ERROR(h, rc, VQ_MSG_MATCH_PREPROC_RUN, defn->name);
    if (traced) trace(h, "Finished applying preproc schemes");
  }
  // Taken after the regex libraries and the schemes, so it shows the text that tokenizing
  // receives.
  if (info) vqi_utf8_copy(info->preproc, ctx->text, sizeof info->preproc);

  uint32_t no_solution = 0;
  uint32_t count = 0;
  const uint32_t tokens = defn->tokens.count;
  if (defn->tokenize_defn_index != VQ_MATCH_NO_KEY) {
    if (traced) trace(h, "Data needs to be parsed");
    const uint32_t type = defn->uses_extraction_defn ? VQ_DEFN_EXTRACTION : VQ_DEFN_PARSE;
    vq_defn* tdef = nullptr;
    rc = vqi_defn_get_by_locale(h, type, (int32_t)defn->locale_code, defn->tokenize_defn_index,
                                &tdef, nullptr);
    if (rc < 0) return rc;
    if (traced) trace(h, "Calling parse defn %s...", vqi_defn_type_name_get(type));
    vq_parsed_token* records = reinterpret_cast<vq_parsed_token*>(ctx->tokenizing);
    // Cleared before the call, so slots the tokenizer does not fill carry no key or text from an
    // earlier input.
    for (uint32_t k = 0; k < VQ_MATCH_MAX_TOKENS; k++) record_clear(&ctx->tokenizing[k]);
    if (type == VQ_DEFN_PARSE)
      rc = vqi_parse(h, tdef, ctx->text, records, &count, nullptr);
    else
      rc = vqi_extract_for_match(h, tdef, ctx->text, records, &count, nullptr);
    if (rc < 0) return rc;
    if (traced) trace(h, "Done calling parse defn, rc=%d", rc);
    // Cut to the size of the table, because the mapping and the info loops below index it by this
    // count.
    if (count > VQ_MATCH_MAX_TOKENS) count = VQ_MATCH_MAX_TOKENS;
    // Both 101 and 102 count as no solution, and the run reports VQ_W_NO_SOLUTION for either.
    if (rc == 101 || rc == 102) {
      if (traced) trace(h, "Handling no-solution result...");
      no_solution = 1;
      if (info) info->no_solution = 1;
      // Only a parse definition can pass this test and go on with its records. An extraction
      // definition without a solution goes straight to the exact code.
      if (type == VQ_DEFN_PARSE && vqi_parse_defn_nosol_check(tdef)) {
        if (traced) trace(h, "Done handling no-solution result");
      } else {
        if (info) info->exact_match = 1;
        rc = exact_outputs(h, defn, ctx, num_sens, flag, out, traced);
        if (rc < 0) return rc;
        return VQ_W_NO_SOLUTION;
      }
    }
    // Without this step the codes would be built from values in the order of the tokenizing
    // definition, or left by an earlier run.
    vqi_match_tokens_map(defn, ctx->tokenizing, count, ctx->values);
    if (info) {
      rc = vqi_match_info_prepare(h, info, count, tokens, defn);
      if (rc < 0) return rc;
      for (uint32_t k = 0; k < count && k < info->token_names.size(); k++) {
        tokenizing_token_name(h, defn, tdef, k, multicode, info->token_names[k].s,
                              sizeof info->token_names[k].s);
        info_text(&info->token_values[k], ctx->tokenizing[k].text);
      }
      info_sig_fill(info, defn, ctx, tokens);
    }
  } else {
    if (traced) trace(h, "Data does not need to be parsed");
    // Without a tokenizing definition the whole text becomes the first token value, with key 0.
    // The other values are cleared so that none survives from an earlier run.
    for (uint32_t k = 0; k < VQ_MATCH_MAX_TOKENS; k++) record_clear(&ctx->values[k]);
    ctx->values[0].key = 0;
    vqi_utf8_copy(ctx->values[0].text, ctx->text, VQ_MATCH_TEXT_BUFFER);
    if (info) {
      rc = vqi_match_info_prepare(h, info, 1, 1, defn);
      if (rc < 0) return rc;
      // A definition may have no tokens at all; the name is then empty.
      const char* name = tokens ? defn->tokens.items[0].name : "";
      if (!info->token_names.empty()) {
        info_text(&info->token_names[0], name);
        info_text(&info->token_values[0], ctx->text);
      }
      if (!info->sig.empty()) {
        info_text(&info->sig[0].name, name);
        info_text(&info->sig[0].value, ctx->text);
      }
    }
  }
  if (traced) trace(h, "Generating matchcodes...");
  rc = generate(h, defn, ctx, sens, num_sens, flag, out, info);
  if (rc < 0) return rc;
  if (traced) trace(h, "Done generating matchcodes");
  // A parse definition with no-solution tokens has produced ordinary codes by now, but the caller
  // still gets the warning.
  return no_solution ? VQ_W_NO_SOLUTION : 0;
}

/* The parsed routines: the records are the token values. */
int parsed_run(vq_session* h, vq_defn* defn, vq_match_context* ctx, const uint32_t* sens,
               uint32_t num_sens, const vq_match_token_record* records, uint32_t count,
               uint32_t flag, const run_outputs& out, vq_match_info* info) {
  const uint32_t multicode = out.lists != nullptr;
  // front repeats this check; here it comes before the definition is asked whether it accepts
  // parsed input, so a refusal happens before anything is configured or filled.
  int rc = vqi_defn_runtime_check(h, defn);
  if (rc < 0) return rc;
  uint32_t allowed = 0;
  rc = vqi_defn_parsed_input_allowed(h, defn, &allowed);
  if (rc < 0) return rc;
  if (!allowed) return VQ_E_PARSED_INPUT;
  // Too many records are refused here, whereas a tokenizer's count is cut. A null pointer is
  // accepted when the count is 0.
  if (count > VQ_MATCH_MAX_TOKENS || (count && !records)) return VQ_E_ARG;
  rc = front(h, defn, ctx, 0, multicode);
  if (rc < 0) return rc;
  if (info) vqi_match_info_reset(info);
  rc = outputs_prepare(h, defn, ctx, num_sens, out);
  if (rc < 0) return rc;
  // The records arrive already split, so there is no pre-processed text to report.
  if (info) info->preproc[0] = 0;

  // Follows the records the mapping really uses: the caller's own, or the remapped ones in the
  // work area. The multicode info below is described from it.
  const vq_match_token_record* described = records;
  if (defn->parse_remapping.item_count) {
    /* The remapped records go into the tokenizing table. */
    vq_parsed_token input[VQ_MATCH_MAX_TOKENS];
    // The whole table is filled, with records past count given no key and an empty text, so the
    // remapping does not read uninitialised entries.
    for (uint32_t k = 0; k < VQ_MATCH_MAX_TOKENS; k++) {
      input[k].key = k < count ? records[k].key : VQ_MATCH_NO_KEY;
      vqi_utf8_copy(input[k].text, k < count ? records[k].text : "", sizeof input[k].text);
    }
    vq_parsed_token* remapped = reinterpret_cast<vq_parsed_token*>(ctx->tokenizing);
    for (uint32_t k = 0; k < VQ_MATCH_MAX_TOKENS; k++) record_clear(&ctx->tokenizing[k]);
    // n goes in as the number of records and is read back afterwards, since remapping can change
    // it; the result is cut to the table size.
    uint32_t n = count;
    rc = vqi_defn_parse_remapping_apply(h, defn, input, remapped, &n);
    if (rc < 0) return rc;
    count = n > VQ_MATCH_MAX_TOKENS ? VQ_MATCH_MAX_TOKENS : n;
    described = ctx->tokenizing;
  }
  vqi_match_tokens_map(defn, described, count, ctx->values);

  const uint32_t tokens = defn->tokens.count;
  if (info) {
    rc = vqi_match_info_prepare(h, info, count, tokens, defn);
    if (rc < 0) return rc;
    // Single-code info pairs match token k with mapped value k. Multicode info describes the
    // incoming records instead: the name comes from the tokenizing definition by the record's key,
    // and the value is the record's own text.
    if (!multicode) {
      for (uint32_t k = 0; k < count && k < info->token_names.size(); k++) {
        const char* name = k < tokens ? defn->tokens.items[k].name : "";
        const char* value = k < tokens ? ctx->values[k].text : "";
        info_text(&info->token_names[k], name);
        info_text(&info->token_values[k], value);
      }
      info_sig_fill(info, defn, ctx, count < tokens ? count : tokens);
    } else {
      const uint32_t ttype = defn->uses_extraction_defn ? VQ_DEFN_EXTRACTION : VQ_DEFN_PARSE;
      for (uint32_t k = 0; k < count && k < info->token_names.size(); k++) {
        info->token_names[k].s[0] = 0;
        // A record whose key lies outside the table, or whose name cannot be fetched, keeps an
        // empty name but still shows its text.
        if (defn->tokenize_defn_index != VQ_MATCH_NO_KEY && described[k].key < VQ_MATCH_MAX_TOKENS) {
          char name[VQ_MATCH_TEXT_BUFFER + 4] = "";
          if (vqi_defn_token_name_get(h, ttype, defn->tokenize_defn_index, described[k].key, 0,
                                      name) >= 0)
            info_text(&info->token_names[k], name);
        }
        info_text(&info->token_values[k], described[k].text);
      }
      uint32_t found = 0;
      for (uint32_t t = 0; t < tokens && t < VQ_MATCH_MAX_TOKENS; t++)
        if (ctx->values[t].key != VQ_MATCH_NO_KEY) found++;
      info_sig_fill(info, defn, ctx, found);
    }
  }
  rc = generate(h, defn, ctx, sens, num_sens, flag, out, info);
  return rc < 0 ? rc : 0;
}

}  // namespace

// Puts records into the order of the match tokens by way of the datatype token index. With records
// keyed 0 "Ann" and 2 "Lee", and match tokens with datatype indexes 2, 0 and 1, the values become
// "Lee", "Ann" and an empty one without a key.
void vqi_match_tokens_map(const vq_defn* defn, const vq_match_token_record* records,
                          uint32_t count, vq_match_token_record* values) {
  const vq_match_token_record* slot[VQ_MATCH_MAX_TOKENS] = {};
  // Records with a key outside the table are dropped. When two records share a key, the later one
  // wins. Null records leave the slots empty, so the values come out empty.
  for (uint32_t k = 0; records && k < count && k < VQ_MATCH_MAX_TOKENS; k++)
    if (records[k].key < VQ_MATCH_MAX_TOKENS) slot[records[k].key] = &records[k];
  /* The slots may point into values: take the texts before clearing it. */
  char texts[VQ_MATCH_MAX_TOKENS][VQ_MATCH_TEXT_BUFFER];
  uint32_t keys[VQ_MATCH_MAX_TOKENS];
  uint32_t tokens = defn->tokens.count < VQ_MATCH_MAX_TOKENS ? defn->tokens.count
                                                              : VQ_MATCH_MAX_TOKENS;
  // Two match tokens may refer to the same datatype token; each then gets a copy of its text.
  for (uint32_t i = 0; i < tokens; i++) {
    int32_t dti = defn->tokens.items[i].datatype_token_index;
    keys[i] = VQ_MATCH_NO_KEY;
    texts[i][0] = 0;
    if (dti >= 0 && dti < VQ_MATCH_MAX_TOKENS && slot[dti]) {
      keys[i] = (uint32_t)dti;
      vqi_utf8_copy(texts[i], slot[dti]->text, sizeof texts[i]);
    }
  }
  // The whole table is cleared, so entries past the definition's tokens keep nothing from an
  // earlier run.
  for (uint32_t i = 0; i < VQ_MATCH_MAX_TOKENS; i++) record_clear(&values[i]);
  for (uint32_t i = 0; i < tokens; i++) {
    values[i].key = keys[i];
    // Copies a full row of VQ_MATCH_TEXT_BUFFER bytes, so the text field of a record must be at
    // least that large.
    memcpy(values[i].text, texts[i], sizeof texts[i]);
  }
}

// Runs the schemes in order on text, which is edited in place and must have room for
// VQ_MATCH_TEXT_BUFFER bytes. Each scheme sees what the previous one left.
int vqi_match_preproc_schemes_apply(vq_session* h, const vq_defn* defn, vq_match_context* ctx,
                                    char* text, vq_match_info* info) {
  const vq_match_defn_part* part = vqi_match_defn_part_of(defn);
  if (!part || !ctx || !text) return VQ_E_ARG;
  vq_scheme_output_set* set = nullptr;
  // Once the set is taken, each path has to reach the give call below, so errors in the loop break
  // out instead of returning.
  int rc = vqi_scheme_output_pool_take(&ctx->pool, &set);
  if (rc < 0) return rc;
  // A failure here keeps the loop from starting through its rc test, and the set is still given
  // back.
  rc = vqi_scheme_output_slot_ensure(set, 0);
  for (uint32_t i = 0; rc >= 0 && i < part->preproc_scheme_count; i++) {
    // An unset place in the list is passed over. Its info entry is not written, and the later
    // schemes keep their own index i.
    if (part->preproc_schemes[i] == VQ_MATCH_NO_KEY) continue;
    vq_library_stub* stub = nullptr;
    uint32_t options = 0;
    rc = vqi_scheme_get(h, part->preproc_schemes[i], &stub, &options);
    if (rc < 0) break;
    uint32_t n = 0, found = 0;
    // The slot is shared by all schemes, so it is emptied to keep an earlier result from being
    // taken for this one.
    set->slots[0][0] = 0;
    rc = vqi_scheme_apply(h, stub, text, 1, VQ_MATCH_TEXT_BUFFER, 0, options, 0, set->slots, &n,
                          &found);
    if (rc < 0) break;
    // A positive result of a scheme is not carried on; only errors leave the loop with a nonzero
    // rc.
    rc = 0;
    if (found) vqi_utf8_copy(text, set->slots[0], VQ_MATCH_TEXT_BUFFER);
    if (info && i < info->scheme_text.size()) {
      info_text(&info->scheme_text[i], text);
      info->scheme_matched[i] = found != 0;
    }
  }
  // An error from the schemes takes precedence over one from giving the set back.
  int grc = vqi_scheme_output_pool_give(&ctx->pool);
  if (rc < 0) return rc;
  return grc < 0 ? grc : 0;
}

// Single-code run on a text, with trace lines at entry and exit. Handle and definition are tested
// before the trace reads the name; a null context is turned away later by front with VQ_E_STATE.
int match(vq_session* h, vq_defn* defn, vq_match_context* ctx, const uint32_t* sens,
          uint32_t num_sens, const char* text, uint32_t flag, char** outputs,
          vq_match_info* info) {
  if (!h || !defn) return VQ_E_ARG;
  trace(h, "Entry, name=%s, num_sens=%d, data=|%s|", defn->name, (int)num_sens,
        text ? text : "");
  run_outputs out{outputs, nullptr, nullptr};
  int rc = text_run(h, defn, ctx, sens, num_sens, text, flag, out, info);
  /* A null output and an unobtainable library end the run without exit trace. */
  if (rc != VQ_E_ARG) trace(h, "Exit, rc=%d", rc);
  return rc;
}

int vqi_match_multicode_run(vq_session* h, vq_defn* defn, vq_match_context* ctx,
                            const uint32_t* sens, uint32_t num_sens, const char* text,
                            uint32_t flag, vq_match_multicode_entry** outputs, uint32_t* counts,
                            vq_match_info* info) {
  if (!h || !defn) return VQ_E_ARG;
  // text_run tells a multicode run by its non-null lists, so a null array must be refused here
  // when codes are requested. A null counts is caught later by outputs_prepare.
  if (num_sens && !outputs) return VQ_E_ARG;
  run_outputs out{nullptr, outputs, counts};
  /* The rule and output parts of an info describe a single sensitivity. */
  return text_run(h, defn, ctx, sens, num_sens, text, flag, out, info);
}

// Unlike match, this routine writes no entry or exit trace, and parsed_run calls front with
// tracing off.
int vqi_match_parsed_run(vq_session* h, vq_defn* defn, vq_match_context* ctx,
                         const uint32_t* sens, uint32_t num_sens,
                         const vq_match_token_record* records, uint32_t count, uint32_t flag,
                         char** outputs, vq_match_info* info) {
  if (!h || !defn) return VQ_E_ARG;
  run_outputs out{outputs, nullptr, nullptr};
  return parsed_run(h, defn, ctx, sens, num_sens, records, count, flag, out, info);
}

int vqi_match_parsed_multicode_run(vq_session* h, vq_defn* defn, vq_match_context* ctx,
                                   const uint32_t* sens, uint32_t num_sens,
                                   const vq_match_token_record* records, uint32_t count,
                                   uint32_t flag, vq_match_multicode_entry** outputs,
                                   uint32_t* counts, vq_match_info* info) {
  if (!h || !defn) return VQ_E_ARG;
  // As with the text routine, a null array would otherwise be taken for a single-code run.
  if (num_sens && !outputs) return VQ_E_ARG;
  run_outputs out{nullptr, outputs, counts};
  return parsed_run(h, defn, ctx, sens, num_sens, records, count, flag, out, info);
}
