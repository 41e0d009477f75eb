/*
** The extraction pattern search: over the runs of free words of the
** chopped input, every pattern marks the words of its match (by parsing
** the run with its parser, or by the words' categories), the distinct
** marks become candidates, and the best combination of candidates that
** share no word hands its sought words to their tokens. Words of a run
** that the combination covers only in part are searched again.
**
** The combination search keeps the result of a depth-first search that
** reaches every set of pairwise word-disjoint candidates once per order
** of adding them, without walking those orders: a set's total does not
** depend on the order, and the first order the depth-first walk reaches
** for a set is its candidates in ascending order, so the walk here adds
** candidates in ascending order only and reaches each maximal set once,
** in the order of those first visits. Without multi-token extraction it
** keeps the first maximal set with the greatest total; with it, every
** maximal set once (the repeated orders add no token text: the word-token
** sets stop them), and the set built by always taking the last compatible
** candidate, which the full walk reaches last, gives the count of covered
** words that decides whether the run is searched again.
**
** Tested by extsrch_test.cc (against a literal walk of all orders) and
** extrun_test.cc.
*/
#include <stdlib.h>
#include <string.h>

#include "vqi_error.h"
#include "vqi_extract.h"
#include "vqi_grammar.h"
#include "vqi_session.h"

[[maybe_unused]] static const char VQ_MODULE[] = "tmextsrch";

/* Word marks. */
#define MARK_SPAN 0x40u
#define MARK_SOUGHT 0x80u
#define MARK_INDEX 0x3Fu
/* Assignment flags (low byte; the high byte holds the pattern index). */
#define ASSIGN_SPAN 0x40u
#define ASSIGN_TOKEN 0x80u
/* Token arrays: bit 31 starts an extraction. */
#define TOKEN_START 0x80000000u
#define TOKEN_NONE 0xFFFFFFFFu

/* ======================================================================
** The set search
*/

typedef struct set_walk {
  const vq_extract_candidates* c;
  uint32_t multi;
  vq_extract_sets* sets;
  uint32_t* stack;      /* members of the current node, ascending */
  uint32_t depth;
  uint8_t* member;      /* 1 for a candidate on the stack */
  int have_best;
  int rc;
} set_walk;

static int sets_grow(vq_extract_sets* s, uint32_t members) {
  if (s->count == s->capacity) {
    uint32_t cap = s->capacity ? s->capacity * 2 : 8;
    uint32_t* f = (uint32_t*)realloc(s->first, cap * sizeof *f);
    if (!f) return VQ_E_MEMORY;
    s->first = f;
    uint32_t* z = (uint32_t*)realloc(s->size, cap * sizeof *z);
    if (!z) return VQ_E_MEMORY;
    s->size = z;
    int32_t* t = (int32_t*)realloc(s->total, cap * sizeof *t);
    if (!t) return VQ_E_MEMORY;
    s->total = t;
    s->capacity = cap;
  }
  if (s->member_count + members > s->member_capacity) {
    uint32_t cap = s->member_capacity ? s->member_capacity : 64;
    while (cap < s->member_count + members) cap *= 2;
    uint32_t* m = (uint32_t*)realloc(s->members, cap * sizeof *m);
    if (!m) return VQ_E_MEMORY;
    s->members = m;
    s->member_capacity = cap;
  }
  return 0;
}

/* Appends the stack as a set with its total. */
static int set_append(set_walk* w, int32_t total) {
  vq_extract_sets* s = w->sets;
  int rc = sets_grow(s, w->depth);
  if (rc < 0) return rc;
  s->first[s->count] = s->member_count;
  s->size[s->count] = w->depth;
  s->total[s->count] = total;
  if (w->depth) memcpy(s->members + s->member_count, w->stack, w->depth * sizeof *w->stack);
  s->member_count += w->depth;
  s->count++;
  return 0;
}

/* A maximal set: kept as the best (no multi-token: only when its total is
** greater than the best so far) or appended. */
static void leaf(set_walk* w, int32_t total) {
  if (w->multi) {
    if (w->rc == 0) w->rc = set_append(w, total);
    return;
  }
  vq_extract_sets* s = w->sets;
  if (w->have_best && total <= s->total[0]) return;
  s->count = 0;
  s->member_count = 0;
  if (w->rc == 0) w->rc = set_append(w, total);
  w->have_best = 1;
}

/* The node of the members on the stack (covering used), whose next member
** is taken from candidates next and up. */
static void walk(set_walk* w, uint64_t used, uint32_t next, int32_t total) {
  const vq_extract_candidates* c = w->c;
  uint64_t open = 0;
  int any = 0;
  for (uint32_t j = next; j < c->count; j++)
    if (!(c->words[j] & used)) {
      open |= c->words[j];
      any = 1;
    }
  /* A skipped candidate that nothing ahead can block keeps every set of
  ** this subtree from being maximal. */
  for (uint32_t j = 0; j < next; j++)
    if (!w->member[j] && !(c->words[j] & used) && !(c->words[j] & open)) return;
  if (!any) {
    leaf(w, total);
    return;
  }
  for (uint32_t j = next; j < c->count && w->rc == 0; j++) {
    if (c->words[j] & used) continue;
    w->stack[w->depth++] = j;
    w->member[j] = 1;
    walk(w, used | c->words[j], j + 1, (int32_t)((uint32_t)total + (uint32_t)c->scores[j]));
    w->member[j] = 0;
    w->depth--;
  }
}

/* See vqi_extract.h. */
int vqi_extract_sets_search(const vq_extract_candidates* candidates, uint32_t multi,
                            vq_extract_sets* sets) {
  sets->count = 0;
  sets->member_count = 0;
  sets->last_set = 0;
  set_walk w;
  memset(&w, 0, sizeof w);
  w.c = candidates;
  w.multi = multi;
  w.sets = sets;
  uint32_t n = candidates->count;
  w.stack = (uint32_t*)malloc((n ? n : 1) * sizeof *w.stack);
  w.member = (uint8_t*)calloc(n ? n : 1, 1);
  if (!w.stack || !w.member) {
    free(w.stack);
    free(w.member);
    return VQ_E_MEMORY;
  }
  walk(&w, 0, 0, 0);
  int rc = w.rc;
  if (rc == 0 && multi && sets->count > 1) {
    /* The set of the last compatible candidates, found among the sets. */
    uint64_t used = 0;
    uint32_t size = 0;
    for (uint32_t j = n; j-- > 0;)
      if (!(candidates->words[j] & used)) {
        used |= candidates->words[j];
        w.member[j] = 1;
        size++;
      }
    for (uint32_t s = 0; s < sets->count; s++) {
      if (sets->size[s] != size) continue;
      uint32_t k = 0;
      while (k < size && w.member[sets->members[sets->first[s] + k]]) k++;
      if (k == size) {
        sets->last_set = s;
        break;
      }
    }
  }
  free(w.stack);
  free(w.member);
  return rc;
}

/* See vqi_extract.h. */
void vqi_extract_sets_free(vq_extract_sets* sets) {
  free(sets->first);
  free(sets->size);
  free(sets->total);
  free(sets->members);
  memset(sets, 0, sizeof *sets);
}

/* ======================================================================
** One run
*/

typedef struct run {
  vq_session* h;
  const vq_defn* defn;
  const vq_extraction_defn_part* part;
  vq_extract_context* ctx;
  vq_extract_info* info;
  vq_extract_iteration* iteration;   /* the run's iteration record, or none */
  vq_chop_result chop;               /* the run's words */
  int chop_made;
  vq_word_list* words;               /* their analysis */
  uint32_t pos;                      /* first word of the run in the chopped input */
  uint32_t r;                        /* analysed words */
  char* text;                        /* scratch of VQ_CHOP_TEXT_BUFFER bytes */
  /* The span plan of plan_parser over the words, kept for the patterns
  ** that share that parser (none: no plan yet for these words). */
  const vq_parser* plan_parser;
  uint8_t begins[VQ_EXTRACT_RUN_WORDS], ends[VQ_EXTRACT_RUN_WORDS];
  uint8_t kept[VQ_PARSER_AUTOMATIC_LR_WORDS];
} run;

/* The work area's solution list emptied. */
static void solutions_drop(vq_extract_context* ctx) {
  vqi_solution_list_destroy(&ctx->solutions);
  memset(&ctx->solutions, 0, sizeof ctx->solutions);
}

/* Word search: the first analysed word with the first sought category. */
static int word_search(run* s, const vq_extraction_pattern* p, uint32_t j, int* found) {
  if (p->sought_cat_count == 0) return VQ_E_STATE;
  const char* wanted = p->sought_cats[0].cat_abbr;
  for (uint32_t w = 0; w < s->r; w++) {
    const vq_cat_item_list* items = vqi_word_list_items_get(s->words, (int32_t)w);
    int hit = 0;
    for (int32_t i = 0; items && i < vqi_cat_item_list_count(items) && !hit; i++) {
      const vq_cat_likelihood* item = vqi_cat_item_list_get(items, i);
      hit = item && item->category && item->category->abbreviation[0] == wanted[0] &&
            strcmp(item->category->abbreviation, wanted) == 0;
    }
    if (!hit) continue;
    s->ctx->marks[w] = (uint8_t)(MARK_SPAN | MARK_SOUGHT);
    *found = 1;
    if (s->iteration) {
      const vq_chop_piece* piece = vqi_chop_pieces_get(&s->chop.words, (int32_t)w);
      return vqi_extract_info_match_add(s->h, &s->iteration->pattern_results[j],
                                        VQ_EXTRACT_MATCH_WORD, piece ? piece->text : "", NULL);
    }
    return 0;
  }
  return 0;
}

/* The sought categories of the best solution of one parse of start..end
** into the marks. *found as the Part's per-parse flag. */
static int parse_marks(run* s, const vq_extraction_pattern* p, uint32_t j, uint32_t start,
                       uint32_t end, int* found) {
  vq_extract_context* ctx = s->ctx;
  *found = 0;
  vq_solution* best = NULL;
  int rc = vqi_solution_best_get(&ctx->solutions, &best);
  if (rc < 0 || !best) return rc < 0 ? rc : 0;
  for (uint32_t k = 0; k < p->sought_cat_count; k++) {
    vq_solution_find hit;
    memset(&hit, 0, sizeof hit);
    if (vqi_solution_category_find(best, p->sought_cats[k].cat_abbr, &hit) < 0 || !hit.found)
      continue;
    if (!*found) {
      *found = 1;
      for (uint32_t w = start; w <= end; w++) ctx->marks[w] = (uint8_t)MARK_SPAN;
      if (s->iteration) {
        s->text[0] = '\0';
        const vq_solution* first = (const vq_solution*)vqi_ptrarray_get(&ctx->solutions, 0);
        if (first) (void)vqi_solution_string_get(first, &s->chop, s->text);
        rc = vqi_extract_info_match_add(s->h, &s->iteration->pattern_results[j],
                                        VQ_EXTRACT_MATCH_PARSE, s->text, &ctx->solutions);
        if (rc < 0) return rc;
      }
    }
    for (uint32_t w = hit.first_word; w <= hit.last_word && w < s->r; w++)
      ctx->marks[w] = (uint8_t)((ctx->marks[w] & (MARK_SPAN | MARK_SOUGHT)) | MARK_SOUGHT |
                                (k & MARK_INDEX));
  }
  return 0;
}

/* Parse search over the spans (0, r-1), (0, r-2) ... (r-1, r-1). */
static int parse_search(run* s, const vq_extraction_pattern* p, uint32_t j, int* found) {
  vq_extract_context* ctx = s->ctx;
  int multi = s->part->multi_token_enabled != 0;
  int phrase = p->mode == VQ_EXTRACT_MODE_PHRASE;
  int stop = 0;
  /* The plan is the parser's over the words: patterns of one parser share it. */
  if (s->plan_parser != p->parser) {
    vqi_parser_span_plan(s->h, p->parser, s->words, s->r, s->begins, s->ends, s->kept);
    s->plan_parser = p->parser;
  }
  const uint8_t* begins = s->begins;
  const uint8_t* ends = s->ends;
  const uint8_t* kept = s->kept;
  int any_kept = 0;
  for (uint32_t k = 0; k < VQ_PARSER_AUTOMATIC_LR_WORDS; k++) any_kept |= kept[k];
  for (uint32_t start = 0; start < s->r && !stop; start++) {
    /* A span no reading can begin or end ends as a run without solutions
    ** would. */
    if (!any_kept && !begins[start]) {
      if (phrase) stop = 1;
      continue;
    }
    for (uint32_t end = s->r; end-- > start && !stop;) {
      if (!vqi_parser_span_needed(begins, ends, kept, start, end)) {
        if (phrase) stop = 1;
        continue;
      }
      memset(&ctx->solutions, 0, sizeof ctx->solutions);
      int rc = vqi_parser_run(s->h, p->parser, s->words, start, end, &ctx->solutions);
      if (rc < 0) {
        solutions_drop(ctx);
        return rc;
      }
      int has = vqi_solution_list_nonempty(&ctx->solutions);
      int here = 0;
      if (has) {
        rc = parse_marks(s, p, j, start, end, &here);
        if (rc < 0) {
          solutions_drop(ctx);
          return rc;
        }
        *found = here;
        if (here && !multi) stop = 1;
      }
      if ((!has || !here || multi) && phrase) stop = 1;
      solutions_drop(ctx);
    }
  }
  return 0;
}

/* B: pattern j over the run; *found and the marks. */
static int pattern_evaluate(run* s, uint32_t j, int* found) {
  const vq_extraction_pattern* p = &s->part->patterns[j];
  *found = 0;
  memset(s->ctx->marks, 0, sizeof s->ctx->marks);
  if (s->r == 0) return 0;
  if (!p->parser || !p->parser->root_category) return VQ_E_STATE;
  if (vqi_grammar_category_is_syntactic(p->parser->root_category))
    return parse_search(s, p, j, found);
  if (p->mode == VQ_EXTRACT_MODE_PHRASE && s->r > 1) return 0;
  return word_search(s, p, j, found);
}

/* C: the marks into the mark table. */
static int marks_enter(run* s, const vq_extraction_pattern* p) {
  vq_hash* table = &s->ctx->mark_table;
  if (!s->part->multi_token_enabled) {
    void** slot = vqi_hash_slot_get(table, s->ctx->marks, (int32_t)s->r);
    if (slot) {
      if (p->weight > ((const vq_extraction_pattern*)*slot)->weight) *slot = (void*)p;
      return 0;
    }
  }
  void* old = NULL;
  int rc = vqi_hash_put_ex(table, s->ctx->marks, (int32_t)s->r, (void*)p, &old);
  return rc == 1 && old == p ? VQ_E_MEMORY : 0;
}

/* An array from the work area's arena. */
static void* arena_take(vq_extract_context* ctx, size_t size, int* rc) {
  void* piece = vqi_arena_alloc(&ctx->arena, size ? size : 8, rc);
  if (!piece && *rc == 0) *rc = VQ_E_MEMORY;
  return piece;
}

/* Appends an array pointer to a growable list. */
static int list_push(void*** list, uint32_t* count, uint32_t* capacity, void* item) {
  if (*count == *capacity) {
    uint32_t cap = *capacity ? *capacity * 2 : 16;
    void** grown = (void**)realloc(*list, cap * sizeof *grown);
    if (!grown) return VQ_E_MEMORY;
    *list = grown;
    *capacity = cap;
  }
  (*list)[(*count)++] = item;
  return 0;
}

/* A token array of none. */
static uint32_t* token_array_new(vq_extract_context* ctx, uint32_t r, int* rc) {
  uint32_t* tokens = (uint32_t*)arena_take(ctx, r * sizeof *tokens, rc);
  if (!tokens) return NULL;
  for (uint32_t w = 0; w < r; w++) tokens[w] = TOKEN_NONE;
  *rc = list_push((void***)&ctx->token_arrays, &ctx->token_array_count, &ctx->token_array_capacity,
                  tokens);
  return *rc < 0 ? NULL : tokens;
}

/* One entry's marks into an assignment array and a token array. */
static void entry_decode(run* s, const uint8_t* key, const vq_extraction_pattern* p,
                         uint16_t* assign, uint32_t* tokens) {
  uint32_t index = (uint32_t)(p - s->part->patterns);
  int first = 1;
  for (uint32_t w = 0; w < s->r; w++) {
    uint32_t mark = key[w];
    if (!mark) continue;
    uint32_t flags = assign[w] & 0xFFu;
    if (mark & MARK_SPAN) flags |= ASSIGN_SPAN;
    if (mark & MARK_SOUGHT) {
      uint32_t k = mark & MARK_INDEX;
      uint32_t t = k < p->sought_cat_count ? p->sought_cats[k].tok_idx : TOKEN_NONE;
      if (t >= VQ_EXTRACT_MAX_TOKENS) t = TOKEN_NONE;
      tokens[w] = t == TOKEN_NONE ? TOKEN_NONE : (first ? t | TOKEN_START : t);
      first = 0;
      flags |= ASSIGN_TOKEN;
    }
    assign[w] = (uint16_t)(flags | (index << 8));
  }
  if (s->iteration && index < s->iteration->pattern_result_count)
    s->iteration->pattern_results[index].winner = 1;
}

/* E: the kept sets into assignment and token arrays, then the token texts. */
static int sets_decode(run* s, const vq_hash_entry* const* entries) {
  vq_extract_context* ctx = s->ctx;
  const vq_extract_sets* sets = &ctx->sets;
  int multi = s->part->multi_token_enabled != 0;
  uint32_t r = s->r;
  int rc = 0;
  ctx->assignment_count = 0;
  ctx->token_array_count = 0;
  for (uint32_t k = 0; k < sets->count && rc == 0; k++) {
    uint16_t* assign = (uint16_t*)arena_take(ctx, r * sizeof *assign, &rc);
    if (!assign) break;
    memset(assign, 0, r * sizeof *assign);
    rc = list_push((void***)&ctx->assignment_arrays, &ctx->assignment_count,
                   &ctx->assignment_capacity, assign);
    uint32_t* tokens = NULL;
    if (rc == 0 && !multi && !(tokens = token_array_new(ctx, r, &rc))) break;
    for (uint32_t m = 0; m < sets->size[k] && rc == 0; m++) {
      const vq_hash_entry* chosen = entries[sets->members[sets->first[k] + m]];
      if (!multi) {
        entry_decode(s, (const uint8_t*)chosen->key, (const vq_extraction_pattern*)chosen->value,
                     assign, tokens);
        continue;
      }
      for (const vq_hash_entry* e = ctx->mark_table.head; e && rc == 0; e = e->next) {
        if (memcmp(e->key, chosen->key, r) != 0) continue;
        if (!(tokens = token_array_new(ctx, r, &rc))) break;
        entry_decode(s, (const uint8_t*)e->key, (const vq_extraction_pattern*)e->value, assign,
                     tokens);
      }
    }
  }
  if (rc < 0) return rc;
  for (uint32_t w = 0; w < r; w++) ctx->word_tokens[w] = 0;
  for (uint32_t a = 0; a < ctx->token_array_count; a++) {
    const uint32_t* tokens = ctx->token_arrays[a];
    for (uint32_t w = 0; w < r;) {
      uint32_t t = tokens[w] == TOKEN_NONE ? TOKEN_NONE : tokens[w] & ~TOKEN_START;
      uint32_t last = w;
      while (last + 1 < r) {
        uint32_t n = tokens[last + 1];
        uint32_t nt = n == TOKEN_NONE ? TOKEN_NONE : n & ~TOKEN_START;
        if (nt != t || (n != TOKEN_NONE && (n & TOKEN_START))) break;
        last++;
      }
      if (t != TOKEN_NONE && t < ctx->token_count) {
        int fresh = 0;
        for (uint32_t x = w; x <= last; x++)
          if (!(ctx->word_tokens[x] & (1u << t))) fresh = 1;
        if (fresh) {
          (void)vqi_chop_result_substring_get(s->text, &s->chop, (int32_t)w, (int32_t)last + 1);
          vqi_extract_token_append(ctx, s->part, t, s->text);
          for (uint32_t x = w; x <= last; x++) ctx->word_tokens[x] |= 1u << t;
        }
        for (uint32_t x = w; x <= last; x++)
          if (s->pos + x < VQ_EXTRACT_MAX_WORDS) ctx->extracted[s->pos + x] = 1;
      }
      w = last + 1;
    }
  }
  return 0;
}

/* D: the candidates of the mark table and the search. */
static int combinations_search(run* s, const vq_hash_entry*** entries_out) {
  vq_extract_context* ctx = s->ctx;
  uint32_t n = ctx->mark_table.count;
  int rc = 0;
  const vq_hash_entry** entries =
      (const vq_hash_entry**)arena_take(ctx, n * sizeof *entries, &rc);
  uint64_t* words = entries ? (uint64_t*)arena_take(ctx, n * sizeof *words, &rc) : NULL;
  int32_t* scores = words ? (int32_t*)arena_take(ctx, n * sizeof *scores, &rc) : NULL;
  if (!scores) return rc < 0 ? rc : VQ_E_MEMORY;
  uint32_t i = 0;
  for (const vq_hash_entry* e = ctx->mark_table.head; e && i < n; e = e->next, i++) {
    const uint8_t* key = (const uint8_t*)e->key;
    const vq_extraction_pattern* p = (const vq_extraction_pattern*)e->value;
    uint64_t used = 0;
    uint32_t sought = 0;
    for (uint32_t w = 0; w < s->r; w++) {
      if (key[w]) used |= (uint64_t)1 << w;
      if (key[w] & MARK_SOUGHT) sought++;
    }
    entries[i] = e;
    words[i] = used;
    scores[i] = (int32_t)(((p->weight * 100u + sought) * 100u) - p->position + n);
  }
  vq_extract_candidates candidates = {i, words, scores};
  rc = vqi_extract_sets_search(&candidates, s->part->multi_token_enabled != 0, &ctx->sets);
  if (rc < 0) return rc;
  /* The covered words of each kept set, with its total. */
  uint8_t* coverage = (uint8_t*)arena_take(ctx, s->r, &rc);
  for (uint32_t k = 0; coverage && k < ctx->sets.count; k++) {
    memset(coverage, 0, s->r);
    for (uint32_t m = 0; m < ctx->sets.size[k]; m++) {
      uint64_t used = words[ctx->sets.members[ctx->sets.first[k] + m]];
      for (uint32_t w = 0; w < s->r; w++)
        if (used & ((uint64_t)1 << w)) coverage[w] = 1;
    }
    void** slot = vqi_hash_slot_get_or_add(&ctx->coverage_table, coverage, (int32_t)s->r,
                                           (void*)(intptr_t)ctx->sets.total[k]);
    if (slot && (int32_t)(intptr_t)*slot < ctx->sets.total[k])
      *slot = (void*)(intptr_t)ctx->sets.total[k];
  }
  *entries_out = entries;
  return 0;
}

/* A.10: words taken and matches counted from the assignment arrays; the
** covered-word count of the last set. */
static uint32_t assignments_read(run* s) {
  vq_extract_context* ctx = s->ctx;
  uint32_t last = s->part->multi_token_enabled ? ctx->sets.last_set : ctx->assignment_count - 1;
  uint32_t covered = 0;
  for (uint32_t a = ctx->assignment_count; a-- > 0;) {
    const uint16_t* assign = ctx->assignment_arrays[a];
    for (uint32_t w = 0; w < s->r; w++) {
      if (!(assign[w] & ASSIGN_SPAN)) continue;
      if (s->pos + w < VQ_EXTRACT_MAX_WORDS) ctx->word_states[s->pos + w] |= 1u;
      if (a == last) covered++;
      if (w == 0 || !(assign[w - 1] & ASSIGN_SPAN) || (assign[w - 1] >> 8) != (assign[w] >> 8)) {
        uint32_t index = assign[w] >> 8;
        if (index < s->part->pattern_count) ctx->match_counts[index]++;
      }
    }
  }
  return covered;
}

/* The run's iteration record (A.6). */
static int iteration_make(run* s, uint32_t n, uint32_t end, vq_morph_analyzer_info* morph_info) {
  vq_extract_iteration* it = NULL;
  uint32_t count = (uint32_t)vqi_chop_pieces_count(&s->info->chopped_input.words);
  int rc = vqi_extract_info_iteration_add(s->info, count, s->part->pattern_count, &it);
  if (rc < 0) {
    (void)vqi_morph_analyzer_info_free(morph_info);
    return rc;
  }
  it->morph_info = morph_info;
  int multi = s->part->multi_token_enabled != 0;
  for (uint32_t w = 0; w < n && w < count; w++) {
    uint8_t state = s->ctx->word_states[w];
    int free_word = state == 0 || (multi && state == 2);
    if (state == 2 && !multi) it->word_status[w] = 0;
    else if (!free_word) it->word_status[w] = 3;
    else it->word_status[w] = (w >= s->pos && w < end) ? 2 : 1;
  }
  rc = vqi_chop_result_copy(s->h, &s->chop, &it->run_chop);
  if (rc >= 0) it->run_chop_made = 1;
  s->iteration = it;
  return rc < 0 ? rc : 0;
}

/* One search over the run pos..end-1; *covered: the words the last set
** took. */
static int run_search(run* s, const vq_chop_result* chopped, uint32_t n, uint32_t end,
                      uint32_t* covered) {
  vq_extract_context* ctx = s->ctx;
  *covered = 0;
  s->iteration = NULL;
  if (s->chop_made) vqi_chop_result_free(&s->chop);
  s->chop_made = 0;
  int rc = vqi_chop_result_extract(s->h, chopped, (int32_t)s->pos, (int32_t)end - 1, &s->chop);
  if (rc < 0) return rc;
  s->chop_made = 1;
  vq_morph_analyzer_info* morph_info = NULL;
  if (s->info && (rc = vqi_morph_analyzer_info_create(&morph_info)) < 0) return rc;
  if (s->words) (void)vqi_word_list_free(s->h, s->words, 0);
  s->words = NULL;
  uint32_t flags = s->defn->remove_empty_words ? VQ_MORPH_DROP_EMPTY : 0;
  rc = vqi_morph_analyze(s->h, s->part->morph_analyzer, &s->chop, flags, &s->words, morph_info);
  if (rc < 0) {
    (void)vqi_morph_analyzer_info_free(morph_info);
    return rc;
  }
  s->r = s->words ? (uint32_t)vqi_word_list_count(s->words) : 0;
  if (s->r > VQ_EXTRACT_RUN_WORDS) s->r = VQ_EXTRACT_RUN_WORDS;
  s->plan_parser = NULL;
  if (s->info && (rc = iteration_make(s, n, end, morph_info)) < 0) return rc;
  vqi_hash_clear(&ctx->mark_table);
  vqi_hash_clear(&ctx->coverage_table);
  ctx->run_word_count = s->r;
  ctx->sets.count = 0;
  ctx->sets.member_count = 0;
  for (uint32_t j = 0; j < s->part->pattern_count; j++) {
    if (ctx->match_counts[j] >= s->part->patterns[j].max_matches) continue;
    int found = 0;
    if ((rc = pattern_evaluate(s, j, &found)) < 0) return rc;
    if (found && (rc = marks_enter(s, &s->part->patterns[j])) < 0) return rc;
  }
  const vq_hash_entry** entries = NULL;
  if ((rc = combinations_search(s, &entries)) < 0) return rc;
  if ((rc = sets_decode(s, entries)) < 0) return rc;
  *covered = ctx->assignment_count ? assignments_read(s) : 0;
  return 0;
}

/* See vqi_extract.h: A of the pattern search. */
int vqi_extract_patterns_run(vq_session* h, const vq_defn* defn, vq_extract_context* ctx,
                             const vq_chop_result* chopped, vq_extract_info* info) {
  run s;
  memset(&s, 0, sizeof s);
  s.h = h;
  s.defn = defn;
  s.part = vqi_extraction_defn_part_of(defn);
  s.ctx = ctx;
  s.info = info;
  if (!s.part) return VQ_E_STATE;
  int rc = 0;
  s.text = (char*)arena_take(ctx, VQ_CHOP_TEXT_BUFFER, &rc);
  if (!s.text) return rc;
  int multi = s.part->multi_token_enabled != 0;
  uint32_t n = (uint32_t)vqi_chop_pieces_count(&chopped->words);
  if (n > VQ_EXTRACT_MAX_WORDS) n = VQ_EXTRACT_MAX_WORDS;
  uint32_t pos = 0;
  while (pos < n && rc == 0) {
    uint8_t state = ctx->word_states[pos];
    if (!(state == 0 || (multi && state == 2))) {
      pos++;
      continue;
    }
    uint32_t end = pos;
    while (end < n && end - pos < VQ_EXTRACT_RUN_WORDS &&
           (ctx->word_states[end] == 0 || (multi && ctx->word_states[end] == 2)))
      end++;
    s.pos = pos;
    uint32_t covered = 0;
    rc = run_search(&s, chopped, n, end, &covered);
    if (rc < 0) break;
    if (covered != 0 && covered != s.r) continue;
    for (uint32_t w = pos; w < end; w++) ctx->word_states[w] |= 1u;
    pos = end;
  }
  if (rc == 0 && info) {
    vq_extract_iteration* last = NULL;
    uint32_t count = (uint32_t)vqi_chop_pieces_count(&info->chopped_input.words);
    rc = vqi_extract_info_iteration_add(info, count, 0, &last);
    for (uint32_t w = 0; rc == 0 && w < n && w < count; w++)
      last->word_status[w] = (ctx->word_states[w] == 2 && !multi) ? 0 : 3;
  }
  if (s.chop_made) vqi_chop_result_free(&s.chop);
  if (s.words) (void)vqi_word_list_free(h, s.words, 0);
  return rc;
}
