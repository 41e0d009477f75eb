// The automaton pools of pool_set2: released through the pool set, the
// shared rule for held pools.
#include <gtest/gtest.h>

#include "fsa_fixture.h"
#include "fso_pool.h"
#include "pool_set.h"

namespace {

class FsoPool : public Runtime {};

TEST_F(FsoPool, PoolSetReleasesItsAutomata) {
  EXPECT_EQ(get_pool_set2_release(POOL_SET2_FSO), rm_fso_pool);
  EXPECT_EQ(get_pool_set2_release(POOL_SET2_FSO9997), rm_fso9997_pool);
  uint32_t before = live_blocks();
  pool_set2* ps = init_pool_set2();
  fso_pool* p = init_fso_pool();
  AT_L13* a = init_atl13(10);
  add_path_atl13(a, 0, "ab", 5);
  set_parr(p->items, 0, atl13_to_fso(a));
  p->count = 1;
  ps->fsos = p;
  fso_pool* q = init_fso_pool();
  set_parr(q->items, 0, atl13_to_fso(init_atl13(10)));
  q->count = 1;
  ps->fsos9997 = q;
  rm_pool_set2(ps);
  EXPECT_EQ(live_blocks(), before);
}

TEST_F(FsoPool, HeldPoolCountsDownFirst) {
  fso_pool* p = init_fso_pool();
  p->ref_count = 2;
  rm_fso_pool(p);
  EXPECT_EQ(p->ref_count, 1u);
  p->owner = 3;
  p->ref_count = 2;
  rm_fso_pool(p);
  EXPECT_EQ(p->ref_count, 2u);  // an owned pool ignores the release
  p->ref_count = 1;
  rm_fso_pool(p);
}

}  // namespace
