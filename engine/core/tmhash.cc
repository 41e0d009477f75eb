/*
** The engine's chained hash table (vq_hash) and its growable pointer array
** (vq_ptrarray). Every engine module keys its tables with the first and keeps
** its lists in the second; see vqi_containers.h for the records.
**
** The hash table keeps all its entries on one doubly linked list. The
** entries of one bucket are one unbroken run of that list: the bucket names
** the first entry of its run and counts its length, so a lookup walks at most
** that many entries. A new entry goes in front of its bucket's run, or at the
** head of the list when its bucket is empty. Buckets start at 8 and double
** whenever the entries outnumber them; a rehash takes the entries off the
** list from its head and links them again one by one, so the order of the
** list after a rehash follows from the hash values alone.
**
** Tested by containers_test.cc.
*/
#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_containers.h"

#define VQ_PTRARRAY_POOLLESS_SLOTS 80

/* ------------------------------------------------------------------------
** Keys
*/

/* A key as the table sees it after the caller's (key, length) is made
** canonical for the table's kind. */
typedef struct hash_key {
  const void* key;   /* the key bytes, the pointer key, or none */
  uint32_t length;   /* byte length, or the integer key */
} hash_key;

static inline uint8_t ascii_lower(uint8_t b) {
  return (b >= 'A' && b <= 'Z') ? (uint8_t)(b + ('a' - 'A')) : b;
}

/* Absolute value of h taken as a signed 32-bit number (the most negative
** number stays as it is). */
static inline uint32_t abs32(uint32_t h) {
  return (int32_t)h < 0 ? 0u - h : h;
}

/* Makes (key, length) canonical for the table's kind:
**   integer keys keep the length as the key and no key pointer;
**   pointer keys keep the pointer and length 0;
**   a text key given with a length below 1 is measured up to and including
**   its terminator, so a key copy holds the whole text;
**   a byte key with a negative length is an empty key;
**   a missing text or byte key is an empty key. */
static hash_key key_make(const vq_hash* table, const void* key, int32_t length) {
  hash_key k;
  switch (table->kind) {
    case VQ_HASH_INT:
      k.key = NULL;
      k.length = (uint32_t)length;
      break;
    case VQ_HASH_PTR:
      k.key = key;
      k.length = 0;
      break;
    case VQ_HASH_TEXT:
      k.key = key;
      if (!key) {
        k.length = 0;
      } else if (length < 1) {
        size_t n = strlen((const char*)key) + 1;
        k.length = n > (size_t)INT32_MAX ? (uint32_t)INT32_MAX : (uint32_t)n;
      } else {
        k.length = (uint32_t)length;
      }
      break;
    default:
      assert(table->kind == VQ_HASH_BYTES);
      k.key = key;
      k.length = (key && length > 0) ? (uint32_t)length : 0;
      break;
  }
  return k;
}

/* The hash of a canonical key. Text keys stop at their first terminator
** (which is hashed), as their comparison does. */
static uint32_t key_hash(const vq_hash* table, const hash_key* k) {
  uint32_t h = 0;
  switch (table->kind) {
    case VQ_HASH_INT: {
      int32_t v = (int32_t)k->length;
      return (uint32_t)(v >> 8) ^ ((uint32_t)v << 8) ^ (uint32_t)v;
    }
    case VQ_HASH_PTR: {
      uint32_t p = (uint32_t)(uintptr_t)k->key;
      return (p >> 8) ^ (p << 8) ^ p;
    }
    case VQ_HASH_TEXT: {
      const uint8_t* s = (const uint8_t*)k->key;
      for (uint32_t i = 0; i < k->length; i++) {
        h = h ^ ascii_lower(s[i]) ^ (h << 3);
        if (s[i] == 0) break;
      }
      return abs32(h);
    }
    default: {
      const int8_t* s = (const int8_t*)k->key;
      for (uint32_t i = 0; i < k->length; i++) h = h ^ (h << 3) ^ (uint32_t)(int32_t)s[i];
      return abs32(h);
    }
  }
}

/* Orders an entry's key against a canonical key: 0 when they are equal;
** otherwise by the length difference, then by the first differing byte (text
** and byte keys) or by the low 32 bits (pointer keys). */
static int key_compare(const vq_hash* table, const vq_hash_entry* e, const hash_key* k) {
  switch (table->kind) {
    case VQ_HASH_INT:
      return e->key_length == k->length ? 0 : (e->key_length < k->length ? -1 : 1);
    case VQ_HASH_PTR: {
      if (e->key == k->key) return 0;
      uint32_t a = (uint32_t)(uintptr_t)e->key, b = (uint32_t)(uintptr_t)k->key;
      if (a != b) return a < b ? -1 : 1;
      return (uintptr_t)e->key < (uintptr_t)k->key ? -1 : 1;
    }
    case VQ_HASH_TEXT: {
      if (e->key_length != k->length) return (int)((int64_t)e->key_length - (int64_t)k->length);
      const uint8_t* a = (const uint8_t*)e->key;
      const uint8_t* b = (const uint8_t*)k->key;
      for (uint32_t i = 0; i < k->length; i++) {
        uint8_t x = ascii_lower(a[i]), y = ascii_lower(b[i]);
        if (x != y) return (int)x - (int)y;
        if (x == 0) break;
      }
      return 0;
    }
    default: {
      if (e->key_length != k->length) return (int)((int64_t)e->key_length - (int64_t)k->length);
      if (k->length == 0) return 0;
      return memcmp(e->key, k->key, k->length);
    }
  }
}

/* ------------------------------------------------------------------------
** Entry storage: from the table's arena when it has one, else the heap.
*/

static void* table_alloc(vq_hash* table, size_t size) {
  if (table->arena) {
    int rc = 0;
    return vqi_arena_alloc(table->arena, size, &rc);
  }
  return malloc(size);
}

static void table_free(vq_hash* table, void* piece) {
  if (!table->arena) free(piece);
}

/* Copies a canonical key into dst of k->length + 1 bytes: a text key up to
** its first terminator (the rest zeroed), a byte key whole; the copy always
** ends with a terminator. */
static void key_copy_into(const vq_hash* table, uint8_t* dst, const hash_key* k) {
  size_t n = k->length;
  if (table->kind == VQ_HASH_TEXT) {
    const void* nul = memchr(k->key, 0, n);
    if (nul) n = (size_t)((const uint8_t*)nul - (const uint8_t*)k->key);
  }
  memcpy(dst, k->key, n);
  memset(dst + n, 0, (size_t)k->length + 1 - n);
}

/* The entry's key as a canonical key. */
static inline hash_key entry_key(const vq_hash_entry* e) {
  hash_key k = {e->key, e->key_length};
  return k;
}

/* ------------------------------------------------------------------------
** Buckets and the list of all entries
*/

/* The first entry of key k in bucket b, or none. */
static vq_hash_entry* bucket_find(const vq_hash* table, uint32_t b, const hash_key* k) {
  const vq_hash_bucket* bucket = &table->buckets[b];
  vq_hash_entry* e = bucket->first;
  for (uint32_t i = 0; i < bucket->count; i++, e = e->next) {
    assert(e != NULL);
    if (key_compare(table, e, k) == 0) return e;
  }
  return NULL;
}

/* The first entry of key k, or none. */
static vq_hash_entry* table_find(const vq_hash* table, const hash_key* k) {
  if (table->bucket_count == 0) return NULL;
  return bucket_find(table, key_hash(table, k) & (table->bucket_count - 1), k);
}

/* Links e in front of its bucket's run, or at the head of the list when the
** bucket is empty; the bucket then starts with e. */
static void entry_link(vq_hash* table, vq_hash_entry* e, uint32_t hash) {
  vq_hash_bucket* bucket = &table->buckets[hash & (table->bucket_count - 1)];
  if (bucket->count > 0) {
    vq_hash_entry* before = bucket->first;
    assert(before != NULL);
    e->next = before;
    e->prev = before->prev;
    if (before->prev) {
      before->prev->next = e;
    } else {
      assert(table->head == before);
      table->head = e;
    }
    before->prev = e;
  } else {
    assert(bucket->first == NULL);
    e->prev = NULL;
    e->next = table->head;
    if (table->head) table->head->prev = e;
    table->head = e;
  }
  bucket->count++;
  bucket->first = e;
}

/* Takes e off the list and out of bucket b. */
static void entry_unlink(vq_hash* table, vq_hash_bucket* bucket, vq_hash_entry* e) {
  assert(bucket->count > 0);
  if (e->prev) {
    e->prev->next = e->next;
  } else {
    assert(table->head == e);
    table->head = e->next;
  }
  if (e->next) e->next->prev = e->prev;
  if (bucket->first == e) bucket->first = e->next;
  bucket->count--;
  if (bucket->count == 0) bucket->first = NULL;
}

/* Replaces the buckets by n zeroed ones and links every entry again, taking
** them off the old list from its head. Returns 1, or 0 when the buckets
** cannot be made (nothing changes then). */
static int table_rehash(vq_hash* table, uint32_t n) {
  assert(n >= VQ_HASH_FIRST_BUCKETS && (n & (n - 1)) == 0);
  vq_hash_bucket* buckets = (vq_hash_bucket*)calloc(n, sizeof(vq_hash_bucket));
  if (!buckets) return 0;
  vq_hash_entry* e = table->head;
  free(table->buckets);
  table->buckets = buckets;
  table->bucket_count = n;
  table->head = NULL;
  while (e) {
    vq_hash_entry* next = e->next;
    hash_key k = entry_key(e);
    entry_link(table, e, key_hash(table, &k));
    e = next;
  }
  return 1;
}

/* Frees an entry that is not (or no longer) linked, with its key copy. */
static void entry_free(vq_hash* table, vq_hash_entry* e) {
  if (table->copy_keys && e->key) table_free(table, (void*)e->key);
  table_free(table, e);
}

/* Adds a new entry of k with value. Returns it, or none when it cannot be
** stored (nothing changes then). */
static vq_hash_entry* table_add(vq_hash* table, const hash_key* k, uint32_t hash, void* value) {
  vq_hash_entry* e = (vq_hash_entry*)table_alloc(table, sizeof(vq_hash_entry));
  if (!e) return NULL;
  memset(e, 0, sizeof(*e));
  if (table->copy_keys && k->key) {
    uint8_t* copy = (uint8_t*)table_alloc(table, (size_t)k->length + 1);
    if (!copy) {
      table_free(table, e);
      return NULL;
    }
    key_copy_into(table, copy, k);
    e->key = copy;
  } else {
    e->key = k->key;
  }
  e->key_length = k->length;

  table->count++;
  if (table->bucket_count == 0) {
    if (!table_rehash(table, VQ_HASH_FIRST_BUCKETS)) {
      table->count--;
      entry_free(table, e);
      return NULL;
    }
  } else if (table->count > table->bucket_count && table->bucket_count <= UINT32_MAX / 2) {
    /* A failed doubling leaves the table as it was: chains grow longer. */
    (void)table_rehash(table, table->bucket_count * 2);
  }
  entry_link(table, e, hash);
  e->value = value;
  return e;
}

/* ------------------------------------------------------------------------
** Hash table operations
*/

static int hash_init(vq_hash* table, int kind, int copy_keys, int use_arena, uint32_t keep_duplicates) {
  assert(table != NULL);
  memset(table, 0, sizeof(*table));
  if (kind < VQ_HASH_INT || kind > VQ_HASH_BYTES) return VQ_E_ARG;
  table->kind = (uint8_t)kind;
  table->copy_keys = (copy_keys && (kind == VQ_HASH_TEXT || kind == VQ_HASH_BYTES)) ? 1 : 0;
  table->keep_duplicates = keep_duplicates;
  if (use_arena) {
    vq_arena* arena = (vq_arena*)malloc(sizeof(vq_arena));
    if (!arena) return VQ_E_MEMORY;
    int rc = vqi_arena_init(arena, VQ_HASH_ARENA_KB);
    if (rc != 0) {
      vqi_arena_destroy(arena);
      free(arena);
      return rc;
    }
    vqi_arena_enable(arena, 1);
    table->arena = arena;
  }
  return 0;
}

/* See vqi_containers.h. */
int vqi_hash_init(vq_hash* table, int kind, int copy_keys, int use_arena) {
  return hash_init(table, kind, copy_keys, use_arena, 0);
}

/* See vqi_containers.h. */
int vqi_hash_init_multi(vq_hash* table, int kind, int copy_keys, int use_arena) {
  return hash_init(table, kind, copy_keys, use_arena, 1);
}

/* See vqi_containers.h. */
int vqi_hash_put_ex(vq_hash* table, const void* key, int32_t length, void* value, void** old) {
  assert(table != NULL && table->kind != 0);
  hash_key k = key_make(table, key, length);
  uint32_t hash = key_hash(table, &k);
  if (old) *old = NULL;
  if (!table->keep_duplicates && table->bucket_count > 0) {
    vq_hash_entry* e = bucket_find(table, hash & (table->bucket_count - 1), &k);
    if (e) {
      if (old) *old = e->value;
      e->value = value;
      return 1;
    }
  }
  if (!table_add(table, &k, hash, value)) {
    if (old) *old = value;
    return 1;
  }
  return 0;
}

/* See vqi_containers.h. */
void* vqi_hash_put(vq_hash* table, const void* key, int32_t length, void* value) {
  void* old = NULL;
  (void)vqi_hash_put_ex(table, key, length, value, &old);
  return old;
}

/* See vqi_containers.h. */
int vqi_hash_lookup(const vq_hash* table, const void* key, int32_t length, void** value) {
  assert(table != NULL);
  if (table->bucket_count == 0) return 0;
  hash_key k = key_make(table, key, length);
  vq_hash_entry* e = table_find(table, &k);
  if (!e) return 0;
  if (value) *value = e->value;
  return 1;
}

/* See vqi_containers.h. */
void* vqi_hash_get(const vq_hash* table, const void* key, int32_t length) {
  void* value = NULL;
  return vqi_hash_lookup(table, key, length, &value) ? value : NULL;
}

/* See vqi_containers.h. */
void** vqi_hash_slot_get(vq_hash* table, const void* key, int32_t length) {
  assert(table != NULL);
  if (table->bucket_count == 0) return NULL;
  hash_key k = key_make(table, key, length);
  vq_hash_entry* e = table_find(table, &k);
  return e ? &e->value : NULL;
}

/* See vqi_containers.h. */
void** vqi_hash_slot_get_or_add(vq_hash* table, const void* key, int32_t length, void* value) {
  assert(table != NULL && table->kind != 0);
  hash_key k = key_make(table, key, length);
  uint32_t hash = key_hash(table, &k);
  vq_hash_entry* e = NULL;
  if (table->bucket_count > 0) e = bucket_find(table, hash & (table->bucket_count - 1), &k);
  if (!e) e = table_add(table, &k, hash, value);
  return e ? &e->value : NULL;
}

/* See vqi_containers.h. */
void* vqi_hash_remove(vq_hash* table, const void* key, int32_t length) {
  assert(table != NULL);
  if (table->bucket_count == 0) return NULL;
  hash_key k = key_make(table, key, length);
  uint32_t b = key_hash(table, &k) & (table->bucket_count - 1);
  vq_hash_entry* e = bucket_find(table, b, &k);
  if (!e) return NULL;
  entry_unlink(table, &table->buckets[b], e);
  void* value = e->value;
  entry_free(table, e);
  assert(table->count > 0);
  table->count--;
  return value;
}

/* See vqi_containers.h. */
void vqi_hash_clear(vq_hash* table) {
  assert(table != NULL);
  if (table->arena) {
    vqi_arena_reset(table->arena);
  } else {
    vq_hash_entry* e = table->head;
    while (e) {
      vq_hash_entry* next = e->next;
      entry_free(table, e);
      e = next;
    }
  }
  free(table->buckets);
  table->buckets = NULL;
  table->bucket_count = 0;
  table->head = NULL;
  table->count = 0;
}

/* See vqi_containers.h. */
void vqi_hash_destroy(vq_hash* table) {
  assert(table != NULL);
  vqi_hash_clear(table);
  if (table->arena) {
    vqi_arena_destroy(table->arena);
    free(table->arena);
    table->arena = NULL;
  }
}

/* Makes the first entry of the iterator's key among the next remaining
** entries of its bucket, starting at e, the current one. */
static void iter_seek(vq_hash_iter* iter, vq_hash_entry* e, uint32_t remaining) {
  hash_key k = {iter->key, iter->key_length};
  while (remaining > 0) {
    assert(e != NULL);
    remaining--;
    if (key_compare(iter->table, e, &k) == 0) {
      iter->current = e;
      iter->remaining = remaining;
      return;
    }
    e = e->next;
  }
  iter->current = NULL;
  iter->remaining = 0;
}

/* See vqi_containers.h. */
int vqi_hash_iter_init(vq_hash* table, const void* key, int32_t length, vq_hash_iter* iter) {
  assert(table != NULL && iter != NULL);
  memset(iter, 0, sizeof(*iter));
  hash_key k = key_make(table, key, length);
  if (table->copy_keys && k.key) {
    uint8_t* copy = (uint8_t*)malloc((size_t)k.length + 1);
    if (!copy) return VQ_E_MEMORY;
    key_copy_into(table, copy, &k);
    k.key = copy;
    iter->owns_key = 1;
  }
  iter->table = table;
  iter->key = k.key;
  iter->key_length = k.length;
  if (table->bucket_count == 0) return 0;
  iter->bucket = key_hash(table, &k) & (table->bucket_count - 1);
  const vq_hash_bucket* bucket = &table->buckets[iter->bucket];
  iter_seek(iter, bucket->first, bucket->count);
  return 0;
}

/* See vqi_containers.h. */
int vqi_hash_iter_more(const vq_hash_iter* iter) {
  return iter->current != NULL;
}

/* See vqi_containers.h. */
void* vqi_hash_iter_next_value(vq_hash_iter* iter) {
  vq_hash_entry* e = iter->current;
  if (!e) return NULL;
  void* value = e->value;
  iter_seek(iter, e->next, iter->remaining);
  return value;
}

/* See vqi_containers.h. */
void vqi_hash_iter_free(vq_hash_iter* iter) {
  if (iter->owns_key) free((void*)iter->key);
  memset(iter, 0, sizeof(*iter));
}

/* ------------------------------------------------------------------------
** Pointer array
*/

/* See vqi_containers.h. */
void vqi_noop_free(void* element) {
  (void)element;
}

/* See vqi_containers.h. */
int vqi_ptrarray_init(vq_ptrarray* array, int32_t capacity) {
  assert(array != NULL);
  memset(array, 0, sizeof(*array));
  array->free_fn = free;
  if (capacity < 0) return VQ_E_ARG;
  if (capacity > 0) {
    array->items = (void**)malloc((size_t)capacity * sizeof(void*));
    if (!array->items) return VQ_E_MEMORY;
  }
  array->capacity = capacity;
  array->growth = capacity;
  return 0;
}

/* See vqi_containers.h. */
int vqi_ptrarray_init_pooled(vq_pool* pool, vq_ptrarray* array) {
  assert(array != NULL);
  if (pool) {
    uint32_t slots = vqi_pool_element_size(pool) / (uint32_t)sizeof(void*);
    void* block = slots > 0 ? vqi_pool_alloc(pool) : NULL;
    if (block) {
      memset(array, 0, sizeof(*array));
      array->free_fn = free;
      array->pool = pool;
      array->pool_block = block;
      array->items = (void**)block;
      array->capacity = (int32_t)slots; /* element sizes are below 2^32, slots below 2^29 */
      array->growth = (int32_t)slots;
      return 0;
    }
  }
  return vqi_ptrarray_init(array, VQ_PTRARRAY_POOLLESS_SLOTS);
}

/* Grows the storage by growth slots (at least one, at most up to INT32_MAX
** slots) onto the heap. Returns 0, or VQ_E_MEMORY with the array unchanged. */
static int ptrarray_grow(vq_ptrarray* array) {
  int64_t add = array->growth > 0 ? array->growth : 1;
  int64_t capacity = (int64_t)array->capacity + add;
  if (capacity > INT32_MAX) {
    if (array->capacity == INT32_MAX) return VQ_E_MEMORY;
    capacity = INT32_MAX;
  }
  size_t bytes = (size_t)capacity * sizeof(void*);
  void** items;
  if (array->pool_block) {
    items = (void**)malloc(bytes);
    if (!items) return VQ_E_MEMORY;
    memcpy(items, array->items, (size_t)array->count * sizeof(void*));
    vqi_pool_free(array->pool, array->pool_block);
    array->pool_block = NULL;
  } else {
    items = (void**)realloc(array->items, bytes);
    if (!items) return VQ_E_MEMORY;
  }
  array->items = items;
  array->capacity = (int32_t)capacity;
  array->growth = (int32_t)(capacity / 2 + 1);
  return 0;
}

/* See vqi_containers.h. */
int vqi_ptrarray_append(vq_ptrarray* array, void* element) {
  assert(array != NULL && array->count <= array->capacity);
  if (array->count == array->capacity) {
    int rc = ptrarray_grow(array);
    if (rc != 0) return rc;
  }
  array->items[array->count++] = element;
  return 0;
}

/* See vqi_containers.h. */
int32_t vqi_ptrarray_remove(vq_ptrarray* array, void* element) {
  for (int32_t i = 0; i < array->count; i++) {
    if (array->items[i] == element) {
      memmove(&array->items[i], &array->items[i + 1], (size_t)(array->count - i - 1) * sizeof(void*));
      array->count--;
      return i;
    }
  }
  return -1;
}

/* See vqi_containers.h. */
void vqi_ptrarray_free_fn_set(vq_ptrarray* array, vq_free_fn function) {
  array->free_fn = function;
}

/* See vqi_containers.h. */
void vqi_ptrarray_owner_value_set(vq_ptrarray* array, uintptr_t value) {
  array->owner_value = value;
}

/* See vqi_containers.h. */
void vqi_ptrarray_free_items(vq_ptrarray* array) {
  if (array->free_fn) {
    for (int32_t i = array->count - 1; i >= 0; i--) array->free_fn(array->items[i]);
  }
  array->count = 0;
}

/* See vqi_containers.h. */
void vqi_ptrarray_destroy(vq_ptrarray* array) {
  assert(array != NULL);
  if (array->free_fn && array->free_fn != vqi_noop_free) vqi_ptrarray_free_items(array);
  if (array->pool_block) {
    vqi_pool_free(array->pool, array->pool_block);
  } else {
    free(array->items);
  }
  array->items = NULL;
  array->pool_block = NULL;
  array->pool = NULL;
  array->count = 0;
  array->capacity = 0;
  array->growth = 0;
}
