/*
** The automaton of the LR parser (parser kind 1): the least number of
** words every category and rule of a grammar needs, the states of LR(0)
** item closures built from the grammar for one root category, the
** transition map of each state by category id, and the start frontier
** that every run begins from. The automaton has no action table and
** resolves no conflicts: a state may move over one category several ways
** and hold complete items beside its transitions; the run (tmlrrun.cc)
** follows all of them.
**
** States have one kernel item each and are shared by (rule, dot), so the
** automaton grows with the number of items. It is built on the first run
** of a parser, under the knowledge base's write lock with the grammar held
** in edit mode, because the minimum word counts are kept in the shared
** grammar; afterwards runs only read it.
**
** Tested by lr_test.cc.
*/
#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_error.h"
#include "vqi_mrl.h"
#include "vqi_parser.h"
#include "vqi_trace.h"
#include "vqi_util.h"

static const char VQ_MODULE[] = "tmlr";

#define LR_ARENA_KB 64u
#define LR_WORDS_CAP (1 << 28) /* minimum word counts saturate here */

typedef vq_lr_cache lr_cache;

/* ------------------------------------------------------------------------
** Minimum word counts
*/

static int32_t words_add(int32_t a, int32_t b) {
  int64_t s = (int64_t)a + (int64_t)b;
  return s > LR_WORDS_CAP ? LR_WORDS_CAP : (int32_t)s;
}

/* Computes the minimum word count of every category and rule that has none
** yet: 0 for a word category; for a rule the sum over its right-hand side
** of 1 for its own category or a word category and the minimum of any
** other category, once those are known; a rule still open after 256
** attempts gets 0; a category the least minimum of its rules. */
int vqi_lr_min_words_compute(vq_library_stub* grammar) {
  vq_ptrarray* cats = vqi_grammar_categories_get(grammar);
  if (!cats) return VQ_E_STATE;
  int32_t count = vqi_ptrarray_count(cats);
  for (int32_t i = 0; i < count; i++) {
    vq_grammar_category* c = static_cast<vq_grammar_category*>(vqi_ptrarray_get(cats, i));
    if (c && !vqi_grammar_category_is_syntactic(c)) c->min_word_count = 0;
  }
  for (;;) {
    int open_any = 0;
    for (int32_t i = 0; i < count; i++) {
      vq_grammar_category* c = static_cast<vq_grammar_category*>(vqi_ptrarray_get(cats, i));
      if (!c || !vqi_grammar_category_is_syntactic(c)) continue;
      int open = 0;
      uint32_t rules = vqi_grammar_category_rule_count(c);
      for (uint32_t r = 0; r < rules; r++) {
        vq_grammar_rule* rule = vqi_grammar_rule_get(c, (int32_t)r);
        if (!rule || rule->min_word_count != -1) continue;
        rule->attempts++;
        if (rule->attempts >= VQ_GRAMMAR_RULE_ATTEMPTS_MAX) {
          rule->min_word_count = 0;
          continue;
        }
        int32_t sum = 0;
        int known = 1;
        uint32_t length = vqi_grammar_rule_length(rule);
        for (uint32_t k = 0; k < length; k++) {
          const vq_grammar_category* x = vqi_grammar_rule_item_get(rule, (int32_t)k);
          if (!x || x == c || !vqi_grammar_category_is_syntactic(x)) {
            sum = words_add(sum, 1);
          } else if (x->min_word_count == -1) {
            known = 0;
            break;
          } else {
            sum = words_add(sum, x->min_word_count);
          }
        }
        if (known) rule->min_word_count = sum;
        else open = 1;
      }
      if (open) {
        open_any = 1;
      } else if (c->min_word_count == -1 && rules > 0) {
        int32_t least = LR_WORDS_CAP;
        for (uint32_t r = 0; r < rules; r++) {
          const vq_grammar_rule* rule = vqi_grammar_rule_get(c, (int32_t)r);
          if (rule && rule->min_word_count < least) least = rule->min_word_count;
        }
        c->min_word_count = least;
      }
    }
    if (!open_any) break;
  }
  return 0;
}

/* ------------------------------------------------------------------------
** States
*/

/* Key of the state whose kernel item is (rule, dot). */
typedef struct kernel_key {
  const vq_grammar_rule* rule;
  uint64_t dot;
} kernel_key;

static void* tables_alloc(vq_lr_tables* t, size_t size, int* rc) {
  void* p = vqi_arena_alloc(&t->arena, size, rc);
  if (p) memset(p, 0, size);
  else if (*rc == 0) *rc = VQ_E_MEMORY;
  return p;
}

static int list_init(vq_ptrarray* list) {
  int rc = vqi_ptrarray_init(list, 0);
  vqi_ptrarray_free_fn_set(list, vqi_noop_free);
  return rc;
}

static vq_lr_item* item_make(vq_lr_tables* t, vq_grammar_category* category,
                             vq_grammar_rule* rule, uint32_t dot, uint32_t kernel, int* rc) {
  vq_lr_item* item = static_cast<vq_lr_item*>(tables_alloc(t, sizeof(vq_lr_item), rc));
  if (!item) return nullptr;
  item->category = category;
  item->rule = rule;
  item->dot = dot;
  item->kernel = kernel;
  uint32_t length = vqi_grammar_rule_length(rule);
  item->complete = dot >= length;
  item->next = item->complete ? nullptr : vqi_grammar_rule_item_get(rule, (int32_t)dot);
  return item;
}

static int item_add(vq_lr_state* s, vq_lr_item* item) {
  item->index = (uint32_t)vqi_ptrarray_count(&s->items);
  return vqi_ptrarray_append(&s->items, item);
}

/* A new state with kernel as item 0, appended and entered into the map. */
static vq_lr_state* state_make(vq_lr_tables* t, vq_lr_item* kernel, int* rc) {
  vq_lr_state* s = static_cast<vq_lr_state*>(tables_alloc(t, sizeof(vq_lr_state), rc));
  if (!s) return nullptr;
  s->index = (uint32_t)vqi_ptrarray_count(&t->states);
  if ((*rc = list_init(&s->items)) || (*rc = list_init(&s->complete_items)) ||
      (*rc = list_init(&s->kernel_items)) || (*rc = list_init(&s->transitions)))
    return nullptr;
  if ((*rc = vqi_ptrarray_append(&t->states, s)) != 0) {
    vqi_ptrarray_destroy(&s->items);
    vqi_ptrarray_destroy(&s->complete_items);
    vqi_ptrarray_destroy(&s->kernel_items);
    vqi_ptrarray_destroy(&s->transitions);
    return nullptr;
  }
  if ((*rc = item_add(s, kernel)) != 0) return nullptr;
  kernel_key key = {kernel->rule, kernel->dot};
  void* old = nullptr;
  vqi_hash_put_ex(&t->kernels, &key, (int32_t)sizeof key, s, &old);
  if (old == s) {
    *rc = VQ_E_MEMORY;
    return nullptr;
  }
  return s;
}

static vq_lr_transition* transition_add(vq_lr_tables* t, vq_lr_state* s,
                                        vq_grammar_category* category, vq_lr_state* target,
                                        vq_grammar_rule* rule, vq_lr_item* item, int* rc) {
  vq_lr_transition* tr =
      static_cast<vq_lr_transition*>(tables_alloc(t, sizeof(vq_lr_transition), rc));
  if (!tr) return nullptr;
  tr->category = category;
  tr->target = target;
  tr->rule = rule;
  tr->item = item;
  if ((*rc = vqi_ptrarray_append(&s->transitions, tr)) != 0) return nullptr;
  return tr;
}

/* Adds the closure items of state s: for each item before a category with
** a rule list (once per category id), one item per rule of it. */
static int state_close(vq_lr_tables* t, vq_lr_state* s, uint32_t* seen, uint32_t seen_size) {
  int rc = 0;
  uint32_t stamp = s->index + 1;
  for (int32_t i = 0; i < vqi_ptrarray_count(&s->items); i++) {
    vq_lr_item* item = static_cast<vq_lr_item*>(vqi_ptrarray_get(&s->items, i));
    vq_grammar_category* x = item->next;
    if (!x || !vqi_grammar_category_is_syntactic(x)) continue;
    uint32_t id = x->category.id;
    int earlier = 0;
    if (id < seen_size) {
      earlier = seen[id] == stamp;
      seen[id] = stamp;
    } else {
      for (int32_t j = 0; j < i && !earlier; j++) {
        const vq_lr_item* before = static_cast<const vq_lr_item*>(vqi_ptrarray_get(&s->items, j));
        earlier = before->next && before->next->category.id == id;
      }
    }
    if (earlier) continue;
    uint32_t rules = vqi_grammar_category_rule_count(x);
    for (uint32_t r = 0; r < rules; r++) {
      vq_grammar_rule* rule = vqi_grammar_rule_get(x, (int32_t)r);
      if (!rule) continue;
      vq_lr_item* added = item_make(t, x, rule, 0, 0, &rc);
      if (!added) return rc;
      if ((rc = item_add(s, added)) != 0) return rc;
    }
  }
  return 0;
}

/* Gives every item of s that moves over a category its transition, making
** the target state when no state has that kernel yet. */
static int state_transitions(vq_lr_tables* t, vq_lr_state* s) {
  int rc = 0;
  int32_t count = vqi_ptrarray_count(&s->items);
  for (int32_t i = 0; i < count; i++) {
    vq_lr_item* item = static_cast<vq_lr_item*>(vqi_ptrarray_get(&s->items, i));
    if (!item->next) continue;
    kernel_key key = {item->rule, (uint64_t)item->dot + 1};
    void* found = nullptr;
    vq_lr_state* target = nullptr;
    if (vqi_hash_lookup(&t->kernels, &key, (int32_t)sizeof key, &found)) {
      target = static_cast<vq_lr_state*>(found);
    } else {
      vq_lr_item* kernel = item_make(t, item->category, item->rule, item->dot + 1, 1, &rc);
      if (!kernel) return rc;
      target = state_make(t, kernel, &rc);
      if (!target) return rc;
      if (kernel->complete &&
          !transition_add(t, target, kernel->category, nullptr, kernel->rule, kernel, &rc))
        return rc;
    }
    item->advanced = static_cast<vq_lr_item*>(vqi_ptrarray_get(&target->items, 0));
    if (!transition_add(t, s, item->next, target, nullptr, item, &rc)) return rc;
  }
  return 0;
}

/* Lists the complete and kernel items (not for state 0) and sorts the
** transitions that lead to a state by category id into spans. */
static int state_finish(vq_lr_tables* t, vq_lr_state* s, uint32_t map_size) {
  int rc = 0;
  int32_t count = vqi_ptrarray_count(&s->items);
  if (s->index != 0) {
    for (int32_t i = 0; i < count; i++) {
      vq_lr_item* item = static_cast<vq_lr_item*>(vqi_ptrarray_get(&s->items, i));
      if (item->complete && (rc = vqi_ptrarray_append(&s->complete_items, item)) != 0) return rc;
      if (item->kernel && (rc = vqi_ptrarray_append(&s->kernel_items, item)) != 0) return rc;
    }
  }
  s->map_size = map_size;
  int32_t tc = vqi_ptrarray_count(&s->transitions);
  uint32_t kept = 0;
  for (int32_t i = 0; i < tc; i++) {
    const vq_lr_transition* tr = static_cast<const vq_lr_transition*>(vqi_ptrarray_get(&s->transitions, i));
    if (tr->target && tr->category->category.id < map_size) kept++;
  }
  if (kept == 0) return 0;
  s->sorted = static_cast<vq_lr_transition**>(tables_alloc(t, sizeof(vq_lr_transition*) * kept, &rc));
  s->spans = static_cast<vq_lr_span*>(tables_alloc(t, sizeof(vq_lr_span) * kept, &rc));
  if (!s->sorted || !s->spans) return rc;
  uint32_t n = 0;
  for (int32_t i = 0; i < tc; i++) {
    vq_lr_transition* tr = static_cast<vq_lr_transition*>(vqi_ptrarray_get(&s->transitions, i));
    if (!tr->target || tr->category->category.id >= map_size) continue;
    /* insertion keeps the list order among equal ids */
    uint32_t at = n;
    while (at > 0 && s->sorted[at - 1]->category->category.id > tr->category->category.id) {
      s->sorted[at] = s->sorted[at - 1];
      at--;
    }
    s->sorted[at] = tr;
    n++;
  }
  for (uint32_t i = 0; i < n; i++) {
    uint32_t id = s->sorted[i]->category->category.id;
    if (s->span_count > 0 && s->spans[s->span_count - 1].id == id) {
      s->spans[s->span_count - 1].count++;
    } else {
      s->spans[s->span_count++] = {id, i, 1};
    }
  }
  return 0;
}

vq_lr_transition** vqi_lr_state_transitions(const vq_lr_state* state, uint32_t id,
                                            uint32_t* count) {
  *count = 0;
  if (id >= state->map_size) return nullptr;
  uint32_t lo = 0, hi = state->span_count;
  while (lo < hi) {
    uint32_t mid = (lo + hi) / 2;
    if (state->spans[mid].id < id) lo = mid + 1;
    else hi = mid;
  }
  if (lo >= state->span_count || state->spans[lo].id != id) return nullptr;
  *count = state->spans[lo].count;
  return state->sorted + state->spans[lo].first;
}

/* Words an item still needs: its rule's minimum less what the categories
** before the dot need at least. */
static int32_t item_remaining(const vq_lr_item* item) {
  int32_t left = item->rule->min_word_count < 0 ? 0 : item->rule->min_word_count;
  for (uint32_t k = 0; k < item->dot; k++) {
    const vq_grammar_category* x = vqi_grammar_rule_item_get(item->rule, (int32_t)k);
    int32_t need = 1;
    if (x && vqi_grammar_category_is_syntactic(x)) need = x->min_word_count < 0 ? 0 : x->min_word_count;
    left -= need;
  }
  return left;
}

void vqi_lr_tables_free(vq_lr_tables* tables) {
  if (!tables) return;
  int32_t count = vqi_ptrarray_count(&tables->states);
  for (int32_t i = 0; i < count; i++) {
    vq_lr_state* s = static_cast<vq_lr_state*>(vqi_ptrarray_get(&tables->states, i));
    vqi_ptrarray_destroy(&s->items);
    vqi_ptrarray_destroy(&s->complete_items);
    vqi_ptrarray_destroy(&s->kernel_items);
    vqi_ptrarray_destroy(&s->transitions);
  }
  vqi_ptrarray_destroy(&tables->states);
  vqi_hash_destroy(&tables->kernels);
  if (tables->start_rule) {
    vqi_grammar_rule_free(tables->start_rule);
    free(tables->start_rule);
  }
  if (tables->start_category) {
    if (tables->start_category->rules) {
      vqi_ptrarray_destroy(tables->start_category->rules);
      free(tables->start_category->rules);
    }
    free(tables->start_category);
  }
  vqi_arena_destroy(&tables->arena);
  free(tables);
}

/* Builds the states for root into empty tables. map_size: the number of
** category ids known to the knowledge base. */
int vqi_lr_states_build(vq_session* h, vq_lr_tables* t, uint32_t map_size,
                        vq_grammar_category* root) {
  (void)h;
  int rc = 0;
  /* The augmented start category "|" with its one rule | -> root. */
  t->start_category = static_cast<vq_grammar_category*>(calloc(1, sizeof(vq_grammar_category)));
  t->start_rule = static_cast<vq_grammar_rule*>(calloc(1, sizeof(vq_grammar_rule)));
  if (!t->start_category || !t->start_rule) return VQ_E_MEMORY;
  vqi_strlcpy(t->start_category->category.abbreviation, "|",
              sizeof t->start_category->category.abbreviation);
  vqi_strlcpy(t->start_category->category.name, "LRE START", sizeof t->start_category->category.name);
  t->start_category->category.id = VQ_CATEGORY_NO_ID;
  t->start_category->min_word_count = 1;
  if ((rc = vqi_grammar_rule_init(nullptr, t->start_rule, 50)) != 0) return rc;
  if ((rc = vqi_grammar_rule_item_append(t->start_rule, root)) != 0) return rc;
  t->start_rule->min_word_count = 1;
  t->start_category->rules = static_cast<vq_ptrarray*>(calloc(1, sizeof(vq_ptrarray)));
  if (!t->start_category->rules) return VQ_E_MEMORY;
  if ((rc = list_init(t->start_category->rules)) != 0) return rc;
  if ((rc = vqi_ptrarray_append(t->start_category->rules, t->start_rule)) != 0) return rc;

  vq_lr_item* first = item_make(t, t->start_category, t->start_rule, 0, 1, &rc);
  if (!first) return rc;
  vq_lr_state* s0 = state_make(t, first, &rc);
  if (!s0) return rc;
  if (vqi_grammar_category_rule_count(root) > 0) {
    uint32_t* seen = map_size ? static_cast<uint32_t*>(calloc(map_size, sizeof(uint32_t))) : nullptr;
    if (map_size && !seen) return VQ_E_MEMORY;
    for (int32_t i = 0; rc == 0 && i < vqi_ptrarray_count(&t->states); i++) {
      vq_lr_state* s = static_cast<vq_lr_state*>(vqi_ptrarray_get(&t->states, i));
      rc = state_close(t, s, seen, map_size);
      if (rc == 0) rc = state_transitions(t, s);
    }
    free(seen);
    if (rc != 0) return rc;
  }
  for (int32_t i = 0; i < vqi_ptrarray_count(&t->states); i++) {
    vq_lr_state* s = static_cast<vq_lr_state*>(vqi_ptrarray_get(&t->states, i));
    if ((rc = state_finish(t, s, map_size)) != 0) return rc;
    for (int32_t k = 0; k < vqi_ptrarray_count(&s->items); k++) {
      vq_lr_item* item = static_cast<vq_lr_item*>(vqi_ptrarray_get(&s->items, k));
      item->remaining = item_remaining(item);
    }
  }
  int32_t root_min = root->min_word_count < 0 ? 0 : root->min_word_count;
  t->start_category->min_word_count = root_min;
  t->start_rule->min_word_count = root_min;
  return 0;
}

/* Empty tables with their arena and kernel map; *out none on failure. */
static int tables_create(vq_lr_tables** out) {
  *out = nullptr;
  vq_lr_tables* t = static_cast<vq_lr_tables*>(calloc(1, sizeof(vq_lr_tables)));
  if (!t) return VQ_E_MEMORY;
  t->grammar = -1;
  int rc = list_init(&t->states);
  if (rc == 0) rc = vqi_hash_init(&t->kernels, VQ_HASH_BYTES, 1, 0);
  if (rc == 0) rc = vqi_arena_init(&t->arena, LR_ARENA_KB);
  if (rc != 0) {
    vqi_lr_tables_free(t);
    return rc;
  }
  vqi_arena_enable(&t->arena, 1);
  *out = t;
  return 0;
}

/* ------------------------------------------------------------------------
** The start frontier
*/

void vqi_lr_start_frontier_free(vq_lr_frontier* frontier) {
  if (!frontier) return;
  for (uint32_t i = 0; i < frontier->count; i++) {
    vq_lr_stack_node* n = frontier->nodes[i];
    for (uint32_t k = 0; k < n->item_count; k++) {
      for (uint32_t j = 0; j < n->slots[k].count; j++) free(n->slots[k].nodes[j]);
      free(n->slots[k].nodes);
    }
    free(n->slots);
    free(n);
  }
  free(frontier->nodes);
  free(frontier);
}

/* Position 0: one stack node for state 0 with every item active, every
** slot holding one empty reading with origin 0. Heap memory, kept with
** the parser and only read by runs. */
int vqi_lr_start_frontier_make(const vq_lr_tables* tables, vq_lr_frontier** out) {
  *out = nullptr;
  const vq_lr_state* s0 = static_cast<const vq_lr_state*>(vqi_ptrarray_get(&tables->states, 0));
  if (!s0) return VQ_E_STATE;
  vq_lr_frontier* f = static_cast<vq_lr_frontier*>(calloc(1, sizeof(vq_lr_frontier)));
  vq_lr_stack_node* n = static_cast<vq_lr_stack_node*>(calloc(1, sizeof(vq_lr_stack_node)));
  vq_lr_stack_node** nodes = static_cast<vq_lr_stack_node**>(calloc(1, sizeof(vq_lr_stack_node*)));
  uint32_t items = (uint32_t)vqi_ptrarray_count(&s0->items);
  vq_lr_slot* slots = static_cast<vq_lr_slot*>(calloc(items ? items : 1, sizeof(vq_lr_slot)));
  if (!f || !n || !nodes || !slots) {
    free(f);
    free(n);
    free(nodes);
    free(slots);
    return VQ_E_MEMORY;
  }
  f->nodes = nodes;
  f->nodes[0] = n;
  f->count = f->capacity = 1;
  n->state = s0;
  n->item_count = items;
  n->slots = slots;
  n->active_count = items;
  for (uint32_t k = 0; k < items; k++) {
    const vq_lr_item* item = static_cast<const vq_lr_item*>(vqi_ptrarray_get(&s0->items, (int32_t)k));
    vq_lr_slot* slot = &slots[k];
    slot->item = item;
    slot->active = 1;
    slot->complete = item->complete;
    slot->nodes = static_cast<vq_lr_node**>(calloc(1, sizeof(vq_lr_node*)));
    vq_lr_node* empty = static_cast<vq_lr_node*>(calloc(1, sizeof(vq_lr_node)));
    if (!slot->nodes || !empty) {
      free(empty);
      vqi_lr_start_frontier_free(f);
      return VQ_E_MEMORY;
    }
    empty->slot = slot;
    empty->item = item;
    empty->hash = 0x9E3779B97F4A7C15ull; /* the hash of an empty reading at 0 */
    slot->nodes[0] = empty;
    slot->count = slot->capacity = 1;
    slot->processed = 1;
  }
  *out = f;
  return 0;
}

/* ------------------------------------------------------------------------
** Building on the first run
*/

/* Builds the automaton of parser under the write lock, when it is still
** pending once the lock is held (another handle may have built it while
** this one waited). On failure the build stays pending. */
int vqi_lr_tables_build(vq_session* h, vq_parser* parser) {
  vq_mrl* mrl = h->mrl;
  int rc = mrl ? vqi_mrl_write_lock_acquire(h, mrl) : 0;
  if (rc < 0) return rc;
  if (!parser->lr_build_pending) {
    if (mrl) vqi_mrl_write_lock_release(h, mrl);
    return 0;
  }
  vqi_lr_tables_free(parser->lr_tables);
  parser->lr_tables = nullptr;
  vq_lr_tables* t = nullptr;
  rc = tables_create(&t);
  vq_library_stub* grammar = nullptr;
  if (rc == 0) rc = vqi_grammar_request(h, parser->lr_grammar, &grammar);
  if (rc >= 0 && grammar) {
    uint32_t map_size = mrl ? mrl->category_registry.count : 0;
    rc = vqi_lr_min_words_compute(grammar);
    if (rc == 0) rc = vqi_lr_states_build(h, t, map_size, parser->root_category);
    vqi_grammar_release(h, grammar);
    if (rc == 0) t->grammar = (int32_t)parser->lr_grammar;
  } else if (rc >= 0) {
    rc = VQ_E_NOT_FOUND;
  }
  vq_lr_frontier* start = nullptr;
  if (rc >= 0) rc = vqi_lr_start_frontier_make(t, &start);
  if (rc >= 0) {
    rc = 0;
    vqi_lr_start_frontier_free(parser->lr_start);
    parser->lr_start = start;
    parser->lr_tables = t;
    /* Last, so that a run that sees the flag cleared sees the automaton. */
    __atomic_store_n(&parser->lr_build_pending, 0, __ATOMIC_RELEASE);
    if (VQI_TRACING(h))
      vqi_trace(h, 0, VQ_MODULE, "vqi_lr_tables_build", "Built, states=%d",
                (int)vqi_ptrarray_count(&t->states));
  } else {
    vqi_lr_tables_free(t);
  }
  if (mrl) vqi_mrl_write_lock_release(h, mrl);
  return rc;
}

/* ------------------------------------------------------------------------
** Parser part and work cache
*/

int vqi_lr_parser_init(vq_parser* parser) {
  parser->lr_tables = nullptr;
  parser->lr_start = nullptr;
  parser->lr_build_pending = 1;
  parser->lr_grammar = VQ_LIB_NO_INDEX;
  return 0;
}

int vqi_lr_parser_build(vq_session* h, vq_parser* parser, uint32_t grammar_index) {
  (void)h;
  parser->lr_build_pending = 1;
  parser->lr_grammar = grammar_index;
  return 0;
}

int vqi_lr_parser_free(vq_parser* parser) {
  vqi_lr_start_frontier_free(parser->lr_start);
  parser->lr_start = nullptr;
  vqi_lr_tables_free(parser->lr_tables);
  parser->lr_tables = nullptr;
  return 0;
}

int vqi_lr_parser_cache_init(vq_parser_kind_cache* cache) {
  lr_cache* c = static_cast<lr_cache*>(calloc(1, sizeof(lr_cache)));
  if (!c) return VQ_E_MEMORY;
  if (vqi_hash_init(&c->merged, VQ_HASH_BYTES, 1, 1) != 0 ||
      vqi_hash_init(&c->reduced, VQ_HASH_BYTES, 1, 1) != 0) {
    vqi_hash_destroy(&c->merged);
    vqi_hash_destroy(&c->reduced);
    free(c);
    return VQ_E_MEMORY;
  }
  cache->part = c;
  return 0;
}

int vqi_lr_parser_cache_free(vq_parser_kind_cache* cache) {
  lr_cache* c = static_cast<lr_cache*>(cache->part);
  if (!c) return 0;
  vqi_hash_destroy(&c->merged);
  vqi_hash_destroy(&c->reduced);
  free(c);
  cache->part = nullptr;
  return 0;
}

/* Forgets the previous run's merge tables (their entries point into the
** rewound arena). */
int vqi_lr_parser_run_prepare(vq_session* h, vq_parser_kind_cache* cache) {
  (void)h;
  lr_cache* c = static_cast<lr_cache*>(cache->part);
  if (!c) return VQ_E_STATE;
  vqi_hash_clear(&c->merged);
  vqi_hash_clear(&c->reduced);
  return 0;
}
