/*
** The parse run time: vqi_parse, the one entry through which every parse in
** the engine runs, the handle's parse work area (vq_parse_context) and the
** back ends of the six public parse calls.
**
** A parse passes the value through the definition's pre-processing regex
** libraries, chops it with the definition's chopper, analyses the first
** 128 words into categories, reads them as the definition's root category
** with its pattern set and fills the definition's tokens from the best
** solution. Without a solution the no-solution tokens guess the tokens
** from the words' categories, or the words are spread evenly over the
** tokens.
**
** Bounds. Every write into token slots stays below the 32 slots: configure
** refuses a definition whose tokens do not fit them, and the fill steps
** check each slot number again. Token texts stop at 1024 bytes and are
** always terminated. At most 128 analysed words take part in parsing and
** in the no-solution work.
**
** A parse with an info leaves nothing in the info that belongs to the
** handle: the chop results and the solutions are copied into the info, so
** a later parse on the same handle neither changes what the info shows nor
** is released when the info is freed.
**
** Tested by parse_test.cc.
*/
#include <assert.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_datatype.h"
#include "vqi_defn.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_morph.h"
#include "vqi_parse.h"
#include "vqi_parser.h"
#include "vqi_regexlib.h"
#include "vqi_trace.h"
#include "vqi_util.h"
#include "vqi_workareas.h"

static const char VQ_MODULE[] = "tmparse";

/* Rows of the no-solution counters at creation. */
#define CAT_COUNTER_ROWS_FIRST 8u

/* ======================================================================
** The work area
*/

int vqi_parse_context_create(void** area) {
  *area = NULL;
  vq_parse_context* ctx = (vq_parse_context*)calloc(1, sizeof *ctx);
  if (!ctx) return VQ_E_MEMORY;
  ctx->cat_counters = (uint32_t(*)[VQ_PARSE_TOKEN_CATS_MAX])calloc(
      CAT_COUNTER_ROWS_FIRST, sizeof *ctx->cat_counters);
  if (!ctx->cat_counters) {
    free(ctx);
    return VQ_E_MEMORY;
  }
  ctx->cat_counter_capacity = CAT_COUNTER_ROWS_FIRST;
  for (uint32_t i = 0; i < VQ_PARSE_TOKEN_SLOTS; i++) ctx->tokens[i].key = VQ_DEFN_NONE;
  *area = ctx;
  return 0;
}

/* Frees the work area and what it holds; none accepted. 0. */
int vqi_parse_context_free(void* area) {
  vq_parse_context* ctx = (vq_parse_context*)area;
  if (!ctx) return 0;
  vqi_solution_list_destroy(&ctx->solutions);
  free(ctx->cat_counters);
  free(ctx);
  return 0;
}

/* ======================================================================
** Token texts
*/

/* Empties the first n slots with index -1 (or the slot's own number when
** numbered). */
static void slots_clear(vq_parsed_token* slots, uint32_t n, int numbered) {
  for (uint32_t i = 0; i < n && i < VQ_PARSE_TOKEN_SLOTS; i++) {
    slots[i].key = numbered ? i : VQ_DEFN_NONE;
    slots[i].text[0] = '\0';
  }
}

/* Appends text to a slot's text, sep first when the slot holds text; both
** cut to the room left below 1024 bytes (the text is dropped when the
** separator filled the slot). The slot stays terminated. */
static void slot_append(vq_parsed_token* slot, const char* sep, const char* text) {
  if (!text[0]) return;
  size_t used = strnlen(slot->text, VQ_PARSE_TEXT_MAX);
  if (used > 0 && sep) {
    size_t room = VQ_PARSE_TEXT_MAX - used;
    size_t n = strlen(sep);
    if (n > room) n = room;
    memcpy(slot->text + used, sep, n);
    used += n;
    slot->text[used] = '\0';
    if (used >= VQ_PARSE_TEXT_MAX) return;
  }
  size_t room = VQ_PARSE_TEXT_MAX - used;
  size_t n = strlen(text);
  if (n > room) n = room;
  /* Never cut inside a UTF-8 sequence. */
  while (n > 0 && n < strlen(text) && ((unsigned char)text[n] & 0xC0) == 0x80) n--;
  memcpy(slot->text + used, text, n);
  slot->text[used + n] = '\0';
}

/* The separator that joins two texts of token t. */
static const char* token_sep(const vq_defn_token* t) {
  return t->use_separator ? t->separator : " ";
}

/* ======================================================================
** Filling the tokens
*/

/* Categories of the tokens looked up in the best solution at a time. */
#define FILL_BATCH 64u

/* One token category waiting for its words. */
typedef struct fill_entry {
  const vq_defn_token* token;
  int32_t slot;
} fill_entry;

/* Appends to the slots the words the solution gives the batch's
** categories, in the batch's order. 0 or a negative code. */
static int fill_batch(const vq_solution* best, const vq_chop_result* chop, int32_t words,
                      const fill_entry* entries, const char* const* abbrs, uint32_t count,
                      vq_parsed_token* slots) {
  vq_solution_find found[FILL_BATCH];
  int rc = vqi_solution_categories_find(best, abbrs, count, found);
  if (rc < 0) return rc;
  char text[VQ_CHOP_TEXT_BUFFER];
  for (uint32_t k = 0; k < count; k++) {
    if (!found[k].found || (int32_t)found[k].first_word >= words) continue;
    int32_t end = (int32_t)found[k].last_word + 1;
    if (end > words) end = words;
    (void)vqi_chop_result_substring_get(text, chop, (int32_t)found[k].first_word, end);
    slot_append(&slots[entries[k].slot], token_sep(entries[k].token), text);
  }
  return 0;
}

/* Step C: each token receives the words of its categories in the best
** solution, in the token's category order. The categories of all tokens
** are looked up together, a batch at a time. */
static int fill_from_solution(vq_session* h, const vq_defn* defn, const vq_solution* best,
                              const vq_chop_result* chop, vq_parsed_token* slots) {
  slots_clear(slots, VQ_PARSE_TOKEN_SLOTS, 1);
  int32_t words = vqi_chop_pieces_count(&chop->words);
  fill_entry entries[FILL_BATCH];
  const char* abbrs[FILL_BATCH];
  uint32_t count = 0;
  int rc = 0;
  for (uint32_t t = 0; rc >= 0 && t < defn->tokens.count; t++) {
    const vq_defn_token* token = &defn->tokens.items[t];
    int32_t s = token->datatype_token_index;
    if (s < 0 || s >= VQ_PARSE_TOKEN_SLOTS) continue;
    const vq_parse_token_part* part = vqi_parse_token_part_of(token);
    for (uint32_t c = 0; rc >= 0 && part && c < part->cat_count; c++) {
      entries[count] = {token, s};
      abbrs[count++] = part->cats[c].abbr;
      if (count == FILL_BATCH) {
        rc = fill_batch(best, chop, words, entries, abbrs, count, slots);
        count = 0;
      }
    }
  }
  if (rc >= 0 && count > 0) rc = fill_batch(best, chop, words, entries, abbrs, count, slots);
  (void)h;
  return rc < 0 ? rc : 0;
}

/* Step D: n words over k tokens, n / k + 1 words a token, in token order. */
static int fill_evenly(const vq_defn* defn, const vq_chop_result* chop, vq_parsed_token* slots) {
  uint32_t k = defn->tokens.count;
  if (k == 0) return 0;
  if (k > VQ_PARSE_TOKEN_SLOTS) k = VQ_PARSE_TOKEN_SLOTS;
  uint32_t n = (uint32_t)vqi_chop_pieces_count(&chop->words);
  uint32_t chunk = n / k + 1;
  char text[VQ_CHOP_TEXT_BUFFER];
  for (uint32_t i = 0; i < k; i++) {
    slots[i].key = i;
    slots[i].text[0] = '\0';
    uint64_t first = (uint64_t)i * chunk;
    uint64_t end = first + chunk;
    if (end > n) end = n;
    if (first >= end) continue;
    (void)vqi_chop_result_substring_get(text, chop, (int32_t)first, (int32_t)end);
    vqi_strlcpy(slots[i].text, text, VQ_PARSE_TEXT_MAX + 1);
  }
  return 0;
}

/* Word order for the no-solution rows: by start in the chopped value,
** empty entries last. */
static int word_piece_compare(const void* a, const void* b) {
  const vq_chop_piece* pa = *(vq_chop_piece* const*)a;
  const vq_chop_piece* pb = *(vq_chop_piece* const*)b;
  if (!pa || !pb) return pa ? -1 : pb ? 1 : 0;
  return pa->start < pb->start ? -1 : pa->start > pb->start ? 1 : 0;
}

/* 1 when one of the word's category items has abbreviation abbr at
** likelihood (any likelihood when likelihood is 0). */
static int word_has(const vq_word_list* words, int32_t w, const char* abbr, uint32_t likelihood) {
  const vq_cat_item_list* items = vqi_word_list_items_get(words, w);
  for (int32_t i = 0; items && i < vqi_cat_item_list_count(items); i++) {
    const vq_cat_likelihood* item = vqi_cat_item_list_get(items, i);
    if (!item || !item->category) continue;
    if (likelihood && item->likelihood != likelihood) continue;
    if (strcmp(item->category->abbreviation, abbr) == 0) return 1;
  }
  return 0;
}

/* Step E: the no-solution tokens take the words whose categories they
** list, likelihoods from 90 down, then the unknown token the rest. */
static int nosol_speculate(vq_session* h, vq_parse_context* ctx, const vq_defn* defn,
                           const vq_parse_defn_part* part, const vq_chop_result* chop,
                           const vq_word_list* words, vq_parsed_token* slots) {
  static const char fn[] = "parse_nosol_result_speculate";
  static const uint32_t likelihoods[] = {90, 70, 50, 30, 10};
  if (VQI_TRACING(h)) vqi_trace(h, 0, VQ_MODULE, fn, "Entry, name=%s", defn->name);
  uint32_t n = (uint32_t)vqi_word_list_count(words);
  uint32_t chopped = (uint32_t)vqi_chop_pieces_count(&chop->words);
  if (n > chopped) n = chopped;
  if (n > VQ_PARSE_WORDS_MAX) n = VQ_PARSE_WORDS_MAX;
  uint32_t k = defn->tokens.count < VQ_PARSE_TOKEN_SLOTS ? defn->tokens.count
                                                          : VQ_PARSE_TOKEN_SLOTS;
  uint32_t rows = part->nosol_token_count < k ? part->nosol_token_count : k;
  memset(ctx->word_taken, 0, sizeof ctx->word_taken);
  slots_clear(slots, k, 0);
  if (ctx->cat_counter_capacity < rows) {
    void* grown = realloc(ctx->cat_counters, (size_t)rows * sizeof *ctx->cat_counters);
    if (!grown) return VQ_E_MEMORY;
    ctx->cat_counters = (uint32_t(*)[VQ_PARSE_TOKEN_CATS_MAX])grown;
    ctx->cat_counter_capacity = rows;
  }
  for (uint32_t r = 0; r < rows; r++) memset(ctx->cat_counters[r], 0, sizeof ctx->cat_counters[r]);
  for (uint32_t t = 0; t < k; t++)
    memset(ctx->token_words[t], 0, n * sizeof ctx->token_words[t][0]);

  for (uint32_t l = 0; l < sizeof likelihoods / sizeof likelihoods[0]; l++) {
    for (uint32_t r = 0; r < rows; r++) {
      const vq_parse_token_part* tp = vqi_parse_token_part_of(&part->nosol_tokens[r]);
      if (!tp) continue;
      for (uint32_t w = 0; w < n; w++) {
        if (ctx->word_taken[w]) continue;
        for (uint32_t c = 0; c < tp->cat_count; c++) {
          if (!word_has(words, (int32_t)w, tp->cats[c].abbr, likelihoods[l])) continue;
          if (tp->cats[c].max_words > 0 && ctx->cat_counters[r][c] >= tp->cats[c].max_words)
            continue;
          slots[r].key = r;
          ctx->token_words[r][w] = vqi_chop_pieces_get(&chop->words, (int32_t)w);
          ctx->word_taken[w] = 1;
          ctx->cat_counters[r][c]++;
          break;
        }
      }
    }
  }
  int32_t u = part->nosol_unknown_token;
  if (u >= 0 && (uint32_t)u < k) {
    for (uint32_t w = 0; w < n; w++) {
      if (ctx->word_taken[w]) continue;
      int excluded = 0;
      for (uint32_t x = 0; !excluded && x < part->nosol_xcat_count; x++)
        excluded = word_has(words, (int32_t)w, part->nosol_xcats[x], 0);
      ctx->word_taken[w] = 1;
      if (excluded) continue;
      slots[u].key = (uint32_t)u;
      ctx->token_words[u][w] = vqi_chop_pieces_get(&chop->words, (int32_t)w);
    }
  }
  for (uint32_t t = 0; t < k; t++) {
    if (slots[t].key == VQ_DEFN_NONE) {
      slots[t].key = t;
      continue;
    }
    qsort(ctx->token_words[t], n, sizeof ctx->token_words[t][0], word_piece_compare);
    for (uint32_t w = 0; w < n && ctx->token_words[t][w]; w++)
      slot_append(&slots[t], " ", ctx->token_words[t][w]->text);
  }
  if (VQI_TRACING(h)) vqi_trace(h, 0, VQ_MODULE, fn, "Exit, rc=%d", 0);
  return 0;
}

/* ======================================================================
** The parse
*/

/* Pre-processing: W through each library in order; with an info every
** step is recorded. */
static int preprocess(vq_session* h, const vq_defn* defn, char* work, vq_parse_info* info) {
  uint32_t count = defn->preprocessing_regexlib_count;
  if (info && count > 0) {
    info->preprocessed =
        (vq_parse_preprocessed_entry*)calloc(count, sizeof(vq_parse_preprocessed_entry));
    if (!info->preprocessed) return VQ_E_MEMORY;
  }
  char source[VQ_PARSE_TEXT_BUFFER];
  int rc = 0;
  for (uint32_t i = 0; i < count; i++) {
    vqi_strlcpy(source, work, VQ_PARSE_TEXT_BUFFER);
    vq_library_stub* stub = NULL;
    if ((rc = vqi_regexlib_get(h, defn->preprocessing_regexlibs[i], &stub)) < 0) break;
    int applied = 0;
    int matched = vqi_regexlib_apply_rc(h, stub, source, work, 0, NULL, &applied);
    if (applied < 0) {
      rc = applied;
      break;
    }
    rc = 0;
    work[VQ_PARSE_TEXT_BUFFER - 1] = '\0';
    if (info) {
      vqi_strlcpy(info->preprocessed[i].text, work, VQ_PARSE_TEXT_MAX + 1);
      info->preprocessed[i].matched = matched ? 1 : 0;
      info->preprocessed_count++;
      if (matched) info->any_preprocessing_matched = 1;
    }
  }
  if (rc >= 0 && info) vqi_strlcpy(info->preprocessed_string, work, VQ_PARSE_TEXT_MAX + 1);
  return rc < 0 ? rc : 0;
}

/* The info's token names: per token of the definition, the name of its
** data-type token. */
static int token_names_make(vq_session* h, const vq_defn* defn, vq_parse_info* info) {
  vq_datatype* dt = NULL;
  int rc = vqi_datatype_get_by_locale(h, (int32_t)defn->locale_code, defn->datatype_index, &dt);
  if (rc != 0) return rc;
  uint32_t k = defn->tokens.count;
  if (k == 0) return 0;
  info->token_names = (char(*)[VQ_PARSE_TEXT_BUFFER - 3])calloc(k, sizeof *info->token_names);
  if (!info->token_names) return VQ_E_MEMORY;
  for (uint32_t t = 0; t < k; t++) {
    int32_t d = defn->tokens.items[t].datatype_token_index;
    const char* name = d >= 0 && (uint32_t)d < dt->token_count ? dt->tokens[d].text
                                                               : defn->tokens.items[t].name;
    vqi_strlcpy(info->token_names[t], name, sizeof info->token_names[t]);
  }
  info->token_name_count = k;
  return 0;
}

/* Steps 8 to 10: the parser over the words, then the tokens. */
static int parse_words(vq_session* h, vq_parse_context* ctx, const vq_defn* defn,
                       const vq_parse_defn_part* part, const vq_chop_result* chop,
                       const vq_word_list* words, vq_parsed_token* slots,
                       vq_solution** best_out) {
  *best_out = NULL;
  int result = 0;
  int32_t n = vqi_word_list_count(words);
  if (n > 0) {
    int rc = vqi_parser_run(h, part->parser, words, 0, (uint32_t)(n - 1), &ctx->solutions);
    if (rc < 0) return rc;
    if (rc == VQ_W_PARSE_ABANDONED) result = rc;
  } else {
    int rc = vqi_solution_list_init(h, &ctx->solutions);
    if (rc < 0) return rc;
  }
  int rc = 0;
  if (vqi_solution_list_nonempty(&ctx->solutions)) {
    vq_solution* best = NULL;
    if ((rc = vqi_solution_best_get(&ctx->solutions, &best)) < 0) return rc;
    *best_out = best;
    rc = best ? fill_from_solution(h, defn, best, chop, slots) : fill_evenly(defn, chop, slots);
  } else {
    rc = part->nosol_token_count > 0 ? nosol_speculate(h, ctx, defn, part, chop, words, slots)
                                     : fill_evenly(defn, chop, slots);
    if (result == 0) result = VQ_W_PARSE_NO_SOLUTION;
  }
  return rc < 0 ? rc : result;
}

/* See vqi_parse.h. Traces "Entry, defn=%s, data=|%s|" and "Exit, rc=%d". */
int vqi_parse(vq_session* h, const vq_defn* defn, const char* text, vq_parsed_token* tokens,
              uint32_t* count, void* info_arg) {
  static const char fn[] = "vqi_parse";
  assert(h && defn && text && tokens && count);
  vq_parse_info* info = (vq_parse_info*)info_arg;
  *count = 0;
  if (VQI_TRACING(h)) vqi_trace(h, 0, VQ_MODULE, fn, "Entry, defn=%s, data=|%s|", defn->name, text);
  vq_parse_context* ctx = (vq_parse_context*)h->parse_context;
  vq_parse_defn_part* part = vqi_parse_defn_part_of(defn);
  int rc = ctx && part ? vqi_defn_runtime_check(h, defn) : VQ_E_STATE;
  if (rc == 0 && (part->grammar_index == VQ_DEFN_NONE || defn->vocabulary_count == 0))
    rc = VQ_E_DEFN_INCOMPLETE;
  if (rc == 0 && !part->configured) {
    rc = vqi_parse_defn_configure(h, &defn);
    part = vqi_parse_defn_part_of(defn);
  }
  if (rc != 0) {
    if (VQI_TRACING(h)) vqi_trace(h, 0, VQ_MODULE, fn, "Exit, rc=%d", rc);
    return rc;
  }
  if (info) vqi_parse_info_reset(info);

  /* The working text and the chop result live on the stack: a parse
  ** allocates none of its fixed buffers. */
  char work[VQ_PARSE_TEXT_BUFFER];
  vq_chop_result chop_area;
  vq_chop_result* chop = &chop_area;
  /* Empty lists, so that a chop that fails before making them frees none;
  ** a parse with an info copies the whole result, so it starts all clear. */
  if (info) {
    memset(chop, 0, sizeof *chop);
  } else {
    chop->text[0] = '\0';
    memset(&chop->words, 0, sizeof *chop - offsetof(vq_chop_result, words));
  }
  vq_word_list* words = NULL;
  int chopped = 0;
  int result = 0;
  vqi_strlcpy(work, text, VQ_PARSE_TEXT_BUFFER);
  rc = preprocess(h, defn, work, info);
  if (rc == 0) {
    rc = vqi_chopper_chop(h, NULL, (int32_t)defn->chopper_index, work, chop);
    chopped = 1;
    if (rc > 0) rc = 0;
  }
  if (rc == 0 && info) {
    rc = vqi_chop_result_copy(h, chop, &info->chopped);
    if (rc == 0) info->chopped_made = 1;
  }
  if (rc == 0) {
    uint32_t flags = defn->remove_empty_words ? VQ_MORPH_DROP_EMPTY : 0;
    rc = vqi_morph_analyze(h, part->morph_analyzer, chop, flags, &words,
                           info ? info->morph_info : NULL);
    if (rc > 0) rc = 0;
  }
  vq_solution* best = NULL;
  if (rc == 0) {
    rc = parse_words(h, ctx, defn, part, chop, words, tokens, &best);
    if (rc > 0) {
      result = rc;
      rc = 0;
    }
  }
  if (rc == 0) *count = defn->tokens.count < VQ_PARSE_TOKEN_SLOTS ? defn->tokens.count
                                                                   : VQ_PARSE_TOKEN_SLOTS;
  if (info) {
    /* What was made so far stays in the info, the solutions as copies. */
    if (chopped && vqi_chop_result_copy(h, chop, &info->chop_result) == 0)
      info->chop_result_made = 1;
    if (rc == 0) rc = vqi_parse_info_solutions_keep(h, info, &ctx->solutions, best);
    if (rc == 0) {
      info->abandoned = result == VQ_W_PARSE_ABANDONED ? 1 : 0;
      rc = token_names_make(h, defn, info);
    }
    if (rc == 0) info->filled = 1;
  }
  if (words) (void)vqi_word_list_free(h, words, 0);
  vqi_solution_list_destroy(&ctx->solutions);
  memset(&ctx->solutions, 0, sizeof ctx->solutions);
  if (chopped) vqi_chop_result_free(chop);
  if (rc != 0) *count = 0;
  rc = rc != 0 ? rc : result;
  if (VQI_TRACING(h)) vqi_trace(h, 0, VQ_MODULE, fn, "Exit, rc=%d", rc);
  return rc;
}

/* ======================================================================
** Back ends of the public parse calls
*/

/* Empties every result slot and the count. */
static void result_tokens_clear(vq_session* h, vq_parse_result_token* tokens,
                                uint32_t* num_tokens) {
  for (uint32_t i = 0; i < VQ_PARSE_RESULT_TOKENS; i++) tokens[i].index = VQ_DEFN_NONE;
  vqi_string_export_clear_each(h, tokens[0].text, VQ_PARSE_RESULT_TOKENS, sizeof tokens[0]);
  *num_tokens = 0;
}

/* Step A with a definition index of the current locale; the slots have
** been emptied when cleared is 1. */
static int parse_by_index(vq_session* h, uint32_t index, const char* data,
                          vq_parse_result_token* tokens, uint32_t* num_tokens,
                          vq_parse_info* info, int cleared) {
  if (!cleared) result_tokens_clear(h, tokens, num_tokens);
  char buffer[VQ_IMPORT_SHORT_BUFFER];
  int imported = vqi_string_import_short(h, data, buffer, VQ_STR_CONVERT);
  int rc = imported < 0 ? imported : 0;
  vq_defn* defn = NULL;
  if (rc == 0) rc = vqi_defn_get(h, VQ_DEFN_PARSE, index, &defn);
  vq_parse_context* ctx = (vq_parse_context*)h->parse_context;
  uint32_t count = 0;
  int parsed = 0;
  if (rc == 0) {
    parsed = vqi_parse(h, defn, buffer, ctx->tokens, &count, info);
    if (parsed < 0) rc = parsed;
  }
  if (rc != 0) return rc;
  int exported = 0;
  /* Under an encoding that writes ASCII as it stands, an empty text
  ** exports as the terminator the slot was emptied with. */
  int empty_as_is = vqi_encoding_exports_ascii_as_is(h);
  for (uint32_t i = 0; i < count && i < VQ_PARSE_RESULT_TOKENS; i++) {
    if (empty_as_is && ctx->tokens[i].text[0] == '\0') {
      tokens[i].index = ctx->tokens[i].key;
      continue;
    }
    int e = vqi_string_export_short(h, ctx->tokens[i].text, tokens[i].text, VQ_STR_CONVERT);
    if (e < 0) {
      for (uint32_t k = 0; k <= i; k++) {
        tokens[k].index = VQ_DEFN_NONE;
        vqi_string_export_clear(h, tokens[k].text);
      }
      return e;
    }
    tokens[i].index = ctx->tokens[i].key;
    if (e > 0) exported = e;
  }
  *num_tokens = count;
  if (parsed > 0) return parsed;
  if (imported > 0) return imported;
  return exported;
}

/* The index of a definition name: surfaced ones only, or all. */
static int index_of(vq_session* h, const char* name, uint32_t any, uint32_t* index) {
  uint32_t flags = VQ_DEFN_FIND_CONVERT | (any ? VQ_DEFN_FIND_ANY : 0);
  int rc = vqi_defn_index_get_by_name(h, VQ_DEFN_PARSE, name, flags, index);
  return rc < 0 ? rc : 0;
}

/* Parses data with the definition index of the current locale. */
int vqx_parse_by_index(vq_session* h, uint32_t index, const char* data,
                       vq_parse_result_token* tokens, uint32_t* num_tokens) {
  return parse_by_index(h, index, data, tokens, num_tokens, NULL, 0);
}

/* The same, filling the info when one is given. */
int vqx_parse_with_info_by_index(vq_session* h, uint32_t index, const char* data,
                                 vq_parse_result_token* tokens, uint32_t* num_tokens,
                                 vq_parse_info* parse_info) {
  return parse_by_index(h, index, data, tokens, num_tokens, parse_info, 0);
}

/* The by-name calls: slots and count emptied first, then the lookup. */
static int parse_by_name(vq_session* h, const char* name, uint32_t any, const char* data,
                         vq_parse_result_token* tokens, uint32_t* num_tokens,
                         vq_parse_info* info) {
  result_tokens_clear(h, tokens, num_tokens);
  uint32_t index = VQ_DEFN_NONE;
  int rc = index_of(h, name, any, &index);
  if (rc < 0) return rc;
  return parse_by_index(h, index, data, tokens, num_tokens, info, 1);
}

/* Parses data with the surfaced definition of that name. */
int vqx_parse(vq_session* h, const char* parse_defn, const char* data,
              vq_parse_result_token* tokens, uint32_t* num_tokens) {
  return parse_by_name(h, parse_defn, 0, data, tokens, num_tokens, NULL);
}

/* Parses data with the definition of that name, surfaced or not. */
int vqx_parse_nonsurfaced(vq_session* h, const char* parse_defn, const char* data,
                          vq_parse_result_token* tokens, uint32_t* num_tokens) {
  return parse_by_name(h, parse_defn, 1, data, tokens, num_tokens, NULL);
}

/* vq_parse, filling the info when one is given. */
int vqx_parse_with_info(vq_session* h, const char* parse_defn, const char* data,
                        vq_parse_result_token* tokens, uint32_t* num_tokens,
                        vq_parse_info* parse_info) {
  return parse_by_name(h, parse_defn, 0, data, tokens, num_tokens, parse_info);
}

/* vq_parse_nonsurfaced, filling the info when one is given. */
int vqx_parse_with_info_nonsurfaced(vq_session* h, const char* parse_defn, const char* data,
                                    vq_parse_result_token* tokens, uint32_t* num_tokens,
                                    vq_parse_info* parse_info) {
  return parse_by_name(h, parse_defn, 1, data, tokens, num_tokens, parse_info);
}
