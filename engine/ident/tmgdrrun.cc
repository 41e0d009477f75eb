/*
** The gender run time: the handle's gender work area, the run over the
** tokens of a gender definition (chop, uppercase, trim, normalise, look up
** in the vocabularies, else test the match regex libraries), the choice of
** the winner and the back ends of the ten vq_gender_determine calls.
**
** Scores are signed 32-bit counters indexed by the first byte of a value
** text taken as unsigned, so two values that begin with the same byte
** share one score; a run sets to 0 only the counters of its definition's
** values. Without an info the run allocates nothing itself: its buffers
** are the work area's, and only the chop result comes from the chopper.
**
** The tokenizing definition is taken as an extraction definition (type 1)
** whenever the gender definition marks it as one, never as the parse
** definition of the same index: the string calls then tokenise through
** vqi_extract_for_match, and the input tokens are named by that
** definition's tokens. An input token whose key names no token of the
** tokenizing definition has the empty name and matches no token.
*/
#include <stdlib.h>
#include <string.h>

#include <type_traits>

#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_case.h"
#include "vqi_extract_match.h"
#include "vqi_gender.h"
#include "vqi_regexlib.h"
#include "vqi_util.h"
#include "vqi_vocab.h"
#include "vqi_workareas.h"
#include "vqx.h"

static const char VQ_MODULE[] = "tmgdrrun";

/* The definition named when a call names none. */
static const char DEFAULT_DEFN[] = "Name";

/* The public token record is the internal one. */
static_assert(sizeof(vq_token_value) == sizeof(vq_parsed_token) &&
                  offsetof(vq_token_value, value) == offsetof(vq_parsed_token, text),
              "vq_token_value and vq_parsed_token must share their layout");

/* ======================================================================
** Work area
*/

int vqi_gender_context_create(void** area) {
  *area = NULL;
  vq_gender_context* ctx = (vq_gender_context*)calloc(1, sizeof *ctx);
  if (!ctx) return VQ_E_MEMORY;
  *area = ctx;
  return 0;
}

int vqi_gender_context_free(void* area) {
  free(area);
  return 0;
}

/* ======================================================================
** Scores and the winner
*/

static int32_t* score_of(vq_gender_context* ctx, const char* value) {
  return &ctx->scores[(unsigned char)value[0]];
}

/* The value text of the first (or last) value with the default flag, or
** "". */
static const char* default_value(const vq_gender_defn_part* part, int last) {
  const char* found = "";
  for (uint32_t g = 0; part && g < part->value_count; g++)
    if (part->values[g].dflt_flag) {
      found = part->values[g].value;
      if (!last) break;
    }
  return found;
}

/* The single highest positive score wins and R takes its value; with a
** tie or no positive score R stays. *found tells which. */
static void value_choose(const vq_gender_defn_part* part, vq_gender_context* ctx, char* r,
                         int* found, vq_gender_info* info) {
  *found = 0;
  int32_t best = 0;
  uint32_t winner = 0;
  for (uint32_t g = 0; part && g < part->value_count; g++) {
    int32_t s = *score_of(ctx, part->values[g].value);
    if (s == best) {
      *found = 0;
    } else if (s > best) {
      *found = 1;
      winner = g;
      best = s;
    }
    if (info) vqi_gender_info_score_set(info, g, s);
  }
  if (*found) vqi_strlcpy(r, part->values[winner].value, VQ_GENDER_VALUE_BUFFER);
}

/* 1 when some value of the definition has a score above 0. */
static int any_positive(const vq_gender_defn_part* part, vq_gender_context* ctx) {
  for (uint32_t g = 0; part && g < part->value_count; g++)
    if (*score_of(ctx, part->values[g].value) > 0) return 1;
  return 0;
}

/* ======================================================================
** Scoring one word
*/

typedef struct word_run {
  vq_session* h;
  vq_gender_context* ctx;
  const vq_defn_token* token;
  const vq_gender_token_part* part;
  uint32_t t;
  uint32_t w;
  vq_gender_info* info;
} word_run;

/* The vocabulary stage with W0 and W of the work area; *hit when a
** vocabulary category matched a token category. */
static int vocab_lookup(const word_run* s, int* hit) {
  *hit = 0;
  vq_gender_context* ctx = s->ctx;
  const vq_gender_token_part* p = s->part;
  if (ctx->w[0] == '\0') return 0;
  for (uint32_t v = 0; v < p->vocab_count; v++) {
    if (p->vocabs[v].library == VQ_DEFN_NONE) continue;
    vq_vocab* vocab = NULL;
    int rc = vqi_vocab_get(s->h, p->vocabs[v].library, &vocab);
    if (rc < 0) return rc;
    if (!vocab) continue;
    const vq_fuzzy_vocab_lookup_params* params = &p->fuzzy_params[v];
    uint32_t found = 0;
    const vq_vocab_word_entry* entry = NULL;
    rc = vqi_vocab_word_lookup(s->h, vocab, ctx->w, params, &found, &entry);
    if (rc < 0) return rc;
    if (!found || !entry) continue;
    const char* fuzzy = params->enabled && strcmp(entry->word, ctx->w) != 0 ? entry->word : "";
    for (uint32_t k = 0; k < entry->category_count; k++) {
      uint32_t at = entry->slots[k].category;
      if (at >= vocab->category_count) continue;
      const char* name = vocab->categories[at].abbreviation;
      int matched = 0;
      for (uint32_t g = 0; g < p->category_count; g++) {
        if (strcmp(name, p->categories[g].abbrev) != 0) continue;
        matched = 1;
        *hit = 1;
        ++*score_of(ctx, p->categories[g].value);
        if (s->info) {
          rc = vqi_gender_info_word_record_add(s->info, ctx->w0, ctx->w, fuzzy,
                                               p->categories[g].value);
          if (rc >= 0)
            rc = vqi_gender_info_vocab_cat_add(s->info, s->t, s->w, v, name,
                                               p->categories[g].value);
          if (rc < 0) return rc;
        }
      }
      if (s->info && !matched) {
        rc = vqi_gender_info_vocab_cat_add(s->info, s->t, s->w, v, name, "");
        if (rc < 0) return rc;
      }
    }
    if (s->info && params->enabled && entry->category_count > 0) {
      rc = vqi_gender_info_fuzzy_add(s->info, s->t, s->w, v, fuzzy);
      if (rc < 0) return rc;
    }
    if (p->vocabs[v].stop) break;
  }
  return 0;
}

/* Scores word w (text as chopped) of token t. */
static int word_score(const word_run* s, const char* text) {
  vq_session* h = s->h;
  vq_gender_context* ctx = s->ctx;
  const vq_gender_token_part* p = s->part;
  vqi_utf8_copy(ctx->w0, text, VQ_GENDER_TEXT_MAX + 1);
  int rc = 0;
  if (s->info && (rc = vqi_gender_info_word_set(s->info, s->t, s->w, 0, ctx->w0)) < 0) return rc;
  memcpy(ctx->w, ctx->w0, sizeof ctx->w);
  if (s->token->automatic_uppercasing) vqi_upper(h, ctx->w, VQ_GENDER_TEXT_MAX + 1);
  if (s->info && (rc = vqi_gender_info_word_set(s->info, s->t, s->w, 1, ctx->w)) < 0) return rc;
  (void)vqi_utf8_trim(ctx->w);

  for (uint32_t n = 0; n < s->token->regexlib_count; n++) {
    uint32_t index = s->token->regexlibs[n];
    vq_library_stub* stub = NULL;
    if (index != VQ_DEFN_NONE && (rc = vqi_regexlib_get(h, index, &stub)) < 0) return rc;
    int matched = 0;
    if (stub) {
      int applied = 0;
      matched = vqi_regexlib_apply_rc(h, stub, ctx->w, ctx->out, 0, NULL, &applied);
      if (applied < 0) return applied;
      ctx->out[VQ_GENDER_TEXT_MAX] = '\0';
    } else {
      memcpy(ctx->out, ctx->w, sizeof ctx->out);
    }
    if (s->info &&
        (rc = vqi_gender_info_norm_add(s->info, s->t, s->w, n, ctx->out, matched ? 1 : 0)) < 0)
      return rc;
    memcpy(ctx->w, ctx->out, sizeof ctx->w);
  }

  int hit = 0;
  if ((rc = vocab_lookup(s, &hit)) < 0) return rc;
  if (hit) {
    if (s->info && p->regexlib_count > 0) vqi_gender_info_cat_regexlibs_skipped_set(s->info, s->t);
    return 0;
  }
  int any = 0;
  for (uint32_t c = 0; c < p->regexlib_count; c++) {
    const vq_gender_regexlib* e = &p->regexlibs[c];
    if (e->regexlib == VQ_DEFN_NONE) continue;
    vq_library_stub* stub = NULL;
    if ((rc = vqi_regexlib_get(h, e->regexlib, &stub)) < 0) return rc;
    if (!stub) continue;
    int failed = 0;
    int matched = vqi_regexlib_match_rc(h, stub, ctx->w0, 0, &failed);
    if (failed < 0) return failed;
    if (!matched) continue;
    any = 1;
    ++*score_of(ctx, e->value);
    if (s->info) {
      if ((rc = vqi_gender_info_word_record_add(s->info, ctx->w0, ctx->w, "", e->value)) < 0)
        return rc;
      vqi_gender_info_cat_regexlib_set(s->info, s->t, c, s->w, e->value);
    }
  }
  if (!any && s->info) return vqi_gender_info_word_record_add(s->info, ctx->w0, ctx->w, "", "");
  return 0;
}

/* ======================================================================
** The run
*/

/* The tokenizing definition in the gender definition's own locale: the
** extraction definition when the definition marks it as one, else the
** parse definition. *out none without one. */
static int tokenizer_get(vq_session* h, const vq_defn* defn, vq_defn** out) {
  *out = NULL;
  if (defn->tokenize_defn_index == VQ_DEFN_NONE) return 0;
  uint32_t type = defn->uses_extraction_defn ? VQ_DEFN_EXTRACTION : VQ_DEFN_PARSE;
  return vqi_defn_get_by_locale(h, type, (int32_t)defn->locale_code, defn->tokenize_defn_index,
                                out, NULL);
}

/* The name of an input token by its key: the first token of the
** tokenizing definition with that data-type token, "" for none; without
** one, the gender definition's first token. */
static const char* input_name(const vq_defn* defn, const vq_defn* tokenizer, uint32_t key) {
  if (!tokenizer) return defn->tokens.count ? defn->tokens.items[0].name : "";
  for (uint32_t i = 0; i < tokenizer->tokens.count; i++)
    if ((uint32_t)tokenizer->tokens.items[i].datatype_token_index == key)
      return tokenizer->tokens.items[i].name;
  return "";
}

/* See vqi_gender.h. */
int vqi_gender_run(vq_session* h, const vq_defn* defn, vq_gender_context* ctx,
                   const vq_parsed_token* tokens, uint32_t count, uint32_t convert, char* result,
                   vq_gender_info* info) {
  int rc = vqi_defn_runtime_check(h, defn);
  if (rc < 0) return rc;
  const vq_gender_defn_part* part = vqi_gender_defn_part_of(defn);
  if (!part || !ctx) return VQ_E_STATE;
  char r[VQ_GENDER_VALUE_BUFFER];
  vqi_strlcpy(r, default_value(part, 1), sizeof r);
  for (uint32_t g = 0; g < part->value_count; g++) *score_of(ctx, part->values[g].value) = 0;

  if (count > VQ_GENDER_TOKENS) count = VQ_GENDER_TOKENS;
  int kept = 0;
  const uint32_t flags = convert ? VQ_STR_CONVERT : 0;
  for (uint32_t i = 0; i < count; i++) {
    ctx->input[i].key = tokens[i].key;
    int imported = vqi_string_import_short(h, tokens[i].text, ctx->input[i].text, flags);
    if (imported < 0) return imported;
    if (imported > 0) kept = imported;
  }
  if (defn->parse_remapping.item_count > 0) {
    for (uint32_t k = 0; k < VQ_GENDER_TOKENS; k++) {
      ctx->by_key[k].key = VQ_DEFN_NONE;
      ctx->by_key[k].text[0] = '\0';
    }
    for (uint32_t i = 0; i < count; i++)
      if (ctx->input[i].key < VQ_GENDER_TOKENS) ctx->by_key[ctx->input[i].key] = ctx->input[i];
    uint32_t n = 0;
    rc = vqi_defn_parse_remapping_apply(h, defn, ctx->by_key, ctx->remapped, &n);
    if (rc < 0) return rc;
    count = n > VQ_GENDER_TOKENS ? VQ_GENDER_TOKENS : n;
    memcpy(ctx->input, ctx->remapped, count * sizeof ctx->input[0]);
  }
  vq_defn* tokenizer = NULL;
  if ((rc = tokenizer_get(h, defn, &tokenizer)) < 0) return rc;
  for (uint32_t i = 0; i < count; i++)
    vqi_strlcpy(ctx->input_names[i], input_name(defn, tokenizer, ctx->input[i].key),
                VQ_DEFN_TOKEN_NAME_BUFFER);
  if (info) {
    rc = vqi_gender_info_begin(info, count, ctx->input_names, ctx->input, defn->tokens.count,
                               part->value_count);
    if (rc < 0) return rc;
  }

  int stopped = 0;
  for (uint32_t t = 0; t < defn->tokens.count && !stopped; t++) {
    const vq_defn_token* token = &defn->tokens.items[t];
    const vq_gender_token_part* tp = vqi_gender_token_part_of(token);
    if (!tp) continue;
    ctx->value[0] = '\0';
    for (uint32_t i = 0; i < count; i++) {
      if (!ctx->input_names[i][0] || strcmp(ctx->input_names[i], token->name) != 0) continue;
      vqi_strlcpy(ctx->value, ctx->input[i].text, VQ_GENDER_TEXT_MAX + 1);
      if (info && (rc = vqi_gender_info_sig_add(info, ctx->input_names[i], ctx->value)) < 0)
        return rc;
      break;
    }
    rc = vqi_chopper_chop(h, NULL, (int32_t)tp->chopper, ctx->value, &ctx->chop);
    if (rc < 0) {
      vqi_chop_result_free(&ctx->chop);
      return rc;
    }
    int32_t words = vqi_chop_pieces_count(&ctx->chop.words);
    if (info)
      rc = vqi_gender_info_token_prepare(info, t, (uint32_t)words, tp->vocab_count,
                                         token->regexlib_count, tp->regexlib_count);
    word_run s = {h, ctx, token, tp, t, 0, info};
    for (int32_t w = 0; rc >= 0 && w < words; w++) {
      const vq_chop_piece* piece = vqi_chop_pieces_get(&ctx->chop.words, w);
      s.w = (uint32_t)w;
      rc = word_score(&s, piece ? piece->text : "");
    }
    vqi_chop_result_free(&ctx->chop);
    if (rc < 0) return rc;
    if (tp->stop_flag && any_positive(part, ctx)) {
      int found = 0;
      value_choose(part, ctx, r, &found, info);
      if (found) {
        stopped = 1;
        if (info) vqi_gender_info_stop(info, t);
      }
    }
  }
  if (!stopped) {
    int found = 0;
    value_choose(part, ctx, r, &found, info);
  }
  int written = convert ? vqi_string_export(h, r, result, VQ_GENDER_VALUE_MAX, VQ_STR_CONVERT)
                        : (vqi_strlcpy(result, r, VQ_GENDER_VALUE_BUFFER), 0);
  if (written < 0) return written;
  if (kept > 0) return kept;
  return written > 0 ? written : 0;
}

/* See vqi_gender.h. text and result are internal UTF-8 (result: 5
** bytes). */
int vqi_gender_string_run(vq_session* h, const vq_defn* defn, vq_gender_context* ctx,
                          const char* text, char* result, vq_gender_info* info) {
  const vq_gender_defn_part* part = vqi_gender_defn_part_of(defn);
  vqi_strlcpy(result, default_value(part, 0), VQ_GENDER_VALUE_BUFFER);
  if (vqi_string_is_empty(h, text, 0)) return 0;
  if (!ctx) return VQ_E_STATE;
  uint32_t count = 0;
  if (defn->tokenize_defn_index != VQ_DEFN_NONE) {
    vq_defn* tokenizer = NULL;
    int rc = tokenizer_get(h, defn, &tokenizer);
    if (rc < 0) return rc;
    rc = defn->uses_extraction_defn
             ? vqi_extract_for_match(h, tokenizer, text, ctx->parse_tokens, &count, NULL)
             : vqi_parse(h, tokenizer, text, ctx->parse_tokens, &count, NULL);
    if (rc != 0) {
      if (info) vqi_gender_info_no_solution_set(info);
      return rc;
    }
    if (count > VQ_GENDER_TOKENS) count = VQ_GENDER_TOKENS;
  } else {
    /* Never half a character: the cut falls back to a character start. */
    size_t cut = vqi_utf8_cut(text, strnlen(text, VQ_GENDER_UNPARSED_MAX));
    ctx->parse_tokens[0].key = 0;
    memcpy(ctx->parse_tokens[0].text, text, cut);
    ctx->parse_tokens[0].text[cut] = '\0';
    count = 1;
  }
  return vqi_gender_run(h, defn, ctx, ctx->parse_tokens, count, 0, result, info);
}

/* See vqi_gender.h. */
int vqi_gender_string_run_by_index(vq_session* h, uint32_t index, const char* text, char* result,
                                   vq_gender_info* info) {
  vq_defn* defn = NULL;
  if (vqi_defn_get(h, VQ_DEFN_GENDER, index, &defn) != 0 || !defn)
    return VQI_ERROR(h, VQ_E_RANGE, VQ_MSG_GENDER_NO_DEFN, text);
  return vqi_gender_string_run(h, defn, (vq_gender_context*)h->gender_context, text, result, info);
}

/* See vqi_gender.h. Token texts in the session encoding; result is the
** caller's buffer, written in the session encoding. */
int vqi_gender_parsed_run_by_index(vq_session* h, uint32_t index, const vq_parsed_token* tokens,
                                   uint32_t count, char* result, vq_gender_info* info) {
  vq_defn* defn = NULL;
  int rc = vqi_defn_get(h, VQ_DEFN_GENDER, index, &defn);
  if (rc != 0) return rc;
  uint32_t allowed = 0;
  if ((rc = vqi_defn_parsed_input_allowed(h, defn, &allowed)) < 0) return rc;
  if (!allowed) return VQI_ERROR(h, VQ_E_GENDER_PARSED_INPUT, VQ_MSG_GENDER_PARSED_INPUT, defn->name);
  return vqi_gender_run(h, defn, (vq_gender_context*)h->gender_context, tokens, count, 1, result,
                        info);
}

/* ======================================================================
** Back ends
*/

/* The index of the definition named defn_name (none or empty: "Name");
** any: also the definitions that are not surfaced. */
static int defn_find(vq_session* h, const char* defn_name, uint32_t any, uint32_t* index) {
  uint32_t flags = any ? VQ_DEFN_FIND_ANY : 0;
  const char* name = DEFAULT_DEFN;
  if (!vqi_string_is_empty(h, defn_name, VQ_STR_CONVERT)) {
    name = defn_name;
    flags |= VQ_DEFN_FIND_CONVERT;
  }
  return vqi_defn_index_get_by_name(h, VQ_DEFN_GENDER, name, flags, index);
}

/* A string call on the definition index, after the name's warning found. */
static int string_call(vq_session* h, uint32_t index, int found, const char* name, char* gender,
                       vq_gender_info* info) {
  char* text = (char*)malloc(VQ_IMPORT_SHORT_BUFFER);
  if (!text) return VQ_E_MEMORY;
  int imported = vqi_string_import_short(h, name, text, VQ_STR_CONVERT);
  if (imported < 0) {
    free(text);
    return imported;
  }
  char result[VQ_GENDER_VALUE_BUFFER] = "";
  int ran = vqi_gender_string_run_by_index(h, index, text, result, info);
  free(text);
  if (ran < 0) return ran;
  int written = vqi_string_export(h, result, gender, VQ_GENDER_VALUE_MAX, VQ_STR_CONVERT);
  if (written < 0) {
    memset(gender, 0, VQ_GENDER_VALUE_MAX);
    return written;
  }
  if (found > 0) return found;
  if (imported > 0) return imported;
  return written > 0 ? written : 0;
}

static int string_by_name(vq_session* h, const char* defn_name, uint32_t any, const char* name,
                          char* gender, vq_gender_info* info) {
  memset(gender, 0, VQ_GENDER_VALUE_MAX);
  uint32_t index = VQ_DEFN_NONE;
  int found = defn_find(h, defn_name, any, &index);
  if (found < 0) return found;
  return string_call(h, index, found, name, gender, info);
}

/* A parsed call: more than 32 tokens are refused before anything is
** imported. */
static int parsed_call(vq_session* h, uint32_t index, const vq_token_value* tokens,
                       uint32_t num_tokens, char* gender, vq_gender_info* info) {
  if (num_tokens > VQ_GENDER_TOKENS)
    return VQI_ERROR(h, VQ_E_ARG, VQ_MSG_GENDER_TOO_MANY, (unsigned)VQ_GENDER_TOKENS,
                     (unsigned)num_tokens);
  int rc = vqi_gender_parsed_run_by_index(h, index, reinterpret_cast<const vq_parsed_token*>(tokens),
                                          num_tokens, gender, info);
  if (rc < 0) memset(gender, 0, VQ_GENDER_VALUE_MAX);
  return rc;
}

static int parsed_by_name(vq_session* h, const char* defn_name, uint32_t any,
                          const vq_token_value* tokens, uint32_t num_tokens, char* gender,
                          vq_gender_info* info) {
  memset(gender, 0, VQ_GENDER_VALUE_MAX);
  uint32_t index = VQ_DEFN_NONE;
  int found = defn_find(h, defn_name, any, &index);
  if (found < 0) return found;
  int rc = parsed_call(h, index, tokens, num_tokens, gender, info);
  if (rc < 0) return rc;
  return found > 0 ? found : rc;
}

int vqx_gender_determine(vq_session* h, const char* defn_name, const char* name, char* gender) {
  return string_by_name(h, defn_name, 0, name, gender, NULL);
}

int vqx_gender_determine_nonsurfaced(vq_session* h, const char* defn_name, const char* name,
                                     char* gender) {
  return string_by_name(h, defn_name, 1, name, gender, NULL);
}

int vqx_gender_determine_by_index(vq_session* h, uint32_t defn_index, const char* name,
                                  char* gender) {
  memset(gender, 0, VQ_GENDER_VALUE_MAX);
  return string_call(h, defn_index, 0, name, gender, NULL);
}

int vqx_gender_determine_with_info(vq_session* h, const char* defn_name, const char* name,
                                   char* gender, vq_gender_info* gender_info) {
  return string_by_name(h, defn_name, 0, name, gender, gender_info);
}

int vqx_gender_determine_with_info_nonsurfaced(vq_session* h, const char* defn_name,
                                               const char* name, char* gender,
                                               vq_gender_info* gender_info) {
  return string_by_name(h, defn_name, 1, name, gender, gender_info);
}

int vqx_gender_determine_parsed(vq_session* h, const char* defn_name, const vq_token_value* tokens,
                                uint32_t num_tokens, char* gender) {
  return parsed_by_name(h, defn_name, 0, tokens, num_tokens, gender, NULL);
}

int vqx_gender_determine_parsed_nonsurfaced(vq_session* h, const char* defn_name,
                                            const vq_token_value* tokens, uint32_t num_tokens,
                                            char* gender) {
  return parsed_by_name(h, defn_name, 1, tokens, num_tokens, gender, NULL);
}

int vqx_gender_determine_parsed_by_index(vq_session* h, uint32_t defn_index,
                                         const vq_token_value* tokens, uint32_t num_tokens,
                                         char* gender) {
  memset(gender, 0, VQ_GENDER_VALUE_MAX);
  return parsed_call(h, defn_index, tokens, num_tokens, gender, NULL);
}

int vqx_gender_determine_parsed_with_info(vq_session* h, const char* defn_name,
                                          const vq_token_value* tokens, uint32_t num_tokens,
                                          char* gender, vq_gender_info* gender_info) {
  return parsed_by_name(h, defn_name, 0, tokens, num_tokens, gender, gender_info);
}

int vqx_gender_determine_parsed_with_info_nonsurfaced(vq_session* h, const char* defn_name,
                                                      const vq_token_value* tokens,
                                                      uint32_t num_tokens, char* gender,
                                                      vq_gender_info* gender_info) {
  return parsed_by_name(h, defn_name, 1, tokens, num_tokens, gender, gender_info);
}
