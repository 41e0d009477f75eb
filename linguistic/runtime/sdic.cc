/*
** String dictionaries and u32 maps (see sdic.h). The bucket arrays never
** resize: a dictionary is made for the number of keys its user expects, and
** the list of filled buckets lets a clear cost what was stored rather than
** what was reserved. Tested by sdic_test.cc.
*/
#include "sdic.h"

#include <string.h>

#include "fs_frame.h"
#include "p_error.h"

namespace {

// The order must stay ascending, because sdic_prime_above returns the first entry that exceeds the
// request.
const uint32_t kPrimes[SDIC_PRIME_COUNT] = {
    11,     19,     37,     73,      109,     163,     251,     367,     557,     823,     1237,    1861,
    2777,   4177,   6247,   9371,    14057,   21089,   31627,   47431,   71143,   106721,  160073,  240101,
    360163, 540217, 810343, 1215497, 1823231, 2734867, 4102283, 6153409, 9230113, 13845163};

const char kTooBig[] = "number is too big";

/* Reports a number that cannot be stored; the call goes on when the
** callback returns. */
void check_number(uint32_t number) {
  // P_NONE is also what the lookups answer for an absent key, so a number equal to it could not be
  // told from a miss; 99999999 is the largest that passes unreported.
  if (number >= P_NONE) p_report(P_ERROR, kTooBig);
}

// Each step reduces modulo buckets, so h stays below buckets; even with the largest list prime,
// 13845163, h * 128 + 255 stays under 2^32 and does not wrap. The seed h has to be below buckets
// as well. "ab" in 11 buckets gives 97 % 11 = 9, then (98 + 9 * 128) % 11 = 7.
uint32_t hash_bytes(uint32_t h, const unsigned char* s, uint32_t n, uint32_t buckets) {
  for (uint32_t i = 0; i < n; i++) h = (s[i] + h * 128) % buckets;
  return h;
}

/* Appends bucket b to a bucket list, doubling the list when it would hold
** more than its capacity. */
void note_bucket(uint32_t** list, uint32_t* used, uint32_t* capacity, plmr* pool, uint32_t b) {
  // Room is needed for the new bucket and for the end mark behind it. With capacity 11 the
  // eleventh bucket finds used = 10, and 12 > 11 doubles the list to 22.
  if (*used + 2 > *capacity) {
    uint32_t cap = *capacity * 2;
    // Doubling a capacity of 0 or 1 may not give the two words needed.
    if (cap < *used + 2) cap = *used + 2;
    uint32_t* grown = (uint32_t*)p_pool_alloc(pool, (uint64_t)cap * 4);
    // The end mark is not copied, since it is written again after the new bucket.
    memcpy(grown, *list, (size_t)*used * 4);
    p_pool_free(pool, *list);
    *list = grown;
    *capacity = cap;
  }
  (*list)[(*used)++] = b;
  (*list)[*used] = P_SEQ_END;
}

// At least two words, so that even a list for one bucket can hold it and the end mark.
uint32_t* new_bucket_list(uint32_t capacity) {
  uint32_t* list = (uint32_t*)p_alloc((capacity < 2 ? 2 : capacity) * 4);
  list[0] = P_SEQ_END;
  return list;
}

// The length is compared before the bytes, which keeps "abc" stored as a C string (4 bytes) apart
// from the byte key "abc" (3 bytes) in the same chain.
sdic_entry* find_entry(const sdic* d, uint32_t h, const void* key, uint32_t length) {
  for (sdic_entry* e = d->buckets[h]; e != nullptr; e = e->next)
    if (e->length == length && memcmp(e->key, key, length) == 0) return e;
  return nullptr;
}

/* Adds or renumbers the key (its length bytes at key, hashed to h). */
uint32_t add_entry(sdic* d, uint32_t h, const void* key, uint32_t length, uint32_t number, bool listed) {
  check_number(number);
  // An empty chain cannot hold the key, so the search is skipped and the bucket is noted as
  // filled. A bucket must be noted before its first entry is linked, or clear_sdic would leave its
  // chain standing.
  if (d->buckets[h] == nullptr) {
    note_bucket(&d->bucket_list, &d->list_used, &d->list_capacity, d->list_pool, h);
  } else {
    sdic_entry* e = find_entry(d, h, key, length);
    if (e != nullptr) {
      // A known key changes only its number: the count stays, and nothing is added to the table of
      // strings.
      e->number = number;
      return d->count;
    }
  }
  sdic_entry* e = (sdic_entry*)alloc_plmr(d->entry_pool, sizeof(sdic_entry));
  // The key is copied into the pool, so callers may free or reuse their buffer afterwards.
  e->key = (char*)alloc_plmr(d->key_pool, length);
  memcpy(e->key, key, length);
  e->length = length;
  e->number = number;
  e->next = d->buckets[h];
  d->buckets[h] = e;
  if (listed && d->offsets != nullptr) {
    // The index is the count before this key is added. Pair and byte keys raise the count too, so
    // they use up indexes without filling them. After "x" and "y" the offsets are 0 and 2, because
    // each terminator is stored along with its text.
    set_iarr(d->offsets, d->count, d->strings_use);
    for (uint32_t i = 0; i < length; i++) setc_dstr(d->strings, d->strings_use++, ((const char*)key)[i]);
    d->strings->length = d->strings_use;
  }
  return ++d->count;
}

uint32_t hash_str(const char* s, uint32_t buckets) {
  return hash_bytes(0, (const unsigned char*)s, (uint32_t)strlen(s), buckets);
}

/* The bytes of a (key, string) pair in buf (which holds strlen(s) + 5). */
uint32_t pair_key(char* buf, uint32_t key, const char* s) {
  uint32_t n = (uint32_t)strlen(s);
  memcpy(buf, &key, 4);
  memcpy(buf + 4, s, n + 1);
  return n + 5;
}

// The u32 seeds the hash instead of being hashed as four bytes, and is reduced first to meet
// hash_bytes' range. rehash_sdic repeats this formula, so the two must change together.
uint32_t hash_pair(uint32_t key, const char* s, uint32_t buckets) {
  return hash_bytes(key % buckets, (const unsigned char*)s, (uint32_t)strlen(s), buckets);
}

}  // namespace

extern "C" uint32_t sdic_prime_above(uint32_t n) {
  for (uint32_t i = 0; i < SDIC_PRIME_COUNT; i++)
    if (kPrimes[i] > n) return kPrimes[i];
  return kPrimes[SDIC_PRIME_COUNT - 1];
}

/* ======================================================================
** sdic
*/

extern "C" sdic* init_sdic_buckets(uint32_t buckets, uint32_t chunk) {
  // Fields not set below rely on zeroed memory: no value store, no table of strings, and a NULL
  // list_pool, which puts the bucket list in the heap.
  sdic* d = (sdic*)p_calloc(sizeof(sdic));
  d->bucket_count = buckets;
  d->buckets = (sdic_entry**)p_pool_alloc(nullptr, (uint64_t)buckets * sizeof(sdic_entry*));
  memset(d->buckets, 0, (size_t)buckets * sizeof(sdic_entry*));
  d->list_capacity = buckets;
  d->bucket_list = new_bucket_list(d->list_capacity);
  d->entry_pool = init_plmr(chunk);
  d->key_pool = init_plmr(chunk);
  return d;
}

extern "C" sdic* init_sdic(uint32_t n, uint32_t with_values) {
  uint32_t buckets = sdic_prime_above(n);
  sdic* d = init_sdic_buckets(buckets, buckets);
  if (with_values) d->values = init_dstr(32 * buckets);
  return d;
}

// The caller picks the bucket, which must be the one hash_str gives for this bucket count, or
// find_sdic will miss the key. Nothing is checked for duplicates or for the number limit, and the
// key is not entered in the table of strings.
extern "C" void append_sdic_entry(sdic* d, uint32_t b, const char* text, uint32_t n, uint32_t number) {
  sdic_entry** link = &d->buckets[b];
  if (*link == nullptr) note_bucket(&d->bucket_list, &d->list_used, &d->list_capacity, d->list_pool, b);
  while (*link != nullptr) link = &(*link)->next;
  sdic_entry* e = (sdic_entry*)alloc_plmr(d->entry_pool, sizeof(sdic_entry));
  e->key = (char*)alloc_plmr(d->key_pool, n + 1);
  memcpy(e->key, text, n);
  e->key[n] = '\0';
  e->length = n + 1;
  e->number = number;
  e->next = nullptr;
  *link = e;
  d->count++;
}

extern "C" void add_sdic_table(sdic* d) {
  if (d->offsets != nullptr) return;
  d->offsets = init_iarr(100);
  d->strings = init_dstr(1000);
  d->strings_use = 0;
}

extern "C" sdic_entry* find_sdic_entry(const char* s, const sdic* d) {
  // An empty string counts as absent here even though add_sdic stores it; its single zero byte can
  // still be found through find_sdic_n.
  if (s == nullptr || *s == '\0') return nullptr;
  return find_entry(d, hash_str(s, d->bucket_count), s, (uint32_t)strlen(s) + 1);
}

extern "C" uint32_t find_sdic(const char* s, const sdic* d) {
  sdic_entry* e = find_sdic_entry(s, d);
  return e ? e->number : P_NONE;
}

extern "C" uint32_t find_sdic_key(uint32_t key, const char* s, const sdic* d) {
  if (s == nullptr || *s == '\0') return P_NONE;
  char small[64];  // the pair of a short name needs no heap
  // Four bytes for the u32 and one for the terminator, so names of up to 59 characters fit in the
  // stack buffer.
  size_t length = strlen(s) + 5;
  dstr* buf = length <= sizeof small ? nullptr : init_dstr((uint32_t)length);
  char* bytes = buf != nullptr ? buf->text : small;
  uint32_t n = pair_key(bytes, key, s);
  sdic_entry* e = find_entry(d, hash_pair(key, s, d->bucket_count), bytes, n);
  rm_dstr(buf);
  return e ? e->number : P_NONE;
}

/* Every entry is hashed again under the new count, as the call that added
** it hashed it, and goes to the head of its new chain; the keys are
** distinct, so the chains' order changes no lookup. */
extern "C" void rehash_sdic(sdic* d, uint32_t buckets, uint32_t pair_keys) {
  if (buckets <= d->bucket_count) return;
  sdic_entry** table = (sdic_entry**)p_pool_alloc(nullptr, (uint64_t)buckets * sizeof(sdic_entry*));
  memset(table, 0, (size_t)buckets * sizeof(sdic_entry*));
  uint32_t capacity = buckets, used = 0;
  uint32_t* list = new_bucket_list(capacity);
  for (uint32_t i = 0; i < d->list_used; i++) {
    for (sdic_entry* e = d->buckets[d->bucket_list[i]]; e != nullptr;) {
      // The successor is read first because relinking the entry overwrites its next. Entries are
      // moved, not copied, so pointers to them stay valid.
      sdic_entry* next = e->next;
      uint32_t h;
      if (pair_keys) {
        uint32_t key = 0;
        memcpy(&key, e->key, 4);
        // Skips the four bytes of the u32 and leaves out the terminator, which gives the same
        // bucket as hash_pair.
        h = hash_bytes(key % buckets, (const unsigned char*)e->key + 4, e->length - 5, buckets);
      } else {
        // All stored bytes are hashed, as add_sdic_n does. A C-string key would have its
        // terminator hashed too and land elsewhere: "ab" in 11 buckets would move from 7 to 5,
        // where find_sdic does not look.
        h = hash_bytes(0, (const unsigned char*)e->key, e->length, buckets);
      }
      if (table[h] == nullptr) note_bucket(&list, &used, &capacity, nullptr, h);
      e->next = table[h];
      table[h] = e;
      e = next;
    }
  }
  p_free(d->buckets);
  p_pool_free(d->list_pool, d->bucket_list);
  d->buckets = table;
  d->bucket_count = buckets;
  d->bucket_list = list;
  d->list_used = used;
  d->list_capacity = capacity;
  // The new list is in the heap, so later growth and rm_sdic must not hand it to the old pool.
  d->list_pool = nullptr;
}

extern "C" uint32_t find_sdic_n(const void* buf, uint32_t n, const sdic* d) {
  uint32_t h = hash_bytes(0, (const unsigned char*)buf, n, d->bucket_count);
  sdic_entry* e = find_entry(d, h, buf, n);
  return e ? e->number : P_NONE;
}

extern "C" uint32_t find_sdic_ordered(const char* s, const sdic* d) {
  if (d->offsets == nullptr || s == nullptr || *s == '\0' || d->count == 0) return P_NONE;
  // The search is linear and gives the position, not the stored number. The count includes keys
  // that were never listed, so the offsets' capacity bounds the scan as well.
  for (uint32_t i = 0; i < d->count && i < d->offsets->capacity; i++) {
    uint32_t at = d->offsets->data[i];
    if (at < d->strings_use && strcmp(d->strings->text + at, s) == 0) return i;
  }
  return P_NONE;
}

extern "C" uint32_t add_sdic(sdic* d, const char* s, uint32_t number) {
  return add_entry(d, hash_str(s, d->bucket_count), s, (uint32_t)strlen(s) + 1, number, true);
}

extern "C" uint32_t add_sdic_key(sdic* d, uint32_t key, const char* s, uint32_t number) {
  dstr* buf = init_dstr((uint32_t)strlen(s) + 5);
  uint32_t n = pair_key(buf->text, key, s);
  uint32_t count = add_entry(d, hash_pair(key, s, d->bucket_count), buf->text, n, number, false);
  rm_dstr(buf);
  return count;
}

extern "C" uint32_t add_sdic_n(sdic* d, const void* buf, uint32_t n, uint32_t number) {
  uint32_t h = hash_bytes(0, (const unsigned char*)buf, n, d->bucket_count);
  return add_entry(d, h, buf, n, number, false);
}

extern "C" uint32_t set_sdic_num(sdic* d, const char* s, uint32_t number) {
  // The number is checked before the lookup, so one that is too big is reported even when the key
  // is absent.
  check_number(number);
  sdic_entry* e = find_sdic_entry(s, d);
  if (e != nullptr) e->number = number;
  return 1;
}

extern "C" uint32_t remove_sdic(sdic* d, const char* s) {
  if (s == nullptr || *s == '\0') return d->count;
  uint32_t length = (uint32_t)strlen(s) + 1;
  sdic_entry** link = &d->buckets[hash_str(s, d->bucket_count)];
  // link points at the pointer that leads to the entry, so the head of a chain needs no special
  // case. The entry's memory stays in the pools until clear_sdic or rm_sdic, and the bucket stays
  // in the list even when its chain becomes empty.
  for (; *link != nullptr; link = &(*link)->next) {
    sdic_entry* e = *link;
    if (e->length == length && memcmp(e->key, s, length) == 0) {
      *link = e->next;
      d->count--;
      break;
    }
  }
  return d->count;
}

extern "C" uint32_t get_sdic_str(dstr* dst, const char* s, const sdic* d) {
  uint32_t number = find_sdic(s, d);
  // A key's number doubles as the offset of its value. A number outside the store empties dst but
  // is still returned, so an empty dst alone does not mean that the key is absent.
  if (number == P_NONE || d->values == nullptr || number >= d->values_use) {
    set_dstr(dst, "");
    return number;
  }
  const char* value = d->values->text + number;
  setn_dstr(dst, value, (uint32_t)strnlen(value, d->values_use - number));
  return number;
}

extern "C" uint32_t set_sdic_str(sdic* d, const char* s, const char* value) {
  if (d->values == nullptr) d->values = init_dstr(32 * d->bucket_count);
  uint64_t length = strlen(value);
  uint32_t number = find_sdic(s, d);
  // Overwrites in place only when the text now stored is at least as long. Once "xyz" has been
  // replaced by "uv", its length counts as 2, so another three-letter value goes to the end.
  if (number != P_NONE && number < d->values_use &&
      strnlen(d->values->text + number, d->values_use - number) >= length) {
    memcpy(d->values->text + number, value, length + 1);
    return d->count;
  }
  // The new value starts at the first free byte and the key is renumbered to it; an older value's
  // bytes stay unused until a clear. With "xyz" at 0 and "q" at 4, "longer" for the second key
  // goes to 6 and the next free byte becomes 13.
  uint32_t offset = d->values_use;
  add_sdic(d, s, offset);
  uint64_t need = offset + 1 + length;
  if (need > d->values->capacity) {
    uint64_t grown = (uint64_t)(1.3 * (double)d->values->capacity);
    // Grows by about 1.3 times, or to the exact need if that is more: a capacity of 353 with 414
    // bytes needed becomes 458.
    resize_dstr(d->values, need > grown ? need : grown);
  }
  memcpy(d->values->text + offset, value, length + 1);
  d->values_use = (uint32_t)need;
  d->values->length = d->values_use;
  return d->count;
}

extern "C" void clear_sdic(sdic* d) {
  // The chains point into the pools reset below, so each filled bucket has to be emptied. A bucket
  // listed twice, after a removal emptied it and a later key refilled it, is merely cleared twice.
  for (uint32_t i = 0; i < d->list_used; i++) d->buckets[d->bucket_list[i]] = nullptr;
  reset_plmr(d->entry_pool);
  reset_plmr(d->key_pool);
  d->count = 0;
  d->values_use = 0;
  d->strings_use = 0;
  d->list_used = 0;
  d->bucket_list[0] = P_SEQ_END;
}

extern "C" void rm_sdic(sdic* d) {
  if (d == nullptr) return;
  p_free(d->buckets);
  p_pool_free(d->list_pool, d->bucket_list);
  rm_plmr(d->entry_pool);
  rm_plmr(d->key_pool);
  rm_dstr(d->values);
  rm_iarr(d->offsets);
  rm_dstr(d->strings);
  p_free(d);
}

extern "C" void add_sdic_words(sdic* d, const char* name) {
  vstream* vs = p_fopen(name, "rb");
  if (vs == nullptr) {
    p_reportf(P_ERROR, "Unable to open %s.", name);
    return;
  }
  dstr* line = init_dstr(1000);
  while (read_line_dstr(line, vs)) {
    // Cuts at the first CR or LF, so "apple" is the same key whatever its line end.
    line->text[strcspn(line->text, "\r\n")] = '\0';
    // Words already present keep their number. An empty line passes this test every time, but
    // add_sdic finds the stored empty key, so it is counted once.
    if (find_sdic(line->text, d) == P_NONE) add_sdic(d, line->text, 1);
  }
  end_cookie_fs(vs);
  p_fclose(vs);
  rm_dstr(line);
}

extern "C" sdic* read_sdic_words(const char* name) {
  // Opened only to see that the file exists, so a missing one gives a single report and no
  // dictionary is made.
  vstream* vs = p_fopen(name, "rb");
  if (vs == nullptr) {
    p_reportf(P_ERROR, "Unable to open %s.", name);
    return nullptr;
  }
  p_fclose(vs);
  sdic* d = init_sdic(14057, 0);
  add_sdic_words(d, name);
  return d;
}

/* ======================================================================
** imap
*/

namespace {

// The product wraps modulo 2^32 before the remainder is taken: key 1000 becomes 2212804856, which
// is bucket 9 of 11.
uint32_t imap_bucket(uint32_t key, uint32_t buckets) { return (uint32_t)(key * 62342347u) % buckets; }

}  // namespace

extern "C" imap* init_imap(uint32_t n) {
  imap* m = (imap*)p_calloc(sizeof(imap));
  m->bucket_count = sdic_prime_above(n);
  m->buckets = (imap_entry**)p_calloc(m->bucket_count * (uint32_t)sizeof(imap_entry*));
  m->list_capacity = m->bucket_count;
  m->bucket_list = new_bucket_list(m->list_capacity);
  m->entry_pool = init_plmr(m->bucket_count);
  return m;
}

extern "C" uint32_t set_imap(imap* m, uint32_t key, uint32_t value) {
  check_number(value);
  uint32_t h = imap_bucket(key, m->bucket_count);
  if (m->buckets[h] == nullptr) {
    // Same rule as in add_entry: the bucket is noted when its first entry arrives. An imap's list
    // is always in the heap, hence the NULL pool.
    note_bucket(&m->bucket_list, &m->list_used, &m->list_capacity, nullptr, h);
  } else {
    for (imap_entry* e = m->buckets[h]; e != nullptr; e = e->next) {
      if (e->key == key) {
        e->value = value;
        return m->count;
      }
    }
  }
  imap_entry* e = (imap_entry*)alloc_plmr(m->entry_pool, sizeof(imap_entry));
  e->key = key;
  e->value = value;
  e->next = m->buckets[h];
  m->buckets[h] = e;
  return ++m->count;
}

extern "C" uint32_t find_imap(uint32_t key, const imap* m) {
  for (imap_entry* e = m->buckets[imap_bucket(key, m->bucket_count)]; e != nullptr; e = e->next)
    if (e->key == key) return e->value;
  return P_NONE;
}

extern "C" void clear_imap(imap* m) {
  for (uint32_t i = 0; i < m->list_used; i++) m->buckets[m->bucket_list[i]] = nullptr;
  reset_plmr(m->entry_pool);
  m->count = 0;
  m->list_used = 0;
  m->bucket_list[0] = P_SEQ_END;
}

extern "C" void rm_imap(imap* m) {
  if (m == nullptr) return;
  p_free(m->buckets);
  p_free(m->bucket_list);
  rm_plmr(m->entry_pool);
  p_free(m);
}
