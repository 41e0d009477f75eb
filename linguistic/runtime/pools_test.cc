// Pools and block stores: chunk growth and reuse, list mode, the 16-byte
// allocator, the size-class store and the reference-counted work records.
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "p_error.h"
#include "pools.h"
#include "runtime_fixture.h"

namespace {

using Pools = Runtime;

TEST_F(Pools, ChunksDoubleAndAreKeptOverAReset) {
  plmr* pool = init_plmr(100);
  EXPECT_EQ(pool->reserved_bytes, 164u);
  char* a = (char*)alloc_plmr(pool, 60);
  char* b = (char*)alloc_plmr(pool, 60);
  EXPECT_EQ(a, pool->first_chunk->data);
  EXPECT_EQ(pool->current_chunk->size, 200u);
  EXPECT_EQ(pool->reserved_bytes, 364u);
  EXPECT_EQ(b, pool->current_chunk->data);
  char* c = (char*)alloc_plmr(pool, 3);
  EXPECT_EQ(pool->chunk_used, 64u);  // 3 bytes advance by 4
  EXPECT_EQ(c, b + 60);

  reset_plmr(pool);
  EXPECT_EQ(alloc_plmr(pool, 60), a);
  EXPECT_EQ(alloc_plmr(pool, 60), b);
  EXPECT_EQ(alloc_plmr(pool, 3), c);
  EXPECT_EQ(pool->reserved_bytes, 364u);

  // Larger than every kept chunk: a new one of max(2 x last, n).
  reset_plmr(pool);
  alloc_plmr(pool, 1000);
  EXPECT_EQ(pool->current_chunk->size, 1000u);
  EXPECT_EQ(pool->reserved_bytes, 1364u);
  alloc_plmr(pool, 10);  // the 1000-byte chunk is full: the next doubles
  EXPECT_EQ(pool->current_chunk->size, 2000u);
  alloc_plmr(pool, 2000);
  EXPECT_EQ(pool->current_chunk->size, 4000u);
  rm_plmr(pool);
}

TEST_F(Pools, BlocksOfRecordsAreEightByteAligned) {
  plmr* pool = init_plmr(256);
  alloc_plmr(pool, 4);
  void* record = alloc_plmr(pool, 16);
  EXPECT_EQ((uintptr_t)record % 8, 0u);
  rm_plmr(pool);
}

TEST_F(Pools, ListModeFreesItsBlocksOnceOverTwoResets) {
  plmr* pool = init_plmr(0);
  EXPECT_EQ(pool->list_mode, 1u);
  EXPECT_EQ(pool->reserved_bytes, 64u);
  EXPECT_EQ(pool->blocks->capacity, 256u);
  for (int i = 0; i < 300; i++) memset(alloc_plmr(pool, 40), 1, 40);
  EXPECT_EQ(pool->block_count, 300u);
  uint32_t free_before = track_stripe_of_thread()->free_count;
  reset_plmr(pool);
  EXPECT_EQ(pool->block_count, 0u);
  EXPECT_EQ(track_stripe_of_thread()->free_count, free_before + 300);
  reset_plmr(pool);
  EXPECT_EQ(track_stripe_of_thread()->free_count, free_before + 300);
  alloc_plmr(pool, 8);
  rm_plmr(pool);
}

TEST_F(Pools, PoolWithAParentTakesItsMemoryThere) {
  plmr* parent = init_plmr(1000);
  plmr* child = init_plmr(0);
  child->parent = parent;
  void* block = alloc_plmr(child, 100);
  EXPECT_EQ(block, parent->first_chunk->data);
  EXPECT_EQ(child->block_count, 0u);
  reset_plmr(child);  // nothing to free: the parent owns it
  rm_plmr(child);
  rm_plmr(parent);
}

TEST_F(Pools, SixteenByteAllocatorCarves9999BlocksPerChunk) {
  block_alloc* a = init_block_alloc();
  EXPECT_EQ(a->chunk_count, 1u);
  char* first = (char*)alloc_block(a);
  for (int i = 1; i < 9999; i++) EXPECT_EQ(alloc_block(a), first + 16 * i) << i;
  EXPECT_EQ(a->chunk_count, 1u);
  char* next = (char*)alloc_block(a);
  EXPECT_EQ(a->chunk_count, 2u);
  EXPECT_EQ(next, a->current);
  // A block on the free list is handed out first.
  set_parr(a->free_list, 0, first);
  a->free_count = 1;
  EXPECT_EQ(alloc_block(a), first);
  EXPECT_EQ(a->free_count, 0u);
  a->ref_count = 2;
  rm_block_alloc(a);
  EXPECT_EQ(a->ref_count, 1u);
  rm_block_alloc(a);
}

TEST_F(Pools, NodePoolHandsBackGivenRecordsLastFirst) {
  node_pool* pool = init_node_pool();
  void* a = alloc_node_pool(pool);
  void* b = alloc_node_pool(pool);
  give_node_pool(pool, a);
  give_node_pool(pool, b);
  EXPECT_EQ(alloc_node_pool(pool), b);
  EXPECT_EQ(alloc_node_pool(pool), a);
  EXPECT_EQ(alloc_node_pool(pool), (char*)b + 16);  // then the block goes on
  pool->ref_count = 1;
  rm_node_pool(pool);  // the last reference frees it
}

int wrong_size(void* a) {
  alloc_block((block_alloc*)a);
  return 0;
}

TEST_F(Pools, AllocatorOfAnotherBlockSizeIsReported) {
  block_alloc* a = init_block_alloc();
  a->block_size = 24;
  EXPECT_EQ(p_protected_call(wrong_size, a), -302);
  std::string err(p_stderr()->file->data, p_stderr()->file->size);
  EXPECT_EQ(err, "ERROR: Incorrect block size: 16 compared to predefined 24\n");
  a->block_size = 16;
  rm_block_alloc(a);
}

TEST_F(Pools, SizeClassStore) {
  const uint32_t sizes[] = {8, 16, 64};
  class_store* s = init_class_store(100, 3, sizes);
  EXPECT_EQ(alloc_class_store(s, 65), nullptr);  // above the largest class
  char* a = (char*)alloc_class_store(s, 5);      // class 8
  EXPECT_EQ(a, s->buffer + 4);
  EXPECT_EQ(s->live_free, 100u - 12);
  char* b = (char*)alloc_class_store(s, 9);  // class 16
  EXPECT_EQ(b, s->buffer + 16);
  char* c = (char*)alloc_class_store(s, 64);  // class 64: 68 bytes, only 68 left
  EXPECT_EQ(c, s->buffer + 36);
  EXPECT_EQ(alloc_class_store(s, 1), nullptr);  // full
  free_class_store(s, b);
  EXPECT_EQ(s->free_counts[1], 1u);
  EXPECT_EQ(alloc_class_store(s, 1), nullptr) << "class 8 has nothing freed and no room";
  EXPECT_EQ(alloc_class_store(s, 12), b);  // reused from its class
  rm_class_store(s);
}

TEST_F(Pools, TokenListsAndBuffers) {
  tkz_buf* buf = init_tkz_buf();
  EXPECT_EQ(buf->text->capacity, 10001u);
  EXPECT_EQ(buf->third->capacity, 1000u);
  rm_tkz_buf(buf);

  token_list* list = init_token_list();
  token_entry* t = init_token_entry();
  EXPECT_EQ(t->start, 100000000u);
  t->kind = 3;
  t->start = 1;
  t->end = 4;
  set_dstr(t->text, "word");
  for (uint32_t i = 1; i <= 25; i++) EXPECT_EQ(add_token_list(list, t), i);
  token_entry* copy = (token_entry*)get_parr(list->entries, 24);
  EXPECT_EQ(copy->ref_count, 1u);
  EXPECT_EQ(copy->kind, 3u);
  EXPECT_STREQ(copy->text->text, "word");
  EXPECT_NE(copy->text, t->text);
  copy->ref_count = 2;  // held elsewhere too: only one reference goes
  clear_token_list(list);
  EXPECT_EQ(list->count, 0u);
  EXPECT_EQ(copy->ref_count, 1u);
  rm_dstr(copy->text);
  p_free(copy);
  list->ref_count = 2;
  rm_token_list(list);
  EXPECT_EQ(list->ref_count, 1u);
  add_token_list(list, t);
  rm_token_list(list);
  rm_dstr(t->text);
  p_free(t);
}

TEST_F(Pools, WordRecordReleaseFollowsOwnerAndCount) {
  word_rec* rec = init_word_rec();
  EXPECT_EQ(rec->text->capacity, 301u);
  EXPECT_EQ(rec->props->tapes, 1u);
  rec->ref_count = 3;
  rm_word_rec(rec, 0);
  EXPECT_EQ(rec->ref_count, 2u);
  rec->owner = 7;
  rm_word_rec(rec, 0);  // another owner: nothing, whatever the count
  EXPECT_EQ(rec->ref_count, 2u);
  rec->ref_count = 1;
  rm_word_rec(rec, 8);
  EXPECT_EQ(rec->ref_count, 1u);
  uint32_t free_before = track_stripe_of_thread()->free_count;
  rm_word_rec(rec, 7);
  // text, its buffer, four tape arrays, the property record and the record
  EXPECT_EQ(track_stripe_of_thread()->free_count, free_before + 8);
}

TEST_F(Pools, RecyclingPoolsReleaseTheirItems) {
  recycle_pool* pools = (recycle_pool*)p_calloc(sizeof(recycle_pool));
  pools->items = init_parr(4);
  pools->in_use = init_dstr(4);
  for (int i = 0; i < 3; i++) set_parr(pools->items, pools->count++, init_plmr(i * 64));
  rm_plmr_pool(pools);

  recycle_pool* tables = (recycle_pool*)p_calloc(sizeof(recycle_pool));
  tables->items = init_parr(4);
  tables->in_use = init_dstr(4);
  set_parr(tables->items, tables->count++, init_stab(4, 4));
  tables->ref_count = 2;
  rm_stab_pool(tables);
  EXPECT_EQ(tables->ref_count, 1u);
  rm_stab_pool(tables);
  // The leak checker sees anything left; the run time's stop would hide it,
  // so the thread's table must be empty here.
  EXPECT_EQ(track_live_count(0), 0u);
}

}  // namespace
