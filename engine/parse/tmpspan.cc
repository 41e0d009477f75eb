/*
** Span sets: the categories a reading of a parser's root can begin with
** and end with, worked out once per parser from the grammar, so that a
** caller that parses many spans of one word list (the extraction pattern
** search parses every start..end of a run) can leave out the spans no
** engine can read.
**
** Every engine reads a span as a tree whose leaves are the span's words,
** in order, each leaf taken for a category of its word by that category's
** registry id (the chart scans word categories; the LR automaton shifts
** any entry whose id it has a move for). The first leaf is therefore the
** id of a category that can stand first in a derivation of the root: the
** root itself, and the categories first in a rule of one of those, or
** after right-hand categories that can derive no words. The sets hold the
** ids of every such category, syntactic or not, so that they cover both
** engines; the last side is the same from the right. A span whose first
** word carries no id of the first set, or whose last word none of the
** last set, has no reading in any engine: its run ends with 0, 101 or 102
** and no solutions.
**
** The sets are made only for a grammar whose every category on the way
** has an id and whose rules name no missing category; otherwise the
** parser keeps none and every span is run. The grammar's change count is
** kept with them: once a rule is added or grown they are out of date and
** every span is run again.
**
** Tested by pspan_test.cc (every span of generated grammars and words,
** the check against a plain run of each engine).
*/
#include <stdlib.h>
#include <string.h>

#include "vqi_parser.h"
#include "vqi_util.h"

/* The sets of one parser. */
typedef struct vq_parser_span_sets {
  const vq_grammar* grammar;  /* the grammar the sets were made from */
  uint32_t changes;           /* its change count then */
  uint32_t words;             /* 64-bit words of each bit set */
  uint64_t* bits[2];          /* per side (0 first, 1 last): bit per category id */
} vq_parser_span_sets;

/* The walk over the categories reachable from the root. */
typedef struct span_walk {
  vq_ptrarray seen;           /* vq_grammar_category*, each once */
  vq_hash index;              /* category -> position in seen + 1 */
  uint8_t* nullable;          /* per position in seen */
  uint32_t max_id;
  int usable;
} span_walk;

/* The position of category in the walk, added when new; -1 on failure. */
static int32_t walk_add(span_walk* w, const vq_grammar_category* c) {
  void* found = nullptr;
  if (vqi_hash_lookup(&w->index, c, 0, &found) && found) return (int32_t)(uintptr_t)found - 1;
  int32_t at = vqi_ptrarray_count(&w->seen);
  if (vqi_ptrarray_append(&w->seen, (void*)c) != 0) return -1;
  void* old = nullptr;
  if (vqi_hash_put_ex(&w->index, c, 0, (void*)(uintptr_t)(at + 1), &old) != 0) return -1;
  if (c->category.id == VQ_CATEGORY_NO_ID) w->usable = 0;
  else if (c->category.id > w->max_id) w->max_id = c->category.id;
  return at;
}

/* Every category reachable from the root into the walk; 0 unless memory
** ran out or a rule names no category (then the walk is not usable). */
static int walk_reach(span_walk* w, const vq_grammar_category* root) {
  if (walk_add(w, root) < 0) return VQ_E_MEMORY;
  for (int32_t i = 0; i < vqi_ptrarray_count(&w->seen); i++) {
    const vq_grammar_category* c = static_cast<const vq_grammar_category*>(w->seen.items[i]);
    for (uint32_t r = 0; r < vqi_grammar_category_rule_count(c); r++) {
      const vq_grammar_rule* rule = static_cast<const vq_grammar_rule*>(c->rules->items[r]);
      if (!rule) continue;
      for (uint32_t k = 0; k < vqi_grammar_rule_length(rule); k++) {
        const vq_grammar_category* item = static_cast<const vq_grammar_category*>(rule->rhs.items[k]);
        if (!item) {
          w->usable = 0;
          continue;
        }
        if (walk_add(w, item) < 0) return VQ_E_MEMORY;
      }
    }
  }
  return 0;
}

/* The categories that can derive no words: a rule of only such
** categories (or of none) makes its category one, until nothing changes. */
static void walk_nullable(span_walk* w) {
  int32_t n = vqi_ptrarray_count(&w->seen);
  for (int changed = 1; changed;) {
    changed = 0;
    for (int32_t i = 0; i < n; i++) {
      if (w->nullable[i]) continue;
      const vq_grammar_category* c = static_cast<const vq_grammar_category*>(w->seen.items[i]);
      for (uint32_t r = 0; r < vqi_grammar_category_rule_count(c) && !w->nullable[i]; r++) {
        const vq_grammar_rule* rule = static_cast<const vq_grammar_rule*>(c->rules->items[r]);
        if (!rule) continue;
        uint32_t k = 0, length = vqi_grammar_rule_length(rule);
        while (k < length) {
          const vq_grammar_category* item =
              static_cast<const vq_grammar_category*>(rule->rhs.items[k]);
          void* at = nullptr;
          if (!item || !vqi_hash_lookup(&w->index, item, 0, &at) || !at ||
              !w->nullable[(uintptr_t)at - 1])
            break;
          k++;
        }
        if (k == length) w->nullable[i] = changed = 1;
      }
    }
  }
}

/* The ids that can stand on one side of a reading of the root into bits:
** from the root, the categories of each rule from that side on, up to and
** including the first that must derive a word. */
static int walk_side(span_walk* w, int side, uint64_t* bits) {
  int32_t n = vqi_ptrarray_count(&w->seen);
  uint8_t* done = static_cast<uint8_t*>(calloc((size_t)n, 1));
  int32_t* todo = static_cast<int32_t*>(malloc(sizeof(int32_t) * (size_t)n));
  if (!done || !todo) {
    free(done);
    free(todo);
    return VQ_E_MEMORY;
  }
  int32_t count = 0;
  todo[count++] = 0;  /* the root is first in seen */
  done[0] = 1;
  while (count > 0) {
    int32_t i = todo[--count];
    const vq_grammar_category* c = static_cast<const vq_grammar_category*>(w->seen.items[i]);
    bits[c->category.id / 64] |= (uint64_t)1 << (c->category.id % 64);
    for (uint32_t r = 0; r < vqi_grammar_category_rule_count(c); r++) {
      const vq_grammar_rule* rule = static_cast<const vq_grammar_rule*>(c->rules->items[r]);
      uint32_t length = vqi_grammar_rule_length(rule);
      for (uint32_t k = 0; rule && k < length; k++) {
        const vq_grammar_category* item = static_cast<const vq_grammar_category*>(
            rule->rhs.items[side == 0 ? k : length - 1 - k]);
        void* at = nullptr;
        if (!item || !vqi_hash_lookup(&w->index, item, 0, &at) || !at) break;
        int32_t j = (int32_t)(uintptr_t)at - 1;
        if (!done[j]) {
          done[j] = 1;
          todo[count++] = j;
        }
        if (!w->nullable[j]) break;
      }
    }
  }
  free(done);
  free(todo);
  return 0;
}

/* See vqi_parser.h. */
void vqi_parser_span_sets_make(vq_session* h, vq_parser* parser) {
  vqi_parser_span_sets_free(parser);
  if (!parser->root_category || parser->grammar_index == VQ_LIB_NO_INDEX) return;
  vq_library_stub* stub = nullptr;
  if (vqi_grammar_get(h, parser->grammar_index, &stub) < 0 || !stub) return;
  const vq_grammar* grammar = vqi_grammar_data_const(stub);
  if (!grammar) return;
  span_walk w;
  memset(&w, 0, sizeof w);
  w.usable = 1;
  if (vqi_ptrarray_init(&w.seen, 0) != 0) return;
  vqi_ptrarray_free_fn_set(&w.seen, vqi_noop_free);
  if (vqi_hash_init(&w.index, VQ_HASH_PTR, 0, 0) != 0) {
    vqi_ptrarray_destroy(&w.seen);
    return;
  }
  vq_parser_span_sets* sets = nullptr;
  int rc = walk_reach(&w, parser->root_category);
  if (rc == 0 && w.usable) {
    w.nullable = static_cast<uint8_t*>(calloc((size_t)vqi_ptrarray_count(&w.seen), 1));
    sets = static_cast<vq_parser_span_sets*>(calloc(1, sizeof *sets));
    if (w.nullable && sets) {
      walk_nullable(&w);
      sets->grammar = grammar;
      sets->changes = grammar->changes;
      sets->words = w.max_id / 64 + 1;
      for (int side = 0; side < 2 && rc == 0; side++) {
        sets->bits[side] = static_cast<uint64_t*>(calloc(sets->words, sizeof(uint64_t)));
        rc = sets->bits[side] ? walk_side(&w, side, sets->bits[side]) : VQ_E_MEMORY;
      }
    } else {
      rc = VQ_E_MEMORY;
    }
  }
  if (rc == 0 && w.usable && sets) {
    parser->span_sets = sets;
  } else if (sets) {
    free(sets->bits[0]);
    free(sets->bits[1]);
    free(sets);
  }
  free(w.nullable);
  vqi_hash_destroy(&w.index);
  vqi_ptrarray_destroy(&w.seen);
}

/* See vqi_parser.h. */
void vqi_parser_span_sets_free(vq_parser* parser) {
  vq_parser_span_sets* sets = parser->span_sets;
  parser->span_sets = nullptr;
  if (!sets) return;
  free(sets->bits[0]);
  free(sets->bits[1]);
  free(sets);
}

/* See vqi_parser.h. */
int vqi_parser_span_sets_current(const vq_parser_span_sets* sets) {
  return sets && sets->grammar->changes == sets->changes;
}

/* See vqi_parser.h. */
int vqi_parser_span_sets_allow(const vq_parser_span_sets* sets, const vq_word_list* words,
                               uint32_t p, int side) {
  int32_t count = vqi_ptrarray_count(&words->list);
  if (p >= (uint32_t)count) return 1;
  const vq_ptrarray* items = static_cast<const vq_ptrarray*>(words->list.items[p]);
  int32_t n = items ? vqi_ptrarray_count(items) : 0;
  const uint64_t* bits = sets->bits[side];
  for (int32_t i = 0; i < n; i++) {
    const vq_cat_likelihood* item = static_cast<const vq_cat_likelihood*>(items->items[i]);
    if (!item || !item->category) continue;
    uint32_t id = item->category->id;
    if (id != VQ_CATEGORY_NO_ID && id / 64 < sets->words && (bits[id / 64] >> (id % 64) & 1u))
      return 1;
  }
  return 0;
}
