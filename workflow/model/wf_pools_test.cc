/*
** Tests of the thread pools kept from job to job: a pool given back is
** taken again by the next taker of its shape, with its threads above the
** minimum ended; shapes are kept apart; at most WF_POOLS_KEPT of a shape
** are kept; and a host that runs and releases job after job makes its
** execution threads for the first job only.
*/
#include <atomic>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "../testing/run_fixture.h"
#include "wf_pools.h"

namespace {

/* The ids of the threads of the process. */
std::set<std::string> thread_ids() {
  std::set<std::string> ids;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
    ids.insert(entry.path().filename().string());
  return ids;
}

/* A task that waits until it is let go. */
struct Held {
  vqTPTask base;
  std::atomic<bool>* go;
  std::atomic<int>* started;
};

void held_run(vqTPTask* task, void*, vqTPDone* done) {
  auto* held = reinterpret_cast<Held*>(task);
  held->started->fetch_add(1);
  while (!held->go->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  done->table->complete(done);
}

const vqTPTaskTable k_held = {nullptr, held_run};

TEST(Pools, APoolGivenBackIsTakenAgainTrimmedToItsMinimum) {
  const vqTPCreateRecord shape = {1, 4, 0, 60000000, 0};
  size_t kept = wfKeptPools();
  vqTPool* pool = wfTakePool(shape);
  ASSERT_NE(pool, nullptr);
  size_t alone = thread_ids().size();
  std::atomic<bool> go{false};
  std::atomic<int> started{0};
  Held tasks[4];
  for (Held& t : tasks) {
    t = Held{{&k_held}, &go, &started};
    ASSERT_EQ(vqTPEnqueue(pool, &t.base, 0), 0);
  }
  while (started.load() < 4) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(thread_ids().size(), alone + 3) << "the pool grew to its maximum";
  go = true;
  /* the threads would idle for a minute: giving it back ends them now */
  wfGivePool(pool, shape);
  EXPECT_EQ(vqTPCompletedCount(pool), 4u) << "every task ran before the pool was kept";
  EXPECT_EQ(thread_ids().size(), alone);
  EXPECT_EQ(wfKeptPools(), kept + 1);
  const vqTPCreateRecord other = {1, 2, 0, 60000000, 0};
  vqTPool* another = wfTakePool(other);
  EXPECT_NE(another, pool) << "a pool of another shape is a new one";
  EXPECT_EQ(wfTakePool(shape), pool) << "the kept pool serves again";
  EXPECT_EQ(wfKeptPools(), kept);
  wfGivePool(another, other);
  wfGivePool(pool, shape);
}

TEST(Pools, AtMostSoManyOfAShapeAreKept) {
  const vqTPCreateRecord shape = {1, 1, 0, 0, 0};
  size_t kept = wfKeptPools();
  std::vector<vqTPool*> pools;
  for (int i = 0; i < WF_POOLS_KEPT + 2; i++) pools.push_back(wfTakePool(shape));
  size_t before = thread_ids().size();
  for (vqTPool* pool : pools) wfGivePool(pool, shape);
  EXPECT_EQ(wfKeptPools(), kept + WF_POOLS_KEPT);
  EXPECT_EQ(thread_ids().size(), before - 2) << "the pools beyond the bound went with their threads";
}

class PooledRuns : public RunFixture {};

/* Job after job loaded, run and released in one process: the threads of
** the first serve all the others. */
TEST_F(PooledRuns, JobsAfterTheFirstMakeNoThread) {
  auto run_one = [&]() {
    WEJobImpl* made = newJob();
    WEJobNodeImpl* a = node("TEST_INPROC", "a", {}, made);
    WEJobNodeImpl* b = node("TEST_INPROC", "b", {}, made);
    WEJobNodeImpl* c = node("TEST_INPROC", "c", {}, made);
    link(a, b);
    link(b, c);
    EXPECT_EQ(runToEnd(made), 3u) << lastMessage;
    made->release();
  };
  job->release();
  job = nullptr;
  run_one();
  std::set<std::string> first = thread_ids();
  for (int i = 0; i < 5; i++) {
    run_one();
    EXPECT_EQ(thread_ids(), first) << "job " << i + 2 << " made or ended threads";
  }
}

}  // namespace
