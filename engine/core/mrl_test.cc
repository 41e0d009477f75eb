// The knowledge-base object: sharing by clones, the category registry's
// first entry, and the lock protocol's depths.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "vq_test_env.h"
#include "vqi_mrl.h"

using vqtest::Session;
using vqtest::TempDir;

using Mrl = vqtest::HandleFixture;

TEST_F(Mrl, RegistryStartsWithNum) {
  vq_hash* registry = nullptr;
  ASSERT_EQ(0, vqi_category_registry_get(h_, &registry));
  EXPECT_EQ(1u, h_.get()->write_depth);
  void* id = reinterpret_cast<void*>(1);
  EXPECT_EQ(1, vqi_hash_lookup(registry, "NUM", 4, &id));
  EXPECT_EQ(nullptr, id);
  EXPECT_EQ(1u, registry->count);
  EXPECT_EQ(0, vqi_category_registry_release(h_));
  EXPECT_EQ(0u, h_.get()->write_depth);

  void* cache = nullptr;
  ASSERT_EQ(0, vqi_mrl_parser_cache_request(h_, &cache));
  EXPECT_NE(nullptr, cache);
  void* same = nullptr;
  vqi_mrl_parser_cache_get(h_, &same);
  EXPECT_EQ(cache, same);
  EXPECT_EQ(0, vqi_mrl_parser_cache_release(h_));
}

TEST_F(Mrl, WriteLockAroundSharedHold) {
  vq_mrl* mrl = h_.get()->mrl;
  vqi_mrl_read_lock_acquire(h_, mrl);
  vqi_mrl_read_lock_acquire(h_, mrl);
  for (int i = 0; i < 3; i++) vqi_mrl_write_lock_acquire(h_, mrl);
  EXPECT_EQ(3u, h_.get()->write_depth);
  for (int i = 0; i < 3; i++) EXPECT_EQ(0, vqi_mrl_write_lock_release(h_, mrl));
  EXPECT_EQ(2u, h_.get()->read_depth);
  EXPECT_EQ(0, vqi_mrl_read_lock_release(h_, mrl));
  EXPECT_EQ(0, vqi_mrl_read_lock_release(h_, mrl));
  EXPECT_EQ(-603, vqi_mrl_read_lock_release(h_, mrl));
  EXPECT_EQ(0u, h_.get()->read_depth);
}

// A clone's exclusive lock waits for another handle's shared hold.
TEST_F(Mrl, ExclusiveWaitsForSharedHolders) {
  Session c;
  ASSERT_EQ(0, vq_clone(h_, c.out()));
  vq_mrl* mrl = h_.get()->mrl;
  vqi_mrl_read_lock_acquire(h_, mrl);
  std::atomic<bool> granted{false};
  std::thread writer([&] {
    vqi_mrl_write_lock_acquire(c, mrl);
    granted = true;
    vqi_mrl_write_lock_release(c, mrl);
  });
  for (int i = 0; i < 50 && !granted; i++) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(granted.load());
  vqi_mrl_read_lock_release(h_, mrl);
  writer.join();
  EXPECT_TRUE(granted.load());
}
