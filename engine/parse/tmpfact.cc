/*
** The parser factory: parsers of the three engines and the pattern sets
** that hold one of each, made once per key and kept, reference-counted,
** in the parser cache of the shared knowledge base; the handle's work
** caches of the three engines; and the run entry that picks an engine,
** prepares its work cache and dispatches.
**
** The cache key is "%u|%u|%u|%u|%u|%u": kind, grammar index, root category
** index, levels to score, resource limit and input length, the last three
** being the effective values of the requester (its own when its override
** is on, else the handle's defaults). A parser keeps the key it was entered
** with and leaves the cache under it at its last release.
**
** Tested by pfact_test.cc.
*/
#include <assert.h>
#include <atomic>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_error.h"
#include "vqi_mrl.h"
#include "vqi_parse.h"
#include "vqi_parser.h"
#include "vqi_trace.h"
#include "vqi_util.h"
#include "vqi_workareas.h"

static const char VQ_MODULE[] = "tmpfact";

/* The last run generation handed out; 0 is never one. */
static std::atomic<uint32_t> last_generation{0};

/* The knowledge base's parser cache. */
typedef struct parser_cache {
  vq_hash table; /* key text -> vq_parser* */
} parser_cache;

/* ------------------------------------------------------------------------
** Keys and values
*/

/* The effective values of params for the handle (the defaults when none). */
static void values_resolve(vq_session* h, const vq_parse_opt_params* params,
                           vq_parser_values* out) {
  vq_parse_opt_params resolved;
  vq_parse_opt_params none;
  if (!params) {
    vqi_parse_opt_params_init(&none);
    params = &none;
  }
  vqi_parse_opt_params_resolve(h, params, &resolved);
  out->override_on = resolved.override_on;
  out->levels_to_score = resolved.levels_to_score;
  out->resource_limit = resolved.resource_limit;
  out->input_length = resolved.input_length;
}

static void values_default(vq_parser_values* out) {
  vq_parse_opt_params p;
  vqi_parse_opt_params_init(&p);
  out->override_on = p.override_on;
  out->levels_to_score = p.levels_to_score;
  out->resource_limit = p.resource_limit;
  out->input_length = p.input_length;
}

int vqi_parser_key_make(vq_session* h, uint32_t kind, uint32_t grammar_index,
                        uint32_t root_category_index, const vq_parse_opt_params* params,
                        char* out) {
  vq_parser_values v;
  values_resolve(h, params, &v);
  snprintf(out, VQ_PARSER_KEY_SIZE, "%u|%u|%u|%u|%u|%u", kind, grammar_index, root_category_index,
           v.levels_to_score, v.resource_limit, v.input_length);
  return 0;
}

/* ------------------------------------------------------------------------
** Parser records
*/

int vqi_parser_init(vq_session* h, vq_parser* parser, uint32_t kind) {
  memset(parser, 0, sizeof *parser);
  parser->kind = kind;
  values_default(&parser->opt);
  parser->grammar_index = VQ_LIB_NO_INDEX;
  parser->root_category_index = VQ_LIB_NO_INDEX;
  switch (kind) {
    case VQ_PARSER_CHART: return vqi_chart_parser_init(parser);
    case VQ_PARSER_LR: return vqi_lr_parser_init(parser);
    case VQ_PARSER_WORD_CATEGORY: return 0;
    case VQ_PARSER_PATTERN_SET: return vqi_parser_pattern_set_init(h, parser);
    default: return VQ_E_GENERIC;
  }
}

/* Builds parser for the grammar and root category: -800 without a grammar,
** the grammar's error, -708 (message 1463) without "NUM", -708 (message
** 1871) for a root index the grammar lacks, the kind's error. built is set
** last. */
int vqi_parser_build(vq_session* h, vq_parser* parser, uint32_t grammar_index,
                     uint32_t root_category_index, const vq_parse_opt_params* params) {
  if (grammar_index == VQ_LIB_NO_INDEX) return VQ_E_RANGE;
  vq_library_stub* grammar = nullptr;
  int rc = vqi_grammar_get(h, grammar_index, &grammar);
  if (rc < 0) return rc;
  if (!grammar) return VQ_E_NOT_FOUND;
  vq_grammar_category* number = vqi_grammar_category_find(grammar, VQ_CATEGORY_NUMBER_ABBREV);
  if (!number)
    return VQI_ERROR(h, VQ_E_NOT_FOUND, VQ_MSG_PARSER_NO_NUMBER, grammar->name,
                     VQ_CATEGORY_NUMBER_ABBREV);
  vq_grammar_category* root = vqi_grammar_category_get(grammar, (int32_t)root_category_index);
  if (!root || root_category_index == VQ_LIB_NO_INDEX)
    return VQI_ERROR(h, VQ_E_NOT_FOUND, VQ_MSG_PARSER_NO_ROOT, grammar->name,
                     (int)root_category_index);
  parser->number_category = number;
  parser->root_category = root;
  values_resolve(h, params, &parser->opt);
  parser->grammar_index = grammar_index;
  parser->root_category_index = root_category_index;
  switch (parser->kind) {
    case VQ_PARSER_CHART: rc = vqi_chart_parser_build(h, parser); break;
    case VQ_PARSER_LR: rc = vqi_lr_parser_build(h, parser, grammar_index); break;
    case VQ_PARSER_WORD_CATEGORY: rc = 0; break;
    case VQ_PARSER_PATTERN_SET: rc = vqi_parser_pattern_set_build(h, parser, params); break;
    default: rc = VQ_E_GENERIC; break;
  }
  if (rc < 0) return rc;
  if (parser->kind != VQ_PARSER_WORD_CATEGORY) vqi_parser_span_sets_make(h, parser);
  parser->built = 1;
  return 0;
}

/* Releases the kind part (LR: the automaton; pattern set: one reference
** on each engine parser), then clears the record back to its kind. */
int vqi_parser_destroy(vq_session* h, vq_parser* parser) {
  int rc = 0;
  switch (parser->kind) {
    case VQ_PARSER_CHART: rc = vqi_chart_parser_free(parser); break;
    case VQ_PARSER_LR: rc = vqi_lr_parser_free(parser); break;
    case VQ_PARSER_WORD_CATEGORY: break;
    case VQ_PARSER_PATTERN_SET: rc = vqi_parser_pattern_set_release(h, parser); break;
    default: return VQ_E_GENERIC;
  }
  vqi_parser_span_sets_free(parser);
  parser->built = 0;
  parser->number_category = nullptr;
  parser->root_category = nullptr;
  parser->references = 0;
  values_default(&parser->opt);
  return rc;
}

/* ------------------------------------------------------------------------
** Pattern sets
*/

int vqi_parser_pattern_set_init(vq_session* h, vq_parser* set) {
  (void)h;
  for (auto& engine : set->engines) engine = nullptr;
  return 0;
}

/* Requests the chart, LR and word-category parsers of the set's values;
** the previous ones (a rebuild) are released once all three are there.
** On failure every parser got here is released and the first error
** returned. */
int vqi_parser_pattern_set_build(vq_session* h, vq_parser* set, const vq_parse_opt_params* params) {
  vq_parser* got[VQ_PARSER_ENGINE_COUNT] = {nullptr, nullptr, nullptr};
  int rc = 0;
  for (uint32_t kind = 0; kind < VQ_PARSER_ENGINE_COUNT && rc >= 0; kind++)
    rc = vqi_parser_factory_get(h, kind, set->grammar_index, set->root_category_index, params,
                                &got[kind]);
  if (rc >= 0) rc = vqi_parser_pattern_set_release(h, set);
  if (rc < 0) {
    for (auto* p : got) vqi_parser_unref(h, p);
    return rc;
  }
  for (uint32_t kind = 0; kind < VQ_PARSER_ENGINE_COUNT; kind++) set->engines[kind] = got[kind];
  return 0;
}

/* One reference less on each engine parser of the set; the first error. */
int vqi_parser_pattern_set_release(vq_session* h, vq_parser* set) {
  int first = 0;
  for (auto*& engine : set->engines) {
    int rc = vqi_parser_unref(h, engine);
    if (rc < 0 && first == 0) first = rc;
    engine = nullptr;
  }
  return first;
}

int vqi_parser_pattern_set_pick(const vq_parser* set, uint32_t input_length, uint32_t word_count,
                                vq_parser** out) {
  *out = nullptr;
  if (!set->built) return VQ_E_PARSER_NOT_BUILT;
  if (word_count == 1 && set->root_category &&
      vqi_grammar_category_rule_count(set->root_category) == 0) {
    *out = set->engines[VQ_PARSER_WORD_CATEGORY];
    return 0;
  }
  switch (input_length) {
    case VQ_PARSER_INPUT_SHORT: *out = set->engines[VQ_PARSER_CHART]; return 0;
    case VQ_PARSER_INPUT_LONG: *out = set->engines[VQ_PARSER_LR]; return 0;
    case VQ_PARSER_INPUT_AUTOMATIC:
      *out = set->engines[word_count >= VQ_PARSER_AUTOMATIC_LR_WORDS ? VQ_PARSER_LR : VQ_PARSER_CHART];
      return 0;
    default: return VQ_E_GENERIC;
  }
}

/* ------------------------------------------------------------------------
** The cache
*/

int vqi_parser_cache_create(vq_session* h, void** cache) {
  (void)h;
  *cache = nullptr;
  parser_cache* c = static_cast<parser_cache*>(calloc(1, sizeof(parser_cache)));
  if (!c) return VQ_E_MEMORY;
  if (vqi_hash_init(&c->table, VQ_HASH_TEXT, 1, 0) != 0) {
    free(c);
    return VQ_E_MEMORY;
  }
  *cache = c;
  return 0;
}

/* Destroys every parser still cached, whatever its references: first the
** contents of each (a pattern set's engine pointers are dropped, as every
** engine parser goes with the cache), then their records, then the table.
** The first failure of a content release is returned at once. */
int vqi_parser_cache_destroy(vq_session* h, void* cache) {
  parser_cache* c = static_cast<parser_cache*>(cache);
  if (!c) return 0;
  for (vq_hash_entry* e = c->table.head; e; e = e->next) {
    vq_parser* p = static_cast<vq_parser*>(e->value);
    if (!p) continue;
    if (p->kind == VQ_PARSER_PATTERN_SET) {
      for (auto*& engine : p->engines) engine = nullptr;
    }
    int rc = vqi_parser_destroy(h, p);
    if (rc < 0) return rc;
  }
  for (vq_hash_entry* e = c->table.head; e; e = e->next) free(e->value);
  vqi_hash_destroy(&c->table);
  free(c);
  return 0;
}

uint32_t vqi_parser_cache_count(vq_session* h) {
  void* held = nullptr;
  vqi_mrl_parser_cache_get(h, &held);
  return held ? static_cast<parser_cache*>(held)->table.count : 0;
}

int vqi_parser_factory_get(vq_session* h, uint32_t kind, uint32_t grammar_index,
                           uint32_t root_category_index, const vq_parse_opt_params* params,
                           vq_parser** out) {
  *out = nullptr;
  if (kind > VQ_PARSER_PATTERN_SET) return VQ_E_GENERIC;
  char key[VQ_PARSER_KEY_SIZE];
  vqi_parser_key_make(h, kind, grammar_index, root_category_index, params, key);
  void* held = nullptr;
  int rc = vqi_mrl_parser_cache_request(h, &held);
  if (rc < 0) return rc;
  parser_cache* c = static_cast<parser_cache*>(held);
  if (!c) {
    vqi_mrl_parser_cache_release(h);
    return VQ_E_STATE;
  }
  void* found = nullptr;
  if (vqi_hash_lookup(&c->table, key, 0, &found) && found) {
    vq_parser* p = static_cast<vq_parser*>(found);
    p->references++;
    *out = p;
  } else {
    vq_parser* p = static_cast<vq_parser*>(calloc(1, sizeof(vq_parser)));
    if (!p) rc = VQ_E_MEMORY;
    if (rc == 0) rc = vqi_parser_init(h, p, kind);
    if (rc == 0) rc = vqi_parser_build(h, p, grammar_index, root_category_index, params);
    if (rc >= 0) {
      vqi_strlcpy(p->key, key, sizeof p->key);
      void* old = nullptr;
      vqi_hash_put_ex(&c->table, p->key, 0, p, &old);
      if (old == p) rc = VQ_E_MEMORY;
    }
    if (rc < 0) {
      if (p) vqi_parser_destroy(h, p);
      free(p);
    } else {
      rc = 0;
      p->references = 1;
      *out = p;
      if (VQI_TRACING(h))
        vqi_trace(h, 0, VQ_MODULE, "vqi_parser_factory_get", "Built parser, key=%s", key);
    }
  }
  vqi_mrl_parser_cache_release(h);
  return rc;
}

int vqi_parser_unref(vq_session* h, vq_parser* parser) {
  if (!parser) return 0;
  void* held = nullptr;
  int rc = vqi_mrl_parser_cache_request(h, &held);
  if (rc < 0) return rc;
  parser_cache* c = static_cast<parser_cache*>(held);
  /* The count is shared by the clones: it is read under the cache's lock
  ** only. */
  if (parser->references > 0 && --parser->references == 0) {
    if (c) vqi_hash_remove(&c->table, parser->key, 0);
    rc = vqi_parser_destroy(h, parser);
    free(parser);
  }
  vqi_mrl_parser_cache_release(h);
  return rc < 0 ? rc : 0;
}

int vqi_parser_request(vq_session* h, uint32_t grammar_index, uint32_t root_category_index,
                       const vq_parse_opt_params* params, vq_parser** out) {
  return vqi_parser_factory_get(h, VQ_PARSER_PATTERN_SET, grammar_index, root_category_index,
                                params, out);
}

int vqi_parser_release(vq_session* h, vq_parser* parser) {
  int rc = vqi_parser_unref(h, parser);
  return rc < 0 ? rc : 0;
}

/* ------------------------------------------------------------------------
** Work caches of the handle
*/

int vqi_parser_kind_cache_create(uint32_t kind, void** cache) {
  *cache = nullptr;
  if (kind > VQ_PARSER_WORD_CATEGORY) return VQ_E_GENERIC;
  vq_parser_kind_cache* c = static_cast<vq_parser_kind_cache*>(calloc(1, sizeof *c));
  vq_arena* arena = static_cast<vq_arena*>(calloc(1, sizeof(vq_arena)));
  if (!c || !arena) {
    free(c);
    free(arena);
    return VQ_E_MEMORY;
  }
  c->kind = kind;
  c->arena = arena;
  int rc = 0;
  if (kind == VQ_PARSER_CHART) rc = vqi_chart_cache_init(c);
  else if (kind == VQ_PARSER_LR) rc = vqi_lr_parser_cache_init(c);
  if (rc != 0) {
    free(arena);
    free(c);
    return rc;
  }
  *cache = c;
  return 0;
}

int vqi_parser_kind_cache_free(void* cache) {
  vq_parser_kind_cache* c = static_cast<vq_parser_kind_cache*>(cache);
  if (!c) return 0;
  if (c->kind == VQ_PARSER_CHART) vqi_chart_cache_free(c);
  else if (c->kind == VQ_PARSER_LR) vqi_lr_parser_cache_free(c);
  if (c->arena_ready) vqi_arena_destroy(c->arena);
  free(c->arena);
  free(c);
  return 0;
}

/* ------------------------------------------------------------------------
** Runs
*/

/* The words a run covers: first to last, last clamped to the list. */
static uint32_t range_words(const vq_word_list* words, uint32_t first, uint32_t last) {
  int32_t count = words ? vqi_ptrarray_count(&words->list) : 0;
  if (count <= 0) return 0;
  if (last >= (uint32_t)count) last = (uint32_t)count - 1;
  return first > last ? 0 : last - first + 1;
}

/* The engine parser for this input: the parser itself, or the engine a
** pattern set picks (the handle's input-length override first). */
static int engine_choose(vq_session* h, vq_parser* parser, const vq_word_list* words,
                         uint32_t first, uint32_t last, vq_parser** out) {
  *out = nullptr;
  if (!parser) return VQ_E_ARG;
  if (parser->kind != VQ_PARSER_PATTERN_SET) {
    if (parser->kind > VQ_PARSER_PATTERN_SET) return VQ_E_GENERIC;
    *out = parser;
    return 0;
  }
  uint32_t input_length = parser->opt.input_length;
  if (h->input_length_overridden) input_length = vqi_parse_opt_user(h)->input_length;
  return vqi_parser_pattern_set_pick(parser, input_length, range_words(words, first, last), out);
}

int vqi_parser_run_kind(vq_session* h, vq_parser* parser, const vq_word_list* words,
                        uint32_t first, uint32_t last) {
  vq_parser* engine = nullptr;
  int rc = engine_choose(h, parser, words, first, last, &engine);
  if (rc < 0) return rc;
  return engine ? (int)engine->kind : VQ_E_PARSER_NOT_BUILT;
}

/* 1 unless a run of parser over first..last could be left out by its
** span sets: the handle traces, the sets are missing or out of date, the
** root has no rules, or the engine chosen for the span is not built, has
** not run on the handle yet or has an LR automaton still to build. The
** words are not read. */
static int run_kept(vq_session* h, vq_parser* parser, const vq_word_list* words, uint32_t first,
                    uint32_t last) {
  const vq_parser_span_sets* sets = parser->span_sets;
  if (VQI_TRACING(h) || !sets || !parser->built ||
      vqi_grammar_category_rule_count(parser->root_category) == 0 ||
      !vqi_parser_span_sets_current(sets))
    return 1;
  vq_parser* engine = nullptr;
  if (engine_choose(h, parser, words, first, last, &engine) < 0 || !engine || !engine->built)
    return 1;
  if (engine->kind != VQ_PARSER_CHART && engine->kind != VQ_PARSER_LR) return 1;
  const vq_parser_kind_cache* cache =
      static_cast<const vq_parser_kind_cache*>(h->parser_caches[engine->kind]);
  if (!cache || !cache->arena_ready || !cache->part) return 1;
  if (engine->kind == VQ_PARSER_LR &&
      (__atomic_load_n(&engine->lr_build_pending, __ATOMIC_ACQUIRE) || !engine->lr_tables ||
       !engine->lr_start))
    return 1;
  return 0;
}

void vqi_parser_span_plan(vq_session* h, vq_parser* parser, const vq_word_list* words,
                          uint32_t count, uint8_t* begins, uint8_t* ends, uint8_t* kept) {
  memset(kept, 1, VQ_PARSER_AUTOMATIC_LR_WORDS);
  int32_t have = words ? vqi_ptrarray_count(&words->list) : 0;
  if (count == 0) return;
  memset(begins, 1, count);
  memset(ends, 1, count);
  if (!parser || !parser->span_sets || have <= 0 || count > (uint32_t)have) return;
  /* The engine, and so whether a span may be left out, changes with the
  ** span's word count at 1, 2 and VQ_PARSER_AUTOMATIC_LR_WORDS only. */
  for (uint32_t k = 0; k < VQ_PARSER_AUTOMATIC_LR_WORDS && k < count; k++)
    kept[k] = (uint8_t)run_kept(h, parser, words, 0, k);
  for (uint32_t w = 0; w < count; w++) {
    begins[w] = (uint8_t)vqi_parser_span_sets_allow(parser->span_sets, words, w, 0);
    ends[w] = (uint8_t)vqi_parser_span_sets_allow(parser->span_sets, words, w, 1);
  }
}

int vqi_parser_run(vq_session* h, vq_parser* parser, const vq_word_list* words, uint32_t first,
                   uint32_t last, vq_solution_list* list) {
  vq_parser* engine = nullptr;
  int rc = engine_choose(h, parser, words, first, last, &engine);
  if (rc < 0) return rc;
  if (!engine || !engine->built) return VQ_E_PARSER_NOT_BUILT;
  vq_parser_kind_cache* cache = static_cast<vq_parser_kind_cache*>(h->parser_caches[engine->kind]);
  if (!cache) return VQ_E_STATE;
  if (!cache->arena_ready) {
    rc = vqi_arena_init(cache->arena, VQ_PARSER_ARENA_KB);
    if (rc != 0) return rc;
    cache->arena_ready = 1;
  }
  vqi_arena_enable(cache->arena, 1);
  vqi_arena_reset(cache->arena);
  uint32_t generation = ++last_generation;
  if (generation == 0) generation = ++last_generation;
  cache->generation = generation;
  if (engine->kind == VQ_PARSER_CHART) rc = vqi_chart_run_prepare(h, cache);
  else if (engine->kind == VQ_PARSER_LR) rc = vqi_lr_parser_run_prepare(h, cache);
  if (rc != 0) return rc;
  if ((rc = vqi_solution_list_init(h, list)) != 0) return rc;
  vqi_ptrarray_owner_value_set(list, generation);
  uint32_t limit = engine->opt.resource_limit;
  if (h->resource_limit_overridden) limit = vqi_parse_opt_user(h)->resource_limit;
  uint32_t levels = engine->opt.levels_to_score;
  if (h->scoring_levels_overridden) levels = vqi_parse_opt_user(h)->levels_to_score;
  if (levels > VQ_SOLUTION_LEVELS) levels = VQ_SOLUTION_LEVELS;
  if (VQI_TRACING(h))
    vqi_trace(h, 0, VQ_MODULE, "vqi_parser_run", "Entry, kind=%u, first=%u, last=%u, limit=%u",
              engine->kind, first, last, limit);
  switch (engine->kind) {
    case VQ_PARSER_CHART:
      rc = vqi_chart_parser_run(h, engine, cache, list, words, first, last, limit, levels);
      break;
    case VQ_PARSER_LR:
      rc = vqi_lr_parser_run(h, engine, cache, list, words, first, last, limit, levels);
      break;
    case VQ_PARSER_WORD_CATEGORY:
      rc = vqi_word_category_parser_run(h, engine, cache, list, words, first, last, limit, levels);
      break;
    default:
      rc = VQ_E_GENERIC;
      break;
  }
  if (VQI_TRACING(h)) vqi_trace(h, 0, VQ_MODULE, "vqi_parser_run", "Exit, rc=%d", rc);
  /* A run that gave up keeps no solutions. */
  if (rc != 0) vqi_ptrarray_free_items(list);
  return rc;
}
