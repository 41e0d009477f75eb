/*
** The engine's containers and allocators.
**
**   vq_hash      chained hash table with four kinds of keys, optional copied
**                keys, an optional arena for its entries and an optional
**                multi-map mode (tmhash.cc)
**   vq_ptrarray  growable array of pointers whose first storage may be a
**                block of a block pool (tmhash.cc)
**   vq_pool      pool of fixed-size blocks carved 128 at a time (tmpool.cc)
**   vq_arena     8-byte-aligned pieces from large blocks, freed only all at
**                once by a reset or destroy (tmpool.cc)
**   vqi_mempool  the handle's memory pool over the base library (tmpool.cc)
**
** Values stored in these containers are one machine word (void*). None of
** these functions records an error on a handle: they return result codes
** (VQ_E_MEMORY, VQ_E_ARG, VQ_E_STATE, VQ_E_DEPTH) or none, as each contract
** says, and the caller records what it needs.
*/
#ifndef VQI_CONTAINERS_H
#define VQI_CONTAINERS_H

#include <stddef.h>
#include <stdint.h>

#include "vqi_rc.h"

struct vqMemPool;

/* ------------------------------------------------------------------------
** Pointer array
*/

/* Frees one element of a pointer array. */
typedef void (*vq_free_fn)(void* element);

/* The engine's free function that frees nothing: set as the free function of
** arrays whose elements are not theirs to free. */
void vqi_noop_free(void* element);

struct vq_pool;

typedef struct vq_ptrarray {
  int32_t count;          /* elements in use */
  int32_t capacity;       /* element slots of the storage */
  int32_t growth;         /* slots added when the storage is full */
  struct vq_pool* pool;   /* pool that lent the first storage, or none */
  void* pool_block;       /* that block (its element area), or none */
  void** items;           /* the storage */
  uintptr_t owner_value;  /* a value the array's owner keeps with it */
  vq_free_fn free_fn;     /* frees one element; the heap's free by default */
} vq_ptrarray;

/* Gives the array heap storage of capacity slots, growth = capacity and the
** heap's free as free function. Any previous content is forgotten, not freed.
** Returns 0; VQ_E_ARG for a negative capacity; VQ_E_MEMORY when the storage
** cannot be made (the array is then empty with no storage). A capacity of 0
** makes no storage yet; the first append makes some. */
int vqi_ptrarray_init(vq_ptrarray* array, int32_t capacity);

/* Gives the array its first storage from a block of pool: the block's element
** area holds element_size / 8 slots and growth is the same. Without a pool,
** or when the pool gives no block (or a block too small for one slot), the
** array gets heap storage of 80 slots, growth 80. The free function is the
** heap's free. Returns 0, or VQ_E_MEMORY when the heap storage cannot be made
** (the array is then empty with no storage). The block goes back to the pool
** when the array grows onto the heap or is destroyed; the pool must outlive
** the array. */
int vqi_ptrarray_init_pooled(struct vq_pool* pool, vq_ptrarray* array);

/* Appends element, growing the storage first when it is full: the new
** capacity is capacity + growth, a pool block is copied onto the heap and
** given back, heap storage is resized; growth becomes new capacity / 2 + 1.
** Returns 0, or VQ_E_MEMORY when the storage cannot grow (the array is then
** unchanged). The array does not take a copy of what element points at. */
int vqi_ptrarray_append(vq_ptrarray* array, void* element);

/* Element i, or none when i is not in 0 to count - 1. Inline: the parsers
** read their charts and grammars through it in their innermost loops. */
inline void* vqi_ptrarray_get(const vq_ptrarray* array, int32_t i) {
  return i < 0 || i >= array->count ? NULL : array->items[i];
}

/* Number of elements in use. */
inline int32_t vqi_ptrarray_count(const vq_ptrarray* array) { return array->count; }

/* Removes the first element equal to element, moving the later ones down.
** The element itself is not freed. Returns the index it had, or -1 when no
** element is equal. */
int32_t vqi_ptrarray_remove(vq_ptrarray* array, void* element);

/* Sets the function that frees one element; none means the elements are not
** the array's to free (as with vqi_noop_free). */
void vqi_ptrarray_free_fn_set(vq_ptrarray* array, vq_free_fn function);

/* Sets the value the array's owner keeps with it. */
void vqi_ptrarray_owner_value_set(vq_ptrarray* array, uintptr_t value);

/* Calls the free function on every element, last first, and empties the
** array; the storage stays. */
void vqi_ptrarray_free_items(vq_ptrarray* array);

/* Frees the elements (only forgets them when the free function is the no-op
** or none), gives a pool block back to its pool or frees the heap storage.
** Afterwards the array is empty with capacity 0 and may be initialised again.
** Safe on a zeroed or already destroyed array. */
void vqi_ptrarray_destroy(vq_ptrarray* array);

/* ------------------------------------------------------------------------
** Block pool
*/

#define VQ_POOL_CHUNK_BLOCKS 128

/* Link header of a block; the element area follows it. A block is on exactly
** one of the pool's lists: the free list or the used list. */
typedef struct vq_pool_block {
  struct vq_pool_block* prev;
  struct vq_pool_block* next;
} vq_pool_block;

/* One allocation of VQ_POOL_CHUNK_BLOCKS blocks; the chunk record and its
** blocks are one zeroed allocation, the blocks right after the record. */
typedef struct vq_pool_chunk {
  vq_pool_block* blocks;         /* its array of blocks */
  struct vq_pool_chunk* next;    /* next chunk of the pool */
} vq_pool_chunk;

struct vq_pool {
  uint32_t element_size;    /* bytes of a block's element area, multiple of 8 */
  vq_pool_chunk* chunks;    /* first chunk */
  vq_pool_block* free_list; /* first free block */
  vq_pool_block* used_list; /* first block handed out */
};
typedef struct vq_pool vq_pool;

/* Makes a pool of blocks whose element area is element_size rounded up to a
** multiple of 8, with one chunk already made. Returns the pool, owned by the
** caller (vqi_pool_destroy), or none when memory runs out or the rounded size
** does not fit in 32 bits. */
vq_pool* vqi_pool_create(uint32_t element_size);

/* Takes the first free block (making and appending a new chunk when none is
** free) and puts it at the front of the used list. Returns its element area
** of element_size bytes, 8-byte aligned and not cleared when the block was
** used before; none when no chunk can be made. The area stays the pool's:
** give it back with vqi_pool_free or let vqi_pool_destroy free it. */
void* vqi_pool_alloc(vq_pool* pool);

/* Gives back an element area that vqi_pool_alloc of the same pool returned:
** its block leaves the used list and goes to the front of the free list, so
** it is the next one handed out. None is ignored. */
void vqi_pool_free(vq_pool* pool, void* area);

/* Size of the element area of the pool's blocks. */
uint32_t vqi_pool_element_size(const vq_pool* pool);

/* Frees every chunk, blocks still handed out included, and the pool. None is
** ignored. */
void vqi_pool_destroy(vq_pool* pool);

/* ------------------------------------------------------------------------
** Arena
*/

typedef struct vq_arena {
  uint8_t* current;       /* the block being filled */
  uint32_t ready;         /* 1 after init and reset, 0 after destroy */
  uint8_t* position;      /* next free byte of the current block */
  vq_ptrarray blocks;     /* every block the arena owns, in order */
  uint32_t block_size;    /* n KB times 1024 */
  uint32_t used;          /* bytes handed out from the current block */
  uint32_t block_index;   /* index of the current block in blocks */
  uint32_t enabled;       /* allocation is refused while 0 */
  uint32_t failed;        /* 1 after a block allocation failed, until reset */
  void* large;            /* pieces larger than block_size, each a heap
                          ** allocation of its own, chained; freed at reset */
} vq_arena;

/* Clears the arena, makes its block array and its first block of n KB. The
** arena starts switched off (see vqi_arena_enable). Returns 0; VQ_E_ARG when
** n is 0 or n KB does not fit in 32 bits; VQ_E_MEMORY when the array or the
** block cannot be made. On failure nothing stays allocated and the arena is
** not ready (destroy is still safe). */
int vqi_arena_init(vq_arena* arena, uint32_t n);

/* Switches allocation on (on != 0) or off. */
void vqi_arena_enable(vq_arena* arena, int on);

/* Hands out a piece of size bytes rounded up to a multiple of 8, 8-byte
** aligned and not cleared. *result is 0 on success; otherwise none is
** returned and *result is VQ_E_STATE when the arena is switched off or not
** ready, VQ_E_DEPTH (-601) when a block allocation failed before and the
** arena was not reset since, VQ_E_MEMORY when a block cannot be made (the
** arena is then marked failed) and VQ_E_ARG when size cannot be rounded. A
** request larger than block_size gets a heap allocation of its own, freed at
** the next reset or at destroy. The piece belongs to the arena: it stays
** valid until the next reset or destroy and is never freed on its own. */
void* vqi_arena_alloc(vq_arena* arena, size_t size, int* result);

/* Frees piece with the heap's free when the arena is switched off (the piece
** then came from the heap, as callers allocate from the heap while their
** arena is off), otherwise does nothing. None is ignored. */
void vqi_arena_free_if_off(vq_arena* arena, void* piece);

/* Rewinds the arena to its first block: used 0, block index 0, failed 0.
** Every block stays for reuse, in order; pieces larger than a block are
** freed. Every piece handed out before is invalid afterwards. Does nothing on
** an arena that is not ready. */
void vqi_arena_reset(vq_arena* arena);

/* Frees every block and the block array; ready 0 and switched off. Safe on a
** zeroed, failed or already destroyed arena. */
void vqi_arena_destroy(vq_arena* arena);

/* ------------------------------------------------------------------------
** Hash table
*/

/* Key kinds. Keys are given as (key, length):
**   VQ_HASH_INT    key unused, length is the integer itself
**   VQ_HASH_PTR    key is the pointer, length unused
**   VQ_HASH_TEXT   key is a text, length its byte length including the
**                  terminator (below 1: the text is measured up to its
**                  terminator); compared without regard to ASCII case
**   VQ_HASH_BYTES  key is a byte string of length bytes */
enum {
  VQ_HASH_INT = 1,
  VQ_HASH_PTR = 2,
  VQ_HASH_TEXT = 3,
  VQ_HASH_BYTES = 4
};

#define VQ_HASH_FIRST_BUCKETS 8
#define VQ_HASH_ARENA_KB 128

typedef struct vq_hash_entry {
  struct vq_hash_entry* next;  /* neighbours in the list of all entries */
  struct vq_hash_entry* prev;
  void* value;
  const void* key;             /* key bytes, or the pointer key */
  uint32_t key_length;         /* length, or the integer key */
} vq_hash_entry;

typedef struct vq_hash_bucket {
  uint32_t count;              /* entries of the bucket */
  vq_hash_entry* first;        /* first entry of its run in the list */
} vq_hash_bucket;

/* Invariant: the entries of one bucket form one unbroken run of the list of
** all entries; the bucket names the first entry of its run and counts the
** run's length. */
struct vq_hash {
  uint8_t kind;                /* VQ_HASH_INT .. VQ_HASH_BYTES */
  uint8_t copy_keys;           /* 1: the table keeps its own key copies */
  uint32_t keep_duplicates;    /* 1 for a multi-map */
  uint32_t count;              /* number of entries */
  vq_hash_entry* head;         /* first entry of the list of all entries */
  uint32_t bucket_count;       /* 0 before the first put, then 8, 16, ... */
  vq_hash_bucket* buckets;
  vq_arena* arena;             /* entries and key copies come from it */
};
typedef struct vq_hash vq_hash;

/* Iterator over the entries of one key of a multi-map. */
typedef struct vq_hash_iter {
  vq_hash* table;
  uint32_t bucket;             /* index of the key's bucket */
  const void* key;             /* heap copy when owns_key, else the caller's */
  uint32_t key_length;
  vq_hash_entry* current;      /* entry whose value comes next, or none */
  uint32_t remaining;          /* bucket entries after current not yet seen */
  uint32_t owns_key;           /* 1 when key is the iterator's heap copy */
} vq_hash_iter;

/* Makes an empty table of kind (VQ_HASH_INT to VQ_HASH_BYTES); copy_keys is
** honoured only for kinds 3 and 4. With use_arena the table gets an arena of
** 128 KB blocks, switched on, from which its entries and key copies come.
** Returns 0; VQ_E_ARG for another kind (the table is then zeroed); VQ_E_MEMORY
** when the arena cannot be made. Free with vqi_hash_destroy. */
int vqi_hash_init(vq_hash* table, int kind, int copy_keys, int use_arena);

/* The same as vqi_hash_init, for a multi-map: every put adds an entry. */
int vqi_hash_init_multi(vq_hash* table, int kind, int copy_keys, int use_arena);

/* Inserts or replaces. Returns the replaced value, none when the key was new,
** and value itself when the entry cannot be stored. See vqi_hash_put_ex. */
void* vqi_hash_put(vq_hash* table, const void* key, int32_t length, void* value);

/* Inserts or replaces. Unless the table is a multi-map, an entry of an equal
** key gets value and *old receives the value it had: result 1. Otherwise a
** new entry is added: result 0, *old none. When the entry cannot be stored
** (memory) nothing changes, *old receives value and the result is 1. With
** copy_keys the table copies the key; otherwise the caller's key must stay
** valid and unchanged while the entry exists. old may be none. */
int vqi_hash_put_ex(vq_hash* table, const void* key, int32_t length, void* value, void** old);

/* The value of the key's first entry, none when absent. */
void* vqi_hash_get(const vq_hash* table, const void* key, int32_t length);

/* 1 and *value (value may be none) when the key is present, else 0 and
** *value untouched. */
int vqi_hash_lookup(const vq_hash* table, const void* key, int32_t length, void** value);

/* Reference to the value of the key's first entry, none when absent. The
** reference is valid until that entry is removed or the table cleared. */
void** vqi_hash_slot_get(vq_hash* table, const void* key, int32_t length);

/* Reference to the value of the key's first entry; a missing key is added
** first with value. None when it cannot be added (memory). */
void** vqi_hash_slot_get_or_add(vq_hash* table, const void* key, int32_t length, void* value);

/* Unlinks the key's first entry and returns its value; none when absent, and
** nothing changes. The entry and its key copy are freed unless they come
** from the arena. What the value refers to is the caller's. */
void* vqi_hash_remove(vq_hash* table, const void* key, int32_t length);

/* Frees every entry and key copy, or rewinds the arena when there is one;
** frees the buckets. The table stays usable with count 0 and no buckets.
** Values are not freed. */
void vqi_hash_clear(vq_hash* table);

/* Clears the table, then destroys and frees its arena. Safe on a zeroed or
** already destroyed table; the table may be initialised again afterwards. */
void vqi_hash_destroy(vq_hash* table);

/* Positions iter on the first entry of the key, newest first. When the table
** copies keys the iterator copies the key (freed by vqi_hash_iter_free);
** otherwise the caller's key must stay valid while iter is used. Returns 0,
** or VQ_E_MEMORY when the key cannot be copied (iter is then cleared). The
** table must not change while iter is used. */
int vqi_hash_iter_init(vq_hash* table, const void* key, int32_t length, vq_hash_iter* iter);

/* 1 while iter has a current entry, else 0. */
int vqi_hash_iter_more(const vq_hash_iter* iter);

/* The current entry's value, then iter moves to the key's next entry; none
** at the end. */
void* vqi_hash_iter_next_value(vq_hash_iter* iter);

/* Frees the iterator's key copy and clears it. */
void vqi_hash_iter_free(vq_hash_iter* iter);

/* ------------------------------------------------------------------------
** Memory pool over the base library
*/

#define VQ_MEMPOOL_FLAGS 0x20000u

struct vqi_mempool {
  uintptr_t reserved;
  struct vqMemPool* pool;      /* the base library's pool */
};
typedef struct vqi_mempool vqi_mempool;

/* Makes a memory pool of size with the base library (parameters 0x20000 and
** size). Returns 0 and *out, owned by the caller (vqi_mempool_destroy), or
** VQ_E_MEMORY with *out none. */
int vqi_mempool_create(uint64_t size, vqi_mempool** out);

/* Destroys the base library's pool (every piece taken from it included) and
** frees the pair. None is ignored. */
void vqi_mempool_destroy(vqi_mempool* pool);

/* A piece of size bytes from the pool, none when the base library gives none.
** Give it back with vqi_mempool_release or let the pool's destroy free it. */
void* vqi_mempool_alloc(vqi_mempool* pool, size_t size);
/* The same, the bytes not zeroed: for storage the caller fills before use. */
void* vqi_mempool_alloc_unzeroed(vqi_mempool* pool, size_t size);

/* Gives piece back to the pool. */
void vqi_mempool_release(vqi_mempool* pool, void* piece);

/* Resizes piece, taken from the same pool, to size bytes. Returns the new
** piece, or none when the base library gives none (what then becomes of
** piece is the base library's rule). */
void* vqi_mempool_realloc(vqi_mempool* pool, void* piece, size_t size);

#endif /* VQI_CONTAINERS_H */
