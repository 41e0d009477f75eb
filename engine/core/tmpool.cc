/*
** The engine's allocators: the block pool (vq_pool), the arena (vq_arena)
** and the handle's memory pool over the base library (vqi_mempool). See
** vqi_containers.h for the records.
**
** A block pool carves blocks of one size 128 at a time from one zeroed
** allocation (a chunk) and keeps every block on one of two doubly linked
** lists: free or handed out. Taking and giving back a block is a few link
** changes, and the block given back last is the one handed out next.
**
** An arena hands out 8-byte-aligned pieces from blocks of n KB and frees
** nothing on its own: a reset rewinds it to its first block and keeps every
** block for reuse in order, a destroy frees them. A request larger than a
** block gets a heap allocation of its own, chained on the arena and freed at
** the next reset or destroy, so such requests never pile up across resets.
**
** Tested by pools_test.cc.
*/
#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "basecore.h"
#include "vqi_containers.h"

/* ------------------------------------------------------------------------
** Block pool
*/

/* Bytes of one block: its link header and its element area. */
static inline size_t pool_stride(const vq_pool* pool) {
  return sizeof(vq_pool_block) + (size_t)pool->element_size;
}

static inline vq_pool_block* chunk_block(const vq_pool_chunk* chunk, size_t stride, size_t i) {
  return (vq_pool_block*)((uint8_t*)chunk->blocks + i * stride);
}

/* Makes a zeroed chunk whose blocks are linked in the order in which they lie
** in it. Returns it, or none when memory runs out. */
static vq_pool_chunk* pool_chunk_make(const vq_pool* pool) {
  size_t stride = pool_stride(pool);
  vq_pool_chunk* chunk =
      (vq_pool_chunk*)calloc(1, sizeof(vq_pool_chunk) + VQ_POOL_CHUNK_BLOCKS * stride);
  if (!chunk) return NULL;
  chunk->blocks = (vq_pool_block*)(chunk + 1);
  for (size_t i = 0; i < VQ_POOL_CHUNK_BLOCKS; i++) {
    vq_pool_block* b = chunk_block(chunk, stride, i);
    b->prev = i > 0 ? chunk_block(chunk, stride, i - 1) : NULL;
    b->next = i + 1 < VQ_POOL_CHUNK_BLOCKS ? chunk_block(chunk, stride, i + 1) : NULL;
  }
  return chunk;
}

/* See vqi_containers.h. */
vq_pool* vqi_pool_create(uint32_t element_size) {
  uint64_t rounded = ((uint64_t)element_size + 7) & ~(uint64_t)7;
  if (rounded > UINT32_MAX) return NULL;
  vq_pool* pool = (vq_pool*)calloc(1, sizeof(vq_pool));
  if (!pool) return NULL;
  pool->element_size = (uint32_t)rounded;
  pool->chunks = pool_chunk_make(pool);
  if (!pool->chunks) {
    free(pool);
    return NULL;
  }
  pool->free_list = pool->chunks->blocks;
  return pool;
}

/* See vqi_containers.h. */
void* vqi_pool_alloc(vq_pool* pool) {
  assert(pool != NULL);
  if (!pool->free_list) {
    vq_pool_chunk* chunk = pool_chunk_make(pool);
    if (!chunk) return NULL;
    vq_pool_chunk** tail = &pool->chunks;
    while (*tail) tail = &(*tail)->next;
    *tail = chunk;
    pool->free_list = chunk->blocks;
  }
  vq_pool_block* b = pool->free_list;
  assert(b->prev == NULL);
  pool->free_list = b->next;
  if (pool->free_list) pool->free_list->prev = NULL;
  b->next = pool->used_list;
  if (pool->used_list) pool->used_list->prev = b;
  pool->used_list = b;
  return (uint8_t*)b + sizeof(vq_pool_block);
}

/* See vqi_containers.h. */
void vqi_pool_free(vq_pool* pool, void* area) {
  assert(pool != NULL);
  if (!area) return;
  vq_pool_block* b = (vq_pool_block*)((uint8_t*)area - sizeof(vq_pool_block));
  if (b->prev) {
    b->prev->next = b->next;
  } else {
    assert(pool->used_list == b); /* a block given back twice trips here */
    pool->used_list = b->next;
  }
  if (b->next) b->next->prev = b->prev;
  b->prev = NULL;
  b->next = pool->free_list;
  if (pool->free_list) pool->free_list->prev = b;
  pool->free_list = b;
}

/* See vqi_containers.h. */
uint32_t vqi_pool_element_size(const vq_pool* pool) {
  return pool->element_size;
}

/* See vqi_containers.h. */
void vqi_pool_destroy(vq_pool* pool) {
  if (!pool) return;
  vq_pool_chunk* chunk = pool->chunks;
  while (chunk) {
    vq_pool_chunk* next = chunk->next;
    free(chunk);
    chunk = next;
  }
  free(pool);
}

/* ------------------------------------------------------------------------
** Arena
*/

#define VQ_ARENA_FIRST_SLOTS 8

/* Header of a piece larger than a block; the piece follows it. Two words keep
** the piece as aligned as the heap's allocation. */
typedef struct arena_large {
  struct arena_large* next;
  void* reserved;
} arena_large;

/* Largest request the size arithmetic accepts: rounding and the header of a
** large piece must not wrap. */
#define VQ_ARENA_MAX_REQUEST (SIZE_MAX - sizeof(arena_large) - 8)

static void arena_large_free(vq_arena* arena) {
  arena_large* piece = (arena_large*)arena->large;
  while (piece) {
    arena_large* next = piece->next;
    free(piece);
    piece = next;
  }
  arena->large = NULL;
}

/* See vqi_containers.h. */
int vqi_arena_init(vq_arena* arena, uint32_t n) {
  assert(arena != NULL);
  memset(arena, 0, sizeof(*arena));
  if (n == 0 || n > UINT32_MAX / 1024) return VQ_E_ARG;
  int rc = vqi_ptrarray_init(&arena->blocks, VQ_ARENA_FIRST_SLOTS);
  if (rc != 0) return rc;
  arena->block_size = n * 1024;
  uint8_t* block = (uint8_t*)malloc(arena->block_size);
  if (!block) {
    vqi_ptrarray_destroy(&arena->blocks);
    return VQ_E_MEMORY;
  }
  rc = vqi_ptrarray_append(&arena->blocks, block);
  assert(rc == 0); /* the array has room for its first block */
  (void)rc;
  arena->current = block;
  arena->position = block;
  arena->ready = 1;
  return 0;
}

/* See vqi_containers.h. */
void vqi_arena_enable(vq_arena* arena, int on) {
  arena->enabled = on ? 1 : 0;
}

/* Hands out a piece larger than a block as a heap allocation of its own. */
static void* arena_alloc_large(vq_arena* arena, size_t size, int* result) {
  arena_large* piece = (arena_large*)malloc(sizeof(arena_large) + size);
  if (!piece) {
    arena->failed = 1;
    *result = VQ_E_MEMORY;
    return NULL;
  }
  piece->next = (arena_large*)arena->large;
  piece->reserved = NULL;
  arena->large = piece;
  return piece + 1;
}

/* Makes the block after the current one current: a block kept by a reset
** when there is one, else a new block appended to the blocks. Returns 0;
** VQ_E_MEMORY when a new block cannot be made (the arena is then marked
** failed); the append's result when the block array cannot grow. */
static int arena_next_block(vq_arena* arena) {
  uint32_t next = arena->block_index + 1;
  uint8_t* block;
  if (next < (uint32_t)arena->blocks.count) {
    block = (uint8_t*)vqi_ptrarray_get(&arena->blocks, (int32_t)next);
  } else {
    block = (uint8_t*)malloc(arena->block_size);
    if (!block) {
      arena->failed = 1;
      return VQ_E_MEMORY;
    }
    int rc = vqi_ptrarray_append(&arena->blocks, block);
    if (rc != 0) {
      free(block);
      return rc;
    }
    assert(next == (uint32_t)arena->blocks.count - 1);
  }
  arena->block_index = next;
  arena->current = block;
  arena->position = block;
  arena->used = 0;
  return 0;
}

/* See vqi_containers.h. */
void* vqi_arena_alloc(vq_arena* arena, size_t size, int* result) {
  assert(arena != NULL);
  int ignored;
  if (!result) result = &ignored;
  *result = 0;
  if (!arena->enabled || !arena->ready) {
    *result = VQ_E_STATE;
    return NULL;
  }
  if (arena->failed) {
    *result = VQ_E_DEPTH;
    return NULL;
  }
  if (size > VQ_ARENA_MAX_REQUEST) {
    *result = VQ_E_ARG;
    return NULL;
  }
  size = (size + 7) & ~(size_t)7;
  if (size > arena->block_size) return arena_alloc_large(arena, size, result);
  if ((size_t)arena->used + size > arena->block_size) {
    int rc = arena_next_block(arena);
    if (rc != 0) {
      *result = rc;
      return NULL;
    }
  }
  assert(arena->position == arena->current + arena->used);
  void* piece = arena->position;
  arena->position += size;
  arena->used += (uint32_t)size;
  return piece;
}

/* See vqi_containers.h. */
void vqi_arena_free_if_off(vq_arena* arena, void* piece) {
  if (piece && !arena->enabled) free(piece);
}

/* See vqi_containers.h. */
void vqi_arena_reset(vq_arena* arena) {
  assert(arena != NULL);
  if (arena->blocks.count == 0) return;
  arena_large_free(arena);
  arena->current = (uint8_t*)vqi_ptrarray_get(&arena->blocks, 0);
  arena->position = arena->current;
  arena->used = 0;
  arena->block_index = 0;
  arena->failed = 0;
  arena->ready = 1;
}

/* See vqi_containers.h. */
void vqi_arena_destroy(vq_arena* arena) {
  assert(arena != NULL);
  arena_large_free(arena);
  vqi_ptrarray_destroy(&arena->blocks); /* its free function frees the blocks */
  arena->current = NULL;
  arena->position = NULL;
  arena->used = 0;
  arena->block_index = 0;
  arena->failed = 0;
  arena->enabled = 0;
  arena->ready = 0;
}

/* ------------------------------------------------------------------------
** Memory pool over the base library
*/

/* See vqi_containers.h. */
int vqi_mempool_create(uint64_t size, vqi_mempool** out) {
  assert(out != NULL);
  *out = NULL;
  vqi_mempool* pool = (vqi_mempool*)calloc(1, sizeof(vqi_mempool));
  if (!pool) return VQ_E_MEMORY;
  vqMemPoolParams params;
  memset(&params, 0, sizeof(params));
  params.flags = VQ_MEMPOOL_FLAGS;
  params.size = size;
  pool->pool = vqMemPoolCreate(&params);
  if (!pool->pool) {
    free(pool);
    return VQ_E_MEMORY;
  }
  *out = pool;
  return 0;
}

/* See vqi_containers.h. */
void vqi_mempool_destroy(vqi_mempool* pool) {
  if (!pool) return;
  if (pool->pool) vqMemPoolDestroy(pool->pool);
  free(pool);
}

/* See vqi_containers.h. */
void* vqi_mempool_alloc(vqi_mempool* pool, size_t size) {
  assert(pool != NULL && pool->pool != NULL);
  return vqmpAlloc(pool->pool, size, 0);
}

/* See vqi_containers.h. */
void* vqi_mempool_alloc_unzeroed(vqi_mempool* pool, size_t size) {
  assert(pool != NULL && pool->pool != NULL);
  return vqmpAlloc(pool->pool, size, VQMP_UNZEROED);
}

/* See vqi_containers.h. */
void vqi_mempool_release(vqi_mempool* pool, void* piece) {
  assert(pool != NULL && pool->pool != NULL);
  vqmpRelease(pool->pool, piece);
}

/* See vqi_containers.h. */
void* vqi_mempool_realloc(vqi_mempool* pool, void* piece, size_t size) {
  assert(pool != NULL && pool->pool != NULL);
  return vqmpRealloc(pool->pool, piece, size, 0);
}
