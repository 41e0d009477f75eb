/*
** Parse solutions: the scored readings that a parser run appends to a
** solution list, their score and the choice of the best one, copies that
** outlive the run, the questions callers ask of a solution (where a
** category lies, what text it covers), the solution rules through which
** callers walk a solution's tree, and the word-category parser (kind 2),
** which reads a range as its root category when one word carries it.
**
** The tree inside a solution belongs to the engine that made it (chart:
** tmchart.cc, LR: tmlrrun.cc); this module dispatches on the kind that
** the solution records.
**
** Tested by soln_test.cc.
*/
#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_parser.h"
#include "vqi_util.h"

// Solutions are built in a run's arena, appended to a list, ranked by score, and then read through
// small rule objects that pair a solution with one node of its tree. Storage comes in two forms
// told apart by own_storage: a run's solution borrows the run context's arena, while a copy
// carries an arena and a pool of its own, and freeing branches on that flag. Scores build up from
// word entries and per-level priority sums, and the level bonus is added from those sums, so nodes
// must be added before the bonus. The recorded kind selects the chart, LR or word-category branch.
// Queries reset their output before checking arguments, so a failed call leaves an empty answer
// behind.
static const char VQ_MODULE[] = "tmsoln";

/* ------------------------------------------------------------------------
** Records and scores
*/

/* Makes a solution in the run context's arena: parser, run context and
** range set, score 0, every level pair cleared, the kind's part made.
** Returns 0, -1 for a kind other than 0, 1, 2, or the arena's code. */
int vqi_solution_create(vq_session* h, vq_parser* parser, vq_parser_kind_cache* run_context,
                        uint32_t first, uint32_t last, uint32_t levels, vq_solution** out) {
  (void)levels; /* every pair is cleared, whatever the levels */
  *out = nullptr;
  // Kinds are numbered from 0 with the word category highest, so this one comparison rejects every
  // unknown kind before it can reach a switch or a cast of the tree node.
  if (!parser || parser->kind > VQ_PARSER_WORD_CATEGORY) return VQ_E_GENERIC;
  assert(run_context && run_context->arena);
  int rc = 0;
  vq_solution* s =
      static_cast<vq_solution*>(vqi_arena_alloc(run_context->arena, sizeof(vq_solution), &rc));
  // A null result with a code of 0 still has to be reported as a failure, hence the memory code as
  // a fallback.
  if (!s) return rc ? rc : VQ_E_MEMORY;
  // Later code relies on this clearing: own_storage 0 marks the record as arena-owned, and an LR
  // or word-category solution starts with no tree.
  memset(s, 0, sizeof *s);
  s->parser = parser;
  s->run_context = run_context;
  s->first_word = first;
  s->last_word = last;
  s->kind = parser->kind;
  // The generation ties the solution to the run that made it; vqi_solution_list_is_current
  // compares a list's owner value with the same cache field.
  s->generation = run_context->generation;
  if (s->kind == VQ_PARSER_CHART) {
    // The chart kind alone needs an extra part here. If that fails, the caller gets no solution
    // and the record simply stays behind in the arena.
    rc = vqi_chart_solution_create(h, run_context->arena, s);
    if (rc != 0) return rc;
  }
  *out = s;
  return 0;
}

/* Adds one node of a solution's tree at depth: a word entry adds 10 times
** its likelihood to the score; a rule node at a depth below the bounded
** levels adds its priority to that level's sum and 1 to its count. */
void vqi_solution_node_add(vq_solution* solution, uint32_t depth, uint32_t levels,
                           const vq_cat_likelihood* word_entry, uint32_t priority) {
  // The levels array has VQ_SOLUTION_LEVELS entries, so the bound is cut first; deeper rule nodes
  // then fall through the test below and add nothing.
  if (levels > VQ_SOLUTION_LEVELS) levels = VQ_SOLUTION_LEVELS;
  if (word_entry) {
    // The addition is done unsigned because signed overflow is undefined in C++. A likelihood of
    // 30 adds 300, whatever the depth of the word.
    solution->score = (int32_t)((uint32_t)solution->score + 10u * word_entry->likelihood);
  } else if (depth < levels) {
    solution->levels[depth].sum += priority;
    solution->levels[depth].count++;
  }
}

/* The level bonus: with n = min(levels, 10), value_i = sum_i * 10 / count_i
** (500 for an empty level), W = sum of (n - i) * value_i, D = 0 + 1 + ... +
** (n - 1); the score grows by (W / D) * 1.5 truncated. n of 0 or 1 adds
** nothing. */
void vqi_solution_score_add(vq_solution* solution, uint32_t levels) {
  // Worked example with levels = 3, level 0 holding sum 30 and count 2, the others empty: the
  // values are 150, 500, 500, W = 3*150 + 2*500 + 1*500 = 1950, D = 0+1+2 = 3, and the score grows
  // by 650 * 1.5 = 975.
  uint32_t n = levels > VQ_SOLUTION_LEVELS ? VQ_SOLUTION_LEVELS : levels;
  if (n == 0) return;
  int32_t weighted = 0; /* W */
  int32_t divisor = 0;  /* D */
  for (uint32_t i = 0; i < n; i++) {
    const vq_solution_level* level = &solution->levels[i];
    int32_t value = 500;
    if (level->count != 0)
      value = (int32_t)((int64_t)(int32_t)(level->sum * 10u) / (int64_t)level->count);
    // The weight n - i falls from n at the root level to 1 at the last one, so priorities near the
    // root count most. The sum wraps as unsigned for the same reason as the score.
    weighted = (int32_t)((uint32_t)weighted + (uint32_t)((int32_t)(n - i) * value));
    divisor += (int32_t)i;
  }
  // With n = 1 the divisor's only term is 0, so this return also guards the division below.
  if (divisor == 0) return;
  // The quotient is truncated as an integer before the factor is applied: W = 1955 and D = 3 give
  // 651, then 976.5, and 976 is added.
  double bonus = (double)(weighted / divisor) * 1.5;
  solution->score = (int32_t)((uint32_t)solution->score + (uint32_t)(int32_t)bonus);
}

int vqi_solution_score_get(const vq_solution* solution, int32_t* score) {
  *score = solution ? solution->score : 0;
  return 0;
}

// The sums and the score travel together, since the score may already contain a bonus computed
// from these very sums.
void vqi_solution_levels_copy(const vq_solution* source, vq_solution* destination) {
  memcpy(destination->levels, source->levels, sizeof destination->levels);
  destination->score = source->score;
}

/* ------------------------------------------------------------------------
** Lists
*/

int vqi_solution_list_init(vq_session* h, vq_solution_list* list) {
  // The no-op free function goes in before the old array is destroyed, so solutions still listed
  // are dropped and not released; their memory belongs to a run's arena. It is set again after the
  // init so that the fresh list does not own its elements either.
  vqi_ptrarray_free_fn_set(list, vqi_noop_free);
  vqi_ptrarray_destroy(list);
  int rc = vqi_ptrarray_init_pooled(h ? h->pool_8192 : nullptr, list);
  vqi_ptrarray_free_fn_set(list, vqi_noop_free);
  return rc;
}

// Unlike the init, this switches the free function to vqi_solution_release, which reads
// own_storage in each element. A run's arena must therefore still be alive when a list of its
// solutions is destroyed.
void vqi_solution_list_destroy(vq_solution_list* list) {
  if (!list) return;
  vqi_ptrarray_free_fn_set(list, vqi_solution_release);
  vqi_ptrarray_destroy(list);
}

int vqi_solution_list_nonempty(const vq_solution_list* list) {
  return list && vqi_ptrarray_count(list) > 0;
}

// The comparison is strict, so the earliest of equal scores wins and a score of 0 or less is never
// chosen. Scores 0, 500, 500, 300 give index 1; a list with nothing above 0 gives -1 even though
// it is not empty.
int32_t vqi_solution_best_index(const vq_solution_list* list) {
  int32_t best = -1;
  int32_t top = 0; /* a score must beat this to count */
  int32_t count = list ? vqi_ptrarray_count(list) : 0;
  for (int32_t i = 0; i < count; i++) {
    const vq_solution* s = static_cast<const vq_solution*>(vqi_ptrarray_get(list, i));
    if (s && s->score > top) {
      top = s->score;
      best = i;
    }
  }
  return best;
}

// Having no best solution is not an error: the result is 0 and *out is null. The pointer handed
// out still belongs to the list or its arena, so it must not be freed by the caller.
int vqi_solution_best_get(const vq_solution_list* list, vq_solution** out) {
  int32_t best = vqi_solution_best_index(list);
  *out = best < 0 ? nullptr : static_cast<vq_solution*>(vqi_ptrarray_get(list, best));
  return 0;
}

// The destination is initialized without looking at its former contents, so it must not hold a
// live list. A null source gives an empty list, and a failure part way destroys the destination
// together with the copies already in it.
int vqi_solution_list_copy(vq_session* h, const vq_solution_list* source,
                           vq_solution_list* destination) {
  int rc = vqi_ptrarray_init(destination, 0);
  if (rc != 0) return rc;
  // From here on the destination owns what is appended: destroying it frees each copy's storage
  // and its record.
  vqi_ptrarray_free_fn_set(destination, vqi_solution_release);
  int32_t count = source ? vqi_ptrarray_count(source) : 0;
  for (int32_t i = 0; i < count && rc == 0; i++) {
    const vq_solution* s = static_cast<const vq_solution*>(vqi_ptrarray_get(source, i));
    vq_solution* copy = static_cast<vq_solution*>(calloc(1, sizeof(vq_solution)));
    if (!copy) {
      rc = VQ_E_MEMORY;
      break;
    }
    rc = vqi_solution_copy(h, s, copy);
    if (rc == 0) rc = vqi_ptrarray_append(destination, copy);
    if (rc != 0) {
      vqi_solution_release(copy);
      break;
    }
  }
  if (rc != 0) vqi_solution_list_destroy(destination);
  return rc;
}

int vqi_solution_list_is_current(vq_session* h, const vq_solution_list* list) {
  // An owner value of 0 means that no run is recorded for the list, so it never counts as current,
  // even if some cache has generation 0.
  if (!h || !list || list->owner_value == 0) return 0;
  for (void* area : h->parser_caches) {
    const vq_parser_kind_cache* cache = static_cast<const vq_parser_kind_cache*>(area);
    if (cache && cache->generation == (uint32_t)list->owner_value) return 1;
  }
  return 0;
}

/* ------------------------------------------------------------------------
** Questions, copies and release
*/

int vqi_solution_categories_find(const vq_solution* solution, const char* const* abbreviations,
                                 uint32_t count, vq_solution_find* out) {
  // All answers are reset before any check, so out must have room for count entries even when the
  // call is going to fail.
  for (uint32_t k = 0; k < count; k++) out[k] = {0, 0, 0};
  if (!solution) return VQ_E_ARG;
  // Every abbreviation is checked before the dispatch, so one null entry fails the whole call and
  // no answer is filled in part.
  for (uint32_t k = 0; k < count; k++)
    if (!abbreviations[k]) return VQ_E_ARG;
  switch (solution->kind) {
    case VQ_PARSER_CHART:
      return vqi_chart_solution_categories_find(solution, abbreviations, count, out);
    case VQ_PARSER_LR:
      return vqi_lr_solution_categories_find(solution, abbreviations, count, out);
    case VQ_PARSER_WORD_CATEGORY:
      for (uint32_t k = 0; k < count; k++) {
        // The loop goes on after a hit, so an abbreviation asked for twice is answered twice. The
        // range reported is the whole range of the solution, not the single word that carried the
        // category.
        if (strcmp(abbreviations[k], solution->root_abbr) != 0) continue;
        out[k].found = 1;
        out[k].first_word = solution->first_word;
        out[k].last_word = solution->last_word;
      }
      return 0;
    default:
      return VQ_E_GENERIC;
  }
}

int vqi_solution_category_find(const vq_solution* solution, const char* abbreviation,
                               vq_solution_find* out) {
  // The address of the parameter serves as an array of one abbreviation.
  return vqi_solution_categories_find(solution, &abbreviation, 1, out);
}

int vqi_solution_string_get(const vq_solution* solution, const vq_chop_result* chop, char* text) {
  text[0] = '\0';
  if (!solution || !chop) return VQ_E_ARG;
  // last_word is inclusive while the substring call takes an exclusive end, hence the + 1: words 2
  // to 4 are passed as 2 and 5.
  return vqi_chop_result_substring_get(text, chop, (int32_t)solution->first_word,
                                       (int32_t)solution->last_word + 1);
}

/* Copies source into destination with an arena and a pool of its own. On
** failure both are destroyed and destination's arena and pool are none. */
int vqi_solution_copy(vq_session* h, const vq_solution* source, vq_solution* destination) {
  if (!source || !destination) return VQ_E_ARG;
  // This is tested before anything is allocated, so for an unknown kind the destination is left
  // untouched.
  if (source->kind > VQ_PARSER_WORD_CATEGORY) return VQ_E_GENERIC;
  vq_arena* arena = static_cast<vq_arena*>(calloc(1, sizeof(vq_arena)));
  vq_pool* pool = vqi_pool_create(VQ_SOLUTION_COPY_POOL_BLOCK);
  int rc = (arena && pool) ? vqi_arena_init(arena, VQ_SOLUTION_COPY_ARENA_KB) : VQ_E_MEMORY;
  if (rc == 0) {
    vqi_arena_enable(arena, 1);
    // Whatever the destination held is overwritten without being freed, so it must not own storage
    // at this point.
    memset(destination, 0, sizeof *destination);
    destination->own_storage = 1;
    destination->arena = arena;
    destination->pool = pool;
    destination->first_word = source->first_word;
    destination->last_word = source->last_word;
    // Parser and run context are copied as plain pointers. The tree and the texts get storage of
    // their own, but these two still refer to the originals.
    destination->parser = source->parser;
    destination->run_context = source->run_context;
    destination->kind = source->kind;
    destination->generation = source->generation;
    vqi_solution_levels_copy(source, destination);
    switch (source->kind) {
      case VQ_PARSER_CHART:
        rc = vqi_chart_solution_copy(h, source, destination);
        break;
      case VQ_PARSER_LR:
        rc = vqi_lr_solution_copy(h, source, destination);
        break;
      // Unknown kinds were turned away at the top, so the default branch stands for the word
      // category, whose whole content lies in the record itself.
      default:
        vqi_strlcpy(destination->root_abbr, source->root_abbr, sizeof destination->root_abbr);
        destination->priority = source->priority;
        destination->likelihood = source->likelihood;
        break;
    }
  }
  if (rc != 0) {
    if (arena) vqi_arena_destroy(arena);
    free(arena);
    vqi_pool_destroy(pool);
    // Clearing these pointers keeps a later vqi_solution_free from destroying the same storage
    // twice and leaves no root pointing into a destroyed arena.
    destination->arena = nullptr;
    destination->pool = nullptr;
    destination->chart_root = nullptr;
    destination->lr_root = nullptr;
  }
  return rc;
}

// Releases what the solution holds but not the record itself. A copy drops its whole arena and
// pool at once, without visiting the tree; a run's solution goes to its engine's free function,
// and a word-category one has nothing to give back.
int vqi_solution_free(vq_solution* solution) {
  if (!solution) return 0;
  if (solution->kind > VQ_PARSER_WORD_CATEGORY) return VQ_E_GENERIC;
  if (solution->own_storage) {
    if (solution->arena) vqi_arena_destroy(solution->arena);
    free(solution->arena);
    vqi_pool_destroy(solution->pool);
    solution->arena = nullptr;
    solution->pool = nullptr;
    solution->chart_root = nullptr;
    solution->lr_root = nullptr;
    return 0;
  }
  if (solution->kind == VQ_PARSER_CHART) return vqi_chart_solution_free(solution);
  if (solution->kind == VQ_PARSER_LR) return vqi_lr_solution_free(solution);
  return 0;
}

// The list element destructor. For a copy the record itself is freed too, so it must have come
// from the C heap, as in vqi_solution_list_copy; a copy made into a record stored elsewhere has to
// go through vqi_solution_free instead.
void vqi_solution_release(void* element) {
  vq_solution* solution = static_cast<vq_solution*>(element);
  if (!solution) return;
  uint32_t copy = solution->own_storage;
  vqi_solution_free(solution);
  if (copy) free(solution);
}

/* ------------------------------------------------------------------------
** The word-category parser
*/

/* Finds the first entry, over the words first to last in order, whose
** category is the root category; one solution of score 500 for the range
** when there is one. The resource limit is not used. 0 or the arena's
** code. */
int vqi_word_category_parser_run(vq_session* h, vq_parser* parser, vq_parser_kind_cache* cache,
                                 vq_solution_list* list, const vq_word_list* words,
                                 uint32_t first, uint32_t last, uint32_t resource_limit,
                                 uint32_t levels) {
  (void)resource_limit;
  // Nothing to match is a success with no solution appended, so callers must look at the list and
  // not at the result code to learn whether the range was read.
  if (!parser->root_category || !words) return 0;
  int32_t count = vqi_ptrarray_count(&words->list);
  if (count <= 0) return 0;
  // The clamp keeps the loop inside the list. With 5 words, a range of 2 to 9 becomes 2 to 4,
  // while 6 to 9 becomes 6 to 4 and is dropped by the next test.
  if (last >= (uint32_t)count) last = (uint32_t)count - 1;
  if (first > last) return 0;
  uint32_t root_id = parser->root_category->category.id;
  vq_cat_likelihood* match = nullptr;
  for (uint32_t w = first; w <= last && !match; w++) {
    const vq_ptrarray* items = static_cast<const vq_ptrarray*>(vqi_ptrarray_get(&words->list, (int32_t)w));
    int32_t n = items ? vqi_ptrarray_count(items) : 0;
    for (int32_t i = 0; i < n; i++) {
      vq_cat_likelihood* entry = static_cast<vq_cat_likelihood*>(vqi_ptrarray_get(items, i));
      // The test against VQ_CATEGORY_NO_ID matters because a root without an id would otherwise
      // match any entry whose category has none either.
      if (entry && entry->category && entry->category->id == root_id &&
          root_id != VQ_CATEGORY_NO_ID) {
        match = entry;
        break;
      }
    }
  }
  if (!match) return 0;
  vq_solution* s = nullptr;
  // The solution spans the whole clamped range even though a single word matched.
  int rc = vqi_solution_create(h, parser, cache, first, last, levels, &s);
  if (rc != 0) return rc;
  s->score = VQ_WORD_CATEGORY_SCORE;
  // A count of 1 with a sum of 0 makes level 0 worth 0 in the bonus formula; an untouched level
  // would be worth 500 there.
  s->levels[0].sum = 0;
  s->levels[0].count = 1;
  vqi_strlcpy(s->root_abbr, parser->root_category->category.abbreviation, sizeof s->root_abbr);
  s->priority = VQ_WORD_CATEGORY_PRIORITY;
  // The likelihood is kept for callers to read; it does not enter the fixed score.
  s->likelihood = match->likelihood;
  return vqi_ptrarray_append(list, s);
}

/* ------------------------------------------------------------------------
** Solution rules
*/

int vqi_solution_rule_create(vq_session* h, vq_solution* solution, vq_solution_rule** out) {
  (void)h;
  *out = nullptr;
  // Builds the handle for the root of the tree. It borrows the solution, so it must not be used
  // after the solution is freed, and the caller gives it back with vqx_solution_rule_free.
  if (!solution) return VQ_E_ARG;
  void* node = nullptr;
  switch (solution->kind) {
    // A solution without a tree still yields a rule, with a null node; the accessors below test
    // for that themselves.
    case VQ_PARSER_CHART: node = solution->chart_root; break;
    case VQ_PARSER_LR: node = solution->lr_root; break;
    // There is no tree for this kind, so the solution stands in as its own node, and the accessors
    // read the solution directly.
    case VQ_PARSER_WORD_CATEGORY: node = solution; break;
    default: return VQ_E_GENERIC;
  }
  vq_solution_rule* rule = static_cast<vq_solution_rule*>(malloc(sizeof(vq_solution_rule)));
  if (!rule) return VQ_E_MEMORY;
  rule->solution = solution;
  rule->node = node;
  *out = rule;
  return 0;
}

/* The rule's kind, or -1 for a kind no engine has. */
static int rule_kind(const vq_solution_rule* rule) {
  // Callers test the result for < 0 and then use rule and rule->solution without further checks,
  // so both null tests have to stay here.
  if (!rule || !rule->solution || rule->solution->kind > VQ_PARSER_WORD_CATEGORY)
    return VQ_E_GENERIC;
  return (int)rule->solution->kind;
}

/* The grammar rule an LR node applies (a word node: the rule of the item
** that moved over the word). */
static const vq_grammar_rule* lr_rule(const vq_lr_node* node) {
  return node && node->item ? node->item->rule : nullptr;
}

int vqi_solution_rule_string_get(const vq_solution_rule* rule, const vq_chop_result* chop,
                                 char* text) {
  text[0] = '\0';
  int kind = rule_kind(rule);
  if (kind < 0) return kind;
  if (!chop) return VQ_E_ARG;
  const vq_solution* s = rule->solution;
  // These defaults, the solution's full range, are what a word-category rule uses; the other two
  // kinds replace them.
  int32_t first = (int32_t)s->first_word;
  int32_t end = (int32_t)s->last_word + 1;
  if (kind == VQ_PARSER_CHART) {
    const vq_chart_node* node = static_cast<const vq_chart_node*>(rule->node);
    if (!node || !node->edge) return VQ_E_ARG;
    // Chart edges are used as absolute word positions with an exclusive end, so nothing is added,
    // in contrast to the LR branch.
    first = (int32_t)node->edge->start;
    end = (int32_t)node->edge->end;
  } else if (kind == VQ_PARSER_LR) {
    const vq_lr_node* node = static_cast<const vq_lr_node*>(rule->node);
    if (!node) return VQ_E_ARG;
    // LR node positions count from the start of the parsed range. With first_word 3, a node from 0
    // to 2 covers words 3 and 4 and is passed as 3 and 5.
    first = (int32_t)(node->start + s->first_word);
    end = (int32_t)(node->end + s->first_word);
  }
  return vqi_chop_result_substring_get(text, chop, first, end);
}

int vqi_solution_rule_cat_count(const vq_solution_rule* rule, uint32_t* count) {
  *count = 0;
  int kind = rule_kind(rule);
  if (kind < 0) return kind;
  if (kind == VQ_PARSER_CHART) {
    const vq_chart_node* node = static_cast<const vq_chart_node*>(rule->node);
    // An edge without a grammar rule leaves the count at 0, and the call still succeeds.
    if (node && node->edge && node->edge->rule) *count = vqi_grammar_rule_length(node->edge->rule);
  } else if (kind == VQ_PARSER_LR) {
    const vq_grammar_rule* r = lr_rule(static_cast<const vq_lr_node*>(rule->node));
    if (r) *count = vqi_grammar_rule_length(r);
  } else {
    *count = 1;
  }
  return 0;
}

// The text handed out is not a copy: it points into the solution or the grammar and lives only as
// long as they do.
int vqi_solution_rule_cat_abbr(const vq_solution_rule* rule, uint32_t index, const char** abbr) {
  *abbr = nullptr;
  int kind = rule_kind(rule);
  if (kind < 0) return kind;
  if (kind == VQ_PARSER_WORD_CATEGORY) {
    if (index != 0) return VQ_E_RANGE;
    *abbr = rule->solution->root_abbr;
    return 0;
  }
  const vq_grammar_rule* r = nullptr;
  if (kind == VQ_PARSER_CHART) {
    const vq_chart_node* node = static_cast<const vq_chart_node*>(rule->node);
    r = node && node->edge ? node->edge->rule : nullptr;
  } else {
    r = lr_rule(static_cast<const vq_lr_node*>(rule->node));
  }
  // A node without a rule is reported as out of range, which agrees with the count of 0 given by
  // vqi_solution_rule_cat_count.
  if (!r || index >= vqi_grammar_rule_length(r)) return VQ_E_RANGE;
  const vq_grammar_category* c = vqi_grammar_rule_item_get(r, (int32_t)index);
  if (!c) return VQ_E_RANGE;
  *abbr = c->category.abbreviation;
  return 0;
}

int vqi_solution_rule_likelihood(const vq_solution_rule* rule, uint32_t* likelihood) {
  *likelihood = 0;
  int kind = rule_kind(rule);
  if (kind < 0) return kind;
  const vq_cat_likelihood* entry = nullptr;
  if (kind == VQ_PARSER_WORD_CATEGORY) {
    *likelihood = rule->solution->likelihood;
    return 0;
  }
  if (kind == VQ_PARSER_CHART) {
    const vq_chart_node* node = static_cast<const vq_chart_node*>(rule->node);
    entry = node && node->edge ? node->edge->word_entry : nullptr;
  } else {
    const vq_lr_node* node = static_cast<const vq_lr_node*>(rule->node);
    entry = node ? node->word_entry : nullptr;
  }
  // Only a node made from a word has an entry, so asking a rule node for its likelihood gives
  // VQ_E_ARG and leaves 0 in the output.
  if (!entry) return VQ_E_ARG;
  *likelihood = entry->likelihood;
  return 0;
}

int vqi_solution_rule_child_count(const vq_solution_rule* rule, uint32_t* count) {
  *count = 0;
  int kind = rule_kind(rule);
  if (kind < 0) return kind;
  if (kind == VQ_PARSER_CHART) {
    const vq_chart_node* node = static_cast<const vq_chart_node*>(rule->node);
    *count = node ? node->child_count : 0;
  } else if (kind == VQ_PARSER_LR) {
    const vq_lr_node* node = static_cast<const vq_lr_node*>(rule->node);
    *count = node ? node->child_count : 0;
  }
  return 0;
}

// Hands out the bare tree node; vqx_solution_rule_child_rule_get wraps it in a new rule object
// with the same solution.
int vqi_solution_rule_child(const vq_solution_rule* rule, uint32_t index, void** child) {
  *child = nullptr;
  int kind = rule_kind(rule);
  if (kind < 0) return kind;
  if (kind == VQ_PARSER_WORD_CATEGORY) return VQ_E_GENERIC;
  if (kind == VQ_PARSER_CHART) {
    const vq_chart_node* node = static_cast<const vq_chart_node*>(rule->node);
    if (!node || index >= node->child_count) return VQ_E_RANGE;
    *child = node->children[index];
    return 0;
  }
  const vq_lr_node* node = static_cast<const vq_lr_node*>(rule->node);
  const vq_grammar_rule* r = lr_rule(node);
  // The index is checked against the length of the grammar rule, not child_count as in the chart
  // branch; a position without a child is caught by the null test after the look-up.
  if (!node || !r || index >= vqi_grammar_rule_length(r)) return VQ_E_RANGE;
  vq_lr_node* c = vqi_lr_node_child(node, index);
  if (!c) return VQ_E_RANGE;
  *child = c;
  return 0;
}

int vqi_solution_rule_terminal(const vq_solution_rule* rule, uint32_t* terminal) {
  *terminal = 0;
  uint32_t count = 0;
  // A successful count also proves that rule and its solution are not null, which the access to
  // the kind below relies on.
  int rc = vqi_solution_rule_child_count(rule, &count);
  if (rc < 0) return rc;
  *terminal = (rule->solution->kind == VQ_PARSER_WORD_CATEGORY || count == 0) ? 1u : 0u;
  return 0;
}

int vqi_solution_rule_parent_abbr(const vq_solution_rule* rule, const char** abbr) {
  *abbr = nullptr;
  int kind = rule_kind(rule);
  if (kind < 0) return kind;
  if (kind == VQ_PARSER_WORD_CATEGORY) {
    *abbr = rule->solution->root_abbr;
    return 0;
  }
  if (kind == VQ_PARSER_CHART) {
    const vq_chart_node* node = static_cast<const vq_chart_node*>(rule->node);
    if (!node || !node->edge || !node->edge->category) return VQ_E_ARG;
    *abbr = node->edge->category->category.abbreviation;
    return 0;
  }
  const vq_lr_node* node = static_cast<const vq_lr_node*>(rule->node);
  if (!node) return VQ_E_ARG;
  // A word node's item belongs to the rule that moved over the word, so its category would name
  // the enclosing rule. The word's own category is therefore taken first.
  if (node->word_entry) {
    if (!node->word_entry->category) return VQ_E_ARG;
    *abbr = node->word_entry->category->abbreviation;
    return 0;
  }
  if (!node->item || !node->item->category) return VQ_E_ARG;
  *abbr = node->item->category->category.abbreviation;
  return 0;
}

int vqi_solution_rule_priority(const vq_solution_rule* rule, uint32_t* priority) {
  *priority = 0;
  int kind = rule_kind(rule);
  if (kind < 0) return kind;
  if (kind == VQ_PARSER_WORD_CATEGORY) {
    *priority = VQ_WORD_CATEGORY_PRIORITY;
    return 0;
  }
  if (kind == VQ_PARSER_CHART) {
    const vq_chart_node* node = static_cast<const vq_chart_node*>(rule->node);
    // Nodes without children have no priority of their own and give VQ_E_ARG.
    if (!node || node->child_count == 0 || !node->edge || !node->edge->rule) return VQ_E_ARG;
    *priority = node->edge->rule->priority;
    return 0;
  }
  const vq_lr_node* node = static_cast<const vq_lr_node*>(rule->node);
  const vq_grammar_rule* r = lr_rule(node);
  // The child test is needed beside the rule test: a word node does have a rule here, that of the
  // item that moved over it, and its priority would otherwise be reported as the word's.
  if (!node || node->child_count == 0 || !r) return VQ_E_ARG;
  *priority = r->priority;
  return 0;
}
