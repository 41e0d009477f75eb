/*
** Pools and block stores (see pools.h). A plmr allocation inside a chunk is
** a pointer bump and chunks double, so n allocations cost O(log n) chunk
** allocations; nothing is ever freed one by one. Tested by pools_test.cc.
*/
#include "pools.h"

#include <stdio.h>
#include <string.h>

#include "p_error.h"
#include "p_track.h"

/* ======================================================================
** plmr
*/

extern "C" void* p_pool_alloc(plmr* pool, uint64_t n) {
  // Both allocators below take a u32. Without this check a request of 4294967312 bytes would be
  // cut to 16 and return a block far too small.
  if (n > UINT32_MAX) {
    char text[64];
    snprintf(text, sizeof text, "Unable to allocate %llu bytes", (unsigned long long)n);
    p_mem_exception(text);
  }
  if (n == 0) n = 1;  /* every buffer holds at least its terminator */
  return pool ? alloc_plmr(pool, (uint32_t)n) : p_alloc((uint32_t)n);
}

// Pass the same pool the buffer was allocated with. NULL for a pool's buffer would hand p_free an
// address inside a chunk.
extern "C" void p_pool_free(plmr* pool, void* block) {
  if (pool == nullptr) p_free(block);
}

// The record starts zeroed, so parent is NULL and a caller sets it afterwards. The first chunk
// therefore comes from the heap in every case, which rm_plmr relies on.
extern "C" plmr* init_plmr(uint32_t n) {
  plmr* pool = (plmr*)p_calloc(sizeof(plmr));
  if (n == 0) {
    pool->list_mode = 1;
    pool->blocks = init_parr(256);
    pool->reserved_bytes = 64;
    return pool;
  }
  plmr_chunk* chunk = (plmr_chunk*)p_alloc(sizeof(plmr_chunk));
  chunk->size = n;
  chunk->data = (char*)p_alloc(n);
  chunk->next = nullptr;
  pool->first_chunk = pool->current_chunk = chunk;
  pool->chunk_left = n;
  pool->chunk_used = 0;
  pool->chunk_data = chunk->data;
  pool->reserved_bytes = n + 64;
  return pool;
}

/* Memory for a new chunk: from the parent pool when there is one. */
static void* chunk_memory(plmr* pool, uint32_t n) {
  // The result can be NULL; alloc_plmr checks it and undoes its work.
  return pool->parent ? alloc_plmr(pool->parent, n) : track_alloc(n);
}

extern "C" void* alloc_plmr(plmr* pool, uint32_t n) {
  if (pool->list_mode) {
    // The block is not recorded here, so block_count stays 0 and neither reset nor release of this
    // pool touches it.
    if (pool->parent != nullptr) return alloc_plmr(pool->parent, n);
    void* block = p_alloc(n);
    set_parr(pool->blocks, pool->block_count++, block);
    return block;
  }
  // Rounding up would wrap past this limit: 4294967293 + 3 is 0 in a u32.
  if (n > UINT32_MAX - 3) {
    p_report(P_ERROR, "Unable to allocate plmr memory.");
    return nullptr;
  }
  n = (n + 3) & ~3u;
  /* Blocks of 8 bytes or more start on an 8-byte boundary: they hold the
  ** records of containers, whose pointers and u64 fields need it. */
  uint32_t pad = (n >= 8 && (pool->chunk_used & 7) != 0) ? 4 : 0;
  // The sum is taken in 64 bits because n can be 4294967292, and a pad of 4 would wrap it to 0 and
  // seem to fit. Example: after a 4-byte block, a request for 16 gets pad 4, starts at offset 8
  // and leaves chunk_used at 24.
  if (pool->chunk_left >= (uint64_t)n + pad) {
    void* at = pool->chunk_data + pool->chunk_used + pad;
    pool->chunk_used += n + pad;
    pool->chunk_left -= n + pad;
    return at;
  }
  /* A chunk kept by an earlier reset that is big enough. */
  for (plmr_chunk* c = pool->current_chunk->next; c != nullptr; c = c->next) {
    // The search goes forward only, since earlier chunks hold live blocks. Chunks passed over as
    // too small, and the rest of the current one, stay unused until the next reset. A block at the
    // start of a chunk needs no pad.
    if (c->size >= n) {
      pool->current_chunk = c;
      pool->chunk_data = c->data;
      pool->chunk_used = n;
      pool->chunk_left = c->size - n;
      return c->data;
    }
  }
  // The new chunk goes to the end of the list, which need not be the current chunk when kept ones
  // were too small. Doubling starts from that last size: with chunks of 100 and 200 bytes, a
  // request for 1000 compares 400 with 1000 and gets 1000.
  plmr_chunk* last = pool->current_chunk;
  while (last->next != nullptr) last = last->next;
  uint64_t size = 2 * (uint64_t)last->size;
  if (size < n) size = n;
  if (size > UINT32_MAX) size = UINT32_MAX;
  plmr_chunk* chunk = (plmr_chunk*)chunk_memory(pool, sizeof(plmr_chunk));
  char* data = chunk ? (char*)chunk_memory(pool, (uint32_t)size) : nullptr;
  if (data == nullptr) {
    // A chunk record taken from the parent cannot be freed singly and stays there until the parent
    // is reset or released.
    if (chunk != nullptr && pool->parent == nullptr) p_free(chunk);
    p_report(P_ERROR, "Unable to allocate plmr memory.");
    return nullptr;
  }
  chunk->size = (uint32_t)size;
  chunk->data = data;
  chunk->next = nullptr;
  // Linked only once both allocations have succeeded, so a failure leaves the pool's list and
  // counters as they were.
  last->next = chunk;
  pool->reserved_bytes += (uint32_t)size;
  pool->current_chunk = chunk;
  pool->chunk_data = data;
  pool->chunk_used = n;
  pool->chunk_left = (uint32_t)size - n;
  return data;
}

// Every block handed out earlier becomes invalid, as the same memory is handed out again from the
// first chunk on. reserved_bytes stays, because the chunks do.
extern "C" void reset_plmr(plmr* pool) {
  if (!pool->list_mode) {
    pool->current_chunk = pool->first_chunk;
    pool->chunk_data = pool->first_chunk->data;
    pool->chunk_left = pool->first_chunk->size;
    pool->chunk_used = 0;
    return;
  }
  if (pool->parent != nullptr) return;
  for (uint32_t i = 0; i < pool->block_count; i++) {
    p_free(pool->blocks->data[i]);
    pool->blocks->data[i] = nullptr;
  }
  // With the count back at 0, a second reset or the final release does not free these blocks
  // again.
  pool->block_count = 0;
}

extern "C" void rm_plmr(plmr* pool) {
  if (pool == nullptr) return;
  if (pool->list_mode) {
    if (pool->parent == nullptr)
      for (uint32_t i = 0; i < pool->block_count; i++) p_free(pool->blocks->data[i]);
    rm_parr(pool->blocks);
  } else {
    plmr_chunk* c = pool->first_chunk;
    /* The first chunk is always the pool's own; later ones may be the parent's. */
    bool own = true;
    while (c != nullptr) {
      // Read before the record is freed. Later chunk records may lie in the parent's memory, so
      // release a chunk-mode child before its parent is reset or released.
      plmr_chunk* next = c->next;
      if (own) {
        p_free(c->data);
        p_free(c);
      }
      own = pool->parent == nullptr;
      c = next;
    }
  }
  p_free(pool);
}

/* ======================================================================
** 16-byte block allocator
*/

static const uint32_t kBlockSize = 16;
static const uint32_t kBlockChunk = 160000;

extern "C" block_alloc* init_block_alloc(void) {
  block_alloc* a = (block_alloc*)p_calloc(sizeof(block_alloc));
  a->block_size = kBlockSize;
  a->chunk_size = kBlockChunk;
  a->free_list = init_parr(1000);
  a->chunks = init_parr(100);
  a->current = (char*)p_alloc(kBlockChunk);
  set_parr(a->chunks, a->chunk_count++, a->current);
  a->used = 0;
  return a;
}

extern "C" void* alloc_block(block_alloc* a) {
  if (a->block_size != kBlockSize) {
    // Blocks are carved in steps of the constant, so a record stating another size is refused. At
    // P_ERROR the report ends a surrounding protected call.
    p_reportf(P_ERROR, "Incorrect block size: %d compared to predefined %d", (int)kBlockSize,
              (int)a->block_size);
    return nullptr;
  }
  if (a->free_count > 0) return a->free_list->data[--a->free_count];
  // The comparison leaves the last 16 bytes of a chunk unused: after 9999 blocks used is 159984,
  // and 159984 + 16 reaches 160000, so the next block opens a new chunk.
  if (a->used + kBlockSize >= kBlockChunk) {
    a->current = (char*)p_alloc(kBlockChunk);
    set_parr(a->chunks, a->chunk_count++, a->current);
    a->used = 0;
  }
  void* block = a->current + a->used;
  a->used += kBlockSize;
  return block;
}

// Give a block back once only: listed twice, it would be handed to two users. The block's contents
// are left as they are.
extern "C" void give_block(block_alloc* a, void* block) {
  set_parr(a->free_list, a->free_count++, block);
}

extern "C" node_pool* init_node_pool(void) { return init_block_alloc(); }
extern "C" void* alloc_node_pool(node_pool* pool) { return alloc_block(pool); }
extern "C" void give_node_pool(node_pool* pool, void* record) { give_block(pool, record); }
extern "C" void rm_node_pool(node_pool* pool) { rm_block_alloc(pool); }

extern "C" void rm_block_alloc(block_alloc* a) {
  if (a == nullptr || a->owner != 0) return;
  if (a->ref_count > 1) {
    a->ref_count--;
    return;
  }
  // The free list only points into the chunks, so its array goes without freeing the entries.
  rm_parr(a->free_list);
  for (uint32_t i = 0; i < a->chunk_count; i++) p_free(a->chunks->data[i]);
  rm_parr(a->chunks);
  p_free(a);
}

/* ======================================================================
** Size-class store
*/

extern "C" class_store* init_class_store(uint32_t buffer_size, uint32_t class_count, const uint32_t* sizes) {
  class_store* s = (class_store*)p_calloc(sizeof(class_store));
  s->buffer = (char*)p_alloc(buffer_size > 0 ? buffer_size : 1);
  s->buffer_size = buffer_size;
  s->live_free = buffer_size;
  s->class_count = class_count;
  s->sizes = (uint32_t*)p_alloc(class_count * 4);
  s->free_counts = (uint32_t*)p_calloc(class_count * 4);
  s->free_lists = (parr**)p_alloc(class_count * (uint32_t)sizeof(parr*));
  for (uint32_t i = 0; i < class_count; i++) {
    // The sizes are copied, so the caller's array need not outlive the call.
    s->sizes[i] = sizes[i];
    s->free_lists[i] = init_parr(16);
  }
  return s;
}

// Taking the first class that fits gives the smallest one only because sizes ascend. With classes
// 8, 16 and 64, a request for 9 bytes gets 16 and one for 65 gets NULL.
extern "C" void* alloc_class_store(class_store* s, uint32_t n) {
  uint32_t i = 0;
  while (i < s->class_count && n > s->sizes[i]) i++;
  if (i == s->class_count) return nullptr;
  uint64_t need = (uint64_t)s->sizes[i] + 4;
  if (s->free_counts[i] > 0) {
    s->live_free -= (uint32_t)need;
    // The 4-byte header in front of a reused block still holds its class index, so nothing is
    // written here.
    return s->free_lists[i]->data[--s->free_counts[i]];
  }
  // live_free also counts freed blocks of other classes, which cannot be carved again, hence the
  // second test. In a full 100-byte buffer, freeing a 16-byte block makes live_free 20, yet a
  // request of class 8 still fails because carve is at 100.
  if (need > s->live_free || need > (uint64_t)s->buffer_size - s->carve) return nullptr;
  char* at = s->buffer + s->carve;
  // The class index goes in front of the block so that free_class_store can find the list from the
  // address alone.
  memcpy(at, &i, 4);
  s->carve += (uint32_t)need;
  s->live_free -= (uint32_t)need;
  return at + 4;
}

extern "C" void free_class_store(class_store* s, void* block) {
  uint32_t i;
  memcpy(&i, (char*)block - 4, 4);
  if (i >= s->class_count) return;
  set_parr(s->free_lists[i], s->free_counts[i]++, block);
  s->live_free += s->sizes[i] + 4;
}

extern "C" void rm_class_store(class_store* s) {
  if (s == nullptr || s->owner != 0) return;
  if (s->ref_count > 1) {
    s->ref_count--;
    return;
  }
  for (uint32_t i = 0; i < s->class_count; i++) rm_parr(s->free_lists[i]);
  p_free(s->free_lists);
  p_free(s->free_counts);
  p_free(s->sizes);
  p_free(s->buffer);
  p_free(s);
}

/* ======================================================================
** Work records
*/

extern "C" tkz_buf* init_tkz_buf(void) {
  tkz_buf* b = (tkz_buf*)p_calloc(sizeof(tkz_buf));
  b->text = init_dstr(10000);
  b->first = init_iarr(10000);
  b->second = init_iarr(10000);
  b->third = init_iarr(1000);
  return b;
}

extern "C" void rm_tkz_buf(tkz_buf* b) {
  if (b == nullptr || b->owner != 0) return;
  if (b->ref_count > 1) {
    b->ref_count--;
    return;
  }
  rm_dstr(b->text);
  rm_iarr(b->first);
  rm_iarr(b->second);
  rm_iarr(b->third);
  p_free(b);
}

extern "C" token_entry* init_token_entry(void) {
  token_entry* e = (token_entry*)p_calloc(sizeof(token_entry));
  e->start = P_NONE;
  e->end = P_NONE;
  e->text = init_dstr(20);
  return e;
}

extern "C" token_list* init_token_list(void) {
  token_list* list = (token_list*)p_calloc(sizeof(token_list));
  list->entries = init_parr(10);
  return list;
}

extern "C" uint32_t add_token_list(token_list* list, const token_entry* token) {
  token_entry* e = init_token_entry();
  e->ref_count = 1;
  e->kind = token->kind;
  e->start = token->start;
  e->end = token->end;
  // The text is copied into the entry's own string, so the caller may change or free token
  // afterwards. A token without text gives an empty string.
  set_dstr(e->text, token->text ? token->text->text : "");
  set_parr(list->entries, list->count, e);
  return ++list->count;
}

extern "C" void clear_token_list(token_list* list) {
  for (uint32_t i = 0; i < list->count; i++) {
    token_entry* e = (token_entry*)list->entries->data[i];
    list->entries->data[i] = nullptr;
    if (e == nullptr) continue;
    // An entry also held elsewhere loses just the list's reference; its other holder must release
    // it later.
    if (e->ref_count >= 2) {
      e->ref_count--;
      continue;
    }
    rm_dstr(e->text);
    p_free(e);
  }
  list->count = 0;
}

extern "C" void rm_token_list(token_list* list) {
  if (list == nullptr || list->owner != 0) return;
  if (list->ref_count >= 2) {
    list->ref_count--;
    return;
  }
  // Must come before the array goes, since the entries are reached through it.
  clear_token_list(list);
  rm_parr(list->entries);
  p_free(list);
}

/* Releases a recycling pool, each item with release. The owner mark only
** keeps the count from going down: a pool whose count is below 2 goes. */
extern "C" void release_recycle_pool(recycle_pool* pool, void (*release)(void* item)) {
  if (pool == nullptr) return;
  if (pool->ref_count >= 2) {
    // An owned pool with a count of 2 or more is left wholly unchanged.
    if (pool->owner == 0) pool->ref_count--;
    return;
  }
  // Runs over every item ever made, whatever its in-use byte says, so no item may be used after
  // this.
  for (uint32_t i = 0; i < pool->count; i++) release(get_parr(pool->items, i));
  rm_parr(pool->items);
  rm_dstr(pool->in_use);
  p_free(pool);
}

extern "C" void rm_plmr_pool(recycle_pool* pool) {
  // The lambda adapts the argument type: release takes a void*, and calling rm_plmr through a cast
  // function pointer would be undefined.
  release_recycle_pool(pool, [](void* item) { rm_plmr((plmr*)item); });
}

extern "C" void rm_stab_pool(recycle_pool* pool) {
  release_recycle_pool(pool, [](void* item) { rm_stab((stab*)item); });
}

extern "C" word_rec* init_word_rec(void) {
  word_rec* rec = (word_rec*)p_calloc(sizeof(word_rec));
  rec->text = init_dstr(300);
  rec->props = init_props_fso(1);
  return rec;
}

extern "C" void rm_word_rec(word_rec* rec, uint32_t owner) {
  // Unlike the other releases, a nonzero mark does not block this one; the caller has to name it.
  // A record marked 7 ignores owner 0 or 8 even at count 1.
  if (rec == nullptr || rec->owner != owner) return;
  if (rec->ref_count >= 2) {
    rec->ref_count--;
    return;
  }
  rm_dstr(rec->text);
  rm_props_fso(rec->props);
  p_free(rec);
}
