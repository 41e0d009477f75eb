// Tracked allocation (slots, reuse, the per-thread sweep and orphaning) and
// the recursive mutex.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "p_error.h"
#include "p_track.h"
#include "runtime_fixture.h"

namespace {

using Tracking = Runtime;

uint32_t slot_of(void* block) { return ((track_header*)block - 1)->slot; }
uint32_t owner_of(void* block) { return ((track_header*)block - 1)->owner; }
uint32_t stripe_of(void* block) { return ((track_header*)block - 1)->stripe; }
// The calling thread's stripe.
track_tab* own_stripe() { return track_stripe_of_thread(); }
bool live(void* block) {
  track_header* h = (track_header*)block - 1;
  const track_tab* t = &track_table->stripes[h->stripe];
  return h->slot < t->slot_count && t->blocks[h->slot] == h;
}
// True when every slot ever used in any stripe is free again.
bool every_slot_free() {
  for (const track_tab& t : track_table->stripes)
    if (t.free_count != t.slot_count) return false;
  return true;
}

TEST_F(Tracking, ZeroBytesAreNoBlock) {
  EXPECT_EQ(p_alloc(0), nullptr);
  EXPECT_EQ(p_calloc(0), nullptr);
  EXPECT_EQ(own_stripe()->slot_count, 0u);
  p_free(nullptr);
}

TEST_F(Tracking, AFreedSlotIsReusedLastFreedFirst) {
  void* a = p_alloc(8);
  void* b = p_alloc(8);
  void* c = p_alloc(8);
  EXPECT_EQ(slot_of(a), 0u);
  EXPECT_EQ(slot_of(b), 1u);
  EXPECT_EQ(slot_of(c), 2u);
  EXPECT_EQ(owner_of(a), p_thread_id());
  p_free(b);
  void* d = p_alloc(8);
  EXPECT_EQ(slot_of(d), 1u);
  EXPECT_EQ(own_stripe()->slot_count, 3u);
  unsigned char* z = (unsigned char*)p_calloc(64);
  for (int i = 0; i < 64; i++) EXPECT_EQ(z[i], 0);
}

TEST_F(Tracking, SweepFreesTheThreadsBlocksAndRefillsTheFreeStack) {
  void* blocks[300];
  for (auto& b : blocks) b = p_alloc(16);
  EXPECT_EQ(own_stripe()->slot_capacity, 512u);
  EXPECT_EQ(own_stripe()->slot_count, 300u);
  EXPECT_EQ(track_free_thread(), 0);
  EXPECT_EQ(own_stripe()->free_count, 300u);
  for (uint32_t s = 0; s < 300; s++) EXPECT_EQ(own_stripe()->blocks[s], nullptr);
  void* next = p_alloc(16);
  EXPECT_EQ(slot_of(next), 299u);  // the slot freed last
}

TEST_F(Tracking, OrphanedBlocksSurviveTheSweep) {
  void* a = p_alloc(10);
  void* b = p_alloc(10);
  EXPECT_EQ(track_orphan_thread(), 0);
  EXPECT_EQ(owner_of(a), TRACK_ORPHAN);
  EXPECT_EQ(track_free_thread(), 0);
  EXPECT_TRUE(live(a));
  EXPECT_TRUE(live(b));
  EXPECT_EQ(own_stripe()->free_count, 0u);
  uint32_t slot_a = slot_of(a);
  p_free(a);  // still freed by hand
  EXPECT_EQ(own_stripe()->blocks[slot_a], nullptr);
  EXPECT_EQ(own_stripe()->free_count, 1u);
  EXPECT_TRUE(live(b));
}

TEST_F(Tracking, ASweepOnOneThreadLeavesOtherThreadsBlocks) {
  void* mine = p_alloc(10);
  void* theirs = nullptr;
  std::thread([&] {
    theirs = p_alloc(10);
    EXPECT_NE(owner_of(theirs), owner_of(mine));
  }).join();
  std::thread([] { EXPECT_EQ(track_free_thread(), 0); }).join();
  EXPECT_TRUE(live(mine));
  EXPECT_TRUE(live(theirs));
  uint32_t my_slot = slot_of(mine);
  EXPECT_EQ(track_free_thread(), 0);
  EXPECT_EQ(own_stripe()->blocks[my_slot], nullptr);
  EXPECT_TRUE(live(theirs));
  p_free(theirs);
}

TEST_F(Tracking, AllocationsFromManyThreadsStayConsistent) {
  std::thread threads[8];
  for (auto& t : threads)
    t = std::thread([] {
      for (int i = 0; i < 500; i++) {
        void* a = p_alloc(32);
        void* b = p_alloc(64);
        p_free(a);
        if (i % 3 == 0) p_free(b);
      }
      track_free_thread();
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(track_live_count(0), 0u);
  EXPECT_TRUE(every_slot_free());
}

// The sweeps find every live block of their thread and no other, also when
// its slots were freed, taken by another thread and given back, and over
// many more blocks than one table step.
TEST_F(Tracking, SweepsFindEveryBlockOfTheirThreadAndNoOther) {
  std::vector<void*> mine, theirs;
  std::vector<uint32_t> their_owners;
  for (int round = 0; round < 3; round++) {
    for (int i = 0; i < 400; i++) mine.push_back(p_alloc(8));
    std::vector<void*> kept;
    for (size_t i = 0; i < mine.size(); i++) {
      if (i % 3 == 0) p_free(mine[i]);
      else kept.push_back(mine[i]);
    }
    mine.swap(kept);
    std::thread([&] {
      for (int i = 0; i < 150; i++) theirs.push_back(p_alloc(8));
    }).join();
    for (int i = 0; i < 50; i++) {  // their slots come back to this thread
      p_free(theirs.back());
      theirs.pop_back();
    }
  }
  for (void* b : theirs) their_owners.push_back(owner_of(b));
  EXPECT_EQ(track_orphan_thread(), 0);
  for (void* b : mine) EXPECT_EQ(owner_of(b), TRACK_ORPHAN);
  for (size_t i = 0; i < theirs.size(); i++) EXPECT_EQ(owner_of(theirs[i]), their_owners[i]);

  std::vector<void*> later;
  for (int i = 0; i < 700; i++) later.push_back(p_alloc(8));
  for (size_t i = 0; i < later.size(); i += 4) p_free(later[i]);
  uint32_t highest = 0;
  for (size_t i = 0; i < later.size(); i++)
    if (i % 4 != 0) highest = std::max(highest, slot_of(later[i]));
  EXPECT_EQ(track_free_thread(), 0);
  EXPECT_EQ(track_live_count(0), mine.size() + theirs.size());
  for (void* b : mine) EXPECT_TRUE(live(b));
  for (void* b : theirs) EXPECT_TRUE(live(b));
  EXPECT_EQ(slot_of(p_alloc(8)), highest);  // the sweep went up the slots as always
  EXPECT_EQ(track_orphan_thread(), 0);
  EXPECT_EQ(track_free_thread(), 0);
  for (void* b : mine) EXPECT_TRUE(live(b));
}

// Threads that orphan and sweep while the others allocate keep exactly what
// they orphaned.
TEST_F(Tracking, OrphaningOnManyThreadsKeepsOnlyWhatWasOrphaned) {
  constexpr int kThreads = 8, kRounds = 60;
  std::vector<void*> kept[kThreads];
  std::thread threads[kThreads];
  for (int t = 0; t < kThreads; t++)
    threads[t] = std::thread([&kept, t] {
      for (int i = 0; i < kRounds; i++) {
        void* a = p_alloc(16);
        void* b = p_alloc(24);
        for (int j = 0; j < 5; j++) p_alloc(8);  // left to the sweep
        p_free(a);
        if (i % 4 == 0) {
          EXPECT_EQ(track_free_thread(), 0);  // takes b and the five
        } else {
          EXPECT_EQ(track_orphan_thread(), 0);  // keeps b and the five
          kept[t].push_back(b);
        }
      }
      EXPECT_EQ(track_free_thread(), 0);
    });
  for (auto& th : threads) th.join();
  uint32_t live_count = track_live_count(0);
  EXPECT_EQ(track_live_count(TRACK_ORPHAN), live_count);  // every live block is an orphan
  EXPECT_EQ(live_count, (uint32_t)(kThreads * kRounds * 3 / 4 * 6));
  for (auto& list : kept)
    for (void* b : list) EXPECT_TRUE(live(b));
}

// Threads that allocate at once each have a stripe of their own; a block
// freed by another thread goes back to the stripe it came from, and the
// sweeps of its thread no longer see it.
TEST_F(Tracking, ThreadsHaveStripesOfTheirOwnAndFreesGoBackToTheirStripe) {
  constexpr int kThreads = 8;
  void* blocks[kThreads] = {};
  std::atomic<int> ready{0};
  std::atomic<bool> go_on{false};
  std::thread threads[kThreads];
  for (int i = 0; i < kThreads; i++)
    threads[i] = std::thread([&, i] {
      blocks[i] = p_alloc(32);
      ready++;
      while (!go_on) std::this_thread::yield();
      EXPECT_EQ(track_free_thread(), 0);  // its block was freed by main: nothing left
    });
  while (ready < kThreads) std::this_thread::yield();
  std::vector<uint32_t> stripes;
  for (void* b : blocks) stripes.push_back(stripe_of(b));
  std::sort(stripes.begin(), stripes.end());
  EXPECT_EQ(std::unique(stripes.begin(), stripes.end()), stripes.end());
  for (void* b : blocks) {
    const track_tab* t = &track_table->stripes[stripe_of(b)];
    uint32_t before = t->free_count;
    ASSERT_TRUE(live(b));
    uint32_t slot = slot_of(b);
    p_free(b);
    EXPECT_EQ(t->free_count, before + 1);
    EXPECT_EQ(t->blocks[slot], nullptr);
  }
  go_on = true;
  for (auto& t : threads) t.join();
  EXPECT_EQ(track_live_count(0), 0u);
}

TEST(Rmutex, NestedLocksNeedAsManyUnlocks) {
  rmutex* m = nullptr;
  ASSERT_EQ(p_rmutex_create(&m), 0);
  EXPECT_EQ(m->owner, 0u);
  for (int i = 0; i < 3; i++) ASSERT_EQ(p_rmutex_lock(m), 0);
  EXPECT_EQ(m->depth, 3u);

  std::atomic<bool> other_has_it{false};
  std::thread other([&] {
    EXPECT_EQ(p_rmutex_unlock(m), -201);  // not the owner: nothing changes
    EXPECT_EQ(p_rmutex_lock(m), 0);
    other_has_it = true;
    EXPECT_EQ(p_rmutex_unlock(m), 0);
  });
  for (int i = 0; i < 2; i++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(other_has_it);
    EXPECT_EQ(p_rmutex_unlock(m), 0);
  }
  EXPECT_EQ(m->depth, 1u);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(other_has_it);
  EXPECT_EQ(p_rmutex_unlock(m), 0);
  other.join();
  EXPECT_TRUE(other_has_it);
  EXPECT_EQ(m->owner, 0xFFFFFFFFu);
  EXPECT_EQ(m->depth, 0u);
  EXPECT_EQ(p_rmutex_unlock(m), -201);  // nobody holds a level
  p_rmutex_destroy(m);
}

TEST(TrackingStopped, NothingIsAllocatedWithoutTheTable) {
  EXPECT_EQ(track_alloc(10), nullptr);
  EXPECT_EQ(track_free_thread(), -101);
  EXPECT_EQ(track_orphan_thread(), -101);
}

}  // namespace

namespace {

int allocate_without_table(void* n) {
  track_set* saved = track_table;
  track_table = nullptr;  // as if the table could not be had
  void* block = nullptr;
  try {
    block = p_alloc(*(uint32_t*)n);
  } catch (...) {
    track_table = saved;
    throw;
  }
  track_table = saved;
  return block == nullptr ? 1 : 2;
}

TEST_F(Tracking, AFailedAllocationEndsTheProtectedCall) {
  uint32_t n = 4000000000u;
  EXPECT_EQ(p_protected_call(allocate_without_table, &n), -302);
  std::string err(p_stderr()->file->data, p_stderr()->file->size);
  EXPECT_EQ(err, "Caught mem exception: Unable to allocate 4000000000 bytes\n");
  EXPECT_EQ(own_stripe()->slot_count, 0u);
}

TEST(TrackingDeath, AFailedAllocationOutsideAProtectedCallEndsTheProcess) {
  EXPECT_DEATH(p_alloc(10), "");
}

}  // namespace
