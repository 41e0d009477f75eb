/*
** Pools and block stores over the tracked allocator: the plmr pool (chunks
** of growing size, or a plain list of blocks), the fixed 16-byte block
** allocator of the automaton storage, the size-class store, and the
** reference-counted work records of the tokenizers, the recycling pools and
** the speller's word automaton. Reference-counted records begin with a u32
** count and a u32 owner mark: an owned record (mark not 0) is not released
** by the ordinary release; a release decrements while the count is 2 or
** more and frees at 1 or 0.
*/
#ifndef PM_POOLS_H
#define PM_POOLS_H

#include <stdint.h>

#include "containers.h"
#include "fs_frame.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- plmr ------------------------------------------------------------- */

typedef struct plmr_chunk {
  uint32_t size;
  char* data;
  struct plmr_chunk* next;
} plmr_chunk;

struct plmr {
  uint32_t list_mode;       /* 1: a list of separate blocks */
  uint32_t block_count;     /* blocks allocated in list mode */
  parr* blocks;             /* the list-mode blocks */
  uint32_t reserved_bytes;  /* 64 plus the sizes of all chunks */
  plmr_chunk* first_chunk;
  plmr_chunk* current_chunk;
  uint32_t chunk_left;      /* bytes left in the current chunk */
  uint32_t chunk_used;      /* offset of the next free byte in it */
  char* chunk_data;         /* the current chunk's memory */
  plmr* parent;             /* pool this one takes its memory from, or NULL */
};

/* n = 0: a list-mode pool; else a chunk pool whose first chunk has n bytes. */
plmr* init_plmr(uint32_t n);
/* n bytes rounded up to 4 in chunk mode; blocks of 8 bytes or more start
** on an 8-byte boundary (chunks start on one). */
void* alloc_plmr(plmr* pool, uint32_t n);
/* Starts the pool over: chunks are kept for reuse; list-mode blocks are
** freed (unless the pool has a parent). */
void reset_plmr(plmr* pool);
/* Frees every block or chunk and the pool (NULL accepted). */
void rm_plmr(plmr* pool);
/* n bytes from pool, or from the tracked heap when pool is NULL; what a
** container takes its buffers from. Ends the protected call when n does
** not fit a u32. */
void* p_pool_alloc(plmr* pool, uint64_t n);
/* Gives a buffer of p_pool_alloc back: p_free on the heap, nothing in a pool. */
void p_pool_free(plmr* pool, void* block);

/* ---- 16-byte block allocator ---------------------------------------- */

typedef struct block_alloc {
  uint32_t ref_count;
  uint32_t owner;
  uint32_t block_size;   /* always 16 */
  uint32_t chunk_size;   /* 160000 */
  uint32_t free_count;
  parr* free_list;
  uint32_t chunk_count;
  parr* chunks;
  char* current;         /* current chunk */
  uint32_t used;         /* bytes used in it */
} block_alloc;

block_alloc* init_block_alloc(void);
/* A 16-byte block: the last freed one first, else the next of the chunk. */
void* alloc_block(block_alloc* a);
void rm_block_alloc(block_alloc* a);
/* Gives a block back: appended to the free list, handed out first. */
void give_block(block_alloc* a, void* block);

/* The automaton layer names the same allocator its node pool: the shared
** store of 16-byte transition records. */
typedef block_alloc node_pool;
node_pool* init_node_pool(void);
void* alloc_node_pool(node_pool* pool);
void give_node_pool(node_pool* pool, void* record);
void rm_node_pool(node_pool* pool);

/* ---- size-class store ----------------------------------------------- */

typedef struct class_store {
  uint32_t owner;
  uint32_t ref_count;
  char* buffer;
  uint32_t carve;         /* offset of the first byte not yet carved */
  uint32_t live_free;     /* buffer size minus live blocks and their headers */
  uint32_t class_count;
  uint32_t* sizes;        /* ascending class sizes */
  uint32_t* free_counts;  /* freed blocks per class */
  parr** free_lists;      /* freed blocks per class */
  uint32_t buffer_size;
} class_store;

/* A store of buffer_size bytes carving blocks of the given ascending sizes. */
class_store* init_class_store(uint32_t buffer_size, uint32_t class_count, const uint32_t* sizes);
/* A block of the smallest class that holds n bytes; NULL when n is above
** every class or the store is full. */
void* alloc_class_store(class_store* s, uint32_t n);
void free_class_store(class_store* s, void* block);
void rm_class_store(class_store* s);

/* ---- work records --------------------------------------------------- */

typedef struct tkz_buf {
  uint32_t ref_count;
  uint32_t owner;
  dstr* text;    /* capacity 10000 */
  iarr* first;   /* capacity 10000 */
  iarr* second;  /* capacity 10000 */
  iarr* third;   /* capacity 1000 */
} tkz_buf;

tkz_buf* init_tkz_buf(void);
void rm_tkz_buf(tkz_buf* b);

typedef struct token_entry {
  uint32_t ref_count;
  uint32_t owner;
  uint32_t kind;
  uint32_t start;  /* 100000000 until set */
  uint32_t end;    /* 100000000 until set */
  dstr* text;      /* capacity 20 at creation */
} token_entry;

typedef struct token_list {
  uint32_t ref_count;
  uint32_t owner;
  uint32_t count;
  parr* entries;
} token_list;

token_entry* init_token_entry(void);
token_list* init_token_list(void);
/* Appends a copy of token (count 1); the new count. */
uint32_t add_token_list(token_list* list, const token_entry* token);
/* Releases every entry and empties the list. */
void clear_token_list(token_list* list);
void rm_token_list(token_list* list);

/* A recycling pool of the pool set: items and an in-use byte per item. */
typedef struct recycle_pool {
  uint32_t ref_count;
  uint32_t owner;
  uint32_t count;
  parr* items;
  dstr* in_use;
} recycle_pool;

/* Count below 2: every item with release, the item array, the marks
** (unless pool-resident) and the pool; else, unless owned, count - 1. */
void release_recycle_pool(recycle_pool* pool, void (*release)(void* item));

/* Release the pool of plmr pools and the pool of string tables. */
void rm_plmr_pool(recycle_pool* pool);
void rm_stab_pool(recycle_pool* pool);

/* The word record behind the speller's word automaton. */
typedef struct word_rec {
  uint32_t ref_count;
  uint32_t owner;
  dstr* text;       /* capacity 300 at creation */
  uint32_t length;  /* 0 at creation */
  props_fso* props; /* one tape */
} word_rec;

word_rec* init_word_rec(void);
/* Acts only when the record's owner mark equals owner. */
void rm_word_rec(word_rec* rec, uint32_t owner);

#ifdef __cplusplus
}
#endif
#endif /* PM_POOLS_H */
