// The base library's thread pool as the workflow's node runner uses it:
// 100 000 empty tasks through vqTPEnqueue on a pool of 8 threads, until
// the last has signalled its completion, against the same tasks run in a
// loop on one thread. The difference per task is the pool's overhead
// (queueing, waking a thread, the completion signal).
#include <stdio.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "basecore.h"

namespace {

constexpr int k_tasks = 100000;
constexpr int k_rounds = 5;

struct EmptyTask {
  vqTPTask base;
  std::atomic<int>* done;
};

void empty_run(vqTPTask* task, void* arg, vqTPDone* done) {
  (void)arg;
  reinterpret_cast<EmptyTask*>(task)->done->fetch_add(1, std::memory_order_relaxed);
  done->table->complete(done);
}

const vqTPTaskTable k_table = {nullptr, empty_run};

/* A completion handle for the loop, doing what the pool's does. */
std::atomic<uint64_t> g_loop_completed{0};
void loop_complete(vqTPDone*) { g_loop_completed.fetch_add(1); }
const vqTPDoneTable k_loop_done_table = {loop_complete};

double seconds_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

int main() {
  std::vector<EmptyTask> tasks(k_tasks);
  std::atomic<int> done{0};
  for (auto& t : tasks) t = EmptyTask{{&k_table}, &done};
  double best_pool = 1e9, best_loop = 1e9;
  for (int round = 0; round < k_rounds; round++) {
    vqTPCreateRecord rec = {8, 8, 0, 0, 0x40000000};
    vqTPool* pool = vqTPCreate(&rec);
    if (pool == nullptr) return fprintf(stderr, "no pool\n"), 1;
    done.store(0);
    auto start = std::chrono::steady_clock::now();
    for (auto& t : tasks)
      if (vqTPEnqueue(pool, &t.base, 0) != 0) return fprintf(stderr, "enqueue failed\n"), 1;
    while (vqTPCompletedCount(pool) < (uint64_t)k_tasks) std::this_thread::yield();
    double pool_s = seconds_since(start);
    vqTPDestroy(pool);
    if (done.load() != k_tasks) return fprintf(stderr, "tasks lost\n"), 1;

    vqTPDone loop_done = {&k_loop_done_table};
    done.store(0);
    start = std::chrono::steady_clock::now();
    for (auto& t : tasks) t.base.table->run(&t.base, nullptr, &loop_done);
    double loop_s = seconds_since(start);
    if (pool_s < best_pool) best_pool = pool_s;
    if (loop_s < best_loop) best_loop = loop_s;
  }
  printf("thread pool, 8 threads: %d empty tasks in %.4f s, %.0f tasks/s\n", k_tasks, best_pool,
         k_tasks / best_pool);
  printf("loop on one thread:     %d empty tasks in %.4f s, %.0f tasks/s\n", k_tasks, best_loop,
         k_tasks / best_loop);
  printf("overhead per task: %.3f us (best of %d rounds)\n",
         (best_pool - best_loop) / k_tasks * 1e6, k_rounds);
  return 0;
}
