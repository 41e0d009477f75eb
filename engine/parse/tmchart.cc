/*
** The chart parser, parser kind 0: an Earley-style chart over the analysed
** words of a range. Position p of the chart holds the edges that end at
** word position p; prediction, scanning and completion fill it position by
** position, and every complete edge of the root category over the whole
** range becomes one scored solution. The resource limit caps the number of
** edges at one position (the run then ends with 102).
**
** The chart lives in the handle's kind-0 work cache: the position lists,
** their wait chains, the rule stamps and the category marks are kept from
** run to run, the edges and tree nodes come from the run's arena. A wait
** chain links the edges of a position that wait for one category, so the
** completer visits only those; the marks let a position predict a
** category and scan its word for a category once; an edge that waits for
** a word category its word does not carry is counted, not kept.
**
** Tested by chart_test.cc; fuzz/fuzz_chart.cc compares the runs with a plain
** chart.
*/
#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_parser.h"
#include "vqi_trace.h"
#include "vqi_util.h"

static const char VQ_MODULE[] = "tmchart";

/* The edges of one position that wait for one category (the category
** after their dot), in the order they were appended to the position. */
typedef struct wait_chain {
  const vq_grammar_category* category;
  vq_chart_edge* head;
  vq_chart_edge* tail;
} wait_chain;

/* The wait chains of one position, and the edges it counts without
** keeping them (see edge_stuck). */
typedef struct position_waits {
  wait_chain* chains;
  uint32_t count;
  uint32_t capacity;
  uint32_t last;             /* the chain found last */
  uint32_t stuck;            /* edges counted at the position, not kept */
} position_waits;

/* What the position being worked on has done for one category id: every
** rule of the category predicted there, the word there scanned for it,
** whether the word there carries it. */
typedef struct category_mark {
  uint32_t predicted;                     /* stamp of that position, or 0 */
  uint32_t scanned;                       /* stamp of that position, or 0 */
  uint32_t carried;                       /* stamp of that position, or 0 */
  uint32_t carries;                       /* the word carries the category */
  const vq_grammar_category* predicted_category;
  const vq_grammar_category* scanned_category;
  const vq_grammar_category* carried_category;
} category_mark;

/* The chart's part of the kind-0 work cache. */
typedef struct chart_cache {
  vq_ptrarray positions;     /* vq_ptrarray* per word position, kept between runs */
  uint32_t clean;            /* 1 when no edge was added since the lists were emptied */
  int32_t last_word_count;   /* word count of the last run, -1 when none */
  uint32_t* rule_stamps;     /* per rule id: the stamp of the position it was predicted at */
  uint32_t rule_capacity;    /* entries of rule_stamps */
  uint32_t stamp;            /* stamp of the position being worked on */
  position_waits* waits;     /* per word position, kept between runs */
  uint32_t wait_capacity;    /* entries of waits */
  category_mark* marks;      /* per category id */
  uint32_t mark_capacity;    /* entries of marks */
  vq_grammar_rule start_rule; /* reads the root category of a run; its one
                              ** right-hand category is set by each run */
  uint32_t start_rule_made;  /* 1 once start_rule holds its one category */
} chart_cache;

/* One run's state. */
typedef struct chart_run {
  chart_cache* cache;
  vq_arena* arena;
  const vq_word_list* words;
  uint32_t n;                /* word count */
  uint32_t limit;            /* resource limit */
  uint8_t* chunk;            /* the rest of a piece of the arena that edges and */
  size_t chunk_left;         /* their child lists are cut from, and its size */
} chart_run;

/* Bytes the run takes from the arena at a time for its edges. */
#define CHART_CHUNK 8192u

int vqi_chart_parser_init(vq_parser* parser) {
  (void)parser;
  return 0;
}

int vqi_chart_parser_build(vq_session* h, vq_parser* parser) {
  (void)h;
  (void)parser;
  return 0;
}

int vqi_chart_parser_free(vq_parser* parser) {
  (void)parser;
  return 0;
}

int vqi_chart_cache_init(vq_parser_kind_cache* cache) {
  chart_cache* c = static_cast<chart_cache*>(calloc(1, sizeof(chart_cache)));
  if (!c) return VQ_E_MEMORY;
  if (vqi_ptrarray_init(&c->positions, 0) != 0) {
    free(c);
    return VQ_E_MEMORY;
  }
  vqi_ptrarray_free_fn_set(&c->positions, vqi_noop_free);
  c->clean = 1;
  c->last_word_count = -1;
  cache->part = c;
  return 0;
}

int vqi_chart_cache_free(vq_parser_kind_cache* cache) {
  chart_cache* c = static_cast<chart_cache*>(cache->part);
  if (!c) return 0;
  int32_t count = vqi_ptrarray_count(&c->positions);
  for (int32_t i = 0; i < count; i++) {
    vq_ptrarray* position = static_cast<vq_ptrarray*>(vqi_ptrarray_get(&c->positions, i));
    vqi_ptrarray_destroy(position);
    free(position);
  }
  vqi_ptrarray_destroy(&c->positions);
  for (uint32_t i = 0; i < c->wait_capacity; i++) free(c->waits[i].chains);
  free(c->waits);
  free(c->marks);
  free(c->rule_stamps);
  if (c->start_rule_made) vqi_grammar_rule_free(&c->start_rule);
  free(c);
  cache->part = nullptr;
  return 0;
}

/* Empties the positions the last run used; the edges themselves live in
** the arena, which the factory has rewound. */
int vqi_chart_run_prepare(vq_session* h, vq_parser_kind_cache* cache) {
  (void)h;
  chart_cache* c = static_cast<chart_cache*>(cache->part);
  if (!c) return VQ_E_STATE;
  int32_t count = vqi_ptrarray_count(&c->positions);
  for (int32_t i = 0; i < count && i <= c->last_word_count; i++) {
    vq_ptrarray* position = static_cast<vq_ptrarray*>(vqi_ptrarray_get(&c->positions, i));
    position->count = 0;
  }
  c->clean = 1;
  c->last_word_count = -1;
  return 0;
}

static vq_ptrarray* position_get(chart_run* run, uint32_t p) {
  return static_cast<vq_ptrarray*>(run->cache->positions.items[p]);
}

/* size bytes of the run's arena (8-byte aligned), cut from the current
** chunk; none with *rc set when the arena has no more. */
static void* run_alloc(chart_run* run, size_t size, int* rc) {
  size = (size + 7) & ~(size_t)7;
  if (size > run->chunk_left) {
    size_t take = size > CHART_CHUNK ? size : CHART_CHUNK;
    uint8_t* chunk = static_cast<uint8_t*>(vqi_arena_alloc(run->arena, take, rc));
    if (!chunk) {
      if (*rc == 0) *rc = VQ_E_MEMORY;
      return nullptr;
    }
    run->chunk = chunk;
    run->chunk_left = take;
  }
  void* p = run->chunk;
  run->chunk += size;
  run->chunk_left -= size;
  return p;
}

static vq_chart_edge* edge_new(chart_run* run, int* rc) {
  vq_chart_edge* e = static_cast<vq_chart_edge*>(run_alloc(run, sizeof(vq_chart_edge), rc));
  if (e) memset(e, 0, sizeof *e);
  return e;
}

/* The wait chain of category at position p, or none; the chain found
** last at the position is tried first. */
static wait_chain* chain_find(chart_run* run, uint32_t p, const vq_grammar_category* category) {
  position_waits* w = &run->cache->waits[p];
  if (w->last < w->count && w->chains[w->last].category == category) return &w->chains[w->last];
  for (uint32_t i = 0; i < w->count; i++) {
    if (w->chains[i].category == category) {
      w->last = i;
      return &w->chains[i];
    }
  }
  return nullptr;
}

/* Puts an edge appended to position p at the end of the chain of the
** category it waits for. 0 or -600. */
static int chain_add(chart_run* run, uint32_t p, vq_grammar_category* next, vq_chart_edge* e) {
  wait_chain* chain = chain_find(run, p, next);
  if (chain) {
    chain->tail->waiting_next = e;
    chain->tail = e;
    return 0;
  }
  position_waits* w = &run->cache->waits[p];
  if (w->count == w->capacity) {
    uint32_t capacity = w->capacity ? w->capacity * 2 : 16;
    wait_chain* grown = static_cast<wait_chain*>(realloc(w->chains, capacity * sizeof *grown));
    if (!grown) return VQ_E_MEMORY;
    w->chains = grown;
    w->capacity = capacity;
  }
  w->last = w->count;
  w->chains[w->count++] = {next, e, e};
  return 0;
}

/* Appends an edge to position p; an edge that waits for a category (its
** next, set by the caller) also joins that category's chain. */
static int edge_append(chart_run* run, uint32_t p, vq_chart_edge* e) {
  run->cache->clean = 0;
  vq_ptrarray* position = position_get(run, p);
  int rc = 0;
  if (position->count < position->capacity) position->items[position->count++] = e;
  else if ((rc = vqi_ptrarray_append(position, e)) != 0) return rc;
  return e->next ? chain_add(run, p, e->next, e) : 0;
}

/* Makes room in the rule stamps for rule id; 0 or -600. */
static int stamps_reserve(chart_cache* c, uint32_t id) {
  if (id < c->rule_capacity) return 0;
  uint32_t capacity = id + 64;
  uint32_t* grown = static_cast<uint32_t*>(realloc(c->rule_stamps, capacity * sizeof(uint32_t)));
  if (!grown) return VQ_E_MEMORY;
  memset(grown + c->rule_capacity, 0, (capacity - c->rule_capacity) * sizeof(uint32_t));
  c->rule_stamps = grown;
  c->rule_capacity = capacity;
  return 0;
}

/* The mark of a category, room made for it; none for a category without
** an id or when no room can be made (the caller then works without). */
static category_mark* mark_of(chart_cache* c, const vq_grammar_category* category) {
  uint32_t id = category->category.id;
  if (id == VQ_CATEGORY_NO_ID) return nullptr;
  if (id >= c->mark_capacity) {
    if (id > UINT32_MAX - 64) return nullptr;
    uint32_t capacity = id + 64;
    category_mark* grown =
        static_cast<category_mark*>(realloc(c->marks, capacity * sizeof(category_mark)));
    if (!grown) return nullptr;
    memset(grown + c->mark_capacity, 0, (capacity - c->mark_capacity) * sizeof(category_mark));
    c->marks = grown;
    c->mark_capacity = capacity;
  }
  return &c->marks[id];
}

/* The edges position p holds, those it counts without keeping them too. */
static uint32_t position_count(chart_run* run, uint32_t p) {
  return (uint32_t)position_get(run, p)->count + run->cache->waits[p].stuck;
}

/* The first category entry of word p with the category's id, or none. */
static vq_cat_likelihood* word_entry_find(chart_run* run, uint32_t p, uint32_t id) {
  const vq_ptrarray* items = static_cast<const vq_ptrarray*>(run->words->list.items[p]);
  int32_t count = items ? vqi_ptrarray_count(items) : 0;
  for (int32_t i = 0; i < count; i++) {
    vq_cat_likelihood* item = static_cast<vq_cat_likelihood*>(items->items[i]);
    if (item && item->category && item->category->id == id) return item;
  }
  return nullptr;
}

/* Gives the position about to be worked on a stamp of its own. */
static void stamp_next(chart_cache* c) {
  if (++c->stamp == 0) {
    if (c->rule_stamps) memset(c->rule_stamps, 0, c->rule_capacity * sizeof(uint32_t));
    if (c->marks) memset(c->marks, 0, c->mark_capacity * sizeof(category_mark));
    c->stamp = 1;
  }
}

/* 1 when an edge that ends at p, the position being worked on, and waits
** for next would never move on: next is a word category that the word at
** p does not carry (or p is past the last word). Scanning such an edge
** makes nothing, so the position counts it (its edges against the limit)
** without keeping it. */
static int edge_stuck(chart_run* run, uint32_t p, const vq_grammar_category* next) {
  if (!next || vqi_grammar_category_is_syntactic(next)) return 0;
  uint32_t id = next->category.id;
  if (p >= run->n || id == VQ_CATEGORY_NO_ID) return 1;
  chart_cache* cache = run->cache;
  category_mark* mark = mark_of(cache, next);
  if (mark && mark->carried == cache->stamp && mark->carried_category == next)
    return !mark->carries;
  int carries = word_entry_find(run, p, id) != nullptr;
  if (mark) {
    mark->carried = cache->stamp;
    mark->carried_category = next;
    mark->carries = (uint32_t)carries;
  }
  return !carries;
}

/* Counts an edge at p without keeping it. */
static void edge_count_only(chart_run* run, uint32_t p) {
  run->cache->clean = 0;
  run->cache->waits[p].stuck++;
}

/* Predicts the rules of the category after x's dot at x's end: each rule
** not yet predicted there whose right-hand side fits in the words gets an
** edge with dot 0. 0, 102 when the position then holds more edges than
** the limit, or a negative code. Once every rule of a category has been
** predicted at a position, a later prediction there only checks the
** limit. */
static int predictor(chart_run* run, const vq_chart_edge* x) {
  vq_grammar_category* c = x->next;
  assert(c && vqi_grammar_category_is_syntactic(c));
  uint32_t p = x->end;
  chart_cache* cache = run->cache;
  category_mark* mark = mark_of(cache, c);
  if (!mark || mark->predicted != cache->stamp || mark->predicted_category != c) {
    uint32_t rules = vqi_grammar_category_rule_count(c);
    int every_rule_stamped = 1;
    int rc = 0;
    for (uint32_t i = 0; i < rules; i++) {
      vq_grammar_rule* r = static_cast<vq_grammar_rule*>(c->rules->items[i]);
      if (!r) continue;
      if (r->id >= 0) {
        if ((rc = stamps_reserve(cache, (uint32_t)r->id)) != 0) return rc;
        if (cache->rule_stamps[r->id] == cache->stamp) continue;
        cache->rule_stamps[r->id] = cache->stamp;
      } else {
        every_rule_stamped = 0;
      }
      uint32_t length = vqi_grammar_rule_length(r);
      if ((uint64_t)length + p > run->n) continue;
      vq_grammar_category* first =
          length > 0 ? static_cast<vq_grammar_category*>(r->rhs.items[0]) : nullptr;
      if (first && edge_stuck(run, p, first)) {
        edge_count_only(run, p);
        continue;
      }
      vq_chart_edge* e = edge_new(run, &rc);
      if (!e) return rc;
      e->category = c;
      e->rule = r;
      e->start = p;
      e->end = p;
      e->complete = length == 0;
      e->next = first;
      if ((rc = edge_append(run, p, e)) != 0) return rc;
    }
    /* The mark may be gone with a grown table: look again. */
    if (every_rule_stamped && (mark = mark_of(cache, c)) != nullptr) {
      mark->predicted = cache->stamp;
      mark->predicted_category = c;
    }
  }
  if (position_count(run, p) > run->limit) return VQ_W_PARSE_ABANDONED;
  return 0;
}

/* Scans the word at x's end for the word category after x's dot: a
** lexical edge over that word, once per category and position. A category
** the word was scanned for at this position already adds nothing. */
static int scanner(chart_run* run, const vq_chart_edge* x) {
  vq_grammar_category* c = x->next;
  uint32_t p = x->end;
  if (!c || p >= run->n) return 0;
  uint32_t id = c->category.id;
  if (id == VQ_CATEGORY_NO_ID) return 0;
  chart_cache* cache = run->cache;
  category_mark* mark = mark_of(cache, c);
  if (mark && mark->scanned == cache->stamp && mark->scanned_category == c) return 0;
  if (mark) {
    mark->scanned = cache->stamp;
    mark->scanned_category = c;
  }
  vq_cat_likelihood* entry = word_entry_find(run, p, id);
  if (!entry) return 0;
  /* Position p + 1 holds only the lexical edges scanned at p so far. */
  vq_ptrarray* next = position_get(run, p + 1);
  for (int32_t i = 0; i < vqi_ptrarray_count(next); i++) {
    const vq_chart_edge* e = static_cast<const vq_chart_edge*>(next->items[i]);
    if (!e->rule && e->category == c && e->start == p) return 0;
  }
  int rc = 0;
  vq_chart_edge* e = edge_new(run, &rc);
  if (!e) return rc;
  e->category = c;
  e->start = p;
  e->end = p + 1;
  e->complete = 1;
  e->word_entry = entry;
  return edge_append(run, p + 1, e);
}

/* Completes with y: every edge at y's start waiting for y's category moves
** its dot over y into an edge at y's end. The edges waiting are those of
** the category's chain at y's start when the completer begins, in their
** order in the position. 0, 102 over the limit, or a negative code. */
static int completer(chart_run* run, vq_chart_edge* y) {
  uint32_t s = y->start, e = y->end;
  const wait_chain* chain = chain_find(run, s, y->category);
  if (!chain) return 0;
  /* Edges that join the chain from here on (y empty: e is s) are not
  ** taken; the chain itself may move when the position gets a new one. */
  const vq_chart_edge* last = chain->tail;
  for (vq_chart_edge* w = chain->head;; w = w->waiting_next) {
    int rc = 0;
    uint32_t dot = w->dot + 1;
    uint32_t length = vqi_grammar_rule_length(w->rule);
    vq_grammar_category* next =
        dot < length ? static_cast<vq_grammar_category*>(w->rule->rhs.items[dot]) : nullptr;
    if (next && edge_stuck(run, e, next)) {
      edge_count_only(run, e);
    } else {
      vq_chart_edge* made = edge_new(run, &rc);
      if (!made) return rc;
      made->category = w->category;
      made->rule = w->rule;
      made->start = w->start;
      made->end = e;
      made->dot = dot;
      made->complete = dot >= length;
      made->next = next;
      made->children = static_cast<vq_chart_edge**>(run_alloc(run, sizeof(vq_chart_edge*) * dot, &rc));
      if (!made->children) return rc;
      if (w->dot) memcpy(made->children, w->children, sizeof(vq_chart_edge*) * w->dot);
      made->children[w->dot] = y;
      if ((rc = edge_append(run, e, made)) != 0) return rc;
    }
    if (position_count(run, e) > run->limit) return VQ_W_PARSE_ABANDONED;
    if (w == last) break;
  }
  return 0;
}

/* Number of child edges of an edge: its dot for a rule edge. */
static uint32_t edge_child_count(const vq_chart_edge* e) { return e->rule ? e->dot : 0; }

/* Builds the tree of the root edge into the solution and scores it. The
** tree is built breadth-first with a work list in the arena; the sums of
** the levels do not depend on the order. */
static int solution_make(vq_session* h, chart_run* run, vq_parser* parser,
                         vq_parser_kind_cache* cache, vq_chart_edge* root, uint32_t first,
                         uint32_t last, uint32_t levels, vq_solution_list* list) {
  vq_solution* s = nullptr;
  int rc = vqi_solution_create(h, parser, cache, first, last, levels, &s);
  if (rc != 0) return rc;
  s->chart_root->edge = root;
  /* Work list of (node, depth). */
  typedef struct work {
    vq_chart_node* node;
    uint32_t depth;
  } work;
  uint32_t capacity = 64, count = 0;
  work* todo = static_cast<work*>(run_alloc(run, sizeof(work) * capacity, &rc));
  if (!todo) return rc;
  todo[count++] = {s->chart_root, 0};
  while (count > 0) {
    work w = todo[--count];
    const vq_chart_edge* e = w.node->edge;
    vqi_solution_node_add(s, w.depth, levels, e->word_entry, e->rule ? e->rule->priority : 0);
    uint32_t children = edge_child_count(e);
    if (children == 0) continue;
    w.node->children =
        static_cast<vq_chart_node**>(run_alloc(run, sizeof(vq_chart_node*) * children, &rc));
    vq_chart_node* nodes =
        w.node->children
            ? static_cast<vq_chart_node*>(run_alloc(run, sizeof(vq_chart_node) * children, &rc))
            : nullptr;
    if (!w.node->children || !nodes) return rc;
    if (count + children > capacity) {
      uint32_t grown = (count + children) * 2;
      work* more = static_cast<work*>(run_alloc(run, sizeof(work) * grown, &rc));
      if (!more) return rc;
      memcpy(more, todo, sizeof(work) * count);
      todo = more;
      capacity = grown;
    }
    for (uint32_t i = 0; i < children; i++) {
      nodes[i].child_count = 0;
      nodes[i].children = nullptr;
      nodes[i].edge = e->children[i];
      w.node->children[i] = &nodes[i];
      todo[count++] = {&nodes[i], w.depth + 1};
    }
    w.node->child_count = children;
  }
  vqi_solution_score_add(s, levels);
  return vqi_ptrarray_append(list, s);
}

/* Runs the chart over words first to last. 0 (with or without solutions),
** 102 at the resource limit (no solutions), -802 for a first word after
** the end of the range, or a negative code. */
int vqi_chart_parser_run(vq_session* h, vq_parser* parser, vq_parser_kind_cache* cache,
                         vq_solution_list* list, const vq_word_list* words, uint32_t first,
                         uint32_t last, uint32_t resource_limit, uint32_t levels) {
  chart_cache* c = static_cast<chart_cache*>(cache->part);
  if (!c || !cache->arena || !parser->root_category || !words) return VQ_E_STATE;
  chart_run run = {c, cache->arena, words, 0, resource_limit, nullptr, 0};
  int32_t wc = vqi_ptrarray_count(&words->list);
  run.n = wc > 0 ? (uint32_t)wc : 0;
  c->last_word_count = (int32_t)run.n;
  int rc = 0;
  /* Positions 0 to n and their wait chains, kept between runs. */
  if (c->wait_capacity < run.n + 1) {
    position_waits* grown =
        static_cast<position_waits*>(realloc(c->waits, (run.n + 1) * sizeof(position_waits)));
    if (!grown) return VQ_E_MEMORY;
    memset(grown + c->wait_capacity, 0, (run.n + 1 - c->wait_capacity) * sizeof(position_waits));
    c->waits = grown;
    c->wait_capacity = run.n + 1;
  }
  for (uint32_t p = 0; p <= run.n; p++) {
    c->waits[p].count = 0;
    c->waits[p].stuck = 0;
  }
  while ((uint32_t)vqi_ptrarray_count(&c->positions) < run.n + 1) {
    vq_ptrarray* position = static_cast<vq_ptrarray*>(calloc(1, sizeof(vq_ptrarray)));
    int32_t first_capacity = (int32_t)(resource_limit < 1024 ? resource_limit + 1 : 1024);
    if (!position || vqi_ptrarray_init(position, first_capacity) != 0) {
      free(position);
      return VQ_E_MEMORY;
    }
    vqi_ptrarray_free_fn_set(position, vqi_noop_free);
    if (vqi_ptrarray_append(&c->positions, position) != 0) {
      vqi_ptrarray_destroy(position);
      free(position);
      return VQ_E_MEMORY;
    }
  }
  uint64_t end64 = (uint64_t)last + 1;
  uint32_t end = end64 < run.n ? (uint32_t)end64 : run.n;
  if (first > end) return VQ_E_ARG;
  if (VQI_TRACING(h))
    vqi_trace(h, 0, VQ_MODULE, "vqi_chart_parser_run", "Entry, first=%u, end=%u, limit=%u",
              first, end, resource_limit);

  /* The start rule reads the root category; its edge is not in the chart.
  ** The rule is made once per work cache and given each run's root. */
  if (!c->start_rule_made) {
    if ((rc = vqi_grammar_rule_init(nullptr, &c->start_rule, 90)) != 0) return rc;
    if ((rc = vqi_grammar_rule_item_append(&c->start_rule, parser->root_category)) != 0) {
      vqi_grammar_rule_free(&c->start_rule);
      return rc;
    }
    c->start_rule_made = 1;
  }
  c->start_rule.rhs.items[0] = parser->root_category;
  vq_chart_edge start_edge;
  memset(&start_edge, 0, sizeof start_edge);
  start_edge.rule = &c->start_rule;
  start_edge.start = start_edge.end = first;
  start_edge.next = parser->root_category;

  stamp_next(c);
  if (vqi_grammar_category_is_syntactic(parser->root_category)) rc = predictor(&run, &start_edge);
  for (uint32_t p = first; rc == 0 && p <= end; p++) {
    if (p > first) stamp_next(c);
    vq_ptrarray* position = position_get(&run, p);
    for (int32_t i = 0; rc == 0 && i < vqi_ptrarray_count(position); i++) {
      vq_chart_edge* e = static_cast<vq_chart_edge*>(vqi_ptrarray_get(position, i));
      if (e->complete) {
        rc = completer(&run, e);
      } else {
        vq_grammar_category* next = e->next;
        if (next && vqi_grammar_category_is_syntactic(next)) rc = predictor(&run, e);
        else if (next) rc = scanner(&run, e);
      }
    }
  }
  if (rc == 0) {
    vq_ptrarray* position = position_get(&run, end);
    int32_t count = vqi_ptrarray_count(position);
    for (int32_t i = 0; rc == 0 && i < count; i++) {
      vq_chart_edge* e = static_cast<vq_chart_edge*>(vqi_ptrarray_get(position, i));
      if (e->complete && e->start == first && e->category == parser->root_category)
        rc = solution_make(h, &run, parser, cache, e, first, end - 1, levels, list);
    }
  }
  if (VQI_TRACING(h))
    vqi_trace(h, 0, VQ_MODULE, "vqi_chart_parser_run", "Exit, rc=%d, solutions=%d", rc,
              (int)vqi_ptrarray_count(list));
  return rc;
}

/* ------------------------------------------------------------------------
** Solutions of the chart
*/

int vqi_chart_solution_create(vq_session* h, vq_arena* arena, vq_solution* solution) {
  (void)h;
  int rc = 0;
  vq_chart_node* root = static_cast<vq_chart_node*>(vqi_arena_alloc(arena, sizeof(vq_chart_node), &rc));
  if (!root) return rc ? rc : VQ_E_MEMORY;
  memset(root, 0, sizeof *root);
  solution->chart_root = root;
  return 0;
}

/* The tree's lists live in the arena with it: nothing to give back. */
int vqi_chart_solution_free(vq_solution* solution) {
  (void)solution;
  return 0;
}

/* Breadth-first from the root, children in order: for each abbreviation,
** the first node whose edge builds that category gives its words. The
** walk ends once every abbreviation is found. */
int vqi_chart_solution_categories_find(const vq_solution* solution,
                                       const char* const* abbreviations, uint32_t count,
                                       vq_solution_find* out) {
  for (uint32_t k = 0; k < count; k++) out[k].found = 0;
  if (!solution->chart_root || count == 0) return 0;
  const vq_chart_node* first_block[VQ_PARSER_QUEUE_FIRST];
  const vq_chart_node** queue = first_block;
  uint32_t capacity = VQ_PARSER_QUEUE_FIRST, head = 0, tail = 0, left = count;
  int rc = 0;
  queue[tail++] = solution->chart_root;
  while (head < tail) {
    const vq_chart_node* node = queue[head++];
    const vq_chart_edge* e = node->edge;
    if (e && e->category) {
      const char* have = e->category->category.abbreviation;
      for (uint32_t k = 0; k < count; k++) {
        if (out[k].found || !vqi_solution_abbreviation_is(have, abbreviations[k])) continue;
        out[k].found = 1;
        out[k].first_word = e->start;
        out[k].last_word = e->end - 1;
        left--;
      }
      if (left == 0) break;
    }
    if (tail + node->child_count > capacity) {
      uint32_t grown = capacity + node->child_count + VQ_PARSER_QUEUE_FIRST;
      const vq_chart_node** more =
          static_cast<const vq_chart_node**>(malloc(sizeof(vq_chart_node*) * grown));
      if (!more) {
        rc = VQ_E_MEMORY;
        break;
      }
      memcpy(more, queue, sizeof(vq_chart_node*) * tail);
      if (queue != first_block) free(queue);
      queue = more;
      capacity = grown;
    }
    for (uint32_t i = 0; i < node->child_count; i++) queue[tail++] = node->children[i];
  }
  if (queue != first_block) free(queue);
  return rc;
}

int vqi_chart_solution_category_find(const vq_solution* solution, const char* abbreviation,
                                     vq_solution_find* out) {
  return vqi_chart_solution_categories_find(solution, &abbreviation, 1, out);
}

/* Copies of the records a chart tree refers to, each made once. */
typedef struct chart_copy {
  vq_session* h;
  vq_arena* arena;
  vq_hash map; /* old record -> new record */
} chart_copy;

static void* copy_alloc(chart_copy* cc, size_t size, int* rc) {
  void* p = vqi_arena_alloc(cc->arena, size, rc);
  if (!p && *rc == 0) *rc = VQ_E_MEMORY;
  return p;
}

/* A word entry and its category record, once per entry. */
static vq_cat_likelihood* entry_copy(chart_copy* cc, const vq_cat_likelihood* entry, int* rc) {
  if (!entry) return nullptr;
  void* done = nullptr;
  if (vqi_hash_lookup(&cc->map, entry, 0, &done)) return static_cast<vq_cat_likelihood*>(done);
  vq_cat_likelihood* e = static_cast<vq_cat_likelihood*>(copy_alloc(cc, sizeof *e, rc));
  if (!e) return nullptr;
  e->likelihood = entry->likelihood;
  e->category = nullptr;
  if (entry->category) {
    e->category = static_cast<vq_category*>(copy_alloc(cc, sizeof(vq_category), rc));
    if (!e->category) return nullptr;
    memcpy(e->category, entry->category, sizeof(vq_category));
  }
  void* old = nullptr;
  vqi_hash_put_ex(&cc->map, entry, 0, e, &old);
  if (old == e) *rc = VQ_E_MEMORY;
  return *rc ? nullptr : e;
}

static vq_chart_edge* edge_copy(chart_copy* cc, const vq_chart_edge* edge, int* rc) {
  if (!edge) return nullptr;
  void* done = nullptr;
  if (vqi_hash_lookup(&cc->map, edge, 0, &done)) return static_cast<vq_chart_edge*>(done);
  vq_chart_edge* e = static_cast<vq_chart_edge*>(copy_alloc(cc, sizeof *e, rc));
  if (!e) return nullptr;
  *e = *edge;
  e->children = nullptr; /* the tree nodes carry the structure */
  e->waiting_next = nullptr; /* the wait chains are the run's */
  e->word_entry = entry_copy(cc, edge->word_entry, rc);
  if (*rc) return nullptr;
  void* old = nullptr;
  vqi_hash_put_ex(&cc->map, edge, 0, e, &old);
  if (old == e) *rc = VQ_E_MEMORY;
  return *rc ? nullptr : e;
}

/* Copies the tree (nodes, edges, word entries) into the destination's
** arena. */
int vqi_chart_solution_copy(vq_session* h, const vq_solution* source, vq_solution* destination) {
  destination->chart_root = nullptr;
  if (!source->chart_root) return 0;
  chart_copy cc;
  cc.h = h;
  cc.arena = destination->arena;
  int rc = vqi_hash_init(&cc.map, VQ_HASH_PTR, 0, 0);
  if (rc != 0) return rc;
  typedef struct pair {
    const vq_chart_node* from;
    vq_chart_node* to;
  } pair;
  uint32_t capacity = 64, count = 0;
  pair* todo = static_cast<pair*>(malloc(sizeof(pair) * capacity));
  vq_chart_node* root = static_cast<vq_chart_node*>(copy_alloc(&cc, sizeof(vq_chart_node), &rc));
  if (!todo || !root) rc = rc ? rc : VQ_E_MEMORY;
  if (rc == 0) {
    destination->chart_root = root;
    todo[count++] = {source->chart_root, root};
  }
  while (rc == 0 && count > 0) {
    pair w = todo[--count];
    w.to->edge = edge_copy(&cc, w.from->edge, &rc);
    w.to->child_count = w.from->child_count;
    w.to->children = nullptr;
    if (rc || w.from->child_count == 0) continue;
    w.to->children = static_cast<vq_chart_node**>(
        copy_alloc(&cc, sizeof(vq_chart_node*) * w.from->child_count, &rc));
    if (rc) break;
    if (count + w.from->child_count > capacity) {
      capacity = (count + w.from->child_count) * 2;
      pair* more = static_cast<pair*>(realloc(todo, sizeof(pair) * capacity));
      if (!more) {
        rc = VQ_E_MEMORY;
        break;
      }
      todo = more;
    }
    for (uint32_t i = 0; i < w.from->child_count && rc == 0; i++) {
      vq_chart_node* child = static_cast<vq_chart_node*>(copy_alloc(&cc, sizeof(vq_chart_node), &rc));
      if (!child) break;
      w.to->children[i] = child;
      todo[count++] = {w.from->children[i], child};
    }
  }
  free(todo);
  vqi_hash_destroy(&cc.map);
  if (rc != 0) destination->chart_root = nullptr;
  return rc;
}
