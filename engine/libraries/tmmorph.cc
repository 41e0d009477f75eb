/*
** Morphological analysis: the analyzer settings of a definition, the
** handle's analysis work area, and the analysis that turns the words of a
** chop result into an analysed word list (preparation, vocabulary lookups,
** categorization regex libraries, number check, default categories). The
** info record and its exports are in tmmorphinfo.cc. See vqi_morph.h.
**
** Tested by morph_test.cc.
*/
#include "vqi_morph.h"

#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_case.h"
#include "vqi_chop.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_rc.h"
#include "vqi_regexlib.h"
#include "vqi_trace.h"
#include "vqi_util.h"
#include "vqi_vocab.h"
#include "vqi_workareas.h"

static const char VQ_MODULE[] = "tmmorph";

/* ---- work area ------------------------------------------------------------ */

/* Makes the handle's work area: no prepared words, arena not yet made.
** 0 or -600 (nothing left allocated). */
int vqi_morph_context_create(void** area) {
  *area = NULL;
  vq_morph_context* ctx = (vq_morph_context*)calloc(1, sizeof *ctx);
  if (!ctx) return VQ_E_MEMORY;
  *area = ctx;
  return 0;
}

/* Frees the work area, rewinding and destroying its arena when made. None
** is accepted. 0. */
int vqi_morph_context_free(void* area) {
  vq_morph_context* ctx = (vq_morph_context*)area;
  if (!ctx) return 0;
  if (ctx->arena_created) {
    vqi_arena_reset(&ctx->arena);
    vqi_arena_destroy(&ctx->arena);
  }
  free(ctx);
  return 0;
}

/* The handle's work area, none when the handle has none. */
static vq_morph_context* context_of(vq_session* h) {
  return h ? (vq_morph_context*)h->morph_context : NULL;
}

/* Resets the work area for a new analysis: no prepared words; the arena is
** made on first use, switched on and rewound. 0 or -600. */
static int context_reset(vq_morph_context* ctx) {
  ctx->prepared_count = 0;
  if (!ctx->arena_created) {
    if (vqi_arena_init(&ctx->arena, VQ_MORPH_ARENA_BLOCK / 1024) < 0) return VQ_E_MEMORY;
    ctx->arena_created = 1;
  }
  vqi_arena_enable(&ctx->arena, 1);
  vqi_arena_reset(&ctx->arena);
  return 0;
}

const char* vqi_morph_word_get(vq_session* h, uint32_t i) {
  vq_morph_context* ctx = context_of(h);
  if (!ctx || i >= ctx->prepared_count || i >= VQ_MORPH_MAX_WORDS) return NULL;
  return ctx->words[i];
}

uint32_t vqi_morph_prepared_count(vq_session* h) {
  vq_morph_context* ctx = context_of(h);
  return ctx ? ctx->prepared_count : 0;
}

/* ---- analyzers ------------------------------------------------------------------ */

/* Clears an analyzer (see vqi_morph.h). 0. */
int vqi_morph_analyzer_init(vq_session* h, vq_morph_analyzer* analyzer) {
  assert(analyzer != NULL);
  memset(analyzer, 0, sizeof *analyzer);
  analyzer->number_check = 1;
  analyzer->uppercase = 1;
  analyzer->chopper_index = VQ_LIB_NO_INDEX;
  return vqi_category_init_number(h, &analyzer->number_category);
}

/* Stores the settings and marks the analyzer set. 0. */
int vqi_morph_analyzer_set(vq_session* h, vq_morph_analyzer* analyzer,
                           uint32_t normalization_count, const uint32_t* normalization,
                           vq_cat_regexlib* const* cat_items, uint32_t cat_item_count,
                           const vq_ptrarray* default_categories, uint32_t number_check,
                           uint32_t uppercase, uint32_t chopper_index, uint32_t vocab_count,
                           const vq_defn_vocab* vocabs,
                           const vq_fuzzy_vocab_lookup_params* fuzzy) {
  (void)h;
  assert(analyzer != NULL);
  analyzer->normalization_count = normalization ? normalization_count : 0;
  analyzer->normalization = normalization;
  analyzer->cat_items = cat_items;
  analyzer->cat_item_count = cat_items ? cat_item_count : 0;
  analyzer->default_categories = default_categories;
  analyzer->number_check = number_check;
  analyzer->uppercase = uppercase;
  analyzer->chopper_index = chopper_index;
  analyzer->vocab_count = vocabs ? vocab_count : 0;
  analyzer->vocabs = vocabs;
  analyzer->fuzzy = fuzzy;
  analyzer->set = 1;
  return 0;
}

/* ---- preparation ------------------------------------------------------------------- */

/* Prepares word i of chop into the work area's buffer i: copy, upper-case
** when asked, then each normalization library in order. With an info the
** uppercased word and one record per library are kept. */
static int word_prepare(vq_session* h, const vq_morph_analyzer* analyzer, vq_morph_context* ctx,
                        const vq_chop_result* chop, uint32_t i, vq_morph_analyzer_info* info) {
  char* buffer = ctx->words[i];
  const vq_chop_piece* piece = vqi_chop_pieces_get(&chop->words, (int32_t)i);
  vqi_utf8_copy(buffer, piece ? piece->text : "", VQ_MORPH_TEXT_BUFFER);
  if (analyzer->uppercase) vqi_upper(h, buffer, VQ_MORPH_TEXT_BUFFER);
  if (info && info->uppercased && i < info->uppercased_count)
    vqi_strlcpy(info->uppercased[i], buffer, VQ_MORPH_TEXT_BUFFER);
  for (uint32_t n = 0; n < analyzer->normalization_count; n++) {
    vq_library_stub* lib = NULL;
    int rc = vqi_regexlib_get(h, analyzer->normalization[n], &lib);
    if (rc < 0) return rc;
    char out[VQ_EXPORT_SHORT_BUFFER];
    int conv = 0;
    uint32_t matched = vqi_regexlib_apply_rc(h, lib, buffer, out, 0, NULL, &conv) ? 1u : 0u;
    if (conv < 0) return conv;
    vqi_utf8_copy(buffer, out, VQ_MORPH_TEXT_BUFFER);
    if (info) {
      if (vqi_morph_info_norm_add(info, i, n, buffer, matched) < 0) return VQ_E_MEMORY;
      if (matched) info->any_normalization_matched = 1;
    }
  }
  ctx->prepared_count = i + 1;
  return 0;
}

/* Removes, from the last prepared word down, every word whose prepared
** text is empty from chop. */
static int empty_words_remove(vq_session* h, vq_morph_context* ctx, vq_chop_result* chop) {
  for (uint32_t k = ctx->prepared_count; k-- > 0;) {
    if (ctx->words[k][0]) continue;
    int rc = vqi_chop_result_word_remove(h, chop, (int32_t)k);
    if (rc < 0) return rc;
  }
  return 0;
}

/* ---- lookups ------------------------------------------------------------------------ */

/* A pair in the arena. */
static vq_cat_likelihood* pair_new(vq_morph_context* ctx, vq_category* category,
                                   uint32_t likelihood) {
  int result = 0;
  vq_cat_likelihood* pair =
      (vq_cat_likelihood*)vqi_arena_alloc(&ctx->arena, sizeof *pair, &result);
  if (!pair) return NULL;
  pair->likelihood = likelihood;
  pair->category = category;
  return pair;
}

/* A new empty item list in the arena; its items are arena pieces, never
** freed one by one. */
static int item_list_new(vq_session* h, vq_morph_context* ctx, vq_cat_item_list** out) {
  int rc = vqi_cat_item_list_create(h, &ctx->arena, out);
  if (rc < 0) return rc;
  vqi_ptrarray_free_fn_set(*out, vqi_noop_free);
  return 0;
}

/* Merges one pair into the word's list: an equal abbreviation overwrites
** the likelihood, any other pair is appended. */
static int pair_merge(vq_morph_context* ctx, vq_cat_item_list* list, vq_category* category,
                      uint32_t likelihood) {
  for (int32_t k = 0; k < vqi_cat_item_list_count(list); k++) {
    vq_cat_likelihood* item = vqi_cat_item_list_get(list, k);
    if (item->category && strcmp(item->category->abbreviation, category->abbreviation) == 0) {
      item->likelihood = likelihood;
      return 0;
    }
  }
  vq_cat_likelihood* pair = pair_new(ctx, category, likelihood);
  if (!pair || vqi_cat_item_list_append(list, pair) < 0) return VQ_E_MEMORY;
  return 0;
}

/* The vocabularies one analysis has fetched: the first VOCABS_KEPT of the
** analyzer's list are fetched once, at their first lookup, and kept for
** the rest of the analysis (the shared lock of the call holds them); so is
** the chopper of the number check. */
enum { VOCABS_KEPT = 32 };
typedef struct vocabs_fetched {
  vq_vocab* vocab[VOCABS_KEPT];
  uint32_t known; /* bit v: vocab[v] is fetched */
  const vq_chopper* chopper; /* the number check's, once chopper_known */
  int chopper_known;
} vocabs_fetched;

/* Vocabulary v of the analyzer, fetched once per analysis. */
static int vocab_fetch(vq_session* h, const vq_morph_analyzer* analyzer, vocabs_fetched* fetched,
                       uint32_t v, vq_vocab** out) {
  if (v < VOCABS_KEPT && (fetched->known >> v & 1u)) {
    *out = fetched->vocab[v];
    return 0;
  }
  int rc = vqi_vocab_get(h, analyzer->vocabs[v].library, out);
  if (rc >= 0 && v < VOCABS_KEPT) {
    fetched->vocab[v] = *out;
    fetched->known |= 1u << v;
  }
  return rc;
}

/* The vocabulary lookups of word i (prepared text). *list stays none when
** no vocabulary knew the word. */
static int vocab_lookups(vq_session* h, const vq_morph_analyzer* analyzer, vq_morph_context* ctx,
                         vocabs_fetched* fetched, uint32_t i, vq_morph_analyzer_info* info,
                         vq_cat_item_list** list) {
  const char* word = ctx->words[i];
  if (!word[0]) return 0; /* an empty text is never looked up */
  for (uint32_t v = 0; v < analyzer->vocab_count; v++) {
    vq_vocab* vocab = NULL;
    int rc = vocab_fetch(h, analyzer, fetched, v, &vocab);
    if (rc < 0) return rc;
    const vq_fuzzy_vocab_lookup_params* fuzzy =
        analyzer->fuzzy && analyzer->fuzzy[v].enabled ? &analyzer->fuzzy[v] : NULL;
    uint32_t found = 0;
    const vq_vocab_word_entry* entry = NULL;
    rc = vqi_vocab_word_lookup(h, vocab, word, fuzzy, &found, &entry);
    if (rc < 0) return rc;
    if (!found || !entry) continue;
    vq_vocab_entry_info* hit = &ctx->hit; /* no allocation per word */
    vqi_vocab_entry_fill(vocab, entry, hit);
    if (!*list) rc = item_list_new(h, ctx, list);
    for (uint32_t p = 0; rc >= 0 && p < hit->pair_count; p++) {
      vq_cat_likelihood* pair = &hit->pairs[p];
      if (!pair->category) continue;
      rc = pair_merge(ctx, *list, pair->category, pair->likelihood);
      if (rc >= 0 && info)
        rc = vqi_morph_info_vocab_add(info, i, v, pair->category->abbreviation, pair->likelihood);
    }
    if (rc >= 0 && info) {
      if (fuzzy && hit->word && strcmp(hit->word, word) != 0) {
        rc = vqi_morph_info_fuzzy_add(info, i, v, hit->word);
        if (info->fuzzy_used && v < info->vocab_count) info->fuzzy_used[v] = 1;
      }
      info->any_vocab_found = 1;
    }
    if (rc < 0) return rc;
    if (analyzer->vocabs[v].info == 1) break;
  }
  return 0;
}

/* The categorization regex libraries, tested against the chopped text. */
static int categorization(vq_session* h, const vq_morph_analyzer* analyzer,
                          vq_morph_context* ctx, const char* chopped, uint32_t i,
                          vq_morph_analyzer_info* info, vq_cat_item_list* list) {
  if (info) info->categorization_count = analyzer->cat_item_count;
  for (uint32_t k = 0; k < analyzer->cat_item_count; k++) {
    const vq_cat_regexlib* item = analyzer->cat_items[k];
    if (!item) continue;
    vq_library_stub* lib = NULL;
    int rc = vqi_regexlib_get(h, item->regexlib, &lib);
    if (rc < 0) return rc;
    int conv = 0;
    int matched = vqi_regexlib_match_rc(h, lib, chopped, 0, &conv);
    if (conv < 0) return conv;
    if (!matched) continue;
    if (item->pair.category) {
      vq_cat_likelihood* pair = pair_new(ctx, item->pair.category, item->pair.likelihood);
      if (!pair || vqi_cat_item_list_append(list, pair) < 0) return VQ_E_MEMORY;
    }
    if (info) {
      if (vqi_morph_info_catregex_add(info, i, lib->name, k,
                                      item->pair.category ? item->pair.category->abbreviation : "",
                                      item->pair.likelihood) < 0)
        return VQ_E_MEMORY;
      info->any_categorization_matched = 1;
    }
    if (item->stop) break;
  }
  return 0;
}

/* 1 when text is not empty and every code point is of the number class in
** the analyzer's chopper (the whitespace-only built-in without one). */
static int is_number(vq_session* h, const vq_morph_analyzer* analyzer, vocabs_fetched* fetched,
                     const char* text, int* rc) {
  *rc = 0;
  if (!text[0]) return 0;
  if (!fetched->chopper_known && analyzer->chopper_index != VQ_LIB_NO_INDEX) {
    vq_chopper* c = NULL;
    *rc = vqi_chopper_get(h, (int32_t)analyzer->chopper_index, &c);
    if (*rc < 0) return 0;
    fetched->chopper = c;
  }
  fetched->chopper_known = 1;
  const vq_chopper* chopper = fetched->chopper;
  const char* cursor = text;
  while (*cursor) {
    uint32_t cp = 0;
    if (vqi_utf8_get_codepoint(&cursor, &cp) < 0) return 0;
    uint32_t cls = 0, op = 0;
    if (vqi_chopper_char_lookup(h, chopper, cp, &cls, &op) < 0) return 0;
    if (cls != VQ_MORPH_CLASS_NUMBER) return 0;
  }
  return 1;
}

/* The fallbacks of a word no vocabulary knew, each while the list is
** still empty. */
static int fallbacks(vq_session* h, const vq_morph_analyzer* analyzer, vq_morph_context* ctx,
                     vocabs_fetched* fetched, const char* chopped, uint32_t i,
                     vq_morph_analyzer_info* info, vq_cat_item_list* list) {
  int rc = 0;
  if (analyzer->cat_items) {
    rc = categorization(h, analyzer, ctx, chopped, i, info, list);
    if (rc < 0) return rc;
  }
  if (vqi_cat_item_list_count(list) == 0 && analyzer->number_check) {
    int number = is_number(h, analyzer, fetched, chopped, &rc);
    if (rc < 0) return rc;
    if (number) {
      vq_cat_likelihood* pair = pair_new(ctx, (vq_category*)&analyzer->number_category,
                                         VQ_MORPH_NUMBER_LIKELIHOOD);
      if (!pair || vqi_cat_item_list_append(list, pair) < 0) return VQ_E_MEMORY;
      if (info) {
        info->slots[i].num_check = 1;
        if (vqi_morph_info_defaults_set(info, i, list, NULL) < 0) return VQ_E_MEMORY;
      }
    }
  }
  if (vqi_cat_item_list_count(list) == 0 && analyzer->default_categories) {
    const vq_ptrarray* defaults = analyzer->default_categories;
    for (int32_t k = 0; k < vqi_ptrarray_count(defaults); k++) {
      const vq_cat_likelihood* d = (const vq_cat_likelihood*)vqi_ptrarray_get(defaults, k);
      if (!d) continue;
      vq_cat_likelihood* pair = pair_new(ctx, d->category, d->likelihood);
      if (!pair || vqi_cat_item_list_append(list, pair) < 0) return VQ_E_MEMORY;
    }
    if (info && vqi_morph_info_defaults_set(info, i, NULL, defaults) < 0) return VQ_E_MEMORY;
  }
  return 0;
}

/* ---- analysis ------------------------------------------------------------------------ */

/* Analyses chop (see vqi_morph.h). */
int vqi_morph_analyze(vq_session* h, const vq_morph_analyzer* analyzer, vq_chop_result* chop,
                      uint32_t flags, vq_word_list** out, vq_morph_analyzer_info* info) {
  static const char fn[] = "vqi_morph_analyze";
  *out = NULL;
  if (!analyzer || !analyzer->set) return VQ_E_MORPH_NOT_SET;
  vq_morph_context* ctx = context_of(h);
  if (!ctx || !chop) return VQ_E_ARG;
  int rc = 0;
  if (info) {
    rc = vqi_morph_info_begin(h, analyzer, chop, flags, info);
    if (rc < 0) return rc;
  }
  rc = context_reset(ctx);
  if (rc < 0) return rc; /* an arena that cannot be made fails the analysis */
  vq_word_list* list = NULL;
  rc = vqi_word_list_create(h, &ctx->arena, &list);
  if (rc < 0) return rc;
  *out = list;
  uint32_t n = (uint32_t)vqi_chop_pieces_count(&chop->words);
  if (n > VQ_MORPH_MAX_WORDS) n = VQ_MORPH_MAX_WORDS;
  if (VQI_TRACING(h)) vqi_trace(h, 0, VQ_MODULE, fn, "words=%u, flags=%u", n, flags);
  vocabs_fetched fetched;
  fetched.known = 0;
  fetched.chopper = NULL;
  fetched.chopper_known = 0;
  for (uint32_t i = 0; i < n; i++) {
    rc = word_prepare(h, analyzer, ctx, chop, i, info);
    if (rc < 0) return rc;
    if ((flags & VQ_MORPH_DROP_EMPTY) && !ctx->words[i][0]) continue;
    const vq_chop_piece* piece = vqi_chop_pieces_get(&chop->words, (int32_t)i);
    const char* chopped = piece ? piece->text : "";
    vq_cat_item_list* items = NULL;
    rc = vocab_lookups(h, analyzer, ctx, &fetched, i, info, &items);
    if (rc < 0) return rc;
    if (!items) {
      rc = item_list_new(h, ctx, &items);
      if (rc >= 0) rc = fallbacks(h, analyzer, ctx, &fetched, chopped, i, info, items);
      if (rc < 0) return rc;
    }
    rc = vqi_word_list_word_add(h, list, (flags & VQ_MORPH_KEEP_TEXT) ? ctx->words[i] : NULL,
                                items);
    if (rc < 0) return rc;
  }
  if (flags & VQ_MORPH_DROP_EMPTY) {
    rc = empty_words_remove(h, ctx, chop);
    if (rc < 0) return rc;
  }
  if (info) {
    rc = vqi_morph_info_finish(h, info, list);
    if (rc < 0) return rc;
  }
  return 0;
}

/* Prepares the first 128 words only (see vqi_morph.h). */
int vqi_morph_words_normalize(vq_session* h, const vq_morph_analyzer* analyzer,
                              vq_chop_result* chop, uint32_t flags) {
  if (!analyzer || !analyzer->set) return VQ_E_MORPH_NOT_SET;
  vq_morph_context* ctx = context_of(h);
  if (!ctx || !chop) return VQ_E_ARG;
  if (context_reset(ctx) < 0) return 0;
  uint32_t n = (uint32_t)vqi_chop_pieces_count(&chop->words);
  if (n == 0) return 0;
  if (n > VQ_MORPH_MAX_WORDS) n = VQ_MORPH_MAX_WORDS;
  for (uint32_t i = 0; i < n; i++) {
    int rc = word_prepare(h, analyzer, ctx, chop, i, NULL);
    if (rc < 0) return rc;
  }
  if (flags & VQ_MORPH_DROP_EMPTY) return empty_words_remove(h, ctx, chop);
  return 0;
}
