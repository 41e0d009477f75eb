/*
** The speller subsystem's start and stop: they make and free the run time
** of the linguistic library (the thread registry with its start count, the
** tracking table of allocations and the two recursive mutexes guarding
** them). Every knowledge-base object of the engine starts the subsystem when
** it is made and stops it when it goes; the run time lives from the first
** start to the last stop. Tested by ../runtime/subsystem_test.cc.
*/
#include <stdlib.h>

#include <atomic>
#include <mutex>

#include "htab.h"
#include "p_file.h"
#include "p_track.h"
#include "runtime_state.h"
#include "speller_subsystem.h"
#include "vqpm_speller.h"

namespace {

/* Serialises starts and stops with each other: before the first start there
** is no registry lock to do it. */
std::mutex start_stop;

/* Frees what a first start made, in any state of completion. */
void destroy_parts(rmutex* reg_lock, rmutex* trk_lock, htab* registry, track_set* table) {
  if (registry != nullptr) {
    free(remove_htab(registry, P_REF_COUNT_KEY));
    rm_htab(registry);
  }
  rm_track_table(table);
  p_rmutex_destroy(trk_lock);
  p_rmutex_destroy(reg_lock);
}

int first_start(void) {
  rmutex* reg_lock = nullptr;
  rmutex* trk_lock = nullptr;
  int rc = p_rmutex_create(&reg_lock);
  if (rc == 0) rc = p_rmutex_create(&trk_lock);
  if (rc != 0) {
    destroy_parts(reg_lock, trk_lock, nullptr, nullptr);
    return rc;
  }
  htab* registry = init_htab();
  uint32_t* count = (uint32_t*)malloc(sizeof(uint32_t));
  track_set* table = init_track_table();
  if (registry == nullptr || count == nullptr || table == nullptr ||
      !insert_htab(registry, P_REF_COUNT_KEY, count)) {
    free(count);
    destroy_parts(reg_lock, trk_lock, registry, table);
    return -100;
  }
  *count = 1;
  registry_lock = reg_lock;
  track_lock = trk_lock;
  track_table = table;
  instance_registry.store(registry, std::memory_order_release);
  return 0;
}

}  // namespace

/* Starts the run time, or counts one more start of it. 0; -100 out of
** memory; -101 a mutex cannot be made or the registry lock taken; -201 the
** start count is missing. A failed first start leaves nothing behind. */
extern "C" int vqpm_speller_subsystem_init(void) {
  std::lock_guard<std::mutex> guard(start_stop);
  htab* registry = instance_registry.load(std::memory_order_acquire);
  if (registry == nullptr) return first_start();
  if (p_rmutex_lock(registry_lock) != 0) return -101;
  uint32_t* count = (uint32_t*)search_htab(registry, P_REF_COUNT_KEY);
  if (count != nullptr) ++*count;
  p_rmutex_unlock(registry_lock);
  return count != nullptr ? 0 : -201;
}

/* Counts one start less; the last stop frees every thread instance with its
** files, the registry, and then every block still tracked. A stop of a run
** time that is not running does nothing. 0, or -101. */
extern "C" int vqpm_speller_subsystem_free(void) {
  std::lock_guard<std::mutex> guard(start_stop);
  htab* registry = instance_registry.load(std::memory_order_acquire);
  if (registry == nullptr) return 0;
  if (p_rmutex_lock(registry_lock) != 0) return -101;
  uint32_t* count = (uint32_t*)search_htab(registry, P_REF_COUNT_KEY);
  if (count != nullptr && --*count > 0) {
    p_rmutex_unlock(registry_lock);
    return 0;
  }
  free(remove_htab(registry, P_REF_COUNT_KEY));
  instance_registry.store(nullptr, std::memory_order_release);
  htab_iter* it = iter_htab(registry);
  for (htab_entry* e = it ? it->entry : nullptr; e != nullptr; e = next_iter_htab(it))
    rm_instance((thread_instance*)e->value);
  free(it);
  rm_htab(registry);
  rmutex* reg_lock = registry_lock;
  registry_lock = nullptr;
  p_rmutex_unlock(reg_lock);
  p_rmutex_destroy(reg_lock);

  /* The registry lock is released before the tracking lock is taken. */
  rmutex* trk_lock = track_lock;
  if (p_rmutex_lock(trk_lock) == 0) {
    rm_track_table(track_table);
    track_table = nullptr;
    track_lock = nullptr;
    p_rmutex_unlock(trk_lock);
  }
  p_rmutex_destroy(trk_lock);
  return 0;
}

int speller_subsystem_running(void) { return instance_registry.load(std::memory_order_acquire) != nullptr; }
