/*
** The string-keyed hash table of the linguistic library. It holds the
** thread registry and every thread's map of in-memory files, so it sits
** below the tracked allocator: its memory comes from malloc and free, and it
** reports a failed allocation through its results. Chains hang off a bucket
** array whose size steps through a fixed list of primes.
*/
#ifndef PM_HTAB_H
#define PM_HTAB_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One stored pair. The table owns the key (a copy made on insert) and never
** frees the value. */
typedef struct htab_entry {
  char* key;
  void* value;
  uint32_t hash;            /* mixed hash of the key */
  struct htab_entry* next;  /* next entry of the same chain */
} htab_entry;

typedef struct htab {
  uint32_t size;          /* bucket count, a prime of the list */
  htab_entry** buckets;
  uint32_t count;         /* entries stored */
  uint32_t grow_limit;    /* ceil(0.65 x size), single precision */
  uint32_t prime_index;   /* position of size in the prime list, 0 to 25 */
  uint32_t (*hash)(const char* key);
  int (*equal)(const char* a, const char* b);
} htab;

/* A position in a walk over every entry; freed with free(). */
typedef struct htab_iter {
  htab* table;
  htab_entry* entry;  /* current entry, NULL at the end */
  htab_entry* prev;   /* entry before it in the same chain, or NULL */
  uint32_t bucket;    /* bucket of the current entry; size at the end */
} htab_iter;

#define HTAB_PRIME_COUNT 26

/* The bucket count at prime index i (0 to 25). */
uint32_t prime_htab(uint32_t i);

/* The key hash: h = h x 33 + c from 5381 over the key's bytes taken as
** signed 8-bit values, in 32-bit arithmetic. */
uint32_t hash_str_htab(const char* key);
/* The mixing applied by the table to a key hash; the bucket is the mixed
** hash modulo the bucket count. */
uint32_t mix_hash_htab(uint32_t h);
/* 1 when the two terminated keys are equal byte for byte, else 0. */
int equal_str_htab(const char* a, const char* b);

/* A new empty table of 53 buckets (grow limit 35); NULL without memory. */
htab* init_htab(void);
/* Adds (copy of key, value) at the head of the key's chain; a key already
** present is shadowed, not replaced. Grows the table once the count passes
** the grow limit (a failed growth is ignored). Non-zero on success; 0, with
** the table as it was, when the entry cannot be allocated. */
int insert_htab(htab* t, const char* key, void* value);
/* The value of the newest entry of the key, or NULL. */
void* search_htab(htab* t, const char* key);
/* Unlinks the newest entry of the key, frees its key and returns its value
** (NULL when absent). */
void* remove_htab(htab* t, const char* key);
/* Moves the table to the next prime. 0 when it is at the last prime or no
** memory can be had (the table stays usable); else non-zero. */
int grow_htab(htab* t);
/* Frees every key, every entry, the buckets and the table; values are left
** alone. NULL is accepted. */
void rm_htab(htab* t);
/* A walk positioned on the first entry of the first non-empty bucket (for
** an empty table: entry NULL, bucket = size); NULL without memory. */
htab_iter* iter_htab(htab* t);
/* Steps a walk to the next entry (same chain first, then the next non-empty
** bucket); returns the new current entry, NULL at the end. */
htab_entry* next_iter_htab(htab_iter* it);

#ifdef __cplusplus
}
#endif
#endif /* PM_HTAB_H */
