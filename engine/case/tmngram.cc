/*
** Character n-gram profiles: the counts of the runs of `window` code points
** that occur in texts, kept in a byte-keyed hash table whose keys are the
** code points themselves. Language-guess definitions train one and convert
** it to log-probabilities (tmlngdef.cc); the scorer counts the text under
** test into a scratch profile (tmlang.cc); callers count their own texts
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

#include "syschar.h"
#include "vqi_case.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_lang.h"
#include "vqi_util.h"
#include "vqx.h"

[[maybe_unused]] static const char VQ_MODULE[] = "tmngram";

static_assert(sizeof(void*) >= sizeof(double), "log-probabilities live in the value slot");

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
** clear, so the all-ones word marks an empty slot. The slots are at least
** a quarter more than the n-grams (small enough that the six or so
** profiles of a guess stay in cache), probed linearly from a
** multiplicative hash.
*/
#define PACKED_EMPTY UINT64_MAX
#define PACKED_MAX_WINDOW 3u
#define PACKED_CODEPOINT_LIMIT (1u << 21)

/* The packed key of window code points, PACKED_EMPTY when they do not fit. */
static uint64_t packed_key(const uint32_t* cps, uint32_t window) {
  uint64_t k = 0;
  for (uint32_t i = 0; i < window; i++) {
    if (cps[i] >= PACKED_CODEPOINT_LIMIT) return PACKED_EMPTY;
    k |= (uint64_t)cps[i] << (21u * i);
  }
  return k;
}

static uint32_t packed_slot(uint64_t key, uint32_t mask) {
  return (uint32_t)((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

static void packed_index_free(vq_ngram_profile* p) {
  free(p->packed);
  p->packed = NULL;
  p->packed_mask = 0;
  p->packed_window = 0;
}

/* Builds the packed index of a profile just converted to log form. Only
** the entries of the profile's window can ever be found, so only they go
** in; when one of them does not pack, or memory is short, the profile keeps
** no index and lookups go to the table. */
static void packed_index_build(vq_ngram_profile* p) {
  packed_index_free(p);
  if (p->window == 0 || p->window > PACKED_MAX_WINDOW) return;
  uint32_t slots = 16;
  while (slots < p->table.count + p->table.count / 4u) slots *= 2u;
  vq_ngram_packed_slot* index = (vq_ngram_packed_slot*)malloc(slots * sizeof *index);
  if (!index) return;
  for (uint32_t i = 0; i < slots; i++) index[i].key = PACKED_EMPTY;
  uint32_t mask = slots - 1u;
  for (vq_hash_entry* e = p->table.head; e; e = e->next) {
    if ((int32_t)e->key_length != key_bytes(p)) continue;
    uint32_t cps[PACKED_MAX_WINDOW];
    memcpy(cps, e->key, e->key_length);
    uint64_t k = packed_key(cps, p->window);
    if (k == PACKED_EMPTY) {
      free(index);
      return;
    }
    uint32_t at = packed_slot(k, mask);
    while (index[at].key != PACKED_EMPTY) at = (at + 1u) & mask;
    index[at].key = k;
    index[at].value = slot_log(e->value);
  }
  p->packed = index;
  p->packed_mask = mask;
  p->packed_window = p->window;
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
  if (p->packed) packed_index_free(p); /* the index would go stale */
  void** slot = vqi_hash_slot_get_or_add(&p->table, key, key_bytes(p), NULL);
  if (!slot) return VQ_E_GENERIC;
  *slot = (void*)(uintptr_t)(uint32_t)(slot_count(*slot) + weight);
  p->total++;
  return 0;
}

/* See vqi_lang.h. */
int vqi_ngram_profile_update(vq_session* h, vq_ngram_profile* p, const char* text,
                             uint32_t weight) {
  char folded[VQ_NGRAM_TEXT_BUFFER];
  if (!(p->options & VQ_NGRAM_CASE_SENSITIVE)) {
    size_t n = vqi_utf8_cut(text, strnlen(text, VQ_NGRAM_TEXT_LIMIT));
    memcpy(folded, text, n);
    folded[n] = '\0';
    /* Upper-casing would mend bad bytes; such a text is refused whole. */
    if (!vqi_utf8_valid(folded, n)) return VQ_E_ENCODING;
    vqi_upper(h, folded, VQ_NGRAM_TEXT_LIMIT);
    text = folded;
  }
  uint32_t cps[VQ_NGRAM_CODEPOINTS];
  uint32_t m = 0, chars = 0, run = 0;
  if (p->options & VQ_NGRAM_BOOKENDS) cps[m++] = VQ_NGRAM_BEGIN;
  const char* cursor = text;
  while (chars < VQ_NGRAM_TEXT_CHARS) {
    int space = *cursor && np_uchar_isspace(cursor);
    run = space ? run + 1 : 0;
    uint32_t cp = 0;
    int rc = vqi_utf8_get_codepoint(&cursor, &cp);
    if (rc < 0) return rc;
    if (cp == 0) break;
    if ((p->options & VQ_NGRAM_SQUASH_WHITESPACE) && space) {
      if (run != 1) continue;
      cp = 32;
    }
    cps[m++] = cp;
    chars++;
  }
  if (p->options & VQ_NGRAM_BOOKENDS) cps[m++] = VQ_NGRAM_END;
  if (p->window == 0 || m < p->window) return 0;
  for (uint32_t i = 0; i + p->window <= m; i++) {
    int rc = vqi_ngram_profile_add(h, p, &cps[i], weight);
    if (rc < 0) return rc;
  }
  return 0;
}

/* See vqi_lang.h. The slots of every key are asked for before the first
** is probed, so that their fetches from memory overlap. */
int vqi_ngram_profile_lookup_many(vq_session* h, const vq_ngram_profile* p,
                                  const uint32_t* const* keys, uint32_t n, uint32_t* found,
                                  double* log) {
  if (p->form != VQ_NGRAM_FORM_LOG) return VQ_E_GENERIC;
  if (!p->packed || p->packed_window != p->window) {
    for (uint32_t i = 0; i < n; i++) {
      int rc = vqi_ngram_profile_lookup(h, p, keys[i], &found[i], NULL, &log[i]);
      if (rc < 0) return rc;
    }
    return 0;
  }
  uint32_t at[VQ_NGRAM_CODEPOINTS];
  uint64_t packed[VQ_NGRAM_CODEPOINTS];
  for (uint32_t base = 0; base < n; base += VQ_NGRAM_CODEPOINTS) {
    uint32_t m = n - base < VQ_NGRAM_CODEPOINTS ? n - base : VQ_NGRAM_CODEPOINTS;
    for (uint32_t i = 0; i < m; i++) {
      packed[i] = packed_key(keys[base + i], p->window);
      at[i] = packed_slot(packed[i], p->packed_mask);
      __builtin_prefetch(&p->packed[at[i]]);
    }
    for (uint32_t i = 0; i < m; i++) {
      found[base + i] = 0;
      if (packed[i] == PACKED_EMPTY) continue;
      for (uint32_t a = at[i];; a = (a + 1u) & p->packed_mask) {
        const vq_ngram_packed_slot* slot = &p->packed[a];
        if (slot->key == packed[i]) {
          found[base + i] = 1;
          log[base + i] = slot->value;
          break;
        }
        if (slot->key == PACKED_EMPTY) break;
      }
    }
  }
  return 0;
}

/* See vqi_lang.h. */
int vqi_ngram_profile_lookup(vq_session* h, const vq_ngram_profile* p, const uint32_t* key,
                             uint32_t* found, uint32_t* count, double* log) {
  (void)h;
  if (p->form != VQ_NGRAM_FORM_COUNT && p->form != VQ_NGRAM_FORM_LOG) return VQ_E_GENERIC;
  *found = 0;
  if (p->packed && p->packed_window == p->window) {
    /* Every entry that a key of this window can find is in the index. */
    uint64_t k = packed_key(key, p->window);
    if (k == PACKED_EMPTY) return 0;
    for (uint32_t at = packed_slot(k, p->packed_mask);; at = (at + 1u) & p->packed_mask) {
      const vq_ngram_packed_slot* slot = &p->packed[at];
      if (slot->key == k) {
        *found = 1;
        if (log) *log = slot->value;
        return 0;
      }
      if (slot->key == PACKED_EMPTY) return 0;
    }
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
