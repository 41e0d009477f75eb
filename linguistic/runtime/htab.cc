/*
** The string-keyed hash table (see htab.h). Keys hash with the classic
** times-33 string hash, which the table then mixes so that keys differing
** only in their last bytes spread over the buckets. Tested by htab_test.cc.
*/
#include "htab.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

namespace {

// Each size is roughly twice the one before, and grow_htab moves one step at a time. The last one
// still fits 32 bits.
const uint32_t kPrimes[HTAB_PRIME_COUNT] = {
    53,       97,       193,      389,       769,       1543,      3079,
    6151,     12289,    24593,    49157,     98317,     196613,    393241,
    786433,   1572869,  3145739,  6291469,   12582917,  25165843,  50331653,
    100663319, 201326611, 402653189, 805306457, 1610612741};

// The entry count above which a table of this size grows. Size 53 gives 34.45, rounded up to 35,
// so the 36th insertion moves the table to 97 buckets.
uint32_t grow_limit_of(uint32_t size) { return (uint32_t)ceilf(0.65f * (float)size); }

// n must lie from 1 to 31, since a shift by 32 is undefined; the callers pass 14 and 10.
uint32_t rotr(uint32_t h, unsigned n) { return (h >> n) | (h << (32 - n)); }

/* The entry holding key in its chain, with the entry before it. */
htab_entry* find_entry(htab* t, const char* key, uint32_t hash, htab_entry** prev_out) {
  // prev stays NULL for the head of a chain, which tells remove_htab to change the bucket itself.
  // On a miss *prev_out is not written.
  htab_entry* prev = nullptr;
  for (htab_entry* e = t->buckets[hash % t->size]; e != nullptr; prev = e, e = e->next) {
    // The stored hash is compared first, so the key comparison runs only for entries whose full
    // hash agrees.
    if (e->hash == hash && t->equal(e->key, key)) {
      if (prev_out) *prev_out = prev;
      return e;
    }
  }
  return nullptr;
}

}  // namespace

extern "C" uint32_t prime_htab(uint32_t i) { return i < HTAB_PRIME_COUNT ? kPrimes[i] : 0; }

extern "C" uint32_t hash_str_htab(const char* key) {
  uint32_t h = 5381;
  // Bytes are read as signed on every platform, so a byte of 0xE9 adds -23 modulo 2^32 whatever
  // the sign of plain char. The empty key gives 5381 and "a" gives 5381 x 33 + 97 = 177670.
  for (const signed char* p = (const signed char*)key; *p != 0; p++) h = h * 33 + (uint32_t)(int32_t)*p;
  return h;
}

extern "C" uint32_t mix_hash_htab(uint32_t h) {
  h = h + ~(h << 9);
  h = h ^ rotr(h, 14);
  h = h * 17;
  h = h ^ rotr(h, 10);
  return h;
}

extern "C" int equal_str_htab(const char* a, const char* b) { return strcmp(a, b) == 0; }

extern "C" htab* init_htab(void) {
  htab* t = (htab*)malloc(sizeof(htab));
  if (t == nullptr) return nullptr;
  t->buckets = (htab_entry**)calloc(kPrimes[0], sizeof(htab_entry*));
  if (t->buckets == nullptr) {
    free(t);
    return nullptr;
  }
  t->size = kPrimes[0];
  t->count = 0;
  t->grow_limit = grow_limit_of(t->size);
  t->prime_index = 0;
  t->hash = hash_str_htab;
  t->equal = equal_str_htab;
  return t;
}

// Returns 0 with the table intact at the last size or when memory runs out. Entries are relinked
// by their stored hash, never copied, so their addresses stay valid, though the order within a
// chain may change.
extern "C" int grow_htab(htab* t) {
  if (t->prime_index >= HTAB_PRIME_COUNT - 1) return 0;
  uint32_t old_size = t->size;
  uint32_t new_size = kPrimes[t->prime_index + 1];
  htab_entry** fresh = (htab_entry**)calloc(new_size, sizeof(htab_entry*));
  if (fresh != nullptr) {
    for (uint32_t b = 0; b < old_size; b++) {
      htab_entry* e = t->buckets[b];
      while (e != nullptr) {
        htab_entry* next = e->next;
        uint32_t nb = e->hash % new_size;
        e->next = fresh[nb];
        fresh[nb] = e;
        e = next;
      }
    }
    free(t->buckets);
    t->buckets = fresh;
  } else {
    /* No room for a second array: enlarge the one we have and move, bucket
    ** by bucket, the entries whose bucket changes. */
    htab_entry** grown = (htab_entry**)realloc(t->buckets, (size_t)new_size * sizeof(htab_entry*));
    if (grown == nullptr) return 0;
    // realloc leaves the added part undefined, and those buckets must be empty before entries move
    // into them.
    memset(grown + old_size, 0, (size_t)(new_size - old_size) * sizeof(htab_entry*));
    t->buckets = grown;
    for (uint32_t b = 0; b < old_size; b++) {
      htab_entry** link = &grown[b];
      while (*link != nullptr) {
        htab_entry* e = *link;
        uint32_t nb = e->hash % new_size;
        // An entry moved to a later old bucket is met again there, but its bucket under new_size
        // is then b, so it stays.
        if (nb == b) {
          link = &e->next;
          continue;
        }
        *link = e->next;
        e->next = grown[nb];
        grown[nb] = e;
      }
    }
  }
  t->prime_index++;
  t->size = new_size;
  t->grow_limit = grow_limit_of(new_size);
  return 1;
}

extern "C" int insert_htab(htab* t, const char* key, void* value) {
  t->count++;
  // A failed growth is ignored, since the table still works with longer chains. It must come
  // before the bucket is computed, which depends on size.
  if (t->count > t->grow_limit) (void)grow_htab(t);
  htab_entry* e = (htab_entry*)malloc(sizeof(htab_entry));
  char* copy = e ? strdup(key) : nullptr;
  if (copy == nullptr) {
    free(e);
    t->count--;
    return 0;
  }
  e->key = copy;
  e->value = value;
  e->hash = mix_hash_htab(t->hash(key));
  uint32_t b = e->hash % t->size;
  // No search for an existing key: a second insertion of the same key goes in front and hides the
  // older entry until it is removed.
  e->next = t->buckets[b];
  t->buckets[b] = e;
  return 1;
}

// NULL means either no entry or an entry whose value is NULL.
extern "C" void* search_htab(htab* t, const char* key) {
  htab_entry* e = find_entry(t, key, mix_hash_htab(t->hash(key)), nullptr);
  return e ? e->value : nullptr;
}

// Frees the entry and its key copy, and hands the value back to the caller. If the key was
// inserted twice, the newer entry goes and the older one is found again.
extern "C" void* remove_htab(htab* t, const char* key) {
  uint32_t hash = mix_hash_htab(t->hash(key));
  htab_entry* prev = nullptr;
  htab_entry* e = find_entry(t, key, hash, &prev);
  if (e == nullptr) return nullptr;
  if (prev != nullptr) prev->next = e->next;
  else t->buckets[hash % t->size] = e->next;
  t->count--;
  void* value = e->value;
  free(e->key);
  free(e);
  return value;
}

// Frees the entries and the key copies but not the values, which stay with the caller.
extern "C" void rm_htab(htab* t) {
  if (t == nullptr) return;
  for (uint32_t b = 0; b < t->size; b++) {
    htab_entry* e = t->buckets[b];
    while (e != nullptr) {
      htab_entry* next = e->next;
      free(e->key);
      free(e);
      e = next;
    }
  }
  free(t->buckets);
  free(t);
}

// The iterator already stands on the first entry, or on NULL for an empty table, so read entry
// before the first next_iter_htab. Growing the table meanwhile relinks the chains and upsets the
// walk.
extern "C" htab_iter* iter_htab(htab* t) {
  htab_iter* it = (htab_iter*)malloc(sizeof(htab_iter));
  if (it == nullptr) return nullptr;
  it->table = t;
  it->prev = nullptr;
  it->entry = nullptr;
  it->bucket = 0;
  while (it->bucket < t->size && t->buckets[it->bucket] == nullptr) it->bucket++;
  if (it->bucket < t->size) it->entry = t->buckets[it->bucket];
  return it;
}

// Finishes the current chain before looking for the next bucket in use. prev follows within a
// chain and is NULL at its head. After the last entry, further calls keep returning NULL.
extern "C" htab_entry* next_iter_htab(htab_iter* it) {
  if (it->entry == nullptr) return nullptr;
  if (it->entry->next != nullptr) {
    it->prev = it->entry;
    it->entry = it->entry->next;
    return it->entry;
  }
  it->prev = nullptr;
  it->entry = nullptr;
  htab* t = it->table;
  for (it->bucket++; it->bucket < t->size; it->bucket++) {
    if (t->buckets[it->bucket] != nullptr) {
      it->entry = t->buckets[it->bucket];
      break;
    }
  }
  return it->entry;
}
