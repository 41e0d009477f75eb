/*
** The run of the LR parser (parser kind 1): the analysed words of a range
** are read position by position through the automaton of tmlr.cc, keeping
** every alternative reading alive at once. Frontier k holds the readings
** after k words: one stack node per automaton state, one slot per item of
** the state, and in each slot the readings (parse nodes) of that item.
** Every category entry of a word is shifted; complete readings are reduced
** through a shift of their category from the frontier where their rule
** started; equal readings are merged, and a second complete reading of the
** same item and origin is an alternative that is spread to the readings
** made from the first. Every complete reading of the root category over
** the whole range becomes a scored solution.
**
** The resource limit bounds the readings of one slot (the run then ends
** with 102); a word that no reading takes ends it with 101. All run memory
** comes from the arena of the handle's kind-1 work cache; the start
** frontier belongs to the parser and is only read.
*/
#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_parser.h"
#include "vqi_trace.h"
#include "vqi_util.h"

static const char VQ_MODULE[] = "tmlrrun";

/* One run's state. */
typedef struct lr_run {
  vq_arena* arena;
  vq_lr_cache* cache;
  vq_lr_frontier** frontiers; /* positions 0 .. len */
  int32_t len;                /* words of the range */
  uint32_t limit;             /* readings one slot may hold */
  uint32_t state_count;
  uint64_t changes;           /* readings and stack nodes added */
  int rc;                     /* first failure */
} lr_run;

/* Keys of the merge tables; zeroed before filling so that no padding
** differs. */
typedef struct merge_key {
  const vq_lr_slot* slot;
  uint64_t origin;
  uint64_t hash;
} merge_key;

typedef struct reduced_key {
  const vq_lr_slot* slot;
  uint64_t origin;
} reduced_key;

static uint64_t hash_mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  h *= 0xBF58476D1CE4E5B9ull;
  return h ^ (h >> 31);
}

/* The hash of an empty reading with origin o. */
static uint64_t origin_hash(uint32_t o) { return hash_mix(0x9E3779B97F4A7C15ull, o); }

/* What a child contributes: a word node its entry, any other node itself. */
static uint64_t child_key(const vq_lr_node* child) {
  return child->word_entry ? ((uint64_t)(uintptr_t)child->word_entry << 1) | 1u
                           : (uint64_t)(uintptr_t)child;
}

static void* run_alloc(lr_run* run, size_t size) {
  int rc = 0;
  void* p = vqi_arena_alloc(run->arena, size, &rc);
  if (!p) {
    if (run->rc == 0) run->rc = rc ? rc : VQ_E_MEMORY;
    return nullptr;
  }
  memset(p, 0, size);
  return p;
}

/* ------------------------------------------------------------------------
** Readings
*/

vq_lr_node* vqi_lr_node_child(const vq_lr_node* node, uint32_t index) {
  if (!node || index >= node->child_count) return nullptr;
  const vq_lr_cell* cell = node->last;
  for (uint32_t k = node->child_count - 1; cell && k > index; k--) cell = cell->prev;
  return cell ? cell->child : nullptr;
}

static vq_lr_node* node_new(lr_run* run, const vq_lr_item* item, uint32_t origin, uint32_t start,
                            uint32_t end) {
  vq_lr_node* n = static_cast<vq_lr_node*>(run_alloc(run, sizeof(vq_lr_node)));
  if (!n) return nullptr;
  n->item = item;
  n->origin = origin;
  n->start = start;
  n->end = end;
  n->hash = origin_hash(origin);
  return n;
}

/* A reading of the item whose children are prefix's children followed by
** child. */
static vq_lr_node* node_extend(lr_run* run, const vq_lr_item* item, const vq_lr_node* prefix,
                               vq_lr_node* child, uint32_t end) {
  vq_lr_node* n = node_new(run, item, prefix->origin, prefix->start, end);
  vq_lr_cell* cell = static_cast<vq_lr_cell*>(run_alloc(run, sizeof(vq_lr_cell)));
  if (!n || !cell) return nullptr;
  cell->child = child;
  cell->prev = prefix->last;
  cell->hash = hash_mix(prefix->hash, child_key(child));
  n->last = cell;
  n->child_count = prefix->child_count + 1;
  n->hash = cell->hash;
  return n;
}

static int parent_add(lr_run* run, vq_lr_node* node, vq_lr_node* parent) {
  vq_lr_parent* p = static_cast<vq_lr_parent*>(run_alloc(run, sizeof(vq_lr_parent)));
  if (!p) return run->rc;
  p->node = parent;
  p->next = node->parents;
  node->parents = p;
  return 0;
}

static int child_equal(const vq_lr_node* a, const vq_lr_node* b) {
  if (a == b) return 1;
  return a->word_entry && b->word_entry && a->word_entry == b->word_entry;
}

/* Same origin and the same children in the same order. */
static int node_equal(const vq_lr_node* a, const vq_lr_node* b) {
  if (a->origin != b->origin || a->child_count != b->child_count) return 0;
  const vq_lr_cell* x = a->last;
  const vq_lr_cell* y = b->last;
  while (x && y) {
    if (x == y) return 1;
    if (!child_equal(x->child, y->child)) return 0;
    x = x->prev;
    y = y->prev;
  }
  return x == y;
}

static int slot_append(lr_run* run, vq_lr_slot* slot, vq_lr_node* node) {
  if (slot->count == slot->capacity) {
    uint32_t capacity = slot->capacity ? slot->capacity * 2 : 4;
    vq_lr_node** more = static_cast<vq_lr_node**>(run_alloc(run, sizeof(vq_lr_node*) * capacity));
    if (!more) return run->rc;
    if (slot->count) memcpy(more, slot->nodes, sizeof(vq_lr_node*) * slot->count);
    slot->nodes = more;
    slot->capacity = capacity;
  }
  node->slot = slot;
  node->index = slot->count;
  slot->nodes[slot->count++] = node;
  return 0;
}

/* Enters a reading of a frontier slot into the merge table. */
static int merge_register(lr_run* run, const vq_lr_slot* slot, vq_lr_node* node) {
  merge_key key;
  memset(&key, 0, sizeof key);
  key.slot = slot;
  key.origin = node->origin;
  key.hash = node->hash;
  void** at = vqi_hash_slot_get_or_add(&run->cache->merged, &key, (int32_t)sizeof key, node);
  if (!at) return run->rc = VQ_E_MEMORY;
  return 0;
}

/* An equal reading already in slot, or none. */
static vq_lr_node* merge_find(lr_run* run, const vq_lr_slot* slot, const vq_lr_node* node) {
  merge_key key;
  memset(&key, 0, sizeof key);
  key.slot = slot;
  key.origin = node->origin;
  key.hash = node->hash;
  void* found = nullptr;
  if (!vqi_hash_lookup(&run->cache->merged, &key, (int32_t)sizeof key, &found)) return nullptr;
  vq_lr_node* other = static_cast<vq_lr_node*>(found);
  if (node_equal(node, other)) return other;
  /* equal hashes of different readings: look through the slot */
  for (uint32_t i = 0; i < slot->count; i++)
    if (node_equal(node, slot->nodes[i])) return slot->nodes[i];
  return nullptr;
}

/* Merges the readings of from into the frontier slot to: an equal reading
** is marked duplicate and left out; any other joins, unless to already
** holds the limit (102). */
static int slot_merge(lr_run* run, vq_lr_stack_node* owner, vq_lr_slot* to, const vq_lr_slot* from) {
  for (uint32_t i = 0; i < from->count; i++) {
    vq_lr_node* node = from->nodes[i];
    if (merge_find(run, to, node)) {
      node->duplicate = 1;
      continue;
    }
    if (to->count >= run->limit) return VQ_W_PARSE_ABANDONED;
    int rc = slot_append(run, to, node);
    if (rc == 0) rc = merge_register(run, to, node);
    if (rc != 0) return rc;
    to->new_nodes = 1;
    owner->changed = 1;
    run->changes++;
  }
  return 0;
}

/* ------------------------------------------------------------------------
** Frontiers and stack nodes
*/

static vq_lr_frontier* frontier_new(lr_run* run, uint32_t position) {
  vq_lr_frontier* f = static_cast<vq_lr_frontier*>(run_alloc(run, sizeof(vq_lr_frontier)));
  if (!f) return nullptr;
  f->position = position;
  f->by_state = static_cast<vq_lr_stack_node**>(
      run_alloc(run, sizeof(vq_lr_stack_node*) * (run->state_count ? run->state_count : 1)));
  return f->by_state ? f : nullptr;
}

static int frontier_append(lr_run* run, vq_lr_frontier* f, vq_lr_stack_node* n) {
  if (f->count == f->capacity) {
    uint32_t capacity = f->capacity ? f->capacity * 2 : 8;
    vq_lr_stack_node** more =
        static_cast<vq_lr_stack_node**>(run_alloc(run, sizeof(vq_lr_stack_node*) * capacity));
    if (!more) return run->rc;
    if (f->count) memcpy(more, f->nodes, sizeof(vq_lr_stack_node*) * f->count);
    f->nodes = more;
    f->capacity = capacity;
  }
  f->nodes[f->count++] = n;
  if (n->state->index < run->state_count) f->by_state[n->state->index] = n;
  return 0;
}

static vq_lr_stack_node* stack_node_new(lr_run* run, const vq_lr_state* state) {
  vq_lr_stack_node* n = static_cast<vq_lr_stack_node*>(run_alloc(run, sizeof(vq_lr_stack_node)));
  if (!n) return nullptr;
  n->state = state;
  n->item_count = (uint32_t)vqi_ptrarray_count(&state->items);
  n->slots = static_cast<vq_lr_slot*>(run_alloc(run, sizeof(vq_lr_slot) * (n->item_count ? n->item_count : 1)));
  if (!n->slots) return nullptr;
  for (uint32_t k = 0; k < n->item_count; k++)
    n->slots[k].item = static_cast<const vq_lr_item*>(vqi_ptrarray_get(&state->items, (int32_t)k));
  return n;
}

/* Adds a fresh stack node to frontier t: appended as new when t has no
** node of its state, else merged into that node. */
static int stack_node_add(lr_run* run, vq_lr_frontier* t, vq_lr_stack_node* m) {
  vq_lr_stack_node* existing =
      m->state->index < run->state_count ? t->by_state[m->state->index] : nullptr;
  int rc = 0;
  if (!existing) {
    m->is_new = 1;
    if ((rc = frontier_append(run, t, m)) != 0) return rc;
    run->changes++;
    for (uint32_t k = 0; k < m->item_count; k++) {
      vq_lr_slot* slot = &m->slots[k];
      if (!slot->active) continue;
      slot->new_nodes = slot->count > 0;
      for (uint32_t i = 0; i < slot->count; i++)
        if ((rc = merge_register(run, slot, slot->nodes[i])) != 0) return rc;
    }
    return 0;
  }
  for (uint32_t k = 0; k < m->item_count; k++) {
    vq_lr_slot* from = &m->slots[k];
    if (!from->active) continue;
    vq_lr_slot* to = &existing->slots[k];
    if (to->active) {
      if ((rc = slot_merge(run, existing, to, from)) != 0) return rc;
      continue;
    }
    /* the item becomes active in the existing node with the fresh content */
    to->active = 1;
    to->complete = from->complete;
    to->nodes = from->nodes;
    to->count = from->count;
    to->capacity = from->capacity;
    to->processed = 0;
    to->new_nodes = to->count > 0;
    for (uint32_t i = 0; i < to->count; i++) {
      to->nodes[i]->slot = to;
      if ((rc = merge_register(run, to, to->nodes[i])) != 0) return rc;
    }
    existing->changed = 1;
    run->changes++;
  }
  return 0;
}

/* Shifts one category from frontier s into frontier t (position p): a word
** entry (word), or the complete reading reduced. */
static int shift(lr_run* run, vq_lr_frontier* s, uint32_t id, vq_cat_likelihood* word,
                 vq_lr_node* reduced, vq_lr_frontier* t, uint32_t p) {
  uint32_t count = s->count;
  int32_t left = run->len - (int32_t)p; /* words after position p */
  for (uint32_t i = 0; i < count; i++) {
    vq_lr_stack_node* n = s->nodes[i];
    uint32_t tc = 0;
    vq_lr_transition** trans = vqi_lr_state_transitions(n->state, id, &tc);
    for (uint32_t j = 0; j < tc; j++) {
      const vq_lr_transition* tr = trans[j];
      const vq_lr_item* k = tr->item;
      if (k->index >= n->item_count) continue;
      const vq_lr_slot* from = &n->slots[k->index];
      if (!from->active) continue;
      const vq_lr_item* g = k->advanced;
      if (!g) continue;
      if (word && g->remaining > left + 1) continue;
      vq_lr_stack_node* m = stack_node_new(run, tr->target);
      if (!m) return run->rc;
      vq_lr_slot* gs = &m->slots[0];
      gs->active = 1;
      gs->complete = g->complete;
      m->active_count = 1;
      vq_lr_node* child = reduced;
      if (word) {
        child = node_new(run, k, p - 1, p - 1, p);
        if (!child) return run->rc;
        child->word_entry = word;
        child->hash = 0;
      }
      uint32_t readings = from->count;
      uint32_t end = word ? p : reduced->end;
      for (uint32_t r = 0; r < readings; r++) {
        const vq_lr_node* prefix = from->nodes[r];
        if (prefix->word_entry) continue;
        vq_lr_node* made = node_extend(run, g, prefix, child, end);
        if (!made) return run->rc;
        int rc = slot_append(run, gs, made);
        if (rc == 0 && reduced) rc = parent_add(run, reduced, made);
        if (rc != 0) return rc;
      }
      /* the closure items that can still finish in the words left */
      for (uint32_t c = 1; c < m->item_count; c++) {
        vq_lr_slot* cs = &m->slots[c];
        if (cs->item->remaining > left) continue;
        vq_lr_node* empty = node_new(run, cs->item, p, p, p);
        if (!empty) return run->rc;
        cs->active = 1;
        cs->complete = cs->item->complete;
        int rc = slot_append(run, cs, empty);
        if (rc != 0) return rc;
      }
      int rc = stack_node_add(run, t, m);
      if (rc != 0) return rc;
    }
  }
  return 0;
}

/* Spreads an alternative: every reading made from the first reduced
** reading first is copied with alt in its place and joins the copy's slot;
** the copies are alt's parents. */
static int alternative_spread(lr_run* run, vq_lr_stack_node* owner, vq_lr_node* first,
                              vq_lr_node* alt) {
  for (vq_lr_parent* p = first->parents; p; p = p->next) {
    vq_lr_node* parent = p->node;
    if (parent->duplicate || !parent->slot) continue;
    /* the cells from the last child back to first's cell */
    uint32_t depth = 0;
    const vq_lr_cell* at = parent->last;
    while (at && at->child != first) {
      at = at->prev;
      depth++;
    }
    if (!at) continue;
    vq_lr_node* copy = node_new(run, parent->item, parent->origin, parent->start, parent->end);
    if (!copy) return run->rc;
    /* rebuild the cells after the replaced child, sharing those before */
    const vq_lr_cell** later = static_cast<const vq_lr_cell**>(
        run_alloc(run, sizeof(vq_lr_cell*) * (depth ? depth : 1)));
    if (!later) return run->rc;
    const vq_lr_cell* c = parent->last;
    for (uint32_t i = 0; i < depth; i++, c = c->prev) later[depth - 1 - i] = c;
    uint64_t h = at->prev ? at->prev->hash : origin_hash(parent->origin);
    vq_lr_cell* cell = static_cast<vq_lr_cell*>(run_alloc(run, sizeof(vq_lr_cell)));
    if (!cell) return run->rc;
    cell->child = alt;
    cell->prev = at->prev;
    cell->hash = h = hash_mix(h, child_key(alt));
    for (uint32_t i = 0; i < depth; i++) {
      vq_lr_cell* next = static_cast<vq_lr_cell*>(run_alloc(run, sizeof(vq_lr_cell)));
      if (!next) return run->rc;
      next->child = later[i]->child;
      next->prev = cell;
      next->hash = h = hash_mix(h, child_key(later[i]->child));
      cell = next;
    }
    copy->last = cell;
    copy->child_count = parent->child_count;
    copy->hash = h;
    vq_lr_slot* slot = parent->slot;
    if (slot->count >= run->limit) return VQ_W_PARSE_ABANDONED;
    int rc = slot_append(run, slot, copy);
    if (rc == 0) rc = merge_register(run, slot, copy);
    if (rc == 0) rc = parent_add(run, alt, copy);
    if (rc != 0) return rc;
    slot->new_nodes = 1;
    owner->changed = 1;
    run->changes++;
  }
  alt->reduced = 1;
  return 0;
}

/* Reduction passes on frontier t until a pass adds nothing: every reading
** of a complete item is taken once, in order; the first reading of its
** slot and origin is shifted as its category from the frontier of its
** origin, any later one is an alternative of that first one. */
static int reduce(lr_run* run, vq_lr_frontier* t) {
  uint64_t before;
  do {
    before = run->changes;
    uint32_t count = t->count;
    for (uint32_t i = 0; i < count; i++) {
      vq_lr_stack_node* n = t->nodes[i];
      const vq_ptrarray* completes = &n->state->complete_items;
      int32_t cc = vqi_ptrarray_count(completes);
      for (int32_t c = 0; c < cc; c++) {
        const vq_lr_item* item = static_cast<const vq_lr_item*>(vqi_ptrarray_get(completes, c));
        vq_lr_slot* slot = &n->slots[item->index];
        if (!slot->active) continue;
        n->is_new = 0;
        n->changed = 0;
        while (slot->processed < slot->count) {
          vq_lr_node* node = slot->nodes[slot->processed++];
          if (node->reduced || node->word_entry) continue;
          reduced_key key;
          memset(&key, 0, sizeof key);
          key.slot = slot;
          key.origin = node->origin;
          void** first = vqi_hash_slot_get_or_add(&run->cache->reduced, &key, (int32_t)sizeof key, node);
          if (!first) return VQ_E_MEMORY;
          int rc;
          if (*first != node) {
            rc = alternative_spread(run, n, static_cast<vq_lr_node*>(*first), node);
          } else {
            node->reduced = 1;
            if (node->origin > (uint32_t)run->len || !run->frontiers[node->origin]) continue;
            rc = shift(run, run->frontiers[node->origin], item->category->category.id, nullptr,
                       node, t, t->position);
          }
          if (rc != 0) return rc;
        }
        slot->new_nodes = 0;
      }
    }
  } while (run->changes != before);
  return 0;
}

/* ------------------------------------------------------------------------
** Solutions
*/

/* Scores the tree of root into s: word nodes add 10 times their
** likelihood, rule nodes add their priority at their depth. */
static int solution_score(lr_run* run, vq_solution* s, vq_lr_node* root, uint32_t levels) {
  typedef struct work {
    const vq_lr_node* node;
    uint32_t depth;
  } work;
  uint32_t capacity = 64, count = 0;
  work* todo = static_cast<work*>(run_alloc(run, sizeof(work) * capacity));
  if (!todo) return run->rc;
  todo[count++] = {root, 0};
  while (count > 0) {
    work w = todo[--count];
    const vq_lr_node* node = w.node;
    vqi_solution_node_add(s, w.depth, levels, node->word_entry,
                          node->item && node->item->rule ? node->item->rule->priority : 0);
    if (node->word_entry) continue;
    if (count + node->child_count > capacity) {
      uint32_t grown = (count + node->child_count) * 2;
      work* more = static_cast<work*>(run_alloc(run, sizeof(work) * grown));
      if (!more) return run->rc;
      memcpy(more, todo, sizeof(work) * count);
      todo = more;
      capacity = grown;
    }
    for (const vq_lr_cell* c = node->last; c; c = c->prev) todo[count++] = {c->child, w.depth + 1};
  }
  vqi_solution_score_add(s, levels);
  return 0;
}

static int solutions_make(vq_session* h, lr_run* run, vq_parser* parser,
                          vq_parser_kind_cache* cache, vq_solution_list* list, uint32_t first,
                          uint32_t last, uint32_t levels) {
  vq_lr_frontier* f = run->frontiers[run->len];
  if (!f) return 0;
  uint32_t root_id = parser->root_category->category.id;
  for (uint32_t i = 0; i < f->count; i++) {
    vq_lr_stack_node* n = f->nodes[i];
    for (uint32_t k = 0; k < n->item_count; k++) {
      vq_lr_slot* slot = &n->slots[k];
      if (!slot->active || !slot->complete || slot->item->category->category.id != root_id)
        continue;
      for (uint32_t r = 0; r < slot->count; r++) {
        vq_lr_node* node = slot->nodes[r];
        if (node->start != 0 || node->word_entry) continue;
        vq_solution* s = nullptr;
        int rc = vqi_solution_create(h, parser, cache, first, last, levels, &s);
        if (rc != 0) return rc;
        s->lr_root = node;
        if ((rc = solution_score(run, s, node, levels)) != 0) return rc;
        if ((rc = vqi_ptrarray_append(list, s)) != 0) return rc;
      }
    }
  }
  return 0;
}

/* Runs the automaton over words first to last. 0 (with or without
** solutions), 101 when a word leaves no reading, 102 at the resource
** limit, -802 for a first word beyond the range, or a negative code. */
int vqi_lr_parser_run(vq_session* h, vq_parser* parser, vq_parser_kind_cache* cache,
                      vq_solution_list* list, const vq_word_list* words, uint32_t first,
                      uint32_t last, uint32_t resource_limit, uint32_t levels) {
  if (!cache->arena || !cache->part || !parser->root_category || !words) return VQ_E_STATE;
  int rc = 0;
  /* Clones run one parser: the flag is published with the automaton it
  ** stands for (see vqi_lr_tables_build). */
  if (__atomic_load_n(&parser->lr_build_pending, __ATOMIC_ACQUIRE) &&
      (rc = vqi_lr_tables_build(h, parser)) != 0)
    return rc;
  if (!parser->lr_tables || !parser->lr_start) return VQ_E_STATE;
  int32_t wc = vqi_ptrarray_count(&words->list);
  if (wc <= 0) return 0;
  if (last >= (uint32_t)wc) last = (uint32_t)wc - 1;
  if (first > last) return first == last + 1 ? 0 : VQ_E_ARG;

  lr_run run;
  memset(&run, 0, sizeof run);
  run.arena = cache->arena;
  run.cache = static_cast<vq_lr_cache*>(cache->part);
  run.len = (int32_t)(last - first + 1);
  run.limit = resource_limit;
  run.state_count = (uint32_t)vqi_ptrarray_count(&parser->lr_tables->states);
  run.frontiers = static_cast<vq_lr_frontier**>(run_alloc(&run, sizeof(vq_lr_frontier*) * (run.len + 1)));
  if (!run.frontiers) return run.rc;
  run.frontiers[0] = parser->lr_start;
  if (VQI_TRACING(h))
    vqi_trace(h, 0, VQ_MODULE, "vqi_lr_parser_run", "Entry, first=%u, last=%u, limit=%u", first,
              last, resource_limit);

  for (int32_t k = 1; rc == 0 && k <= run.len; k++) {
    vq_lr_frontier* t = frontier_new(&run, (uint32_t)k);
    if (!t) return run.rc;
    run.frontiers[k] = t;
    const vq_ptrarray* items =
        static_cast<const vq_ptrarray*>(vqi_ptrarray_get(&words->list, (int32_t)(first + k - 1)));
    int32_t n = items ? vqi_ptrarray_count(items) : 0;
    for (int32_t e = 0; rc == 0 && e < n; e++) {
      vq_cat_likelihood* entry = static_cast<vq_cat_likelihood*>(vqi_ptrarray_get(items, e));
      if (!entry || !entry->category || entry->category->id == VQ_CATEGORY_NO_ID) continue;
      rc = shift(&run, run.frontiers[k - 1], entry->category->id, entry, nullptr, t, (uint32_t)k);
    }
    if (rc == 0) rc = reduce(&run, t);
    if (rc == 0 && t->count == 0) rc = VQ_W_PARSE_NO_SOLUTION;
  }
  if (rc == 0 && run.rc) rc = run.rc;
  if (rc == 0) {
    rc = solutions_make(h, &run, parser, cache, list, first, last, levels);
    if (rc == 0 && run.rc) rc = run.rc;
  }
  if (VQI_TRACING(h))
    vqi_trace(h, 0, VQ_MODULE, "vqi_lr_parser_run", "Exit, rc=%d, solutions=%d", rc,
              (int)vqi_ptrarray_count(list));
  return rc;
}

/* ------------------------------------------------------------------------
** Solution questions and copies
*/

int vqi_lr_solution_free(vq_solution* solution) {
  solution->lr_root = nullptr;
  return 0;
}

/* The category a reading stands for. */
static const char* node_abbr(const vq_lr_node* node) {
  if (node->word_entry) return node->word_entry->category ? node->word_entry->category->abbreviation : "";
  return node->item && node->item->category ? node->item->category->category.abbreviation : "";
}

/* Breadth-first from the root (word nodes are not expanded): for each
** abbreviation, the first reading of that category gives its words. The
** walk ends once every abbreviation is found. */
int vqi_lr_solution_categories_find(const vq_solution* solution,
                                    const char* const* abbreviations, uint32_t count,
                                    vq_solution_find* out) {
  for (uint32_t k = 0; k < count; k++) out[k].found = 0;
  if (!solution->lr_root || count == 0) return 0;
  const vq_lr_node* first_block[VQ_PARSER_QUEUE_FIRST];
  const vq_lr_node** queue = first_block;
  uint32_t capacity = VQ_PARSER_QUEUE_FIRST, head = 0, tail = 0, left = count;
  int rc = 0;
  queue[tail++] = solution->lr_root;
  while (head < tail) {
    const vq_lr_node* node = queue[head++];
    const char* abbr = node_abbr(node);
    for (uint32_t k = 0; k < count; k++) {
      if (out[k].found || !vqi_solution_abbreviation_is(abbr, abbreviations[k])) continue;
      out[k].found = 1;
      out[k].first_word = node->start + solution->first_word;
      out[k].last_word = node->end + solution->first_word - 1;
      left--;
    }
    if (left == 0) break;
    if (node->word_entry || node->child_count == 0) continue;
    if (tail + node->child_count > capacity) {
      uint32_t grown = capacity + node->child_count + VQ_PARSER_QUEUE_FIRST;
      const vq_lr_node** more = static_cast<const vq_lr_node**>(malloc(sizeof(vq_lr_node*) * grown));
      if (!more) {
        rc = VQ_E_MEMORY;
        break;
      }
      memcpy(more, queue, sizeof(vq_lr_node*) * tail);
      if (queue != first_block) free(queue);
      queue = more;
      capacity = grown;
    }
    /* children in order: the cells run last first */
    uint32_t at = tail + node->child_count;
    for (const vq_lr_cell* c = node->last; c && at > tail; c = c->prev) queue[--at] = c->child;
    tail += node->child_count;
  }
  if (queue != first_block) free(queue);
  return rc;
}

int vqi_lr_solution_category_find(const vq_solution* solution, const char* abbreviation,
                                  vq_solution_find* out) {
  return vqi_lr_solution_categories_find(solution, &abbreviation, 1, out);
}

typedef struct lr_copy {
  vq_arena* arena;
  vq_hash map; /* old record -> new record */
  int rc;
} lr_copy;

static void* copy_alloc(lr_copy* cc, size_t size) {
  int rc = 0;
  void* p = vqi_arena_alloc(cc->arena, size, &rc);
  if (!p && cc->rc == 0) cc->rc = rc ? rc : VQ_E_MEMORY;
  if (p) memset(p, 0, size);
  return p;
}

static int map_put(lr_copy* cc, const void* from, void* to) {
  void* old = nullptr;
  vqi_hash_put_ex(&cc->map, from, 0, to, &old);
  if (old == to) cc->rc = VQ_E_MEMORY;
  return cc->rc;
}

/* The copy of a reading: made once, its children filled by the caller. */
static vq_lr_node* node_copy_shell(lr_copy* cc, const vq_lr_node* from, int* made) {
  void* done = nullptr;
  *made = 0;
  if (vqi_hash_lookup(&cc->map, from, 0, &done)) return static_cast<vq_lr_node*>(done);
  vq_lr_node* to = static_cast<vq_lr_node*>(copy_alloc(cc, sizeof(vq_lr_node)));
  if (!to) return nullptr;
  to->item = from->item;
  to->index = from->index;
  to->origin = from->origin;
  to->start = from->start;
  to->end = from->end;
  to->reduced = from->reduced;
  to->hash = from->hash;
  to->child_count = from->child_count;
  if (from->word_entry) {
    if (vqi_hash_lookup(&cc->map, from->word_entry, 0, &done)) {
      to->word_entry = static_cast<vq_cat_likelihood*>(done);
    } else {
      vq_cat_likelihood* e = static_cast<vq_cat_likelihood*>(copy_alloc(cc, sizeof(vq_cat_likelihood)));
      if (!e) return nullptr;
      e->likelihood = from->word_entry->likelihood;
      if (from->word_entry->category) {
        e->category = static_cast<vq_category*>(copy_alloc(cc, sizeof(vq_category)));
        if (!e->category) return nullptr;
        memcpy(e->category, from->word_entry->category, sizeof(vq_category));
      }
      if (map_put(cc, from->word_entry, e)) return nullptr;
      to->word_entry = e;
    }
  }
  if (map_put(cc, from, to)) return nullptr;
  *made = 1;
  return to;
}

/* Copies the reading graph of the solution into the destination's arena;
** shared readings stay shared. */
int vqi_lr_solution_copy(vq_session* h, const vq_solution* source, vq_solution* destination) {
  (void)h;
  destination->lr_root = nullptr;
  if (!source->lr_root) return 0;
  lr_copy cc;
  cc.arena = destination->arena;
  cc.rc = vqi_hash_init(&cc.map, VQ_HASH_PTR, 0, 0);
  if (cc.rc != 0) return cc.rc;
  typedef struct pair {
    const vq_lr_node* from;
    vq_lr_node* to;
  } pair;
  uint32_t capacity = 64, count = 0;
  pair* todo = static_cast<pair*>(malloc(sizeof(pair) * capacity));
  int made = 0;
  vq_lr_node* root = todo ? node_copy_shell(&cc, source->lr_root, &made) : nullptr;
  if (!todo && cc.rc == 0) cc.rc = VQ_E_MEMORY;
  if (root) todo[count++] = {source->lr_root, root};
  while (cc.rc == 0 && count > 0) {
    pair w = todo[--count];
    vq_lr_cell* prev = nullptr;
    /* children first to last, so that the cells run last first again */
    for (uint32_t i = 0; i < w.from->child_count && cc.rc == 0; i++) {
      const vq_lr_node* child = vqi_lr_node_child(w.from, i);
      if (!child) break;
      vq_lr_node* to = node_copy_shell(&cc, child, &made);
      vq_lr_cell* cell = static_cast<vq_lr_cell*>(copy_alloc(&cc, sizeof(vq_lr_cell)));
      if (!to || !cell) break;
      cell->child = to;
      cell->prev = prev;
      prev = cell;
      if (made && !child->word_entry && child->child_count) {
        if (count == capacity) {
          capacity *= 2;
          pair* more = static_cast<pair*>(realloc(todo, sizeof(pair) * capacity));
          if (!more) {
            cc.rc = VQ_E_MEMORY;
            break;
          }
          todo = more;
        }
        todo[count++] = {child, to};
      }
    }
    w.to->last = prev;
  }
  free(todo);
  vqi_hash_destroy(&cc.map);
  if (cc.rc == 0) destination->lr_root = root;
  return cc.rc;
}
