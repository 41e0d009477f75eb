/*
** Applying schemes: standardizing one value with a phrase scheme (the
** whole value looked up) or an element scheme (the value chopped into
** words, the longest known runs of words replaced), multiple outputs and
** their combinations, output casing and the sort-words switch; the pools
** of output sets and the handle's scheme work area; the handle's options
** stacks, through which a caller applies a scheme under another options
** word; and the back ends of the transformation-scheme exports. See
** vqi_scheme.h. The element-scheme path is in tmschwords.cc.
**
** Limits. An application gives at most 32 outputs (the outputs wanted) of
** at most 1024 bytes: an output size above 1025 counts as 1025, and the
** combinations of an element scheme are cut at the outputs wanted, the
** first blocks kept. The first 64 words of a value are looked up; words
** after them are carried into every output unchanged.
**
** Tested by scheme_test.cc.
*/
#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_case.h"
#include "vqi_upper.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_rc.h"
#include "vqi_scheme.h"
#include "vqi_trace.h"
#include "vqi_util.h"
#include "vqx.h"

static const char VQ_MODULE[] = "tmschapp";

/* ======================================================================
** Output pools and the work area
*/

int vqi_scheme_output_pool_init(vq_scheme_output_pool* pool) {
  pool->sets = NULL;
  pool->allocated = 0;
  pool->in_use = 0;
  return 0;
}

/* Frees one set and its buffers. */
static void set_free(vq_scheme_output_set* set) {
  if (!set) return;
  for (uint32_t i = 0; i < VQ_SCHEME_OUTPUT_SLOTS; i++) free(set->slots[i]);
  free(set);
}

/* Takes the next set (made when every allocated set is in use: 32 slots,
** slot 0 with an empty buffer). 0 or -600. */
int vqi_scheme_output_pool_take(vq_scheme_output_pool* pool, vq_scheme_output_set** set) {
  *set = NULL;
  if (pool->in_use == pool->allocated) {
    vq_scheme_output_set** grown = (vq_scheme_output_set**)realloc(
        pool->sets, ((size_t)pool->allocated + 1) * sizeof *grown);
    if (!grown) return VQ_E_MEMORY;
    pool->sets = grown;
    vq_scheme_output_set* fresh = (vq_scheme_output_set*)calloc(1, sizeof *fresh);
    if (!fresh) return VQ_E_MEMORY;
    fresh->slots[0] = (char*)calloc(1, VQ_SCHEME_TEXT_BUFFER);
    if (!fresh->slots[0]) {
      free(fresh);
      return VQ_E_MEMORY;
    }
    pool->sets[pool->allocated++] = fresh;
  }
  *set = pool->sets[pool->in_use++];
  return 0;
}

/* Gives the last taken set back; -802 when none is taken. */
int vqi_scheme_output_pool_give(vq_scheme_output_pool* pool) {
  if (pool->in_use == 0) return VQ_E_ARG;
  pool->in_use--;
  return 0;
}

/* Frees every set and the array. 0. */
int vqi_scheme_output_pool_free(vq_scheme_output_pool* pool) {
  for (uint32_t i = 0; i < pool->allocated; i++) set_free(pool->sets[i]);
  free(pool->sets);
  return vqi_scheme_output_pool_init(pool);
}

/* Gives slot i a buffer of VQ_SCHEME_TEXT_BUFFER bytes when it has none. */
int vqi_scheme_output_slot_ensure(vq_scheme_output_set* set, uint32_t i) {
  assert(i < VQ_SCHEME_OUTPUT_SLOTS);
  if (set->slots[i]) return 0;
  set->slots[i] = (char*)calloc(1, VQ_SCHEME_TEXT_BUFFER);
  return set->slots[i] ? 0 : VQ_E_MEMORY;
}

/* Makes the handle's scheme work area with its two pools. 0 or -600. */
int vqi_scheme_context_create(void** area) {
  *area = NULL;
  vq_scheme_context* c = (vq_scheme_context*)calloc(1, sizeof *c);
  if (!c) return VQ_E_MEMORY;
  vqi_scheme_output_pool_init(&c->runs);
  c->runs_ready = 1;
  vqi_scheme_output_pool_init(&c->outputs);
  c->outputs_ready = 1;
  *area = c;
  return 0;
}

/* Frees both pools and the area; none is accepted. 0. */
int vqi_scheme_context_free(void* area) {
  vq_scheme_context* c = (vq_scheme_context*)area;
  if (!c) return 0;
  if (c->runs_ready) vqi_scheme_output_pool_free(&c->runs);
  if (c->outputs_ready) vqi_scheme_output_pool_free(&c->outputs);
  free(c);
  return 0;
}

/* ======================================================================
** Options stacks
*/

#define STACK_TABLE_INITIAL 16
#define STACK_INITIAL 4

int vqi_scheme_options_stack_create(void** table) {
  *table = NULL;
  vq_scheme_options_stack* t = (vq_scheme_options_stack*)calloc(1, sizeof *t);
  if (!t) return VQ_E_MEMORY;
  t->stacks = (vq_scheme_options_values**)calloc(STACK_TABLE_INITIAL, sizeof *t->stacks);
  if (!t->stacks) {
    free(t);
    return VQ_E_MEMORY;
  }
  t->size = STACK_TABLE_INITIAL;
  *table = t;
  return 0;
}

/* Frees every stack and the table; none is accepted. 0. */
int vqi_scheme_options_stack_free(void* table) {
  vq_scheme_options_stack* t = (vq_scheme_options_stack*)table;
  if (!t) return 0;
  for (uint32_t i = 0; i < t->size; i++) {
    if (t->stacks[i]) free(t->stacks[i]->values);
    free(t->stacks[i]);
  }
  free(t->stacks);
  free(t);
  return 0;
}

/* Grows the table to hold index (index plus 16 entries). 0 or -600. */
static int table_reach(vq_scheme_options_stack* t, uint32_t index) {
  if (index < t->size) return 0;
  uint64_t size = (uint64_t)index + STACK_TABLE_INITIAL;
  if (size > UINT32_MAX) return VQ_E_MEMORY;
  vq_scheme_options_values** grown =
      (vq_scheme_options_values**)realloc(t->stacks, (size_t)size * sizeof *grown);
  if (!grown) return VQ_E_MEMORY;
  for (uint32_t i = t->size; i < size; i++) grown[i] = NULL;
  t->stacks = grown;
  t->size = (uint32_t)size;
  return 0;
}

/* Gives the target a copy of every stack of the source (values, count and
** capacity); the target's own stacks are dropped first. 0 or -600. */
int vqi_scheme_options_stack_copy(const void* source, void* target) {
  const vq_scheme_options_stack* s = (const vq_scheme_options_stack*)source;
  vq_scheme_options_stack* t = (vq_scheme_options_stack*)target;
  if (!s || !t) return 0;
  for (uint32_t i = 0; i < t->size; i++) {
    if (t->stacks[i]) free(t->stacks[i]->values);
    free(t->stacks[i]);
    t->stacks[i] = NULL;
  }
  if (s->size > 0 && table_reach(t, s->size - 1) < 0) return VQ_E_MEMORY;
  for (uint32_t i = 0; i < s->size; i++) {
    const vq_scheme_options_values* from = s->stacks[i];
    if (!from) continue;
    vq_scheme_options_values* to = (vq_scheme_options_values*)calloc(1, sizeof *to);
    if (!to) return VQ_E_MEMORY;
    to->values = (uint32_t*)malloc((size_t)(from->capacity ? from->capacity : 1) * sizeof(uint32_t));
    if (!to->values) {
      free(to);
      return VQ_E_MEMORY;
    }
    if (from->count) memcpy(to->values, from->values, from->count * sizeof(uint32_t));
    to->count = from->count;
    to->capacity = from->capacity;
    t->stacks[i] = to;
  }
  return 0;
}

/* Puts options on top of index's stack (made on first use). 0 or -600. */
int vqi_scheme_options_push(vq_scheme_options_stack* stack, uint32_t index, uint32_t options) {
  if (!stack) return VQ_E_ARG;
  if (table_reach(stack, index) < 0) return VQ_E_MEMORY;
  vq_scheme_options_values* v = stack->stacks[index];
  if (!v) {
    v = (vq_scheme_options_values*)calloc(1, sizeof *v);
    if (!v) return VQ_E_MEMORY;
    v->values = (uint32_t*)malloc(STACK_INITIAL * sizeof(uint32_t));
    if (!v->values) {
      free(v);
      return VQ_E_MEMORY;
    }
    v->capacity = STACK_INITIAL;
    stack->stacks[index] = v;
  }
  if (v->count + 1 >= v->capacity) {
    if (v->capacity > UINT32_MAX - STACK_INITIAL) return VQ_E_MEMORY;
    uint32_t* grown =
        (uint32_t*)realloc(v->values, ((size_t)v->capacity + STACK_INITIAL) * sizeof(uint32_t));
    if (!grown) return VQ_E_MEMORY;
    v->values = grown;
    v->capacity += STACK_INITIAL;
  }
  v->values[v->count++] = options;
  return 0;
}

/* Removes the top of index's stack into *options (may be none); -602 when
** the index has no stack or it is empty. */
int vqi_scheme_options_pop(vq_scheme_options_stack* stack, uint32_t index, uint32_t* options) {
  if (!stack || index >= stack->size || !stack->stacks[index] || stack->stacks[index]->count == 0)
    return VQ_SCHEME_E_STACK;
  vq_scheme_options_values* v = stack->stacks[index];
  uint32_t top = v->values[--v->count];
  if (options) *options = top;
  return 0;
}

/* The top of index's stack; -708 when there is none. */
int vqi_scheme_options_top(const vq_scheme_options_stack* stack, uint32_t index,
                           uint32_t* options) {
  if (!stack || index >= stack->size || !stack->stacks[index] || stack->stacks[index]->count == 0)
    return VQ_E_NOT_FOUND;
  *options = stack->stacks[index]->values[stack->stacks[index]->count - 1];
  return 0;
}

/* The number of values on index's stack (0 when it has none). 0. */
int vqi_scheme_options_depth_get(const vq_scheme_options_stack* stack, uint32_t index,
                                 uint32_t* count) {
  *count = 0;
  if (stack && index < stack->size && stack->stacks[index]) *count = stack->stacks[index]->count;
  return 0;
}

/* ======================================================================
** Groups
*/

/* The bounds of index's group (the entry alone for group 0); -1 with
** first = last = index when index is not below the count. */
int vqi_scheme_group_range_get(const vq_scheme* s, uint32_t index, uint32_t* first,
                               uint32_t* last) {
  *first = *last = index;
  if (!s || index >= s->count) return -1;
  uint32_t g = s->entries[index].group;
  if (g == 0) return 0;
  uint32_t a = index, b = index;
  while (a > 0 && s->entries[a - 1].group == g) a--;
  while (b + 1 < s->count && s->entries[b + 1].group == g) b++;
  *first = a;
  *last = b;
  return 0;
}

/* The entry of index's group that best fits text: the first whose data
** equals it; else the most similar of those equal ignoring case; else the
** entry whose standard is most similar to it (the hit when none is). */
uint32_t vqi_scheme_group_best_get(vq_session* h, const vq_scheme* s, uint32_t index,
                                   const char* text) {
  uint32_t first = index, last = index;
  vqi_scheme_group_range_get(s, index, &first, &last);
  for (uint32_t i = first; i <= last; i++)
    if (strcmp(s->entries[i].data ? s->entries[i].data : "", text) == 0) return i;
  int64_t best = -1;
  double score = 0;
  for (uint32_t i = first; i <= last; i++) {
    if (vqi_utf8_icompare(s->entries[i].data, text) != 0) continue;
    double sim = vqi_string_similarity(h, 0, s->entries[i].data, text);
    int better = sim > score && vqi_double_compare(sim, score) != 0;
    if (best < 0) best = i;
    else if (better) best = i;
    if (better) score = sim;
  }
  if (best >= 0) return (uint32_t)best;
  uint32_t pick = index;
  score = 0;
  for (uint32_t i = first; i <= last; i++) {
    double sim = vqi_string_similarity(h, 1, s->entries[i].standard, text);
    if (sim > score && vqi_double_compare(sim, score) != 0) {
      pick = i;
      score = sim;
    }
  }
  return pick;
}

/* ======================================================================
** Lookups and one value
*/

/* Copies text into a slot, at most size - 1 bytes (never splitting a
** character). */
void vqi_scheme_slot_copy(char* slot, const char* text, uint32_t size) {
  if (size == 0) {
    slot[0] = 0;
    return;
  }
  vqi_utf8_copy(slot, text ? text : "", size);
}

/*
** The outputs of key: the hit alone (group 0), its whole group (0x10) or
** the group's best entry for text, in order while fewer than wanted slots
** are filled; "%" gives no output, "//Remove" an empty one. 1 when any
** slot was filled; *count the number filled. 0 when an argument is
** missing or the output size is 0.
*/
int vqi_scheme_outputs_get(vq_session* h, vq_library_stub* stub, const char* key,
                           const char* text, uint32_t options, uint32_t wanted,
                           uint32_t output_size, vq_scheme_output_set* slots, uint32_t* count) {
  const vq_scheme* s = vqi_scheme_data(stub);
  if (count) *count = 0;
  if (!s || !key || !text || !slots || !count || output_size == 0) return 0;
  if (wanted > VQ_SCHEME_OUTPUT_SLOTS) wanted = VQ_SCHEME_OUTPUT_SLOTS;
  int64_t hit = vqi_scheme_key_search(s, key, (options & VQ_SCHEME_OPT_MATCH_CODE) ? 1 : 0);
  if (hit < 0) return 0;
  uint32_t first = (uint32_t)hit, last = (uint32_t)hit;
  if (s->entries[hit].group != 0) {
    if (options & VQ_SCHEME_OPT_MULTIPLE)
      vqi_scheme_group_range_get(s, (uint32_t)hit, &first, &last);
    else
      first = last = vqi_scheme_group_best_get(h, s, (uint32_t)hit, text);
  }
  uint32_t filled = 0;
  for (uint32_t i = first; i <= last && filled < wanted; i++) {
    const char* std = s->entries[i].standard ? s->entries[i].standard : "";
    if (strcmp(std, VQ_SCHEME_STD_NONE) == 0) continue;
    if (vqi_scheme_output_slot_ensure(slots, filled) < 0) return VQ_E_MEMORY;
    if (strcmp(std, VQ_SCHEME_STD_REMOVE) == 0 || strcmp(std, VQ_SCHEME_STD_REMOVE_LOWER) == 0)
      slots->slots[filled][0] = 0;
    else
      vqi_scheme_slot_copy(slots->slots[filled], std, output_size);
    filled++;
  }
  *count = filled;
  return filled != 0;
}

/* The match code of text under the scheme's match definition, computed in
** the scheme's locale. */
static int match_key(vq_session* h, const vq_scheme* s, const char* text, char* key) {
  int32_t saved = h->current_locale;
  if (s->locale.code != -1 && s->locale.code != saved) (void)vqi_locale_current_set(h, s->locale.code);
  int rc = vqi_scheme_match_code_get(h, s->mdef, s->sensitivity, text, key);
  h->current_locale = saved;
  return rc;
}

/* Cases a slot in place by the output bits (proper before lower before
** upper), with the default casing of the current locale. 0 or the
** casing's failure. */
static int slot_case(vq_session* h, char* slot, uint32_t options) {
  int rc = 0;
  char cased[VQ_SCHEME_TEXT_BUFFER];
  cased[0] = 0;
  if (options & VQ_SCHEME_OPT_OUT_PROPER)
    rc = vqi_propercase_apply(h, NULL, slot, cased, sizeof cased, 0, NULL);
  else if (options & VQ_SCHEME_OPT_OUT_LOWER)
    rc = vqi_lowercase_apply(h, NULL, slot, cased, sizeof cased, 0, NULL);
  else if (options & VQ_SCHEME_OPT_OUT_UPPER)
    rc = vqi_uppercase_apply(h, NULL, slot, cased, sizeof cased, 0, NULL);
  else
    return 0;
  if (rc < 0) return rc;
  memcpy(slot, cased, strlen(cased) + 1);
  return 0;
}

/* Cuts a slot's text at size - 1 bytes (on a character boundary). */
void vqi_scheme_slot_cut(char* slot, uint32_t size) {
  size_t n = strlen(slot);
  uint32_t limit = size ? size - 1 : 0;
  if (n > limit) slot[vqi_utf8_cut(slot, limit)] = 0;
}

/*
** Standardizes one value (run mode 0: trimmed first) or one run of words
** (run mode 1): the key (match code, or the text upper-cased with 0x2),
** its outputs into slots; none found leaves the text itself in slot 0.
** Outputs are cut at the output size less one byte, trimmed and cased.
*/
int vqi_scheme_value_standardize(vq_session* h, vq_library_stub* stub, const char* text,
                                 uint32_t options, uint32_t run_mode, uint32_t wanted,
                                 uint32_t output_size, vq_scheme_output_set* slots,
                                 uint32_t* found, uint32_t* count) {
  *found = 0;
  *count = 0;
  const vq_scheme* s = vqi_scheme_data(stub);
  if (!s) return VQ_E_STATE;
  char key[VQ_SCHEME_TEXT_BUFFER];
  if (options & VQ_SCHEME_OPT_MATCH_CODE) {
    int rc = match_key(h, s, text, key);
    if (rc < 0) return rc;
  } else {
    vqi_utf8_copy(key, text, sizeof key);
    if (!run_mode) vqi_utf8_trim(key);
    if (options & VQ_SCHEME_OPT_NOCASE) vqi_upper(h, key, sizeof key);
  }
  return vqi_scheme_key_standardize(h, stub, key, text, options, wanted, output_size, slots,
                                    found, count);
}

/* See vqi_scheme.h. */
int vqi_scheme_key_standardize(vq_session* h, vq_library_stub* stub, const char* key,
                               const char* text, uint32_t options, uint32_t wanted,
                               uint32_t output_size, vq_scheme_output_set* slots, uint32_t* found,
                               uint32_t* count) {
  *found = 0;
  *count = 0;
  uint32_t n = 0;
  int rc = vqi_scheme_outputs_get(h, stub, key, text, options, wanted, output_size, slots, &n);
  if (rc < 0) return rc;
  if (rc == 1) *found = 1;
  if (n == 0) {
    vqi_scheme_slot_copy(slots->slots[0], text, output_size);
    return 0;
  }
  for (uint32_t i = 0; i < n; i++) {
    vqi_scheme_slot_cut(slots->slots[i], output_size);
    vqi_utf8_trim(slots->slots[i]);
    rc = slot_case(h, slots->slots[i], options);
    if (rc < 0) return rc;
  }
  *count = n;
  return 0;
}

/* ======================================================================
** Application
*/

/* Rewrites slot with its words in ascending byte order, the separators
** between them kept in place. */
static int slot_words_sort(vq_session* h, int32_t chopper, char* slot) {
  vq_scheme_words* words = (vq_scheme_words*)malloc(sizeof *words);
  if (!words) return VQ_E_MEMORY;
  int rc = vqi_scheme_chop(h, chopper, slot, words);
  if (rc >= 0 && words->count > 1) {
    uint32_t order[VQ_SCHEME_TEXT_MAX];
    for (uint32_t i = 0; i < words->count; i++) order[i] = i;
    for (uint32_t i = 1; i < words->count; i++) { /* insertion sort: few words */
      uint32_t w = order[i];
      uint32_t k = i;
      while (k > 0) {
        uint32_t v = order[k - 1];
        uint32_t n = words->length[v] < words->length[w] ? words->length[v] : words->length[w];
        int c = memcmp(slot + words->start[v], slot + words->start[w], n);
        if (c < 0 || (c == 0 && words->length[v] <= words->length[w])) break;
        order[k] = v;
        k--;
      }
      order[k] = w;
    }
    char out[VQ_SCHEME_TEXT_BUFFER];
    uint32_t p = 0;
    for (uint32_t i = 0; i < words->count; i++) {
      uint32_t w = order[i];
      memcpy(out + p, slot + words->start[w], words->length[w]);
      p += words->length[w];
      if (i + 1 < words->count) {
        uint32_t sep_start = words->start[i] + words->length[i];
        uint32_t sep_len = words->start[i + 1] - sep_start;
        memcpy(out + p, slot + sep_start, sep_len);
        p += sep_len;
      }
    }
    out[p] = 0;
    memcpy(slot, out, p + 1);
  } else if (rc >= 0 && words->count == 1) {
    memmove(slot, slot + words->start[0], words->length[0]);
    slot[words->length[0]] = 0;
  }
  free(words);
  return rc;
}

/*
** Standardizes text with the scheme under the effective options: at most
** 32 outputs (the first `wanted` caller buffers that are given; each
** emptied first) of at most output_size bytes (above 1025 counts as
** 1025). *count the outputs produced, *found the replacements. 0, a
** positive conversion warning, -500 for a scheme still in memory, or the
** failure of chopping, match codes or casing.
*/
int vqi_scheme_apply(vq_session* h, vq_library_stub* stub, const char* text, uint32_t wanted,
                     uint32_t output_size, uint32_t sort_words, uint32_t options, uint32_t convert,
                     char** outputs, uint32_t* count, uint32_t* found) {
  uint32_t n = wanted > VQ_SCHEME_OUTPUT_SLOTS ? VQ_SCHEME_OUTPUT_SLOTS : wanted;
  for (uint32_t i = 0; outputs && i < n; i++) {
    if (!outputs[i]) continue;
    /* A caller's buffer too small for a wide terminator keeps the byte. */
    if (output_size >= VQ_EXPORT_TERMINATOR_ROOM) vqi_string_export_clear(h, outputs[i]);
    else outputs[i][0] = 0;
  }
  *found = 0;
  *count = 0;
  if (options & VQ_SCHEME_OPT_IN_MEMORY) return VQ_E_EDIT_HANDLE;
  if (!text) return 0;
  const vq_scheme* s = vqi_scheme_data(stub);
  vq_scheme_context* ctx = (vq_scheme_context*)h->scheme_context;
  if (!s || !ctx) return VQ_E_STATE;
  if (output_size > VQ_SCHEME_TEXT_BUFFER) output_size = VQ_SCHEME_TEXT_BUFFER;
  uint32_t flags = convert ? VQ_STR_CONVERT : 0;
  char value[VQ_IMPORT_SHORT_BUFFER];
  int warn = vqi_string_import_short(h, text, value, flags);
  if (warn < 0) return warn;
  vq_scheme_output_set* set = NULL;
  int rc = vqi_scheme_output_pool_take(&ctx->outputs, &set);
  if (rc < 0) return rc;
  set->slots[0][0] = 0;
  uint32_t produced = 0, replaced = 0;
  if (options & VQ_SCHEME_OPT_ELEMENT)
    rc = vqi_scheme_words_apply(h, stub, &ctx->runs, value, options, n, output_size, set,
                                &replaced, &produced);
  else
    rc = vqi_scheme_value_standardize(h, stub, value, options, 0, n, output_size, set, &replaced,
                                      &produced);
  int last_warn = 0;
  if (rc >= 0) {
    uint32_t filled = produced ? produced : 1;
    for (uint32_t i = 0; outputs && i < n && i < filled && rc >= 0; i++) {
      if (!outputs[i] || !set->slots[i]) continue;
      if (sort_words) rc = slot_words_sort(h, s->chopper, set->slots[i]);
      if (rc < 0) break;
      int r;
      if (convert) {
        r = vqi_string_export_short(h, set->slots[i], outputs[i], flags);
      } else {
        vqi_utf8_copy(outputs[i], set->slots[i], output_size ? output_size : 1);
        r = 0;
      }
      if (r < 0) rc = r;
      else if (r > 0) last_warn = r;
    }
    *count = produced;
    *found = replaced;
  }
  vqi_scheme_output_pool_give(&ctx->outputs);
  if (rc < 0) return rc;
  return warn > 0 ? warn : last_warn;
}

/* ======================================================================
** Transformation-scheme back ends
*/

int vqx_transf_scheme_load(vq_session* handle, const char* scheme_name, int32_t options,
                           int32_t mdefn_index, int32_t sens, int32_t* index) {
  uint32_t at = VQ_LIB_NO_INDEX;
  int rc = vqi_scheme_instantiate(handle, scheme_name, (uint32_t)options | VQ_SCHEME_OPT_TRANSFORM,
                                  mdefn_index, (uint32_t)sens, NULL, 1, &at);
  *index = at == VQ_LIB_NO_INDEX ? -1 : (int32_t)at;
  if (rc == VQ_W_LIB_INSTANTIATED) rc = 0;
  return rc;
}

/* The effective options and, under 0x4, the match definition and the
** sensitivity (else -1 and 0). */
int vqx_transf_scheme_options_get(vq_session* handle, int32_t index, int32_t* options,
                                  int32_t* mdefn_index, int32_t* sens) {
  *options = 0;
  *mdefn_index = -1;
  *sens = 0;
  vq_library_stub* stub = NULL;
  uint32_t eff = 0;
  int rc = vqi_scheme_get(handle, (uint32_t)index, &stub, &eff);
  if (rc < 0) return rc;
  *options = (int32_t)eff;
  const vq_scheme* s = vqi_scheme_data(stub);
  if ((eff & VQ_SCHEME_OPT_MATCH_CODE) && s) {
    *mdefn_index = s->mdef;
    *sens = (int32_t)s->sensitivity;
  }
  return 0;
}

/* Sets the lookup options of a scheme held in memory (-501 otherwise) in
** its own options word, whose other bits stay (a word pushed on the
** handle's stack is not written back); the instance record follows. */
int vqx_transf_scheme_options_set(vq_session* handle, int32_t index, int32_t options,
                                  int32_t mdefn_index, int32_t sens) {
  vq_library_stub* stub = NULL;
  uint32_t eff = 0;
  int rc = vqi_scheme_request(handle, (uint32_t)index, &stub, &eff);
  if (rc < 0) return rc;
  vq_scheme* s = vqi_scheme_data(stub);
  if (!(eff & VQ_SCHEME_OPT_IN_MEMORY)) {
    vqi_scheme_release(handle, stub);
    return VQ_E_RUNTIME_HANDLE;
  }
  const uint32_t taken = VQ_SCHEME_OPT_ELEMENT | VQ_SCHEME_OPT_NOCASE | VQ_SCHEME_OPT_NO_TRIM |
                         VQ_SCHEME_OPT_DUPLICATES;
  uint32_t o = (s->options & ~(taken | VQ_SCHEME_OPT_MATCH_CODE)) | VQ_SCHEME_OPT_IN_MEMORY;
  o |= (uint32_t)options & taken;
  if (((uint32_t)options & VQ_SCHEME_OPT_MATCH_CODE) && mdefn_index != -1)
    o |= VQ_SCHEME_OPT_MATCH_CODE;
  s->options = o;
  s->mdef = mdefn_index;
  s->sensitivity = (uint32_t)sens;
  vq_scheme_instance* inst = (vq_scheme_instance*)stub->loader.arg;
  if (!inst) {
    inst = (vq_scheme_instance*)calloc(1, sizeof *inst);
    if (!inst) rc = VQ_E_MEMORY;
    else stub->loader.arg = &inst->base;
  }
  if (inst) {
    inst->options = o;
    inst->match_index = (uint32_t)mdefn_index;
    inst->sensitivity = (uint32_t)sens;
  }
  vqi_scheme_release(handle, stub);
  return rc;
}

/* Clamps a caller's output size to 0 .. 1025. */
static uint32_t output_size_of(int32_t size) {
  if (size <= 0) return 0;
  return (uint32_t)size > VQ_SCHEME_TEXT_BUFFER ? VQ_SCHEME_TEXT_BUFFER : (uint32_t)size;
}

int vqx_transf_scheme_apply(vq_session* handle, int32_t index, const char* data, char* out,
                            int32_t out_size, int32_t* num_trans) {
  *num_trans = 0;
  vq_library_stub* stub = NULL;
  uint32_t eff = 0;
  int rc = vqi_scheme_get(handle, (uint32_t)index, &stub, &eff);
  if (rc < 0) return rc;
  uint32_t count = 0, found = 0;
  rc = vqi_scheme_apply(handle, stub, data, 1, output_size_of(out_size), 0, eff, 1, &out, &count,
                        &found);
  *num_trans = (int32_t)found;
  return rc;
}

int vqx_transf_scheme_apply_mult_out(vq_session* handle, int32_t index, const char* data,
                                     int32_t num_bufs, int32_t buf_size, char** out_bufs,
                                     int32_t* num_out) {
  *num_out = 0;
  vq_library_stub* stub = NULL;
  uint32_t eff = 0;
  int rc = vqi_scheme_get(handle, (uint32_t)index, &stub, &eff);
  if (rc < 0) return rc;
  if (!(eff & VQ_SCHEME_OPT_MULTIPLE))
    return VQI_ERROR(handle, VQ_E_NEWER, VQ_MSG_SCHEME_NOT_MULTI, stub->name);
  uint32_t wanted = num_bufs <= 0 ? 0 : (uint32_t)num_bufs;
  uint32_t count = 0, found = 0;
  rc = vqi_scheme_apply(handle, stub, data, wanted, output_size_of(buf_size), 0, eff, 1, out_bufs,
                        &count, &found);
  *num_out = (int32_t)count;
  return rc;
}

int vqx_transf_scheme_unload(vq_session* handle, int32_t index) {
  return vqi_scheme_unload(handle, (uint32_t)index);
}
