/*
** Character n-gram profiles: the counts of the runs of `window` code points
** that occur in texts, kept in a byte-keyed hash table whose keys are the
** code points themselves. Language-guess definitions train one and convert
** it to log-probabilities (tmlngdef.cc); the scorer counts the text under
** test in its work area (tmlang.cc); callers count their own texts
** through the vq_ngram exports, whose back ends end this file.
**
** Texts are walked in fixed buffers (1025 bytes for the upper-cased copy,
** 260 code points); an update adds its n-grams only after the whole text
** was decoded, so a text that is not valid UTF-8 adds nothing. Tested by
** ngram_test.cc.
*/
#include <assert.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "syschar.h"
#include "vqi_case.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_lang.h"
#include "vqi_util.h"
#include "vqx.h"

[[maybe_unused]] static const char VQ_MODULE[] = "tmngram";

static_assert(sizeof(void*) >= sizeof(double), "log-probabilities live in the value slot");
static_assert(sizeof(vq_ngram_narrow_group) == 64 && sizeof(vq_ngram_wide_group) == 64,
              "a group of the packed index is one cache line");

/* The value slot of an entry as a count and as a log-probability. */
static uint32_t slot_count(const void* value) { return (uint32_t)(uintptr_t)value; }
static double slot_log(const void* value) {
  double d;
  memcpy(&d, &value, sizeof d);
  return d;
}
static void* log_slot(double d) {
  void* value = NULL;
  memcpy(&value, &d, sizeof d);
  return value;
}

/* See vqi_lang.h. */
int vqi_ngram_profile_create(vq_session* h, vq_ngram_profile** out) {
  (void)h;
  *out = NULL;
  vq_ngram_profile* p = (vq_ngram_profile*)calloc(1, sizeof *p);
  if (!p) return VQ_E_MEMORY;
  if (vqi_hash_init(&p->table, VQ_HASH_BYTES, 1, 1) != 0) {
    free(p);
    return VQ_E_MEMORY;
  }
  p->options = VQ_NGRAM_DEFAULT_OPTIONS;
  p->window = VQ_NGRAM_DEFAULT_WINDOW;
  p->best = VQ_NGRAM_NO_BEST;
  p->form = VQ_NGRAM_FORM_COUNT;
  *out = p;
  return 0;
}

/* The key length of the profile's n-grams in bytes. */
static int32_t key_bytes(const vq_ngram_profile* p) { return (int32_t)(p->window * 4u); }

/*
** The packed index of a profile in log form. An n-gram of at most three
** code points, each below 2^21, packs into one 64-bit key whose top bit is
** clear (wide); when each is below 1024 it also packs into a 32-bit key
** whose top two bits are clear (narrow). The all-ones word marks an empty
** slot. The index has two parts: the entries that pack narrow, and the
** others (in a trained profile a few n-grams of quotes, dashes and other
** signs). A key that packs narrow can only be in the first part, any
** other only in the second.
**
** Each part is an array of groups of one cache line each, five narrow or
** four wide keys with their log-probabilities, so that a lookup reads one
** line. A key belongs to the group its hash picks and goes to the first
** free slot of that group, or of the next one when the group is full.
** Entries are never taken out, so a lookup that meets a group with a free
** slot and without the key knows the key is absent. The groups hold at
** most 0.6 keys a slot: the index of a trained profile (a few thousand
** n-grams) is small enough for the six or so profiles of a guess to stay
** in the nearest caches.
*/
#define PACKED_MAX_WINDOW 3u
#define WIDE_BITS 21u
#define NARROW_BITS 10u
/* The keys of window code points (with their hashes), as vq_ngram_key
** describes them. */
static vq_ngram_key packed_key(const uint32_t* cps, uint32_t window) {
  vq_ngram_key k;
  k.wide = VQ_NGRAM_NO_WIDE;
  k.narrow = VQ_NGRAM_NO_NARROW;
  k.wide_hash = k.narrow_hash = 0;
  if (window > PACKED_MAX_WINDOW) return k;
  uint64_t wide = 0;
  uint32_t narrow = 0, high = 0;
  for (uint32_t i = 0; i < window; i++) {
    if (cps[i] >= (1u << WIDE_BITS)) return k;
    high |= cps[i];
    wide |= (uint64_t)cps[i] << (WIDE_BITS * i);
    narrow |= cps[i] << (NARROW_BITS * i);
  }
  k.wide = wide;
  k.wide_hash = (uint32_t)((wide * 0x9E3779B97F4A7C15ull) >> 32);
  if (high < (1u << NARROW_BITS)) {
    k.narrow = narrow;
    k.narrow_hash = narrow * 0x9E3779B1u;
  }
  return k;
}

/* The group a hash picks among groups. */
static inline uint32_t group_of(uint32_t hash, uint32_t groups) {
  return (uint32_t)(((uint64_t)hash * groups) >> 32);
}

/* The slots of a group that hold key, bit i for slot i (none for the
** empty key). A group fills its slots in order, so it is full when its
** last slot is. */
static inline uint32_t group_hits(const vq_ngram_narrow_group* g, uint32_t key) {
#if defined(__SSE2__)
  __m128i c = _mm_cmpeq_epi32(_mm_load_si128((const __m128i*)g->keys), _mm_set1_epi32((int)key));
  uint32_t hit = (uint32_t)_mm_movemask_ps(_mm_castsi128_ps(c)) | (uint32_t)(g->keys[4] == key) << 4;
#else
  uint32_t hit = 0;
  for (uint32_t i = 0; i < VQ_NGRAM_NARROW_GROUP; i++) hit |= (uint32_t)(g->keys[i] == key) << i;
#endif
  return key == VQ_NGRAM_NO_NARROW ? 0u : hit;
}

static inline uint32_t group_hits(const vq_ngram_wide_group* g, uint64_t key) {
#if defined(__SSE2__)
  __m128i k = _mm_set1_epi64x((long long)key);
  __m128i c0 = _mm_cmpeq_epi32(_mm_load_si128((const __m128i*)g->keys), k);
  __m128i c1 = _mm_cmpeq_epi32(_mm_load_si128((const __m128i*)g->keys + 1), k);
  /* a 64-bit lane matches when both its halves do */
  c0 = _mm_and_si128(c0, _mm_shuffle_epi32(c0, _MM_SHUFFLE(2, 3, 0, 1)));
  c1 = _mm_and_si128(c1, _mm_shuffle_epi32(c1, _MM_SHUFFLE(2, 3, 0, 1)));
  uint32_t hit = (uint32_t)_mm_movemask_pd(_mm_castsi128_pd(c0)) |
                 (uint32_t)_mm_movemask_pd(_mm_castsi128_pd(c1)) << 2;
#else
  uint32_t hit = 0;
  for (uint32_t i = 0; i < VQ_NGRAM_WIDE_GROUP; i++) hit |= (uint32_t)(g->keys[i] == key) << i;
#endif
  return key == VQ_NGRAM_NO_WIDE ? 0u : hit;
}

static inline int group_full(const vq_ngram_narrow_group* g) {
  return g->keys[VQ_NGRAM_NARROW_GROUP - 1u] != VQ_NGRAM_NO_NARROW;
}
static inline int group_full(const vq_ngram_wide_group* g) {
  return g->keys[VQ_NGRAM_WIDE_GROUP - 1u] != VQ_NGRAM_NO_WIDE;
}

/* The value of key in the groups of an index from group g on, found or not. */
template <class Group, class Key>
static int group_find_from(const Group* groups, uint32_t count, uint32_t g, Key key,
                           double* value) {
  for (;; g = g + 1u == count ? 0u : g + 1u) {
    uint32_t hit = group_hits(&groups[g], key);
    if (hit) {
      *value = groups[g].values[__builtin_ctz(hit)];
      return 1;
    }
    if (!group_full(&groups[g])) return 0;
  }
}

/* The lookup of one key in its group, the next groups only when that one
** is full. A value is read whether the key is found or not (that of the
** last slot then), so that the common case takes no branch. */
template <class Group, class Key>
static inline void group_lookup(const Group* groups, uint32_t count, Key key, uint32_t hash,
                                uint32_t* found, double* log) {
  const uint32_t last = sizeof groups->keys / sizeof groups->keys[0] - 1u;
  uint32_t g = group_of(hash, count);
  const Group* at = &groups[g];
  uint32_t hit = group_hits(at, key);
  if (__builtin_expect(!hit && group_full(at), 0)) {
    *log = 0.0;
    *found = (uint32_t)group_find_from(groups, count, g, key, log);
    return;
  }
  *found = hit != 0;
  *log = at->values[__builtin_ctz(hit | 1u << last)];
}

/* Puts key with value into the first free slot of its group or a later
** one; the index has one. */
template <class Group, class Key>
static void group_put(Group* groups, uint32_t count, Key key, Key empty, uint32_t hash,
                      double value) {
  for (uint32_t g = group_of(hash, count);; g = g + 1u == count ? 0u : g + 1u) {
    for (uint32_t at = 0; at < sizeof groups->keys / sizeof groups->keys[0]; at++) {
      if (groups[g].keys[at] != empty) continue;
      groups[g].keys[at] = key;
      groups[g].values[at] = value;
      return;
    }
  }
}

static void packed_index_free(vq_ngram_profile* p) {
  free(p->index_narrow);
  free(p->index_wide);
  p->index_narrow = NULL;
  p->index_wide = NULL;
  p->index_narrow_groups = p->index_wide_groups = 0;
  p->index_window = 0;
}

/* 1 when the profile's packed index answers lookups of its window. */
static int packed_index_usable(const vq_ngram_profile* p) {
  return p->index_narrow && p->index_window == p->window;
}

/* 1 with *value when key is in the index, else 0. */
static inline int packed_find(const vq_ngram_profile* p, const vq_ngram_key* key, double* value) {
  uint32_t found = 0;
  if (key->narrow != VQ_NGRAM_NO_NARROW)
    group_lookup(p->index_narrow, p->index_narrow_groups, key->narrow, key->narrow_hash, &found,
                 value);
  else if (key->wide != VQ_NGRAM_NO_WIDE)
    group_lookup(p->index_wide, p->index_wide_groups, key->wide, key->wide_hash, &found, value);
  return (int)found;
}

/* The groups of one part of the index for its entries: at most 0.6 keys a
** slot, and a free slot somewhere. */
static uint64_t groups_for(uint32_t entries, uint32_t per_group) {
  return ((uint64_t)entries * 5u / 3u + per_group) / per_group;
}

/* Builds the packed index of a profile just converted to log form. Only
** the entries of the profile's window can ever be found, so only they go
** in; when one of them does not pack, or memory is short, the profile keeps
** no index and lookups go to the table. */
static void packed_index_build(vq_ngram_profile* p) {
  packed_index_free(p);
  if (p->window == 0 || p->window > PACKED_MAX_WINDOW) return;
  uint32_t narrow = 0, wide = 0;
  for (vq_hash_entry* e = p->table.head; e; e = e->next) {
    if ((int32_t)e->key_length != key_bytes(p)) continue;
    uint32_t cps[PACKED_MAX_WINDOW];
    memcpy(cps, e->key, e->key_length);
    vq_ngram_key k = packed_key(cps, p->window);
    if (k.wide == VQ_NGRAM_NO_WIDE) return;
    if (k.narrow == VQ_NGRAM_NO_NARROW)
      wide++;
    else
      narrow++;
  }
  uint64_t narrow_groups = groups_for(narrow, VQ_NGRAM_NARROW_GROUP);
  uint64_t wide_groups = groups_for(wide, VQ_NGRAM_WIDE_GROUP);
  if (narrow_groups > (1u << 26) || wide_groups > (1u << 26)) return;
  vq_ngram_narrow_group* n = (vq_ngram_narrow_group*)aligned_alloc(64, narrow_groups * 64u);
  vq_ngram_wide_group* w = (vq_ngram_wide_group*)aligned_alloc(64, wide_groups * 64u);
  if (!n || !w) {
    free(n);
    free(w);
    return;
  }
  memset(n, 0xFF, narrow_groups * 64u);
  memset(w, 0xFF, wide_groups * 64u);
  for (vq_hash_entry* e = p->table.head; e; e = e->next) {
    if ((int32_t)e->key_length != key_bytes(p)) continue;
    uint32_t cps[PACKED_MAX_WINDOW];
    memcpy(cps, e->key, e->key_length);
    vq_ngram_key k = packed_key(cps, p->window);
    if (k.narrow != VQ_NGRAM_NO_NARROW)
      group_put(n, (uint32_t)narrow_groups, k.narrow, VQ_NGRAM_NO_NARROW, k.narrow_hash,
                slot_log(e->value));
    else
      group_put(w, (uint32_t)wide_groups, k.wide, VQ_NGRAM_NO_WIDE, k.wide_hash,
                slot_log(e->value));
  }
  p->index_narrow = n;
  p->index_wide = w;
  p->index_narrow_groups = (uint32_t)narrow_groups;
  p->index_wide_groups = (uint32_t)wide_groups;
  p->index_window = p->window;
}

/* See vqi_lang.h. */
int vqi_ngram_profile_free(vq_session* h, vq_ngram_profile* profile) {
  (void)h;
  if (!profile) return 0;
  packed_index_free(profile);
  vqi_hash_destroy(&profile->table);
  free(profile);
  return 0;
}

/* See vqi_lang.h. */
int vqi_ngram_profile_clear(vq_session* h, vq_ngram_profile* profile) {
  (void)h;
  packed_index_free(profile);
  vqi_hash_clear(&profile->table);
  profile->total = 0;
  profile->form = VQ_NGRAM_FORM_COUNT;
  return 0;
}

int vqi_ngram_profile_options_get(vq_session* h, const vq_ngram_profile* p, uint32_t* options) {
  (void)h;
  *options = p->options;
  return 0;
}

int vqi_ngram_profile_options_set(vq_session* h, vq_ngram_profile* p, uint32_t options) {
  (void)h;
  p->options = options;
  return 0;
}

int vqi_ngram_profile_window_size_get(vq_session* h, const vq_ngram_profile* p,
                                      uint32_t* window) {
  (void)h;
  *window = p->window;
  return 0;
}

int vqi_ngram_profile_window_size_set(vq_session* h, vq_ngram_profile* p, uint32_t window) {
  (void)h;
  p->window = window;
  return 0;
}

int vqi_ngram_profile_total_count_get(vq_session* h, const vq_ngram_profile* p,
                                      uint32_t* count) {
  (void)h;
  *count = p->total;
  return 0;
}

int vqi_ngram_profile_unique_count_get(vq_session* h, const vq_ngram_profile* p,
                                       uint32_t* count) {
  (void)h;
  *count = p->table.count;
  return 0;
}

int vqi_ngram_profile_form_get(vq_session* h, const vq_ngram_profile* p, uint32_t* form) {
  (void)h;
  *form = p->form;
  return 0;
}

/* See vqi_lang.h. */
int vqi_ngram_profile_add(vq_session* h, vq_ngram_profile* p, const uint32_t* key,
                          uint32_t weight) {
  (void)h;
  if (p->index_narrow) packed_index_free(p); /* the index would go stale */
  void** slot = vqi_hash_slot_get_or_add(&p->table, key, key_bytes(p), NULL);
  if (!slot) return VQ_E_GENERIC;
  *slot = (void*)(uintptr_t)(uint32_t)(slot_count(*slot) + weight);
  p->total++;
  return 0;
}

/* 1 for the ASCII characters with the Unicode White_Space property. */
static int ascii_space(unsigned char c) { return c == 32 || (c >= 9 && c <= 13); }

/*
** The code points a text gives under options: upper-cased first unless
** case-sensitive (the text cut to the buffer), at most 256 of them, a run
** of white space as one 32 when squashed, the markers around them with
** bookends. *m receives their number. -10000 for a text that is not valid
** UTF-8 where it is read.
*/
static int text_codepoints(vq_session* h, const char* text, uint32_t options, uint32_t* cps,
                           uint32_t* m) {
  char folded[VQ_NGRAM_TEXT_BUFFER];
  *m = 0;
  if (!(options & VQ_NGRAM_CASE_SENSITIVE)) {
    size_t n = vqi_utf8_cut(text, strnlen(text, VQ_NGRAM_TEXT_LIMIT));
    memcpy(folded, text, n);
    folded[n] = '\0';
    /* Upper-casing would mend bad bytes; such a text is refused whole. */
    if (!vqi_utf8_valid(folded, n)) return VQ_E_ENCODING;
    vqi_upper(h, folded, VQ_NGRAM_TEXT_LIMIT);
    text = folded;
  }
  uint32_t count = 0, chars = 0, run = 0;
  if (options & VQ_NGRAM_BOOKENDS) cps[count++] = VQ_NGRAM_BEGIN;
  const char* cursor = text;
  while (chars < VQ_NGRAM_TEXT_CHARS) {
    unsigned char first = (unsigned char)*cursor;
    uint32_t cp = 0;
    int space = 0;
    if (first && first < 0x80) {
      cp = first;
      space = ascii_space(first);
      cursor++;
    } else {
      space = first && np_uchar_isspace(cursor);
      int rc = vqi_utf8_get_codepoint(&cursor, &cp);
      if (rc < 0) return rc;
      if (cp == 0) break;
    }
    run = space ? run + 1 : 0;
    if ((options & VQ_NGRAM_SQUASH_WHITESPACE) && space) {
      if (run != 1) continue;
      cp = 32;
    }
    cps[count++] = cp;
    chars++;
  }
  if (options & VQ_NGRAM_BOOKENDS) cps[count++] = VQ_NGRAM_END;
  *m = count;
  return 0;
}

/* See vqi_lang.h. */
int vqi_ngram_profile_update(vq_session* h, vq_ngram_profile* p, const char* text,
                             uint32_t weight) {
  uint32_t cps[VQ_NGRAM_CODEPOINTS];
  uint32_t m = 0;
  int rc = text_codepoints(h, text, p->options, cps, &m);
  if (rc < 0) return rc;
  if (p->window == 0 || m < p->window) return 0;
  for (uint32_t i = 0; i + p->window <= m; i++) {
    rc = vqi_ngram_profile_add(h, p, &cps[i], weight);
    if (rc < 0) return rc;
  }
  return 0;
}

/*
** Collecting a text's n-grams in a profile's order. A profile's table
** (tmhash.cc) lists its entries so that a new entry goes in front of its
** bucket's run, or at the head of the list when the bucket is empty, and
** its buckets (8 at the first entry) double whenever the entries outnumber
** them, each entry linked again in list order. The collection keeps the
** same list over small arrays, with the table's hash of the key bytes, and
** finds repeated n-grams through a small open-addressed set of its own.
**
** The table's hash of a byte string is h = h ^ (h << 3) ^ b over the bytes
** b (sign-extended), its absolute value at the end. The step is linear
** over the bits, so four steps (one code point) from h give
** h ^ (h << 12) (the fourth power of the step) mixed with the hash of the
** code point's four bytes alone: a key's hash is made from its code
** points' hashes in one step each.
*/
#define COLLECT_SET_BITS 10u
#define COLLECT_BUCKETS 512u /* buckets of a table of at most 260 entries */
#define COLLECT_NONE 0xFFFFu

/* The table's hash of the four bytes of one code point, from 0. */
static uint32_t codepoint_hash(uint32_t cp) {
  int8_t bytes[4];
  memcpy(bytes, &cp, sizeof bytes);
  uint32_t h = 0;
  for (int i = 0; i < 4; i++) h = h ^ (h << 3) ^ (uint32_t)(int32_t)bytes[i];
  return h;
}

/* The list of a table being filled: entries are indexes of distinct n-grams. */
typedef struct collect_list {
  uint16_t next[VQ_NGRAM_CODEPOINTS];
  uint16_t prev[VQ_NGRAM_CODEPOINTS];
  uint32_t hash[VQ_NGRAM_CODEPOINTS];
  uint16_t first[COLLECT_BUCKETS]; /* first entry of each bucket's run */
  uint16_t size[COLLECT_BUCKETS];  /* entries of each bucket */
  uint16_t head;
  uint32_t buckets;
  uint32_t count;
} collect_list;

static void collect_link(collect_list* l, uint16_t e) {
  uint32_t b = l->hash[e] & (l->buckets - 1u);
  if (l->size[b] > 0) {
    uint16_t before = l->first[b];
    l->next[e] = before;
    l->prev[e] = l->prev[before];
    if (l->prev[before] != COLLECT_NONE)
      l->next[l->prev[before]] = e;
    else
      l->head = e;
    l->prev[before] = e;
  } else {
    l->prev[e] = COLLECT_NONE;
    l->next[e] = l->head;
    if (l->head != COLLECT_NONE) l->prev[l->head] = e;
    l->head = e;
  }
  l->size[b]++;
  l->first[b] = e;
}

static void collect_rehash(collect_list* l, uint32_t buckets) {
  l->buckets = buckets;
  memset(l->size, 0, buckets * sizeof l->size[0]);
  uint16_t e = l->head;
  l->head = COLLECT_NONE;
  while (e != COLLECT_NONE) {
    uint16_t next = l->next[e];
    collect_link(l, e);
    e = next;
  }
}

/* Adds the new entry e, as the table adds one. */
static void collect_add(collect_list* l, uint16_t e) {
  l->count++;
  if (l->buckets == 0)
    collect_rehash(l, 8u);
  else if (l->count > l->buckets)
    collect_rehash(l, l->buckets * 2u);
  collect_link(l, e);
}

/* See vqi_lang.h. */
int vqi_ngram_text_collect(vq_session* h, const char* text, uint32_t options, uint32_t window,
                           vq_ngram_text* out) {
  out->options = options;
  out->window = window;
  out->total = out->count = out->length = 0;
  uint32_t* cps = out->codepoints;
  uint32_t m = 0;
  int rc = text_codepoints(h, text, options, cps, &m);
  if (rc < 0) return rc;
  out->length = m;
  if (window == 0 || m < window) return 0;
  uint32_t positions = m - window + 1u;
  uint32_t part[VQ_NGRAM_CODEPOINTS];
  for (uint32_t i = 0; i < m; i++) part[i] = codepoint_hash(cps[i]);
  collect_list list;
  list.head = COLLECT_NONE;
  list.buckets = 0;
  list.count = 0;
  uint16_t set[1u << COLLECT_SET_BITS];
  memset(set, 0xFF, sizeof set);
  uint16_t start[VQ_NGRAM_CODEPOINTS];
  uint32_t frequency[VQ_NGRAM_CODEPOINTS];
  uint64_t wide[VQ_NGRAM_CODEPOINTS];
  uint32_t distinct = 0;
  const uint32_t set_mask = (1u << COLLECT_SET_BITS) - 1u;
  for (uint32_t i = 0; i < positions; i++) {
    uint32_t hash = 0;
    for (uint32_t k = 0; k < window; k++) hash = (hash ^ (hash << 12)) ^ part[i + k];
    if ((int32_t)hash < 0) hash = 0u - hash;
    uint64_t w = packed_key(&cps[i], window).wide;
    uint32_t at = (hash * 0x9E3779B1u) >> (32u - COLLECT_SET_BITS);
    for (;; at = (at + 1u) & set_mask) {
      uint16_t d = set[at];
      if (d == COLLECT_NONE) {
        set[at] = (uint16_t)distinct;
        start[distinct] = (uint16_t)i;
        frequency[distinct] = 1;
        wide[distinct] = w;
        list.hash[distinct] = hash;
        collect_add(&list, (uint16_t)distinct);
        distinct++;
        break;
      }
      if (list.hash[d] == hash &&
          (w != VQ_NGRAM_NO_WIDE ? wide[d] == w
                                 : memcmp(&cps[start[d]], &cps[i], window * sizeof *cps) == 0)) {
        frequency[d]++;
        break;
      }
    }
  }
  uint32_t n = 0;
  for (uint16_t e = list.head; e != COLLECT_NONE; e = list.next[e], n++) {
    out->start[n] = start[e];
    out->frequency[n] = frequency[e];
    out->keys[n] = packed_key(&cps[start[e]], window);
  }
  out->count = n;
  out->total = positions;
  return 0;
}

/* See vqi_lang.h. */
int vqi_ngram_profile_lookup_text(vq_session* h, const vq_ngram_profile* p,
                                  const vq_ngram_text* text, uint32_t* found, double* log) {
  if (p->form != VQ_NGRAM_FORM_LOG) return VQ_E_GENERIC;
  uint32_t n = text->count;
  if (text->window != p->window) {
    /* n-grams of another length are never the profile's */
    memset(found, 0, n * sizeof *found);
    memset(log, 0, n * sizeof *log);
    return 0;
  }
  if (!packed_index_usable(p)) {
    for (uint32_t i = 0; i < n; i++) {
      log[i] = 0.0;
      int rc = vqi_ngram_profile_lookup(h, p, &text->codepoints[text->start[i]], &found[i], NULL,
                                        &log[i]);
      if (rc < 0) return rc;
    }
    return 0;
  }
  const vq_ngram_narrow_group* narrow = p->index_narrow;
  const vq_ngram_wide_group* wide = p->index_wide;
  uint32_t narrow_groups = p->index_narrow_groups, wide_groups = p->index_wide_groups;
  const vq_ngram_key* keys = text->keys;
  /* Every group is asked for before the first is read, so that their
  ** fetches overlap. */
  for (uint32_t i = 0; i < n; i++) {
    if (keys[i].narrow != VQ_NGRAM_NO_NARROW)
      __builtin_prefetch(&narrow[group_of(keys[i].narrow_hash, narrow_groups)]);
    else
      __builtin_prefetch(&wide[group_of(keys[i].wide_hash, wide_groups)]);
  }
  for (uint32_t i = 0; i < n; i++) {
    if (__builtin_expect(keys[i].narrow != VQ_NGRAM_NO_NARROW, 1))
      group_lookup(narrow, narrow_groups, keys[i].narrow, keys[i].narrow_hash, &found[i], &log[i]);
    else
      group_lookup(wide, wide_groups, keys[i].wide, keys[i].wide_hash, &found[i], &log[i]);
  }
  return 0;
}

/* See vqi_lang.h. */
int vqi_ngram_profile_lookup(vq_session* h, const vq_ngram_profile* p, const uint32_t* key,
                             uint32_t* found, uint32_t* count, double* log) {
  (void)h;
  if (p->form != VQ_NGRAM_FORM_COUNT && p->form != VQ_NGRAM_FORM_LOG) return VQ_E_GENERIC;
  *found = 0;
  if (packed_index_usable(p)) {
    /* Every entry that a key of this window can find is in the index. */
    vq_ngram_key k = packed_key(key, p->window);
    double v = 0.0;
    if (packed_find(p, &k, &v)) {
      *found = 1;
      if (log) *log = v;
    }
    return 0;
  }
  void* value = NULL;
  if (!vqi_hash_lookup(&p->table, key, key_bytes(p), &value)) return 0;
  *found = 1;
  if (p->form == VQ_NGRAM_FORM_COUNT) {
    if (count) *count = slot_count(value);
  } else if (log) {
    *log = slot_log(value);
  }
  return 0;
}

/*
** See vqi_lang.h. The prefix table and the list of the k best values are
** made, and every prefix is found again, before the first entry changes;
** the form is set last, so a failure leaves the counts as they were.
*/
int vqi_ngram_profile_finalize(vq_session* h, vq_ngram_profile* p) {
  (void)h;
  if (p->form == VQ_NGRAM_FORM_LOG) return 0;
  int32_t prefix_bytes = (int32_t)((p->window / 2u) * 4u);
  vq_hash prefixes;
  if (vqi_hash_init(&prefixes, VQ_HASH_BYTES, 0, 1) != 0) return VQ_E_MEMORY;
  int rc = 0;
  for (vq_hash_entry* e = p->table.head; e && rc == 0; e = e->next) {
    int32_t n = prefix_bytes <= (int32_t)e->key_length ? prefix_bytes : (int32_t)e->key_length;
    void** slot = vqi_hash_slot_get_or_add(&prefixes, e->key, n, NULL);
    if (!slot)
      rc = VQ_E_MEMORY;
    else
      *slot = (void*)((uintptr_t)*slot + 1);
  }
  uint32_t k = p->table.count / 1000u;
  if (k < 1) k = 1;
  double* kept = rc == 0 ? (double*)malloc(k * sizeof *kept) : NULL;
  if (rc == 0 && !kept) rc = VQ_E_MEMORY;
  for (vq_hash_entry* e = p->table.head; e && rc == 0; e = e->next) {
    int32_t n = prefix_bytes <= (int32_t)e->key_length ? prefix_bytes : (int32_t)e->key_length;
    if (!vqi_hash_lookup(&prefixes, e->key, n, NULL)) rc = VQ_E_GENERIC;
  }
  if (rc != 0) {
    free(kept);
    vqi_hash_destroy(&prefixes);
    return rc;
  }
  for (uint32_t i = 0; i < k; i++) kept[i] = VQ_NGRAM_NO_BEST;
  for (vq_hash_entry* e = p->table.head; e; e = e->next) {
    int32_t n = prefix_bytes <= (int32_t)e->key_length ? prefix_bytes : (int32_t)e->key_length;
    void* d = NULL;
    (void)vqi_hash_lookup(&prefixes, e->key, n, &d);
    double c = (double)slot_count(e->value);
    double v = log((c + 1.0) / ((double)(uintptr_t)d + 256.0));
    e->value = log_slot(v);
    if (v > kept[k - 1]) {
      uint32_t at = 0;
      while (at < k && kept[at] >= v) at++;
      memmove(&kept[at + 1], &kept[at], (k - 1 - at) * sizeof *kept);
      kept[at] = v;
    }
  }
  double sum = 0.0;
  for (uint32_t i = 0; i < k; i++) sum += kept[i];
  p->best = sum / (double)k;
  free(kept);
  vqi_hash_destroy(&prefixes);
  p->form = VQ_NGRAM_FORM_LOG;
  packed_index_build(p);
  return 0;
}

/* See vqi_lang.h. */
int vqi_ngram_iterator_init(vq_session* h, vq_ngram_profile* p, vq_ngram_iterator* iter) {
  (void)h;
  iter->profile = p;
  iter->entry = p->table.head;
  return 0;
}

int vqi_ngram_iterator_done(vq_session* h, const vq_ngram_iterator* iter, uint32_t* done) {
  (void)h;
  *done = iter->entry ? 0u : 1u;
  return 0;
}

/* See vqi_lang.h. Each key is handed out by its own stored length. */
int vqi_ngram_iterator_next(vq_session* h, vq_ngram_iterator* iter, uint32_t* key,
                            uint32_t* length, uint32_t* count, double* log) {
  (void)h;
  vq_hash_entry* e = iter->entry;
  if (!e || !iter->profile) return VQ_E_GENERIC;
  uint32_t form = iter->profile->form;
  if (form != VQ_NGRAM_FORM_COUNT && form != VQ_NGRAM_FORM_LOG) return VQ_E_GENERIC;
  uint32_t n = e->key_length / 4u;
  if (n > VQ_NGRAM_TEXT_CHARS) n = VQ_NGRAM_TEXT_CHARS;
  memcpy(key, e->key, n * 4u);
  *length = n;
  if (form == VQ_NGRAM_FORM_COUNT) {
    if (count) *count = slot_count(e->value);
  } else if (log) {
    *log = slot_log(e->value);
  }
  iter->entry = e->next;
  return 0;
}

/* ======================================================================
** Back ends of the vq_ngram exports
*/

int vqx_ngram_profile_create(vq_session* handle, vq_ngram_profile** profile) {
  return vqi_ngram_profile_create(handle, profile);
}

int vqx_ngram_profile_free(vq_session* handle, vq_ngram_profile* profile) {
  return vqi_ngram_profile_free(handle, profile);
}

int vqx_ngram_profile_clear(vq_session* handle, vq_ngram_profile* profile) {
  return vqi_ngram_profile_clear(handle, profile);
}

int vqx_ngram_profile_options_get(vq_session* handle, vq_ngram_profile* profile,
                                  uint32_t* options) {
  return vqi_ngram_profile_options_get(handle, profile, options);
}

int vqx_ngram_profile_options_set(vq_session* handle, vq_ngram_profile* profile,
                                  uint32_t options) {
  return vqi_ngram_profile_options_set(handle, profile, options);
}

int vqx_ngram_profile_window_size_set(vq_session* handle, vq_ngram_profile* profile,
                                      uint32_t window_size) {
  return vqi_ngram_profile_window_size_set(handle, profile, window_size);
}

int vqx_ngram_profile_total_count_get(vq_session* handle, vq_ngram_profile* profile,
                                      uint32_t* count) {
  return vqi_ngram_profile_total_count_get(handle, profile, count);
}

int vqx_ngram_profile_unique_count_get(vq_session* handle, vq_ngram_profile* profile,
                                       uint32_t* count) {
  return vqi_ngram_profile_unique_count_get(handle, profile, count);
}

/* The caller's text is imported from the session encoding first. */
int vqx_ngram_profile_update(vq_session* handle, vq_ngram_profile* profile, const char* data,
                             uint32_t weight) {
  char text[VQ_IMPORT_SHORT_BUFFER];
  int rc = vqi_string_import_short(handle, data, text, VQ_STR_CONVERT);
  if (rc < 0) return rc;
  return vqi_ngram_profile_update(handle, profile, text, weight);
}

int vqx_ngram_iterator_create(vq_session* handle, vq_ngram_iterator** iter) {
  (void)handle;
  *iter = (vq_ngram_iterator*)calloc(1, sizeof **iter);
  return *iter ? 0 : VQ_E_MEMORY;
}

int vqx_ngram_iterator_free(vq_session* handle, vq_ngram_iterator* iter) {
  (void)handle;
  free(iter);
  return 0;
}

int vqx_ngram_iterator_init(vq_session* handle, vq_ngram_profile* profile,
                            vq_ngram_iterator* iter) {
  return vqi_ngram_iterator_init(handle, profile, iter);
}

int vqx_ngram_iterator_done(vq_session* handle, vq_ngram_iterator* iter, uint32_t* done) {
  return vqi_ngram_iterator_done(handle, iter, done);
}

/* The n-gram's text in the session encoding (a positive warning of the
** export is not passed on) and its count. */
int vqx_ngram_iterator_next(vq_session* handle, vq_ngram_iterator* iter, char* ngram,
                            uint32_t* data) {
  uint32_t key[VQ_NGRAM_TEXT_CHARS + 1];
  uint32_t length = 0;
  uint32_t count = 0;
  int rc = vqi_ngram_iterator_next(handle, iter, key, &length, &count, NULL);
  if (rc < 0) return rc;
  key[length] = 0;
  char text[VQ_NGRAM_TEXT_LIMIT];
  vqi_utf8_from_codepoints(key, text, sizeof text);
  *data = count;
  rc = vqi_string_export_short(handle, text, ngram, VQ_STR_CONVERT);
  return rc < 0 ? rc : 0;
}
