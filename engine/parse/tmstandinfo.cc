/*
** This file implements the stand info object of the standardize calls: a
** caller-owned record of everything one run produced for each token
** (trimmed, uppercased, per regex library, normalized, per scheme,
** standardized, per transformation regex library, transformed and cased
** texts), the tokenizer's tokens, and the post-processing stages. The runs
** empty, size and fill it (tmstand.cc); the back ends here create and free
** it and read it for the caller. No lock is taken: the object belongs to
** the caller alone.
**
** Tested by stand_test.cc.
*/
#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_encoding.h"
#include "vqi_stand.h"
#include "vqi_stdzn.h"
#include "../core/vqi_encoding.h"
#include "../core/vqi_error.h"
#include "../core/vqi_rc.h"
#include "../core/vqi_util.h"
#include "../core/vqx.h"

[[maybe_unused]] static const char VQ_MODULE[] = "tmstandinfo";

/* ======================================================================
** Life cycle and sizing
*/

/* Frees an array of count texts (each may be none) and the array. */
static void texts_free(char** texts, uint32_t count) {
  if (!texts) return;
  for (uint32_t i = 0; i < count; i++) free(texts[i]);
  free(texts);
}

/* count new empty texts of VQ_STAND_TEXT_BUFFER bytes, or none. */
static char** texts_new(uint32_t count) {
  char** texts = (char**)calloc(count ? count : 1, sizeof *texts);
  if (!texts) return NULL;
  for (uint32_t i = 0; i < count; i++) {
    texts[i] = (char*)calloc(1, VQ_STAND_TEXT_BUFFER);
    if (!texts[i]) {
      texts_free(texts, count);
      return NULL;
    }
  }
  return texts;
}

/* Releases everything a run allocated and empties the record. */
void vqi_stand_info_clear(vq_stand_info* info) {
  if (!info) return;
  uint32_t n = info->token_count;
  for (uint32_t i = 0; i < n; i++) {
    if (info->regexlib_texts)
      texts_free(info->regexlib_texts[i], info->regexlib_counts ? info->regexlib_counts[i] : 0);
    if (info->trans_texts)
      texts_free(info->trans_texts[i], info->trans_counts ? info->trans_counts[i] : 0);
    if (info->scheme_texts)
      texts_free(info->scheme_texts[i], info->scheme_counts ? info->scheme_counts[i] : 0);
    if (info->regexlib_matched) free(info->regexlib_matched[i]);
    if (info->trans_matched) free(info->trans_matched[i]);
    if (info->scheme_matched) free(info->scheme_matched[i]);
  }
  free(info->regexlib_texts);
  free(info->trans_texts);
  free(info->scheme_texts);
  free(info->regexlib_matched);
  free(info->trans_matched);
  free(info->scheme_matched);
  free(info->regexlib_counts);
  free(info->trans_counts);
  free(info->scheme_counts);
  free(info->case_applied);
  texts_free(info->cased, n);
  texts_free(info->trimmed, n);
  texts_free(info->uppercased, n);
  texts_free(info->normalized, n);
  texts_free(info->transformed, n);
  texts_free(info->standardized, n);
  texts_free(info->tokenize_names, info->tokenize_token_count);
  texts_free(info->tokenize_values, info->tokenize_token_count);
  memset(info, 0, sizeof *info);
}

/*
** Sizes the record (emptied first) for count tokens of defn and
** tokenize_count tokenizer tokens: the per-token library counts come from
** the tokens, every array and text is allocated empty, flags 0. -600 when
** memory runs out; the record is empty then.
*/
int vqi_stand_info_size(vq_stand_info* info, const vq_defn* defn, uint32_t count,
                        uint32_t tokenize_count) {
  assert(info && defn && count <= defn->tokens.count);
  vqi_stand_info_clear(info);
  uint32_t n = count ? count : 1;
  info->token_count = count;
  info->tokenize_token_count = tokenize_count;
  info->regexlib_counts = (uint32_t*)calloc(n, sizeof(uint32_t));
  info->trans_counts = (uint32_t*)calloc(n, sizeof(uint32_t));
  info->scheme_counts = (uint32_t*)calloc(n, sizeof(uint32_t));
  info->case_applied = (uint32_t*)calloc(n, sizeof(uint32_t));
  info->regexlib_matched = (uint32_t**)calloc(n, sizeof(uint32_t*));
  info->trans_matched = (uint32_t**)calloc(n, sizeof(uint32_t*));
  info->scheme_matched = (uint32_t**)calloc(n, sizeof(uint32_t*));
  info->regexlib_texts = (char***)calloc(n, sizeof(char**));
  info->trans_texts = (char***)calloc(n, sizeof(char**));
  info->scheme_texts = (char***)calloc(n, sizeof(char**));
  info->cased = texts_new(count);
  info->trimmed = texts_new(count);
  info->uppercased = texts_new(count);
  info->normalized = texts_new(count);
  info->transformed = texts_new(count);
  info->standardized = texts_new(count);
  info->tokenize_names = texts_new(tokenize_count);
  info->tokenize_values = texts_new(tokenize_count);
  int ok = info->regexlib_counts && info->trans_counts && info->scheme_counts &&
           info->case_applied && info->regexlib_matched && info->trans_matched &&
           info->scheme_matched && info->regexlib_texts && info->trans_texts &&
           info->scheme_texts && info->cased && info->trimmed && info->uppercased &&
           info->normalized && info->transformed && info->standardized &&
           info->tokenize_names && info->tokenize_values;
  for (uint32_t i = 0; ok && i < count; i++) {
    const vq_defn_token* token = &defn->tokens.items[i];
    const vq_stdzn_token_part* part = vqi_stdzn_token_part(token);
    uint32_t r = token->regexlib_count, s = token->scheme_count;
    uint32_t t = part ? part->trans_regexlib_count : 0;
    info->regexlib_matched[i] = (uint32_t*)calloc(r ? r : 1, sizeof(uint32_t));
    info->trans_matched[i] = (uint32_t*)calloc(t ? t : 1, sizeof(uint32_t));
    info->scheme_matched[i] = (uint32_t*)calloc(s ? s : 1, sizeof(uint32_t));
    /* The counts go in only once the arrays they bound exist. */
    if ((info->regexlib_texts[i] = texts_new(r)) != NULL) info->regexlib_counts[i] = r;
    if ((info->trans_texts[i] = texts_new(t)) != NULL) info->trans_counts[i] = t;
    if ((info->scheme_texts[i] = texts_new(s)) != NULL) info->scheme_counts[i] = s;
    ok = info->regexlib_matched[i] && info->trans_matched[i] && info->scheme_matched[i] &&
         info->regexlib_texts[i] && info->trans_texts[i] && info->scheme_texts[i];
  }
  if (!ok) {
    /* clear copes with a half-made record: a list count is set only once
    ** its list exists. */
    vqi_stand_info_clear(info);
    return VQ_E_MEMORY;
  }
  return 0;
}

/* Copies text into an allocated slot (none: nothing). */
void vqi_stand_info_text_set(char* slot, const char* text) {
  if (!slot) return;
  vqi_utf8_copy(slot, text ? text : "", VQ_STAND_TEXT_BUFFER);
}

/* ======================================================================
** Back ends
*/

/* A new empty stand info; -600 when out of memory. */
int vqx_stand_info_init(vq_session* handle, vq_stand_info** stand_info) {
  *stand_info = (vq_stand_info*)calloc(1, sizeof(vq_stand_info));
  if (!*stand_info)
    return VQI_ERROR(handle, VQ_E_MEMORY, VQ_MSG_DEFN_MEMORY,
                     "Allocating memory for the standardization info.");
  return 0;
}

/* Frees the object and everything in it; none is a success. */
int vqx_stand_info_free(vq_session* handle, vq_stand_info* stand_info) {
  (void)handle;
  if (!stand_info) return 0;
  vqi_stand_info_clear(stand_info);
  free(stand_info);
  return 0;
}

/* Exports an info text (may be none: empty) to the caller's buffer. */
static int text_out(vq_session* h, const char* text, char* buffer) {
  buffer[0] = '\0';
  return vqi_string_export_short(h, text ? text : "", buffer, VQ_STR_CONVERT);
}

/* -800 unless index is below bound. */
static int in_range(uint32_t index, uint32_t bound) { return index < bound ? 0 : VQ_E_RANGE; }

int vqx_stand_info_token_count_get(vq_session* handle, vq_stand_info* stand_info,
                                   uint32_t* count) {
  (void)handle;
  *count = stand_info->token_count;
  return 0;
}

int vqx_stand_info_tokenize_token_count_get(vq_session* handle, vq_stand_info* stand_info,
                                            uint32_t* count) {
  (void)handle;
  *count = stand_info->tokenize_token_count;
  return 0;
}

int vqx_stand_info_token_name_get(vq_session* handle, vq_stand_info* stand_info, uint32_t index,
                                  char* name) {
  vqi_string_export_clear(handle, name);
  int rc = in_range(index, stand_info->tokenize_token_count);
  return rc < 0 ? rc : text_out(handle, stand_info->tokenize_names[index], name);
}

int vqx_stand_info_token_get(vq_session* handle, vq_stand_info* stand_info, uint32_t index,
                             char* val) {
  vqi_string_export_clear(handle, val);
  int rc = in_range(index, stand_info->tokenize_token_count);
  return rc < 0 ? rc : text_out(handle, stand_info->tokenize_values[index], val);
}

/* The per-token text getters: the field of token index. */
#define STAND_TEXT_GETTER(name, field, out)                                                   \
  int vqx_stand_info_##name(vq_session* handle, vq_stand_info* stand_info, uint32_t index,   \
                            char* out) {                                                      \
    vqi_string_export_clear(handle, out);                                                     \
    int rc = in_range(index, stand_info->token_count);                                        \
    return rc < 0 ? rc : text_out(handle, stand_info->field[index], out);                     \
  }
STAND_TEXT_GETTER(trimmed_token_get, trimmed, buf)
STAND_TEXT_GETTER(uppercased_token_get, uppercased, buf)
STAND_TEXT_GETTER(norm_token_get, normalized, norm)
STAND_TEXT_GETTER(stdz_token_get, standardized, standard)
STAND_TEXT_GETTER(trans_token_get, transformed, trans)
#undef STAND_TEXT_GETTER

/* The per-token library counts. */
#define STAND_COUNT_GETTER(name, field, arg)                                                   \
  int vqx_stand_info_##name(vq_session* handle, vq_stand_info* arg, uint32_t index,            \
                            uint32_t* count) {                                                 \
    (void)handle;                                                                              \
    *count = 0;                                                                                \
    int rc = in_range(index, arg->token_count);                                                \
    if (rc == 0) *count = arg->field[index];                                                   \
    return rc;                                                                                 \
  }
STAND_COUNT_GETTER(regexlib_count_get, regexlib_counts, stand_info)
STAND_COUNT_GETTER(scheme_count_get, scheme_counts, stand_info)
STAND_COUNT_GETTER(token_trans_regex_count_get, trans_counts, stdzn_info)
#undef STAND_COUNT_GETTER

/* The per-library getters: matched flag and text after library lib of
** token index (lib bounded by the token's count of that list). */
#define STAND_PER_LIB_GETTER(name, counts, flags, texts, out)                                  \
  int vqx_stand_info_##name(vq_session* handle, vq_stand_info* stand_info, uint32_t index,     \
                            uint32_t lib, uint32_t* matched, char* out) {                      \
    *matched = 0;                                                                              \
    vqi_string_export_clear(handle, out);                                                      \
    int rc = in_range(index, stand_info->token_count);                                         \
    if (rc == 0) rc = in_range(lib, stand_info->counts[index]);                                \
    if (rc < 0) return rc;                                                                     \
    *matched = stand_info->flags[index][lib];                                                  \
    return text_out(handle, stand_info->texts[index][lib], out);                               \
  }
STAND_PER_LIB_GETTER(norm_token_get_per_regexlib, regexlib_counts, regexlib_matched,
                     regexlib_texts, norm)
STAND_PER_LIB_GETTER(stdz_token_get_per_scheme, scheme_counts, scheme_matched, scheme_texts, norm)
STAND_PER_LIB_GETTER(trans_token_value_get_per_regex, trans_counts, trans_matched, trans_texts,
                     value)
#undef STAND_PER_LIB_GETTER

/* 1 in *out when any library of the list matched for token index. */
#define STAND_ANY_GETTER(name, counts, flags, arg, out)                                        \
  int vqx_stand_info_##name(vq_session* handle, vq_stand_info* arg, uint32_t index,            \
                            uint32_t* out) {                                                   \
    (void)handle;                                                                              \
    *out = 0;                                                                                  \
    int rc = in_range(index, arg->token_count);                                                \
    if (rc < 0) return rc;                                                                     \
    for (uint32_t i = 0; i < arg->counts[index]; i++)                                          \
      if (arg->flags[index][i]) *out = 1;                                                      \
    return 0;                                                                                  \
  }
STAND_ANY_GETTER(token_any_regexlib_matched_get, regexlib_counts, regexlib_matched, stand_info,
                 matched)
STAND_ANY_GETTER(token_any_scheme_matched_get, scheme_counts, scheme_matched, stand_info, matched)
STAND_ANY_GETTER(token_any_trans_regex_matched_get, trans_counts, trans_matched, stdzn_info, value)
#undef STAND_ANY_GETTER

int vqx_stand_info_cased_token_get(vq_session* handle, vq_stand_info* stand_info, uint32_t index,
                                   uint32_t* applied, char* cased) {
  *applied = 0;
  vqi_string_export_clear(handle, cased);
  int rc = in_range(index, stand_info->token_count);
  if (rc < 0) return rc;
  *applied = stand_info->case_applied[index];
  return text_out(handle, stand_info->cased[index], cased);
}

int vqx_stand_info_precased_get(vq_session* handle, vq_stand_info* stand_info, char* val) {
  return text_out(handle, stand_info->precased, val);
}

int vqx_stand_info_postproc_rgx_output_get(vq_session* handle, vq_stand_info* stand_info,
                                           char* val, uint32_t* matched) {
  *matched = stand_info->postproc_matched;
  return text_out(handle, stand_info->postproc_output, val);
}

int vqx_stand_info_pre_postcased_get(vq_session* handle, vq_stand_info* stand_info, char* val) {
  return text_out(handle, stand_info->pre_postcased, val);
}

int vqx_stand_info_whole_string_stdzn_flag_get(vq_session* handle, vq_stand_info* info,
                                               uint32_t* flag) {
  (void)handle;
  *flag = info->whole_string;
  return 0;
}
