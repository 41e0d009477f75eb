/*
** This file implements the standardize run time: the handle's
** standardization work area and the two runs that turn a value into its
** standard form with a standardization definition. The string run splits
** the value with the definition's incoming parse definition (or takes it
** whole as the first token), the parsed run takes the caller's tokens;
** both run every token of the definition through the same pipeline (trim,
** automatic uppercasing, regex libraries, schemes, transformation regex
** libraries, casing), join the results with the tokens' separators and
** post-process the joined text with a regex library and a casing.
**
** A parse without a solution, or one stopped at its resource limit, puts
** the string run into whole-string mode: the input is cased as a whole
** and only post-processed.
**
** Nothing here allocates except through a stand info: the texts live in
** the work area's two arrays of token records and in fixed local buffers.
*/
#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_stand.h"
#include "vqi_upper.h"
#include "vqi_stdzn.h"
#include "vqi_parse.h"
#include "vqi_case.h"
#include "../core/vqi_datatype.h"
#include "../core/vqi_encoding.h"
#include "../core/vqi_error.h"
#include "../core/vqi_rc.h"
#include "../core/vqi_trace.h"
#include "../core/vqi_util.h"
#include "../core/vqi_workareas.h"
#include "../libraries/vqi_regexlib.h"
#include "../libraries/vqi_scheme.h"

static const char VQ_MODULE[] = "tmstand";

/* ======================================================================
** The work area
*/

/* Sets every record of an array of VQ_STAND_TOKENS to no token, empty. */
static void records_clear(vq_parsed_token* records) {
  for (uint32_t i = 0; i < VQ_STAND_TOKENS; i++) {
    records[i].key = VQ_DEFN_NONE;
    records[i].text[0] = '\0';
  }
}

/*
** Makes the handle's standardization work area: both token arrays (no
** token, empty text) and the scheme output pool. 0, -600 when memory runs
** out, or the pool's failure; nothing is left behind on failure.
*/
int vqi_stand_context_create(void** area) {
  assert(area);
  *area = NULL;
  vq_stand_context* ctx = (vq_stand_context*)calloc(1, sizeof *ctx);
  if (!ctx) return VQ_E_MEMORY;
  ctx->parse_slots = (vq_parsed_token*)calloc(VQ_STAND_TOKENS, sizeof *ctx->parse_slots);
  ctx->tokens = (vq_parsed_token*)calloc(VQ_STAND_TOKENS, sizeof *ctx->tokens);
  if (!ctx->parse_slots || !ctx->tokens) {
    vqi_stand_context_free(ctx);
    return VQ_E_MEMORY;
  }
  records_clear(ctx->parse_slots);
  records_clear(ctx->tokens);
  int rc = vqi_scheme_output_pool_init(&ctx->pool);
  if (rc < 0) {
    vqi_stand_context_free(ctx);
    return rc;
  }
  ctx->pool_ready = 1;
  *area = ctx;
  return 0;
}

/* Frees a work area made by vqi_stand_context_create; none is a success. */
int vqi_stand_context_free(void* area) {
  vq_stand_context* ctx = (vq_stand_context*)area;
  if (!ctx) return 0;
  if (ctx->pool_ready) (void)vqi_scheme_output_pool_free(&ctx->pool);
  free(ctx->parse_slots);
  free(ctx->tokens);
  free(ctx);
  return 0;
}

/* Copies one data-type token, index and text. 0. */
int vqi_datatype_token_copy(const vq_datatype_token* source, vq_datatype_token* target) {
  assert(source && target);
  target->index = source->index;
  vqi_strlcpy(target->text, source->text, sizeof target->text);
  return 0;
}

/* ======================================================================
** Settings of the definition and its tokens
*/

/* The definition-wide case settings, with their defaults for a definition
** whose type part is missing. */
typedef struct stand_case_settings {
  uint32_t case_type;
  uint32_t case_defn;
  uint32_t post_case_type;
  uint32_t post_case_defn;
} stand_case_settings;

static stand_case_settings defn_case_settings(const vq_defn* defn) {
  stand_case_settings s = {VQ_CASE_UPPER, VQ_DEFN_NONE, VQ_CASE_NONE, VQ_DEFN_NONE};
  const vq_stdzn_defn_part_rec* part = vqi_stdzn_part(defn);
  if (part) {
    s.case_type = part->case_type;
    s.case_defn = part->case_defn_index;
    s.post_case_type = part->post_case_type;
    s.post_case_defn = part->post_case_defn_index;
  }
  return s;
}

/* The number of the definition's tokens the run handles: the data model
** holds at most VQ_STAND_TOKENS. */
static uint32_t defn_token_count(const vq_defn* defn) {
  uint32_t n = defn->tokens.count;
  return n > VQ_STAND_TOKENS ? VQ_STAND_TOKENS : n;
}

/* 1 when the definition tokenizes its input with a parse definition. An
** extraction definition named as tokenizer is not run: such a definition
** takes its input whole, as when it names none. */
static int has_parse_tokenizer(const vq_defn* defn) {
  return defn->tokenize_defn_index != VQ_DEFN_NONE && !defn->uses_extraction_defn;
}

/* ======================================================================
** Casing
*/

/* The target case type of a case definition. 0. */
static int case_defn_target_get(const vq_defn* case_defn, uint32_t* type) {
  *type = vqi_case_defn_target_case(case_defn);
  return 0;
}

/*
** Fetches the case definition case_index (type 0) in defn's locale; none
** for -1. A failure of the look-up is returned.
*/
static int case_defn_fetch(vq_session* h, const vq_defn* defn, uint32_t case_index,
                           vq_defn** out) {
  *out = NULL;
  if (case_index == VQ_DEFN_NONE) return 0;
  int rc = vqi_defn_get_by_locale(h, VQ_DEFN_CASE, (int32_t)defn->locale_code, case_index, out,
                                  NULL);
  return rc < 0 ? rc : 0;
}

/*
** Cases text (a buffer of at least VQ_STAND_TEXT_BUFFER bytes) in place
** by type through the casing run times, under the case definition when
** one is given and its target case is None or type (a definition made for
** another case is not used). None leaves the text. 0 or the casing's
** failure.
*/
static int case_by_type(vq_session* h, const vq_defn* case_defn, uint32_t type, char* text) {
  if (type != VQ_CASE_UPPER && type != VQ_CASE_LOWER && type != VQ_CASE_PROPER) return 0;
  if (text[0] == '\0') return 0;
  uint32_t target = VQ_CASE_NONE;
  if (case_defn && (case_defn_target_get(case_defn, &target) != 0 ||
                    (target != VQ_CASE_NONE && target != type)))
    case_defn = NULL;
  char out[VQ_STAND_TEXT_BUFFER];
  int rc = type == VQ_CASE_UPPER   ? vqi_uppercase_apply(h, case_defn, text, out, sizeof out, 0, NULL)
           : type == VQ_CASE_LOWER ? vqi_lowercase_apply(h, case_defn, text, out, sizeof out, 0, NULL)
                                   : vqi_propercase_apply(h, case_defn, text, out, sizeof out, 0, NULL);
  if (rc < 0) return rc;
  memcpy(text, out, strlen(out) + 1);
  return 0;
}

/*
** The whole-string casing: only the tokens' own case settings count. When
** the definition has tokens whose case types all agree, that case is
** applied with their common case definition (the definition's when theirs
** differ); otherwise output is text unchanged. 0 or a failure.
*/
int vqi_stdzn_whole_string_case(vq_session* h, const vq_defn* defn, const char* text,
                                char* output) {
  assert(defn && text && output);
  vqi_utf8_copy(output, text, VQ_STAND_TEXT_BUFFER);
  uint32_t n = defn_token_count(defn);
  if (n == 0) return 0;
  uint32_t type = VQ_CASE_NONE, index = VQ_DEFN_NONE;
  int same_index = 1;
  for (uint32_t i = 0; i < n; i++) {
    const vq_stdzn_token_part* part = vqi_stdzn_token_part(&defn->tokens.items[i]);
    uint32_t t = part ? part->case_type : (uint32_t)VQ_CASE_NONE;
    uint32_t d = part ? part->case_defn_index : VQ_DEFN_NONE;
    if (i == 0) {
      type = t;
      index = d;
    } else {
      if (t != type) return 0;
      if (d != index) same_index = 0;
    }
  }
  if (!same_index) index = defn_case_settings(defn).case_defn;
  vq_defn* case_defn = NULL;
  int rc = case_defn_fetch(h, defn, index, &case_defn);
  if (rc < 0) return rc;
  return case_by_type(h, case_defn, type, output);
}

/*
** The post-processing casing of text (in place, VQ_STAND_TEXT_BUFFER
** bytes). The case definition (post-processing one, else the tokens'
** default one) is kept only when its target case is the post-processing
** case. parsed: a post-processing case of None does nothing at all. 0 or
** a failure.
*/
static int post_case(vq_session* h, const vq_defn* defn, char* text, int parsed) {
  stand_case_settings s = defn_case_settings(defn);
  if (parsed && s.post_case_type == VQ_CASE_NONE) return 0;
  uint32_t chosen = s.post_case_defn != VQ_DEFN_NONE ? s.post_case_defn : s.case_defn;
  vq_defn* case_defn = NULL;
  int rc = case_defn_fetch(h, defn, chosen, &case_defn);
  if (rc < 0) return rc;
  uint32_t target = VQ_CASE_NONE;
  if (case_defn && (case_defn_target_get(case_defn, &target) != 0 || target != s.post_case_type))
    case_defn = NULL;
  /* None with a kept definition is the general casing of that definition,
  ** which needs the definition's own settings; without it nothing happens. */
  return case_by_type(h, case_defn, s.post_case_type, text);
}

/* ======================================================================
** Token mapping and the tokenize token list
*/

/*
** Maps count tokenizer records to the token buffers: each record whose
** token index is not -1 is entered under its index (later records replace
** earlier ones); buffer i of each standardization token i takes the record
** under the token's key, or no token and empty text. Records are trusted
** to hold indexes below VQ_STAND_TOKENS (-1 aside). 0.
*/
int vqi_stdzn_tokens_map(const vq_defn* defn, const vq_parsed_token* records, uint32_t count,
                         vq_parsed_token* buffers) {
  assert(defn && buffers && (records || count == 0));
  const vq_parsed_token* table[VQ_STAND_TOKENS] = {NULL};
  if (count > VQ_STAND_TOKENS) count = VQ_STAND_TOKENS;
  for (uint32_t r = 0; r < count; r++) {
    uint32_t key = records[r].key;
    if (key == VQ_DEFN_NONE) continue;
    assert(key < VQ_STAND_TOKENS);
    if (key < VQ_STAND_TOKENS) table[key] = &records[r];
  }
  uint32_t n = defn_token_count(defn);
  for (uint32_t i = 0; i < n; i++) {
    buffers[i].key = VQ_DEFN_NONE;
    buffers[i].text[0] = '\0';
    int32_t key = defn->tokens.items[i].datatype_token_index;
    if (key < 0 || key >= (int32_t)VQ_STAND_TOKENS || !table[key]) continue;
    buffers[i].key = (uint32_t)key;
    vqi_utf8_copy(buffers[i].text, table[key]->text, VQ_STAND_TEXT_BUFFER);
  }
  return 0;
}

/*
** The name and key of tokenizer position k: token k of the definition's
** parse definition, or without one token k of its data type. A position
** that neither has gets an empty name and key k.
*/
static void tokenizer_token_get(vq_session* h, const vq_defn* defn, const vq_defn* parse,
                                uint32_t k, const char** name, uint32_t* key) {
  *name = "";
  *key = k;
  if (has_parse_tokenizer(defn)) {
    if (parse && k < parse->tokens.count) {
      *name = parse->tokens.items[k].name;
      int32_t dk = parse->tokens.items[k].datatype_token_index;
      *key = dk < 0 ? VQ_DEFN_NONE : (uint32_t)dk;
    }
    return;
  }
  vq_datatype* dt = NULL;
  if (defn->datatype_index == VQ_DEFN_NONE ||
      vqi_datatype_get_by_locale(h, (int32_t)defn->locale_code, defn->datatype_index, &dt) != 0 ||
      !dt || k >= dt->token_count)
    return;
  *name = dt->tokens[k].text;
  *key = dt->tokens[k].index;
}

/*
** Writes the tokenize token list of the stand info (sized already): first
** each tokenizer position k gives entry j, j the first standardization
** token whose buffer carries k's key, its name and j's mapped text; then
** each position that found no token takes the next entry after those,
** with its name and the text of record k. Only entries below the tokenize
** token count are written.
*/
static void tokenize_list_write(vq_session* h, const vq_defn* defn, const vq_parsed_token* buffers,
                                const vq_parsed_token* records, vq_stand_info* info) {
  uint32_t K = info->tokenize_token_count, n = info->token_count;
  const vq_defn* parse = NULL;
  if (has_parse_tokenizer(defn)) {
    vq_defn* p = NULL;
    uint32_t errors = h->error_count; /* a missing one only leaves names empty */
    if (vqi_defn_get_by_locale(h, VQ_DEFN_PARSE, (int32_t)defn->locale_code,
                               defn->tokenize_defn_index, &p, NULL) == 0)
      parse = p;
    else
      vqi_defn_errors_put_back(h, errors);
  }
  uint8_t placed[VQ_STAND_TOKENS] = {0};
  uint32_t next = 0;
  for (uint32_t k = 0; k < K; k++) {
    const char* name;
    uint32_t key;
    tokenizer_token_get(h, defn, parse, k, &name, &key);
    for (uint32_t j = 0; j < n; j++) {
      if (buffers[j].key != key || key == VQ_DEFN_NONE) continue;
      placed[k] = 1;
      if (j < K) {
        vqi_stand_info_text_set(info->tokenize_names[j], name);
        vqi_stand_info_text_set(info->tokenize_values[j], buffers[j].text);
        if (j + 1 > next) next = j + 1;
      }
      break;
    }
  }
  for (uint32_t k = 0; k < K && next < K; k++) {
    if (placed[k]) continue;
    const char* name;
    uint32_t key;
    tokenizer_token_get(h, defn, parse, k, &name, &key);
    vqi_stand_info_text_set(info->tokenize_names[next], name);
    vqi_stand_info_text_set(info->tokenize_values[next], records ? records[k].text : "");
    next++;
  }
}

/* ======================================================================
** The per-token pipeline
*/

/* Copies a library's output back into the token's text (bounded). */
static void text_take(char* text, const char* result) {
  vqi_utf8_copy(text, result, VQ_STAND_TEXT_BUFFER);
}

/*
** Applies a list of regex libraries in order to text (in place). Per
** library, matched[r] and texts[r] (both may be none) record whether a
** rule matched and the text after it. 0 or the failure of getting or
** applying a library.
*/
static int regexlibs_apply(vq_session* h, const uint32_t* libs, uint32_t count, char* text,
                           uint32_t* matched, char** texts) {
  for (uint32_t r = 0; r < count; r++) {
    vq_library_stub* stub = NULL;
    int rc = vqi_regexlib_get(h, libs[r], &stub);
    if (rc < 0) return rc;
    char out[VQ_EXPORT_SHORT_BUFFER];
    int conv = 0;
    int any = vqi_regexlib_apply_rc(h, stub, text, out, 0, NULL, &conv);
    if (conv < 0) return conv;
    if (any) text_take(text, out);
    if (matched) matched[r] = any ? 1u : 0u;
    if (texts) vqi_stand_info_text_set(texts[r], text);
  }
  return 0;
}

/*
** Applies the token's schemes in order to text (in place), with one output
** set of the work area's pool. Records per scheme as regexlibs_apply (a
** scheme matched when it replaced something). 0 or the first failure; the
** set goes back to the pool in every case.
*/
static int schemes_apply(vq_session* h, vq_stand_context* area, const vq_defn_token* token,
                         char* text, uint32_t* matched, char** texts) {
  vq_scheme_output_set* set = NULL;
  int rc = vqi_scheme_output_pool_take(&area->pool, &set);
  if (rc < 0) return rc;
  for (uint32_t s = 0; s < token->scheme_count && rc >= 0; s++) {
    vq_library_stub* stub = NULL;
    uint32_t options = 0;
    rc = vqi_scheme_get(h, token->schemes[s], &stub, &options);
    if (rc < 0) break;
    uint32_t produced = 0, found = 0;
    char* outputs[1] = {set->slots[0]};
    outputs[0][0] = '\0';
    rc = vqi_scheme_apply(h, stub, text, 1, VQ_STAND_TEXT_BUFFER, 0, options, 0, outputs,
                          &produced, &found);
    if (rc < 0) break;
    text_take(text, outputs[0]);
    if (matched) matched[s] = found > 0 ? 1u : 0u;
    if (texts) vqi_stand_info_text_set(texts[s], text);
  }
  (void)vqi_scheme_output_pool_give(&area->pool);
  return rc < 0 ? rc : 0;
}

/*
** Runs every standardization token of the definition (in definition order)
** through the pipeline on the text of its buffer: trim, automatic
** uppercasing, regex libraries, trim, schemes, transformation regex
** libraries, trim, casing. With a stand info, the info is sized first and
** the tokenize token list written (records and tokenize_count are the
** tokenizer's), then every stage recorded. 0 or the first failure.
*/
int vqi_stdzn_token_process(vq_session* h, const vq_defn* defn, vq_stand_context* area,
                            vq_parsed_token* buffers, const vq_parsed_token* records,
                            uint32_t tokenize_count, vq_stand_info* info) {
  assert(h && defn && area && buffers);
  uint32_t n = defn_token_count(defn);
  if (tokenize_count > VQ_STAND_TOKENS) tokenize_count = VQ_STAND_TOKENS;
  if (info) {
    int rc = vqi_stand_info_size(info, defn, n, tokenize_count);
    if (rc < 0) return VQI_ERROR(h, rc, VQ_MSG_DEFN_MEMORY,
                                   "Allocating memory for the standardization info.");
    tokenize_list_write(h, defn, buffers, records, info);
  }
  stand_case_settings defaults = defn_case_settings(defn);
  for (uint32_t i = 0; i < n; i++) {
    const vq_defn_token* token = &defn->tokens.items[i];
    const vq_stdzn_token_part* part = vqi_stdzn_token_part(token);
    char* text = buffers[i].text;
    text[vqi_utf8_cut(text, strnlen(text, VQ_STAND_TEXT_MAX))] = '\0';

    if (!part || part->trim) vqi_utf8_trim(text);
    if (info) vqi_stand_info_text_set(info->trimmed[i], text);

    if (token->automatic_uppercasing) vqi_upper(h, text, VQ_STAND_TEXT_BUFFER);
    if (info) vqi_stand_info_text_set(info->uppercased[i], text);

    int rc = regexlibs_apply(h, token->regexlibs, token->regexlib_count, text,
                             info ? info->regexlib_matched[i] : NULL,
                             info ? info->regexlib_texts[i] : NULL);
    if (rc < 0) return rc;
    vqi_utf8_trim(text);
    if (info) vqi_stand_info_text_set(info->normalized[i], text);

    if (token->scheme_count > 0) {
      rc = schemes_apply(h, area, token, text, info ? info->scheme_matched[i] : NULL,
                         info ? info->scheme_texts[i] : NULL);
      if (rc < 0) return rc;
    }
    if (info) vqi_stand_info_text_set(info->standardized[i], text);

    if (part) {
      rc = regexlibs_apply(h, part->trans_regexlibs, part->trans_regexlib_count, text,
                           info ? info->trans_matched[i] : NULL,
                           info ? info->trans_texts[i] : NULL);
      if (rc < 0) return rc;
    }
    vqi_utf8_trim(text);
    if (info) vqi_stand_info_text_set(info->transformed[i], text);

    uint32_t type = defaults.case_type, case_index = defaults.case_defn;
    if (part && part->own_case) {
      type = part->case_type;
      case_index = part->case_defn_index;
    }
    vq_defn* case_defn = NULL;
    rc = case_defn_fetch(h, defn, case_index, &case_defn);
    if (rc < 0) return rc;
    rc = case_by_type(h, case_defn, type, text);
    if (rc < 0) return rc;
    if (info) {
      vqi_stand_info_text_set(info->cased[i], text);
      info->case_applied[i] = type != VQ_CASE_NONE ? 1u : 0u;
    }
  }
  return 0;
}

/* ======================================================================
** Join
*/

/*
** Joins the first count token buffers into output (VQ_STAND_TEXT_BUFFER
** bytes): empty texts add nothing, not even a separator; a non-empty text
** after others gets its token's separator first when the token uses one
** (one blank for an empty separator text). The output stops before a
** separator that would reach 1024 bytes and never exceeds 1024 bytes.
** With a stand info the result becomes its precased text. 0.
*/
int vqi_stdzn_tokens_join(const vq_defn* defn, const vq_parsed_token* buffers, uint32_t count,
                          char* output, vq_stand_info* info) {
  assert(defn && buffers && output);
  uint32_t n = defn_token_count(defn);
  if (count > n) count = n; /* positions beyond the tokens are empty */
  uint32_t L = 0;
  output[0] = '\0';
  for (uint32_t i = 0; i < count; i++) {
    const char* text = buffers[i].text;
    if (text[0] == '\0') continue;
    const vq_defn_token* token = &defn->tokens.items[i];
    if (L > 0 && token->use_separator) {
      size_t sep = strnlen(token->separator, VQ_DEFN_TOKEN_SEP_MAX);
      if (sep > 0) {
        if (L + sep >= VQ_STAND_TEXT_MAX) break;
        memcpy(output + L, token->separator, sep);
        L += (uint32_t)sep;
      } else {
        output[L++] = ' ';
        if (L >= VQ_STAND_TEXT_MAX) break;
      }
      output[L] = '\0';
    }
    L += vqi_utf8_copy(output + L, text, VQ_STAND_TEXT_BUFFER - L);
    if (L >= VQ_STAND_TEXT_MAX) break;
  }
  output[L] = '\0';
  if (info) vqi_stand_info_text_set(info->precased, output);
  return 0;
}

/* ======================================================================
** The runs
*/

/*
** The post-processing shared by both runs: the definition's
** post-processing regex library over output (the stand info records
** whether it matched, and the output), then the post-processing casing.
** 0 or a failure.
*/
static int post_process(vq_session* h, const vq_defn* defn, char* output, vq_stand_info* info,
                        int parsed) {
  if (defn->postprocessing_regexlib != VQ_DEFN_NONE) {
    uint32_t matched = 0;
    int rc = regexlibs_apply(h, &defn->postprocessing_regexlib, 1, output, &matched, NULL);
    if (rc < 0) return rc;
    if (info) info->postproc_matched = matched;
  }
  if (info) {
    vqi_stand_info_text_set(info->postproc_output, output);
    vqi_stand_info_text_set(info->pre_postcased, output);
  }
  return post_case(h, defn, output, parsed);
}

/*
** The string run of input (VQ_STAND_TEXT_BUFFER bytes, UTF-8) into output
** (same size). Result: 103 when the output equals the input, else the
** parse's warning (101, 102, ...), else 0; or the first failure.
*/
int vqi_stdzn_run(vq_session* h, const vq_defn* defn, vq_stand_context* area, const char* input,
                  char* output, vq_stand_info* info) {
  assert(h && defn && area && input && output && input != output);
  output[0] = '\0';
  if (info) vqi_stand_info_clear(info);
  int rc = vqi_defn_runtime_check(h, defn);
  if (rc < 0) return rc;
  records_clear(area->tokens);

  int parse_rc = 0, whole = 0;
  uint32_t tokenize_count = 0;
  if (has_parse_tokenizer(defn)) {
    vq_defn* parse = NULL;
    rc = vqi_defn_get_by_locale(h, VQ_DEFN_PARSE, (int32_t)defn->locale_code,
                                defn->tokenize_defn_index, &parse, NULL);
    if (rc < 0) return rc;
    records_clear(area->parse_slots);
    parse_rc = vqi_parse(h, parse, input, area->parse_slots, &tokenize_count, NULL);
    if (parse_rc < 0) return parse_rc;
    if (parse_rc == VQ_W_PARSE_NO_SOLUTION || parse_rc == VQ_W_PARSE_LIMIT) {
      whole = 1;
      if (info) info->whole_string = 1;
    }
  }
  if (has_parse_tokenizer(defn) && !whole) {
    if (tokenize_count > VQ_STAND_TOKENS) tokenize_count = VQ_STAND_TOKENS;
    for (uint32_t k = 0; k < tokenize_count; k++)
      if (area->parse_slots[k].key != VQ_DEFN_NONE && area->parse_slots[k].key >= VQ_STAND_TOKENS)
        area->parse_slots[k].key = VQ_DEFN_NONE; /* the data model has 32 tokens */
    vqi_stdzn_tokens_map(defn, area->parse_slots, tokenize_count, area->tokens);
  } else {
    tokenize_count = 1;
    area->tokens[0].key = 0;
    vqi_utf8_copy(area->tokens[0].text, input, VQ_STAND_TEXT_BUFFER);
    if (!has_parse_tokenizer(defn)) {
      /* The whole input is the one tokenizer record. */
      records_clear(area->parse_slots);
      area->parse_slots[0] = area->tokens[0];
    }
  }
  if (VQI_TRACING(h))
    vqi_trace(h, 0, VQ_MODULE, "vqi_stdzn_run", "%s: %u tokenizer tokens, whole string %d",
              defn->name, tokenize_count, whole);

  if (!whole) {
    rc = vqi_stdzn_token_process(h, defn, area, area->tokens, area->parse_slots, tokenize_count,
                                 info);
    if (rc < 0) return rc;
  }
  char joined[VQ_STAND_TEXT_BUFFER];
  if (whole) {
    /* The one buffer is joined as the first token would be: as it is. */
    vqi_utf8_copy(joined, area->tokens[0].text, sizeof joined);
    rc = vqi_stdzn_whole_string_case(h, defn, joined, output);
    if (rc < 0) return rc;
    if (info) vqi_stand_info_text_set(info->precased, output);
  } else {
    vqi_stdzn_tokens_join(defn, area->tokens, tokenize_count, joined, info);
    memcpy(output, joined, strlen(joined) + 1);
  }
  rc = post_process(h, defn, output, info, 0);
  if (rc < 0) return rc;
  if (strcmp(output, input) == 0) return VQ_W_STAND_UNCHANGED;
  return parse_rc > 0 ? parse_rc : 0;
}

/*
** The parsed run of count caller records (keys -1 or below
** VQ_STAND_TOKENS, texts imported; checked by the caller) into output
** (VQ_STAND_TEXT_BUFFER bytes). -702 for a definition that does not take
** parsed input. 0 or the first failure; never 103.
*/
int vqi_stdzn_parsed_run(vq_session* h, const vq_defn* defn, vq_stand_context* area,
                         const vq_parsed_token* records, uint32_t count, char* output,
                         vq_stand_info* info) {
  assert(h && defn && area && output && (records || count == 0));
  assert(count <= VQ_STAND_TOKENS);
  output[0] = '\0';
  if (info) vqi_stand_info_clear(info);
  int rc = vqi_defn_runtime_check(h, defn);
  if (rc < 0) return rc;
  uint32_t allowed = 0;
  rc = vqi_defn_parsed_input_allowed(h, defn, &allowed);
  if (rc < 0) return rc;
  if (!allowed) return VQI_ERROR(h, VQ_E_NO_PARSED_INPUT, VQ_MSG_STAND_PARSED_INPUT, defn->name);

  if (defn->parse_remapping.item_count > 0) {
    /* The remapping reads the caller's values by key. */
    vq_parsed_token* by_key = area->parse_slots;
    records_clear(by_key);
    for (uint32_t r = 0; r < count; r++)
      if (records[r].key != VQ_DEFN_NONE && records[r].key < VQ_STAND_TOKENS)
        by_key[records[r].key] = records[r];
    vq_parsed_token remapped[VQ_STAND_TOKENS];
    uint32_t remapped_count = 0;
    rc = vqi_defn_parse_remapping_apply(h, defn, by_key, remapped, &remapped_count);
    if (rc < 0) return rc;
    if (remapped_count > VQ_STAND_TOKENS) remapped_count = VQ_STAND_TOKENS;
    for (uint32_t k = 0; k < remapped_count; k++)
      if (remapped[k].key != VQ_DEFN_NONE && remapped[k].key >= VQ_STAND_TOKENS)
        remapped[k].key = VQ_DEFN_NONE;
    vqi_stdzn_tokens_map(defn, remapped, remapped_count, area->tokens);
    rc = vqi_stdzn_token_process(h, defn, area, area->tokens, remapped, count, info);
  } else {
    vqi_stdzn_tokens_map(defn, records, count, area->tokens);
    rc = vqi_stdzn_token_process(h, defn, area, area->tokens, records, count, info);
  }
  if (rc < 0) return rc;
  vqi_stdzn_tokens_join(defn, area->tokens, defn_token_count(defn), output, info);
  rc = post_process(h, defn, output, info, 1);
  return rc < 0 ? rc : 0;
}
