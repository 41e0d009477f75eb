/*
** The kept thread pools of workflow runs (wf_pools.h): lists of idle
** pools by their creation record, under one mutex. The lists are never
** freed: a kept pool's threads wait for work until the process ends.
*/
#include "wf_pools.h"

#include <mutex>
#include <tuple>
#include <vector>

namespace {

struct Kept {
  vqTPCreateRecord record;
  std::vector<vqTPool*> idle;
};

std::mutex g_kept_lock;
std::vector<Kept>& kept() {
  static auto* lists = new std::vector<Kept>; /* outlives every job */
  return *lists;
}

bool same_shape(const vqTPCreateRecord& a, const vqTPCreateRecord& b) {
  return std::tie(a.min_threads, a.max_threads, a.reserved, a.idle_usec, a.flags) ==
         std::tie(b.min_threads, b.max_threads, b.reserved, b.idle_usec, b.flags);
}

}  // namespace

vqTPool* wfTakePool(const vqTPCreateRecord& record) {
  {
    std::lock_guard<std::mutex> hold(g_kept_lock);
    for (Kept& list : kept())
      if (same_shape(list.record, record) && !list.idle.empty()) {
        vqTPool* pool = list.idle.back();
        list.idle.pop_back();
        return pool;
      }
  }
  return vqTPCreate(&record);
}

void wfGivePool(vqTPool* pool, const vqTPCreateRecord& record) {
  if (pool == nullptr) return;
  vqTPQuiesce(pool);
  {
    std::lock_guard<std::mutex> hold(g_kept_lock);
    Kept* list = nullptr;
    for (Kept& l : kept())
      if (same_shape(l.record, record)) list = &l;
    if (list == nullptr) {
      kept().push_back(Kept{record, {}});
      list = &kept().back();
    }
    if (list->idle.size() < WF_POOLS_KEPT) {
      list->idle.push_back(pool);
      return;
    }
  }
  vqTPDestroy(pool);
}

size_t wfKeptPools() {
  std::lock_guard<std::mutex> hold(g_kept_lock);
  size_t n = 0;
  for (const Kept& list : kept()) n += list.idle.size();
  return n;
}
