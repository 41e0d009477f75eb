/*
** Tests of the engine's block pool, arena and memory pool (tmpool.cc).
*/
#include <gtest/gtest.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <set>
#include <vector>

#include "vqi_containers.h"

namespace {

size_t chunk_count(const vq_pool* pool) {
  size_t n = 0;
  for (const vq_pool_chunk* c = pool->chunks; c; c = c->next) n++;
  return n;
}

size_t list_length(const vq_pool_block* b) {
  size_t n = 0;
  const vq_pool_block* prev = nullptr;
  for (; b; b = b->next) {
    EXPECT_EQ(b->prev, prev);
    prev = b;
    n++;
  }
  return n;
}

bool aligned8(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 7) == 0; }

}  // namespace

/* ------------------------------------------------------------------------
** Block pool
*/

TEST(BlockPool, ElementSizeIsRoundedUpToEight) {
  const struct {
    uint32_t asked, element_size;
  } cases[] = {{0, 0}, {1, 8}, {8, 8}, {20, 24}, {160, 160}, {641, 648}};
  for (const auto& c : cases) {
    vq_pool* pool = vqi_pool_create(c.asked);
    ASSERT_NE(pool, nullptr) << c.asked;
    EXPECT_EQ(vqi_pool_element_size(pool), c.element_size) << c.asked;
    EXPECT_EQ(chunk_count(pool), 1u);
    EXPECT_EQ(list_length(pool->free_list), 128u);
    EXPECT_EQ(pool->used_list, nullptr);
    vqi_pool_destroy(pool);
  }
  /* Rounding that would not fit in 32 bits gives no pool. */
  EXPECT_EQ(vqi_pool_create(UINT32_MAX), nullptr);
  EXPECT_EQ(vqi_pool_create(UINT32_MAX - 6), nullptr);
  vqi_pool_destroy(nullptr);
}

TEST(BlockPool, HundredTwentyNinthBlockMakesASecondChunk) {
  vq_pool* pool = vqi_pool_create(20);
  ASSERT_NE(pool, nullptr);
  std::vector<uint8_t*> blocks;
  for (int i = 0; i < 128; i++) {
    uint8_t* b = static_cast<uint8_t*>(vqi_pool_alloc(pool));
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(aligned8(b));
    memset(b, 0xAB, 24); /* the whole element area is usable */
    blocks.push_back(b);
  }
  /* A new chunk hands its blocks out in the order in which they lie. */
  const size_t stride = sizeof(vq_pool_block) + 24;
  for (size_t i = 1; i < blocks.size(); i++) EXPECT_EQ(blocks[i] - blocks[i - 1], (ptrdiff_t)stride) << i;
  EXPECT_EQ(chunk_count(pool), 1u);
  EXPECT_EQ(pool->free_list, nullptr);

  uint8_t* b129 = static_cast<uint8_t*>(vqi_pool_alloc(pool));
  ASSERT_NE(b129, nullptr);
  EXPECT_EQ(chunk_count(pool), 2u);
  EXPECT_EQ(list_length(pool->free_list), 127u);
  EXPECT_EQ(list_length(pool->used_list), 129u);
  std::set<uint8_t*> distinct(blocks.begin(), blocks.end());
  distinct.insert(b129);
  EXPECT_EQ(distinct.size(), 129u);
  vqi_pool_destroy(pool); /* frees blocks still handed out */
}

TEST(BlockPool, TheBlockFreedLastIsHandedOutNext) {
  vq_pool* pool = vqi_pool_create(640);
  ASSERT_NE(pool, nullptr);
  std::vector<void*> blocks;
  for (int i = 0; i < 10; i++) blocks.push_back(vqi_pool_alloc(pool));

  vqi_pool_free(pool, blocks[4]);
  EXPECT_EQ(vqi_pool_alloc(pool), blocks[4]);

  /* Given back from the middle, the head and the tail of the used list. */
  vqi_pool_free(pool, blocks[6]);
  vqi_pool_free(pool, blocks[9]);
  vqi_pool_free(pool, blocks[0]);
  EXPECT_EQ(list_length(pool->used_list), 7u);
  EXPECT_EQ(list_length(pool->free_list), 128u - 7u);
  EXPECT_EQ(vqi_pool_alloc(pool), blocks[0]);
  EXPECT_EQ(vqi_pool_alloc(pool), blocks[9]);
  EXPECT_EQ(vqi_pool_alloc(pool), blocks[6]);
  vqi_pool_free(pool, nullptr);

  for (void* b : blocks) vqi_pool_free(pool, b);
  EXPECT_EQ(pool->used_list, nullptr);
  EXPECT_EQ(list_length(pool->free_list), 128u);
  vqi_pool_destroy(pool);
}

/* ------------------------------------------------------------------------
** Arena
*/

class ArenaTest : public ::testing::Test {
 protected:
  void TearDown() override { vqi_arena_destroy(&arena_); }
  vq_arena arena_;
};

TEST_F(ArenaTest, StartsSwitchedOffAndRefusesWith603) {
  ASSERT_EQ(vqi_arena_init(&arena_, 128), 0);
  EXPECT_EQ(arena_.ready, 1u);
  EXPECT_EQ(arena_.enabled, 0u);
  int rc = 0;
  EXPECT_EQ(vqi_arena_alloc(&arena_, 8, &rc), nullptr);
  EXPECT_EQ(rc, VQ_E_STATE);
  vqi_arena_enable(&arena_, 1);
  EXPECT_NE(vqi_arena_alloc(&arena_, 8, &rc), nullptr);
  EXPECT_EQ(rc, 0);
  vqi_arena_enable(&arena_, 0);
  EXPECT_EQ(vqi_arena_alloc(&arena_, 8, &rc), nullptr);
  EXPECT_EQ(rc, VQ_E_STATE);
}

TEST_F(ArenaTest, InitRejectsBlockSizesThatDoNotFit) {
  EXPECT_EQ(vqi_arena_init(&arena_, 0), VQ_E_ARG);
  EXPECT_EQ(vqi_arena_init(&arena_, UINT32_MAX / 1024 + 1), VQ_E_ARG);
  EXPECT_EQ(arena_.ready, 0u);
  int rc = 0;
  vqi_arena_enable(&arena_, 1);
  EXPECT_EQ(vqi_arena_alloc(&arena_, 8, &rc), nullptr);
  EXPECT_EQ(rc, VQ_E_STATE);
}

TEST_F(ArenaTest, PiecesAreRoundedToEightFromBlocksOfNKilobytes) {
  ASSERT_EQ(vqi_arena_init(&arena_, 128), 0);
  EXPECT_EQ(arena_.block_size, 131072u);
  vqi_arena_enable(&arena_, 1);
  int rc = -1;
  uint8_t* first = static_cast<uint8_t*>(vqi_arena_alloc(&arena_, 5, &rc));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(aligned8(first));
  EXPECT_EQ(arena_.used, 8u);
  uint8_t* second = static_cast<uint8_t*>(vqi_arena_alloc(&arena_, 1, &rc));
  EXPECT_EQ(second, first + 8);
  uint8_t* third = static_cast<uint8_t*>(vqi_arena_alloc(&arena_, 16, &rc));
  EXPECT_EQ(third, first + 16);
  EXPECT_EQ(arena_.used, 32u);

  /* The block fills exactly before the next block is taken. */
  void* last = vqi_arena_alloc(&arena_, 131072 - 32, &rc);
  EXPECT_EQ(last, first + 32);
  EXPECT_EQ(arena_.used, 131072u);
  EXPECT_EQ(arena_.blocks.count, 1);
  uint8_t* next = static_cast<uint8_t*>(vqi_arena_alloc(&arena_, 8, &rc));
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(arena_.blocks.count, 2);
  EXPECT_EQ(arena_.block_index, 1u);
  EXPECT_EQ(next, arena_.blocks.items[1]);
  EXPECT_EQ(arena_.used, 8u);
}

TEST_F(ArenaTest, ResetReusesTheKeptBlocksInOrder) {
  ASSERT_EQ(vqi_arena_init(&arena_, 1), 0);
  vqi_arena_enable(&arena_, 1);
  int rc = 0;
  /* 600-byte pieces: one per block after the first fills. */
  std::vector<void*> first_round;
  for (int i = 0; i < 5; i++) first_round.push_back(vqi_arena_alloc(&arena_, 600, &rc));
  EXPECT_EQ(arena_.blocks.count, 5);
  for (int i = 0; i < 5; i++) EXPECT_EQ(first_round[i], arena_.blocks.items[i]) << i;

  arena_.failed = 1;
  vqi_arena_reset(&arena_);
  EXPECT_EQ(arena_.failed, 0u);
  EXPECT_EQ(arena_.block_index, 0u);
  EXPECT_EQ(arena_.used, 0u);
  EXPECT_EQ(arena_.enabled, 1u);
  for (int i = 0; i < 5; i++) {
    EXPECT_EQ(vqi_arena_alloc(&arena_, 600, &rc), first_round[i]) << i;
    EXPECT_EQ(arena_.blocks.count, 5);
  }
  /* Only past the kept blocks is a new one made. */
  void* sixth = vqi_arena_alloc(&arena_, 600, &rc);
  ASSERT_NE(sixth, nullptr);
  EXPECT_EQ(arena_.blocks.count, 6);
  EXPECT_EQ(sixth, arena_.blocks.items[5]);
}

TEST_F(ArenaTest, AFailedArenaRefusesUntilReset) {
  ASSERT_EQ(vqi_arena_init(&arena_, 4), 0);
  vqi_arena_enable(&arena_, 1);
  int rc = 0;
  ASSERT_NE(vqi_arena_alloc(&arena_, 8, &rc), nullptr);
  arena_.failed = 1; /* as after a block that could not be made */
  for (size_t size : {size_t(0), size_t(8), size_t(100000)}) {
    EXPECT_EQ(vqi_arena_alloc(&arena_, size, &rc), nullptr);
    EXPECT_EQ(rc, VQ_E_DEPTH);
  }
  vqi_arena_reset(&arena_);
  EXPECT_NE(vqi_arena_alloc(&arena_, 8, &rc), nullptr);
  EXPECT_EQ(rc, 0);
}

TEST_F(ArenaTest, RequestLargerThanABlockGetsItsOwnAllocation) {
  ASSERT_EQ(vqi_arena_init(&arena_, 1), 0);
  vqi_arena_enable(&arena_, 1);
  int rc = -1;
  uint8_t* small = static_cast<uint8_t*>(vqi_arena_alloc(&arena_, 16, &rc));
  uint8_t* big = static_cast<uint8_t*>(vqi_arena_alloc(&arena_, 5000, &rc));
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(aligned8(big));
  memset(big, 0x5A, 5000);
  /* The current block goes on where it was. */
  EXPECT_EQ(vqi_arena_alloc(&arena_, 8, &rc), small + 16);
  EXPECT_EQ(arena_.blocks.count, 1);
  /* Large pieces are freed by reset (and destroy), not kept. */
  for (int i = 0; i < 3; i++) ASSERT_NE(vqi_arena_alloc(&arena_, 3000, &rc), nullptr);
  vqi_arena_reset(&arena_);
  EXPECT_EQ(arena_.large, nullptr);
  EXPECT_NE(vqi_arena_alloc(&arena_, 2000, &rc), nullptr);
}

TEST_F(ArenaTest, SizesThatWouldWrapAreRefused) {
  ASSERT_EQ(vqi_arena_init(&arena_, 1), 0);
  vqi_arena_enable(&arena_, 1);
  for (size_t size : {SIZE_MAX, SIZE_MAX - 7, SIZE_MAX - 16}) {
    int rc = 0;
    EXPECT_EQ(vqi_arena_alloc(&arena_, size, &rc), nullptr);
    EXPECT_EQ(rc, VQ_E_ARG);
  }
  EXPECT_EQ(arena_.failed, 0u);
  int rc = -1;
  EXPECT_NE(vqi_arena_alloc(&arena_, 8, &rc), nullptr);
  EXPECT_EQ(rc, 0);
}

TEST_F(ArenaTest, FreeIfOffFreesOnlyHeapPieces) {
  ASSERT_EQ(vqi_arena_init(&arena_, 1), 0);
  /* Switched off: the caller's piece came from the heap and is freed. */
  vqi_arena_free_if_off(&arena_, malloc(32));
  vqi_arena_free_if_off(&arena_, nullptr);
  /* Switched on: an arena piece is left alone. */
  vqi_arena_enable(&arena_, 1);
  int rc = 0;
  void* piece = vqi_arena_alloc(&arena_, 32, &rc);
  ASSERT_NE(piece, nullptr);
  vqi_arena_free_if_off(&arena_, piece);
  memset(piece, 0, 32);
}

TEST_F(ArenaTest, DestroyLeavesAnArenaThatRefusesAndCanBeDestroyedAgain) {
  ASSERT_EQ(vqi_arena_init(&arena_, 1), 0);
  vqi_arena_enable(&arena_, 1);
  int rc = 0;
  for (int i = 0; i < 10; i++) vqi_arena_alloc(&arena_, 700, &rc);
  vqi_arena_alloc(&arena_, 4096, &rc);
  vqi_arena_destroy(&arena_);
  EXPECT_EQ(arena_.ready, 0u);
  EXPECT_EQ(arena_.blocks.count, 0);
  EXPECT_EQ(vqi_arena_alloc(&arena_, 8, &rc), nullptr);
  EXPECT_EQ(rc, VQ_E_STATE);
  vqi_arena_reset(&arena_);
  EXPECT_EQ(vqi_arena_alloc(&arena_, 8, &rc), nullptr);
  /* TearDown destroys it once more. */
}

/* ------------------------------------------------------------------------
** Memory pool
*/

TEST(MemPool, WrapsTheBaseLibrarysPool) {
  vqi_mempool* pool = nullptr;
  ASSERT_EQ(vqi_mempool_create(4096, &pool), 0);
  ASSERT_NE(pool, nullptr);
  ASSERT_NE(pool->pool, nullptr);
  char* piece = static_cast<char*>(vqi_mempool_alloc(pool, 16));
  ASSERT_NE(piece, nullptr);
  strcpy(piece, "kept contents");
  piece = static_cast<char*>(vqi_mempool_realloc(pool, piece, 4000));
  ASSERT_NE(piece, nullptr);
  EXPECT_STREQ(piece, "kept contents");
  vqi_mempool_release(pool, piece);
  /* Pieces still taken are freed with the pool. */
  ASSERT_NE(vqi_mempool_alloc(pool, 100), nullptr);
  ASSERT_NE(vqi_mempool_alloc(pool, 200), nullptr);
  vqi_mempool_destroy(pool);
  vqi_mempool_destroy(nullptr);
}
