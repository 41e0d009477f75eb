/*
** The parser engines and their solutions.
**
** A parser reads the analysed words of a value (vq_word_list, vqi_chop.h)
** as one root category of a grammar (vqi_grammar.h). Parsers are made by
** one factory (tmpfact.cc) and kept, reference-counted, in the parser cache
** of the shared knowledge base, keyed by kind, grammar, root category and
** the effective optimisation values ("3|g|r|6|2800|0" for the pattern set
** of grammar g and root r with the defaults). There are three engines:
**
**   kind 0  chart parser (tmchart.cc), an Earley-style chart over the words
**   kind 1  LR parser (tmlr.cc builds the automaton, tmlrrun.cc parses),
**           keeping every alternative reading alive at once
**   kind 2  word-category parser (tmsoln.cc), for one-word values whose
**           root is a word category
**
** and the pattern set (kind 3), which holds one parser of each engine and
** picks the engine for every input. Definitions hold pattern sets only.
**
** Every run writes into the handle's work cache of the chosen engine
** (vq_parser_kind_cache): an arena of 24000 KB blocks rewound before each
** run, from which the solutions and the engine's records come. A run's
** solutions are therefore valid until the next run of the same engine on
** the same handle; the generation number of the work cache, stamped on
** the solution list of the run, tells a caller whether a list it kept is
** still current. vqi_solution_copy / vqi_solution_list_copy make solutions that
** live in their own storage.
**
** Concurrency. The parser cache changes only under the knowledge base's
** write lock. Built parsers are shared by every handle and only read by
** runs; the LR automaton is built on the first run under the write lock.
**
** Levels to score. A solution keeps ten (sum, count) level pairs; every
** use of the levels of a run is bounded by VQ_SOLUTION_LEVELS whatever
** value reaches the run.
*/
#ifndef VQI_PARSER_H
#define VQI_PARSER_H

#include <stdint.h>

#include "vqi_category.h"
#include "vqi_chop.h"
#include "vqi_containers.h"
#include "vqi_grammar.h"
#include "vqi_session.h"

struct vq_parse_opt_params; /* vqi_parse.h */

/* Parser kinds. */
enum {
  VQ_PARSER_CHART = 0,
  VQ_PARSER_LR = 1,
  VQ_PARSER_WORD_CATEGORY = 2,
  VQ_PARSER_PATTERN_SET = 3
};
#define VQ_PARSER_ENGINE_COUNT 3

/* Input-length settings of a pattern set. */
#define VQ_PARSER_INPUT_SHORT 0u
#define VQ_PARSER_INPUT_LONG 1u
#define VQ_PARSER_INPUT_AUTOMATIC 2u
/* "Automatic" takes the LR parser from this many words on. */
#define VQ_PARSER_AUTOMATIC_LR_WORDS 4u

/* Results of a run besides 0 and negative codes. */
#define VQ_W_PARSE_NO_SOLUTION 101 /* no reading of the words */
#define VQ_W_PARSE_ABANDONED 102   /* the run reached the resource limit */
#define VQ_E_PARSER_NOT_BUILT (-703)
#define VQ_E_PARSER_ITEM (-706)    /* a category the grammar lacks */

/* Sizes. */
#define VQ_SOLUTION_LEVELS 10
#define VQ_PARSER_ARENA_KB 24000u
#define VQ_SOLUTION_COPY_ARENA_KB 20u
#define VQ_SOLUTION_COPY_POOL_BLOCK 160u
#define VQ_PARSER_KEY_SIZE 72 /* six u32 with separators and the terminator */
#define VQ_PARSER_QUEUE_FIRST 256u

/* The word-category solution. */
#define VQ_WORD_CATEGORY_SCORE 500
#define VQ_WORD_CATEGORY_PRIORITY 50u

/* Catalogue messages of the parser modules. */
#define VQ_MSG_PARSER_NO_NUMBER 1463 /* grammar name, "NUM" */
#define VQ_MSG_PARSER_NO_ROOT 1871   /* grammar name, root category index */

/* ------------------------------------------------------------------------
** Records
*/

/* The optimisation values a parser was requested with: the requester's
** override flag and the effective levels to score, resource limit and
** input length (the same four fields as vq_parse_opt_params). */
typedef struct vq_parser_values {
  uint32_t override_on;
  uint32_t levels_to_score;
  uint32_t resource_limit;
  uint32_t input_length;
} vq_parser_values;

struct vq_lr_tables;
struct vq_lr_frontier;
struct vq_parser_span_sets;

/* A factory parser. Shared by every handle once it is in the cache; a run
** only reads it (the LR part is written under the write lock only). */
typedef struct vq_parser {
  uint32_t kind;                          /* VQ_PARSER_CHART .. VQ_PARSER_PATTERN_SET */
  uint32_t built;                         /* 1 after a successful build */
  vq_grammar_category* number_category;   /* the grammar's "NUM" */
  vq_grammar_category* root_category;     /* what the words are read as */
  vq_parser_values opt;
  uint32_t grammar_index;                 /* -1 before a build */
  uint32_t root_category_index;           /* -1 before a build */
  uint32_t references;                    /* holders */
  char key[VQ_PARSER_KEY_SIZE];           /* the cache key it was entered with */
  /* kind 1 */
  struct vq_lr_tables* lr_tables;         /* the automaton; none until built */
  struct vq_lr_frontier* lr_start;        /* frontier before the first word */
  uint32_t lr_build_pending;              /* 1 until the automaton is built */
  uint32_t lr_grammar;                    /* grammar to build from; -1 after init */
  /* kind 3: chart, LR and word-category parser, each holding one reference */
  struct vq_parser* engines[VQ_PARSER_ENGINE_COUNT];
  /* kinds 0, 1 and 3: the categories a reading of the root can begin and
  ** end with (tmpspan.cc); none when they could not be made */
  struct vq_parser_span_sets* span_sets;
} vq_parser;

/* A handle's work cache of one engine (parser_caches[kind] of the handle). */
typedef struct vq_parser_kind_cache {
  uint32_t kind;
  vq_arena* arena;        /* run memory; blocks of 24000 KB, made on the first run */
  uint32_t arena_ready;   /* 1 once the arena is made */
  uint32_t generation;    /* a new process-wide number at every run preparation */
  void* part;             /* the engine's own part (chart or LR cache), or none */
} vq_parser_kind_cache;

/* One (sum, count) pair of rule priorities at one tree depth. */
typedef struct vq_solution_level {
  uint32_t sum;
  uint32_t count;
} vq_solution_level;

struct vq_chart_node;
struct vq_lr_node;

/* One reading of a range of words. Made by a run in the run's arena, or a
** self-contained copy (own_storage 1) in an arena and pool of its own. */
typedef struct vq_solution {
  vq_solution_level levels[VQ_SOLUTION_LEVELS];
  int32_t score;
  vq_parser* parser;                  /* the engine parser that made it */
  vq_parser_kind_cache* run_context;  /* the work cache of the run */
  uint32_t first_word;                /* first word of the range */
  uint32_t last_word;                 /* last word, inclusive */
  uint32_t own_storage;               /* 1 for a copy */
  vq_arena* arena;                    /* a copy's arena (20 KB blocks), or none */
  vq_pool* pool;                      /* a copy's pool of 160-byte blocks, or none */
  uint32_t kind;                      /* the engine kind (0, 1 or 2) */
  uint32_t generation;                /* the work cache's generation at the run */
  /* kind parts */
  struct vq_chart_node* chart_root;   /* kind 0 */
  struct vq_lr_node* lr_root;         /* kind 1 */
  char root_abbr[VQ_CATEGORY_ABBREV_BUFFER]; /* kind 2 */
  uint32_t priority;                  /* kind 2: 50 */
  uint32_t likelihood;                /* kind 2: of the matching word category */
} vq_solution;

/* The solutions of a run, in the order they were found (vq_solution*). */
typedef vq_ptrarray vq_solution_list;

/* A rule of a solution handed to callers (vq_solution_rule in tamsel.h):
** the solution and its engine's tree node (none for kind 2). */
struct vq_solution_rule {
  vq_solution* solution;
  void* node;
};
typedef struct vq_solution_rule vq_solution_rule;

/* Where a category lies in a solution. */
typedef struct vq_solution_find {
  uint32_t found;
  uint32_t first_word;
  uint32_t last_word;
} vq_solution_find;

/* ---- chart records (tmchart.cc) ---------------------------------------- */

typedef struct vq_chart_edge {
  uint32_t dot;                        /* right-hand categories recognised */
  uint32_t complete;                   /* lexical, or dot at the rule's end */
  vq_grammar_rule* rule;               /* none for a lexical edge */
  vq_grammar_category* category;       /* none for the start edge */
  uint32_t start;                      /* first word position */
  uint32_t end;                        /* one past the last word */
  vq_cat_likelihood* word_entry;       /* the word's entry of a lexical edge */
  struct vq_chart_edge** children;     /* dot complete edges, in order (arena) */
  struct vq_chart_edge* waiting_next;  /* the next edge of the same position that
                                       ** waits for the same category */
  vq_grammar_category* next;           /* the category after the dot, none for a
                                       ** complete edge (set when the edge is made) */
} vq_chart_edge;

typedef struct vq_chart_node {
  uint32_t child_count;
  struct vq_chart_node** children;     /* arena */
  vq_chart_edge* edge;
} vq_chart_node;

/* ---- LR records (tmlr.cc, tmlrrun.cc) ---------------------------------- */

typedef struct vq_lr_item {
  vq_grammar_category* category;       /* the rule's category */
  vq_grammar_rule* rule;
  uint32_t dot;                        /* right-hand categories before the dot */
  uint32_t kernel;                     /* 1 for a kernel item */
  uint32_t index;                      /* position in its state */
  uint32_t complete;                   /* dot at the end of the rule */
  vq_grammar_category* next;           /* category after the dot, or none */
  struct vq_lr_item* advanced;         /* kernel item of the state over next */
  int32_t remaining;                   /* words still needed at least */
} vq_lr_item;

struct vq_lr_state;

typedef struct vq_lr_transition {
  vq_grammar_category* category;       /* moved over (reduce: the kernel's category) */
  struct vq_lr_state* target;          /* none for a reduce record */
  vq_grammar_rule* rule;               /* the rule of a reduce record */
  vq_lr_item* item;                    /* the state's item that moves */
} vq_lr_transition;

/* The transitions over one category id: sorted[first .. first + count). */
typedef struct vq_lr_span {
  uint32_t id;
  uint32_t first;
  uint32_t count;
} vq_lr_span;

typedef struct vq_lr_state {
  uint32_t index;
  vq_ptrarray items;                   /* vq_lr_item*; item 0 is the kernel item */
  vq_ptrarray complete_items;          /* not listed for state 0 */
  vq_ptrarray kernel_items;
  vq_ptrarray transitions;             /* vq_lr_transition* */
  vq_lr_transition** sorted;           /* transitions with a target, by id */
  vq_lr_span* spans;                   /* one per id, ascending */
  uint32_t span_count;
  uint32_t map_size;                   /* category ids known at the build */
} vq_lr_state;

typedef struct vq_lr_tables {
  vq_ptrarray states;                  /* vq_lr_state*, state 0 first */
  int32_t grammar;                     /* grammar index built from; -1 when empty */
  vq_hash kernels;                     /* (rule, dot) -> state with that kernel */
  vq_arena arena;                      /* items, transitions, the start records */
  vq_grammar_category* start_category; /* "|", "LRE START", id -1 */
  vq_grammar_rule* start_rule;         /* | -> root, priority 50 */
} vq_lr_tables;

typedef struct vq_lr_cell {
  struct vq_lr_node* child;
  struct vq_lr_cell* prev;             /* the children before it */
  uint64_t hash;                       /* of the origin and the children up to here */
} vq_lr_cell;

typedef struct vq_lr_parent {
  struct vq_lr_node* node;
  struct vq_lr_parent* next;
} vq_lr_parent;

struct vq_lr_slot;

typedef struct vq_lr_node {
  struct vq_lr_slot* slot;             /* the slot that holds it; word node: none */
  const vq_lr_item* item;              /* its item; word node: the item moved over it */
  uint32_t index;                      /* position in its slot when added */
  uint32_t origin;                     /* frontier where the rule started */
  vq_lr_cell* last;                    /* children, last first */
  uint32_t child_count;
  vq_lr_parent* parents;               /* nodes made from it when reduced */
  uint32_t start, end;                 /* relative to the range's first word */
  uint32_t reduced;
  vq_cat_likelihood* word_entry;       /* set for a word node */
  uint32_t duplicate;
  uint64_t hash;                       /* of origin and children, for merging */
} vq_lr_node;

typedef struct vq_lr_slot {
  const vq_lr_item* item;
  uint32_t complete;
  uint32_t active;
  vq_lr_node** nodes;                  /* arena (heap for the start frontier) */
  uint32_t count;
  uint32_t capacity;
  uint32_t new_nodes;
  uint32_t processed;                  /* nodes already reduced or paired */
} vq_lr_slot;

typedef struct vq_lr_stack_node {
  const vq_lr_state* state;
  uint32_t item_count;
  vq_lr_slot* slots;                   /* one per item of the state */
  uint32_t changed;
  uint32_t is_new;
  uint32_t active_count;
} vq_lr_stack_node;

typedef struct vq_lr_frontier {
  uint32_t position;
  vq_lr_stack_node** nodes;
  uint32_t count;
  uint32_t capacity;
  vq_lr_stack_node** by_state;         /* state index -> its node, or none */
} vq_lr_frontier;

/* The LR part of the kind-1 work cache: the run's merge tables. */
typedef struct vq_lr_cache {
  vq_hash merged;   /* (slot, origin, hash) -> node, for merging equal readings */
  vq_hash reduced;  /* (slot, origin) -> first reduced node of that origin */
} vq_lr_cache;

/* ------------------------------------------------------------------------
** Parser factory, pattern sets and the parser cache (tmpfact.cc)
*/

/* The pattern set for these values, with one more reference: factory get
** with kind 3. params is the requester's record (override flag and its
** values); the effective values are resolved against the handle's
** defaults. *out none on failure. */
int vqi_parser_request(vq_session* h, uint32_t grammar_index, uint32_t root_category_index,
                       const struct vq_parse_opt_params* params, vq_parser** out);
/* One reference less (a missing parser is accepted); only negative
** results are returned. */
int vqi_parser_release(vq_session* h, vq_parser* parser);
/* The cached parser of the key with one more reference, or a new one
** built, cached and holding one reference. Takes the write lock. */
int vqi_parser_factory_get(vq_session* h, uint32_t kind, uint32_t grammar_index,
                           uint32_t root_category_index, const struct vq_parse_opt_params* params,
                           vq_parser** out);
/* One reference less; at zero the parser leaves the cache and is freed. */
int vqi_parser_unref(vq_session* h, vq_parser* parser);
/* The key "%u|%u|%u|%u|%u|%u" into out (VQ_PARSER_KEY_SIZE bytes). */
int vqi_parser_key_make(vq_session* h, uint32_t kind, uint32_t grammar_index,
                        uint32_t root_category_index, const struct vq_parse_opt_params* params,
                        char* out);
/* Number of parsers in the knowledge base's cache (0 without one). */
uint32_t vqi_parser_cache_count(vq_session* h);
int vqi_parser_init(vq_session* h, vq_parser* parser, uint32_t kind);
int vqi_parser_build(vq_session* h, vq_parser* parser, uint32_t grammar_index,
                     uint32_t root_category_index, const struct vq_parse_opt_params* params);
int vqi_parser_destroy(vq_session* h, vq_parser* parser);
int vqi_parser_pattern_set_init(vq_session* h, vq_parser* set);
int vqi_parser_pattern_set_build(vq_session* h, vq_parser* set,
                                 const struct vq_parse_opt_params* params);
int vqi_parser_pattern_set_release(vq_session* h, vq_parser* set);
/* The engine parser of a pattern set for input_length and word_count. */
int vqi_parser_pattern_set_pick(const vq_parser* set, uint32_t input_length, uint32_t word_count,
                                vq_parser** out);

/* Runs a parser (a pattern set or an engine parser) over the words first
** to last of words into list, which must be zeroed or initialised before
** (it is initialised afresh; its previous solutions are forgotten, not
** freed). A last word at or beyond the word count means the last word.
** The handle's user overrides of the input length, resource limit and
** levels to score apply. 0 (solutions or none), 101 (LR: a word no reading
** takes), 102 (resource limit), or a negative code. The solutions live in
** the handle's work cache of the chosen engine until its next run. */
int vqi_parser_run(vq_session* h, vq_parser* parser, const vq_word_list* words, uint32_t first,
                   uint32_t last, vq_solution_list* list);
/* Which spans of the words 0 .. count-1 of words a run of parser must
** read (see vqi_parser_span_needed): begins[w] and ends[w] (count
** entries each) are 0 when no category word w carries can begin or end a
** reading of the root; kept[k] (VQ_PARSER_AUTOMATIC_LR_WORDS entries) is
** 1 when every span of k + 1 words (the last entry: of that many or more)
** must be run all the same: for a handle that traces, a root without
** rules (the word-category engine may read one word), an engine not built
** or not yet run on the handle, an LR automaton still to build, or a
** grammar changed since the parser was built. A span left out is one
** whose vqi_parser_run is certain to answer 0, 101 or 102 without
** solutions and to leave nothing a caller sees (no trace, no error, no
** lazy build). What runs made after the plan change only makes spans it
** runs skippable, so a plan stays exact for a whole search. count must be
** within the words. See tmpspan.cc. */
void vqi_parser_span_plan(vq_session* h, vq_parser* parser, const vq_word_list* words,
                          uint32_t count, uint8_t* begins, uint8_t* ends, uint8_t* kept);
/* 1 when the plan of vqi_parser_span_plan needs a run over first..last. */
inline int vqi_parser_span_needed(const uint8_t* begins, const uint8_t* ends, const uint8_t* kept,
                                  uint32_t first, uint32_t last) {
  uint32_t k = last - first;
  if (k >= VQ_PARSER_AUTOMATIC_LR_WORDS) k = VQ_PARSER_AUTOMATIC_LR_WORDS - 1;
  return kept[k] || (begins[first] && ends[last]);
}
/* Makes parser's span sets from its root (tmpspan.cc); on failure the
** parser keeps none and every run is made. */
void vqi_parser_span_sets_make(vq_session* h, vq_parser* parser);
/* Frees parser's span sets. */
void vqi_parser_span_sets_free(vq_parser* parser);
/* 1 when the word at p of words carries a category that can begin (side
** 0) or end (side 1) a reading of the root of sets; 1 also for a word out
** of range. */
int vqi_parser_span_sets_allow(const struct vq_parser_span_sets* sets, const vq_word_list* words,
                               uint32_t p, int side);
/* 1 while sets still describe their grammar (it gained no rule since). */
int vqi_parser_span_sets_current(const struct vq_parser_span_sets* sets);
/* The engine kind vqi_parser_run would choose for this input: 0, 1, 2, or
** a negative code. */
int vqi_parser_run_kind(vq_session* h, vq_parser* parser, const vq_word_list* words,
                        uint32_t first, uint32_t last);

/* ------------------------------------------------------------------------
** Engines
*/

/* Chart parser (kind 0). */
int vqi_chart_parser_init(vq_parser* parser);
int vqi_chart_parser_build(vq_session* h, vq_parser* parser);
int vqi_chart_parser_free(vq_parser* parser);
int vqi_chart_cache_init(vq_parser_kind_cache* cache);
int vqi_chart_cache_free(vq_parser_kind_cache* cache);
int vqi_chart_run_prepare(vq_session* h, vq_parser_kind_cache* cache);
int vqi_chart_parser_run(vq_session* h, vq_parser* parser, vq_parser_kind_cache* cache,
                         vq_solution_list* list, const vq_word_list* words, uint32_t first,
                         uint32_t last, uint32_t resource_limit, uint32_t levels);
int vqi_chart_solution_create(vq_session* h, vq_arena* arena, vq_solution* solution);
int vqi_chart_solution_free(vq_solution* solution);
int vqi_chart_solution_category_find(const vq_solution* solution, const char* abbreviation,
                                     vq_solution_find* out);
int vqi_chart_solution_categories_find(const vq_solution* solution,
                                       const char* const* abbreviations, uint32_t count,
                                       vq_solution_find* out);
int vqi_chart_solution_copy(vq_session* h, const vq_solution* source, vq_solution* destination);

/* LR parser (kind 1). */
int vqi_lr_parser_init(vq_parser* parser);
int vqi_lr_parser_build(vq_session* h, vq_parser* parser, uint32_t grammar_index);
int vqi_lr_parser_free(vq_parser* parser);
int vqi_lr_parser_cache_init(vq_parser_kind_cache* cache);
int vqi_lr_parser_cache_free(vq_parser_kind_cache* cache);
int vqi_lr_parser_run_prepare(vq_session* h, vq_parser_kind_cache* cache);
int vqi_lr_parser_run(vq_session* h, vq_parser* parser, vq_parser_kind_cache* cache,
                      vq_solution_list* list, const vq_word_list* words, uint32_t first,
                      uint32_t last, uint32_t resource_limit, uint32_t levels);
int vqi_lr_solution_free(vq_solution* solution);
int vqi_lr_solution_category_find(const vq_solution* solution, const char* abbreviation,
                                  vq_solution_find* out);
int vqi_lr_solution_categories_find(const vq_solution* solution,
                                    const char* const* abbreviations, uint32_t count,
                                    vq_solution_find* out);
int vqi_lr_solution_copy(vq_session* h, const vq_solution* source, vq_solution* destination);
/* The automaton's pieces, for the run and for tests. */
int vqi_lr_min_words_compute(vq_library_stub* grammar);
int vqi_lr_tables_build(vq_session* h, vq_parser* parser);
int vqi_lr_states_build(vq_session* h, vq_lr_tables* tables, uint32_t map_size,
                        vq_grammar_category* root);
void vqi_lr_tables_free(vq_lr_tables* tables);
int vqi_lr_start_frontier_make(const vq_lr_tables* tables, vq_lr_frontier** out);
void vqi_lr_start_frontier_free(vq_lr_frontier* frontier);
/* The transitions of a state over a category id: *count entries. */
vq_lr_transition** vqi_lr_state_transitions(const vq_lr_state* state, uint32_t id,
                                            uint32_t* count);

/* Word-category parser (kind 2): only the run does work. */
int vqi_word_category_parser_run(vq_session* h, vq_parser* parser, vq_parser_kind_cache* cache,
                                 vq_solution_list* list, const vq_word_list* words,
                                 uint32_t first, uint32_t last, uint32_t resource_limit,
                                 uint32_t levels);

/* ------------------------------------------------------------------------
** Solutions and solution rules (tmsoln.cc)
*/

/* A solution from the run context's arena: parser, range, score 0, levels
** cleared, the kind's part made. -1 for an unknown kind; the arena's code. */
int vqi_solution_create(vq_session* h, vq_parser* parser, vq_parser_kind_cache* run_context,
                        uint32_t first, uint32_t last, uint32_t levels, vq_solution** out);
/* Adds the level bonus of the first min(levels, 10) levels to the score. */
void vqi_solution_score_add(vq_solution* solution, uint32_t levels);
int vqi_solution_score_get(const vq_solution* solution, int32_t* score);
/* Adds one tree node at depth to the solution (the walk of chart and LR):
** a word entry adds 10 times its likelihood to the score; a rule node at
** a depth below min(levels, 10) adds priority to that level. */
void vqi_solution_node_add(vq_solution* solution, uint32_t depth, uint32_t levels,
                           const vq_cat_likelihood* word_entry, uint32_t priority);
/* The first solution whose score is greater than every score before it
** (and than 0), or none. 0. */
int vqi_solution_best_get(const vq_solution_list* list, vq_solution** out);
/* Index of the best solution in the list, or -1. */
int32_t vqi_solution_best_index(const vq_solution_list* list);
int vqi_solution_list_nonempty(const vq_solution_list* list);
/* Initialises list afresh on the handle's 8192-byte list pool (the list
** must be zeroed or initialised before; old elements are forgotten). */
int vqi_solution_list_init(vq_session* h, vq_solution_list* list);
/* Releases every solution of list (vqi_solution_release) and its storage. */
void vqi_solution_list_destroy(vq_solution_list* list);
/* Copies every solution of source into destination (zeroed or destroyed
** before) as self-contained copies on the heap; the copies survive later
** runs. On failure destination is destroyed. */
int vqi_solution_list_copy(vq_session* h, const vq_solution_list* source,
                           vq_solution_list* destination);
/* 1 when list holds the solutions of the handle's latest run of their
** engine, so that they are still valid; 0 when a later run of the same
** engine has rewound their memory, or for a list no run made (copies). A
** run stamps its list with the generation of the work cache it used
** (generations are unique in the process). */
int vqi_solution_list_is_current(vq_session* h, const vq_solution_list* list);
int vqi_solution_category_find(const vq_solution* solution, const char* abbreviation,
                               vq_solution_find* out);
/* 1 when two category abbreviations are the same text. They are short:
** compared here byte by byte rather than through a call. */
inline int vqi_solution_abbreviation_is(const char* a, const char* b) {
  while (*a && *a == *b) {
    a++;
    b++;
  }
  return *a == *b;
}
/* vqi_solution_category_find for count abbreviations at once, in one walk
** of the tree: out[i] answers abbreviations[i] as a find of its own would.
** -802 without a solution or with a missing abbreviation (every out
** emptied first). */
int vqi_solution_categories_find(const vq_solution* solution, const char* const* abbreviations,
                                 uint32_t count, vq_solution_find* out);
/* The words first .. last with separators between them (text: at least
** VQ_CHOP_TEXT_BUFFER bytes). */
int vqi_solution_string_get(const vq_solution* solution, const vq_chop_result* chop, char* text);
/* A self-contained copy into destination (the caller's record). */
int vqi_solution_copy(vq_session* h, const vq_solution* source, vq_solution* destination);
int vqi_solution_free(vq_solution* solution);
/* vqi_solution_free, and a copy's record freed too: the free function of
** solution lists. */
void vqi_solution_release(void* solution);
void vqi_solution_levels_copy(const vq_solution* source, vq_solution* destination);

/* A new rule (heap) for the root of the solution's tree; -600, -1. */
int vqi_solution_rule_create(vq_session* h, vq_solution* solution, vq_solution_rule** out);
/* The words the rule covers (text: at least VQ_CHOP_TEXT_BUFFER bytes). */
int vqi_solution_rule_string_get(const vq_solution_rule* rule, const vq_chop_result* chop,
                                 char* text);
/* The rule questions of every kind; the public back ends export the texts.
** abbr points into the grammar or the solution, valid while they are. */
int vqi_solution_rule_cat_count(const vq_solution_rule* rule, uint32_t* count);
int vqi_solution_rule_cat_abbr(const vq_solution_rule* rule, uint32_t index, const char** abbr);
int vqi_solution_rule_likelihood(const vq_solution_rule* rule, uint32_t* likelihood);
int vqi_solution_rule_child_count(const vq_solution_rule* rule, uint32_t* count);
int vqi_solution_rule_child(const vq_solution_rule* rule, uint32_t index, void** node);
int vqi_solution_rule_terminal(const vq_solution_rule* rule, uint32_t* terminal);
int vqi_solution_rule_parent_abbr(const vq_solution_rule* rule, const char** abbr);
int vqi_solution_rule_priority(const vq_solution_rule* rule, uint32_t* priority);

/* ---- LR node questions (tmlrrun.cc), used by the rule questions --------- */

/* Child index of an LR node in child order, or none. */
vq_lr_node* vqi_lr_node_child(const vq_lr_node* node, uint32_t index);

#endif /* VQI_PARSER_H */
